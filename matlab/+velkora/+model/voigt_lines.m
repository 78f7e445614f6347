function [fit, taken] = voigt_lines(y, fit, first, is_line, origin, sw_hz, min_decay, transform)
%VOIGT_LINES Lines that the data show to be Voigt lines, each fitted as one in place of the Lorentzians that stood for it.
%   [fit, taken] = velkora.model.voigt_lines(y, fit, first, is_line, origin, sw_hz, min_decay)
%   [fit, taken] = velkora.model.voigt_lines(..., transform)
%
%   y          the samples (a column of n)
%   fit        a fit of velkora.model.fit_poles to y from sample first on
%   is_line    true for each of fit.s that is a line (not the ring-down)
%   origin     the samples from the end of the pulse to the first sample
%   min_decay  the least Lorentzian decay per sample
%   transform  fft(fit.residual) when already worked out, else [] (or
%              left out)
%
%   A line whose parts sit at offsets of their own (a magnet that is not
%   uniform) has a Gaussian envelope on top of its own decay: a Voigt
%   line (velkora.model.voigt_columns). Fitted with Lorentzians alone it
%   comes out as two or more lines closer than a width apart, often of
%   opposite phase, or as one that leaves a misfit around it
%   (velkora.model.line_misfit). Each such group of lines is fitted
%   again as one Voigt line (fit_voigt_line, below) to what the
%   rest of the model leaves, and the one or the other is kept by how
%   well each fits, against the noise of the residual's quiet bins
%   (velkora.model.line_misfit), which a misfit does not raise: the Voigt line when its sum of squares over sigma^2,
%   plus log(2*samples) for each of its 5 real parameters (Schwarz's
%   criterion), is below that of the group, at 4 parameters a line. A
%   true doublet, or a Lorentzian line, keeps its lines. When a Voigt
%   line is taken, the rest of the model and the Voigt lines are fitted
%   again in turn until they hold still (twice), and the amplitudes of
%   all together once more.
%
%   fit gets the field gauss: each pole's Gaussian decay per sample
%   squared, 0 for a Lorentzian line and for the ring-down; and, when no
%   Voigt line was taken, misfit: velkora.model.line_misfit of each line
%   pole as the fit stands (false for the ring-down's). The poles,
%   amplitudes, dc, residual and cost are those of the whole model: the
%   poles of fit that were not taken, in their order, then the Voigt
%   lines. taken marks the poles of the fit given that a Voigt line
%   replaced.

  n = numel(y);
  fit.gauss = zeros(size(fit.s));
  taken = false(size(fit.s));
  lines = find(is_line);
  if isempty(lines)
    return;
  end
  decay = -real(fit.s);
  offset_hz = imag(fit.s) * sw_hz / (2 * pi);
  fwhm_hz = decay * sw_hz / pi;
  groups = close_groups(offset_hz(lines), fwhm_hz(lines));
  if nargin < 8
    transform = [];
  end
  [misfit, ~, sigma] = velkora.model.line_misfit(fit.residual, sw_hz, offset_hz(lines), ...
                                                 fwhm_hz(lines), transform);
  grouped = false(numel(lines), 1);
  for g = 1:numel(groups)
    grouped(groups{g}) = true;
  end
  for j = find(misfit & ~grouped)'
    groups{end + 1} = j; %#ok<AGROW>
  end
  % Kept for the model as it stands unless a Voigt line replaces lines.
  fit.misfit = false(size(fit.s));
  fit.misfit(lines) = misfit;
  if isempty(groups)
    return;
  end

  penalty = log(2 * (n - first));
  voigt = struct('s', {}, 'gauss', {}, 'amplitude', {});
  residual = fit.residual;
  cost = fit.cost;
  for g = 1:numel(groups)
    members = lines(groups{g});
    own = velkora.model.damped_columns(fit.s(members), first, n) * fit.amplitude(members);
    target = residual + own;
    line = fit_voigt_line(target, first, n, origin, ...
                                        voigt_start(fit.s(members), fit.amplitude(members), sw_hz), ...
                                        min_decay);
    if line.gauss > 0 && line.cost / sigma ^ 2 + 5 * penalty < ...
                         cost / sigma ^ 2 + 4 * numel(members) * penalty
      taken(members) = true;
      voigt(end + 1) = struct('s', line.s, 'gauss', line.gauss, 'amplitude', line.amplitude); %#ok<AGROW>
      residual = line.residual;
      cost = line.cost;
    end
  end
  if isempty(voigt)
    return;
  end

  % The rest of the model and the Voigt lines in turn, then every
  % amplitude together.
  kept = fit.s(~taken);
  vs = [voigt.s].';
  vg = [voigt.gauss].';
  va = [voigt.amplitude].';
  options = struct('min_decay', min_decay);
  for round = 1:2
    V = velkora.model.voigt_columns(vs, vg, origin, 0, n);
    rest = velkora.model.fit_poles(y - V * va, kept, first, options);
    kept = rest.s;
    for j = 1:numel(vs)
      target = rest.residual + V(first + 1:end, j) * va(j);
      line = fit_voigt_line(target, first, n, origin, [vs(j), vg(j)], min_decay);
      vs(j) = line.s;
      vg(j) = line.gauss;
      va(j) = line.amplitude;
      V(:, j) = velkora.model.voigt_columns(vs(j), vg(j), origin, 0, n);
    end
  end
  fit.s = [kept; vs];
  fit.gauss = [zeros(size(kept)); vg];
  fit = rmfield(fit, 'misfit');
  basis = [ones(n - first, 1), ...
             velkora.model.voigt_columns(fit.s, fit.gauss, origin, first, n)];
  data = y(first + 1:n);
  linear = velkora.model.solve_hermitian(basis' * basis, basis' * data);
  fit.dc = linear(1);
  fit.amplitude = linear(2:end);
  fit.residual = data - basis * linear;
  fit.cost = real(fit.residual' * fit.residual);
end

function groups = close_groups(offset_hz, fwhm_hz)
  % Lines (indices) closer than the wider one's width to a neighbour, in
  % groups of two or more, by offset.
  [sorted, order] = sort(offset_hz);
  widths = fwhm_hz(order);
  groups = {};
  current = order(1);
  for j = 2:numel(sorted)
    if sorted(j) - sorted(j - 1) < max(widths(j), widths(j - 1))
      current(end + 1) = order(j); %#ok<AGROW>
    else
      if numel(current) > 1
        groups{end + 1} = current; %#ok<AGROW>
      end
      current = order(j);
    end
  end
  if numel(current) > 1
    groups{end + 1} = current;
  end
end

function start = voigt_start(s, amplitude, sw_hz)
  % The members' offset weighted by their heights, half the narrowest
  % one's decay, and a Gaussian width of 0.6 times the widest's.
  height = abs(amplitude) ./ max(-real(s), realmin);
  offset = sum(height .* imag(s)) / sum(height);
  decay = -real(s);
  fwhm_g_hz = 0.6 * max(decay) * sw_hz / pi;
  gauss = (pi * fwhm_g_hz / sw_hz) ^ 2 / (4 * log(2));
  start = [complex(-0.5 * min(decay), offset), gauss];
end

function line = fit_voigt_line(target, first, n, origin, start, min_decay)
  % One Voigt line fitted by least squares to what the other lines leave.
  %   target     the samples first..n-1 less every other component of the
  %              model (a column)
  %   origin     samples from the end of the pulse to the first sample
  %   start      [s, gauss]: the starting pole (per sample) and Gaussian
  %              decay (per sample squared)
  %   min_decay  the least Lorentzian decay -real(s), per sample
  % The line a*voigt_columns(s, gauss, origin, first, n): its amplitude
  % solved exactly for every (s, gauss) (variable projection), the
  % offset, the Lorentzian decay and the Gaussian decay refined by
  % Levenberg-Marquardt steps on the three real parameters, each step
  % kept only when it lowers the sum of squares; the decays held at
  % min_decay and 0 at least. line has the fields s, gauss, amplitude,
  % residual (target less the line), cost (its sum of squares) and
  % iterations.
  k = (first:n - 1)';
  quadratic = k .^ 2 + 2 * origin * k;
  theta = [imag(start(1)); max(-real(start(1)), min_decay); max(real(start(2)), 0)];
  [cost, a, e, residual] = projected(theta, target, k, quadratic);
  lambda = 1e-3;
  iterations = 0;
  for iteration = 1:60
    % The model's derivatives in (offset, decay, gauss), the amplitude
    % projected out (Kaufman's form).
    J = [1i * k, -k, -quadratic] .* (a * e);
    J = J - e * ((e' * J) / real(e' * e));
    M = real(J' * J);
    g = real(J' * residual);
    scale = sqrt(max(diag(M), realmin));
    noise = cost / max(2 * numel(k) - 5, 1);
    Ms = M ./ (scale * scale');
    gs = g ./ scale;
    if real(gs' * velkora.model.solve_hermitian(Ms, gs)) <= 1e-6 * noise
      break;
    end
    accepted = false;
    for attempt = 1:10
      step = velkora.model.solve_hermitian(Ms + lambda * eye(3), gs) ./ scale;
      trial = theta + step;
      trial(2) = max(trial(2), min_decay);
      trial(3) = max(trial(3), 0);
      [trial_cost, trial_a, trial_e, trial_residual] = projected(trial, target, k, quadratic);
      if trial_cost < cost
        accepted = true;
        break;
      end
      lambda = lambda * 10;
    end
    if ~accepted
      break;
    end
    iterations = iteration;
    theta = trial;
    cost = trial_cost;
    a = trial_a;
    e = trial_e;
    residual = trial_residual;
    lambda = max(lambda / 10, 1e-9);
  end
  line = struct('s', complex(-theta(2), theta(1)), 'gauss', theta(3), 'amplitude', a, ...
                'residual', residual, 'cost', cost, 'iterations', iterations);
end

function [cost, a, e, residual] = projected(theta, target, k, quadratic)
  % The line's column, its best amplitude and what it leaves.
  e = exp(complex(-theta(2), theta(1)) * k - theta(3) * quadratic);
  a = (e' * target) / max(real(e' * e), realmin);
  residual = target - a * e;
  cost = real(residual' * residual);
end
