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
%   limits and its value (refusal), an SF or SW that is not above 0
%   (the board takes them, the toolbox cannot use what they measure), or
%   the run's expected length.

  why = refusal(params);
  if ~isempty(why)
    error('velkora:badParameter', '%s: the board would refuse the run: %s', caller, why);
  end
  refuse_unusable(params, caller);
  refuse_endless_run(params, options, caller);
end

function refuse_unusable(params, caller)
  % What the board runs but no measurement can use. ExciteAcquire checks
  % neither SF nor SW: an SF of -1 MHz is programmed as it stands, and an
  % SW of 0 or less falls back to the receiver's widest decimation (for
  % a 75 MHz clock 1.144 kHz). Neither gives a spectrum on a frequency
  % axis, nor a measurement that can be processed or saved.
  names = {'SF', 'MHz'; 'SW', 'kHz'};
  for k = 1:size(names, 1)
    value = params.(names{k, 1});
    if ~(value > 0 && isfinite(value))
      error('velkora:badParameter', ['%s: p.%s must be a finite number above 0 (%s), ' ...
            'not %g: the board would run it, but no spectrum can be made of what it ' ...
            'measured'], caller, names{k, 1}, names{k, 2}, value);
    end
  end
end

function why = refusal(params)
  % What ExciteAcquire would refuse in an experiment, before the board is touched.
  % params  the twelve inputs, as velkora.board.experiment_parameters gives them
  % why     for the first input outside the board's limits, in the order
  %         ExciteAcquire checks them, a text naming the input, its value
  %         and the limit; '' when all are inside
  %
  % The limits, as ExciteAcquire checks them: num_points 1 to 16384,
  % num_scans 1 to 2^31-1 (a larger count does not fit the board's
  % counter), pulse_time and trans_time at least 0.065 us and finite in
  % nanoseconds, amplitude 0 to 1 in single precision (1 + 1e-9 is 1
  % there), repetition_delay 0 or more and finite in nanoseconds,
  % adc_freq finite and above 0. A NaN fails every limit.
  if ~(params.num_points >= 1 && params.num_points <= 16384)
    why = sprintf('num_points %g is not 1 to 16384', params.num_points);
  elseif ~(params.num_scans >= 1 && params.num_scans <= intmax('int32'))
    why = sprintf('num_scans %g is not 1 to 2147483647', params.num_scans);
  elseif ~(params.pulse_time >= 0.065)
    why = sprintf('pulse_time %g us is under the shortest the board times, 0.065 us', ...
                  params.pulse_time);
  elseif ~(params.trans_time >= 0.065)
    why = sprintf('trans_time %g us is under the shortest the board times, 0.065 us', ...
                  params.trans_time);
  elseif ~(single(params.amplitude) >= 0 && single(params.amplitude) <= 1)
    why = sprintf('amplitude %.9g is not 0 to 1', params.amplitude);
  elseif ~isfinite(params.pulse_time * 1000)
    why = sprintf('pulse_time %g us is too long for the board', params.pulse_time);
  elseif ~isfinite(params.trans_time * 1000)
    why = sprintf('trans_time %g us is too long for the board', params.trans_time);
  elseif ~(params.repetition_delay >= 0 && isfinite(params.repetition_delay * 1000 * 1000000))
    why = sprintf('repetition_delay %g s is not 0 or more, or too long for the board', ...
                  params.repetition_delay);
  elseif ~(params.adc_freq > 0 && isfinite(params.adc_freq))
    why = sprintf('adc_freq %g MHz is not a clock above 0', params.adc_freq);
  else
    why = '';
  end
end

function refuse_endless_run(params, options, caller)
  % Refuse a run expected to last forever or longer than a day, unless timed out.
  % A pulse of 1e300 us or an ADC clock of 1e-300 MHz is a run that never
  % ends: waiting for it would never return. With options.Timeout given
  % the caller has said how long to wait, and the run is let through.
  % Error: velkora:badParameter naming the expected length.
  one_day_s = 86400;
  expected_s = velkora.board.expected_run_seconds(params);
  if isempty(options.Timeout) && ~(expected_s <= one_day_s)
    error('velkora:badParameter', ['%s: the run would last %g s (more than a day): check ' ...
          'pulse_time, repetition_delay, num_scans, num_points, SW and adc_freq, or give ' ...
          'option Timeout'], caller, expected_s);
  end
end
