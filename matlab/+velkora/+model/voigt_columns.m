function V = voigt_columns(s, gauss, origin, first, n)
%VOIGT_COLUMNS Lines of a Lorentzian and a Gaussian decay at once (Voigt lines), sample by sample.
%   V = velkora.model.voigt_columns(s, gauss, origin, first, n)
%
%   s       p poles per sample (see velkora.model.damped_columns)
%   gauss   p Gaussian decays per sample squared, 0 or more
%   origin  the samples from the end of the pulse to the first sample
%           (delay_s*sw_hz): the Gaussian envelope of a line whose parts
%           have each their own offset starts at the pulse
%   first   the first sample k (0 or more), n the count of samples from 0
%
%   V is (n - first)-by-p, V(q, j) = exp(s(j)*k - gauss(j)*(k^2 + 2*origin*k))
%   at k = first + q - 1: 1 at the first sample, the envelope
%   exp(-gauss*(k + origin)^2) of the pulse's time scaled to it. A
%   Gaussian decay g per sample squared is a Gaussian line of full width
%   at half height 2*sqrt(g*log(2))*sw_hz/pi Hz; the line's spectrum is
%   their convolution, a Voigt profile. With gauss 0 the columns are
%   damped_columns'.

  k = (first:n - 1)';
  s = reshape(s, 1, []);
  gauss = reshape(gauss, 1, []);
  V = exp(k * s - (k .^ 2 + 2 * origin * k) * gauss);
end
