% velkora_process and velkora_lines on the simulated board and on FIDs made
% here: the automatic phase across the band, the lines of a three-line
% sample against the truths it was given, the baseline roll beside a
% strong line and its back prediction, a line cut off by the window, the
% documented phase convention and axes, the refusals; and the start time
% and driver text velkora_measure records. Expected values come from the
% sample's settings, from separate noise-free and signal-free runs
% processed here, or by hand. The cases of issue 26 are in
% test_velkora_lines.m.
%
%   octave-cli test_velkora_process.m <module folder>
1;

% A fresh simulated sample: the board's defaults unless set here.
function simulate(varargin)
  simulate_sample('1e6', '2024', varargin{:});
end

% A line's phase error in degrees: over +-20 widths around its true
% offset, the spectrum is fitted with a complex Lorentzian of the true
% offset and width (absorption real, dispersion imaginary) times a complex
% amplitude, on a straight complex baseline; the amplitude's angle.
function degrees = phase_error(s, offset_hz, fwhm_hz)
  window = abs(s.f_hz - offset_hz) <= 20 * fwhm_hz;
  f = s.f_hz(window);
  lorentzian = 1 ./ (1 + 2i * (f - offset_hz) / fwhm_hz);
  fitted = [lorentzian, ones(size(f)), f - offset_hz] \ s.spectrum(window);
  degrees = 180 / pi * angle(fitted(1));
end

% The FID as the test processes it for the expected height and noise:
% the line broadening, zero-filled, transformed; no phase needed.
function spectrum = plain_spectrum(m, lb_hz, points)
  t = (0:numel(m.fid) - 1)' / (1000 * m.sw_khz);
  spectrum = fftshift(fft(m.fid .* exp(-pi * lb_hz * t), points));
end

global FAILURES
FAILURES = {};
addpath(fullfile(fileparts(mfilename('fullpath')), 'support'));
arguments = argv();
addpath(arguments{1});

%% velkora_measure records the start of the run and the driver's version text.
simulate('VERSION', 'lab board 2.1 (rev b)');
before = now();
m = velkora_measure(struct('num_points', 256, 'num_scans', 1), 'Quiet', true);
after = now();
check(strcmp(m.driver, 'lab board 2.1 (rev b)'), 'driver "%s"', m.driver);
check(~isempty(regexp(m.started, '^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$', 'once')), ...
      'started "%s"', m.started);
started = datenum(m.started, 'yyyy-mm-ddTHH:MM:SS');
check(started >= floor(before * 86400) / 86400 && started <= after, ...
      'started %s is not between the call''s start and end', m.started);

%% The automatic phase across the band: five lines from -18 to +18 kHz, the
%% strongest at -9 kHz, come out absorptive for a short and a long
%% transient time and a transmit phase; the receiver's passband is flat
%% to 0.4 of the width, and the hard 90 degree pulse's own delay is 2/pi
%% of it.
band = '21.282:0.9:30,21.291:1:30,21.3003:0.8:30,21.309:0.7:30,21.318:0.6:30';
band_hz = [-18000 -9000 300 9000 18000];
for setting = {{20, 0}, {150, 73}, {400, -120}}
  [trans_us, tx_deg] = setting{1}{:};
  simulate('RESONANCE_MHZ', band);
  m = velkora_measure(struct('trans_time', trans_us, 'tx_phase', tx_deg), 'Quiet', true);
  s = velkora_process(m);
  check(abs(s.phase1_deg - 360 * (trans_us + 20 / pi) * 1e-6 * 50000) < 1e-9, ...
        'transient %g us: phase1 %.6f deg', trans_us, s.phase1_deg);
  for k = 1:numel(band_hz)
    degrees = phase_error(s, band_hz(k), 1000 / (pi * 30));
    check(abs(degrees) < 2, 'transient %g us, phase %g: the line at %g Hz is %.2f deg off', ...
          trans_us, tx_deg, band_hz(k), degrees);
  end
end

