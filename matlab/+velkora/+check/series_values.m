function values = series_values(values, what, unit, caller)
%SERIES_VALUES The values a calibration series steps through: three or more different finite numbers.
%   values = velkora.check.series_values(values, what, unit, caller)
%
%   values  a real numeric vector: the pulse times, recovery times, ...
%   what    what they are, for the message ('pulse times')
%   unit    their unit, for the message ('us', 's')
%   caller  the calling function's name, for the message
%
%   Returns them as a column of doubles, in the order given. Three
%   different values are the least a curve of a scale and one parameter
%   can be fitted to. Error: velkora:badParameter.

  if ~(isnumeric(values) && isreal(values) && isvector(values) && all(isfinite(values)) && ...
       numel(unique(values)) >= 3)
    error('velkora:badParameter', '%s: the %s must be three or more different finite numbers (%s)', ...
          caller, what, unit);
  end
  values = double(values(:));
end
