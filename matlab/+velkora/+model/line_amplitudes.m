function A = line_amplitudes(fid, sw_hz, offset_hz, fwhm_hz, delay_s, options)
%LINE_AMPLITUDES The amplitudes of lines of known offset and width in a FID, with their covariance.
%   A = velkora.model.line_amplitudes(fid, sw_hz, offset_hz, fwhm_hz, delay_s)
%   A = velkora.model.line_amplitudes(fid, sw_hz, offset_hz, fwhm_hz, delay_s, options)
%
%   fid        the FID, a complex column of n samples (counts)
%   sw_hz      the spectral width, Hz
%   offset_hz  the lines' offsets from SF, Hz (a vector of p), and
%   fwhm_hz    their full widths at half height, Hz (above 0): e.g. the
%              offset_hz and fwhm_hz of velkora.model.fid_lines on a reference FID; the
%              ring-down's components go in too, as offset_hz of
%              F.ringdown.offset_hz and fwhm_hz of 1./(pi*F.ringdown.tau_s)
%   delay_s    the time from the end of the pulse to the first sample, s
%
%   With the poles fixed the model of velkora.model.fid_lines is linear:
%
%     fid(k+1) = dc + sum over j of amplitude(j)*exp(s(j)*k),
%     s(j) = (2i*pi*offset_hz(j) - pi*fwhm_hz(j))/sw_hz
%
%   and its least-squares solution is exact, with no start and no
%   iteration. This is the measure of a series of runs (nutation, T1):
%   the lines found once, their amplitude in every run. A line's signed
%   signal against a reference phase phi (radians) is
%   real(A.amplitude0(j)*exp(-1i*phi)), of standard error
%   sqrt(A.covariance0(j+1, j+1)) whatever phi.
%
%   options (a struct, every field optional):
%     first_sample  the first sample fitted (default 0)
%     noise_sd      the noise per sample and channel, counts (default:
%                   from the residual of this fit)
%     gauss         each line's Gaussian decay per sample squared (default
%                   0: Lorentzian lines), the F.gauss of a Voigt line of
%                   velkora.model.fid_lines, its envelope from the end of
%                   the pulse (velkora.model.voigt_columns)
%
%   A has the fields
%     amplitude     the complex amplitudes at the first sample (p-by-1)
%     amplitude0    at the end of the pulse: amplitude.*exp(-s*delay_s*sw_hz)
%     amplitude_sd, amplitude0_sd   standard errors of their magnitudes,
%                   equally of their real and of their imaginary parts
%     dc            the constant (the receiver's offset), counts
%     covariance    (p+1)-by-(p+1), of [dc; amplitude]: for any complex
%                   vector v the variance of real(v'*error) is
%                   real(v'*covariance*v); the diagonal is the variance of
%                   the real part of each, and equally of its imaginary part
%     covariance0   the same of [dc; amplitude0]
%     noise_sd      the noise used, counts per sample and channel
%     residual      fid less the model, from first_sample on
%
%   The standard errors hold while the model holds: the lines in the FID
%   at the offsets and widths given (a line off by a fraction of its
%   width reads low), every line of the FID among them, white noise.
%
%   See also velkora.model.fid_lines, velkora.model.damped_blocks.

  if nargin < 6
    options = struct();
  end
  first = 0;
  if isfield(options, 'first_sample') && ~isempty(options.first_sample)
    first = options.first_sample;
  end
  y = double(fid(:));
  n = numel(y);
  s = (2i * pi * double(offset_hz(:)) - pi * double(fwhm_hz(:))) / sw_hz;
  p = numel(s);
  data = y(first + 1:n);
  count = numel(data);
  gauss = zeros(p, 1);
  if isfield(options, 'gauss') && ~isempty(options.gauss)
    gauss = double(options.gauss(:));
  end
  back = [1; exp(-s * delay_s * sw_hz + gauss * (delay_s * sw_hz) ^ 2)];
  if any(gauss > 0)
    % Voigt lines among them: each sample of theirs worked out.
    basis = [ones(count, 1), ...
               velkora.model.voigt_columns(s, gauss, delay_s * sw_hz, first, n)];
    [linear, inverse] = velkora.model.solve_hermitian(basis' * basis, basis' * data);
    residual = data - basis * linear;
  else
    blocks = velkora.model.damped_blocks(s, first, n);
    poles = [0; s];
    gram = velkora.model.damped_sums(conj(poles) + poles.', first, n);
    [linear, inverse] = velkora.model.solve_hermitian(gram, [sum(data); ...
                                                   velkora.model.damped_adjoint(blocks, data)]);
    residual = data - linear(1) - velkora.model.damped_signal(blocks, reshape(linear(2:end), [], 1));
  end
  if isfield(options, 'noise_sd') && ~isempty(options.noise_sd)
    sigma = options.noise_sd;
  else
    sigma = sqrt(real(residual' * residual) / max(2 * count - 2 * (p + 1), 1));
  end
  covariance = sigma ^ 2 * inverse;
  covariance0 = (back .* covariance) .* back';
  A = struct();
  A.amplitude = reshape(linear(2:end), [], 1);
  A.amplitude0 = A.amplitude .* back(2:end);
  A.amplitude_sd = sqrt(real(diag(covariance(2:end, 2:end))));
  A.amplitude0_sd = sqrt(real(diag(covariance0(2:end, 2:end))));
  A.dc = linear(1);
  A.covariance = covariance;
  A.covariance0 = covariance0;
  A.noise_sd = sigma;
  A.residual = residual;
end
