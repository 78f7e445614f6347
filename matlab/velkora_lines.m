function L = velkora_lines(s, varargin)
%VELKORA_LINES The lines of a processed spectrum: position, height, width, T2*, area, SNR.
%   L = velkora_lines(s)
%   L = velkora_lines(s, 'MinSNR', 10)
%
%   s is a spectrum of velkora_process. Each line is measured on the
%   absorption spectrum real(s.spectrum), against the baseline beside it:
%   a straight line through the medians of two stretches 4 to 8 widths
%   out on either side, the line's own Lorentzian tail there allowed for.
%   So an offset or a slow roll of the baseline, such as a long transient
%   time leaves beside a strong line, neither adds to a line nor counts
%   as one. The top and the half-height points are found between the
%   bins by a parabola through three bins of 1/absorption, which is exact
%   for a Lorentzian line: a line is measured the same on any bin
%   spacing, and a line a few bins wide is measured well when zero-filled.
%
%   L is a struct array, strongest line first (0-by-1 when there is none),
%   with the fields
%     offset_hz  the line's peak, Hz from SF
%     ppm        its shift, on the ppm axis of s
%     height     its peak above the baseline, in the units of s.spectrum
%     fwhm_hz    its full width at half height, Hz (line broadening included)
%     t2star_ms  1000/(pi*(fwhm_hz - s.lb_hz)), ms
%     integral   its area over 4 widths either side of its peak, in the
%                units of s.spectrum times Hz, with the tails of a
%                Lorentzian beyond them added (1/0.921 of that area)
%     snr        height / (2*s.noise_rms)
%
%   Options (name-value pairs, names in any case):
%     'MinSNR'   the least snr of a line reported (default 10)
%
%   How far to trust them: on a Lorentzian line of SNR 100 the offset
%   comes within a few hundredths of a bin and the width within about a
%   percent. The warning velkora:lineTooNarrow names a line whose FID is
%   cut off before it has died away (1/(pi*fwhm_hz) above a third of the
%   acquisition time): its width and T2* are then the window's, not the
%   sample's (line broadening helps). A line narrower than its line
%   broadening gets a t2star_ms of Inf. A line broader than about a hundredth
%   of the spectral width is taken for baseline, and two lines closer than
%   about 8 widths share their baselines and areas.
%
%   Errors: velkora:badParameter (s is not a spectrum of velkora_process,
%   a bad option).
%
%   Example:
%     s = velkora_process(velkora_measure(), 'ZeroFill', 65536);
%     L = velkora_lines(s, 'MinSNR', 20);
%     fprintf('%8.1f Hz  %6.2f ppm  FWHM %.2f Hz  SNR %.0f\n', ...
%             [[L.offset_hz]; [L.ppm]; [L.fwhm_hz]; [L.snr]]);
%
%   See also velkora_process, velkora_measure.

  caller = 'velkora_lines';
  s = checked_spectrum(s, caller);
  options = read_options(varargin, struct('MinSNR', 10), caller);
  min_snr = checked_number(options.MinSNR, 'MinSNR', caller, 0, true);

  absorption = real(s.spectrum);
  points = numel(absorption);
  bin_hz = (s.f_hz(end) - s.f_hz(1)) / (points - 1);
  min_height = 2 * min_snr * s.noise_rms;
  L = struct('offset_hz', {}, 'ppm', {}, 'height', {}, 'fwhm_hz', {}, 't2star_ms', {}, ...
             'integral', {}, 'snr', {});
  L = L(:);
  taken = zeros(0, 2);
  for k = line_candidates(absorption, min_height)'
    if any(k >= taken(:, 1) & k <= taken(:, 2))
      continue;
    end
    line = measured_line(absorption, k);
    if isempty(line) || line.height < min_height || line.fwhm_bins * bin_hz > 0.01 * bin_hz * points
      continue;
    end
    taken(end + 1, :) = line.half_span;
    found = struct();
    found.offset_hz = s.f_hz(1) + (line.centre - 1) * bin_hz;
    found.ppm = interp1(s.f_hz, s.ppm, found.offset_hz);
    found.height = line.height;
    found.fwhm_hz = line.fwhm_bins * bin_hz;
    found.t2star_ms = Inf;
    if found.fwhm_hz > s.lb_hz
      found.t2star_ms = 1000 / (pi * (found.fwhm_hz - s.lb_hz));
    end
    found.integral = line.area_bins * bin_hz;
    found.snr = line.height / (2 * s.noise_rms);
    L(end + 1, 1) = found;
    warn_when_cut_off(found, s, points * bin_hz);
  end
  if ~isempty(L)
    [~, order] = sort([L.height], 'descend');
    L = L(order);
  end
end

function candidates = line_candidates(absorption, min_height)
  % Local maxima that stand min_height above the lowest point of their
  % neighbourhood (three blocks of about 1/256 of the spectrum), highest
  % first. The neighbourhood's lowest point lies a few noise levels below
  % the baseline, so every line that can pass is among them, and little
  % of the noise or of a baseline roll that is slow on this scale.
  points = numel(absorption);
  block = max(8, round(points / 256));
  blocks = ceil(points / block);
  by_block = reshape([absorption; inf(blocks * block - points, 1)], block, blocks);
  lowest = min(by_block, [], 1);
  lowest = min([lowest; [inf, lowest(1:end - 1)]; [lowest(2:end), inf]], [], 1);
  high = find(by_block - lowest >= min_height);
  high = high(high > 1 & high < points);
  is_top = absorption(high) > absorption(high - 1) & absorption(high) >= absorption(high + 1);
  candidates = high(is_top);
  [~, order] = sort(absorption(candidates), 'descend');
  candidates = candidates(order);
end

