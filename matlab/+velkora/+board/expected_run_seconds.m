function seconds = expected_run_seconds(params, acq_time_ms)
%EXPECTED_RUN_SECONDS How long the board takes for one run of every scan, in its own time.
%   seconds = velkora.board.expected_run_seconds(params)
%   seconds = velkora.board.expected_run_seconds(params, acq_time_ms)
%
%   Each scan is a pulse, the transient, the acquisition and the
%   repetition delay. Without acq_time_ms (from ExciteAcquire's report)
%   the acquisition is worked out as the receiver would
%   (velkora.board.receiver_decimation). Inf or NaN when the run would
%   never end.

  if nargin < 2
    acq_time_ms = params.num_points * velkora.board.receiver_decimation(params) / ...
                  (params.adc_freq * 1000);
  end
  seconds = 3e-6 + params.num_scans * (1e-6 * (params.pulse_time + params.trans_time) + ...
                                       1e-3 * acq_time_ms + params.repetition_delay);
end
