function flag = flag(value, name, caller)
%FLAG An option that is true or false, as a logical.
%   flag = velkora.check.flag(value, name, caller) accepts true, false, 1 and 0
%   (logical or numeric, real, scalar); anything else, NaN and 2 among
%   them, raises velkora:badParameter naming the option.

  if ~((islogical(value) || isnumeric(value)) && isscalar(value) && isreal(value) && ...
       (value == 0 || value == 1))
    error('velkora:badParameter', '%s: option %s must be true or false', caller, name);
  end
  flag = logical(value);
end
