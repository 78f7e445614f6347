function line = strongest_line(m)
%STRONGEST_LINE The strongest line of a measurement, from the model of its FID: offset, height, phase, SNR.
%   line = velkora.spectrum.strongest_line(m)
%
%   m is a measurement of velkora_measure (checked by the caller). Its FID
%   is fitted as lines (damped sinusoids), a constant (the receiver's DC
%   offset) and the probe's ring-down, each a term of its own (velkora.model.fid_lines):
%   DC and ring-down are never the line. The strongest line is the one
%   that stands highest in the magnitude spectrum. Fields:
%     offset_hz     the line's offset from SF, Hz
%     offset_sd_hz  its standard error, Hz (NaN when no line was found)
%     fwhm_hz       its full width at half height, Hz (NaN when none)
%     height        its height in the magnitude spectrum at its own
%                   offset, from the fit, divided by num_points: counts,
%                   a steady signal of amplitude A has A
%     phase_deg     its phase at the first sample, degrees (-180 to 180)
%     snr           height over twice the rms noise of the spectrum (both
%                   in the spectrum's units, not divided); NaN when the
%                   noise cannot be told (fewer than 4 points)
%     noise_rms     the rms noise of the spectrum's real part, counts (not
%                   divided): the fit's noise per sample and channel times
%                   sqrt(num_points), whatever the lines
%     found         true when the model holds a line. False for noise
%                   alone: offset_hz, height, phase_deg and snr are then
%                   those of the highest point of the spectrum once the
%                   constant and the ring-down are taken away (noise alone
%                   stands at an snr of about 2), 0 for a FID of zeros.

  fid = double(m.fid(:));
  n = numel(fid);
  sw_hz = 1000 * m.sw_khz;
  F = velkora.model.fid_lines(fid, sw_hz, 0);
  noise_rms = F.noise_sd * sqrt(n);
  if ~isfinite(noise_rms)
    % Too few points for the model's noise: the spectrum's, as it comes.
    noise_rms = velkora.spectrum.baseline_noise_rms(m.spectrum);
  end
  line = struct('offset_hz', 0, 'offset_sd_hz', NaN, 'fwhm_hz', NaN, 'height', 0, ...
                'phase_deg', 0, 'snr', NaN, 'noise_rms', noise_rms, 'found', false);
  if ~isempty(F.offset_hz)
    % A line a*z^k peaks at its own offset at |a|*sum(|z|^k), k < n.
    decay = real(F.s);
    peaks = abs(F.amplitude) .* expm1(n * decay) ./ expm1(decay);
    [peak, j] = max(peaks);
    line.offset_hz = F.offset_hz(j);
    line.offset_sd_hz = F.offset_sd_hz(j);
    line.fwhm_hz = F.fwhm_hz(j);
    line.phase_deg = angle(F.amplitude(j)) * 180 / pi;
    line.found = true;
  else
    % No line: the highest point of what the constant and the ring-down
    % leave (of the FID itself when it is too short to fit).
    rest = fid;
    if isfinite(F.noise_sd)
      rest = fid - F.dc;
    end
    if ~isempty(F.ringdown.s)
      rest = rest - velkora.model.damped_columns(F.ringdown.s, 0, n) * F.ringdown.amplitude;
    end
    spectrum = fftshift(fft(rest));
    peak = max(abs(spectrum));
    if peak > 0
      line.offset_hz = strongest_line_offset(spectrum, m.f_hz, sw_hz);
      line.phase_deg = angle(sum(rest .* exp(-2i * pi * line.offset_hz * m.t))) * 180 / pi;
    end
  end
  line.height = peak / n;
  if noise_rms > 0
    line.snr = peak / (2 * noise_rms);
  elseif noise_rms == 0
    % Data without noise: a line is infinitely clear, nothing at all is not.
    line.snr = Inf * (peak > 0) + NaN * (peak == 0);
  end
end

function offset_hz = strongest_line_offset(spectrum, f_hz, sw_hz)
  % The strongest line's offset in a spectrum, between the bins.
  % spectrum  fftshift(fft(fid)) of an FID (complex column)
  % f_hz      the offsets of its bins, Hz (a column of the same size)
  % sw_hz     the spectral width, Hz
  %
  % The spectrum of a decaying line is fitted exactly over the bins of its
  % upper half, after the tail of the next strongest line, fitted alike,
  % is taken away. Falls back on the peak bin when the fit leaves the bins
  % (noise alone, or a shape far from a line).
  % A line a*z^k sums, at the bin of offset f, to X = c/(1 - z*w) with
  % w = exp(-2i*pi*f/sw_hz), whatever its phase, decay or truncation.
  w = exp(-2i * pi * f_hz / sw_hz);
  [~, peak] = max(abs(spectrum));
  [offset_hz, strongest, near] = fit_line(spectrum, peak, f_hz, w, sw_hz);
  % The tail of the next line leans on the strongest: fitted on what the
  % strongest leaves, it is taken away before the strongest is fitted again.
  rest = spectrum - strongest;
  [~, next_peak] = max(abs(rest));
  if ~isempty(near) && ~any(near == next_peak)
    [~, next_line] = fit_line(rest, next_peak, f_hz, w, sw_hz);
    offset_hz = fit_line(spectrum - next_line, peak, f_hz, w, sw_hz);
  end
end

function [offset_hz, model, near] = fit_line(spectrum, peak, f_hz, w, sw_hz)
  % The line a*z^k fitted to the bins of its upper half; z's angle is its
  % frequency, and a/(1 - z*w) its spectrum at every bin.
  offset_hz = f_hz(peak);
  model = zeros(size(spectrum));
  near = upper_half(abs(spectrum), peak);
  if isempty(near)
    return;
  end
  [z, ~, a] = velkora.model.line_pole(spectrum(near), w(near), numel(spectrum));
  fitted_hz = angle(z) * sw_hz / (2 * pi);
  % Noise alone, or a shape far from a line, can throw the fit off the bins.
  if fitted_hz >= f_hz(near(1)) && fitted_hz <= f_hz(near(end))
    offset_hz = fitted_hz;
    model = a ./ (1 - z * w);
  end
end

function near = upper_half(magnitude, peak)
  % The bins of the line's upper half, at least the peak and one on each
  % side: a broad line lends more bins against the noise.
  low = peak - 1;
  while low > 1 && magnitude(low - 1) >= magnitude(peak) / 2
    low = low - 1;
  end
  high = peak + 1;
  while high < numel(magnitude) && magnitude(high + 1) >= magnitude(peak) / 2
    high = high + 1;
  end
  near = [];
  if low >= 1 && high <= numel(magnitude)
    near = (low:high)';
  end
end
