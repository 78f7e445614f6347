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
           'velkora:noRecovery', 'show no recovery to fit'};
  lastwarn('', '');
  text = evalc('result = call();');
  warned = unique(known(cellfun(@(phrase) ~isempty(strfind(text, phrase)), known(:, 2)), 1))';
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
    check(same_warnings(warned, {'velkora:notRecovered'}) && r.signal_repeated < 0.5 * r.signal(1), ...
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

%% The noise of one scan and channel, from 8 summed scans at amplitude 0.
for noise = [1000 250]
  simulate('NOISE', num2str(noise));
  r = velkora_noise(struct(), 'Quiet', true);
  check(all(abs(r.per_scan_counts / noise - 1) < 0.03) && ...
        all(abs(r.std_counts / (noise * sqrt(8)) - 1) < 0.03), 'noise %g: %s per scan, %s summed', ...
        noise, mat2str(r.per_scan_counts, 4), mat2str(r.std_counts, 4));
  check(r.measurement.params.amplitude == 0, 'noise %g: amplitude %g', noise, ...
        r.measurement.params.amplitude);
end

finish_checks('calibration');
