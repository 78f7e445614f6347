function report = start_experiment(params, board_run, events)
%START_EXPERIMENT Start one run with ExciteAcquire or RunSequence and return its report, or raise its refusal.
%   report = velkora.board.start_experiment(params, board_run)
%   report = velkora.board.start_experiment(params, board_run, events)
%
%   params     the twelve inputs (velkora.board.experiment_parameters), checked
%   board_run  a containers.Map whose 'unfinished' the caller's clean-up
%              (velkora.board.halt_unfinished) reads: it must exist, true, before this
%              call, so that a Ctrl-C or an error once the command has
%              started the board stops it; it is set false here when the
%              command refused and started nothing
%   events     a table of events (velkora.check.events): RunSequence plays
%              it with the scalars of params; without it, or [],
%              ExciteAcquire runs params' one pulse
%
%   The report is the text the command printed. Errors:
%   velkora:rejected (the command refused, its text the message), or
%   RunSequence's own refusals (velkora:badParameter, velkora:badEvents),
%   all of which come before it starts the board.

  if nargin < 3 || isempty(events)
    call = ['ExciteAcquire(params.num_points, params.SF, params.SW, ' ...
            'params.pulse_time, params.trans_time, params.repetition_delay, ' ...
            'params.num_scans, params.tx_phase, params.bypass_fir, ' ...
            'params.adc_freq, params.amplitude, params.shape)'];
    refused_before_start = @(err) isempty(err.identifier);
  else
    call = ['RunSequence(params.num_points, params.SF, params.SW, ' ...
            'params.repetition_delay, params.num_scans, params.tx_phase, ' ...
            'params.bypass_fir, params.adc_freq, params.amplitude, events)'];
    refused_before_start = @(err) strncmp(err.identifier, 'velkora:', 8);
  end
  try
    report = evalc(call);
  catch err
    % ExciteAcquire's own refusals carry no identifier, RunSequence's one
    % of ours; both come before the board is started. Anything else may
    % come after the command started it.
    if ~refused_before_start(err)
      rethrow(err);
    end
    board_run('unfinished') = false;
    if isempty(err.identifier)
      error('velkora:rejected', '%s', err.message);
    end
    rethrow(err);
  end
  refusal = regexp(report, '^Error: ([^\n]*)', 'tokens', 'once', 'lineanchors');
  if ~isempty(refusal)
    board_run('unfinished') = false;
    error('velkora:rejected', '%s', refusal{1});
  end
end
