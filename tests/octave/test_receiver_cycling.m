% An imperfect receiver on the simulated board, seen through velkora_measure
% and velkora_process: the DC offset and the quadrature image that phase
% cycling must cancel, and a receiver phase that processing must phase
% away. The truths are set through VELKORA_SIM_ variables; expected values
% are worked out by hand below.
%
%   octave-cli test_receiver_cycling.m <module folder>
1;

% One line at +5 kHz from SF 21.3 MHz (T2 20 ms), noise 1000 counts per
% scan and channel, and the receiver's faults given as name-value pairs.
function simulate(varargin)
  simulate_sample('1e6', '77', varargin{:});
end

% The complex value at the bin nearest f_hz, less the mean of the bins two
% away on either side: a spike of one bin stands out, a smooth skirt of a
% line far away does not.
function value = spike_at(m, f_hz)
  [~, bin] = min(abs(m.f_hz - f_hz));
  value = m.spectrum(bin) - (m.spectrum(bin - 2) + m.spectrum(bin + 2)) / 2;
end

% The highest magnitude within 50 Hz of f_hz above the local baseline: a
% straight complex line through the bins 150 to 400 Hz away on either
% side, where the skirts of lines far away pass smoothly.
function height = peak_near(m, f_hz)
  distance = abs(m.f_hz - f_hz);
  near = distance < 50;
  beside = distance > 150 & distance < 400;
  baseline = [ones(nnz(beside), 1), m.f_hz(beside)] \ m.spectrum(beside);
  height = max(abs(m.spectrum(near) - [ones(nnz(near), 1), m.f_hz(near)] * baseline));
end

global FAILURES
FAILURES = {};
addpath(fullfile(fileparts(mfilename('fullpath')), 'support'));
arguments = argv();
addpath(arguments{1});
p = struct('num_points', 4096, 'num_scans', 1, 'repetition_delay', 0.01);
% Four scans in every case, so that the noise is the same: one run of four
% scans, two runs of two, four of one.
runs = {1, 4; 2, 2; 4, 1};

%% DC offset: a constant per scan lands in the 0 Hz bin, N*scans*dc high.
%% Two steps (0, 180) and four cancel it.
dc = [3000 -2000];
for k = 1:rows(runs)
  [cycle, scans] = runs{k, :};
  simulate('DC_COUNTS', sprintf('%d,%d', dc));
  q = p;
  q.num_scans = scans;
  m = velkora_measure(q, 'Quiet', true, 'Cycle', cycle);
  noise = velkora.spectrum.baseline_noise_rms(m.spectrum);
  % 1000 counts per scan and channel, 4 scans of 4096 points: 1000*sqrt(4*4096).
  check(abs(noise / 128000 - 1) < 0.1, 'Cycle %d: noise rms %g, expected 128000', cycle, noise);
  spike = abs(spike_at(m, 0)) / noise;
  if cycle == 1
    % 4 scans * 4096 points * |3000 - 2000i| = 5.9e7, some 460 sigma.
    check(spike > 50 && abs(abs(spike_at(m, 0)) / (4 * 4096 * abs(dc * [1; 1i])) - 1) < 0.05, ...
          'Cycle 1: DC spike of %.1f sigma', spike);
    % What cycling did not take away, velkora_process's DC correction does.
    s = velkora_process(m);
    check(abs(spike_at(s, 0)) / s.noise_rms < 5, 'processed: a DC spike of %.1f sigma is left', ...
          abs(spike_at(s, 0)) / s.noise_rms);
  else
    check(spike < 5, 'Cycle %d: a DC spike of %.1f sigma is left', cycle, spike);
  end
end

