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
  s = checked_spectrum(s, caller, 8);
  options = read_options(varargin, struct('MinSNR', 10), caller);
  min_snr = checked_number(options.MinSNR, 'MinSNR', caller, 0, true);

  absorption = real(s.spectrum);
  points = numel(absorption);
  bin_hz = (s.f_hz(end) - s.f_hz(1)) / (points - 1);
  min_height = 2 * min_snr * s.noise_rms;
  L = struct('offset_hz', {}, 'ppm', {}, 'height', {}, 'fwhm_hz', {}, 't2star_ms', {}, ...
             'integral', {}, 'snr', {});
  L = L(:);
  [candidates, floor_at] = line_candidates(absorption, min_height);
  % What the lines found so far add at each candidate: a bump that stands
  % less than min_height above them and the floor is no line.
  found_lines = zeros(size(candidates));
  for c = 1:numel(candidates)
    k = candidates(c);
    if absorption(k) - floor_at(c) - found_lines(c) < min_height
      continue;
    end
    line = measured_line(absorption, k);
    if isempty(line) || line.height < min_height || line.fwhm_bins * bin_hz > 0.01 * bin_hz * points
      continue;
    end
    found_lines = found_lines + ...
                  line.height ./ (1 + (2 * (candidates - line.centre) / line.fwhm_bins) .^ 2);
    found = struct();
    found.offset_hz = s.f_hz(1) + (line.centre - 1) * bin_hz;
    found.ppm = s.ppm(1) + (line.centre - 1) * (s.ppm(end) - s.ppm(1)) / (points - 1);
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

function [candidates, floor_at] = line_candidates(absorption, min_height)
  % Local maxima that stand min_height above the lowest point of their
  % neighbourhood (their block of about 1/256 of the spectrum and the two
  % beside it), highest first, with that lowest point. It lies a few noise
  % levels below the baseline, so every line that can pass is among them,
  % and little of the noise or of a baseline roll slow on this scale.
  points = numel(absorption);
  block = max(8, round(points / 256));
  blocks = max(1, floor(points / block));
  by_block = reshape(absorption(1:blocks * block), block, blocks);
  lowest = min(by_block, [], 1);
  lowest(end) = min([lowest(end); absorption(blocks * block + 1:end)]);
  lowest = min([lowest; [inf, lowest(1:end - 1)]; [lowest(2:end), inf]], [], 1);
  high = find(by_block - lowest >= min_height);
  if blocks * block < points
    beyond = (blocks * block + 1:points)';
    high = [high; beyond(absorption(beyond) - lowest(end) >= min_height)];
  end
  high = high(high > 1 & high < points);
  floor_at = lowest(min(blocks, ceil(high / block)))';
  keep = absorption(high) > absorption(high - 1) & absorption(high) >= absorption(high + 1);
  candidates = high(keep);
  floor_at = floor_at(keep);
  [~, order] = sort(absorption(candidates), 'descend');
  candidates = candidates(order);
  floor_at = floor_at(order);
end

function line = measured_line(absorption, top)
  % Height, centre, width (in bins) and area of the line whose highest bin
  % is top, against a baseline measured beside it; [] when top is not a
  % line's top. A baseline is [b0 slope]: b0 + slope*k at bin k.
  line = [];
  points = numel(absorption);
  baseline = [0 0];
  [height, centre, low, high] = line_top(absorption, top, baseline);
  if isempty(height)
    return;
  end
  % The baseline from this first width, then the line on that baseline.
  baseline = beside_line(absorption, centre, high - low, height);
  if isempty(baseline)
    return;
  end
  [height, centre, low, high] = line_top(absorption, top, baseline);
  if isempty(height)
    return;
  end
  width = high - low;
  region = (max(1, ceil(centre - 4 * width)):min(points, floor(centre + 4 * width)))';
  line.height = height;
  line.centre = centre;
  line.fwhm_bins = width;
  % A Lorentzian has 2/pi*atan(8) of its area within 4 widths of its top.
  line.area_bins = (sum(absorption(region)) - sum(baseline(1) + baseline(2) * region)) / ...
                   (2 / pi * atan(8));
