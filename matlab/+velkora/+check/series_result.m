function r = series_result(r, x_name, y_name, sd_name, scalar_names, caller)
%SERIES_RESULT A result of a series (velkora_nutation, velkora_t1), the fields drawn checked.
%   r = velkora.check.series_result(r, x_name, y_name, sd_name, scalar_names, caller)
%
%   r.(x_name), r.(y_name) and r.(sd_name) must be real numeric vectors of
%   one length, at least 1, the abscissae finite (the others may be NaN:
%   a series without a line); each of scalar_names one real number (NaN
%   allowed: no fit). Errors: velkora:badParameter naming the field.

  count = numel(r.(x_name));
  for name = {x_name, y_name, sd_name}
    value = r.(name{1});
    if ~(isnumeric(value) && isreal(value) && isvector(value) && numel(value) == count && ...
         count >= 1 && (~strcmp(name{1}, x_name) || all(isfinite(value))))
      error('velkora:badParameter', ['%s: the result''s %s must be a real vector as long as ' ...
            'its %s (finite)'], caller, name{1}, x_name);
    end
  end
  for name = scalar_names
    value = r.(name{1});
    if ~(isnumeric(value) && isscalar(value) && isreal(value))
      error('velkora:badParameter', '%s: the result''s %s must be one real number', caller, name{1});
    end
  end
end
