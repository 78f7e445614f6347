function text = value_with_error(value, sd, unit)
%VALUE_WITH_ERROR A value with its standard error, both to the error's second significant digit.
%   text = velkora.draw.value_with_error(value, sd, unit)
%
%   value_with_error(7.60123, 0.00124, 'us') is '7.6012 +- 0.0012 us'.
%   Without a finite error above 0 the value is given to 5 significant
%   digits ('NaN' when there is none).

  if isfinite(sd) && sd > 0 && isfinite(value)
    decimals = max(0, 1 - floor(log10(sd)));
    text = sprintf('%.*f +- %.*f %s', decimals, value, decimals, sd, unit);
  else
    text = sprintf('%.5g %s', value, unit);
  end
end
