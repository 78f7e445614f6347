function a = array(a, caller)
%ARRAY An array of velkora_array, its fields checked.
%   a = velkora.check.array(a, caller)
%
%   Refuses with velkora:badParameter anything but a scalar struct with
%   the fields velkora_array gives: name (text), values (a numeric
%   vector, not empty), m (a struct array of as many measurements, each
%   as velkora.check.measurement takes it), t_s (as many numbers) and line
%   (a struct array of as many rows with offset_hz). Other fields are not
%   looked at.

  needed = {'name', 'values', 'm', 't_s', 'line'};
  if ~(isstruct(a) && isscalar(a) && all(isfield(a, needed)))
    error('velkora:badParameter', '%s: the first input must be an array of velkora_array', caller);
  end
  count = numel(a.values);
  if ~(velkora.check.is_text_row(a.name) && ~isempty(a.name) && isnumeric(a.values) && ...
       isreal(a.values) && count >= 1 && isstruct(a.m) && numel(a.m) == count && ...
       isnumeric(a.t_s) && isreal(a.t_s) && numel(a.t_s) == count && isstruct(a.line) && ...
       numel(a.line) == count && isfield(a.line, 'offset_hz'))
    error('velkora:badParameter', ['%s: the array''s fields are not those of velkora_array ' ...
          '(name, and values, m, t_s and line of one count each)'], caller);
  end
  for k = 1:count
    velkora.check.measurement(a.m(k), sprintf('%s (run %d)', caller, k));
  end
end
