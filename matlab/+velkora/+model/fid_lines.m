function F = fid_lines(fid, sw_hz, delay_s, options)
%FID_LINES The lines of a FID, found and fitted as damped sinusoids plus a constant, with standard errors.
%   F = velkora.model.fid_lines(fid, sw_hz, delay_s)
%   F = velkora.model.fid_lines(fid, sw_hz, delay_s, options)
%
%   fid      the FID, a complex column of n samples at the spectral width
%            (the first sample at k = 0); counts, summed over the scans
%   sw_hz    the spectral width, Hz (a sample every 1/sw_hz seconds)
%   delay_s  the time from the end of the pulse to the first sample, s
%            (0 or more): the amplitudes are also given extrapolated back
%            to the end of the pulse
%
%   The model:
%
%     fid(k+1) = dc + sum over lines j of amplitude(j)*exp(s(j)*k)
%                   + the same sum over the ring-down's components
%
%     s(j) = (2i*pi*offset_hz(j) - pi*fwhm_hz(j))/sw_hz
%
%   each line a Lorentzian of offset offset_hz from SF and full width at
%   half height fwhm_hz, the constant dc the receiver's offset. The lines
%   are found on the spectrum (its highest peak fitted and taken away, in
%   turn, while one stands above the noise), fitted jointly to the samples
%   by least squares (velkora.model.fit_poles: variable projection, Levenberg-Marquardt),
%   and looked for again in the spectrum of what the fit leaves, until
%   none is left; then every line whose amplitude is less than
%   min_significance standard errors is dropped (the weakest first, the
%   rest fitted again), so that noise alone gives no line. Lines that
%   the Lorentzians hold badly (split into lines closer than a width, or
%   leaving a misfit) are tried as one Voigt line each
%   (velkora.model.voigt_lines), kept where that fits better. A component
%   that dies away faster than ringdown_s (a time constant shorter than
%   max(2 samples, 50 us)) at 0 Hz (within 3 standard errors of its
%   offset) is no line but the probe's ring-down, which rings at its
%   tuning, SF: it is fitted (up to two such components, looked for in
%   the first samples) and reported apart. A component as fast elsewhere
%   is a broad line, and stays one. If the first samples cannot be fitted so, the
%   lines are fitted from sample first_sample on. Fewer than 8 samples, or
%   samples that are not all finite, give no line, a dc of 0 and a
%   noise_sd of NaN.
%
%   options (a struct, every field optional):
%     min_significance  the least |amplitude|/amplitude_sd of a line kept
%                       (default 6: on noise alone a line that far above
%                       its error turns up in fewer than 1 of 1000 FIDs)
%     max_lines         the most lines (and ring-down components) fitted
%                       (default Inf: every line that stands above the
%                       noise); the weakest go first
%     ringdown_s        the time constant below which a component is
%                       ring-down (default max(2/sw_hz, 50e-6))
%     min_fwhm_hz       the least width a line is given (default
%                       0.01*sw_hz/n, a hundredth of a bin): a line that
%                       does not decay within the window fits at it
%
%   F has the fields (the lines as columns, by offset ascending)
%     offset_hz, fwhm_hz    each line's offset from SF and width, Hz
%     amplitude             its complex amplitude at the first sample
%     amplitude0            extrapolated back to the end of the pulse:
%                           amplitude.*exp(-s*D + gauss*D^2), D = delay_s*sw_hz
%     phase_deg             angle(amplitude0), degrees
%     offset_sd_hz, fwhm_sd_hz   their standard errors (Cramer-Rao bound
%                           with the noise estimated from the residual)
%     amplitude_sd          the standard error of abs(amplitude), and
%                           equally of its real and imaginary parts
%     amplitude0_sd         the same for amplitude0
%     phase_sd_deg          amplitude0_sd/abs(amplitude0), in degrees
%     significance          abs(amplitude)./amplitude_sd
%     s                     the poles per sample (see the model)
%     dc, dc_sd             the constant and its standard error (counts)
%     noise_sd              the noise per sample and channel, from the
%                           residual: sqrt(sum(abs(residual).^2) /
%                           (2*samples - 2*parameters)), counts
%     ringdown              struct of the ring-down's components: s,
%                           offset_hz, tau_s (the time constant),
%                           amplitude (at the first sample) and
%                           amplitude_sd, columns (0-by-1 when none);
%                           its samples are
%                           velkora.model.damped_columns(F.ringdown.s, 0, n)*F.ringdown.amplitude
%     first_sample          the first sample fitted (0 unless the start
%                           could not be fitted, see above)
%     covariance            sigma^2*inv(J'*J) of the complex parameters
%                           [dc; amplitude; ringdown.amplitude; s;
%                           ringdown.s] (see velkora.model.fit_poles): for any complex
%                           vector v, the variance of real(v'*error) is
%                           real(v'*covariance*v)
%     sw_hz, points, delay_s    the inputs (points = n)
%
%     gauss, gauss_fwhm_hz, gauss_fwhm_sd_hz   each line's Gaussian decay
%                           per sample squared (velkora.model.voigt_columns:
%                           the envelope exp(-gauss*(k + delay_s*sw_hz)^2)
%                           from the end of the pulse), its full width at
%                           half height in Hz and that width's standard
%                           error; 0 for a Lorentzian line (fwhm_hz is then
%                           its whole width; of a Voigt line, the
%                           Lorentzian part: velkora.model.voigt_fwhm)
%     fwhm_gauss_cov_hz2    the covariance of fwhm_hz and gauss_fwhm_hz
%     misfit                whether what the fit leaves around each line
%                           stands above the noise
%                           (velkora.model.line_misfit)
%
%   How far to trust it: the standard errors hold while the model holds:
%   Lorentzian or Voigt lines in white Gaussian noise (misfit false).
%   Lines closer than about a width apart at low SNR are fitted as one;
%   beyond max_lines the weakest are left in the residual (and the noise
%   estimate). velkora_process's back prediction and the heights take a
%   Voigt line's Gaussian as flat over the few samples before the first.
%
%   See also velkora.model.line_amplitudes, velkora.model.fit_poles, velkora.model.damped_columns.

  if nargin < 4
    options = struct();
  end
  keep_freed_memory();
  y = double(fid(:));
  n = numel(y);
  sw_hz = double(sw_hz);
  options = velkora.model.with_defaults(options, struct('min_significance', 6, 'max_lines', Inf, ...
      'ringdown_s', max(2 / sw_hz, 50e-6), 'min_fwhm_hz', 0.01 * sw_hz / max(n, 1)));
  min_significance = options.min_significance;
  max_lines = options.max_lines;
  ringdown_s = options.ringdown_s;
  min_fwhm_hz = options.min_fwhm_hz;
  % Per sample: the decay above which a component is ring-down, and the
  % least decay of a line.
  ringdown_decay = 1 / (ringdown_s * sw_hz);
  fit_options = struct('min_decay', pi * min_fwhm_hz / sw_hz);

  if n < 8 || ~all(isfinite(y))
    % Too few samples to tell a line from a constant, or numbers that are
    % not: no model, and nothing taken away.
    F = result(struct('s', zeros(0, 1), 'dc', 0, 'amplitude', zeros(0, 1), ...
                      'residual', y, 'cost', NaN, 'gram', [], 'iterations', 0), ...
               0, false(0, 1), sw_hz, delay_s, n, NaN, []);
    return;
  end

  % The first samples may hold the ring-down: the lines are first looked
  % for and fitted after them.
  skip = min(ceil(10 * ringdown_s * sw_hz), floor(n / 8));
  largest = max(abs(y));
  tail = floor(3 * n / 4) + 1:n;
  dc_start = sum(y(tail)) / numel(tail);
  count = n - skip;
  points = 2 ^ nextpow2(2 * count);
  spectrum = fft(y(skip + 1:n) - dc_start, points);
  sigma = robust_sigma(spectrum, count);
  s = clean_poles(spectrum, count, sw_hz, sigma, max_lines, true);

  % The ring-down: what the lines (their amplitudes solved from sample
  % skip on) leave in the first samples. Without it the lines are fitted
  % to every sample; with it they are fitted after it first, then with up
  % to two fast components for it to every sample.
  first = 0;
  probe = velkora.model.fit_poles(y, s, skip, struct('min_decay', fit_options.min_decay, ...
                                                     'max_iterations', 0, 'gram', false));
  if skip == 0 || ~first_samples_misfit(y, probe, skip, noise_of(probe, count, largest))
    fit = velkora.model.fit_poles(y, s, 0, fit_options);
  else
    first = skip;
    fit = velkora.model.fit_poles(y, s, skip, fit_options);
    if first_samples_misfit(y, fit, skip, noise_of(fit, count, largest))
      trial = fit;
      for components = 1:2
        start = first_samples_residual(y, trial, skip);
        trial = velkora.model.fit_poles(y, [trial.s; ringdown_start(start, ringdown_decay)], 0, ...
                                        fit_options);
        if ~first_samples_misfit(y, trial, skip, noise_of(trial, n, largest))
          first = 0;
          fit = trial;
          break;
        end
      end
    else
      first = 0;
      fit = velkora.model.fit_poles(y, fit.s, 0, fit_options);
    end
  end
  count = n - first;
  points = 2 ^ nextpow2(2 * count);

  % Lines the first search passed over (a neighbour in a strong line's
  % skirt, a pair closer than their widths): looked for in the spectrum
  % of what the fit leaves, and in the spectrum of its first sixteenth,
  % where a broad line stands higher above the noise. The transform of
  % what the fit that stands leaves is kept ([] once the fit changes).
  residual_spectrum = [];
  for round = 1:4
    if numel(fit.s) >= max_lines
      break;
    end
    sigma = noise_of(fit, count, largest);
    residual_spectrum = fft(fit.residual, points);
    added = clean_poles(residual_spectrum, count, sw_hz, sigma, max_lines - numel(fit.s), false);
    short = floor(count / 16);
    if isempty(added) && short >= 64
      added = clean_poles(fft(fit.residual(1:short), 2 ^ nextpow2(short)), short, sw_hz, ...
                          sigma, max_lines - numel(fit.s), false);
    end
    if isempty(added)
      break;
    end
    fit = velkora.model.fit_poles(y, [fit.s; added], first, fit_options);
    residual_spectrum = [];
  end

  % Every component at least min_significance standard errors strong.
  % inverse: inv(fit.gram) of the fit that stands, kept for the errors.
  inverse = [];
  while ~isempty(fit.s)
    sigma = noise_of(fit, count, largest);
    [~, inverse] = velkora.model.solve_hermitian(fit.gram, zeros(size(fit.gram, 1), 0));
    p = numel(fit.s);
    amplitude_sd = sigma * sqrt(max(real(diag(inverse(2:p + 1, 2:p + 1))), 0));
    significance = abs(fit.amplitude) ./ amplitude_sd;
    significance(isnan(significance)) = 0;
    % Two poles that merged (within a tenth of a bin and of a bin's
    % width) are one line: the Gram matrix is singular there and the
    % amplitudes of the two cancel. So are amplitudes far above the data.
    significance(merged(fit.s, count) | abs(fit.amplitude) > 100 * largest) = 0;
    [weakest, j] = min(significance);
    if weakest >= min_significance && p <= max_lines
      break;
    end
    keep = true(p, 1);
    keep(j) = false;
    fit = velkora.model.fit_poles(y, fit.s(keep), first, fit_options);
    inverse = [];
    residual_spectrum = [];
  end
  sigma = noise_of(fit, count, largest);
  ring = ringing(fit, sigma, ringdown_decay, inverse);
  % Lines the Lorentzians do not hold (split into close lines, or leaving
  % a misfit): Voigt lines where they fit better. The transform of what
  % the fit leaves, at count bins, is every other bin of its transform
  % zero-filled to twice its length, when that is at hand.
  unpadded = [];
  if ~isempty(residual_spectrum) && points == 2 * count
    unpadded = residual_spectrum(1:2:end);
  end
  [fit, taken] = velkora.model.voigt_lines(y, fit, first, ~ring, delay_s * sw_hz, sw_hz, ...
                                           fit_options.min_decay, unpadded);
  ring = [ring(~taken); false(numel(fit.s) - nnz(~taken), 1)];
  if any(taken)
    inverse = [];
  end
  sigma = noise_of(fit, count, largest);
  F = result(fit, first, ring, sw_hz, delay_s, n, sigma, inverse);
end

function keep_freed_memory()
  % GNU Octave on Linux allocates through the C library's malloc, which
  % gives freed memory back to the system once more than twice the
  % largest block it has yet unmapped lies free at the top of its heap,
  % and takes it back page by page when it is needed again: velkora_process
  % frees some 5 MB a call, and a virtual machine spends 10 us or more on
  % each page taken back, more than the whole computation. One block of
  % 8 MiB made and freed once in a session raises that limit to 16 MiB,
  % so that the memory of one call serves the next. Elsewhere (MATLAB,
  % Windows) it costs one fill of 8 MiB, once.
  persistent done
  if isempty(done)
    block = zeros(2 ^ 20, 1);
    clear block
    done = true;
  end
end

function ring = ringing(fit, sigma, ringdown_decay, inverse)
  % The probe's ring-down: components that die away faster than it may
  % and ring at 0 Hz, within 3 standard errors of their offset (and a
  % millionth of a turn per sample, for data without noise). inverse is
  % inv(fit.gram), or [] when not yet worked out.
  p = numel(fit.s);
  ring = -real(fit.s) > ringdown_decay;
  if any(ring)
    if isempty(inverse)
      [~, inverse] = velkora.model.solve_hermitian(fit.gram, zeros(size(fit.gram, 1), 0));
    end
    offset_sd = sigma * sqrt(max(real(diag(inverse(p + 2:2 * p + 1, p + 2:2 * p + 1))), 0));
    ring = ring & abs(imag(fit.s)) <= 3 * offset_sd + 2 * pi * 1e-6;
  end
end

function sigma = noise_of(fit, count, largest)
  % The noise per channel from the residual, the fitted parameters
  % counted; a floor of 1e-12 of the data's size (largest, the largest
  % sample's magnitude) for data without noise.
  parameters = 2 * numel(fit.s) + 1;
  sigma = sqrt(fit.cost / max(2 * count - 2 * parameters, 1));
  sigma = max(sigma, 1e-12 * largest);
end

function twin = merged(s, count)
  % Poles closer than 0.2*pi/count to one before them in the list.
  p = numel(s);
  twin = false(p, 1);
  if p > 1
    close = abs(s - s.') < 0.2 * pi / count;
    twin = any(tril(close, -1), 2);
  end
end

function sigma = robust_sigma(spectrum, count)
  % The noise per channel from the lower quarter of the power at every
  % other bin (nearly independent bins), 4096 of them at most spread over
  % the band: for noise alone abs()^2 is
  % exponential with mean 2*sigma^2*count, whose quartile is
  % -log(0.75) of the mean. Lines raise fewer bins than three quarters.
  power = abs(spectrum(1:max(2, 2 ^ floor(log2(numel(spectrum) / 4096))):end)) .^ 2;
  quartile = velkora.model.kth_smallest(power, max(1, round(numel(power) / 4)));
  sigma = sqrt(quartile / (-log(0.75) * 2 * count));
end

function s = clean_poles(spectrum, count, sw_hz, sigma, most, first_round)
  % Poles of the lines in the spectrum of count samples (zero-filled to
  % numel(spectrum) points). The bins that stand above the noise (a
  % chance of about 1/400 that noise alone reaches one anywhere) and above
  % their neighbours are the candidates. The highest, once the lines
  % already taken are subtracted there, is fitted as a line on the bins
  % of its upper half (velkora.model.line_pole), and taken; its line is subtracted from
  % the other candidates, and those within 3 of its widths are dropped
  % (what a rough fit of a strong line leaves there would count as lines;
  % the joint fit and the next search settle them). So the whole spectrum
  % is gone through once, each candidate a few operations. In the first
  % search, before the constant is fitted, a peak at 0 Hz narrower than a
  % bin is the constant's error, not a line.
  points = numel(spectrum);
  limit = 2 * sigma ^ 2 * count * (log(points) + 6);
  bin_hz = sw_hz / count;
  power = real(spectrum) .^ 2 + imag(spectrum) .^ 2;
  high = find(power > limit);
  before = mod(high - 2, points) + 1;
  after = mod(high, points) + 1;
  candidates = high(power(high) >= power(before) & power(high) >= power(after));
  s = zeros(0, 1);
  if isempty(candidates)
    return;
  end
  [~, order] = sort(power(candidates), 'descend');
  candidates = candidates(order(1:min(end, 8 * most + 64)));
  values = spectrum(candidates);
  % The candidates' bin factors, for the template of each line taken.
  [w, wn] = bin_factors(candidates, points, count);
  taken_z = zeros(0, 1);
  taken_a = zeros(0, 1);
  open = true(size(candidates));
  tries = 0;
  while tries < 2 * most + 4
    tries = tries + 1;
    left = real(values) .^ 2 + imag(values) .^ 2;
    left(~open) = 0;
    [peak, c] = max(left);
    if ~(peak > limit) || numel(s) >= most
      break;
    end
    open(c) = false;
    [near, near_values, near_w] = upper_half(spectrum, candidates(c), taken_z, taken_a, count);
    [z, a] = pole_of(near_values, near_w, count, near, points);
    if isempty(z)
      % No line's shape: a pole at the bin, two bins wide, for the fit.
      z = exp(2i * pi * (candidates(c) - 1) / points - 2 * pi / count);
      a = values(c) * (1 - abs(z));
    end
    taken_z(end + 1, 1) = z; %#ok<AGROW>
    taken_a(end + 1, 1) = a; %#ok<AGROW>
    values = values - template(a, z, w, wn, count);
    offset_hz = angle(z) * sw_hz / (2 * pi);
    fwhm_hz = -log(abs(z)) * sw_hz / pi;
    reach = max(3 * fwhm_hz, 2 * bin_hz) * points / sw_hz;
    distance = abs(mod(candidates - 1 - offset_hz * points / sw_hz + points / 2, points) - ...
                   points / 2);
    open(distance <= reach) = false;
    if first_round && abs(offset_hz) < bin_hz / 2 && fwhm_hz < bin_hz
      continue;
    end
    s(end + 1, 1) = log(z); %#ok<AGROW>
  end
end

function [w, wn] = bin_factors(bins, points, count)
  % exp(-2i*pi*f/sw) at the bins (1-based, of an unshifted transform of
  % points), and its power count.
  w = exp((-2i * pi / points) * (bins - 1));
  wn = exp((-2i * pi / points) * mod((bins - 1) * count, points));
end

function values = template(a, z, w, wn, count)
  % The spectrum of the lines a(j)*z(j)^k, k = 0..count-1, summed,
  % zero-filled, at the bins of the factors w and wn (bin_factors).
  z = reshape(z, 1, []);
  values = ((1 - wn * z .^ count) ./ (1 - w * z)) * reshape(a, [], 1);
end

function [near, values, w] = upper_half(spectrum, peak, taken_z, taken_a, count)
  % The bins of the peak's upper half and one more on each side (indices
  % into the spectrum, no wrap at its ends), once the lines taken are
  % subtracted, the spectrum so corrected there, and the bins' factors w
  % (bin_factors). Windows four times wider each time until one holds
  % the upper half. The top is looked for within two bins of the peak.
  points = numel(spectrum);
  reach = 8;
  while true
    first = max(1, peak - reach);
    last = min(points, peak + reach);
    window = (first:last)';
    corrected = spectrum(first:last);
    w = exp((-2i * pi / points) * (window - 1));
    if ~isempty(taken_z)
      % The template of the lines taken (see template), at the window.
      wn = exp((-2i * pi / points) * mod((window - 1) * count, points));
      z = reshape(taken_z, 1, []);
      corrected = corrected - ((1 - wn * z .^ count) ./ (1 - w * z)) * reshape(taken_a, [], 1);
    end
    power = real(corrected) .^ 2 + imag(corrected) .^ 2;
    from = max(1, peak - first - 1);
    [~, top] = max(power(from:min(end, peak - first + 3)));
    top = top + from - 1;
    below = find(~(power >= power(top) / 4));
    low = max([below(below < top); 0]) + 1;
    high = min([below(below > top); last - first + 2]) - 1;
    if (low > 1 || first == 1) && (high <= last - first || last == points)
      break;
    end
    reach = 4 * reach;
  end
  inside = max(1, low - 1):min(last - first + 1, high + 1);
  near = window(inside);
  values = corrected(inside);
  w = w(inside);
end

function [z, a] = pole_of(values, w, count, near, points)
  % velkora.model.line_pole on the bins near, kept when its offset lies among them and
  % it decays (a growing fit is made to decay just enough).
  z = [];
  a = [];
  if numel(near) < 3
    return;
  end
  [fitted, ~, amplitude] = velkora.model.line_pole(values, w, count);
  at = mod(angle(fitted) / (2 * pi) * points - (near(1) - 1) + points / 2, points) - points / 2;
  if ~(isfinite(fitted) && isfinite(amplitude) && at >= -0.5 && at <= near(end) - near(1) + 0.5)
    return;
  end
  if abs(fitted) >= 1
    fitted = exp(1i * angle(fitted) - 0.5 / count);
  end
  z = fitted;
  a = amplitude;
end

function residual = first_samples_residual(y, fit, skip)
  % What the fit (made from sample skip on) leaves in the first samples.
  E = velkora.model.damped_columns(fit.s, 0, skip);
  residual = y(1:skip) - fit.dc - E * fit.amplitude;
end

function misfit = first_samples_misfit(y, fit, skip, sigma)
  % The first samples stand off the model by more than noise: their sum
  % of squares over sigma^2 (chi-squared of 2*skip degrees for noise)
  % beyond 8 of its standard deviations.
  residual = first_samples_residual(y, fit, skip);
  chi = real(residual' * residual) / sigma ^ 2;
  misfit = chi > 2 * skip + 8 * sqrt(4 * skip) + 10;
end

function s = ringdown_start(residual, ringdown_decay)
  % A fast decay from the first two samples of the misfit, at least twice
  % as fast as the ring-down limit.
  s = complex(-2 * ringdown_decay, 0);
  if numel(residual) >= 2 && residual(1) ~= 0 && residual(2) ~= 0
    ratio = log(residual(2) / residual(1));
    if isfinite(ratio)
      s = complex(min(real(ratio), -2 * ringdown_decay), imag(ratio));
    end
  end
end

function F = result(fit, first, ringing, sw_hz, delay_s, n, sigma, inverse)
  % The fields of F from the fit; ringing marks the ring-down's poles;
  % inverse is inv(fit.gram), or [] when not yet worked out.
  p = numel(fit.s);
  if ~isfield(fit, 'gauss')
    fit.gauss = zeros(p, 1);
  end
  gauss_var = zeros(p, 1);
  decay_gauss_cov = zeros(p, 1);
  decay_var = [];
  if any(fit.gauss > 0)
    [covariance, gauss_var, decay_gauss_cov, decay_var, offset_var] = ...
        voigt_covariance(fit, first, n, delay_s * sw_hz, sigma);
  elseif p > 0
    if isempty(inverse)
      [~, inverse] = velkora.model.solve_hermitian(fit.gram, zeros(size(fit.gram, 1), 0));
    end
    covariance = sigma ^ 2 * inverse;
  else
    covariance = sigma ^ 2 / n;
  end
  lines = find(~ringing);
  [~, order] = sort(imag(fit.s(lines)));
  lines = lines(order);
  rings = find(ringing);
  % The parameters reordered: [dc; line amplitudes; ring-down amplitudes;
  % line poles; ring-down poles].
  order = [1; 1 + lines; 1 + rings; 1 + p + lines; 1 + p + rings];
  covariance = covariance(order, order);
  s = fit.s(lines);
  a = fit.amplitude(lines);
  m = numel(lines);
  r = numel(rings);
  C_aa = real(diag(covariance(2:m + 1, 2:m + 1)));
  C_ss = real(diag(covariance(m + r + 2:2 * m + r + 1, m + r + 2:2 * m + r + 1)));
  C_as = diag(covariance(2:m + 1, m + r + 2:2 * m + r + 1));
  gauss = fit.gauss(lines);
  F = velkora.model.line_fields(s, a, gauss, C_aa, C_ss, C_as, sw_hz, delay_s);
  if ~isempty(decay_var)
    % With Voigt lines the frequency and the decay are known apart.
    F.offset_sd_hz = sqrt(max(offset_var(lines), 0)) * sw_hz / (2 * pi);
    F.fwhm_sd_hz = sqrt(max(decay_var(lines), 0)) * sw_hz / pi;
  end
  % The Gaussian part of Voigt lines (0 for a Lorentzian line): its decay
  % per sample squared, its full width at half height and their errors.
  F.gauss = gauss;
  F.gauss_fwhm_hz = 2 * sqrt(gauss * log(2)) * sw_hz / pi;
  hz_per_gauss = (sw_hz / pi) * sqrt(log(2) ./ max(gauss, realmin)) .* (gauss > 0);
  F.gauss_fwhm_sd_hz = hz_per_gauss .* sqrt(max(gauss_var(lines), 0));
  F.fwhm_gauss_cov_hz2 = (sw_hz / pi) * hz_per_gauss .* decay_gauss_cov(lines);
  F.dc = fit.dc;
  F.dc_sd = sqrt(real(covariance(1, 1)));
  F.noise_sd = sigma;
  rs = fit.s(rings);
  F.ringdown = struct('s', rs, 'offset_hz', imag(rs) * sw_hz / (2 * pi), ...
                      'tau_s', 1 ./ (-real(rs) * sw_hz), 'amplitude', fit.amplitude(rings), ...
                      'amplitude_sd', sqrt(real(diag(covariance(m + 2:m + r + 1, m + 2:m + r + 1)))));
  F.first_sample = first;
  % Where the model does not hold: lines whose neighbourhood the fit
  % leaves above the noise (velkora.model.line_misfit).
  if isfield(fit, 'misfit')
    F.misfit = fit.misfit(lines);
  else
    F.misfit = velkora.model.line_misfit(fit.residual, sw_hz, F.offset_hz, ...
                                         velkora.model.voigt_fwhm(F.fwhm_hz, F.gauss_fwhm_hz));
  end
  F.covariance = covariance;
  F.sw_hz = sw_hz;
  F.points = n;
  F.delay_s = delay_s;
end

function [covariance, gauss_var, decay_gauss_cov, decay_var, offset_var] = ...
    voigt_covariance(fit, first, n, origin, sigma)
  % The Cramer-Rao bound of a model with Voigt lines (fit.gauss above 0):
  % its complex parameters [dc; amplitude; s] and the real gauss of each
  % Voigt line. The Fisher information is formed in real coordinates
  % (real and imaginary parts of each complex parameter, then the
  % Gaussian decays) from the model's derivatives at every sample, and
  % inverted. covariance is its complex part in the form of F.covariance:
  % for any complex vector v the variance of real(v'*error) is
  % real(v'*covariance*v) (the mean of the real-part and imaginary-part
  % covariances, and their cross term); gauss_var the variance of each
  % pole's gauss (0 for a Lorentzian line), decay_gauss_cov its
  % covariance with the decay -real(s); decay_var and offset_var the
  % variances of -real(s) and imag(s) apart: a Voigt line's decay is
  % known far less well than its frequency (it trades against the
  % Gaussian), which the complex form's mean of the two would hide.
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
