function checked_run(params, options, caller)
%CHECKED_RUN Refuse, before any run, an experiment the board would refuse or never finish.
%   checked_run(params, options, caller)
%
%   params   the twelve inputs of one run (experiment_parameters)
%   options  measure_options' result: without a Timeout, a run longer
%            than a day is refused
%   caller   the calling function's name, for the messages
%
%   A series calls this for every run before the first, so that a bad
%   pulse time or delay is found before any time is spent on the others.
%   Errors: velkora:badParameter with ExciteAcquire's text, or naming
%   the run's expected length.

  why = board_refusal(params);
  if ~isempty(why)
    error('velkora:badParameter', '%s: the board would refuse the run with pulse_time %g us, repetition_delay %g s: %s', ...
          caller, params.pulse_time, params.repetition_delay, why);
  end
  refuse_endless_run(params, options, caller);
end
