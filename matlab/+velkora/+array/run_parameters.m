function plan = run_parameters(params, name, values, caller)
%RUN_PARAMETERS The inputs of every run of an array, each checked as velkora_measure checks p.
%   plan = velkora.array.run_parameters(params, name, values, caller)
%
%   params  the twelve inputs (velkora.board.experiment_parameters)
%   name    the input arrayed, or 'run' (velkora.array.checked_values)
%   values  its values, a column
%   plan    a struct array, one element of the twelve inputs per value,
%           params.(name) set to it (params itself for 'run')
%
%   A value the input cannot take (2.5 scans) raises velkora:badParameter
%   naming it; the board's limits are velkora.board.refuse_unrunnable's.

  plan = repmat(params, numel(values), 1);
  if strcmp(name, 'run')
    return;
  end
  for k = 1:numel(values)
    run_params = params;
    run_params.(name) = values(k);
    plan(k) = velkora.board.experiment_parameters(run_params, caller);
  end
end
