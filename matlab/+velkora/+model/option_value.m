function value = option_value(options, name, default)
%OPTION_VALUE A field of an options struct, or its default when the field is missing or empty.
%   value = velkora.model.option_value(options, name, default)

  value = default;
  if isfield(options, name) && ~isempty(options.(name))
    value = options.(name);
  end
end
