function [s, a] = peak_poles(X, k, n, sigma)
%PEAK_POLES The lines that stand above the noise in a spectrum, picked the strongest first.
%   [s, a] = velkora.model.peak_poles(X, k, n, sigma)
%
%   X      bins of fftshift(fft(fid)) (a column), at the bins k (see
%          velkora.model.dft_columns), n the FID's samples
%   sigma  the noise per bin and channel
%
%   The candidates are the bins whose power stands above the noise (a
%   chance of about 1/400 that noise alone reaches one anywhere), above
%   their neighbours, and out of what lies around them (below). The
%   highest, once the lines already taken are subtracted there, is fitted
%   as a line on its three top bins (as velkora.model.line_pole fits one)
%   and taken; its whole spectrum is subtracted from the other
%   candidates, and those within 3 of its widths are dropped: what so
%   rough a fit leaves near a strong line, and the noise riding on its
%   tails, would count as lines (the fit and a search of what it leaves
%   settle them). A peak at 0 Hz narrower than a bin is the FID's
%   constant, no line.
%
%   s, a   the lines' poles per sample and amplitudes at the first sample
%          (columns), strongest first: starting values for a fit

  X = X(:);
  k = double(k(:));
  bins = numel(X);
  power = real(X) .^ 2 + imag(X) .^ 2;
  limit = 2 * sigma ^ 2 * (log(n) + 6);
  inner = (2:bins - 1)';
  peaks = inner(power(inner) > limit & power(inner) >= power(inner - 1) & ...
                power(inner) >= power(inner + 1));
  % A line stands out of what lies around it; the noise riding on a
  % line's far tail (convex: its sides together above its middle) does
  % not. So a peak's magnitude must top the mean of the magnitudes r
  % bins to each side by 5 sigma for some r of 2, 4, 8 or 16 (noise
  % alone: about 1.2 sigma).
  magnitude = sqrt(power);
  prominent = false(size(peaks));
  for r = [2 4 8 16]
    sides = (magnitude(max(peaks - r, 1)) + magnitude(min(peaks + r, bins))) / 2;
    prominent = prominent | magnitude(peaks) - sides > 5 * sigma;
  end
  peaks = peaks(prominent);
  s = zeros(0, 1);
  a = zeros(0, 1);
  if isempty(peaks)
    return;
  end
  [~, order] = sort(power(peaks), 'descend');
  peaks = peaks(order);
  values = X(peaks);
  % exp(-2i*pi*k/n) at the candidates and their neighbours; the spectrum
  % of a line z^m at them is (1 - z^n)/(1 - z*w) (velkora.model.dft_columns,
  % written out here: this loop runs once a candidate).
  w_peaks = exp((-2i * pi / n) * k(peaks));
  open = true(size(peaks));
  % exp(s) and exp(n*s) of the lines taken, kept as they are taken.
  taken_z = zeros(1, 0);
  taken_last = zeros(1, 0);
  while true
    left = real(values) .^ 2 + imag(values) .^ 2;
    left(~open) = 0;
    [top, c] = max(left);
    if ~(top > limit)
      break;
    end
    open(c) = false;
    at = peaks(c) + (-1:1)';
    w = exp((-2i * pi / n) * k(at));
    near = X(at);
    if ~isempty(s)
      near = near - ((1 - taken_last) ./ (1 - w * taken_z)) * a;
    end
    % velkora.model.line_pole on the three bins, w^n being 1 there: near =
    % first + z*w.*near, linear in first and z.
    solution = [ones(3, 1), w .* near] \ near;
    z = solution(2);
    first = solution(1);
    place = angle(z) * n / (2 * pi) - k(peaks(c));
    if ~(isfinite(z) && abs(z) < 1 && abs(place) <= 1.5 && isfinite(first))
      % No line's shape: a pole at the bin, two bins wide, for the fit.
      z = exp(2i * pi * k(peaks(c)) / n - 2 * pi / n);
      first = near(2) * (1 - z * w(2)) / (1 - z ^ n);
    end
    fwhm_bins = -log(abs(z)) * n / pi;
    if k(peaks(c)) == 0 && fwhm_bins < 1
      continue;
    end
    s(end + 1, 1) = log(z); %#ok<AGROW>
    a(end + 1, 1) = first; %#ok<AGROW>
    taken_z(end + 1) = z; %#ok<AGROW>
    taken_last(end + 1) = z ^ n; %#ok<AGROW>
    values = values - first * (1 - z ^ n) ./ (1 - z * w_peaks);
    distance = abs(k(peaks) - angle(z) * n / (2 * pi));
    open(distance <= max(3 * fwhm_bins, 2)) = false;
  end
end
