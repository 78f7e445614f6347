function fit = fit_nutation_spread(values, values_sd, pulse_us, offset_hz, uniform)
%FIT_NUTATION_SPREAD A nutation series fitted with a B1 that varies over the sample, and the pulse that gives the most signal.
%   fit = velkora.series.fit_nutation_spread(values, values_sd, pulse_us, offset_hz, uniform)
%
%   values, values_sd  the line's complex signal of each pulse and its
%                      standard error (of the real part, equally of the
%                      imaginary part), columns
%   pulse_us           the pulses, us (a column)
%   offset_hz          the line's offset from SF, Hz
%   uniform            the fit of velkora.series.fit_scaled_curve with
%                      velkora.series.nutation_signal: one B1 for the
%                      whole sample
%
%   A real probe's B1 is not the same over the sample: each part turns at
%   its own rate, and the signal is the mean of
%   velkora.series.nutation_signal over them. With B1 Gaussian about its
%   mean, of relative standard deviation spread, the mean is taken by
%   Gauss-Hermite quadrature (24 nodes: exact for the curves of these
%   pulses to far below the noise). The model A*mean(g) is fitted by
%   weighted least squares in A (complex, solved exactly), pulse90_us
%   (the quarter turn of the mean B1) and spread^2 (0 to 0.25), the two
%   searched one within the other from the uniform fit. The spread is
%   taken when it lowers chi-squared by more than 9 (3 of its standard
%   errors from 0); else B1 is taken as uniform.
%
%   The pulse that gives the most signal, the top of |mean(g)|, is then
%   shorter than the quarter turn of the mean B1 (parts of the sample
%   turned too far or too little each give less): that is the 90 degree
%   pulse to use. Its standard error comes from the Cramer-Rao bound of
%   (real(A), imag(A), pulse90_us, spread^2), the model's derivatives
%   taken numerically, widened by sqrt(chi2/dof) when the readings
%   scatter more than their noise.
%
%   fit has the fields
%     best_us, best_sd_us     the pulse of the most signal and its error
%     mean_us                 the quarter turn of the mean B1
%     spread, spread_sd       the relative standard deviation of B1 and
%                             its standard error (0 and NaN when uniform)
%     scale, chi2, dof        A, the chi-squared and its degrees of freedom
%     uniform                 true when the spread was not taken

  weights = 1 ./ max(values_sd, 1e-12 * max(abs(values))) .^ 2;
  fit = struct('best_us', uniform.x, 'best_sd_us', uniform.x_sd, 'mean_us', uniform.x, ...
               'spread', 0, 'spread_sd', NaN, 'scale', uniform.scale, 'chi2', uniform.chi2, ...
               'dof', uniform.dof, 'uniform', true);
  model = @(pulse90_us, variance) velkora.series.spread_nutation_signal(pulse_us, pulse90_us, ...
                                                                       offset_hz, sqrt(variance));
  profile = @(variance) inner_fit(variance, values, weights, model, uniform.x);
  variance = fminbnd(profile, 0, 0.25, optimset('TolX', 1e-8));
  [chi2, pulse90_us, scale] = profile(variance);
  if ~(uniform.chi2 - chi2 > 9)
    return;
  end
  dof = 2 * numel(values) - 4;
  % The Fisher information of (real(A), imag(A), pulse90_us, variance).
  g = model(pulse90_us, variance);
  step_us = 1e-5 * pulse90_us;
  step_v = max(1e-6, 1e-3 * variance);
  dg_us = (model(pulse90_us + step_us, variance) - model(pulse90_us - step_us, variance)) / ...
          (2 * step_us);
  dg_v = (model(pulse90_us, variance + step_v) - model(pulse90_us, max(variance - step_v, 0))) / ...
         (variance + step_v - max(variance - step_v, 0));
  J = [g, 1i * g, scale * dg_us, scale * dg_v];
  information = real(J' * (weights .* J));
  d = sqrt(diag(information));
  if ~all(d > 0 & isfinite(d)) || rcond(information ./ (d * d')) < 1e-12
    return;
  end
  covariance = inv(information ./ (d * d')) ./ (d * d') * max(1, chi2 / max(dof, 1));
  % The top of the signal and how it moves with the two parameters: it
  % scales with pulse90_us.
  best = best_pulse(pulse90_us, variance, offset_hz);
  d_best = [best / pulse90_us, ...
            (best_pulse(pulse90_us, variance + step_v, offset_hz) - ...
             best_pulse(pulse90_us, max(variance - step_v, 0), offset_hz)) / ...
            (variance + step_v - max(variance - step_v, 0))];
  fit.best_us = best;
  fit.best_sd_us = sqrt(max(d_best * covariance(3:4, 3:4) * d_best', 0));
  fit.mean_us = pulse90_us;
  fit.spread = sqrt(variance);
  fit.spread_sd = sqrt(max(covariance(4, 4), 0)) / (2 * fit.spread);
  fit.scale = scale;
  fit.chi2 = chi2;
  fit.dof = dof;
  fit.uniform = false;
end

function [chi2, pulse90_us, scale] = inner_fit(variance, values, weights, model, start_us)
  % The best pulse90_us for this spread, near the uniform fit's.
  misfit = @(log_us) scaled_misfit(model(exp(log_us), variance), values, weights);
  log_us = fminbnd(misfit, log(0.7 * start_us), log(1.3 * start_us), optimset('TolX', 1e-10));
  pulse90_us = exp(log_us);
  [chi2, scale] = misfit(log_us);
end

function [chi2, scale] = scaled_misfit(g, values, weights)
  scale = sum(weights .* conj(g) .* values) / max(sum(weights .* abs(g) .^ 2), realmin);
  chi2 = sum(weights .* abs(values - scale * g) .^ 2);
end

function best = best_pulse(pulse90_us, variance, offset_hz)
  % The pulse of the most signal: the top of |mean g| between half and
  % 1.5 times the quarter turn of the mean B1.
  magnitude = @(t) -abs(velkora.series.spread_nutation_signal(t, pulse90_us, offset_hz, ...
                                                               sqrt(variance)));
  best = fminbnd(magnitude, 0.5 * pulse90_us, 1.5 * pulse90_us, optimset('TolX', 1e-9 * pulse90_us));
end
