function fit = fit_scaled_curve(values, values_sd, model, limits)
%FIT_SCALED_CURVE A curve of one parameter times a complex scale, fitted to complex values with their noise.
%   fit = velkora.series.fit_scaled_curve(values, values_sd, model, limits)
%
%   values     complex readings v(k), a column
%   values_sd  the standard error of each reading's real part and equally
%              of its imaginary part (above 0), a column
%   model      a function [g, dg] = model(x): the curve g(k) at the
%              parameter x, and its derivative in x, columns like values
%   limits     [low high], above 0: the parameter is looked for there, on
%              a grid even in log(x), then refined between the grid's
%              neighbours
%
%   The model v(k) = A*g(k; x) + noise, with A complex (the readings'
%   common phase and size) and x real, is fitted by weighted least
%   squares: for each x the best A is linear, so only x is searched.
%   The standard error of x is the Cramer-Rao bound of (real(A), imag(A),
%   x) from the readings' own noise; when the readings scatter about the
%   fit by more than their noise (chi2 above its degrees of freedom) it is
%   widened by sqrt(chi2/dof), the fit's residual then telling the error
%   better than the noise does.
%
%   fit has the fields
%     x, x_sd   the parameter and its standard error (Inf when the
%               readings do not determine x: a curve flat in x there)
%     scale     A (complex)
%     chi2      sum(abs(v - A*g).^2 ./ values_sd.^2)
%     dof       2*numel(v) - 3
%     x_sd_noise  the standard error from the noise alone

  % Readings without noise (a noiseless simulation) weigh as if at a
  % relative noise of 1e-12.
  values_sd = max(values_sd, 1e-12 * max(abs(values)));
  weights = 1 ./ values_sd .^ 2;
  candidates = exp(linspace(log(limits(1)), log(limits(2)), 2000));
  costs = zeros(size(candidates));
  for k = 1:numel(candidates)
    costs(k) = misfit(log(candidates(k)), values, weights, model);
  end
  [~, best] = min(costs);
  low = log(candidates(max(1, best - 1)));
  high = log(candidates(min(numel(candidates), best + 1)));
  log_x = fminbnd(@(u) misfit(u, values, weights, model), low, high, optimset('TolX', 1e-12));
  x = exp(log_x);
  [chi2, scale] = misfit(log_x, values, weights, model);

  % The Fisher information of (real(A), imag(A), x): the model's
  % derivatives are g, 1i*g and A*dg.
  [g, dg] = model(x);
  J = [g, 1i * g, scale * dg];
  information = real(J' * (weights .* J));
  dof = 2 * numel(values) - 3;
  fit = struct();
  fit.x = x;
  fit.x_sd_noise = parameter_sd(information);
  fit.x_sd = fit.x_sd_noise * sqrt(max(1, chi2 / max(dof, 1)));
  fit.scale = scale;
  fit.chi2 = chi2;
  fit.dof = dof;
end

function [chi2, scale] = misfit(log_x, values, weights, model)
  g = model(exp(log_x));
  scale = sum(weights .* conj(g) .* values) / max(sum(weights .* abs(g) .^ 2), realmin);
  chi2 = sum(weights .* abs(values - scale * g) .^ 2);
end

function sd = parameter_sd(information)
  % The standard error of x from the Fisher information, scaled to a unit
  % diagonal first; Inf, and no solver's warning, when the readings do not
  % tell x apart from the scale (a curve that no longer changes with x).
  d = sqrt(diag(information));
  sd = Inf;
  if ~all(d > 0 & isfinite(d))
    return;
  end
  scaled = information ./ (d * d');
  if rcond(scaled) < 1e-12
    return;
  end
  covariance = inv(scaled) ./ (d * d');
  sd = sqrt(max(covariance(3, 3), 0));
end
