function r = velkora_t1(p, delays_s, varargin)
%VELKORA_T1 Measure T1 by saturation recovery with the one-pulse experiment.
%   r = velkora_t1(p, delays_s)
%   r = velkora_t1(p, delays_s, 'Wait', 5*T1, 'Quiet', true)
%
%   p.pulse_time must be the 90 degree pulse (velkora_nutation) and
%   p.num_scans at least 2. One reference run of a single scan, then one
%   run of num_scans scans per repetition delay. The first scan of a run
%   starts from equilibrium; every later one from what the gap since the
%   pulse before let recover. With S1 and SN the spectrum's value at the
%   reference's strongest line, in the reference and in a run of the
%   series, the recovered fraction is
%     (SN/S1 - 1)/(num_scans - 1) = 1 - exp(-Trec/T1)
%   where Trec, from the end of one pulse to the next, is
%   trans_time + acquisition time + repetition delay. A least-squares fit
%   of that curve gives T1. It holds when T2 is short against Trec (the
%   signal of one scan has died away before the next pulse); shorten the
%   acquisition with num_points to reach small Trec.
%
%   Every run must start from equilibrium: on a real sample, and on the
%   simulated one with VELKORA_SIM_T1_MS, give 'Wait' about 5*T1 (seconds).
%
%   Inputs:
%     p         a struct of ExciteAcquire's inputs by name, as for
%               velkora_measure; repetition_delay is replaced by each delay
%     delays_s  the repetition delays, seconds, 0 or more
%   Options: as velkora_measure: 'Wait' (seconds before each run, default
%   0), 'Timeout'; the runs themselves print nothing; unless 'Quiet', one
%   line per run and the result are printed.
%
%   Fields of r:
%     repetition_delay_s  the delays, a column
%     recovery_time_s     Trec for each
%     recovered           the recovered fractions
%     T1_s                the fitted T1, seconds
%     measurements        the runs, the reference first, a struct array
%
%   Example: 90 degree pulse of 10 us, 1024 points at 50 kHz (20 ms).
%     p = struct('pulse_time', 10, 'num_points', 1024, 'num_scans', 4);
%     r = velkora_t1(p, [0 0.02 0.05 0.1 0.2 0.5 1], 'Wait', 1.5);
%     t = linspace(0, max(r.recovery_time_s), 200);
%     plot(r.recovery_time_s, r.recovered, 'o', t, 1 - exp(-t / r.T1_s))
%
%   See also velkora_nutation, velkora_measure.

  if nargin < 2
    error('velkora:badParameter', 'velkora_t1 needs p and the repetition delays');
  end
  if isequal(p, [])
    p = struct();
  end
  if ~(isstruct(p) && isscalar(p))
    error('velkora:badParameter', 'p must be a struct of ExciteAcquire''s inputs by name');
  end
  if ~(isnumeric(delays_s) && isreal(delays_s) && isvector(delays_s) && ...
       all(isfinite(delays_s)) && all(delays_s >= 0))
    error('velkora:badParameter', 'the repetition delays must be finite numbers of seconds, 0 or more');
  end
  num_scans = 8;
  if isfield(p, 'num_scans') && isnumeric(p.num_scans) && isscalar(p.num_scans)
    num_scans = fix(double(p.num_scans));
  end
  if ~(num_scans >= 2)
    error('velkora:badParameter', ['saturation recovery needs p.num_scans of 2 or more: ' ...
          'the scans after the first recover']);
  end
  quiet = quiet_wanted(varargin);
  delays_s = double(delays_s(:));

  reference = p;
  reference.num_scans = 1;
  runs = cell(numel(delays_s) + 1, 1);
  runs{1} = velkora_measure(reference, varargin{:}, 'Quiet', true);
  for k = 1:numel(delays_s)
    q = p;
    q.repetition_delay = delays_s(k);
    runs{k + 1} = velkora_measure(q, varargin{:}, 'Quiet', true);
    if ~quiet
      fprintf('T1 series %d of %d: repetition delay %g s\n', k, numel(delays_s), delays_s(k));
    end
  end
  measurements = [runs{:}]';

  % The strongest line of the reference, read at its peak bin in every run.
  [~, bin] = max(abs(measurements(1).spectrum));
  single_scan = measurements(1).spectrum(bin);
  sums = arrayfun(@(m) m.spectrum(bin), measurements(2:end));
  recovered = (real(sums / single_scan) - 1) / (num_scans - 1);
  recovery_time_s = arrayfun(@(m) 1e-6 * m.params.trans_time + 1e-3 * m.acq_time_ms + ...
                                  m.params.repetition_delay, measurements(2:end));

  r = struct();
  r.repetition_delay_s = delays_s;
  r.recovery_time_s = recovery_time_s;
  r.recovered = recovered;
  r.T1_s = fit_recovery(recovery_time_s, recovered);
  r.measurements = measurements;
  if ~quiet
    fprintf('T1 = %.4g s\n', r.T1_s);
  end
end

function T1 = fit_recovery(t, recovered)
  % One parameter: a grid over a wide span of log T1 finds the valley, a
  % bounded search between the grid's neighbours its floor.
  misfit = @(log_T1) sum((recovered - (1 - exp(-t / exp(log_T1)))) .^ 2);
  candidates = linspace(log(min(t) / 100), log(max(t) * 100), 1000);
  values = arrayfun(misfit, candidates);
  [~, best] = min(values);
  low = candidates(max(1, best - 1));
  high = candidates(min(numel(candidates), best + 1));
  T1 = exp(fminbnd(misfit, low, high, optimset('TolX', 1e-9)));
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
