% The calibrations on the simulated board, each against the truth set in
% its VELKORA_SIM_ variables: the resonance of lines on either side of SF,
% the 90 degree pulse for two B1 fields, T1 for two values, the noise for
% two levels; and the parameters each refuses before touching the board.
%
%   octave-cli test_velkora_calibration.m <module folder>
1;

function fail(varargin)
  global FAILURES
  FAILURES{end + 1} = sprintf(varargin{:});
end

function check(condition, varargin)
  if ~condition
    fail(varargin{:});
  end
end

% A fresh simulated sample: seeded, fast, the default one unless set here.
function simulate(varargin)
  for name = {'RESONANCE_MHZ', 'T1_MS', 'T2_MS', 'B1_90_US', 'SIGNAL', 'NOISE'}
    unsetenv(['VELKORA_SIM_' name{1}]);
  end
  setenv('VELKORA_SIM_SPEEDUP', '1e6');
  setenv('VELKORA_SIM_SEED', '99');
  for k = 1:2:numel(varargin)
    setenv(['VELKORA_SIM_' varargin{k}], varargin{k + 1});
  end
end

function identifier = error_of(call)
  identifier = '';
  try
    evalc('call();');
  catch err
    identifier = err.identifier;
  end
end

global FAILURES
FAILURES = {};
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
  r = velkora_find_resonance(struct('SW', lines{k, 2}), 'Quiet', true);
  bin_hz = lines{k, 2} * 1000 / 16384;
  check(abs(r.offset_hz - lines{k, 3}) < bin_hz / 10, 'line %s: %.4f Hz, truth %g', ...
        lines{k, 1}, r.offset_hz, lines{k, 3});
  check(abs(r.SF - (21.3 + lines{k, 3} / 1e6)) < bin_hz / 10 / 1e6, 'line %s: SF %.9f', ...
        lines{k, 1}, r.SF);
  check(r.measurement.params.SF == 21.3, 'line %s: the measurement', lines{k, 1});
end

%% The 90 degree pulse on resonance, on a sample with a T1 that the Wait
%% between runs lets recover: within 2 % of B1_90_US, and the signal
%% changes sign at 180 degrees.
for b1_90_us = [10 4.3]
  simulate('RESONANCE_MHZ', '21.3', 'B1_90_US', num2str(b1_90_us), 'T1_MS', '50');
  times_us = linspace(0.5, 2.7, 16) * b1_90_us;
  r = velkora_nutation(struct('num_points', 4096, 'num_scans', 1), times_us, ...
                       'Wait', 0.25, 'Quiet', true);
  check(abs(r.pulse90_us / b1_90_us - 1) < 0.02 && r.pulse180_us == 2 * r.pulse90_us, ...
        'B1 of %g us: 90 degree pulse %g us', b1_90_us, r.pulse90_us);
  expected_sign = sign(sin(pi / 2 * times_us' / b1_90_us));
  clear_of_zero = abs(sin(pi / 2 * times_us' / b1_90_us)) > 0.2;
  check(isequal(sign(r.signal(clear_of_zero)), expected_sign(clear_of_zero)), ...
        'B1 of %g us: signs of the signal %s', b1_90_us, mat2str(r.signal', 3));
  check(isequal(r.pulse_time_us, times_us') && numel(r.measurements) == 16 && ...
        r.measurements(5).params.pulse_time == times_us(5), 'B1 of %g us: the runs', b1_90_us);
end

%% T1 by saturation recovery, 90 degree pulse of 10 us: T2 of 2 ms dies
%% away inside the 20.48 ms acquisition of 1024 points at 50 kHz, and the
%% Wait of 5 T1 starts every run from equilibrium.
delays_s = [0 0.01 0.03 0.1 0.3 1];
for T1_ms = [50 300]
  simulate('RESONANCE_MHZ', '21.3', 'T2_MS', '2', 'T1_MS', num2str(T1_ms));
  r = velkora_t1(struct('num_points', 1024, 'num_scans', 4), delays_s, ...
                 'Wait', 5 * T1_ms / 1000, 'Quiet', true);
  check(abs(r.T1_s / (T1_ms / 1000) - 1) < 0.1, 'T1 of %g ms: %g s', T1_ms, r.T1_s);
  expected_time_s = 20e-6 + 20.48e-3 + delays_s';
  check(max(abs(r.recovery_time_s - expected_time_s)) < 1e-12, 'T1 of %g ms: recovery times %s', ...
        T1_ms, mat2str(r.recovery_time_s'));
  expected = 1 - exp(-expected_time_s / (T1_ms / 1000));
  check(max(abs(r.recovered - expected)) < 0.03, 'T1 of %g ms: recovered %s, expected %s', ...
        T1_ms, mat2str(r.recovered', 3), mat2str(expected', 3));
  check(numel(r.measurements) == 7 && r.measurements(1).params.num_scans == 1 && ...
        r.measurements(4).params.repetition_delay == delays_s(3), 'T1 of %g ms: the runs', T1_ms);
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

%% Refused before any run.
journal = [tempname() '.txt'];
setenv('VELKORA_SIM_JOURNAL', journal);
refusals = {@() velkora_t1(struct('num_scans', 1), [0 0.1]), 'one scan for T1';
            @() velkora_t1(struct(), [0.1 -1]), 'a negative delay';
            @() velkora_t1(struct()), 'no delays';
            @() velkora_nutation(struct('shape', 'sinc'), 1:10), 'a sinc nutation';
            @() velkora_nutation(struct(), [5 5 5]), 'one pulse time';
            @() velkora_nutation(struct(), [1 2 -3]), 'a negative pulse time';
            @() velkora_find_resonance(struct('num_scan', 3)), 'an unknown field'};
for k = 1:rows(refusals)
  identifier = error_of(refusals{k, 1});
  check(strcmp(identifier, 'velkora:badParameter'), '%s: %s', refusals{k, 2}, identifier);
end
check(~exist(journal, 'file'), 'refused calls reached the board');

if isempty(FAILURES)
  printf('all calibration checks passed\n');
else
  printf('%s\n', FAILURES{:});
  printf('%d calibration checks failed\n', numel(FAILURES));
  exit(1);
end
