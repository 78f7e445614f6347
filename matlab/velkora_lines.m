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
  [candidates, floor_at] = line_candidates(absorption, min_height);
  % Every candidate is measured at once (a line's measure does not depend
  % on the others); height is NaN where a candidate is no line's top.
  [height, centre, width, baseline] = measured_lines(absorption, candidates);
  % Then the lines high enough and not so broad as to be baseline are
  % taken strongest first, each judged against the lines already taken:
  % what those add at a candidate counts as its floor, so a bump that
  % stands less than min_height above them is no line.
  eligible = find(height >= min_height & ~(width * bin_hz > 0.01 * bin_hz * points));
  found_lines = zeros(size(eligible));
  taken = zeros(0, 1);
  for j = 1:numel(eligible)
    c = eligible(j);
    if absorption(candidates(c)) - floor_at(c) - found_lines(j) < min_height
      continue;
    end
    taken(end + 1, 1) = c; %#ok<AGROW>
    found_lines = found_lines + ...
                  height(c) ./ (1 + (2 * (candidates(eligible) - centre(c)) / width(c)) .^ 2);
  end
  height = height(taken);
  centre = centre(taken);
  fwhm_hz = width(taken) * bin_hz;
  offset_hz = s.f_hz(1) + (centre - 1) * bin_hz;
  t2star_ms = inf(size(taken));
  decaying = fwhm_hz > s.lb_hz;
  t2star_ms(decaying) = 1000 ./ (pi * (fwhm_hz(decaying) - s.lb_hz));
  L = struct('offset_hz', num2cell(offset_hz), ...
             'ppm', num2cell(s.ppm(1) + (centre - 1) * (s.ppm(end) - s.ppm(1)) / (points - 1)), ...
             'height', num2cell(height), 'fwhm_hz', num2cell(fwhm_hz), ...
             't2star_ms', num2cell(t2star_ms), ...
             'integral', num2cell(line_areas(absorption, centre, width(taken), ...
                                             baseline(taken, :)) * bin_hz), ...
             'snr', num2cell(height / (2 * s.noise_rms)));
  warn_when_cut_off(offset_hz, fwhm_hz, s, points * bin_hz);
  [~, order] = sort(height, 'descend');
  L = L(order);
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
  % Only a block whose highest bin stands min_height above its floor holds
  % any: the others are passed over without a look at each of their bins.
  % (A row, also when empty: find() of one block's test gives 0-by-0.)
  tall = reshape(find(max(by_block, [], 1) - lowest >= min_height), 1, []);
  bins = (tall - 1) * block + (1:block)';
  high = reshape(bins(by_block(:, tall) - lowest(tall) >= min_height), [], 1);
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
  % Columns, also when empty: an empty index of a scalar is 0-by-0.
  candidates = reshape(candidates(order), [], 1);
  floor_at = reshape(floor_at(order), [], 1);
end

function [height, centre, width, baseline] = measured_lines(absorption, tops)
  % Height, centre and width (in bins) of the lines whose highest bins are
  % tops, each against a baseline measured beside it; a baseline is a row
  % [b0 slope], b0 + slope*k at bin k. NaN where a top is no line's top.
  % The first width on a baseline of 0, the baseline beside it, then the
  % line on that baseline.
  [height, centre, width] = line_tops(absorption, tops, zeros(numel(tops), 2));
  baseline = beside_lines(absorption, centre, width, height);
  on_baseline = reshape(find(~isnan(baseline(:, 1))), [], 1);
  height = nan(size(tops));
  centre = height;
  width = height;
  [height(on_baseline), centre(on_baseline), width(on_baseline)] = ...
      line_tops(absorption, tops(on_baseline), baseline(on_baseline, :));
end

function [height, centre, width] = line_tops(absorption, tops, baseline)
  % The top and the width at half height of the lines at the bins tops
  % (between 2 and the last but one), each above its baseline (a row of
  % baseline), between the bins; NaN where the three bins at the top are
  % no Lorentzian's top, where another bin above half height is higher
  % (the top is a bump on a larger line's flank), or where a line reaches
  % an end. Both sides of every line go through each step at once: the
  % left sides in the first half of the rows, the right ones below.
  points = numel(absorption);
  lines = numel(tops);
  height = nan(lines, 1);
  centre = height;
  width = height;
  [at, top_height] = lorentzian_vertices(above_baseline(absorption, tops + [-1 0 1], baseline));
  half = top_height / 2;
  edge = run_ends(absorption, [tops; tops], [-ones(lines, 1); ones(lines, 1)], ...
                  [baseline; baseline], [half; half]);
  ok = reshape(find(~isnan(top_height) & edge(1:lines) >= 3 & ...
                    edge(lines + 1:end) <= points - 2), [], 1);
  % The three bins outwards from each half-height edge, nearest last on
  % the left and first on the right.
  outer = [edge(ok) + [-2 -1 0]; edge(lines + ok) + [0 1 2]];
  crossing = half_height_points(outer, above_baseline(absorption, outer, ...
                                [baseline(ok, :); baseline(ok, :)]), [half(ok); half(ok)]);
  height(ok) = top_height(ok);
  centre(ok) = tops(ok) + at(ok);
  width(ok) = crossing(numel(ok) + 1:end) - crossing(1:numel(ok));
end

function values = above_baseline(absorption, bins, baseline)
  % The absorption at bins (a row of bins per line) above each line's
  % baseline. The reshape keeps one row per line when there is one line:
  % a vector indexed by a vector takes the indexed vector's shape.
  values = reshape(absorption(bins), size(bins)) - baseline(:, 1) - baseline(:, 2) .* bins;
end

function edge = run_ends(absorption, tops, direction, baseline, half)
  % The last bin from each top outwards (its direction -1 or 1) that
  % stands at half or more above its baseline, the run stopping at the
  % spectrum's end; NaN where a bin of the run is higher than its top. The
  % run is looked for in windows further out, each eight times as long as
  % the one before, until they hold its end: a broad line costs a few
  % vector operations, not one per bin.
  points = numel(absorption);
  edge = nan(size(tops));
  open = (1:numel(tops))';
  steps = 1:64;
  while ~isempty(open)
    bins = tops(open) + direction(open) .* steps;
    values = reshape(absorption(min(max(bins, 1), points)), size(bins));
    % The run ends before the first bin beyond the spectrum or below half
    % above the baseline (at once for a NaN half: no top).
    [stopped, first] = max(bins < 1 | bins > points | ...
                           ~(values - baseline(open, 1) - baseline(open, 2) .* bins >= half(open)), ...
                           [], 2);
    last = steps(first)' - 1;
    % A higher bin anywhere in a run not yet ended settles it too. The
    % runs still open held neither in the windows before this one.
    higher = any(values > absorption(tops(open)) & (steps <= last | ~stopped), 2);
    done = stopped & ~higher;
    edge(open(done)) = tops(open(done)) + direction(open(done)) .* last(done);
    open = open(~stopped & ~higher);
    steps = steps(end) + 1:8 * steps(end) + 8;
  end
end

function [at, height] = lorentzian_vertices(y)
  % The vertex of the parabola through 1/y at three neighbouring bins (a
  % row of y per line), from the middle one: a Lorentzian's top and its
  % height, exactly. NaN where the bins are no top.
  c = parabola_through(1 ./ y);
  at = -c(:, 2) ./ (2 * c(:, 1));
  value = c(:, 3) - c(:, 2) .^ 2 ./ (4 * c(:, 1));
  no_top = ~(all(y > 0, 2) & c(:, 1) > 0 & abs(at) <= 1 & value > 0);
  at(no_top) = NaN;
  height = 1 ./ value;
  height(no_top) = NaN;
end

function at = half_height_points(k, y, half)
  % Where y falls through half between three neighbouring bins k (a row of
  % each per line), on the parabola through their 1/y (exact for a
  % Lorentzian), else on the chord between the first two bins that
  % straddle it.
  lines = size(k, 1);
  beyond = y - half;
  straddle = 1 + (~(beyond(:, 1) .* beyond(:, 2) <= 0) & beyond(:, 2) .* beyond(:, 3) <= 0);
  % Linear index of each line's first straddling bin; + lines is the next.
  from = (1:lines)' + (straddle - 1) * lines;
  at = k(from) + (half - y(from)) ./ (y(from + lines) - y(from));
  c = parabola_through(1 ./ y);
  % c(:, 1)*x^2 + c(:, 2)*x + c(:, 3) = 1/half, x from the middle bin:
  % taken where exactly one root lies between the straddling bins.
  discriminant = c(:, 2) .^ 2 - 4 * c(:, 1) .* (c(:, 3) - 1 ./ half);
  usable = all(y > 0, 2) & c(:, 1) ~= 0 & discriminant >= 0;
  root = sqrt(max(discriminant, 0));
  minus = k(:, 2) + (-c(:, 2) - root) ./ (2 * c(:, 1));
  plus = k(:, 2) + (-c(:, 2) + root) ./ (2 * c(:, 1));
  minus_between = minus >= k(from) & minus <= k(from + lines);
  plus_between = plus >= k(from) & plus <= k(from + lines);
  only_minus = usable & minus_between & ~plus_between;
  only_plus = usable & plus_between & ~minus_between;
  at(only_minus) = minus(only_minus);
  at(only_plus) = plus(only_plus);
end

function c = parabola_through(g)
  % c(:, 1)*x^2 + c(:, 2)*x + c(:, 3) through each row of g at x = -1, 0, 1.
  c = [(g(:, 3) + g(:, 1)) / 2 - g(:, 2), (g(:, 3) - g(:, 1)) / 2, g(:, 2)];
end

function baseline = beside_lines(absorption, centre, width, height)
  % [b0 slope] of a straight baseline through the medians of the stretches
  % 4 to 8 widths out on either side, less the line's own Lorentzian tail
  % there, a row per line; NaN where there is no line or neither side fits
  % in the spectrum. The left stretches first, then the right ones.
  points = numel(absorption);
  baseline = nan(numel(centre), 2);
  lines = reshape(find(~isnan(height)), [], 1);
  count = numel(lines);
  near = max(4 * width(lines), 3);
  far = max(8 * width(lines), near + 4);
  [at, level] = stretch_levels(absorption, ...
      [max(1, floor(centre(lines) - far)); ceil(centre(lines) + near)], ...
      [floor(centre(lines) - near); min(points, ceil(centre(lines) + far))], ...
      [centre(lines); centre(lines)], [width(lines); width(lines)], [height(lines); height(lines)]);
  left = level(1:count);
  right = level(count + 1:end);
  slope = (right - left) ./ (at(count + 1:end) - at(1:count));
  b0 = left - slope .* at(1:count);
  % A line with one side that fits has a level baseline there.
  only = isnan(right) & ~isnan(left);
  b0(only) = left(only);
  slope(only) = 0;
  only = isnan(left) & ~isnan(right);
  b0(only) = right(only);
  slope(only) = 0;
  baseline(lines, :) = [b0, slope];
end

function [at, level] = stretch_levels(absorption, first, last, centre, width, height)
  % For each stretch of bins first to last (columns, one row a stretch):
  % its middle and the median there of the absorption less the line's
  % tail; NaN for fewer than 4 bins. The stretches are sorted side by side
  % as the columns of one matrix, padded with NaN (which sorts last); a
  % long one, of a broad bump, is sorted alone so that the matrix stays
  % small.
  at = (first + last) / 2;
  level = nan(size(first));
  bins = last - first + 1;
  short = find(bins >= 4 & bins <= 512);
  groups = [{short}; num2cell(find(bins > 512))];
  for g = 1:numel(groups)
    k = groups{g}(:)';
    if isempty(k)
      continue;
    end
    stretch = first(k)' + (0:max(bins(k)) - 1)';
    inside = stretch <= last(k)';
    stretch(~inside) = 1;
    values = reshape(absorption(stretch), size(stretch)) - ...
             height(k)' ./ (1 + (2 * (stretch - centre(k)') ./ width(k)') .^ 2);
    values(~inside) = NaN;
    sorted = sort(values, 1);
    % Linear indices of the middle elements: column offsets plus positions.
    middle = (0:numel(k) - 1) * size(sorted, 1);
    level(k) = (sorted(floor((bins(k)' + 1) / 2) + middle) + ...
                sorted(ceil((bins(k)' + 1) / 2) + middle)) / 2;
  end
end

function area = line_areas(absorption, centre, width, baseline)
  % Each line's area in bins over 4 widths either side of its top, less
  % the baseline's. A Lorentzian has 2/pi*atan(8) of its area there. The
  % lines' regions are the columns of one matrix, padded below with zeros
  % that add nothing.
  points = numel(absorption);
  first = max(1, ceil(centre - 4 * width));
  last = min(points, floor(centre + 4 * width));
  region = first' + (0:max([last - first; 0]))';
  outside = region > last';
  region(outside) = 1;
  values = reshape(absorption(region), size(region));
  values(outside) = 0;
  under = baseline(:, 1)' + baseline(:, 2)' .* region;
  under(outside) = 0;
  area = (sum(values, 1) - sum(under, 1))' / (2 / pi * atan(8));
end

function warn_when_cut_off(offset_hz, fwhm_hz, s, sw_hz)
  % The FID of num_points at the spectral width lasts num_points/sw_hz;
  % with line broadening it decays as fast as the width says.
  if ~isfield(s.params, 'num_points')
    return;
  end
  acquisition_ms = 1000 * s.params.num_points / sw_hz;
  decay_ms = 1000 ./ (pi * fwhm_hz);
  for k = find(decay_ms > acquisition_ms / 3)'
    warning('velkora:lineTooNarrow', ['the line at %.2f Hz decays in %.4g ms, more than a ' ...
            'third of the %.4g ms acquisition: the FID is cut off before it has died away, ' ...
            'so its width and T2* are the window''s (add line broadening or acquire longer)'], ...
            offset_hz(k), decay_ms(k), acquisition_ms);
  end
end
