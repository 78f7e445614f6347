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
%   Errors when the file cannot be written whole (a full disk).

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
  if fclose(handle) ~= 0 || written ~= numel(content)
    error('velkora:cannotWrite', 'only part of the table could be written: is the disk full?');
  end
end
