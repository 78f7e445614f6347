function ok = are_columns(n, varargin)
%ARE_COLUMNS True when every value given is a numeric column of n elements.
%   ok = velkora.check.are_columns(n, value, ...)
%
%   Several values in one call: a package call costs more than the check.
%
%   Example:
%     velkora.check.are_columns(4, zeros(4, 1), ones(4, 1))   % true
%     velkora.check.are_columns(4, zeros(1, 4))               % false: a row

  ok = true;
  for k = 1:numel(varargin)
    value = varargin{k};
    ok = ok && isnumeric(value) && iscolumn(value) && numel(value) == n;
  end
end
