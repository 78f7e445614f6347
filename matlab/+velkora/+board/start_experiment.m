function report = start_experiment(params, board_run)
%START_EXPERIMENT Start one run with ExciteAcquire and return its report, or raise its refusal.
%   report = velkora.board.start_experiment(params, board_run)
%
%   params     the twelve inputs (velkora.board.experiment_parameters), checked
%   board_run  a containers.Map whose 'unfinished' the caller's clean-up
%              (velkora.board.halt_unfinished) reads: it must exist, true, before this
%              call, so that a Ctrl-C or an error once ExciteAcquire has
%              started the board stops it; it is set false here when the
%              command refused and started nothing
%
%   The report is the text ExciteAcquire printed. Errors:
%   velkora:rejected (ExciteAcquire refused, its text the message).

  try
    report = evalc(['ExciteAcquire(params.num_points, params.SF, params.SW, ' ...
                    'params.pulse_time, params.trans_time, params.repetition_delay, ' ...
                    'params.num_scans, params.tx_phase, params.bypass_fir, ' ...
                    'params.adc_freq, params.amplitude, params.shape)']);
  catch err
    % The command's own refusals carry no identifier, and come before it
    % opens the board; anything else may come after it started the board.
    if ~isempty(err.identifier)
      rethrow(err);
    end
    board_run('unfinished') = false;
    error('velkora:rejected', '%s', err.message);
  end
  refusal = regexp(report, '^Error: ([^\n]*)', 'tokens', 'once', 'lineanchors');
  if ~isempty(refusal)
    board_run('unfinished') = false;
    error('velkora:rejected', '%s', refusal{1});
  end
end
