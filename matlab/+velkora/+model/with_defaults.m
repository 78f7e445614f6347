function options = with_defaults(options, defaults)
%WITH_DEFAULTS An options struct with each field that is missing or empty taken from defaults.
%   options = velkora.model.with_defaults(options, defaults)
%
%   For the model's option structs, read once per call rather than once
%   per option: a package call costs more than the reading.
%
%   Example:
%     o = velkora.model.with_defaults(struct('max_lines', []), struct('max_lines', 40))   % 40

  for name = fieldnames(defaults)'
    if ~isfield(options, name{1}) || isempty(options.(name{1}))
      options.(name{1}) = defaults.(name{1});
    end
  end
end