function line = measured_line(absorption, top)
  % Height, centre, width (in bins) and area of the line whose highest bin
  % is top, against a baseline measured beside it; [] when top is not a
  % line's top.
  line = [];
  points = numel(absorption);
  baseline_at = @(k) zeros(size(k));
  [height, centre, low, high] = line_top(absorption, top, baseline_at);
  if isempty(height)
    return;
  end
  % Twice: the baseline from the first width, the width from that baseline.
  for pass = 1:2
    width = high - low;
    baseline_at = beside_line(absorption, centre, width, height);
    if isempty(baseline_at)
      return;
    end
    [height, centre, low, high] = line_top(absorption, top, baseline_at);
    if isempty(height)
      return;
    end
  end
  width = high - low;
  reach = 4 * width;
  region = (max(1, ceil(centre - reach)):min(points, floor(centre + reach)))';
  line.height = height;
  line.centre = centre;
  line.fwhm_bins = width;
  line.half_span = [floor(low), ceil(high)];
  line.area_bins = sum(absorption(region) - baseline_at(region)) / (2 / pi * atan(2 * 4));
end

function [height, centre, low, high] = line_top(absorption, top, baseline_at)
  % The top and the two half-height points of the line at top, between the
  % bins; all [] when another bin above half height is higher (top is a
  % bump on a larger line's flank) or the line reaches an end.
  height = [];
  centre = [];
  low = [];
  high = [];
  points = numel(absorption);
  if top < 2 || top > points - 1
    return;
  end
  around = (top - 1:top + 1)';
  [centre, height] = lorentzian_vertex(around, absorption(around) - baseline_at(around));
  if isempty(centre)
    return;
  end
  half = height / 2;
  level = @(k) absorption(k) - baseline_at(k);
  left = top;
  while left > 1 && level(left - 1) >= half
    left = left - 1;
    if absorption(left) > absorption(top)
      height = [];
      return;
    end
  end
  right = top;
  while right < points && level(right + 1) >= half
    right = right + 1;
    if absorption(right) > absorption(top)
      height = [];
      return;
    end
  end
  if left < 3 || right > points - 2
    height = [];
    return;
  end
  low = half_height_point((left - 2:left)', level((left - 2:left)'), half);
  high = half_height_point((right:right + 2)', level((right:right + 2)'), half);
end

function [centre, height] = lorentzian_vertex(k, y)
  % The vertex of the parabola through 1/y at three bins k: a
  % Lorentzian's top and its height, exactly.
  centre = [];
  height = [];
  if any(y <= 0)
    return;
  end
  c = parabola_through(1 ./ y);
  if ~(c(1) > 0)
    return;
  end
  at = -c(2) / (2 * c(1));
  height = 1 / (c(3) - c(2) ^ 2 / (4 * c(1)));
  centre = k(2) + at;
  if ~(abs(at) <= 1 && height > 0)
    centre = [];
    height = [];
  end
end

function at = half_height_point(k, y, half)
  % Where y falls through half between the three bins k, found on the
  % parabola through their 1/y (exact for a Lorentzian), else on the chord
  % between the two bins that straddle it.
  straddle = find((y(1:2) - half) .* (y(2:3) - half) <= 0, 1);
  if isempty(straddle)
    straddle = 1;
  end
  at = k(straddle) + (half - y(straddle)) / (y(straddle + 1) - y(straddle));
  if all(y > 0)
    c = parabola_through(1 ./ y);
    c(3) = c(3) - 1 / half;
    x = roots(c) + k(2);
    x = x(imag(x) == 0 & x >= k(straddle) & x <= k(straddle + 1));
    if numel(x) == 1
      at = x;
    end
  end
end

function c = parabola_through(g)
  % c(1)*x^2 + c(2)*x + c(3) through g at x = -1, 0, 1.
  c = [(g(3) + g(1)) / 2 - g(2), (g(3) - g(1)) / 2, g(2)];
end

function baseline_at = beside_line(absorption, centre, width, height)
  % A straight baseline through the medians of the stretches 4 to 8 widths
  % out on either side, less the line's own Lorentzian tail there; [] when
  % neither side fits in the spectrum.
  baseline_at = [];
  points = numel(absorption);
  near = max(4 * width, 3);
  far = max(8 * width, near + 4);
  sides = {(max(1, floor(centre - far)):floor(centre - near))', ...
           (ceil(centre + near):min(points, ceil(centre + far)))'};
  where = [];
  level = [];
  for side = 1:2
    k = sides{side};
    if numel(k) >= 4
      tail = height ./ (1 + (2 * (k - centre) / width) .^ 2);
      where(end + 1) = mean(k);
      level(end + 1) = median(absorption(k) - tail);
    end
  end
  if isempty(where)
    return;
  elseif numel(where) == 1
    baseline_at = @(k) level(1) + zeros(size(k));
  else
    slope = (level(2) - level(1)) / (where(2) - where(1));
    baseline_at = @(k) level(1) + slope * (k - where(1));
  end
end

function warn_when_cut_off(found, s, sw_hz)
  % The FID of num_points at the spectral width lasts num_points/sw_hz;
  % with line broadening it decays as fast as the width says.
  if ~isfield(s.params, 'num_points')
    return;
  end
  acquisition_ms = 1000 * s.params.num_points / sw_hz;
  decay_ms = 1000 / (pi * found.fwhm_hz);
  if decay_ms > acquisition_ms / 3
    warning('velkora:lineTooNarrow', ['the line at %.2f Hz decays in %.4g ms, more than a ' ...
            'third of the %.4g ms acquisition: the FID is cut off before it has died away, ' ...
            'so its width and T2* are the window''s (add line broadening or acquire longer)'], ...
            found.offset_hz, decay_ms, acquisition_ms);
  end
end