%% A 90 degree sinc pulse turns a line's phase nearly in proportion to its
%% offset: lines within its band come out absorptive to a few degrees
%% (1 ms at amplitude 0.056 excites about +-2.5 kHz).
simulate('RESONANCE_MHZ', '21.2985:0.7:30,21.3:1:30,21.3021:0.8:30');
m = velkora_measure(struct('shape', 'sinc', 'pulse_time', 1000, 'amplitude', 0.056, ...
                           'trans_time', 50), 'Quiet', true);
s = velkora_process(m);
for offset_hz = [-1500 0 2100]
  degrees = phase_error(s, offset_hz, 1000 / (pi * 30));
  check(abs(degrees) < 6, 'sinc pulse: the line at %g Hz is %.2f deg off', offset_hz, degrees);
end

%% Three lines, a 150 us transient time and a 73 degree transmit phase:
%% every line absorptive and positive, at its offset within 0.1 bin, its
%% width and T2* within 5 %, its area in the ratio of the amplitudes
%% within 5 % and its SNR within 30 % of the noise-free height over the
%% signal-free noise.
sample = '21.305:1:60,21.3042:0.6:40,21.3056:0.35:90';
truth_hz = [5000 4200 5600];
truth_t2_ms = [60 40 90];
truth_amplitude = [1 0.6 0.35];
p = struct('trans_time', 150, 'tx_phase', 73);
simulate('RESONANCE_MHZ', sample);
m = velkora_measure(p, 'Quiet', true);
simulate('RESONANCE_MHZ', sample, 'NOISE', '0');
noise_free = velkora_measure(p, 'Quiet', true);
simulate('RESONANCE_MHZ', sample, 'SIGNAL', '0');
signal_free = velkora_measure(p, 'Quiet', true);
n = numel(m.fid);
for processing = {{n, 0}, {4 * n, 0}, {4 * n, 2}}
  [points, lb_hz] = processing{1}{:};
  s = velkora_process(m, 'ZeroFill', points, 'LineBroadening', lb_hz);
  L = velkora_lines(s, 'MinSNR', 10);
  label = sprintf('zero-filled to %d, %g Hz broadening', points, lb_hz);
  check(numel(L) == 3, '%s: %d lines', label, numel(L));
  if numel(L) ~= 3
    continue;
  end
  check(isequal(fieldnames(L)', {'offset_hz', 'ppm', 'height', 'fwhm_hz', 'gauss_fwhm_hz', 't2star_ms', ...
        'integral', 'snr', 'amplitude', 'phase_deg', 'offset_sd_hz', 'fwhm_sd_hz', ...
        'amplitude_sd', 'integral_sd', 'edge'}) && isequal(size(L), [3 1]), '%s: fields or shape', label);
  check(issorted(-[L.height]), '%s: not strongest first', label);
  bin_hz = 50000 / points;
  heights = abs(plain_spectrum(noise_free, lb_hz, points));
  noise = std(real(plain_spectrum(signal_free, lb_hz, points)));
  for k = 1:3
    [~, j] = min(abs([L.offset_hz] - truth_hz(k)));
    line = L(j);
    fwhm_hz = 1000 / (pi * truth_t2_ms(k)) + lb_hz;
    check(abs(line.offset_hz - truth_hz(k)) < 0.1 * bin_hz, '%s: line at %.4f Hz, not %g', ...
          label, line.offset_hz, truth_hz(k));
    check(abs(line.ppm - line.offset_hz / 21.3) < 1e-9, '%s: ppm %.6f', label, line.ppm);
    check(abs(line.fwhm_hz / fwhm_hz - 1) < 0.05, '%s: %g Hz wide, not %.4f', label, ...
          line.fwhm_hz, fwhm_hz);
    check(abs(line.t2star_ms / truth_t2_ms(k) - 1) < 0.05, '%s: T2* %g ms, not %g', label, ...
          line.t2star_ms, truth_t2_ms(k));
    check(abs(line.integral / L(1).integral / truth_amplitude(k) - 1) < 0.05, ...
          '%s: area ratio %.4f, not %g', label, line.integral / L(1).integral, ...
          truth_amplitude(k));
    degrees = phase_error(s, truth_hz(k), fwhm_hz);
    check(line.height > 0 && abs(degrees) < 2, '%s: the line at %g Hz is %.2f deg off', ...
          label, truth_hz(k), degrees);
    expected_snr = max(heights(abs(s.f_hz - truth_hz(k)) < 3 * fwhm_hz)) / (2 * noise);
    check(abs(line.snr / expected_snr - 1) < 0.3, '%s: SNR %.1f, expected %.1f', label, ...
          line.snr, expected_snr);
  end
