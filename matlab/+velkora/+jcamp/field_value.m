function value = field_value(x, name)
%FIELD_VALUE A field of x as it is, or [] when x lacks it: unknown, and left out of a file.
%   value = velkora.jcamp.field_value(x, name)

  value = [];
  if isfield(x, name)
    value = x.(name);
  end
end
