function rms = region_noise_rms(s, region, caller)
%REGION_NOISE_RMS The rms noise of a spectrum's real part over a region the user calls empty.
%   rms = velkora.spectrum.region_noise_rms(s, region, caller)
%
%   s       a spectrum (its ppm and spectrum)
%   region  [lo hi] in ppm, either order (velkora.check.noise_region)
%   caller  the calling function's name, for the messages
%
%   A straight baseline is taken out of the real part over the points
%   whose ppm lies within the region, and the rms of what is left formed
%   (two degrees of freedom taken). Refuses with velkora:badParameter a
%   region that holds fewer than 8 points of the spectrum.

  inside = s.ppm >= min(region) & s.ppm <= max(region);
  count = sum(inside);
  if count < 8
    error('velkora:badParameter', ['%s: the NoiseRegion [%g %g] ppm holds %d points of the ' ...
          'spectrum (%.6g to %.6g ppm); it needs 8 or more'], caller, region(1), region(2), ...
          count, min(s.ppm), max(s.ppm));
  end
  values = real(double(s.spectrum(inside)));
  values = values(:);
  x = (1:count)' - (count + 1) / 2;
  basis = [ones(count, 1) / sqrt(count), x / norm(x)];
  residual = values - basis * (basis' * values);
  rms = sqrt(sum(residual .^ 2) / (count - 2));
end
