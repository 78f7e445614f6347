function r = velkora_nutation(p, pulse_times_us, varargin)
%VELKORA_NUTATION Nutation series: the line's signal against the pulse time, and the 90 degree pulse.
%   r = velkora_nutation(p, pulse_times_us)
%   r = velkora_nutation(p, pulse_times_us, 'Wait', 5*T1, 'Quiet', true)
%
%   One measurement (velkora_measure) per pulse time, hard pulse, the other
%   inputs from p. The strongest line's value in each spectrum, at the bin
%   where it peaks highest, is taken along the phase all of them share: a
%   signed number that is positive up to 180 degrees and negative past it.
%   A least-squares fit of s = A*sin(90 degrees * t/pulse90_us) through
%   every point, not the largest sample, gives the 90 degree pulse. Put the
%   line on resonance first (velkora_find_resonance) and let the pulse
%   times reach past the 180 degree pulse: pulse90_us is then within a
%   few percent.
%
%   On a sample with a T1 each run starts from what the run before left:
%   give 'Wait' about 5*T1, and a repetition delay of as much if num_scans
%   is more than 1.
%
%   Inputs:
%     p               a struct of ExciteAcquire's inputs by name, as for
%                     velkora_measure; pulse_time is replaced by each of
%                     pulse_times_us, and shape must be 'hard' if given
%     pulse_times_us  three or more different pulse times, microseconds
%   Options: as velkora_measure: 'Wait' (seconds before each run, default
%   0), 'Timeout'; the runs themselves print nothing; unless 'Quiet', one
%   line per run and the result are printed.
%
%   Fields of r:
%     pulse_time_us  the pulse times, a column
%     signal         the line's signal for each, in counts of the spectrum
%                    divided by num_points (the scale of velkora_plot)
%     pulse90_us     the fitted 90 degree pulse, microseconds
%     pulse180_us    twice that
%     fit_amplitude  A of the fit, in the units of signal
%     measurements   the measurements, a struct array
%
%   Example: a 10 us 90 degree pulse, pulse times 1 to 30 us.
%     res = velkora_find_resonance();
%     r = velkora_nutation(struct('SF', res.SF, 'num_scans', 1), 1:30);
%     t = linspace(0, 30, 300);
%     plot(r.pulse_time_us, r.signal, 'o', t, r.fit_amplitude * sin(pi/2 * t / r.pulse90_us))
%
%   See also velkora_find_resonance, velkora_t1, velkora_measure.

  if nargin < 2
    error('velkora:badParameter', 'velkora_nutation needs p and the pulse times');
  end
  if isequal(p, [])
    p = struct();
  end
  if ~(isstruct(p) && isscalar(p))
    error('velkora:badParameter', 'p must be a struct of ExciteAcquire''s inputs by name');
  end
  if ~(isnumeric(pulse_times_us) && isreal(pulse_times_us) && isvector(pulse_times_us) && ...
       numel(unique(pulse_times_us)) >= 3 && all(isfinite(pulse_times_us)) && all(pulse_times_us > 0))
    error('velkora:badParameter', 'the pulse times must be three or more different positive numbers (us)');
  end
  if isfield(p, 'shape') && ~strcmpi(p.shape, 'hard')
    error('velkora:badParameter', 'a nutation series uses the hard pulse: p.shape must be ''hard''');
  end
  quiet = quiet_wanted(varargin);
  pulse_times_us = double(pulse_times_us(:));

  count = numel(pulse_times_us);
  runs = cell(count, 1);
  for k = 1:count
    q = p;
    q.pulse_time = pulse_times_us(k);
    q.shape = 'hard';
    runs{k} = velkora_measure(q, varargin{:}, 'Quiet', true);
    if ~quiet
      fprintf('nutation %d of %d: pulse %g us, peak %.4g\n', k, count, pulse_times_us(k), ...
              max(abs(runs{k}.spectrum)) / numel(runs{k}.fid));
    end
  end
  measurements = [runs{:}]';

  values = line_values(measurements);
  % All values lie on one line through 0 in the complex plane, the sign
  % telling the side of 180 degrees: its direction is half the angle of
  % the sum of squares, which the strong points dominate.
  signal = real(values * exp(-0.5i * angle(sum(values .^ 2))));
  [pulse90_us, amplitude] = fit_nutation(pulse_times_us, signal);
  if amplitude < 0
    signal = -signal;
    amplitude = -amplitude;
  end

  r = struct();
  r.pulse_time_us = pulse_times_us;
  r.signal = signal;
  r.pulse90_us = pulse90_us;
  r.pulse180_us = 2 * pulse90_us;
  r.fit_amplitude = amplitude;
  r.measurements = measurements;
  if ~quiet
    fprintf('90 degree pulse %.4g us, 180 degree pulse %.4g us\n', pulse90_us, 2 * pulse90_us);
  end
end

function values = line_values(measurements)
  % Each run's spectrum at the bin where the strongest line peaks highest.
  spectra = [measurements.spectrum];
  [~, bin] = max(max(abs(spectra), [], 2));
  values = spectra(bin, :).' / size(spectra, 1);
end

function [pulse90, amplitude] = fit_nutation(t, s)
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
  [~, amplitude] = residual(pulse90, t, s);
end

function [r, amplitude] = residual(pulse90, t, s)
  g = sin(pi / 2 * t / pulse90);
  amplitude = (g' * s) / max(g' * g, realmin);
  r = sum((s - amplitude * g) .^ 2);
end

function quiet = quiet_wanted(args)
  % The runs of a series are quiet; the series itself prints unless asked not to.
  quiet = false;
  for k = 1:2:numel(args) - 1
    if ischar(args{k}) && strcmpi(args{k}, 'Quiet')
      value = args{k + 1};
      if ~((isnumeric(value) || islogical(value)) && isscalar(value) && isreal(value))
        error('velkora:badParameter', 'option Quiet must be true or false');
      end
      quiet = value ~= 0;
    end
  end
end
