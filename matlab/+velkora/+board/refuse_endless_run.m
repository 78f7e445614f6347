function refuse_endless_run(params, options, caller)
%REFUSE_ENDLESS_RUN Refuse a run expected to last forever or longer than a day, unless timed out.
%   velkora.board.refuse_endless_run(params, options, caller)
%
%   A pulse of 1e300 us or an ADC clock of 1e-300 MHz is a run that never
%   ends: waiting for it would never return. With options.Timeout given
%   the caller has said how long to wait, and the run is let through.
%   Error: velkora:badParameter naming the expected length.

  one_day_s = 86400;
  expected_s = velkora.board.expected_run_seconds(params);
  if isempty(options.Timeout) && ~(expected_s <= one_day_s)
    error('velkora:badParameter', ['%s: the run would last %g s (more than a day): check ' ...
          'pulse_time, repetition_delay, num_scans, num_points, SW and adc_freq, or give ' ...
          'option Timeout'], caller, expected_s);
  end
end
