function rms = quiet_noise_rms(spectrum)
%QUIET_NOISE_RMS The rms noise of a spectrum's real part where it is most free of signal.
%   rms = velkora.spectrum.quiet_noise_rms(spectrum)
%
%   As a spectroscopist reads the noise off an empty region: the spectrum
%   (a vector, complex or real) is cut into stretches of 1/64 of it (32
%   points at least); in each a straight baseline is taken out of the real
%   part and the rms of what is left formed. The quietest stretch is the
%   most free of signal; the noise is the rms over every stretch within
%   twice its rms, which holds the stretches of noise alone however
%   crowded the spectrum (a stretch's rms of 30 points scatters by 13 %),
%   and keeps out any that a line or its skirt raises. A stretch exactly
%   flat (a region set to 0) is no noise and is passed over. With fewer
%   than 64 points the whole spectrum is one stretch. NaN for fewer than
%   4 points, or a spectrum that is not finite.

  values = real(double(spectrum(:)));
  n = numel(values);
  if n < 4 || any(~isfinite(values))
    rms = NaN;
    return;
  end
  length_each = max(32, floor(n / 64));
  if length_each > n
    length_each = n;
  end
  stretches = floor(n / length_each);
  % A straight line's orthonormal basis over a stretch: on the centred
  % abscissa x, x is orthogonal to 1.
  x = ((1:length_each)' - (length_each + 1) / 2);
  basis = [ones(length_each, 1) / sqrt(length_each), x / norm(x)];
  stretch_values = reshape(values(1:stretches * length_each), length_each, stretches);
  residual = stretch_values - basis * (basis' * stretch_values);
  % The two fitted coefficients take two degrees of freedom.
  squares = sum(residual .^ 2, 1) / (length_each - 2);
  noisy = squares > 0;
  if ~any(noisy)
    rms = 0;
    return;
  end
  quietest = min(squares(noisy));
  kept = noisy & squares <= 4 * quietest;
  rms = sqrt(mean(squares(kept)));
end
