function r = velkora_nutation(p, pulse_times_us, varargin)
%VELKORA_NUTATION Nutation series: the line's signal against the pulse time, and the 90 degree pulse.
%   r = velkora_nutation(p, pulse_times_us)
%   r = velkora_nutation(p, pulse_times_us, 'Wait', 5*T1, 'Quiet', true)
%
%   One measurement (velkora_measure) per pulse time, hard pulse, the other
%   inputs from p, then the first pulse time once more. The lines are
%   found once by a model of the FID (lines as damped sinusoids, the
%   receiver's DC offset as a constant, the probe's ring-down apart), in
%   the run where the spectrum stands highest, and the strongest is
%   followed: in every run its amplitude is solved at the offset and
%   width found, with the other lines, the DC and the ring-down as terms
%   of their own, and extrapolated back to the end of the pulse. These
%   complex amplitudes are fitted by weighted least squares with
%     A * g(t; pulse90_us)
%   A complex (the receiver's phase and the signal of a 90 degree pulse),
%   g the transverse magnetisation a hard pulse of length t leaves: on
%   resonance sin(90 degrees * t/pulse90_us); off resonance the rotation
%   about the effective field, which turns less far and gives the line a
%   phase (see the line's offset_hz). The 90 degree pulse and its
%   standard error come from that fit, through every point, not the
%   largest. Put the line on resonance first (velkora_find_resonance) and
%   let the pulse times reach past the 180 degree pulse.
%
%   A real probe's B1 is not the same over the sample: the parts of the
%   sample turn at rates spread about the mean, and the nutation curve
%   decays with the pulse. The fit takes that spread too (B1 Gaussian
%   over the sample, its relative standard deviation b1_spread) where it
%   lowers chi-squared by more than 9, and pulse90_us is then the pulse
%   that gives the most signal, a little shorter than a quarter turn of
%   the mean B1 (velkora.series.fit_nutation_spread).
%
%   How far to trust it: pulse90_sd_us is the standard error from each
%   run's noise (the Cramer-Rao bound of the fit), widened when the
%   signals scatter about the fit by more than their noise; on the
%   simulated board, on resonance with a DC offset, ring-down, receiver
%   phase and quadrature imbalance, the truth lies within 2 of them in
%   about 95 % of series. It holds while the model holds: every run
%   starting from equilibrium (below), the line's offset and width the
%   same in every run, relaxation during the pulse negligible (pulses
%   short against T2).
%
%   On a sample with a T1 each run starts from what the run before left:
%   give 'Wait' about 5*T1, and a repetition delay of as much if num_scans
%   is more than 1. The last run, the first pulse time repeated, shows
%   whether it did: when its signal differs from the first run's by more
%   than 5 standard deviations of the noise of their difference and by
%   more than 2 % of the first, the warning velkora:notRecovered says that
%   the sample had not recovered between runs. When the signals scatter
%   about the fit beyond their noise (chi-squared over its degrees of
%   freedom above 2 and 5 of its standard deviations), velkora:poorFit
%   says that the model does not hold: most often scans that do not start
%   from equilibrium (a repetition delay short against T1), or a line
%   that moves from run to run. When no run holds a line above the noise,
%   velkora:weakLine says so and the results are NaN.
%
%   Inputs:
%     p               a struct of ExciteAcquire's inputs by name, as for
%                     velkora_measure; pulse_time is replaced by each of
%                     pulse_times_us, and shape must be 'hard' if given
%     pulse_times_us  three or more different pulse times, microseconds,
%                     each one the board accepts (0.065 us or more)
%   Options: as velkora_measure: 'Wait' (seconds before each run, default
%   0), 'Timeout', 'Cycle'; the runs themselves print nothing; unless
%   'Quiet', one line per run and the result are printed.
%
%   Fields of r:
%     pulse_time_us    the pulse times, a column
%     signal           the line's signed signal for each: its amplitude at
%                      the end of the pulse, in counts summed over the
%                      scans, along the phase of the fit's A, so positive
%                      up to 180 degrees and negative past it
%     signal_sd        the standard error of each signal, counts
%     pulse90_us       the fitted 90 degree pulse, microseconds: the pulse
%                      that gives the most signal (with a B1 spread, a
%                      little shorter than a quarter turn of the mean B1)
%     pulse90_sd_us    its standard error (above)
%     pulse180_us      twice pulse90_us
%     fit_amplitude    abs(A): the signal of a 90 degree pulse of the mean
%                      B1 were B1 uniform (the line's whole
%                      magnetisation), counts
%     b1_spread        the relative standard deviation of B1 over the
%                      sample that the series shows (0 when it shows
%                      none, see above; NaN without a line)
%     b1_spread_sd     its standard error (NaN when 0)
%     pulse90_mean_us  the quarter turn of the mean B1, us: pulse90_us
%                      when B1 is uniform; with a spread, the fitted curve
%                      is fit_amplitude times the real part of
%                      velkora.series.spread_nutation_signal(t,
%                      pulse90_mean_us, offset_hz, b1_spread)
%     offset_hz        the followed line's offset from SF, Hz, from the
%                      fit of the strongest run
%     signal_repeated  the signal of the first pulse time, measured again
%                      after the series (compare signal(1))
%     measurements     the measurements of pulse_times_us, a struct array
%     repeat           the measurement of the repeated first pulse time
%
%   Errors: velkora:badParameter for any bad input, every pulse time
%   included, before the first run; then as velkora_measure. Warnings:
%   velkora:notRecovered, velkora:poorFit, velkora:weakLine.
%
%   Example: a 10 us 90 degree pulse, pulse times 1 to 30 us.
%     res = velkora_find_resonance();
%     r = velkora_nutation(struct('SF', res.SF, 'num_scans', 1), 1:30);
%     t = linspace(0, 30, 300);
%     plot(r.pulse_time_us, r.signal, 'o', t, r.fit_amplitude * sin(pi/2 * t / r.pulse90_us))
%     % the signal of a 90 degree pulse, r.fit_amplitude, is that of the
%     % line's whole magnetisation: SIGNAL * num_scans on the simulated board
%
%   See also velkora_find_resonance, velkora_t1, velkora_measure.

  caller = 'velkora_nutation';
  if nargin < 2
    error('velkora:badParameter', '%s needs p and the pulse times', caller);
  end
  options = velkora.board.measure_options(varargin, caller);
  if ~(isnumeric(pulse_times_us) && isreal(pulse_times_us) && isvector(pulse_times_us) && ...
       all(isfinite(pulse_times_us)) && numel(unique(pulse_times_us)) >= 3)
    error('velkora:badParameter', ...
          '%s: the pulse times must be three or more different finite numbers (us)', caller);
  end
  params = velkora.board.experiment_parameters(p, caller);
  if isfield(p, 'shape') && ~strcmpi(p.shape, 'hard')
    error('velkora:badParameter', ...
          '%s: a nutation series uses the hard pulse: p.shape must be ''hard''', caller);
  end
  params.shape = 'hard';
  pulse_times_us = double(pulse_times_us(:));
  % The first pulse time again at the end tells whether the sample recovered.
  run_times_us = [pulse_times_us; pulse_times_us(1)];
  count = numel(run_times_us);
  plan = repmat(params, count, 1);
  for k = 1:count
    plan(k).pulse_time = run_times_us(k);
  end
  [measurements, repeat] = velkora.series.measure_runs(plan, options, caller, ...
      @(k) sprintf('nutation %d of %d: pulse %g us', k, count, run_times_us(k)));

  [values, values_sd, line] = velkora.series.line_signals([measurements; repeat]);
  r = struct();
  r.pulse_time_us = pulse_times_us;
  r.signal = NaN(size(pulse_times_us));
  r.signal_sd = NaN(size(pulse_times_us));
  r.pulse90_us = NaN;
  r.pulse90_sd_us = NaN;
  r.pulse180_us = NaN;
  r.fit_amplitude = NaN;
  r.b1_spread = NaN;
  r.b1_spread_sd = NaN;
  r.pulse90_mean_us = NaN;
  r.offset_hz = line.offset_hz;
  r.signal_repeated = NaN;
  r.measurements = measurements;
  r.repeat = repeat;
  if ~line.found
    warning('velkora:weakLine', ['%s: no run holds a line above the noise: no 90 degree ' ...
            'pulse to fit; more scans, or put the line on resonance'], caller);
    return;
  end
  series = 1:numel(pulse_times_us);
  model = @(pulse90_us) velkora.series.nutation_signal(pulse_times_us, pulse90_us, ...
                                                       line.offset_hz);
  % The grid reaches down to where the sampling of the pulse times would
  % alias and up to where the longest pulse turns by little.
  spacing = min(diff(unique(pulse_times_us)));
  uniform = velkora.series.fit_scaled_curve(values(series), values_sd(series), model, ...
                         [spacing / 2, 10 * max(pulse_times_us)]);
  % A probe whose B1 is not the same over the sample: its spread fitted
  % too, and the pulse of the most signal taken.
  fit = velkora.series.fit_nutation_spread(values(series), values_sd(series), pulse_times_us, ...
                                           line.offset_hz, uniform);
  along = conj(fit.scale) / abs(fit.scale);
  r.signal = real(values(series) * along);
  r.signal_sd = values_sd(series);
  r.pulse90_us = fit.best_us;
  r.pulse90_sd_us = fit.best_sd_us;
  r.pulse180_us = 2 * fit.best_us;
  r.fit_amplitude = abs(fit.scale);
  r.b1_spread = fit.spread;
  r.b1_spread_sd = fit.spread_sd;
  r.pulse90_mean_us = fit.mean_us;
  r.signal_repeated = real(values(end) * along);
  if ~options.Quiet
    fprintf('90 degree pulse %.5g +- %.2g us, 180 degree pulse %.5g us\n', r.pulse90_us, ...
            r.pulse90_sd_us, r.pulse180_us);
    if ~fit.uniform
      fprintf('B1 spread over the sample %.3g +- %.2g (relative standard deviation)\n', ...
              r.b1_spread, r.b1_spread_sd);
    end
  end
  velkora.series.warn_unless_fit_holds(fit, caller, ['runs that do not start from equilibrium: give ''Wait'' ' ...
                        'and, for more than one scan, a repetition delay of 5*T1 or more']);
  velkora.series.warn_unless_recovered(values(1), values(end), max(values_sd([1 end])), caller);
end
