function [spectrum, phase0_deg, phase1_deg] = stored_phase(block, values, descending, f_hz)
%STORED_PHASE Another program's real and imaginary pages phased as stored, with velkora_process's sign.
%   [spectrum, phase0_deg, phase1_deg] = velkora.jcamp.stored_phase(block, values, descending, f_hz)
%
%   values      the pages as complex numbers (real + i*imaginary page), in
%               the file's order
%   descending  true when the file's order is of falling frequency
%   f_hz        the frequencies of the spectrum returned, ascending
%
%   A spectrum stored unphased carries its phases, degrees, in
%   ##.PHASE0= and ##.PHASE1=: at point k (k = 0 ... n-1 in the file's
%   order) PHASE0 + PHASE1*(n-1-k)/(n-1), and the absorption it shows is
%   real*cos(phase) - imaginary*sin(phase); that is applied. Writers
%   differ in the sign they give the imaginary page: the spectrum comes
%   back with the sign whose transform back is a forward FID (more of it
%   in the first half of the window than in the second), the sign
%   velkora_process gives a line's dispersion. spectrum is then ascending
%   in frequency, its real part the absorption the writer showed.
%
%   phase0_deg, phase1_deg are the phases applied in velkora_process's
%   terms (the raw transform times exp(-1i*pi/180*(phase0_deg +
%   phase1_deg*f_hz/sw_hz)), sw_hz the spacing of f_hz times the points),
%   so that velkora_lines takes the spectrum back to its FID.

  n = numel(values);
  phase0 = velkora.jcamp.number(block, '.PHASE0', false, 0);
  phase1 = velkora.jcamp.number(block, '.PHASE1', false, 0);
  k = (0:n - 1)';
  fraction = ones(n, 1);
  if n > 1
    fraction = (n - 1 - k) / (n - 1);
  end
  phased = values .* exp(1i * pi / 180 * (phase0 + phase1 * fraction));
  if descending
    phased = flipud(phased);
  end
  y = ifft(ifftshift(phased));
  half = floor(n / 2);
  early = sum(abs(y(2:half)) .^ 2);
  late = sum(abs(y(n - half + 2:n)) .^ 2);
  forward = early >= late;
  spectrum = phased;
  direction = -1;
  if ~forward
    spectrum = conj(phased);
    direction = 1;
  end
  % The phase against frequency: PHASE0 at the file's last point,
  % PHASE0 + PHASE1 at its first.
  phase0_deg = 0;
  phase1_deg = 0;
  if n > 1
    f_first = f_hz(1);
    f_last = f_hz(end);
    if descending
      f_first = f_hz(end);
      f_last = f_hz(1);
    end
    sw_hz = (f_hz(end) - f_hz(1)) / (n - 1) * n;
    slope = phase1 / (f_first - f_last);
    phase0_deg = direction * (phase0 - slope * f_last);
    phase1_deg = direction * slope * sw_hz;
  end
end
