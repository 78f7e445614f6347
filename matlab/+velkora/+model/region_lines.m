function F = region_lines(fid, sw_hz, delay_s, options)
%REGION_LINES The lines of a long, crowded FID, fitted region by region on its spectrum, with standard errors.
%   F = velkora.model.region_lines(fid, sw_hz, delay_s)
%   F = velkora.model.region_lines(fid, sw_hz, delay_s, options)
%
%   fid, sw_hz, delay_s   as for velkora.model.fid_lines
%
%   The model is that of velkora.model.fid_lines with Lorentzian lines:
%   damped lines plus the FID's constant (taken up, as a spike at 0 Hz, by
%   the region that holds 0 Hz, and not reported: dc is 0). It is fitted
%   not to the samples
%   at once but to the spectrum fftshift(fft(fid)), whose bins carry
%   independent noise, a region at a time, where the cost of a joint fit
%   of hundreds of lines (growing with their square) would not do:
%     1. the lines that stand above the noise are picked, the strongest
%        first (velkora.model.peak_poles);
%     2. they are cut into regions of region_lines lines or fewer, each
%        over the bins within 4 widths (6 bins at least) of its lines: a
%        core; the lines of the neighbours whose top lies among those bins
%        are fitted with the core's (a guard) and kept from their own
%        region, and the whole spectrum of every other line (its tails in
%        the region) is taken away (velkora.model.dft_columns);
%     3. each region's bins are fitted (velkora.model.fit_region: the
%        lines' exact spectra plus a straight complex baseline), the
%        others' lines as the pass before left them; a core
%        line less than min_significance standard errors strong is
%        dropped, the weakest first, and the region fitted again;
%     4. what the fit of all lines leaves of the spectrum is searched for
%        lines again (a neighbour in a strong line's skirt, a pair closer
%        than their widths), and 2. and 3. repeated for the regions that
%        need it: those with lines found; those whose others' lines
%        (beside a straight baseline) moved by 0.3 noise in norm in the
%        pass before (a fit moves less than 0.3 of its standard errors for
%        that); and in the second pass those the first, fitted roughly
%        with the others' lines as picked, left unsettled. Until no line
%        is found after the third pass or a later one (six at most). A
%        line dropped is not looked for again there.
%   A line's figures and standard errors (the Cramer-Rao bound with the
%   noise from what its region's fit leaves) are those of its region's
%   fit; lines of different regions are taken as independent (the tails
%   of one in another's region are taken away as known).
%
%   options (a struct, every field optional):
%     min_significance  as for velkora.model.fid_lines (default 6)
%     min_fwhm_hz       the least width a line is given (default
%                       0.01*sw_hz/n)
%     min_lines         F is [] when fewer lines than this stand above the
%                       noise (default 0): velkora.model.fid_lines, which
%                       fits Voigt lines and the probe's ring-down too,
%                       serves such spectra better
%     region_lines      the most lines in a region's core (default 8)
%
%   F has the fields of velkora.model.fid_lines, every line a Lorentzian
%   (gauss 0), no ring-down, first_sample 0; covariance is sparse and
%   holds each line's own terms; misfit marks lines around which what the
%   fit leaves stands above the noise (within twice their widths, 4 bins
%   at least: their sum of normalised power beyond nb + 6*sqrt(nb) + 12
%   and 1.5*nb, as velkora.model.line_misfit tells it).
%
%   How far to trust it: as velkora.model.fid_lines for Lorentzian lines.
%   A line broader than its neighbours' distance shares a region with
%   them; a line's figures come from the region whose core holds it, the
%   guard's fits are not kept. A line that is not Lorentzian (a Voigt
%   line, a drifting one, two lines closer than a tenth of their widths)
%   is marked misfit.
%
%   Example:
%     t = (0:32767)' / 6000;
%     fid = exp((2i*pi*100 - pi) * t) + 0.3 * exp((2i*pi*-700 - 2*pi) * t);
%     F = velkora.model.region_lines(fid + 0.01 * randn(32768, 1), 6000, 0);
%     [F.offset_hz, F.fwhm_hz]      % -700 2; 100 1
%
%   See also velkora.model.fid_lines, velkora.model.fit_region, velkora.model.peak_poles.

  if nargin < 4
    options = struct();
  end
  y = double(fid(:));
  n = numel(y);
  sw_hz = double(sw_hz);
  options = velkora.model.with_defaults(options, struct('min_significance', 6, ...
      'min_fwhm_hz', 0.01 * sw_hz / max(n, 1), 'min_lines', 0, 'region_lines', 8));
  min_decay = pi * options.min_fwhm_hz / sw_hz;
  X = fftshift(fft(y));
  k = (0:n - 1)' - floor(n / 2);
  sigma = bin_noise(X);
  [s, a] = velkora.model.peak_poles(X, k, n, sigma);
  if numel(s) < options.min_lines || n < 16
    F = [];
    return;
  end
  lines = new_lines(s, a);
  % Where a line found was dropped as not significant, none is looked
  % for again.
  refused = zeros(0, 1);
  others = X - spectrum_of(lines.s, lines.a, n);
  change = [];
  for sweep = 1:6
    % The first pass need not settle the poles: the next start from
    % them, with the others' lines as fitted.
    tolerance = 1e-4 + 0.1 * (sweep == 1);
    [lines, dropped, dropped_a] = fit_regions(X, k, n, lines, others, change, min_decay, ...
                                              sigma, tolerance, options);
    refused = [refused; imag(dropped) * n / (2 * pi)]; %#ok<AGROW>
    % What the pass changed of the model: from the lines it changed alone
    % where they are few (a later pass), else from all.
    moved_lines = find(lines.s ~= lines.s0 | lines.a ~= lines.a0);
    if 2 * numel(moved_lines) + numel(dropped) < numel(lines.s)
      change = spectrum_of([lines.s(moved_lines); lines.s0(moved_lines); dropped], ...
                           [lines.a(moved_lines); -lines.a0(moved_lines); -dropped_a], n);
      left = others - change;
    else
      left = X - spectrum_of(lines.s, lines.a, n);
      change = others - left;
    end
    % What the fit leaves is noise but for lines missed: its power is
    % exponential of mean 2*sigma^2, its median 2*log(2)*sigma^2.
    sigma = sqrt(median(real(left) .^ 2 + imag(left) .^ 2) / (2 * log(2)));
    [found, found_a] = velkora.model.peak_poles(left, k, n, sigma);
    if ~isempty(refused) && ~isempty(found)
      fresh = min(abs(imag(found) * n / (2 * pi) - refused.'), [], 2) > 2;
      found = found(fresh);
      found_a = found_a(fresh);
    end
    % Done when nothing was found by the third pass or a later one: what
    % the second moved of the others' lines beyond 0.3 noise the third
    % fitted again, and what that moved is less again.
    if (isempty(found) && sweep >= 3) || sweep == 6
      break;
    end
    % The passes after fit again the regions with lines found, or whose
    % others' lines the last pass moved; the second also those the first
    % left unsettled.
    lines.dirty = sweep == 1 & ~lines.settled;
    lines = append_lines(lines, new_lines(found, found_a));
    others = left - spectrum_of(found, found_a, n);
  end
  F = result(lines, sigma, sw_hz, delay_s, n);
end

function X = spectrum_of(s, a, n)
  % fftshift(fft()) of the FID of the lines.
  model = velkora.model.damped_signal(velkora.model.damped_blocks(s, 0, n), a);
  X = fftshift(fft(model));
end

function lines = new_lines(s, a)
  % Lines to fit: s0 and a0 are where the last pass started them.
  p = numel(s);
  lines = struct('s', s, 'a', a, 's0', s, 'a0', a, 'C_aa', zeros(p, 1), 'C_ss', zeros(p, 1), ...
                 'C_as', zeros(p, 1), 'misfit', false(p, 1), 'cost', zeros(p, 1), ...
                 'dof', zeros(p, 1), 'dirty', true(p, 1), 'settled', false(p, 1));
end

function lines = append_lines(lines, more)
  for name = fieldnames(lines)'
    lines.(name{1}) = [lines.(name{1}); more.(name{1})];
  end
end

function lines = pick_lines(lines, taken)
  for name = fieldnames(lines)'
    values = lines.(name{1});
    lines.(name{1}) = values(taken);
  end
end

function sigma = bin_noise(X)
  % The noise per bin and channel from the bins' second differences: for
  % complex white noise of sd sigma per channel their power is
  % exponential of mean 12*sigma^2, its median 12*log(2)*sigma^2. Lines
  % some bins wide, and the tails of lines, hardly move it.
  d = X(1:end - 2) - 2 * X(2:end - 1) + X(3:end);
  sigma = sqrt(median(real(d) .^ 2 + imag(d) .^ 2) / (12 * log(2)));
  sigma = max(sigma, 1e-12 * max(abs(X)));
end

function [lines, dropped, dropped_a] = fit_regions(X, k, n, lines, others, change, min_decay, ...
                                                   noise, tolerance, options)
  % One pass over the regions, lowest frequency first; each line keeps
  % what its own region's fit found of it. others is X less all lines as
  % they stand: the lines outside a region are taken away so. A region is
  % fitted when it holds a line marked dirty, or when what the last pass
  % changed of the lines outside it (change, the spectrum of all lines at
  % its end less at its start; [] for none) reaches 0.3 sigma in norm
  % over its bins, what its baseline takes up apart: a fit moves by no
  % more than that many standard errors for it. dropped and dropped_a
  % hold the poles and amplitudes of the lines dropped as not
  % significant, as they stood at the start of the pass.
  [~, order] = sort(imag(lines.s));
  lines = pick_lines(lines, order);
  s = lines.s;
  a = lines.a;
  C_aa = lines.C_aa;
  C_ss = lines.C_ss;
  C_as = lines.C_as;
  misfit = lines.misfit;
  cost = lines.cost;
  dof = lines.dof;
  settled = lines.settled;
  position = imag(s) * n / (2 * pi);
  reach = ceil(max(4 * (-real(s) * n / pi), 6));
  offset = floor(n / 2) + 1;
  p = numel(s);
  kept = true(p, 1);
  % The regions: the next lines whose bins meet, region_lines at most;
  % the lines whose top lies among a region's bins are a run of them.
  firsts = zeros(0, 1);
  lasts = zeros(0, 1);
  first = 1;
  while first <= p
    last = first;
    right = position(first) + reach(first);
    while last < p && last - first + 1 < options.region_lines && ...
          position(last + 1) - reach(last + 1) <= right
      last = last + 1;
      right = max(right, position(last) + reach(last));
    end
    firsts(end + 1, 1) = first; %#ok<AGROW>
    lasts(end + 1, 1) = last; %#ok<AGROW>
    first = last + 1;
  end
  lows = zeros(size(firsts));
  highs = zeros(size(firsts));
  for region = 1:numel(firsts)
    core = firsts(region):lasts(region);
    lows(region) = max(floor(min(position(core) - reach(core))), k(1));
    highs(region) = min(ceil(max(position(core) + reach(core))), k(end));
  end
  from = sum(position.' < lows, 2) + 1;
  to = sum(position.' <= highs, 2);
  for region = 1:numel(firsts)
    bins = (lows(region):highs(region))';
    inside = (from(region):to(region))';
    if ~any(lines.dirty(inside)) && ~moved(change, bins + offset, lines, inside, n, noise)
      continue;
    end
    core = (firsts(region):lasts(region))';
    start = s;
    while true
      core = core(kept(core));
      if isempty(core)
        break;
      end
      guard = inside(kept(inside) & (inside < core(1) | inside > core(end)));
      fitted = [core; guard];
      values = others(bins + offset) + ...
               velkora.model.dft_columns(lines.s(inside), bins, n) * lines.a(inside);
      R = velkora.model.fit_region(values, bins, n, start(fitted), min_decay, tolerance);
      q = numel(fitted);
      mine = (1:numel(core))';
      amplitude_var = real(diag(R.covariance(mine, mine)));
      significance = abs(R.amplitude(mine)) ./ sqrt(amplitude_var);
      significance(~isfinite(significance)) = 0;
      [weakest, j] = min(significance);
      if weakest < options.min_significance
        % The rest fitted again from where this fit left them.
        kept(core(j)) = false;
        start(fitted) = R.s;
        continue;
      end
      on_s = q + R.baseline + mine;
      s(core) = R.s(mine);
      a(core) = R.amplitude(mine);
      C_aa(core) = amplitude_var;
      C_ss(core) = real(diag(R.covariance(on_s, on_s)));
      C_as(core) = diag(R.covariance(mine, on_s));
      misfit(core) = misfits(R.residual, bins, s(core), n, noise);
      cost(core) = 0;
      dof(core) = 0;
      cost(core(1)) = R.cost;
      dof(core(1)) = max(2 * numel(bins) - 2 * (2 * q + R.baseline), 0);
      settled(core) = R.settled;
      break;
    end
  end
  dropped = lines.s(~kept);
  dropped_a = lines.a(~kept);
  lines.s0 = lines.s;
  lines.a0 = lines.a;
  lines.s = s;
  lines.a = a;
  lines.C_aa = C_aa;
  lines.C_ss = C_ss;
  lines.C_as = C_as;
  lines.misfit = misfit;
  lines.cost = cost;
  lines.dof = dof;
  lines.settled = settled;
  lines = pick_lines(lines, kept);
end

function big = moved(change, at, lines, inside, n, noise)
  % Whether the lines outside the bins at moved by 0.3 noise in norm there
  % in the last pass, beside a straight line: the change there less the
  % change of the lines inside (their spectra as velkora.model.dft_columns
  % gives them, written out: this runs once a region a pass).
  big = false;
  if isempty(change)
    return;
  end
  w = exp((-2i * pi / n) * (at - (floor(n / 2) + 1)));
  now_s = lines.s(inside).';
  then_s = lines.s0(inside).';
  far = change(at) - ((1 - exp(n * now_s)) ./ (1 - w .* exp(now_s))) * lines.a(inside) + ...
        ((1 - exp(n * then_s)) ./ (1 - w .* exp(then_s))) * lines.a0(inside);
  % The region's straight baseline takes up what is straight in it: a
  % constant and a slope, orthogonal to each other over the bins.
  slope = linspace(-1, 1, numel(at))';
  far = far - sum(far) / numel(at) - slope * ((slope' * far) / max(slope' * slope, realmin));
  big = real(far' * far) > (0.3 * noise) ^ 2;
end

function misfit = misfits(residual, bins, s, n, sigma)
  % Lines around which the fit leaves more than the noise: within twice
  % their widths (4 bins at least) the normalised power sums beyond
  % nb + 6*sqrt(nb) + 12 and 1.5*nb.
  power = (real(residual) .^ 2 + imag(residual) .^ 2) / (2 * sigma ^ 2);
  s = reshape(s, 1, []);
  near = abs(bins - imag(s) * n / (2 * pi)) <= max(2 * (-real(s) * n / pi), 4);
  nb = sum(near, 1)';
  total = (power.' * near)';
  misfit = total > nb + 6 * sqrt(nb) + 12 & total > 1.5 * nb;
end

function F = result(lines, sigma, sw_hz, delay_s, n)
  % The fields of velkora.model.fid_lines, the lines by offset ascending.
  [~, order] = sort(imag(lines.s));
  s = lines.s(order);
  a = lines.a(order);
  C_aa = lines.C_aa(order);
  C_ss = lines.C_ss(order);
  C_as = lines.C_as(order);
  m = numel(s);
  on_a = 1 + (1:m)';
  on_s = 1 + m + (1:m)';
  covariance = sparse([1; on_a; on_s; on_a; on_s], [1; on_a; on_s; on_s; on_a], ...
                      [sigma ^ 2 / n; C_aa; C_ss; C_as; conj(C_as)], 2 * m + 1, 2 * m + 1);
  F = velkora.model.line_fields(s, a, zeros(m, 1), C_aa, C_ss, C_as, sw_hz, delay_s);
  F.gauss = zeros(m, 1);
  F.gauss_fwhm_hz = zeros(m, 1);
  F.gauss_fwhm_sd_hz = zeros(m, 1);
  F.fwhm_gauss_cov_hz2 = zeros(m, 1);
  F.dc = 0;
  F.dc_sd = sigma / sqrt(n);
  % The noise per sample and channel: the bins' over the square root of n,
  % pooled over the regions' fits.
  dof = max(sum(lines.dof), 1);
  F.noise_sd = sigma / sqrt(n);
  if sum(lines.dof) > 0
    F.noise_sd = sqrt(sum(lines.cost) / dof) / sqrt(n);
  end
  F.ringdown = struct('s', zeros(0, 1), 'offset_hz', zeros(0, 1), 'tau_s', zeros(0, 1), ...
                      'amplitude', zeros(0, 1), 'amplitude_sd', zeros(0, 1));
  F.first_sample = 0;
  F.misfit = lines.misfit(order);
  F.covariance = covariance;
  F.sw_hz = sw_hz;
  F.points = n;
  F.delay_s = delay_s;
end
