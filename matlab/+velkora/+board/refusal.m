function why = refusal(params)
%REFUSAL What ExciteAcquire would refuse in an experiment, before the board is touched.
%   why = velkora.board.refusal(params)
%
%   params  the twelve inputs, as velkora.board.experiment_parameters gives them
%   why     for the first input outside the board's limits, in the order
%           ExciteAcquire checks them, a text naming the input, its value
%           and the limit; '' when all are inside
%
%   The limits, as ExciteAcquire checks them: num_points 1 to 16384,
%   num_scans 1 to 2^31-1 (a larger count does not fit the board's
%   counter), pulse_time and trans_time at least 0.065 us and finite in
%   nanoseconds, amplitude 0 to 1 in single precision (1 + 1e-9 is 1
%   there), repetition_delay 0 or more and finite in nanoseconds,
%   adc_freq finite and above 0. A NaN fails every limit.
%
%   Example:
%     why = velkora.board.refusal(setfield(velkora.board.experiment_parameters([], 'me'), 'num_points', 0));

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
