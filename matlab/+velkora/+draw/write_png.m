function write_png(figure_handle, file)
%WRITE_PNG Write a figure to a PNG of 1300 by 900 pixels, silently, checked whole.
%   velkora.draw.write_png(figure_handle, file)
%
%   Octave without a display prints through gnuplot, the one graphics
%   toolkit that needs none; it warns at length that the toolkit is
%   discouraged (Octave:gnuplot-graphics) when it first loads, which is
%   at the first figure. Create the figure with velkora.draw.invisible_figure and
%   write it here: neither prints anything. The warning's state is left
%   as it was.
%
%   Octave's print hands the file name to a shell (for Ghostscript), so
%   the figure is printed to a name of our own in the temporary folder
%   and its bytes copied into file, which is opened as a file and never
%   named to a shell. A picture without its end (a full disk, a print
%   that failed) raises an error; nothing is left in the temporary folder.
%   Write through velkora.file.write_whole_file, which makes file a name of its own too.
%
%   Example:
%     velkora.file.write_whole_file('a.png', @(partial) velkora.draw.write_png(figure_handle, partial), 'velkora_plot');

  set(figure_handle, 'PaperUnits', 'inches', 'PaperPosition', [0 0 13 9]);
  printed = velkora.file.unique_name(tempdir, '.png');
  remove = onCleanup(@() velkora.file.remove(printed));
  was = warning('off', 'Octave:gnuplot-graphics');
  restore = onCleanup(@() warning(was));
  print(figure_handle, '-dpng', '-r100', printed);
  bytes = file_bytes(printed);
  % Every PNG ends with its IEND chunk: length 0, 'IEND' and its CRC.
  png_end = uint8([0 0 0 0 73 69 78 68 174 66 96 130]);
  if numel(bytes) < 8 + numel(png_end) || ~isequal(bytes(end - 11:end), png_end)
    error('velkora:cannotWrite', 'the picture was printed only in part (%d bytes)', ...
          numel(bytes));
  end
  [handle, reason] = fopen(file, 'w');
  if handle < 0
    error('velkora:cannotWrite', '%s', reason);
  end
  written = fwrite(handle, bytes, 'uint8');
  if fclose(handle) ~= 0 || written ~= numel(bytes)
    error('velkora:cannotWrite', 'only part of the picture could be written: is the disk full?');
  end
end

function bytes = file_bytes(name)
  bytes = uint8([]);
  handle = fopen(name, 'r');
  if handle >= 0
    bytes = fread(handle, Inf, '*uint8')';
    fclose(handle);
  end
end
