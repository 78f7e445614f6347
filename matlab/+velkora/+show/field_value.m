function value = field_value(x, varargin)
%FIELD_VALUE A field of a struct, or of a struct within it, or [] when it is not there.
%   value = velkora.show.field_value(x, name)
%   value = velkora.show.field_value(x, name, inner_name, ...)
%
%   Never raises: a struct a user changed (a field removed, a struct
%   replaced by a number or emptied) gives [] where the path breaks.
%
%   Example:
%     velkora.show.field_value(m, 'params', 'SF')   % m.params.SF, or []

  value = x;
  for k = 1:numel(varargin)
    if ~(isstruct(value) && isscalar(value) && isfield(value, varargin{k}))
      value = [];
      return;
    end
    value = value.(varargin{k});
  end
end
