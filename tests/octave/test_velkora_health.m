% velkora_health on the simulated board: every figure against the
% receiver's settings, with the truths worked out here from the board's
% manual (platform/board/README.md); a clean receiver and its clock at
% real time; a clock 0.5 % slow; a sample left in the probe; the picture;
% the bad inputs, refused before the board.
%
%   octave-cli test_velkora_health.m <module folder>
1;

function near(value, truth, tolerance, what)
  check(abs(value - truth) <= tolerance, '%s: %.6g, expected %.6g +- %.3g', what, value, truth, ...
        tolerance);
end

% A receiver's image over its line, |1 - g e^(i phi)| / |1 + g e^(i phi)|
% (the manual's Quadrature imbalance), in dB of rejection.
function db = rejection_db(gain, phase_deg)
  z = gain * (cos(phase_deg * pi / 180) + 1i * sin(phase_deg * pi / 180));
  db = -20 * log10(abs(1 - z) / abs(1 + z));
end

function found = any_match(texts, pattern)
  found = any(~cellfun(@isempty, regexp(texts, pattern, 'once')));
end

global FAILURES
FAILURES = {};
addpath(fullfile(fileparts(mfilename('fullpath')), 'support'));
arguments = argv();
module_folder = arguments{1};
addpath(module_folder);
picture_folder = tempname();
mkdir(picture_folder);
setenv('VELKORA_SIM_JOURNAL', [tempname() '.txt']);

%% Bad inputs: refused with velkora:badParameter before any kx_ call.
simulate_sample('1e9', '1', 'SIGNAL', '0');
bad = {{struct(), 42}, 'a file that is a number';
       {struct(), ''}, 'an empty file name';
       {struct(), 'Quiet'}, 'Quiet without its value';
       {struct(), 'h.png', 'Quiet', 2}, 'Quiet 2';
       {struct(), 'Cycle', 4}, 'an option velkora_health has not';
       {struct(), 'Timeout', 0}, 'Timeout 0';
       {struct('pulse_time', 0.01)}, 'a pulse the board refuses';
       {struct('adc_freq', 1e-300)}, 'a run that never ends'};
for k = 1:rows(bad)
  identifier = error_identifier(@() velkora_health(bad{k, 1}{:}));
  calls = journal_calls(true);
  check(strcmp(identifier, 'velkora:badParameter') && isempty(calls), '%s: %s, journal %s', ...
        bad{k, 2}, identifier, strjoin(calls, ' '));
end
% A picture that cannot be written is refused before any kx_ call too,
% not after minutes of runs.
unwritable = {fullfile(picture_folder, 'missing', 'h.png'), 'a missing folder';
              picture_folder, 'a folder as the picture'};
for k = 1:rows(unwritable)
  identifier = error_identifier(@() velkora_health(struct(), unwritable{k, 1}, 'Quiet', true));
  calls = journal_calls(true);
  check(strcmp(identifier, 'velkora:cannotWrite') && isempty(calls), '%s: %s, journal %s', ...
        unwritable{k, 2}, identifier, strjoin(calls, ' '));
end

%% Two imperfect receivers, no sample, at a speed-up of 1e9 (the clock
%% too fast to time). Noise n per scan: the second channel's g n; the DC
%% per scan d, known to n / sqrt(50 scans * 16384 points) in each channel;
%% the ring-down counts at the pulse's end whatever the receiver's phase
%% and imbalance (undone), tau as set, under one noise rms after
%% tau log(counts / n). Receiver (a): image 0.0708 of the line (the
%% manual's figure), 23.0 dB; 2e6 counts of 15 us leave the noise after
%% 15 log(2000) = 114.0 us.
receivers = {'a', 1000, [400 -250], 1.1, 6, 2e6, 15, 35, '';
             'b', 500, [-300 0], 0.95, -4, -5e5, 40, -60, 'b.png'};
for k = 1:rows(receivers)
  [name, noise, dc, gain, phase, counts, tau, rx_phase, file] = receivers{k, :};
  simulate_sample('1e9', sprintf('%d', 10 + k), 'SIGNAL', '0', 'NOISE', num2str(noise), ...
                  'DC_COUNTS', sprintf('%g,%g', dc), 'IQ_IMBALANCE', sprintf('%g,%g', gain, phase), ...
                  'RINGDOWN', sprintf('%g:%g', counts, tau), 'RX_PHASE_DEG', num2str(rx_phase));
  lastwarn('');
  if isempty(file)
    h = velkora_health(struct(), 'Quiet', true);
  else
    h = velkora_health(struct(), fullfile(picture_folder, ['health_' file]), 'Quiet', true);
    info = imfinfo(fullfile(picture_folder, ['health_' file]));
    check(info.Width == 1300 && info.Height == 900, '(%s) picture of %dx%d', name, info.Width, ...
          info.Height);
  end
  [~, warned] = lastwarn();
  check(~strcmp(warned, 'velkora:sampleInProbe'), '(%s) a sample found where there is none', name);
  near(h.noise_counts(1), noise, 0.01 * noise, ['(' name ') noise, first channel']);
  near(h.noise_counts(2), gain * noise, 0.01 * gain * noise, ['(' name ') noise, second channel']);
  for n = 1:3
    near(h.noise_growth(n), 1, 0.03, sprintf('(%s) noise growth %d', name, n));
  end
  standard_error = [1 gain] * noise / sqrt(50 * 16384);
  for c = 1:2
    near(h.dc_sd_counts(c), standard_error(c), 0.02 * standard_error(c), ...
         sprintf('(%s) DC standard error, channel %d', name, c));
    near(h.dc_counts(c), dc(c), 4 * standard_error(c), sprintf('(%s) DC, channel %d', name, c));
  end
  near(h.iq_gain, gain, 0.005 * gain, ['(' name ') gain']);
  near(h.iq_phase_deg, phase, 0.25, ['(' name ') phase']);
  near(h.image_rejection_db, rejection_db(gain, phase), 0.5, ['(' name ') image rejection']);
  near(h.ringdown_counts, abs(counts), 0.02 * abs(counts), ['(' name ') ring-down']);
  near(h.ringdown_tau_us, tau, 0.02 * tau, ['(' name ') ring-down tau']);
  near(h.trans_time_us, tau * log(abs(counts) / noise), 2, ['(' name ') transient time']);
  check(isnan(h.scan_period_ratio) && any_match(h.notes, 'too fast to time'), ...
        '(%s) the clock at 1e9: %g, notes %s', name, h.scan_period_ratio, strjoin(h.notes, '; '));
  check(isnan(h.sample_line_hz), '(%s) a sample line at %g Hz', name, h.sample_line_hz);
  % A DC offset of hundreds of standard errors, images 23 and 28 dB down,
  % a ring-down past the usual 20 us.
  check(numel(h.findings) == 3 && any_match(h.findings, '^DC offset.*''Cycle'', 2 or 4') && ...
        any_match(h.findings, '^image rejection.*''Cycle'', 4') && ...
        any_match(h.findings, sprintf('trans_time of %d us', ceil(h.trans_time_us))), ...
        '(%s) findings: %s', name, strjoin(h.findings, ' | '));
end
near(rejection_db(1.1, 6), 23.0, 0.05, 'the manual''s image of 0.0708');

%% A clean receiver at real time, in a window of 1000 kHz (about 4 s): no
%% finding, the clock within 0.1 %; then a clock 0.5 % slow (5000 ppm),
%% found, within 0.05 % of 1.005.
for ppm = [0 5000]
  simulate_sample('1', '21', 'SIGNAL', '0', 'CLOCK_PPM', num2str(ppm));
  lastwarn('');
  output = evalc('h = velkora_health(struct(''SW'', 1000));');
  [~, warned] = lastwarn();
  check(~strcmp(warned, 'velkora:sampleInProbe'), '%d ppm: a sample found', ppm);
  near(h.scan_period_ratio, 1 + ppm * 1e-6, 0.0005, sprintf('scan period at %d ppm', ppm));
  check(h.scan_period_bound(1) <= 1 + ppm * 1e-6 && 1 + ppm * 1e-6 <= h.scan_period_bound(2), ...
        '%d ppm: the bound %s leaves out the truth', ppm, mat2str(h.scan_period_bound, 6));
  check(h.ringdown_counts == 0 && h.trans_time_us == 1 && isnan(h.ringdown_tau_us), ...
        '%d ppm: a ring-down of %g counts where there is none', ppm, h.ringdown_counts);
  near(h.iq_gain, 1, 0.005, sprintf('%d ppm: gain', ppm));
  near(h.iq_phase_deg, 0, 0.25, sprintf('%d ppm: phase', ppm));
  check(h.image_rejection_db > 40, '%d ppm: image rejection %g dB', ppm, h.image_rejection_db);
  if ppm == 0
    check(isempty(h.findings) && isempty(h.notes) && ~isempty(strfind(output, 'no findings')), ...
          'a clean receiver: findings %s, notes %s', strjoin(h.findings, ' | '), ...
          strjoin(h.notes, ' | '));
  else
    check(numel(h.findings) == 1 && any_match(h.findings, '^the scan clock runs 0.50 % slow'), ...
          '5000 ppm: findings %s', strjoin(h.findings, ' | '));
  end
end

%% A sample left in the probe, the usual one (+5 kHz, 100000 counts) and
%% one of 2000 counts beside a ring-down: noticed, the ring-down left NaN,
%% the noise measured as ever.
samples = {'100000', ''; '2000', '2e6:15'};
for k = 1:rows(samples)
  simulate_sample('1e9', sprintf('%d', 30 + k), 'SIGNAL', samples{k, 1}, 'RINGDOWN', samples{k, 2});
  lastwarn('');
  h = velkora_health(struct(), 'Quiet', true);
  [~, warned] = lastwarn();
  check(strcmp(warned, 'velkora:sampleInProbe'), 'signal %s: warning %s', samples{k, 1}, warned);
  near(h.sample_line_hz, 5000, 5, sprintf('signal %s: the line', samples{k, 1}));
  check(all(isnan([h.ringdown_counts, h.ringdown_tau_us, h.trans_time_us])), ...
        'signal %s: the ring-down is not NaN', samples{k, 1});
  near(h.noise_counts(1), 1000, 10, sprintf('signal %s: noise', samples{k, 1}));
  near(h.iq_gain, 1, 0.005, sprintf('signal %s: gain', samples{k, 1}));
end

%% A board that does not sum its scans: VELKORA_SIM_DATA's fixed pattern
%% is the same after 1, 4 and 16 scans, so the noise grows as 1, 1/2, 1/4
%% of sqrt(scans); found, with its remedy. (It also sits at the int32
%% limits and is all imbalance: the other figures mean nothing here.)
simulate_sample('1e9', '41', 'SIGNAL', '0', 'DATA', 'pattern');
was = warning('off', 'velkora:saturated');
h = velkora_health(struct(), 'Quiet', true);
warning(was);
check(max(abs(h.noise_growth - [1 0.5 0.25])) < 1e-6 && ...
      any_match(h.findings, '^the noise of 4 scans summed is 0.50 of sqrt\(4\).*does not sum'), ...
      'a board that does not sum: growth %s, findings %s', mat2str(h.noise_growth, 4), ...
      strjoin(h.findings, ' | '));

%% On noise alone the line test gives no line: 500 runs of 16384 points,
%% their highest bin near log(500 * 16384) = 16 times the mean power,
%% well under the threshold of 25.
randn('state', 5);
highest = 0;
for k = 1:500
  noise_line = velkora.health.line_above_noise(300 * complex(randn(16384, 1), randn(16384, 1)), 300, 50000);
  check(~noise_line.found, 'noise alone: a line of %.1f times the noise''s power', noise_line.power_ratio);
  highest = max(highest, noise_line.power_ratio);
end
check(highest > 12 && highest < 22, 'noise alone: the highest bin %.1f times the mean power', highest);

confirm_recursive_rmdir(false);
rmdir(picture_folder, 's');
finish_checks('velkora_health');
