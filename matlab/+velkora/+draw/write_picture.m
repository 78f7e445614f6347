function write_picture(figure_handle, file, format)
%WRITE_PICTURE Write a figure as a PNG, PDF or SVG of 13 by 9 inches, silently, checked whole.
%   velkora.draw.write_picture(figure_handle, file, format)
%
%   format is 'png' (1300 by 900 pixels), 'pdf' or 'svg'
%   (velkora.draw.picture_format). Octave without a display prints through
%   gnuplot, which warns at length that the toolkit is discouraged
%   (Octave:gnuplot-graphics) when it first loads: create the figure with
%   velkora.draw.invisible_figure and write it here, and neither prints
%   anything. The warning's state is left as it was.
%
%   Octave's print hands the file name to a shell (for Ghostscript), so
%   the figure is printed to a name of our own in the temporary folder
%   and its bytes copied into file, which is opened as a file and never
%   named to a shell. A picture without its end (a full disk, a print
%   that failed) raises an error; nothing is left in the temporary folder.
%   Write through velkora.file.write_whole_file, which makes file a name
%   of its own too.
%
%   Example:
%     velkora.file.write_whole_file('a.pdf', @(partial) velkora.draw.write_picture(figure_handle, partial, 'pdf'), 'velkora_plot');

  set(figure_handle, 'PaperUnits', 'inches', 'PaperPosition', [0 0 13 9]);
  if ~strcmp(format, 'png')
    % A page of the picture's size, not a letter with the picture on it.
    set(figure_handle, 'PaperSize', [13 9]);
  end
  printed = velkora.file.unique_name(tempdir, ['.' format]);
  remove = onCleanup(@() velkora.file.remove(printed));
  was = warning('off', 'Octave:gnuplot-graphics');
  restore = onCleanup(@() warning(was));
  print(figure_handle, ['-d' format], '-r100', printed);
  bytes = file_bytes(printed);
  if ~is_whole(bytes, format)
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

function whole = is_whole(bytes, format)
  % Each format's start, and its end: a PNG's IEND chunk (length 0,
  % 'IEND', its CRC), a PDF's %%EOF, an SVG's closing tag.
  text = char(bytes(max(1, end - 63):end));
  switch format
    case 'png'
      png_end = uint8([0 0 0 0 73 69 78 68 174 66 96 130]);
      whole = numel(bytes) >= 8 + numel(png_end) && ...
              isequal(bytes(1:8), uint8([137 80 78 71 13 10 26 10])) && ...
              isequal(bytes(end - 11:end), png_end);
    case 'pdf'
      whole = numel(bytes) > 16 && strcmp(char(bytes(1:5)), '%PDF-') && ...
              ~isempty(regexp(text, '%%EOF\s*$', 'once'));
    otherwise
      whole = ~isempty(strfind(char(bytes(1:min(end, 1024))), '<svg')) && ...
              ~isempty(regexp(text, '</svg>\s*$', 'once'));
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
