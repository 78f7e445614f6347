function refuse_unrunnable(params, options, caller)
%REFUSE_UNRUNNABLE Refuse, before any run, an experiment the board would refuse or never finish.
%   velkora.board.refuse_unrunnable(params, options, caller)
%
%   params   the twelve inputs of one run (velkora.board.experiment_parameters)
%   options  velkora.board.measure_options' result: without a Timeout, a run longer
%            than a day is refused
%   caller   the calling function's name, for the messages
%
%   A series calls this for every run before the first, so that a bad
%   pulse time or delay is found before any time is spent on the others.
%   velkora_measure calls this for its run too, so that every function
%   that measures refuses these before the board is opened (kx_init).
%   Errors: velkora:badParameter naming the input outside the board's
%   limits and its value (velkora.board.refusal), or the run's expected length.

  why = velkora.board.refusal(params);
  if ~isempty(why)
    error('velkora:badParameter', '%s: the board would refuse the run: %s', caller, why);
  end
  velkora.board.refuse_endless_run(params, options, caller);
end