end

function [height, centre, low, high] = line_top(absorption, top, baseline)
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
  [at, top_height] = lorentzian_vertex(absorption(around) - baseline(1) - baseline(2) * around);
  if isempty(at)
    return;
  end
  half = top_height / 2;
  left = top;
  while left > 1 && absorption(left - 1) - baseline(1) - baseline(2) * (left - 1) >= half
    left = left - 1;
    if absorption(left) > absorption(top)
      return;
    end
  end
  right = top;
  while right < points && absorption(right + 1) - baseline(1) - baseline(2) * (right + 1) >= half
    right = right + 1;
    if absorption(right) > absorption(top)
      return;
    end
  end
  if left < 3 || right > points - 2
    return;
  end
  outer_left = (left - 2:left)';
  outer_right = (right:right + 2)';
  low = half_height_point(outer_left, ...
                          absorption(outer_left) - baseline(1) - baseline(2) * outer_left, half);
  high = half_height_point(outer_right, ...
                           absorption(outer_right) - baseline(1) - baseline(2) * outer_right, half);
  height = top_height;
  centre = top + at;
end

function [at, height] = lorentzian_vertex(y)
  % The vertex of the parabola through 1/y at three neighbouring bins, from
  % the middle one: a Lorentzian's top and its height, exactly.
  at = [];
  height = [];
  if any(y <= 0)
    return;
  end
  c = parabola_through(1 ./ y);
  if ~(c(1) > 0)
    return;
  end
  vertex = -c(2) / (2 * c(1));
  value = c(3) - c(2) ^ 2 / (4 * c(1));
  if abs(vertex) <= 1 && value > 0
    at = vertex;
    height = 1 / value;
  end
end

function at = half_height_point(k, y, half)
  % Where y falls through half between the three neighbouring bins k, on
  % the parabola through their 1/y (exact for a Lorentzian), else on the
  % chord between the two bins that straddle it.
  straddle = find((y(1:2) - half) .* (y(2:3) - half) <= 0, 1);
  if isempty(straddle)
    straddle = 1;
  end
  at = k(straddle) + (half - y(straddle)) / (y(straddle + 1) - y(straddle));
  if all(y > 0)
    c = parabola_through(1 ./ y);
    % c(1)*x^2 + c(2)*x + c(3) = 1/half, x from the middle bin.
    discriminant = c(2) ^ 2 - 4 * c(1) * (c(3) - 1 / half);
    if c(1) ~= 0 && discriminant >= 0
      x = k(2) + (-c(2) + [-1 1] * sqrt(discriminant)) / (2 * c(1));
      x = x(x >= k(straddle) & x <= k(straddle + 1));
      if numel(x) == 1
        at = x;
      end
    end
  end
end

function c = parabola_through(g)
  % c(1)*x^2 + c(2)*x + c(3) through g at x = -1, 0, 1.
  c = [(g(3) + g(1)) / 2 - g(2), (g(3) - g(1)) / 2, g(2)];
end

function baseline = beside_line(absorption, centre, width, height)
  % [b0 slope] of a straight baseline through the medians of the stretches
  % 4 to 8 widths out on either side, less the line's own Lorentzian tail
  % there; [] when neither side fits in the spectrum.
  baseline = [];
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
      where(end + 1) = (k(1) + k(end)) / 2; %#ok<AGROW>
      level(end + 1) = middle_value(absorption(k) - tail); %#ok<AGROW>
    end
  end
  if numel(where) == 1
    baseline = [level(1) 0];
  elseif numel(where) == 2
    slope = (level(2) - level(1)) / (where(2) - where(1));
    baseline = [level(1) - slope * where(1), slope];
  end
end

function value = middle_value(values)
  % The median, without the checks of median().
  sorted = sort(values);
  n = numel(sorted);
  value = (sorted(floor((n + 1) / 2)) + sorted(ceil((n + 1) / 2))) / 2;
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
