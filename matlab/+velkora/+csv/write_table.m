function write_table(file, names, values)
%WRITE_TABLE Write a header row and rows of numbers as comma-separated values.
%   velkora.csv.write_table(file, names, values)
%
%   file    the file to write (a partial file of velkora.file.write_whole_file)
%   names   a cell row of column names: letters, digits and underscores
%   values  rows-by-numel(names) doubles
%
%   Every number is written in full precision (%.17g: read back, it is
%   the same double), NaN as NaN and infinities as Inf and -Inf, which
%   MATLAB's readmatrix and Octave's dlmread read; lines end in LF.
%   Errors when the file cannot be written whole (a full disk), found by
%   the file's size once closed.

  content = [strjoin(names, ','), sprintf('\n')];
  if ~isempty(values)
    row_format = [strjoin(repmat({'%.17g'}, 1, numel(names)), ','), '\n'];
    content = [content, sprintf(row_format, values')];
  end
  [handle, reason] = fopen(file, 'w');
  if handle < 0
    error('velkora:cannotWrite', '%s', reason);
  end
  try
    written = fwrite(handle, content, 'char');
  catch failure
    fclose(handle);
    rethrow(failure);
  end
  closed = fclose(handle) == 0;
  % Octave's fclose reports success for a small file whose buffer it
  % could not write out (a full disk): the size on disk tells.
  if ~closed || written ~= numel(content) || size_on_disk(file) ~= numel(content)
    error('velkora:cannotWrite', 'only part of the table could be written: is the disk full?');
  end
end

function bytes = size_on_disk(file)
  % Opened by its name, never matched as a pattern (as dir would).
  bytes = -1;
  handle = fopen(file, 'r');
  if handle >= 0
    fseek(handle, 0, 'eof');
    bytes = ftell(handle);
    fclose(handle);
  end
end