%% Quadrature imbalance 1.1, 6 degrees: an image at -5 kHz of relative size
%% |1 - g*e^(i*phi)| / |1 + g*e^(i*phi)|, by hand |-0.0940 - 0.1150i| /
%% |2.0940 + 0.1150i| = 0.1485 / 2.0972 = 0.0708. Two steps leave it (its
%% phase turns twice as fast as the line's), four cancel it.
expected_ratio = 0.0708;
for k = 1:rows(runs)
  [cycle, scans] = runs{k, :};
  simulate('IQ_IMBALANCE', '1.1,6');
  q = p;
  q.num_scans = scans;
  m = velkora_measure(q, 'Quiet', true, 'Cycle', cycle);
  noise = velkora.spectrum.baseline_noise_rms(m.spectrum);
  image = peak_near(m, -5000);
  ratio = image / peak_near(m, 5000);
  if cycle < 4
    check(image / noise > 50 && abs(ratio / expected_ratio - 1) < 0.05, ...
          'Cycle %d: image %.1f sigma at ratio %.4f, expected %.4f', cycle, image / noise, ...
          ratio, expected_ratio);
  else
    check(image / noise < 5, 'Cycle 4: an image of %.1f sigma is left', image / noise);
  end
end

%% A receiver phase of 40 degrees turns the whole FID by 40 degrees;
%% velkora_process phases both runs alike: absorptive, positive, equal.
simulate();
straight = velkora_measure(p, 'Quiet', true);
simulate('RX_PHASE_DEG', '40');
turned = velkora_measure(p, 'Quiet', true);
% Zero-filled 16 times, a bin lies within 0.4 Hz of the line's top (its
% half width is 8 Hz): there a phased line is within 3 degrees of real.
turn_deg = angle(sum(turned.fid .* conj(straight.fid))) * 180 / pi;
check(abs(turn_deg - 40) < 1, 'the FID is turned by %.2f degrees, not 40', turn_deg);
for m = {straight, turned}
  s = velkora_process(m{1}, 'ZeroFill', 65536);
  [height, at] = max(abs(s.spectrum));
  check(real(s.spectrum(at)) > 0.99 * height, ...
        'receiver phase: the line is not absorptive (real %.3g of %.3g)', real(s.spectrum(at)), height);
end
both = {velkora_process(straight, 'ZeroFill', 65536), velkora_process(turned, 'ZeroFill', 65536)};
line = abs(both{1}.f_hz - 5000) < 200;
difference = norm(real(both{2}.spectrum(line) - both{1}.spectrum(line))) / ...
             norm(real(both{1}.spectrum(line)));
check(difference < 0.02, 'phased with and without the receiver phase, the line differs by %.3g', ...
      difference);

%% A four-step cycle on resonance through an imbalanced receiver: the
%% image lies on the line and alternates with the step, which is no sign
%% of a sample that had not recovered (no T1: every run starts from
%% equilibrium, so no warning in any seed); with T1 300 ms and the runs
%% back to back at real time, run 2 starts from about
%% 1 - exp(-20/300) = 0.06 of equilibrium: the warning.
on_resonance = struct('SF', 21.305, 'num_points', 1024, 'num_scans', 2);
warned = {};
for seed = 1:4
  simulate_sample('1e9', sprintf('%d', seed), 'IQ_IMBALANCE', '1.04,3', 'RX_PHASE_DEG', '35');
  lastwarn('');
  velkora_measure(on_resonance, 'Quiet', true, 'Cycle', 4);
  [~, id] = lastwarn();
  if ~isempty(id)
    warned{end + 1} = sprintf('seed %d: %s', seed, id);
  end
end
check(isempty(warned), 'image on resonance, no T1: %s', strjoin(warned, ', '));
simulate_sample('1', '5', 'IQ_IMBALANCE', '1.04,3', 'RX_PHASE_DEG', '35', 'T1_MS', '300');
pause(1.6);  % 5 T1 of real time: the first run starts from equilibrium
lastwarn('');
velkora_measure(setfield(on_resonance, 'num_scans', 1), 'Quiet', true, 'Cycle', 4);
[~, id] = lastwarn();
check(strcmp(id, 'velkora:notRecovered'), 'T1 300 ms, no wait: warning "%s"', id);

finish_checks('receiver and cycling');
