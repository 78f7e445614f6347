function line = fit_voigt_line(target, first, n, origin, start, min_decay)
%FIT_VOIGT_LINE One Voigt line fitted by least squares to what the other lines leave.
%   line = velkora.model.fit_voigt_line(target, first, n, origin, start, min_decay)
%
%   target     the samples first..n-1 less every other component of the
%              model (a column)
%   origin     samples from the end of the pulse to the first sample
%   start      [s, gauss]: the starting pole (per sample) and Gaussian
%              decay (per sample squared)
%   min_decay  the least Lorentzian decay -real(s), per sample
%
%   The line a*voigt_columns(s, gauss, origin, first, n): its amplitude
%   solved exactly for every (s, gauss) (variable projection), the
%   offset, the Lorentzian decay and the Gaussian decay refined by
%   Levenberg-Marquardt steps on the three real parameters, each step
%   kept only when it lowers the sum of squares; the decays held at
%   min_decay and 0 at least.
%
%   line has the fields s, gauss, amplitude, residual (target less the
%   line), cost (its sum of squares) and iterations.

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
