function ok = is_finite_scalar(varargin)
%IS_FINITE_SCALAR True for one finite real number: numeric (not logical, not text), scalar.
%   ok = velkora.check.is_finite_scalar(value)
%   ok = velkora.check.is_finite_scalar(value, ...)
%
%   With several values, a logical row, one element each (a package call
%   costs more than the check).
%
%   Example:
%     velkora.check.is_finite_scalar(2)          % true
%     velkora.check.is_finite_scalar(NaN, 1, '2') % [false true false]; false too for Inf, 1i, true and [1 2]

  ok = false(1, numel(varargin));
  for k = 1:numel(varargin)
    value = varargin{k};
    ok(k) = isnumeric(value) && isscalar(value) && isreal(value) && isfinite(value);
  end
end
