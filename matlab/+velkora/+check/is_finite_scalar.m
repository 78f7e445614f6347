function ok = is_finite_scalar(value)
%IS_FINITE_SCALAR True for one finite real number: numeric (not logical, not text), scalar.
%   ok = velkora.check.is_finite_scalar(value)
%
%   Example:
%     velkora.check.is_finite_scalar(2)      % true
%     velkora.check.is_finite_scalar(NaN)    % false, as Inf, 1i, true, '2' and [1 2]

  ok = isnumeric(value) && isscalar(value) && isreal(value) && isfinite(value);
end
