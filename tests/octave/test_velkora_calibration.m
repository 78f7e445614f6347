% The calibrations on the simulated board, each against the truth set in
% its VELKORA_SIM_ variables: the resonance of lines on either side of SF
% and its snr, the 90 degree pulse for two B1 fields, T1 for two values,
% the uncertainties of both on seeded noise, the noise for two levels;
% each warning shown firing and not firing.
%
%   octave-cli test_velkora_calibration.m <module folder>
1;

% A fresh simulated sample: seeded, fast, the default one unless set here.
function simulate(varargin)
  simulate_sample('1e6', '99', varargin{:});
end

% Calls call() and returns its result and the warnings it gave, known by
% their text (Octave prints no identifier); the last one's identifier must
% be among them.
function [result, warned] = run_capturing(call)
  known = {'velkora:weakLine', 'may be noise';
           'velkora:weakLine', 'no run holds a line';
           'velkora:edgeLine', 'outer tenth of the band';
           'velkora:notRecovered', 'had not recovered between runs';
           'velkora:transverseResidual', 'left at the end of the acquisition window';
           'velkora:noRecovery', 'show no recovery to fit';
           'velkora:poorFit', 'scatter about the fit'};
  lastwarn('', '');
  text = evalc('result = call();');
  warned = unique(known(cellfun(@(phrase) ~isempty(strfind(text, phrase)), known(:, 2)), 1))';
  % A warning none of ours (a solver's own) is a fault of its own.
  for line = regexp(text, 'warning: (?!called from)[^\n]*', 'match')
    if ~any(cellfun(@(phrase) ~isempty(strfind(line{1}, phrase)), known(:, 2)))
      warned{end + 1} = ['unknown ' line{1}];
    end
  end
  [~, last] = lastwarn();
  if ~isempty(last) && ~any(strcmp(last, warned))
    warned{end + 1} = ['unknown ' last];
  end
end

function same = same_warnings(warned, expected)
  same = isequal(sort(warned(:))', sort(expected(:))');
end

function text = names(warned)
  text = ['{' strjoin(warned, ', ') '}'];
end

% The magnetisation (x, y, z) a hard pulse of phase 0 and t_us leaves from
% equilibrium, by the Bloch equations of the simulated board: a turn about
% (w1, 0, dw), w1 a quarter turn per b1_90_us, dw the offset; dM/dt = W x M.
function M = after_hard_pulse(t_us, b1_90_us, offset_hz)
  w1 = pi / 2 / b1_90_us;
  dw = 2 * pi * offset_hz * 1e-6;
  W = [0 -dw 0; dw 0 -w1; 0 w1 0];
  M = expm(W * t_us) * [0; 0; 1];
end

% The signal -y + i*x a hard pulse of t_us leaves over a sample whose B1
% is Gaussian about its mean of relative sd rho: after_hard_pulse for
% each part's 90 degree pulse b1_90_us/c, averaged over c on a dense grid
% (trapezoid, out to 6 sd).
function g = spread_signal(t_us, b1_90_us, offset_hz, rho)
  c = 1 + rho * linspace(-6, 6, 241);
  w = exp(-((c - 1) / rho) .^ 2 / 2);
  w = w / sum(w);
  g = 0;
  for j = 1:numel(c)
    M = after_hard_pulse(t_us, b1_90_us / c(j), offset_hz);
    g = g + w(j) * (-M(2) + 1i * M(1));
  end
end

% Of repeated estimates x with standard errors sd of a truth: the largest
% relative error, how many lie within 2 of their standard errors, and the
% mean standard error over the scatter of the estimates.
function [worst, covered, ratio] = spread(x, sd, truth)
  worst = max(abs(x / truth - 1));
  covered = sum(abs(x - truth) < 2 * sd);
  ratio = mean(sd) / std(x);
end

% The receiver's flaws the demo uses.
function settings = receiver_flaws()
  settings = {'RX_PHASE_DEG', '35', 'DC_COUNTS', '400,-250', 'IQ_IMBALANCE', '1.04,3', ...
              'RINGDOWN', '5e5:15'};
end

global FAILURES
FAILURES = {};
addpath(fullfile(fileparts(mfilename('fullpath')), 'support'));
arguments = argv();
addpath(arguments{1});

%% The strongest line, between the bins: a tenth of a bin at most off.
% Lines as MHz[:amplitude[:T2 ms]]; SF 21.3 MHz unless given. A bin is the
% width over 16384 points: 50 kHz -> 3.05 Hz, 10 kHz -> 0.61 Hz.
lines = {'21.305', 50, 5000;
         '21.2967893', 50, -3210.7;
         '21.3001373', 50, 137.3;
         '21.2876544', 50, -12345.6;
         '21.3180004', 50, 18000.4;
         '21.2979:1:3000', 10, -2100;             % undecayed at the window's end
         '21.30512:1:6,21.30431:0.45:5', 50, 5120}; % a broad weaker line 810 Hz away
for k = 1:rows(lines)
  simulate('RESONANCE_MHZ', lines{k, 1});
  [r, warned] = run_capturing(@() velkora_find_resonance(struct('SW', lines{k, 2}), 'Quiet', true));
  bin_hz = lines{k, 2} * 1000 / 16384;
  check(isempty(warned), 'line %s: warnings %s', lines{k, 1}, names(warned));
  check(abs(r.offset_hz - lines{k, 3}) < bin_hz / 10, 'line %s: %.4f Hz, truth %g', ...
        lines{k, 1}, r.offset_hz, lines{k, 3});
  check(abs(r.SF - (21.3 + lines{k, 3} / 1e6)) < bin_hz / 10 / 1e6, 'line %s: SF %.9f', ...
        lines{k, 1}, r.SF);
  check(r.measurement.params.SF == 21.3, 'line %s: the measurement', lines{k, 1});
end

%% snr: a line on a bin (1600 bins of 50000/16384 Hz: +4882.8125 Hz) of
%% T2 20 ms, one scan. By hand: its height is SIGNAL times the sum of
%% e^(-k/(T2*SW)) over 16384 points, 1/(1 - e^-0.001) = 1000.5; the rms
%% noise of the spectrum's real part NOISE*sqrt(16384) = 128000; so SIGNAL
%% 6400 stands at 6400*1000.5/256000 = 25.0, above 20: no weakLine. Noise
%% alone (SIGNAL 0) has its highest bin at about sqrt(2*ln 16384) = 4.4
%% times the rms noise: an snr near 2.2, and weakLine.
snr_cases = {'6400', 25.0, {};
             '0', 2.2, {'velkora:weakLine'}};
for k = 1:rows(snr_cases)
  simulate('RESONANCE_MHZ', '21.3048828125', 'SIGNAL', snr_cases{k, 1});
  [r, warned] = run_capturing(@() velkora_find_resonance(struct('num_scans', 1), 'Quiet', true));
  check(abs(r.snr / snr_cases{k, 2} - 1) < 0.25 && same_warnings(warned, snr_cases{k, 3}), ...
        'SIGNAL %s: snr %.3g, expected about %g; warnings %s', snr_cases{k, 1}, r.snr, ...
        snr_cases{k, 2}, names(warned));
end

%% The strongest line on a real receiver (phase 35 degrees, DC offset,
%% quadrature imbalance, ring-down: the demo's) and among many lines, the
%% usual experiment of 8 scans. DC and ring-down are never the line: a
%% line 300 Hz off SF comes within 0.3 Hz; an empty band (SIGNAL 0) with
%% the DC offset and the ring-down reads as noise, snr below 5, weakLine.
%% Ten lines across the band: the strongest (T2 20 ms at +7345.6 Hz) comes
%% within a tenth of a bin, at the snr worked out by hand: SIGNAL*8 times
%% what the 10 us pulse leaves transverse at its offset (the rotation
%% above) times sum(exp(-k/(T2*SW))) = 1000.5, over 2*NOISE*sqrt(8*16384).
weaker = '21.282:0.6:10,21.286:0.6:10,21.291:0.6:10,21.295:0.6:10,21.2985:0.6:10,';
weaker = [weaker '21.3025:0.6:10,21.311:0.6:10,21.315:0.6:10,21.3185:0.6:10'];
M = after_hard_pulse(10, 10, 7345.6);
many_snr = 1e5 * 8 * hypot(M(1), M(2)) * 1000.5 / (2 * 1000 * sqrt(8 * 16384));
flaws = receiver_flaws();
receivers = {'21.3003', flaws, 300, 0.3, NaN, {};
             '21.3003', [flaws, {'SIGNAL', '0'}], NaN, NaN, 5, {'velkora:weakLine'};
             ['21.3073456,' weaker], {}, 7345.6, 0.305, many_snr, {}};
for k = 1:rows(receivers)
  simulate('RESONANCE_MHZ', receivers{k, 1}, receivers{k, 2}{:});
  [r, warned] = run_capturing(@() velkora_find_resonance(struct(), 'Quiet', true));
  label = sprintf('%s, %d settings', receivers{k, 1}(1:7), numel(receivers{k, 2}) / 2);
  check(same_warnings(warned, receivers{k, 6}), '%s: warnings %s', label, names(warned));
  if isnan(receivers{k, 3})
    check(r.snr < receivers{k, 5} && isnan(r.offset_sd_hz), '%s: snr %.3g, a line at %g Hz', ...
          label, r.snr, r.offset_hz);
  else
    check(abs(r.offset_hz - receivers{k, 3}) < receivers{k, 4} && r.offset_sd_hz < 0.05, ...
          '%s: %.4f +- %.4f Hz, truth %g', label, r.offset_hz, r.offset_sd_hz, receivers{k, 3});
  end
  if ~isnan(receivers{k, 3}) && ~isnan(receivers{k, 5})
    check(abs(r.snr / receivers{k, 5} - 1) < 0.05, '%s: snr %.4g, by hand %.4g', label, r.snr, ...
          receivers{k, 5});
  end
end

%% edgeLine beyond 0.4 SW on either side. At SW 9 kHz (75 MHz / 8333 =
%% 9000.36 Hz) the line 5 kHz above SF lies in the receiver's transition
%% band and folds in at 5000 - 9000.36 = -4000.36 Hz.
edges = {9, '21.305', -4000.36, {'velkora:edgeLine'};
         50, '21.3195', 19500, {};
         50, '21.3205', 20500, {'velkora:edgeLine'};
         50, '21.2795', -20500, {'velkora:edgeLine'}};
for k = 1:rows(edges)
  simulate('RESONANCE_MHZ', edges{k, 2});
  [r, warned] = run_capturing(@() velkora_find_resonance(struct('SW', edges{k, 1}), 'Quiet', true));
  check(abs(r.offset_hz - edges{k, 3}) < 1 && same_warnings(warned, edges{k, 4}), ...
        'line %s at SW %g: %.2f Hz, warnings %s', edges{k, 2}, edges{k, 1}, r.offset_hz, names(warned));
end

%% The 90 degree pulse on resonance, on a sample with a T1 that the Wait
%% between runs lets recover: within 2 % of B1_90_US and of its standard
%% error, no warning, and the signal changes sign at 180 degrees.
for b1_90_us = [10 4.3]
  simulate('RESONANCE_MHZ', '21.3', 'B1_90_US', num2str(b1_90_us), 'T1_MS', '50');
  times_us = linspace(0.5, 2.7, 16) * b1_90_us;
  [r, warned] = run_capturing(@() velkora_nutation(struct('num_points', 4096, 'num_scans', 1), ...
                                                   times_us, 'Wait', 0.25, 'Quiet', true));
  check(abs(r.pulse90_us / b1_90_us - 1) < 0.02 && isempty(warned), ...
        'B1 of %g us: 90 degree pulse %g us, warnings %s', b1_90_us, r.pulse90_us, names(warned));
  expected_sign = sign(sin(pi / 2 * times_us' / b1_90_us));
  clear_of_zero = abs(sin(pi / 2 * times_us' / b1_90_us)) > 0.2;
  check(isequal(sign(r.signal(clear_of_zero)), expected_sign(clear_of_zero)), ...
        'B1 of %g us: signs of the signal %s', b1_90_us, mat2str(r.signal', 3));
  check(isequal(r.pulse_time_us, times_us') && numel(r.measurements) == 16 && ...
        r.measurements(5).params.pulse_time == times_us(5) && ...
        r.repeat.params.pulse_time == times_us(1), 'B1 of %g us: the runs', b1_90_us);
end

%% A nutation series over a B1 spread of 12 %, 1.5 kHz off resonance, made
%% here (spread_signal) with noise of 1 % of the signal: the fit finds the
%% spread within 3 of its standard errors, and the pulse of the most
%% signal (found here by a search on spread_signal) within 0.5 % and 3 of
%% its standard errors, over three seeds.
times_us = (1:32)';
truth = arrayfun(@(t) spread_signal(t, 10, 1500, 0.12), times_us);
best_truth = fminbnd(@(t) -abs(spread_signal(t, 10, 1500, 0.12)), 7, 12, optimset('TolX', 1e-6));
for seed = 1:3
  randn('state', seed);
  values = 8e5 * exp(2i) * truth + 8000 * complex(randn(32, 1), randn(32, 1));
  noise = 8000 * ones(32, 1);
  uniform = velkora.series.fit_scaled_curve(values, noise, ...
                @(p90) velkora.series.nutation_signal(times_us, p90, 1500), [0.5, 320]);
  fit = velkora.series.fit_nutation_spread(values, noise, times_us, 1500, uniform);
  check(~fit.uniform && abs(fit.spread - 0.12) < 3 * fit.spread_sd && ...
        abs(fit.best_us / best_truth - 1) < 5e-3 && abs(fit.best_us - best_truth) < 3 * fit.best_sd_us, ...
        'seed %d, B1 spread 0.12: spread %.4f +- %.4f, best pulse %.4f +- %.4f us, truth %.4f', ...
        seed, fit.spread, fit.spread_sd, fit.best_us, fit.best_sd_us, best_truth);
end

%% A probe whose B1 is not uniform on the simulated board (B1_SPREAD 0.1,
%% on resonance): on resonance the mean signal is sin(theta)*exp(-(0.1 *
%% theta)^2/2), whose top (found here by a search) lies at 9.901 us, not at
%% 10. pulse90_us is that pulse within 0.5 % and 3 of its standard errors,
%% the spread reported within 3 of its own; no warning. Three seeds.
angle_of = @(t) pi / 2 * t / 10;
best_truth = fminbnd(@(t) -sin(angle_of(t)) .* exp(-(0.1 * angle_of(t)) .^ 2 / 2), 7, 12, ...
                     optimset('TolX', 1e-8));
for seed = 1:3
  simulate('RESONANCE_MHZ', '21.3', 'B1_SPREAD', '0.1', 'SEED', num2str(seed));
  [r, warned] = run_capturing(@() velkora_nutation(struct('num_points', 4096, 'num_scans', 1), ...
                                                   1:2:39, 'Quiet', true));
  check(isempty(warned) && abs(r.pulse90_us / best_truth - 1) < 5e-3 && ...
        abs(r.pulse90_us - best_truth) < 3 * r.pulse90_sd_us && ...
        abs(r.b1_spread - 0.1) < 3 * r.b1_spread_sd, ['seed %d, B1_SPREAD 0.1: 90 degree pulse ' ...
        '%.4f +- %.4f us for %.4f, spread %.4f +- %.4f, warnings %s'], seed, r.pulse90_us, ...
        r.pulse90_sd_us, best_truth, r.b1_spread, r.b1_spread_sd, names(warned));
end

%% Standard errors that hold the truth: on seeded noisy runs (a tenth of
%% the usual signal) the truth lies within 4 of them, and they are small
%% enough to say something.
for seed = 1:4
  simulate('RESONANCE_MHZ', '21.3', 'SIGNAL', '10000', 'SEED', num2str(seed));
  r = velkora_nutation(struct('num_points', 1024, 'num_scans', 1), 1:2:27, 'Quiet', true);
  check(abs(r.pulse90_us - 10) < 4 * r.pulse90_sd_us && r.pulse90_sd_us < 0.2, ...
        'seed %d: 90 degree pulse %.4f +- %.4f us, truth 10', seed, r.pulse90_us, r.pulse90_sd_us);
  simulate('RESONANCE_MHZ', '21.3', 'T2_MS', '2', 'T1_MS', '100', 'NOISE', '4000', ...
           'SEED', num2str(seed));
  r = velkora_t1(struct('num_points', 1024, 'num_scans', 4), [0 0.02 0.05 0.1 0.2 0.4], ...
                 'Wait', 0.5, 'Quiet', true);
  check(abs(r.T1_s - 0.1) < 4 * r.T1_sd_s && r.T1_sd_s < 0.01, ...
        'seed %d: T1 %.4f +- %.4f s, truth 0.1', seed, r.T1_s, r.T1_sd_s);
end

%% On resonance on the demo's receiver, with the settings a user starts
%% from (16384 points, 8 scans, 20 us transient time), over 10 seeds: the
%% 90 degree pulse within 0.1 % of B1_90_US, the truth within 2 standard
%% errors in at least 8 series of 10, the standard errors within a factor
%% 2 of the scatter of the estimates; no warning.
pulse90_us = zeros(10, 1);
pulse90_sd_us = zeros(10, 1);
warned = {};
for seed = 1:10
  simulate('RESONANCE_MHZ', '21.305', 'B1_90_US', '12.3', 'SEED', num2str(seed), ...
           flaws{:});
  [r, warned_now] = run_capturing(@() velkora_nutation(struct('SF', 21.305), 2:3:38, 'Quiet', true));
  warned = [warned, warned_now];
  pulse90_us(seed) = r.pulse90_us;
  pulse90_sd_us(seed) = r.pulse90_sd_us;
end
[worst, covered, ratio] = spread(pulse90_us, pulse90_sd_us, 12.3);
check(worst < 1e-3 && covered >= 8 && ratio > 0.5 && ratio < 2 && isempty(warned), ...
      ['90 degree pulse on the demo''s receiver: worst %.2g of the truth, %d of 10 within 2 SE, ' ...
       'SE/scatter %.2f, warnings %s: %s'], worst, covered, ratio, names(warned), ...
      mat2str([pulse90_us pulse90_sd_us], 6));

%% The same with a T1 of 420 ms and the usual repetition delay of 0.1 s:
%% the scans after the first start from what the one before left, so the
%% signals follow no sine: velkora:poorFit says so, and the widened
%% standard error still holds the truth.
simulate('RESONANCE_MHZ', '21.305', 'B1_90_US', '12.3', 'T1_MS', '420', flaws{:});
[r, warned] = run_capturing(@() velkora_nutation(struct('SF', 21.305), 2:3:38, 'Wait', 2.1, ...
                                                 'Quiet', true));
check(same_warnings(warned, {'velkora:poorFit'}) && abs(r.pulse90_us - 12.3) < 2 * r.pulse90_sd_us, ...
      'nutation, scans 0.1 s apart on T1 420 ms: %.4f +- %.4f us, warnings %s', r.pulse90_us, ...
      r.pulse90_sd_us, names(warned));

%% No line at all (SIGNAL 0) on the demo's receiver: its DC offset and
%% ring-down are no line to follow: velkora:weakLine, and NaN.
simulate('SIGNAL', '0', flaws{:});
[r, warned] = run_capturing(@() velkora_nutation(struct('num_points', 1024), 2:3:38, 'Quiet', true));
check(same_warnings(warned, {'velkora:weakLine'}) && isnan(r.pulse90_us) && isnan(r.pulse90_sd_us) && ...
      all(isnan(r.signal)), 'nutation on an empty band: %g us, warnings %s', r.pulse90_us, ...
      names(warned));

%% Off resonance, among several lines: the strongest, 3 kHz above SF,
%% turns about a tilted field (B1 of a quarter turn per 12.3 us, 20.3
%% kHz): a sine of 12.3 us would be 1 % off. The pulse within 0.1 %, the
%% line's signal of a 90 degree pulse at the end of the pulse, SIGNAL*8,
%% and every run's signal what the rotation above leaves along -y.
simulate('RESONANCE_MHZ', '21.303:1:20,21.2912:0.5:10,21.3151:0.4:10,21.2985:0.3:5', ...
         'B1_90_US', '12.3');
times_us = (1:3:37)';
[r, warned] = run_capturing(@() velkora_nutation(struct(), times_us, 'Quiet', true));
expected = zeros(size(times_us));
for k = 1:numel(times_us)
  M = after_hard_pulse(times_us(k), 12.3, 3000);
  expected(k) = -M(2) * 1e5 * 8;
end
check(isempty(warned) && abs(r.pulse90_us / 12.3 - 1) < 1e-3 && abs(r.offset_hz - 3000) < 0.1 && ...
      abs(r.fit_amplitude / 8e5 - 1) < 2e-3, ['3 kHz off: 90 degree pulse %.4f us, line %.2f Hz, ' ...
      'amplitude %.0f, warnings %s'], r.pulse90_us, r.offset_hz, r.fit_amplitude, names(warned));
check(max(abs(r.signal - expected)) < 2e-3 * 8e5 && all(r.signal_sd > 0 & r.signal_sd < 500), ...
      '3 kHz off: signals %s, expected %s', mat2str(r.signal', 5), mat2str(expected', 5));

%% A series without 'Wait' at a speed-up of 2, where the few ms between
%% runs (a few hundred on a busy machine) are far from a T1 of 2 s: the
%% first run repeated at the end reads less, and velkora:notRecovered says
%% so. With 'Wait' of 6 T1 on a T1 of 200 ms it does not, and the 90
%% degree pulse comes out right.
p = struct('num_points', 256, 'num_scans', 1, 'repetition_delay', 0);
for wait_s = [0 1.2]
  T1_ms = 2000 - 1800 * (wait_s > 0);
  simulate('SPEEDUP', '2', 'RESONANCE_MHZ', '21.3', 'T1_MS', num2str(T1_ms), 'T2_MS', '2');
  [r, warned] = run_capturing(@() velkora_nutation(p, [4 8 12 16 20 24], 'Wait', wait_s, ...
                                                   'Quiet', true));
  if wait_s == 0
    check(same_warnings(warned, {'velkora:notRecovered', 'velkora:poorFit'}) && ...
          r.signal_repeated < 0.5 * r.signal(1), ...
          'nutation without Wait: %s, first %g, again %g', names(warned), r.signal(1), ...
          r.signal_repeated);
  else
    check(isempty(warned) && abs(r.pulse90_us / 10 - 1) < 0.02, ...
          'nutation with Wait: %s, 90 degree pulse %g us', names(warned), r.pulse90_us);
  end
end
simulate('SPEEDUP', '2', 'RESONANCE_MHZ', '21.3', 'T1_MS', '2000', 'T2_MS', '2');
[r, warned] = run_capturing(@() velkora_t1(struct('num_points', 1024, 'num_scans', 2), ...
                                           [0 0.01 0.02], 'Quiet', true));
check(any(strcmp(warned, 'velkora:notRecovered')) && ...
      abs(r.reference_repeated) < 0.5 * abs(r.reference), ...
      'T1 without Wait: %s, reference %g, again %g', names(warned), abs(r.reference), ...
      abs(r.reference_repeated));

%% T1 by saturation recovery, 90 degree pulse of 10 us: T2 of 2 ms dies
%% away inside the 20.48 ms acquisition of 1024 points at 50 kHz, and the
%% Wait of 5 T1 starts every run from equilibrium: no warning.
delays_s = [0 0.01 0.03 0.1 0.3 1];
for T1_ms = [50 300]
  simulate('RESONANCE_MHZ', '21.3', 'T2_MS', '2', 'T1_MS', num2str(T1_ms));
  [r, warned] = run_capturing(@() velkora_t1(struct('num_points', 1024, 'num_scans', 4), ...
                                             delays_s, 'Wait', 5 * T1_ms / 1000, 'Quiet', true));
  check(abs(r.T1_s / (T1_ms / 1000) - 1) < 0.1 && isempty(warned), 'T1 of %g ms: %g s, warnings %s', ...
        T1_ms, r.T1_s, names(warned));
  expected_time_s = 20e-6 + 20.48e-3 + delays_s';
  check(max(abs(r.recovery_time_s - expected_time_s)) < 1e-12, 'T1 of %g ms: recovery times %s', ...
        T1_ms, mat2str(r.recovery_time_s'));
  expected = 1 - exp(-expected_time_s / (T1_ms / 1000));
  check(max(abs(r.recovered - expected)) < 0.03, 'T1 of %g ms: recovered %s, expected %s', ...
        T1_ms, mat2str(r.recovered', 3), mat2str(expected', 3));
  check(numel(r.measurements) == 7 && r.measurements(1).params.num_scans == 1 && ...
        r.measurements(4).params.repetition_delay == delays_s(3) && ...
        r.repeat.params.num_scans == 1, 'T1 of %g ms: the runs', T1_ms);
end

%% T1 on the demo's receiver, two lines, over 10 seeds of a small series
%% (1024 points, T2 2 ms, 4 scans, NOISE 300): within 0.5 % of T1_MS, the truth
%% within 2 standard errors in at least 8 of 10, the standard errors within
%% a factor 2 of the scatter; no warning. Then once with the settings a user starts
%% from (16384 points, the 327 ms window, 8 scans, T2 20 ms, T1 420 ms):
%% within 0.5 % and 3 standard errors.
T1_s = zeros(10, 1);
T1_sd_s = zeros(10, 1);
warned = {};
for seed = 1:10
  simulate('RESONANCE_MHZ', '21.3:1:2,21.3052:0.6:3', 'T1_MS', '100', 'NOISE', '300', ...
           'SEED', num2str(seed), flaws{:});
  [r, warned_now] = run_capturing(@() velkora_t1(struct('num_points', 1024, 'num_scans', 4), ...
                                                 [0 0.02 0.05 0.1 0.2 0.4], 'Wait', 0.5, 'Quiet', true));
  warned = [warned, warned_now];
  T1_s(seed) = r.T1_s;
  T1_sd_s(seed) = r.T1_sd_s;
end
[worst, covered, ratio] = spread(T1_s, T1_sd_s, 0.1);
check(worst < 5e-3 && covered >= 8 && ratio > 0.5 && ratio < 2 && isempty(warned), ...
      ['T1 on the demo''s receiver: worst %.2g of the truth, %d of 10 within 2 SE, SE/scatter ' ...
       '%.2f, warnings %s: %s'], worst, covered, ratio, names(warned), mat2str([T1_s T1_sd_s], 5));
simulate('RESONANCE_MHZ', '21.305', 'T1_MS', '420', 'B1_90_US', '12.3', flaws{:});
[r, warned] = run_capturing(@() velkora_t1(struct('SF', 21.305, 'pulse_time', 12.3), ...
                                           [0 0.1 0.3 0.6 1.2], 'Wait', 2.1, 'Quiet', true));
check(isempty(warned) && abs(r.T1_s / 0.42 - 1) < 5e-3 && abs(r.T1_s - 0.42) < 3 * r.T1_sd_s, ...
      'T1 with the usual settings: %.5f +- %.5f s, truth 0.42, warnings %s', r.T1_s, r.T1_sd_s, ...
      names(warned));

%% What the fit cannot hold. T2 of 20 ms in a window of 20.48 ms leaves
%% e^-1 = 37 % of the signal at its end: velkora:transverseResidual (a T2
%% of 2 ms leaves e^-10, above: none). No T1 (every scan starts afresh,
%% every fraction 1) and an infinite one (nothing recovers, every fraction
%% 0: a T1 of 1000 s, which the pauses between runs at a speed-up of 1e9
%% still let recover): T1 is NaN and velkora:noRecovery says so. An
%% infinite T1 after the runs before, which left it saturated: no run holds
%% a line, and velkora:weakLine says so.
unfit = {'20', '300', 'velkora:transverseResidual', false;
         '2', '', 'velkora:noRecovery', true;
         '2', '1e6', 'velkora:noRecovery', true;
         '2', 'inf', 'velkora:weakLine', true};
for k = 1:rows(unfit)
  simulate('RESONANCE_MHZ', '21.3', 'T2_MS', unfit{k, 1}, 'T1_MS', unfit{k, 2});
  [r, warned] = run_capturing(@() velkora_t1(struct('num_points', 1024, 'num_scans', 4), ...
                                             delays_s, 'Wait', 1.5, 'Quiet', true));
  check(any(strcmp(warned, unfit{k, 3})) && isnan(r.T1_s) == unfit{k, 4}, ...
        'T2 %s ms, T1 "%s" ms: T1 %g s, warnings %s', unfit{k, 1:2}, r.T1_s, names(warned));
end

%% The noise of one scan and channel, from 8 summed scans at amplitude 0,
%% with no DC offset and with one of (400, -250) counts a scan, which the
%% model's constant takes: 8 times it, within 4 of its standard errors,
%% NOISE*sqrt(8/16384) = 22 counts at NOISE 1000.
dc_settings = {'', '400,-250'};
noises = [1000 250];
for k = 1:2
  noise = noises(k);
  simulate('NOISE', num2str(noise), 'DC_COUNTS', dc_settings{k});
  r = velkora_noise(struct(), 'Quiet', true);
  check(all(abs(r.per_scan_counts / noise - 1) < 0.03) && ...
        all(abs(r.std_counts / (noise * sqrt(8)) - 1) < 0.03), 'noise %g: %s per scan, %s summed', ...
        noise, mat2str(r.per_scan_counts, 4), mat2str(r.std_counts, 4));
  dc = [3200 -2000] * (k == 2);
  check(all(abs(r.dc_counts - dc) < 4 * noise * sqrt(8 / 16384)), 'noise %g: DC %s, truth %s', ...
        noise, mat2str(r.dc_counts, 5), mat2str(dc));
  check(r.measurement.params.amplitude == 0, 'noise %g: amplitude %g', noise, ...
        r.measurement.params.amplitude);
end

finish_checks('calibration');
