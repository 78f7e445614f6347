function r = velkora_t1(p, delays_s, varargin)
%VELKORA_T1 Measure T1 by saturation recovery with the one-pulse experiment.
%   r = velkora_t1(p, delays_s)
%   r = velkora_t1(p, delays_s, 'Wait', 5*T1, 'Quiet', true)
%
%   p.pulse_time must be the 90 degree pulse (velkora_nutation) and
%   p.num_scans a whole number N, at least 2. One reference run of a
%   single scan, then one run of N scans per repetition delay, then the
%   reference once more. The first scan of a run starts from equilibrium;
%   every later one from what the gap since the pulse before let recover,
%   so a run of the series reads
%     S * (1 + (N - 1)*(1 - exp(-Trec/T1)))
%   and the reference S, where Trec, from the end of one pulse to the
%   next, is trans_time + acquisition time + repetition delay.
%
%   The lines are found once by a model of the FID (lines as damped
%   sinusoids, the receiver's DC offset as a constant, the probe's
%   ring-down apart) in the run where the spectrum stands highest, and the
%   strongest is followed: in every run its amplitude is solved at the
%   offset and width found, with the other lines, the DC and the
%   ring-down as terms of their own. Those amplitudes, both references'
%   and the series', are fitted together by weighted least squares with
%   the curve above, S complex: T1 and its standard error come from that
%   fit, the references' own noise counted where it belongs (every
%   fraction is measured against them).
%
%   How far to trust it: T1_sd_s is the standard error from each run's
%   noise (the Cramer-Rao bound of the fit), widened when the amplitudes
%   scatter about the fit by more than their noise; on the simulated
%   board with a DC offset, ring-down, receiver phase and quadrature
%   imbalance the truth lies within 2 of them in about 95 % of series. It
%   holds while the model holds: a 90 degree pulse (a pulse 1 % off
%   moves the fractions by about 1.6 % of exp(-Trec/T1)), every run
%   starting from equilibrium, and T2 short against Trec, so that the
%   signal of one scan has died away before the next pulse. When the
%   followed line is left with more than 3 % of its start at the end of
%   the acquisition window (from its fitted width), the warning
%   velkora:transverseResidual says that the model does not hold:
%   lengthen the window (num_points, or a smaller SW) or the shortest
%   delay.
%
%   When the amplitudes scatter about the fit beyond their noise
%   (chi-squared over its degrees of freedom above 2 and 5 of its
%   standard deviations), the warning velkora:poorFit says that the model
%   does not hold.
%
%   Every run must start from equilibrium: on a real sample, and on the
%   simulated one with VELKORA_SIM_T1_MS, give 'Wait' about 5*T1 (seconds).
%   When the repeated reference differs from the first by more than 5
%   standard deviations of the noise of their difference and by more than
%   2 %, the warning velkora:notRecovered says that it did not.
%
%   When the fractions show no recovery to fit, T1_s is NaN and the
%   warning velkora:noRecovery says so: no fraction lies clear of both 0
%   and 1 (by 0.02 and by 4 standard deviations of its noise), or the
%   fraction at the longest Trec is not clearly above the one at the
%   shortest. So it is for a sample that recovers at once (no T1: every
%   fraction is 1), one that never does (every fraction 0), and delays
%   far too short or too long for its T1; and when the fitted curve does
%   not change with T1 over the recovery times (the fractions do not
%   determine it). When no run holds a line above
%   the noise, velkora:weakLine says so and T1_s is NaN.
%
%   Inputs:
%     p         a struct of ExciteAcquire's inputs by name, as for
%               velkora_measure; repetition_delay is replaced by each delay
%     delays_s  one or more repetition delays, seconds, 0 or more, each
%               one the board accepts
%   Options: as velkora_measure: 'Wait' (seconds before each run, default
%   0), 'Timeout', 'Cycle'; the runs themselves print nothing; unless
%   'Quiet', one line per run and the result are printed.
%
%   Fields of r:
%     repetition_delay_s  the delays, a column
%     recovery_time_s     Trec for each
%     recovered           the recovered fractions, each run's amplitude
%                         against the fitted S:
%                         (real(amplitude/S) - 1)/(N - 1)
%     recovered_sd        the standard error of each fraction from its
%                         run's noise (S taken as exact)
%     T1_s                the fitted T1, seconds, or NaN (above)
%     T1_sd_s             its standard error (above)
%     offset_hz           the followed line's offset from SF, Hz
%     reference           the reference's amplitude of the followed line,
%                         complex, counts at the end of the pulse
%     reference_repeated  the same of the reference repeated at the end
%     measurements        the runs, the reference first, a struct array
%     repeat              the measurement of the repeated reference
%
%   Errors: velkora:badParameter for any bad input, every delay included,
%   before the first run; then as velkora_measure. Warnings:
%   velkora:transverseResidual, velkora:notRecovered, velkora:noRecovery,
%   velkora:poorFit, velkora:weakLine.
%
%   Example: 90 degree pulse of 10 us, 1024 points at 50 kHz (20 ms).
%     p = struct('pulse_time', 10, 'num_points', 1024, 'num_scans', 4);
%     r = velkora_t1(p, [0 0.02 0.05 0.1 0.2 0.5 1], 'Wait', 1.5);
%     t = linspace(0, max(r.recovery_time_s), 200);
%     plot(r.recovery_time_s, r.recovered, 'o', t, 1 - exp(-t / r.T1_s))
%
%   See also velkora_nutation, velkora_measure.

  caller = 'velkora_t1';
  if nargin < 2
    error('velkora:badParameter', '%s needs p and the repetition delays', caller);
  end
  options = velkora.board.measure_options(varargin, caller);
  if ~(isnumeric(delays_s) && isreal(delays_s) && isvector(delays_s) && ~isempty(delays_s) && ...
       all(isfinite(delays_s)))
    error('velkora:badParameter', ...
          '%s: the repetition delays must be one or more finite numbers of seconds', caller);
  end
  params = velkora.board.experiment_parameters(p, caller);
  if params.num_scans < 2
    error('velkora:badParameter', ['%s: saturation recovery needs p.num_scans of 2 or more: ' ...
          'the scans after the first recover'], caller);
  end
  delays_s = double(delays_s(:));
  reference = params;
  reference.num_scans = 1;
  series = repmat(params, numel(delays_s), 1);
  for k = 1:numel(delays_s)
    series(k).repetition_delay = delays_s(k);
  end
  % The reference is repeated at the end to tell whether the sample recovered.
  plan = [reference; series; reference];
  [measurements, repeat] = velkora.series.measure_runs(plan, options, caller, ...
                                                       @(k) progress_text(k, delays_s));
  num_scans = params.num_scans;

  [values, values_sd, line] = velkora.series.line_signals([measurements; repeat]);
  delayed = 2:numel(measurements);
  recovery_time_s = arrayfun(@(m) 1e-6 * m.params.trans_time + 1e-3 * m.acq_time_ms + ...
                                  m.params.repetition_delay, measurements(delayed));

  r = struct();
  r.repetition_delay_s = delays_s;
  r.recovery_time_s = recovery_time_s;
  r.recovered = NaN(size(delays_s));
  r.recovered_sd = NaN(size(delays_s));
  r.T1_s = NaN;
  r.T1_sd_s = NaN;
  r.offset_hz = line.offset_hz;
  r.reference = values(1);
  r.reference_repeated = values(end);
  r.measurements = measurements;
  r.repeat = repeat;
  if ~line.found
    warning('velkora:weakLine', ['%s: no run holds a line above the noise: no recovery to ' ...
            'fit; more scans, or put the line on resonance'], caller);
    return;
  end

  % The references read S, a run of the series S*(1 + (N - 1)*(1 - E)).
  references = [1; numel(values)];
  runs_fitted = [references; delayed'];
  times_fitted = [zeros(2, 1); recovery_time_s];
  is_series = [false; false; true(numel(delayed), 1)];
  model = @(T1) recovery_curve(times_fitted, is_series, num_scans, T1);
  fit = velkora.series.fit_scaled_curve(values(runs_fitted), values_sd(runs_fitted), model, ...
                         [min(recovery_time_s) / 100, max(recovery_time_s) * 100]);
  % The fractions against the fitted S, as a plot of the curve shows them.
  scale = fit.scale;
  r.recovered = (real(values(delayed) / scale) - 1) / (num_scans - 1);
  r.recovered_sd = values_sd(delayed) / abs(scale) / (num_scans - 1);
  shows = shows_recovery(recovery_time_s, r.recovered, r.recovered_sd);
  fitted = shows && isfinite(fit.x_sd);
  if fitted
    r.T1_s = fit.x;
    r.T1_sd_s = fit.x_sd;
  end
  if ~options.Quiet
    fprintf('T1 = %.5g +- %.2g s\n', r.T1_s, r.T1_sd_s);
  end

  warn_if_transverse_left(line, measurements(1));
  if fitted
    velkora.series.warn_unless_fit_holds(fit, caller, ['a pulse that is not 90 degrees, runs that do not ' ...
                          'start from equilibrium, or signal left from one scan at the next pulse']);
  end
  velkora.series.warn_unless_recovered(r.reference, r.reference_repeated, max(values_sd(references)), caller);
  if shows && ~fitted
    warning('velkora:noRecovery', ['the recovered fractions (%s) do not determine T1: the ' ...
            'fitted curve no longer changes with T1 over the recovery times (%g to %g s); ' ...
            'T1_s is NaN'], mat2str(r.recovered', 2), min(recovery_time_s), max(recovery_time_s));
  elseif isnan(r.T1_s)
    warning('velkora:noRecovery', ['the recovered fractions (%s) show no recovery to fit: ' ...
            'T1 is not set, far shorter than the shortest or far longer than the longest ' ...
            'recovery time (%g to %g s); T1_s is NaN'], mat2str(r.recovered', 2), ...
            min(recovery_time_s), max(recovery_time_s));
  end
end

function [h, dh] = recovery_curve(t, is_series, num_scans, T1)
  % A reference reads 1, a run of the series 1 + (N - 1)*(1 - exp(-t/T1)).
  E = exp(-t / T1);
  h = 1 + is_series * (num_scans - 1) .* (1 - E);
  dh = -is_series * (num_scans - 1) .* E .* t / T1 ^ 2;
end

function shows = shows_recovery(t, recovered, recovered_sd)
  % A fraction clear of 0 and 1 says something about T1; so does a rise
  % from the shortest recovery time to the longest.
  margin = max(0.02, 4 * recovered_sd);
  informative = recovered > margin & recovered < 1 - margin;
  [~, shortest] = min(t);
  [~, longest] = max(t);
  rises = t(longest) == t(shortest) || ...
          recovered(longest) - recovered(shortest) > hypot(margin(longest), margin(shortest));
  shows = any(informative) && rises;
end

function warn_if_transverse_left(line, reference)
  % The followed line's share left at the end of the reference's window,
  % from its fitted width: exp(-pi*fwhm*window).
  window_s = numel(reference.fid) / (1000 * reference.sw_khz);
  left = exp(-pi * line.fwhm_hz * window_s);
  if left > 0.03
    warning('velkora:transverseResidual', ['%.0f %% of the signal is left at the end of the ' ...
            'acquisition window: it reaches the next pulse and the fit''s model does not ' ...
            'hold: lengthen the window or the shortest delay'], 100 * left);
  end
end

function text = progress_text(k, delays_s)
  % A line for each run of the series; none for the two references.
  text = '';
  if k > 1 && k <= numel(delays_s) + 1
    text = sprintf('T1 series %d of %d: repetition delay %g s', k - 1, numel(delays_s), ...
                   delays_s(k - 1));
  end
end