end

%% The baseline roll a long transient time leaves beside a strong line
%% once the first-order phase is applied: there without the back
%% prediction, gone with it; no line either way, and a weak line in it
%% still found in the right ratio.
simulate('RESONANCE_MHZ', '21.305:1:60', 'NOISE', '40');
m = velkora_measure(struct('trans_time', 300), 'Quiet', true);
s = velkora_process(m, 'ZeroFill', 32768, 'BackPrediction', false);
away = abs(s.f_hz - 5000) > 1000;
check(max(abs(real(s.spectrum(away)))) > 25 * s.noise_rms, ...
      'no roll to test against: %.1f times the noise', max(abs(real(s.spectrum(away)))) / s.noise_rms);
L = velkora_lines(s);
check(numel(L) == 1 && abs(L(1).offset_hz - 5000) < 0.1, 'strong line alone: %s Hz', ...
      mat2str([L.offset_hz], 6));
s = velkora_process(m, 'ZeroFill', 32768);
check(max(abs(real(s.spectrum(away)))) < 6 * s.noise_rms, ...
      'back prediction: the baseline reaches %.1f times the noise', ...
      max(abs(real(s.spectrum(away)))) / s.noise_rms);
simulate('RESONANCE_MHZ', '21.305:1:60,21.3035:0.002:60', 'NOISE', '40');
m = velkora_measure(struct('trans_time', 300), 'Quiet', true);
L = velkora_lines(velkora_process(m, 'ZeroFill', 32768));
check(numel(L) == 2 && abs(L(2).offset_hz - 3500) < 0.2 && abs(L(2).integral / L(1).integral - 0.002) < 2e-4, ...
      'a weak line in the roll: %s Hz', mat2str([L.offset_hz], 6));

%% A line whose FID is cut off before it decays (T2 of 400 ms in a 328 ms
%% window) is fitted in the time domain: its T2* within 4 standard errors
%% of 400 ms and within 5 %, with line broadening or without, and no other
%% line.
simulate('RESONANCE_MHZ', '21.305:1:400');
m = velkora_measure(struct(), 'Quiet', true);
for lb_hz = [0 5]
  s = velkora_process(m, 'ZeroFill', 65536, 'LineBroadening', lb_hz);
  L = velkora_lines(s);
  fwhm_hz = 1000 / (pi * 400);
  check(numel(L) == 1 && abs(L(1).fwhm_hz - lb_hz - fwhm_hz) < 4 * L(1).fwhm_sd_hz && ...
        abs(L(1).t2star_ms / 400 - 1) < 0.05, '%g Hz broadening: T2* %s ms, not 400', lb_hz, ...
        mat2str([L.t2star_ms], 5));
end

