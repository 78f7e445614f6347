function options = options(args, defaults, caller)
%OPTIONS Name-value options over their defaults, names in any case.
%   options = velkora.check.options(args, defaults, caller)
%
%   args      the caller's varargin: name-value pairs
%   defaults  a scalar struct: every option's name and default value
%   caller    the calling function's name, for the messages
%
%   Returns defaults with the values given. Only the names are checked
%   here (one row of text, one of the options, in pairs); each caller
%   checks its values with velkora.check.flag, velkora.check.number, ... before its
%   first board call. Errors: velkora:badParameter.

  names = fieldnames(defaults);
  if mod(numel(args), 2) ~= 0
    error('velkora:badParameter', '%s: options come in name-value pairs, e.g. %s(..., ''%s'', %s)', ...
          caller, caller, names{1}, describe_default(defaults.(names{1})));
  end
  options = defaults;
  for k = 1:2:numel(args)
    name = args{k};
    match = [];
    if ischar(name) && size(name, 1) == 1
      match = find(strcmpi(name, names));
    end
    if isempty(match)
      error('velkora:badParameter', '%s: unknown option %s; the options are %s', ...
            caller, describe_name(name), strjoin(names', ', '));
    end
    options.(names{match}) = args{k + 1};
  end
end

function text = describe_name(name)
  if ischar(name) && size(name, 1) == 1
    text = ['''' name ''''];
  else
    text = sprintf('(a %s of size %s, not a name)', class(name), mat2str(size(name)));
  end
end

function text = describe_default(value)
  if islogical(value)
    text = 'true';
  elseif isnumeric(value) && isscalar(value)
    text = num2str(value);
  else
    text = '...';
  end
end
