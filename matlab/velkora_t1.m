function r = velkora_t1(p, delays_s, varargin)
%VELKORA_T1 Measure T1 by saturation recovery with the one-pulse experiment.
%   r = velkora_t1(p, delays_s)
%   r = velkora_t1(p, delays_s, 'Wait', 5*T1, 'Quiet', true)
%
%   p.pulse_time must be the 90 degree pulse (velkora_nutation) and
%   p.num_scans a whole number, at least 2. One reference run of a single
%   scan, then one run of num_scans scans per repetition delay, then the
%   reference once more. The first scan of a run starts from equilibrium;
%   every later one from what the gap since the pulse before let recover.
%   With S1 and SN the spectrum's value at the reference's strongest line,
%   in the reference and in a run of the series, the recovered fraction is
%     (SN/S1 - 1)/(num_scans - 1) = 1 - exp(-Trec/T1)
%   where Trec, from the end of one pulse to the next, is
%   trans_time + acquisition time + repetition delay. A least-squares fit
%   of that curve gives T1 and its standard error.
%
%   The model holds when T2 is short against Trec: the signal of one scan
%   has died away before the next pulse. When the reference's signal at
%   the end of the acquisition window is more than 3 % of its start
%   (judged over the last sixteenth of the window, and only when that
%   stands clear of the noise), the warning velkora:transverseResidual
%   says that the fit's model does not hold: lengthen the window
%   (num_points, or a smaller SW) or the shortest delay.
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
%   far too short or too long for its T1.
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
%     recovered           the recovered fractions
%     T1_s                the fitted T1, seconds, or NaN (above)
%     T1_sd_s             its standard error: the fit's residual, and the
%                         reference's own noise, which moves every fraction
%                         together; on noise alone the truth lies within
%                         about 4 of them
%     reference           S1, the reference's value at its strongest line
%     reference_repeated  the same of the reference repeated at the end
%     measurements        the runs, the reference first, a struct array
%     repeat              the measurement of the repeated reference
%
%   Errors: velkora:badParameter for any bad input, every delay included,
%   before the first run; then as velkora_measure. Warnings:
%   velkora:transverseResidual, velkora:notRecovered, velkora:noRecovery.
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
  options = measure_options(varargin, caller);
  if ~(isnumeric(delays_s) && isreal(delays_s) && isvector(delays_s) && ~isempty(delays_s) && ...
       all(isfinite(delays_s)))
    error('velkora:badParameter', ...
          '%s: the repetition delays must be one or more finite numbers of seconds', caller);
  end
  params = experiment_parameters(p, caller);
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
  for k = 1:numel(plan)
    checked_run(plan(k), options, caller);
  end

  runs = cell(numel(plan), 1);
  for k = 1:numel(plan)
    runs{k} = velkora_measure(plan(k), 'Quiet', true, options.pass_on{:});
    if ~options.Quiet && k > 1 && k < numel(plan)
      fprintf('T1 series %d of %d: repetition delay %g s\n', k - 1, numel(delays_s), ...
              delays_s(k - 1));
    end
  end
  measurements = [runs{1:end - 1}]';
  repeat = runs{end};
  num_scans = params.num_scans;

  % The strongest line of the reference, read at its peak bin in every run.
  [~, bin] = max(abs(measurements(1).spectrum));
  single_scan = measurements(1).spectrum(bin);
  sums = arrayfun(@(m) m.spectrum(bin), measurements(2:end));
  recovered = (real(sums / single_scan) - 1) / (num_scans - 1);
  recovery_time_s = arrayfun(@(m) 1e-6 * m.params.trans_time + 1e-3 * m.acq_time_ms + ...
                                  m.params.repetition_delay, measurements(2:end));
  % The noise of each fraction, from the noise of each run's spectrum.
  bin_noise = arrayfun(@(m) baseline_noise_rms(m.spectrum), measurements);
  recovered_sd = sqrt(bin_noise(2:end) .^ 2 + abs(sums / single_scan) .^ 2 * bin_noise(1) ^ 2) / ...
                 abs(single_scan) / (num_scans - 1);

  r = struct();
  r.repetition_delay_s = delays_s;
  r.recovery_time_s = recovery_time_s;
  r.recovered = recovered;
  r.T1_s = NaN;
  r.T1_sd_s = NaN;
  if shows_recovery(recovery_time_s, recovered, recovered_sd)
    [r.T1_s, fit_sd] = fit_recovery(recovery_time_s, recovered);
    % Every fraction is divided by the one reference: its noise moves them
    % all together, which the residual cannot show. T1 refitted with the
    % reference one standard deviation larger gives that part of the error.
    shifted = (real(sums / (single_scan * (1 + bin_noise(1) / abs(single_scan)))) - 1) / ...
              (num_scans - 1);
    reference_sd = abs(fit_recovery(recovery_time_s, shifted) - r.T1_s);
    r.T1_sd_s = hypot(fit_sd, reference_sd);
  end
  r.reference = single_scan;
  r.reference_repeated = repeat.spectrum(bin);
  r.measurements = measurements;
  r.repeat = repeat;
  if ~options.Quiet
    fprintf('T1 = %.4g +- %.2g s\n', r.T1_s, r.T1_sd_s);
  end

  warn_if_transverse_left(measurements(1));
  warn_unless_recovered(r.reference, r.reference_repeated, ...
                        baseline_noise_rms([measurements(1).spectrum; repeat.spectrum]), caller);
  if isnan(r.T1_s)
    warning('velkora:noRecovery', ['the recovered fractions (%s) show no recovery to fit: ' ...
            'T1 is not set, far shorter than the shortest or far longer than the longest ' ...
            'recovery time (%g to %g s); T1_s is NaN'], mat2str(recovered', 2), ...
            min(recovery_time_s), max(recovery_time_s));
  end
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

function warn_if_transverse_left(reference)
  % The single scan's signal at the end of its window against its start,
  % in power over the noise's; the end is judged over enough points that
  % the noise's own scatter, 1/sqrt(points) of it, leaves it clear.
  fid = reference.fid;
  n = numel(fid);
  noise_power = 2 * baseline_noise_rms(reference.spectrum) ^ 2 / n;
  end_points = max(1, floor(n / 16));
  start_points = max(1, min(16, floor(n / 256)));
  end_excess = mean(abs(fid(end - end_points + 1:end)) .^ 2) - noise_power;
  start_excess = mean(abs(fid(1:start_points)) .^ 2) - noise_power;
  clear_of_noise = end_excess > 4 * noise_power / sqrt(end_points);
  left = sqrt(max(end_excess, 0) / max(start_excess, realmin));
  if clear_of_noise && left > 0.03
    warning('velkora:transverseResidual', ['%.0f %% of the signal is left at the end of the ' ...
            'acquisition window: it reaches the next pulse and the fit''s model does not ' ...
            'hold: lengthen the window or the shortest delay'], 100 * left);
  end
end

function [T1, T1_sd] = fit_recovery(t, recovered)
  % One parameter: a grid over a wide span of log T1 finds the valley, a
  % bounded search between the grid's neighbours its floor.
  misfit = @(log_T1) sum((recovered - (1 - exp(-t / exp(log_T1)))) .^ 2);
  candidates = linspace(log(min(t) / 100), log(max(t) * 100), 1000);
  values = arrayfun(misfit, candidates);
  [~, best] = min(values);
  low = candidates(max(1, best - 1));
  high = candidates(min(numel(candidates), best + 1));
  T1 = exp(fminbnd(misfit, low, high, optimset('TolX', 1e-9)));
  % The standard error from the residual and the derivative in T1.
  slope = -t / T1 ^ 2 .* exp(-t / T1);
  T1_sd = sqrt(misfit(log(T1)) / (numel(t) - 1) / sum(slope .^ 2));
end
