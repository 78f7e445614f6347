function [name, values] = checked_values(name, values, params, caller)
%CHECKED_VALUES The input an array runs over and its values, checked.
%   [name, values] = velkora.array.checked_values(name, values, params, caller)
%
%   name    'run' (plain repeats) or one of ExciteAcquire's numeric inputs
%           by name, as the fields of params; a text of one row
%   values  a real, finite, numeric vector, not empty; for 'run' a single
%           whole number N stands for 1:N
%   params  the twelve inputs (velkora.board.experiment_parameters)
%   caller  the calling function's name, for the messages
%
%   Returns name as a char row and values as a column of doubles. Errors:
%   velkora:badParameter, naming what is wrong (an unknown name with a
%   hint when only its case differs; shape, which holds no number).

  if isa(name, 'string') && isscalar(name)
    name = char(name);
  end
  inputs = fieldnames(params)';
  numeric = inputs(~strcmp(inputs, 'shape'));
  if ~(ischar(name) && size(name, 1) == 1 && any(strcmp(name, [{'run'}, numeric])))
    hint = '';
    if ischar(name) && size(name, 1) == 1
      same_but_case = [{'run'}, inputs];
      same_but_case = same_but_case(strcmpi(name, same_but_case));
      if ~isempty(same_but_case)
        hint = sprintf(' (did you mean %s?)', same_but_case{1});
      end
      if strcmp(name, 'shape')
        hint = ' (shape holds no number: measure each shape with velkora_measure)';
      end
    end
    error('velkora:badParameter', '%s: the name must be ''run'' or one of %s%s', caller, ...
          strjoin(numeric, ', '), hint);
  end
  if ~(isnumeric(values) && isreal(values) && isvector(values) && ~isempty(values) && ...
       all(isfinite(values)))
    error('velkora:badParameter', '%s: the values of %s must be a vector of finite real numbers', ...
          caller, name);
  end
  values = double(values(:));
  if strcmp(name, 'run') && isscalar(values)
    if ~(values >= 1 && values == round(values))
      error('velkora:badParameter', ['%s: one value for ''run'' is the number of repeats, a ' ...
            'whole number of 1 or more, not %g'], caller, values);
    end
    values = (1:values)';
  end
end
