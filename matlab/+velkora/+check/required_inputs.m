function required_inputs(given, needed, caller)
%REQUIRED_INPUTS Refuse a call that leaves out a required input, naming it.
%   velkora.check.required_inputs(given, needed, caller)
%
%   given   the caller's nargin
%   needed  a cell array of {name, what it is} rows, in input order
%   caller  the calling function's name, for the message
%
%   Without this, a missing input is found only where it is first used,
%   with the host's own error (Octave's "'m' undefined"), which names
%   neither the function nor what to give it. Error: velkora:badParameter.
%
%   Example:
%     velkora.check.required_inputs(nargin, {'m', 'a measurement of velkora_measure'}, ...
%                                   'velkora_process');

  if given < size(needed, 1)
    missing = needed(given + 1, :);
    error('velkora:badParameter', '%s: the input %s is missing: give %s, as in %s(%s, ...)', ...
          caller, missing{1}, missing{2}, caller, strjoin(needed(:, 1)', ', '));
  end
end
