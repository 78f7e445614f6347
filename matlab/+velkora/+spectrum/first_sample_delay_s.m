function delay_s = first_sample_delay_s(params, phase1_deg, sw_hz)
%FIRST_SAMPLE_DELAY_S The time from the end of the pulse to the first sample, s, as velkora_process takes it.
%   delay_s = velkora.spectrum.first_sample_delay_s(params, phase1_deg, sw_hz)
%
%   From the end of the pulse to the first sample: the transient time,
%   or what the first-order phase says when the measurement has none.

  delay_s = max(phase1_deg / (360 * sw_hz), 0);
  if isfield(params, 'trans_time')
    value = params.trans_time;
    if velkora.check.is_finite_scalar(value) && value >= 0
      delay_s = 1e-6 * double(value);
    end
  end
end
