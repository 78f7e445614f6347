function [fwhm_hz, fwhm_sd_hz] = voigt_fwhm(lorentz_hz, gauss_hz, lorentz_sd_hz, gauss_sd_hz, cov_hz2)
%VOIGT_FWHM The full width at half height of a Voigt line from its Lorentzian and Gaussian widths, with its standard error.
%   fwhm_hz = velkora.model.voigt_fwhm(lorentz_hz, gauss_hz)
%   [fwhm_hz, fwhm_sd_hz] = velkora.model.voigt_fwhm(lorentz_hz, gauss_hz, lorentz_sd_hz, gauss_sd_hz, cov_hz2)
%
%   fwhm = 0.5346*fL + sqrt(0.2166*fL^2 + fG^2) (Olivero and Longbothum,
%   within 0.02 %): fL for a Lorentzian line (fG 0), fG for a Gaussian
%   one. The standard error from those of fL and fG and their covariance
%   (Hz^2), through the formula's derivatives. Elementwise.

  root = sqrt(0.2166 * lorentz_hz .^ 2 + gauss_hz .^ 2);
  fwhm_hz = 0.5346 * lorentz_hz + root;
  if nargout > 1
    safe = max(root, realmin);
    d_lorentz = 0.5346 + 0.2166 * lorentz_hz ./ safe;
    d_gauss = gauss_hz ./ safe;
    fwhm_sd_hz = sqrt(max(d_lorentz .^ 2 .* lorentz_sd_hz .^ 2 + d_gauss .^ 2 .* gauss_sd_hz .^ 2 + ...
                          2 * d_lorentz .* d_gauss .* cov_hz2, 0));
  end
end
