function r = velkora_inversion_recovery(p, tau_s, varargin)
%VELKORA_INVERSION_RECOVERY Measure T1 by inversion recovery: 180 degrees, a wait tau, 90 degrees, acquire.
%   r = velkora_inversion_recovery(p, tau_s)
%   r = velkora_inversion_recovery(p, tau_s, 'Wait', 5*T1, 'Quiet', true)
%
%   One run of RunSequence (velkora_sequence) per recovery time tau:
%     [s 2*pulse_time 0; 0 tau 0; s pulse_time 0; 0 trans_time 0; 3 0 0]
%   an inversion pulse twice p.pulse_time, the wait tau from its end to
%   the read pulse, the read pulse p.pulse_time (the 90 degree pulse of
%   velkora_nutation), trans_time for the receiver, then the window; s is
%   1 for p.shape 'hard', 2 for 'sinc'. Then the first tau once more, to
%   tell whether the sample recovered between runs.
%
%   The lines are found once by the model of the FID (lines as damped
%   sinusoids, the receiver's DC offset as a constant, the probe's
%   ring-down apart) in the run where the spectrum stands highest, and
%   the strongest is followed: in every run its amplitude at the end of
%   the read pulse is solved at the offset and width found, the other
%   lines, the DC and the ring-down as terms of their own; the line
%   inverted reads negative. Those amplitudes are fitted together by
%   weighted least squares with
%     A + B*exp(-tau/T1)
%   A and B complex: the longitudinal magnetisation recovers from where
%   the inversion left it towards equilibrium, whatever the inversion's
%   efficiency and however the scans after the first start. T1 and its
%   standard error come from that fit (the Cramer-Rao bound from each
%   run's noise, widened when the signals scatter about the fit by more
%   than their noise). The inversion's efficiency is how far the pulse
%   turned z: 1 for a perfect inversion (z to -1), 0.5 for saturation (z
%   to 0), 0 for none; with num_scans N above 1 the scans after the first
%   start from what the repetition left, 1 - exp(-Trec/T1), Trec the
%   time from the end of the read pulse to the next inversion
%   (trans_time, the window and the repetition delay), and the efficiency
%   is worked out from their mean start.
%
%   How far to trust it: on the simulated board with T1 of 100 ms, a
%   receiver with DC offset, phase, imbalance and ring-down, T1 comes
%   within 2 % and the truth within 2 standard errors, in about 95 % of
%   series. It holds while the model holds: every run starting from
%   equilibrium (give 'Wait' of about 5*T1), the read pulse 90 degrees
%   (one off leaves z that depends on tau at the next scan when num_scans
%   is above 1; for one scan a run's read pulse only scales the signal),
%   T2 short against the shortest tau (what an imperfect inversion leaves
%   transverse must have died before the read pulse) and, for more than
%   one scan, against Trec.
%
%   Inputs:
%     p      a struct of ExciteAcquire's inputs by name, as for
%            velkora_measure: pulse_time the 90 degree pulse, trans_time,
%            shape, num_scans, repetition_delay (the rest of each scan)
%     tau_s  three or more different recovery times, seconds, each
%            0.065 us or more, from the end of the inversion pulse to the
%            read pulse
%   Options: as velkora_measure: 'Wait' (seconds before each run,
%   default 0), 'Timeout', 'Cycle'; the runs themselves print nothing;
%   unless 'Quiet', one line per run and the result are printed.
%
%   Fields of r:
%     tau_s             the recovery times, a column
%     magnetisation     z at the read pulse for each: the followed line's
%                       signal along the phase of A, divided by abs(A)
%                       (1 at equilibrium, -1 just after a perfect
%                       inversion; the mean over the scans; NaN with
%                       T1_s)
%     magnetisation_sd  the standard error of each, from its run's noise
%     T1_s, T1_sd_s     T1 and its standard error, seconds (NaN when the
%                       values show no recovery to fit)
%     efficiency, efficiency_sd   the inversion's efficiency (above; NaN
%                       with T1_s)
%     z0                the fitted z just after the inversion: 1 + B/A
%                       along A (the mean over the scans; NaN with T1_s)
%     signal            the followed line's signal for each tau, counts
%                       summed over the scans, at the end of the read
%                       pulse, along the phase of A; signal_sd its error
%     fit_amplitude     abs(A): the signal at equilibrium, counts (NaN
%                       with T1_s)
%     offset_hz         the followed line's offset from SF, Hz
%     signal_repeated   the signal of the first tau, measured again after
%                       the series (compare signal(1))
%     measurements      the runs of tau_s, a struct array (velkora_sequence)
%     repeat            the measurement of the first tau repeated
%
%   Errors: velkora:badParameter for any bad input, every tau included,
%   before the first run; then as velkora_sequence. Warnings:
%   velkora:notRecovered (the repeated first tau reads otherwise: give
%   'Wait'), velkora:poorFit (the signals scatter about the fit beyond
%   their noise), velkora:noRecovery (the signals do not change with tau
%   beyond their noise, or T1 lies far outside the recovery times: T1_s
%   NaN), velkora:weakLine (no run holds a line: NaN).
%
%   Example: a 90 degree pulse of 10 us, 1024 points, T1 near 0.1 s.
%     p = struct('pulse_time', 10, 'num_points', 1024, 'num_scans', 1);
%     r = velkora_inversion_recovery(p, [0.005 0.02 0.05 0.1 0.2 0.5], 'Wait', 0.5);
%     velkora_plot(r)
%
%   See also velkora_t1, velkora_echo, velkora_sequence, velkora_nutation.

  caller = 'velkora_inversion_recovery';
  if nargin < 2
    error('velkora:badParameter', '%s needs p and the recovery times', caller);
  end
  options = velkora.board.measure_options(varargin, caller);
  tau_s = velkora.check.series_values(tau_s, 'recovery times', 's', caller);
  params = velkora.board.experiment_parameters(p, caller);
  % The pulses and the rest of p first, named as the user gave them.
  velkora.board.refuse_unrunnable(params, options, caller);
  code = 1 + strcmpi(params.shape, 'sinc');
  % The first tau again at the end tells whether the sample recovered.
  run_tau_s = [tau_s; tau_s(1)];
  count = numel(run_tau_s);
  events = cell(count, 1);
  plan = repmat(params, count, 1);
  for k = 1:count
    events{k} = [code 2 * params.pulse_time 0; 0 1e6 * run_tau_s(k) 0; ...
                 code params.pulse_time 0; 0 params.trans_time 0; 3 0 0];
    % The board's rules checked here name the recovery time, not a row.
    if ~(run_tau_s(k) * 1e6 >= 0.065)
      error('velkora:badParameter', '%s: the recovery time %g s is under 0.065 us', caller, ...
            run_tau_s(k));
    end
    velkora.check.events(events{k}, caller);
  end
  progress = @(k) progress_text(k, tau_s);
  [measurements, repeat] = velkora.series.measure_runs(plan, options, caller, progress, events);

  [values, values_sd, line] = velkora.series.line_signals([measurements; repeat]);
  r = struct();
  r.tau_s = tau_s;
  r.magnetisation = NaN(size(tau_s));
  r.magnetisation_sd = NaN(size(tau_s));
  r.T1_s = NaN;
  r.T1_sd_s = NaN;
  r.efficiency = NaN;
  r.efficiency_sd = NaN;
  r.z0 = NaN;
  r.signal = NaN(size(tau_s));
  r.signal_sd = NaN(size(tau_s));
  r.fit_amplitude = NaN;
  r.offset_hz = line.offset_hz;
  r.signal_repeated = NaN;
  r.measurements = measurements;
  r.repeat = repeat;
  if ~line.found
    warning('velkora:weakLine', ['%s: no run holds a line above the noise: no recovery to ' ...
            'fit; more scans, or put the line on resonance'], caller);
    return;
  end

  series = 1:numel(tau_s);
  fit = velkora.series.fit_scaled_curve(values(series), values_sd(series), ...
                                        @(T1) recovery_curves(tau_s, T1), ...
                                        [min(tau_s) / 100, max(tau_s) * 100]);
  A = fit.scale(1);
  along = conj(A) / abs(A);
  r.signal = real(values(series) * along);
  r.signal_sd = values_sd(series);
  r.signal_repeated = real(values(end) * along);
  % Where z does not move with tau, neither T1 nor where z started is
  % told, nor the equilibrium that z is measured against.
  if velkora.series.shows_change(fit, r.signal, r.signal_sd, tau_s)
    r.fit_amplitude = abs(A);
    r.magnetisation = r.signal / abs(A);
    r.magnetisation_sd = r.signal_sd / abs(A);
    r.T1_s = fit.x;
    r.T1_sd_s = fit.x_sd;
    recovery_s = 1e-6 * params.trans_time + 1e-3 * measurements(1).acq_time_ms + ...
                 params.repetition_delay;
    q = [real(fit.scale); imag(fit.scale); fit.x];
    efficiency = @(q) inversion_efficiency(q, params.num_scans, recovery_s);
    [r.efficiency, r.efficiency_sd] = with_error(efficiency, q, fit.covariance, ...
                                                 sqrt(max(1, fit.chi2 / max(fit.dof, 1))));
    r.z0 = 1 + real(fit.scale(2) / A);
  end
  if ~options.Quiet
    fprintf('T1 = %.5g +- %.2g s, inversion efficiency %.4f +- %.2g\n', r.T1_s, r.T1_sd_s, ...
            r.efficiency, r.efficiency_sd);
  end
  velkora.series.warn_unless_fit_holds(fit, caller, ['runs that do not start from equilibrium, ' ...
                        'a read pulse that is not 90 degrees with more than one scan, or ' ...
                        'transverse magnetisation left at the read pulse']);
  velkora.series.warn_unless_recovered(values(1), values(end), max(values_sd([1 end])), caller);
  if isnan(r.T1_s)
    warning('velkora:noRecovery', ['%s: the signals (%s) show no recovery to fit: T1 is far ' ...
            'shorter than the shortest or far longer than the longest recovery time (%g to ' ...
            '%g s); T1_s is NaN'], caller, mat2str(r.magnetisation', 2), min(tau_s), max(tau_s));
  end
end

function [g, dg] = recovery_curves(tau_s, T1)
  % A + B*exp(-tau/T1): the constant and the exponential, and their
  % derivatives in T1.
  E = exp(-tau_s / T1);
  g = [ones(size(tau_s)), E];
  dg = [zeros(size(tau_s)), E .* tau_s / T1 ^ 2];
end

function kappa = inversion_efficiency(q, num_scans, recovery_s)
  % q = [real(A); real(B); imag(A); imag(B); T1]. The scans' mean z just
  % after the inversion is (1 - 2*kappa) times their mean z before it:
  % 1 for the first scan, 1 - exp(-Trec/T1) for each later one.
  A = q(1) + 1i * q(3);
  B = q(2) + 1i * q(4);
  z0 = 1 + real(B / A);
  before = (1 + (num_scans - 1) * (1 - exp(-recovery_s / q(5)))) / num_scans;
  kappa = (1 - z0 / before) / 2;
end

function [value, sd] = with_error(f, q, covariance, widening)
  % f(q) and its standard error through its gradient (central
  % differences) and the covariance of q.
  value = f(q);
  gradient = zeros(size(q));
  for k = 1:numel(q)
    step = 1e-6 * max(abs(q(k)), sqrt(covariance(k, k)));
    if ~(step > 0)
      step = 1e-9;
    end
    up = q;
    down = q;
    up(k) = up(k) + step;
    down(k) = down(k) - step;
    gradient(k) = (f(up) - f(down)) / (2 * step);
  end
  sd = sqrt(max(gradient' * covariance * gradient, 0)) * widening;
end

function text = progress_text(k, tau_s)
  % A line for each run of the series; none for the repeat.
  text = '';
  if k <= numel(tau_s)
    text = sprintf('inversion recovery %d of %d: tau %g s', k, numel(tau_s), tau_s(k));
  end
end
