function rms = baseline_noise_rms(spectrum)
%BASELINE_NOISE_RMS The rms noise of a spectrum's real part, away from its lines.
%   rms = velkora.spectrum.baseline_noise_rms(spectrum)
%
%   The spectrum (a vector, complex or real) is cut into equal stretches;
%   in each, a low-order polynomial baseline (a parabola) is taken away
%   from the real part and the rms of what is left is formed. Lines and
%   their near skirts raise the rms of the few stretches they fall in;
%   the median over the stretches is the rms of the noise, as long as
%   lines cover less than half of the spectrum. With fewer than 32 points
%   the whole spectrum is one stretch. A spectrum of the sum of n scans of
%   N points, each point of noise sigma counts per channel, has an rms of
%   sigma*sqrt(n*N) here.

  values = real(double(spectrum(:)));
  n = numel(values);
  stretches = max(1, min(16, floor(n / 32)));
  length_each = floor(n / stretches);
  if length_each < 4
    rms = NaN;
    return;
  end
  % A parabola's orthonormal basis over a stretch: on the centred abscissa
  % x (odd about the middle) x is orthogonal to 1 and to x.^2, and x.^2
  % less its mean is orthogonal to 1. Taking every stretch's projection on
  % it away (a column each) is the least-squares fit, without a solve.
  % It depends on the stretch's length only: kept from the call before.
  persistent basis
  if size(basis, 1) ~= length_each
    x = ((1:length_each)' - (length_each + 1) / 2) / length_each;
    square = x .^ 2 - sum(x .^ 2) / length_each;
    basis = [ones(length_each, 1) / sqrt(length_each), x / norm(x), square / norm(square)];
  end
  stretch_values = reshape(values(1:stretches * length_each), length_each, stretches);
  residual = stretch_values - basis * (basis' * stretch_values);
  % The three fitted coefficients take three degrees of freedom.
  residual_rms = sqrt(sum(residual .^ 2, 1) / (length_each - 3));
  % Their median, from a sort: median() costs more in checks than the
  % sort of sixteen values. Any NaN (a spectrum that is not finite) makes
  % it NaN.
  sorted = sort(residual_rms);
  rms = (sorted(floor((stretches + 1) / 2)) + sorted(ceil((stretches + 1) / 2))) / 2;
  if isnan(sorted(end))
    rms = NaN;
  end
end
