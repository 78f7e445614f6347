function offset_hz = strongest_line_offset(spectrum, f_hz, sw_hz)
%STRONGEST_LINE_OFFSET The strongest line's offset in a spectrum, between the bins.
%   offset_hz = velkora.spectrum.strongest_line_offset(spectrum, f_hz, sw_hz)
%
%   spectrum  fftshift(fft(fid)) of an FID (complex column)
%   f_hz      the offsets of its bins, Hz (a column of the same size)
%   sw_hz     the spectral width, Hz
%
%   The spectrum of a decaying line is fitted exactly over the bins of its
%   upper half, after the tail of the next strongest line, fitted alike,
%   is taken away. Falls back on the peak bin when the fit leaves the bins
%   (noise alone, or a shape far from a line).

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