%% The documented convention, on an FID made here: a decaying line plus a
%% receiver offset, an even and an odd point count, given phases and a
%% reference. The model's constant is the offset; without the back
%% prediction the spectrum is the formula of the help; with it, for a
%% first-order phase of two samples (720 degrees), the line's two samples
%% before the first are added, the earlier one halved.
n = 64;
sw_hz = 8000;
t = (0:n - 1)';
line = @(k) 1000 * exp((2i * pi * 1250 - 1 / 2e-3) * k / sw_hz);
fid = line(t) + (30 - 20i);
t = t / sw_hz;
made = struct('params', struct('SF', 100, 'pulse_time', 5, 'trans_time', 10, 'shape', 'hard'), ...
              'sw_khz', 8, 't', t, 'fid', fid, 'f_hz', ((0:n - 1)' - n / 2) * sw_hz / n, ...
              'spectrum', fftshift(fft(fid)));
for points = [64 100 101]
  s = velkora_process(made, 'ZeroFill', points, 'Phase', [30 -720], 'Reference', [1250 7.5], ...
                      'BackPrediction', false);
  f = ((0:points - 1)' - floor(points / 2)) * sw_hz / points;
  expected = fftshift(fft(fid - (30 - 20i), points)) .* exp(-1i * pi / 180 * (30 - 720 * f / sw_hz));
  check(max(abs(s.f_hz - f)) < 1e-9 && max(abs(s.ppm - (7.5 + (f - 1250) / 100))) < 1e-12, ...
        '%d points: axes', points);
  check(abs(s.dc - (30 - 20i)) < 1e-6, '%d points: dc %s', points, num2str(s.dc));
  check(max(abs(s.spectrum - expected)) < 1e-9 * max(abs(expected)), '%d points: spectrum', points);
  check(s.phase0_deg == 30 && s.phase1_deg == -720 && s.lb_hz == 0 && s.sf_mhz == 100, ...
        '%d points: phases, broadening, SF', points);
  s = velkora_process(made, 'ZeroFill', points, 'Phase', [30 720]);
  w = exp(-2i * pi * f / sw_hz);
  expected = (fftshift(fft(fid - (30 - 20i), points)) .* exp(-2i * pi * 2 * f / sw_hz) + ...
              line(-2) / 2 + line(-1) * w) * exp(-1i * pi / 180 * 30);
  check(max(abs(s.spectrum - expected)) < 1e-8 * max(abs(expected)), ...
        '%d points: spectrum with the back prediction, off by %.3g', points, ...
        max(abs(s.spectrum - expected)) / max(abs(expected)));
  % A time axis that starts two samples after the first: the line's first
  % two samples are taken away, and half of its third.
  s = velkora_process(made, 'ZeroFill', points, 'Phase', [30 -720]);
  cut = fid - (30 - 20i);
  cut(1:2) = cut(1:2) - line([0; 1]);
  expected = (fftshift(fft(cut, points)) .* exp(2i * pi * 2 * f / sw_hz) - line(2) / 2) * ...
             exp(-1i * pi / 180 * 30);
  check(max(abs(s.spectrum - expected)) < 1e-8 * max(abs(expected)), ...
        '%d points: spectrum from after the first sample, off by %.3g', points, ...
        max(abs(s.spectrum - expected)) / max(abs(expected)));
end
s = velkora_process(made, 'DCCorrection', false, 'Phase', [0 0], 'LineBroadening', 100, ...
                    'BackPrediction', false);
expected = fftshift(fft(fid .* exp(-pi * 100 * t)));
check(max(abs(s.spectrum - expected)) < 1e-9 * max(abs(expected)), 'without DC correction');
made.started = '2024-05-06T07:08:09';
made.driver = 'velkora64 3.2';
s = velkora_process(made);
check(isequal(fieldnames(s)', {'f_hz', 'ppm', 'spectrum', 'phase0_deg', 'phase1_deg', 'lb_hz', ...
      'sf_mhz', 'noise_rms', 'dc', 'model', 'params', 'started', 'driver', 'scans', 'cycle', ...
      'wait_s', 'note', 'toolbox'}), 'fields: %s', ...
      strjoin(fieldnames(s)', ' '));
check(strcmp(s.started, made.started) && strcmp(s.driver, made.driver) && ...
      isequal(s.params, made.params), 'started, driver, params');

%% The back prediction over a fraction of a sample (a first-order phase of
%% 500 degrees, 1.39 samples): a long-lived line made here comes out as the
%% spectrum of the same line sampled from the start of the phase's time
%% axis, the first point halved (worked out here sample by sample at a
%% spacing of 1/sw from the start), absorptive and flat far from it.
n = 4096;
k = (0:n - 1)';
start = 1.3889;
z = exp((2i * pi * 700 - pi * 3) / sw_hz);
long_fid = 5000 * z .^ k;
long = struct('params', struct('SF', 100, 'pulse_time', 5, 'trans_time', 10, 'shape', 'hard'), ...
              'sw_khz', 8, 't', k / sw_hz, 'fid', long_fid, 'f_hz', ((0:n - 1)' - n / 2) * sw_hz / n, ...
              'spectrum', fftshift(fft(long_fid)));
phase0_deg = angle(z ^ -start) * 180 / pi;
s = velkora_process(long, 'Phase', [phase0_deg 360 * start], 'ZeroFill', 4 * n);
from_start = 5000 * z .^ ((0:n + 1)' - start);
from_start(1) = from_start(1) / 2;
ideal = fftshift(fft(from_start, 4 * n)) * exp(-1i * pi / 180 * phase0_deg);
far = abs(s.f_hz - 700) > 300;
check(max(abs(real(s.spectrum(far)))) < 1e-3 * max(real(s.spectrum)) && ...
      max(abs(s.spectrum(far) - ideal(far))) < 0.02 * max(abs(ideal(far))), ...
      'a fraction of a sample predicted: baseline %.3g of the height, off the ideal by %.3g', ...
      max(abs(real(s.spectrum(far)))) / max(real(s.spectrum)), ...
      max(abs(s.spectrum(far) - ideal(far))) / max(abs(ideal(far))));

%% Refusals: what is not a measurement, an option out of range, a
%% measurement without a positive SF (the ppm axis would be NaN or Inf).
no_sf = made;
no_sf.params = rmfield(made.params, 'SF');
bad = {{42}, {struct('fid', [1; 2])}, {made, 'ZeroFill', 63}, {made, 'ZeroFill', 64.5}, ...
       {made, 'Phase', 'manual'}, {made, 'Phase', [1 2 3]}, {made, 'Phase', [0 NaN]}, ...
       {made, 'Reference', 5}, {made, 'LineBroadening', -1}, {made, 'DCCorrection', 2}, ...
       {made, 'ZeroFil', 128}, {made, 'ZeroFill'}, {made, 'BackPrediction', 'yes'}, {no_sf}, ...
       {made, 'LineBroadening', Inf}, {made, 'ZeroFill', Inf}, {made, 'Reference', [0 Inf]}};
for sf = {0, -21.3, NaN, Inf, '21.3', [21.3 21.3], 21.3i, 1e-320}
  bad{end + 1} = {setfield(made, 'params', setfield(made.params, 'SF', sf{1}))}; %#ok<SFLD,AGROW>
end
bad{end + 1} = {setfield(made, 'params', setfield(made.params, 'SF', 1e-300)), ...
                'Reference', [1e10 0]}; %#ok<SFLD>
for k = 1:numel(bad)
  identifier = error_identifier(@() velkora_process(bad{k}{:}));
  check(strcmp(identifier, 'velkora:badParameter'), 'velkora_process refusal %d: "%s"', k, identifier);
end
s = velkora_process(made);
% Without its model a spectrum is fitted again, from the FID behind it:
% one whose bins are not evenly spaced has none.
uneven = rmfield(s, 'model');
uneven.f_hz(end) = uneven.f_hz(end) + (uneven.f_hz(2) - uneven.f_hz(1));
bad = {{made}, {rmfield(s, 'noise_rms')}, {s, 'MinSNR', 0}, {s, 'MinSNR', 'ten'}, {s, 'MinSnr'}, ...
       {uneven}, {setfield(s, 'model', 3)}}; %#ok<SFLD>
for k = 1:numel(bad)
  identifier = error_identifier(@() velkora_lines(bad{k}{:}));
  check(strcmp(identifier, 'velkora:badParameter'), 'velkora_lines refusal %d: "%s"', k, identifier);
end

finish_checks('velkora_process');
