function seconds = expected_run_seconds(params, acq_time_ms, events)
%EXPECTED_RUN_SECONDS How long the board takes for one run of every scan, in its own time.
%   seconds = velkora.board.expected_run_seconds(params)
%   seconds = velkora.board.expected_run_seconds(params, acq_time_ms)
%   seconds = velkora.board.expected_run_seconds(params, acq_time_ms, events)
%
%   Each scan is a pulse, the transient, the acquisition and the
%   repetition delay; with a table of events (RunSequence's), its pulses
%   and waits take the place of the pulse and the transient. Without
%   acq_time_ms (from the command's report), or with [], the acquisition
%   is worked out as the receiver would
%   (velkora.board.receiver_decimation). Inf or NaN when the run would
%   never end.

  if nargin < 2 || isempty(acq_time_ms)
    acq_time_ms = params.num_points * velkora.board.receiver_decimation(params) / ...
                  (params.adc_freq * 1000);
  end
  before_window_us = params.pulse_time + params.trans_time;
  if nargin >= 3 && ~isempty(events)
    before_window_us = sum(events(:, 2));
  end
  seconds = 3e-6 + params.num_scans * (1e-6 * before_window_us + 1e-3 * acq_time_ms + ...
                                       params.repetition_delay);
end
