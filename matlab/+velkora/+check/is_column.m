function ok = is_column(value, n)
%IS_COLUMN True for a numeric column of n elements.
%   ok = velkora.check.is_column(value, n)
%
%   Example:
%     velkora.check.is_column(zeros(4, 1), 4)   % true; false for zeros(1, 4)

  ok = isnumeric(value) && iscolumn(value) && numel(value) == n;
end
