function file = file_name(file, caller, example)
%FILE_NAME A file name of one row of text, as a char row.
%   file = velkora.check.file_name(file, caller, example)
%
%   Accepts a char row or a string scalar, not empty; anything else raises
%   velkora:badParameter, naming the caller and an example name.

  if isa(file, 'string') && isscalar(file)
    file = char(file);
  end
  if ~(ischar(file) && size(file, 1) == 1 && ~isempty(file))
    error('velkora:badParameter', '%s: the file must be a name of one row of text, such as ''%s''', ...
          caller, example);
  end
end
