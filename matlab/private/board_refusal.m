function why = board_refusal(params)
%BOARD_REFUSAL What ExciteAcquire would refuse in an experiment, before the board is touched.
%   why = board_refusal(params)
%
%   params  the twelve inputs, as experiment_parameters gives them
%   why     ExciteAcquire's text for the first input outside the board's
%           limits, in its order, without "Error: "; '' when all are inside
%
%   The limits: num_points 1 to 16384, num_scans 1 to 2^31-1, pulse_time
%   and trans_time at least 0.065 us and finite in nanoseconds, amplitude
%   0 to 1 in single precision, repetition_delay 0 or more and finite in
%   nanoseconds, adc_freq finite and above 0.

  if ~(params.num_points >= 1 && params.num_points <= 16384)
    why = 'Maximum number of points is 16384';
  elseif ~(params.num_scans >= 1 && params.num_scans <= intmax('int32'))
    why = 'there must be at least one scan';
  elseif ~(params.pulse_time >= 0.065)
    why = 'pulse time is too small to work with board';
  elseif ~(params.trans_time >= 0.065)
    why = 'transient time is too small to work with board';
  elseif ~(single(params.amplitude) >= 0 && single(params.amplitude) <= 1)
    why = 'amplitude value out of range';
  elseif ~isfinite(params.pulse_time * 1000)
    why = 'pulse time is too large to work with board';
  elseif ~isfinite(params.trans_time * 1000)
    why = 'transient time is too large to work with board';
  elseif ~(params.repetition_delay >= 0 && isfinite(params.repetition_delay * 1000 * 1000000))
    why = 'repetition delay out of range';
  elseif ~(params.adc_freq > 0 && isfinite(params.adc_freq))
    why = 'ADC clock frequency out of range';
  else
    why = '';
  end
end
