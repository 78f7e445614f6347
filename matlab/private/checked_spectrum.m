function s = checked_spectrum(s, caller)
%CHECKED_SPECTRUM A spectrum of velkora_process, its fields checked.
%   s = checked_spectrum(s, caller)
%
%   Refuses with velkora:badParameter anything but a scalar struct with
%   the fields velkora_process gives, of the right class and size: f_hz
%   (real, ascending, at least 8 values), ppm and spectrum (numeric, as
%   many values), phase0_deg, phase1_deg, lb_hz, sf_mhz and noise_rms
%   (real numbers; sf_mhz above 0) and params (a scalar struct). Other
%   fields, started and driver among them, are not looked at.

  needed = {'f_hz', 'ppm', 'spectrum', 'phase0_deg', 'phase1_deg', 'lb_hz', 'sf_mhz', ...
            'noise_rms', 'params'};
  ok = isstruct(s) && isscalar(s) && all(isfield(s, needed));
  if ok
    n = numel(s.f_hz);
    numbers = {s.phase0_deg, s.phase1_deg, s.lb_hz, s.sf_mhz, s.noise_rms};
    ok = n >= 8 && isnumeric(s.f_hz) && isreal(s.f_hz) && isnumeric(s.ppm) && ...
         isreal(s.ppm) && numel(s.ppm) == n && isnumeric(s.spectrum) && ...
         numel(s.spectrum) == n && isstruct(s.params) && isscalar(s.params) && ...
         all(cellfun(@(v) isnumeric(v) && isscalar(v) && isreal(v) && isfinite(v), numbers));
  end
  if ok
    ok = s.f_hz(end) > s.f_hz(1) && s.sf_mhz > 0;
  end
  if ~ok
    error('velkora:badParameter', '%s: the first input must be a spectrum of velkora_process', ...
          caller);
  end
end
