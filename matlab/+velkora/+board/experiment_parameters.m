function params = experiment_parameters(p, caller)
%EXPERIMENT_PARAMETERS ExciteAcquire's twelve inputs from a struct of some of them, checked.
%   params = velkora.board.experiment_parameters(p, caller)
%
%   p       a scalar struct whose fields are ExciteAcquire's inputs by
%           name, or [] for none; a field left out takes the usual
%           experiment's value: num_points 16384, SF 21.3, SW 50,
%           pulse_time 10, trans_time 20, repetition_delay 0.1,
%           num_scans 8, tx_phase 0, bypass_fir 0, adc_freq 75,
%           amplitude 1, shape 'hard'
%   caller  the calling function's name, for the messages
%
%   Refuses with velkora:badParameter: p that is not one struct (a struct
%   array, struct([]), anything else), a field that is not an input (with
%   a hint when only the case differs), a value that is not one finite
%   real number (logical values and text included), a num_points,
%   num_scans or bypass_fir that is not a whole number, and a shape that
%   is not 'hard' or 'sinc' ('Hard' and 'Sinc' too, as ExciteAcquire
%   takes them). The board's limits on the numbers are checked by
%   velkora.board.refuse_unrunnable for each run.

  params = struct('num_points', 16384, 'SF', 21.3, 'SW', 50, 'pulse_time', 10, ...
                  'trans_time', 20, 'repetition_delay', 0.1, 'num_scans', 8, ...
                  'tx_phase', 0, 'bypass_fir', 0, 'adc_freq', 75, 'amplitude', 1, ...
                  'shape', 'hard');
  if isequal(p, [])
    return;
  end
  if ~(isstruct(p) && isscalar(p))
    error('velkora:badParameter', '%s: p must be one struct of ExciteAcquire''s inputs by name', ...
          caller);
  end
  known = fieldnames(params);
  given = fieldnames(p);
  for k = 1:numel(given)
    name = given{k};
    if ~any(strcmp(name, known))
      hint = '';
      same_but_case = known(strcmpi(name, known));
      if ~isempty(same_but_case)
        hint = sprintf(' (did you mean %s?)', same_but_case{1});
      end
      error('velkora:badParameter', '%s: p.%s is not an input of ExciteAcquire%s; they are %s', ...
            caller, name, hint, strjoin(known', ', '));
    end
    params.(name) = checked_field(p.(name), name, caller);
  end
end

function value = checked_field(value, name, caller)
  if strcmp(name, 'shape')
    % The names ExciteAcquire knows, and no others.
    if ~(ischar(value) && any(strcmp(value, {'hard', 'Hard', 'sinc', 'Sinc'})))
      error('velkora:badParameter', '%s: p.shape must be ''hard'' or ''sinc''', caller);
    end
    return;
  end
  if ~velkora.check.is_finite_scalar(value)
    error('velkora:badParameter', '%s: p.%s must be one finite real number', caller, name);
  end
  value = double(value);
  % The board counts these in whole numbers; 2.5 scans is a mistake, not 2.
  if any(strcmp(name, {'num_points', 'num_scans', 'bypass_fir'})) && value ~= round(value)
    error('velkora:badParameter', '%s: p.%s must be a whole number, not %g', caller, name, value);
  end
end
