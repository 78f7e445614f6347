function bytes = picture_bytes(figure_handle, format, caller)
%PICTURE_BYTES A figure as the bytes of a PNG, PDF or SVG of 13 by 9 inches, printed silently, checked whole.
%   bytes = velkora.draw.picture_bytes(figure_handle, format, caller)
%
%   format is 'png' (1300 by 900 pixels), 'pdf' or 'svg'
%   (velkora.draw.picture_format). Octave without a display prints
%   through gnuplot, the one graphics toolkit that needs none; it warns
%   at length that the toolkit is discouraged (Octave:gnuplot-graphics)
%   when it first loads, which is at the first figure. Create the figure
%   with velkora.draw.invisible_figure and print it here: neither prints
%   anything. The warning's state is left as it was.
%
%   Octave's print hands the file name to a shell (for Ghostscript), so
%   the figure is printed to a name of our own in the temporary folder,
%   read back and taken away; the caller writes the bytes where they go
%   (velkora.file.write_whole_file), never naming that file to a shell. A
%   picture without its start or its end (a full temporary folder, a
%   print that failed) raises velkora:cannotWrite, naming caller.
%
%   Example:
%     velkora.file.write_whole_file('a.pdf', velkora.draw.picture_bytes(figure_handle, 'pdf', ...
%                                   'velkora_plot'), 'velkora_plot');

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
    error('velkora:cannotWrite', '%s: the picture was printed only in part (%d bytes)', ...
          caller, numel(bytes));
  end
end

function whole = is_whole(bytes, format)
  % Each format's start, and its end: a PNG's IEND chunk (length 0,
  % 'IEND', its CRC), a PDF's %%EOF, an SVG's closing tag.
  tail = char(bytes(max(1, end - 63):end));
  switch format
    case 'png'
      png_end = uint8([0 0 0 0 73 69 78 68 174 66 96 130]);
      whole = numel(bytes) >= 8 + numel(png_end) && ...
              isequal(bytes(1:8), uint8([137 80 78 71 13 10 26 10])) && ...
              isequal(bytes(end - 11:end), png_end);
    case 'pdf'
      whole = numel(bytes) > 16 && strcmp(char(bytes(1:5)), '%PDF-') && ...
              ~isempty(regexp(tail, '%%EOF\s*$', 'once'));
    otherwise
      whole = ~isempty(strfind(char(bytes(1:min(end, 1024))), '<svg')) && ...
              ~isempty(regexp(tail, '</svg>\s*$', 'once'));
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
