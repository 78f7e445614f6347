function r = velkora_nutation(p, pulse_times_us, varargin)
%VELKORA_NUTATION Nutation series: the line's signal against the pulse time, and the 90 degree pulse.
%   r = velkora_nutation(p, pulse_times_us)
%   r = velkora_nutation(p, pulse_times_us, 'Wait', 5*T1, 'Quiet', true)
%
%   One measurement (velkora_measure) per pulse time, hard pulse, the other
%   inputs from p, then the first pulse time once more. The strongest
%   line's value in each spectrum, at the bin where it peaks highest, is
%   taken along the phase all of them share: a signed number that is
%   positive up to 180 degrees and negative past it. A least-squares fit
%   of s = A*sin(90 degrees * t/pulse90_us) through every point, not the
%   largest sample, gives the 90 degree pulse and its standard error. Put
%   the line on resonance first (velkora_find_resonance) and let the pulse
%   times reach past the 180 degree pulse: pulse90_us is then within a
%   few percent.
%
%   On a sample with a T1 each run starts from what the run before left:
%   give 'Wait' about 5*T1, and a repetition delay of as much if num_scans
%   is more than 1. The last run, the first pulse time repeated, shows
%   whether it did: when its signal differs from the first run's by more
%   than 5 standard deviations of the noise of their difference and by
%   more than 2 % of the first, the warning velkora:notRecovered says that
%   the sample had not recovered between runs.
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
%     signal           the line's signal for each, in counts of the
%                      spectrum divided by num_points (the scale of
%                      velkora_plot)
%     pulse90_us       the fitted 90 degree pulse, microseconds
%     pulse90_sd_us    its standard error, from the fit's residual: on
%                      noise alone the truth lies within about 4 of them
%     pulse180_us      twice pulse90_us
%     fit_amplitude    A of the fit, in the units of signal
%     signal_repeated  the signal of the first pulse time, measured again
%                      after the series (compare signal(1))
%     measurements     the measurements of pulse_times_us, a struct array
%     repeat           the measurement of the repeated first pulse time
%
%   Errors: velkora:badParameter for any bad input, every pulse time
%   included, before the first run; then as velkora_measure. Warning:
%   velkora:notRecovered.
%
%   Example: a 10 us 90 degree pulse, pulse times 1 to 30 us.
%     res = velkora_find_resonance();
%     r = velkora_nutation(struct('SF', res.SF, 'num_scans', 1), 1:30);
%     t = linspace(0, 30, 300);
%     plot(r.pulse_time_us, r.signal, 'o', t, r.fit_amplitude * sin(pi/2 * t / r.pulse90_us))
%
%   See also velkora_find_resonance, velkora_t1, velkora_measure.

  caller = 'velkora_nutation';
  if nargin < 2
    error('velkora:badParameter', '%s needs p and the pulse times', caller);
  end
  options = measure_options(varargin, caller);
  if ~(isnumeric(pulse_times_us) && isreal(pulse_times_us) && isvector(pulse_times_us) && ...
       all(isfinite(pulse_times_us)) && numel(unique(pulse_times_us)) >= 3)
    error('velkora:badParameter', ...
          '%s: the pulse times must be three or more different finite numbers (us)', caller);
  end
  params = experiment_parameters(p, caller);
  if isfield(p, 'shape') && ~strcmpi(p.shape, 'hard')
    error('velkora:badParameter', ...
          '%s: a nutation series uses the hard pulse: p.shape must be ''hard''', caller);
  end
  params.shape = 'hard';
  pulse_times_us = double(pulse_times_us(:));
  % The first pulse time again at the end tells whether the sample recovered.
  run_times_us = [pulse_times_us; pulse_times_us(1)];
  for k = 1:numel(run_times_us)
    params.pulse_time = run_times_us(k);
    checked_run(params, options, caller);
  end

  count = numel(run_times_us);
  runs = cell(count, 1);
  for k = 1:count
    params.pulse_time = run_times_us(k);
    runs{k} = velkora_measure(params, 'Quiet', true, options.pass_on{:});
    if ~options.Quiet
      fprintf('nutation %d of %d: pulse %g us, peak %.4g\n', k, count, run_times_us(k), ...
              max(abs(runs{k}.spectrum)) / numel(runs{k}.fid));
    end
  end
  measurements = [runs{1:end - 1}]';
  repeat = runs{end};

  [values, bin] = line_values(measurements);
  % All values lie on one line through 0 in the complex plane, the sign
  % telling the side of 180 degrees: its direction is half the angle of
  % the sum of squares, which the strong points dominate.
  direction = exp(-0.5i * angle(sum(values .^ 2)));
  signal = real(values * direction);
  [pulse90_us, amplitude, pulse90_sd_us] = fit_nutation(pulse_times_us, signal);
  if amplitude < 0
    signal = -signal;
    amplitude = -amplitude;
    direction = -direction;
  end
  points = numel(repeat.fid);
  signal_repeated = real(repeat.spectrum(bin) / points * direction);
  noise_sd = baseline_noise_rms([measurements(1).spectrum; repeat.spectrum]) / points;

  r = struct();
  r.pulse_time_us = pulse_times_us;
  r.signal = signal;
  r.pulse90_us = pulse90_us;
  r.pulse90_sd_us = pulse90_sd_us;
  r.pulse180_us = 2 * pulse90_us;
  r.fit_amplitude = amplitude;
  r.signal_repeated = signal_repeated;
  r.measurements = measurements;
  r.repeat = repeat;
  if ~options.Quiet
    fprintf('90 degree pulse %.4g +- %.2g us, 180 degree pulse %.4g us\n', pulse90_us, ...
            pulse90_sd_us, 2 * pulse90_us);
  end
  warn_unless_recovered(signal(1), signal_repeated, noise_sd, caller);
end

function [values, bin] = line_values(measurements)
  % Each run's spectrum at the bin where the strongest line peaks highest.
  spectra = [measurements.spectrum];
  [~, bin] = max(max(abs(spectra), [], 2));
  values = spectra(bin, :).' / size(spectra, 1);
end

function [pulse90, amplitude, pulse90_sd] = fit_nutation(t, s)
  % For a given pulse90 the best amplitude is linear; the residual left is
  % searched over a grid, then refined between the grid's neighbours. The
  % grid starts where the sampling would alias.
  spacing = min(diff(unique(t)));
  candidates = logspace(log10(spacing / 2), log10(10 * max(t)), 2000);
  residuals = zeros(size(candidates));
  for k = 1:numel(candidates)
    residuals(k) = residual(candidates(k), t, s);
  end
  [~, best] = min(residuals);
  low = candidates(max(1, best - 1));
  high = candidates(min(numel(candidates), best + 1));
  pulse90 = fminbnd(@(T) residual(T, t, s), low, high, optimset('TolX', 1e-9 * high));
  [misfit, amplitude] = residual(pulse90, t, s);
  % The standard error from the residual and the Jacobian of
  % A*sin(pi/2*t/T) in (A, T) at the fit.
  phase = pi / 2 * t / pulse90;
  jacobian = [sin(phase), -amplitude * cos(phase) .* phase / pulse90];
  covariance = misfit / max(numel(t) - 2, 1) * inv(jacobian' * jacobian);
  pulse90_sd = sqrt(covariance(2, 2));
end

function [r, amplitude] = residual(pulse90, t, s)
  g = sin(pi / 2 * t / pulse90);
  amplitude = (g' * s) / max(g' * g, realmin);
  r = sum((s - amplitude * g) .^ 2);
end
