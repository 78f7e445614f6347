function x = model_samples(F, n)
%MODEL_SAMPLES The samples of a model of velkora.model.fid_lines: its constant, lines and ring-down.
%   x = velkora.model.model_samples(F, n)
%
%   F  a model of velkora.model.fid_lines
%   n  the samples wanted, from the first (k = 0 .. n-1), a column
%
%   x = F.dc + the lines (Voigt lines with their Gaussian envelope, see
%   velkora.model.voigt_columns) + the ring-down's components.

  x = F.dc + zeros(n, 1);
  if ~isempty(F.s)
    gauss = zeros(size(F.s));
    if isfield(F, 'gauss')
      gauss = F.gauss;
    end
    x = x + velkora.model.voigt_columns(F.s, gauss, F.delay_s * F.sw_hz, 0, n) * F.amplitude;
  end
  if ~isempty(F.ringdown.s)
    x = x + velkora.model.damped_columns(F.ringdown.s, 0, n) * F.ringdown.amplitude;
  end
end
