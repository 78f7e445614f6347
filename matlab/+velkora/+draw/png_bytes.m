function bytes = png_bytes(figure_handle, caller)
%PNG_BYTES A figure as the bytes of a PNG of 1300 by 900 pixels, printed silently, checked whole.
%   bytes = velkora.draw.png_bytes(figure_handle, caller)
%
%   Octave without a display prints through gnuplot, the one graphics
%   toolkit that needs none; it warns at length that the toolkit is
%   discouraged (Octave:gnuplot-graphics) when it first loads, which is
%   at the first figure. Create the figure with
%   velkora.draw.invisible_figure and print it here: neither prints
%   anything. The warning's state is left as it was.
%
%   Octave's print hands the file name to a shell (for Ghostscript), so
%   the figure is printed to a name of our own in the temporary folder,
%   read back and taken away; the caller writes the bytes where they go
%   (velkora.file.write_whole_file), never naming that file to a shell. A
%   picture without its end (a full temporary folder, a print that
%   failed) raises velkora:cannotWrite, naming caller.
%
%   Example:
%     velkora.file.write_whole_file('a.png', velkora.draw.png_bytes(figure_handle, 'velkora_plot'), ...
%                                    'velkora_plot');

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
    error('velkora:cannotWrite', '%s: the picture was printed only in part (%d bytes)', ...
          caller, numel(bytes));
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
