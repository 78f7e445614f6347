function fit = fit_poles(y, s, first, options)
%FIT_POLES Damped complex exponentials and a constant fitted to samples by least squares.
%   fit = velkora.model.fit_poles(y, s, first)
%   fit = velkora.model.fit_poles(y, s, first, options)
%
%   The model of the samples y(k+1), k = first..n-1 (n = numel(y)):
%
%     y(k+1) = dc + sum over j of amplitude(j)*exp(s(j)*k)
%
%   with complex poles s (per sample: s = (2i*pi*f_hz - pi*fwhm_hz)/sw_hz)
%   and complex amplitudes at sample 0. The amplitudes and dc enter
%   linearly and are solved exactly for every set of poles (variable
%   projection); the poles are refined from the starting values s by
%   Levenberg-Marquardt steps on the reduced problem (the Gauss-Newton
%   matrix of the poles with the linear part projected out, Kaufman's
%   form), each step accepted only when it lowers the sum of squares.
%   The Gram matrices come in closed form (velkora.model.damped_sums), so a step costs
%   a few passes over the samples whatever the number of poles
%   (velkora.model.damped_blocks).
%
%   options (a struct, every field optional):
%     min_decay       the least -real(s) (default 0): a pole is kept at
%                     this decay or faster, never growing
%     max_iterations  default 40
%     tolerance       stop when a Gauss-Newton step would lower the sum
%                     of squares by less than this fraction of the noise
%                     variance per sample and channel (default 1e-4: the
%                     poles are then within about a hundredth of their
%                     standard errors of the least-squares ones)
%     gram            true (default) or false: false leaves fit.gram []
%                     (a fit whose amplitudes alone are wanted, e.g. of
%                     poles held fixed with max_iterations 0, is then had
%                     for less)
%
%   fit has the fields
%     s          the poles (column), imag(s) within (-pi, pi]
%     dc         the constant
%     amplitude  the amplitudes at sample 0 (column)
%     residual   y - model at samples first..n-1 (column)
%     cost       sum(abs(residual).^2)
%     gram       J'*J of the complex parameters [dc; amplitude; s], J the
%                model's derivatives at the samples: with sigma the noise
%                per channel, sigma^2*inv(gram) is the covariance of the
%                real parts of the parameters' errors and equally of their
%                imaginary parts (the Cramer-Rao bound for complex
%                Gaussian noise; see line_covariance)
%     iterations the steps taken
%
%   Levenberg-Marquardt's damping makes the steps short when the start is
%   far off; poles that merge make the Gram matrix singular, which the
%   solves here survive (a tiny ridge): the caller drops such poles.

  if nargin < 4
    options = struct();
  end
  options = velkora.model.with_defaults(options, struct('min_decay', 0, 'max_iterations', 40, ...
                                                        'tolerance', 1e-4, 'gram', true));
  min_decay = options.min_decay;
  max_iterations = options.max_iterations;
  tolerance = options.tolerance;
  y = y(:);
  n = numel(y);
  s = bounded(s(:), min_decay);
  k = (first:n - 1)';
  data = y(first + 1:n);
  count = numel(data);
  % The sums behind the Gram matrix come with the linear part, for the
  % steps and the Gram matrix at the end (none for a fit that needs
  % neither).
  with_sums = max_iterations > 0 || options.gram;
  [dc, amplitude, blocks, residual, cost, sums] = linear_part(data, s, first, n, with_sums);
  lambda = 1e-3;
  iterations = 0;
  % The Gram blocks of the poles as they stand, once worked out: a fit
  % that stops because it has converged keeps those of its last step.
  Maa = [];
  for iteration = 1:max_iterations
    if isempty(s)
      break;
    end
    [Maa, Mas, Mss] = gram_blocks(sums, amplitude);
    % The amplitudes are the least-squares ones: the residual is
    % orthogonal to their columns, and the gradient is the poles' alone.
    g_s = conj(amplitude) .* velkora.model.damped_adjoint(blocks, k .* residual);
    % The reduced problem of the poles: the amplitudes follow them.
    reduced = Mss - Mas' * velkora.model.solve_hermitian(Maa, Mas);
    reduced = (reduced + reduced') / 2;
    scale = max(real(diag(reduced)), realmin);
    noise_variance = cost / max(2 * count - 2 * (2 * numel(s) + 1), 1);
    % Gauss-Newton's step would lower the sum of squares by
    % g'*inv(reduced)*g: when that is below the tolerance, the poles are
    % where the noise lets them be.
    if real(g_s' * velkora.model.solve_hermitian(reduced, g_s)) <= tolerance * noise_variance
      break;
    end
    accepted = false;
    for attempt = 1:8
      step = velkora.model.solve_hermitian(reduced + lambda * diag(scale), g_s);
      trial = bounded(s + step, min_decay);
      [trial_dc, trial_amplitude, trial_blocks, trial_residual, trial_cost, trial_sums] = ...
          linear_part(data, trial, first, n, true);
      if trial_cost <= cost
        accepted = true;
        break;
      end
      lambda = lambda * 10;
    end
    if ~accepted
      break;
    end
    Maa = [];
    iterations = iteration;
    s = trial;
    dc = trial_dc;
    amplitude = trial_amplitude;
    blocks = trial_blocks;
    residual = trial_residual;
    cost = trial_cost;
    sums = trial_sums;
    lambda = max(lambda / 10, 1e-9);
  end
  fit = struct('s', s, 'dc', dc, 'amplitude', amplitude, 'residual', residual, ...
               'cost', cost, 'gram', [], 'iterations', iterations);
  if options.gram
    if isempty(Maa)
      [Maa, Mas, Mss] = gram_blocks(sums, amplitude);
    end
    fit.gram = [Maa, Mas; Mas', Mss];
  end
end

function s = bounded(s, min_decay)
  % Decaying at least min_decay per sample, and not so fast that exp()
  % of its back extrapolation overflows; the frequency within (-pi, pi].
  decay = min(max(-real(s), min_decay), 30);
  s = complex(-decay, angle(exp(1i * imag(s))));
end

function [dc, amplitude, blocks, residual, cost, sums] = linear_part(data, s, first, n, with_sums)
  % The constant and the amplitudes that fit best for the poles s; with
  % with_sums, sums holds {S0, S1, S2} of velkora.model.damped_sums
  % behind the Gram matrix (gram_blocks), else it is empty.
  blocks = velkora.model.damped_blocks(s, first, n);
  poles = [0; s];
  if with_sums
    [Maa, S1, S2] = velkora.model.damped_sums(conj(poles) + poles.', first, n);
    sums = {Maa, S1, S2};
  else
    Maa = velkora.model.damped_sums(conj(poles) + poles.', first, n);
    sums = {};
  end
  linear = velkora.model.solve_hermitian(Maa, [sum(data); velkora.model.damped_adjoint(blocks, data)]);
  dc = linear(1);
  amplitude = reshape(linear(2:end), [], 1);
  residual = data - dc - velkora.model.damped_signal(blocks, amplitude);
  cost = real(residual' * residual);
end

function [Maa, Mas, Mss] = gram_blocks(sums, amplitude)
  % J'*J in blocks: the linear parameters [dc; amplitude], their cross
  % terms with the poles, the poles, from the sums {S0, S1, S2} over the
  % poles [0; s] (linear_part). The derivative of the model by s(j) is
  % amplitude(j)*k.*exp(s(j)*k).
  Maa = sums{1};
  Mas = sums{2}(:, 2:end) .* amplitude.';
  Mss = conj(amplitude) .* sums{3}(2:end, 2:end) .* amplitude.';
end
