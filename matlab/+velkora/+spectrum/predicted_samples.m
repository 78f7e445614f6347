function [k, values] = predicted_samples(amplitude, broadened, samples_before)
%PREDICTED_SAMPLES The whole samples of velkora_process's back prediction: the lines' FID before the first sample.
%   [k, values] = velkora.spectrum.predicted_samples(amplitude, broadened, samples_before)
%
%   amplitude, broadened, samples_before as for velkora.spectrum.predicted_rest; k the
%   samples (a column, 0 the first sample) and values what velkora_process
%   adds at them, at mod(k, points) + 1 of the transform's window.
%
%   The back prediction, part one (see velkora.spectrum.predicted_rest for the whole): the
%   lines' FID sum of amplitude.*exp(broadened*k) at the whole samples k
%   from the first at or after the start of the phase's time axis,
%   D = samples_before before the first sample, up to sample -1; for a
%   start after the first sample (D < 0), the samples from 0 up to it,
%   with the sign turned (taken away).

  whole = ceil(samples_before);
  if whole >= 0
    k = (-whole:-1)';
    sign = 1;
  else
    k = (0:-whole - 1)';
    sign = -1;
  end
  values = sign * (exp(k * reshape(broadened, 1, [])) * reshape(amplitude, [], 1));
end
