function [covariance, gauss_var, decay_gauss_cov, decay_var, offset_var] = voigt_covariance(fit, first, n, origin, sigma)
%VOIGT_COVARIANCE The Cramer-Rao bound of a model with Voigt lines: its complex parameters and the Gaussian decays.
%   [covariance, gauss_var, decay_gauss_cov, decay_var, offset_var] = velkora.model.voigt_covariance(fit, first, n, origin, sigma)
%
%   fit    the model (velkora.model.voigt_lines): poles s, Gaussian decays
%          gauss (0 for a Lorentzian line), amplitudes, from sample first
%   sigma  the noise per sample and channel
%
%   The parameters are the complex [dc; amplitude; s] and the real gauss
%   of each Voigt line. The Fisher information is formed in real
%   coordinates (real and imaginary parts of each complex parameter,
%   then the Gaussian decays) from the model's derivatives at every
%   sample, and inverted. covariance is its complex part in the form
%   velkora.model.fid_lines gives: for any complex vector v the variance
%   of real(v'*error) is real(v'*covariance*v) (the mean of the
%   real-part and imaginary-part covariances, and their cross term);
%   gauss_var the variance of each pole's gauss (0 for a Lorentzian line)
%   and decay_gauss_cov its covariance with the decay -real(s);
%   decay_var and offset_var the variances of -real(s) and imag(s) of
%   each pole, apart: a Voigt line's decay is known far less well than
%   its frequency (it trades against the Gaussian), which the complex
%   form's mean of the two would hide.

  k = (first:n - 1)';
  quadratic = k .^ 2 + 2 * origin * k;
  p = numel(fit.s);
  basis = velkora.model.voigt_columns(fit.s, fit.gauss, origin, first, n);
  scaled = basis .* reshape(fit.amplitude, 1, []);
  J = [ones(numel(k), 1), basis, k .* scaled];
  voigt = find(fit.gauss > 0);
  D = -quadratic .* scaled(:, voigt);
  q = size(J, 2);
  G = J' * J;
  C = J' * D;
  information = [real(G), -imag(G), real(C); imag(G), real(G), imag(C); ...
                 real(C'), -imag(C'), real(D' * D)];
  information = (information + information') / 2;
  [~, inverse] = velkora.model.solve_hermitian(information, zeros(size(information, 1), 0));
  inverse = sigma ^ 2 * inverse;
  re = 1:q;
  im = q + 1:2 * q;
  RI = inverse(re, im);
  covariance = (inverse(re, re) + inverse(im, im)) / 2 - 1i * (RI - RI.') / 2;
  gauss_var = zeros(p, 1);
  decay_gauss_cov = zeros(p, 1);
  g = 2 * q + (1:numel(voigt));
  gauss_var(voigt) = diag(inverse(g, g));
  % The decay is -real(s): s of pole j is complex parameter 1 + p + j.
  decay_gauss_cov(voigt) = -diag(inverse(1 + p + voigt, g));
  poles = 1 + p + (1:p);
  decay_var = diag(inverse(poles, poles));
  offset_var = diag(inverse(q + poles, q + poles));
end
