function number = number(value, name, caller, lowest, above_lowest)
%NUMBER An option that is one finite real number, as a double.
%   number = velkora.check.number(value, name, caller)
%   number = velkora.check.number(value, name, caller, lowest, above_lowest)
%
%   Accepts a real, finite, numeric (not logical, not text) scalar; with
%   lowest, one at least lowest, or above it when above_lowest is true.
%   Anything else raises velkora:badParameter naming the option.

  if nargin < 4
    lowest = -Inf;
  end
  if nargin < 5
    above_lowest = false;
  end
  ok = velkora.check.is_finite_scalar(value);
  if ok
    number = double(value);
    ok = number > lowest || (~above_lowest && number == lowest);
  end
  if ~ok
    if above_lowest
      bound = sprintf(' above %g', lowest);
    elseif lowest > -Inf
      bound = sprintf(', %g or more', lowest);
    else
      bound = '';
    end
    error('velkora:badParameter', '%s: option %s must be a finite real number%s', ...
          caller, name, bound);
  end
end
