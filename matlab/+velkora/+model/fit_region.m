function R = fit_region(values, k, n, s, min_decay, tolerance)
%FIT_REGION Damped lines and a straight baseline fitted to a few bins of a spectrum by least squares.
%   R = velkora.model.fit_region(values, k, n, s, min_decay)
%   R = velkora.model.fit_region(values, k, n, s, min_decay, tolerance)
%
%   values     the bins of fftshift(fft(fid)) fitted (a column), what lies
%              outside them already taken away
%   k          their bins (a column of consecutive whole numbers, see
%              velkora.model.dft_columns), n the FID's samples
%   s          the lines' starting poles per sample (a column)
%   min_decay  the least -real(s): a pole is kept at this decay or faster
%   tolerance  the fits stops when a step would lower the sum of squares
%              by less than this fraction of the noise variance per bin
%              and channel (default 1e-4: the poles are then within about
%              a hundredth of their standard errors of the least-squares
%              ones)
%
%   The model of the bins: the lines' exact spectra
%   (velkora.model.dft_columns) times complex amplitudes, plus a complex
%   constant and slope across the bins (what lines outside leave there and
%   no model took away), plus a spike at 0 Hz when the bins hold it (the
%   FID's constant, the receiver's offset). The amplitudes and the
%   baseline enter linearly and are solved exactly for every set of poles
%   (variable projection); the poles are refined by Levenberg-Marquardt
%   steps, each accepted only where it lowers the sum of squares, until a
%   Gauss-Newton step would lower it by less than tolerance.
%
%   R has the fields
%     s, amplitude   the poles and the amplitudes at the FID's first
%                    sample (columns)
%     residual       values less the model (column)
%     cost           sum(abs(residual).^2)
%     sigma          the noise per bin and channel from the residual:
%                    sqrt(cost/(2*bins - 2*complex parameters))
%     settled        whether the poles are within about a hundredth of
%                    their standard errors of the least-squares ones
%                    (a step would gain less than 1e-4 of the noise
%                    variance), whatever tolerance stopped the fit
%     covariance     sigma^2*inv(J'*J) of the complex parameters
%                    [amplitude; baseline; s], J the model's derivatives
%                    at the bins (the variance of real(v'*error) is
%                    real(v'*covariance*v) for any complex vector v)
%
%   Example:
%     k = (28:68)'; fid = 5 * exp((-0.01 + 0.3i) * (0:999)');
%     X = fftshift(fft(fid)); X = X(501 + k);
%     R = velkora.model.fit_region(X, k, 1000, -0.02 + 0.29i, 0);   % R.s is -0.01 + 0.3i

  if nargin < 6
    tolerance = 1e-4;
  end
  values = double(values(:));
  k = double(k(:));
  s = reshape(s, [], 1);
  bins = numel(values);
  p = numel(s);
  across = linspace(-1, 1, bins)';
  B = [ones(bins, 1), across];
  spike = find(k == 0);
  if ~isempty(spike)
    B(:, end + 1) = 0;
    B(spike, end) = 1;
  end
  baseline = size(B, 2);
  % The bins' factors exp(-2i*pi*k/n), the same at every step.
  w = exp((-2i * pi / n) * k);
  [cost, linear, P, dP, residual] = projected(values, w, n, s, B);
  lambda = 1e-3;
  fresh = true;
  settled = p == 0;
  dof = max(2 * bins - 2 * (2 * p + baseline), 1);
  q = p + baseline;
  for iteration = 1:20
    if p == 0
      break;
    end
    if fresh
      J = [P, B, dP .* linear(1:p).'];
      g = J' * residual;
      % The Gauss-Newton matrix scaled to a unit diagonal: amplitudes,
      % baseline and poles differ in scale by many orders.
      G = J' * J;
      d = 1 ./ sqrt(max(real(diag(G)), realmin));
      G = G .* (d * d.');
      G = (G + G') / 2;
      fresh = false;
    end
    % Levenberg-Marquardt: the diagonal raised by lambda.
    step = d .* ((G + lambda * eye(q + p)) \ (d .* g));
    % The step would lower the cost by about real(g'*step): a lesser gain
    % than the tolerance asks is not worth taking.
    if real(g' * step) < tolerance * cost / dof
      settled = real(g' * step) < 1e-4 * cost / dof;
      break;
    end
    trial = s + step(q + 1:end);
    trial = complex(min(real(trial), -min_decay), imag(trial));
    [trial_cost, trial_linear, trial_P, trial_dP, trial_residual] = projected(values, w, n, trial, B);
    if trial_cost < cost
      gained = cost - trial_cost;
      s = trial;
      cost = trial_cost;
      linear = trial_linear;
      P = trial_P;
      dP = trial_dP;
      residual = trial_residual;
      lambda = max(lambda / 10, 1e-9);
      fresh = true;
      % Near the minimum each Gauss-Newton step gains about the square
      % of the one before (in units of the noise variance): after a gain
      % below sqrt(tolerance) the next would be below tolerance. (A pole
      % held at the least decay gains less than it predicts: so it stops
      % too.)
      if gained < sqrt(tolerance) * cost / dof
        settled = gained < 1e-2 * cost / dof;
        break;
      end
    else
      lambda = lambda * 10;
      if lambda > 1e6
        break;
      end
    end
  end
  a = linear(1:p);
  J = [P, B, dP .* a.'];
  sigma = sqrt(cost / dof);
  G = J' * J;
  d = 1 ./ sqrt(max(real(diag(G)), realmin));
  G = G .* (d * d.');
  covariance = sigma ^ 2 * (d .* ((G + G') / 2 \ diag(d)));
  R = struct('s', s, 'amplitude', a, 'residual', residual, 'cost', cost, 'sigma', sigma, ...
             'covariance', covariance, 'baseline', baseline, 'settled', settled);
end

function [cost, linear, P, dP, residual] = projected(values, w, n, s, B)
  % The amplitudes and baseline that fit best for the poles s, and what is
  % left; P and dP as velkora.model.dft_columns gives them, from the bins'
  % factors w.
  q = w .* exp(s.');
  last = exp(n * s.');
  below = 1 - q;
  P = (1 - last) ./ below;
  dP = (q .* P - n * last) ./ below;
  M = [P, B];
  % The normal equations (a few columns, far fewer than the bins), scaled
  % to a unit diagonal.
  G = M' * M;
  d = 1 ./ sqrt(max(real(diag(G)), realmin));
  linear = d .* ((G .* (d * d.')) \ (d .* (M' * values)));
  residual = values - M * linear;
  cost = real(residual' * residual);
end
