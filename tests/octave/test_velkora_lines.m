% velkora_process and velkora_lines against the truths set in the
% simulated board (issue 26): many lines across the band, weak neighbours,
% pairs 3 and 1.5 widths apart, a truncated long-lived line near SF, the
% receiver's DC offset beside a line, a 1 kHz line, a 400 us transient
% time, the probe's ring-down, noise alone, and the standard errors over
% repeated noise. A line's amplitude at the end of the pulse is worked out
% here: SIGNAL times its relative amplitude times the transverse
% magnetisation a hard pulse leaves at its offset (a rotation about the
% effective field, with a rotation matrix of its own), times the scans
% (the receiver's passband passes 0.4 of the width whole). The noise in
% real(spectrum) is NOISE*sqrt(scans*points).
%
%   octave-cli test_velkora_lines.m <module folder>
1;

% A fresh simulated sample with the given seed and settings.
function simulate(seed, varargin)
  simulate_sample('1e9', sprintf('%d', seed), varargin{:});
end

% The transverse magnetisation a hard pulse of pulse_us at amplitude
% leaves of a unit z magnetisation at offset_hz, for a 90 degree pulse of
% b1_90_us at amplitude 1: a rotation by omega_eff*t about the axis
% (omega1, 0, delta_omega)/omega_eff.
function mxy = transverse_left(offset_hz, pulse_us, amplitude, b1_90_us)
  omega1 = amplitude * (pi / 2) / (b1_90_us * 1e-6);
  delta = 2 * pi * offset_hz;
  omega = hypot(omega1, delta);
  axis = [omega1; 0; delta] / omega;
  cross_matrix = [0, -axis(3), axis(2); axis(3), 0, -axis(1); -axis(2), axis(1), 0];
  theta = omega * pulse_us * 1e-6;
  rotation = eye(3) + sin(theta) * cross_matrix + (1 - cos(theta)) * cross_matrix ^ 2;
  m = rotation * [0; 0; 1];
  mxy = hypot(m(1), m(2));
end

% The lines as VELKORA_SIM_RESONANCE_MHZ wants them, at SF 21.3 MHz.
function text = resonances(offset_hz, relative, t2_ms)
  entries = cell(1, numel(offset_hz));
  for k = 1:numel(offset_hz)
    entries{k} = sprintf('%.9f:%.6g:%.9g', 21.3 + offset_hz(k) * 1e-6, relative(k), t2_ms(k));
  end
  text = strjoin(entries, ',');
end

% The reported line nearest each true offset (0 when none is within the
% given distance), and every reported line that is none of them.
function [match, extra] = matched(L, offset_hz, within_hz)
  match = zeros(size(offset_hz));
  taken = false(numel(L), 1);
  for k = 1:numel(offset_hz)
    if isempty(L)
      continue;
    end
    [distance, j] = min(abs([L.offset_hz] - offset_hz(k)));
    if distance <= within_hz && ~taken(j)
      match(k) = j;
      taken(j) = true;
    end
  end
  extra = find(~taken);
end

% Every line of the truths found, with offset, width and amplitude within
% 4 standard errors, and no other line; label names the case.
function check_lines(label, L, offset_hz, relative, t2_ms, p)
  fwhm_hz = 1000 ./ (pi * t2_ms);
  [match, extra] = matched(L, offset_hz, max(3, fwhm_hz / 2));
  check(all(match > 0) && isempty(extra), '%s: lines at %s Hz for %s Hz', label, ...
        mat2str([L.offset_hz], 7), mat2str(offset_hz, 7));
  for k = find(match > 0)
    line = L(match(k));
    truth = 1e5 * relative(k) * p.num_scans * ...
            transverse_left(offset_hz(k), p.pulse_time, 1, 10);
    check(abs(line.offset_hz - offset_hz(k)) < 4 * line.offset_sd_hz, ...
          '%s: line at %.5f Hz +- %.2g, not %.5f', label, line.offset_hz, line.offset_sd_hz, ...
          offset_hz(k));
    check(abs(line.fwhm_hz - fwhm_hz(k)) < 4 * line.fwhm_sd_hz, ...
          '%s: line at %.1f Hz is %.5f +- %.2g Hz wide, not %.5f', label, offset_hz(k), ...
          line.fwhm_hz, line.fwhm_sd_hz, fwhm_hz(k));
    check(abs(line.amplitude - truth) < 4 * line.amplitude_sd, ...
          '%s: line at %.1f Hz has amplitude %.6g +- %.2g, not %.6g', label, offset_hz(k), ...
          line.amplitude, line.amplitude_sd, truth);
    check(line.fwhm_hz > 0 && line.integral > 0 && line.amplitude > 0 && line.snr > 0 && ...
          line.integral_sd > 0, '%s: line at %.1f Hz has a figure not above 0', label, ...
          offset_hz(k));
  end
end

% A measurement as velkora_measure gives it, of a FID made here: 16384
% points at 50 kHz, a hard 10 us pulse and a 20 us transient time, so
% that velkora_process takes the signal to start 20 + 20/pi us before the
% first point.
function m = made_measurement(fid)
  n = numel(fid);
  sw_hz = 50000;
  m = struct('params', struct('SF', 21.3, 'pulse_time', 10, 'trans_time', 20, 'shape', 'hard', ...
                              'num_points', n), ...
             'sw_khz', sw_hz / 1000, 't', (0:n - 1)' / sw_hz, 'fid', fid, ...
             'f_hz', ((0:n - 1)' - n / 2) * sw_hz / n, 'spectrum', fftshift(fft(fid)));
end

% The times of its samples from the signal's start, s.
function t = made_times()
  t = (20 + 20 / pi) * 1e-6 + (0:16383)' / 50000;
end

% Runs call() and returns its result and the warnings it printed.
function [result, warned] = warnings_of(call)
  text = evalc('result = call();');
  warned = regexp(text, 'warning: (?!called from)[^\n]*', 'match');
end

global FAILURES
FAILURES = {};
addpath(fullfile(fileparts(mfilename('fullpath')), 'support'));
arguments = argv();
addpath(arguments{1});
p = struct('num_points', 16384, 'SF', 21.3, 'SW', 50, 'pulse_time', 10, 'trans_time', 20, ...
           'num_scans', 8, 'shape', 'hard');
noise_truth = 1000 * sqrt(8 * 16384);

%% The check's own truths: a 90 degree pulse on resonance leaves all of z
%% transverse; off resonance a 10 us pulse leaves 0.99 at 20 kHz and 0.90
%% at 40 kHz (the board's README, from an independent computation).
check(abs(transverse_left(0, 10, 1, 10) - 1) < 1e-12 && ...
      abs(transverse_left(20000, 10, 1, 10) - 0.99) < 0.005 && ...
      abs(transverse_left(40000, 10, 1, 10) - 0.90) < 0.005, 'the rotation: %.4f %.4f %.4f', ...
      transverse_left(0, 10, 1, 10), transverse_left(20000, 10, 1, 10), ...
      transverse_left(40000, 10, 1, 10));

%% Many lines across the band: 10 lines from -19 to +19 kHz, each found
%% and measured; the noise within 10 %; the spectrum flat between them.
offset_hz = linspace(-19000, 19000, 10) + 137;
relative = 0.3 + 0.07 * (1:10);
t2_ms = [20 30 45 60 90 25 35 50 70 80];
simulate(1, 'RESONANCE_MHZ', resonances(offset_hz, relative, t2_ms));
m = velkora_measure(p, 'Quiet', true);
s = velkora_process(m, 'ZeroFill', 65536);
L = velkora_lines(s);
check_lines('10 lines', L, offset_hz, relative, t2_ms, p);
check(abs(s.noise_rms / noise_truth - 1) < 0.1, '10 lines: noise %.4g, not %.4g', s.noise_rms, ...
      noise_truth);
away = true(size(s.f_hz));
for k = 1:10
  away = away & abs(s.f_hz - offset_hz(k)) > 300;
end
check(max(abs(real(s.spectrum(away)))) < 6 * s.noise_rms, ...
      '10 lines: the baseline between them reaches %.1f times the noise', ...
      max(abs(real(s.spectrum(away)))) / s.noise_rms);

%% Weak neighbours of a strong line (width 15.9 Hz): 25 % six widths
%% below, 10 % six widths above, 1.2 % 12.6 widths above.
width = 1000 / (pi * 20);
offset_hz = 5000 + [0, -6, 6, 12.6] * width;
relative = [1 0.25 0.1 0.012];
t2_ms = [20 20 20 20];
simulate(2, 'RESONANCE_MHZ', resonances(offset_hz, relative, t2_ms));
L = velkora_lines(velkora_process(velkora_measure(p, 'Quiet', true)), 'MinSNR', 3);
check_lines('weak neighbours', L, offset_hz, relative, t2_ms, p);

%% A pair 3 widths apart, and one 1.5 widths apart at a high SNR (64
%% scans): both lines of each found and measured.
offset_hz = 5000 + [0, 3 * width];
simulate(3, 'RESONANCE_MHZ', resonances(offset_hz, [1 0.5], [20 20]));
L = velkora_lines(velkora_process(velkora_measure(p, 'Quiet', true)), 'MinSNR', 3);
check_lines('3 widths apart', L, offset_hz, [1 0.5], [20 20], p);
offset_hz = 5000 + [0, 1.5 * width];
q = p;
q.num_scans = 64;
simulate(4, 'RESONANCE_MHZ', resonances(offset_hz, [1 0.7], [20 20]));
L = velkora_lines(velkora_process(velkora_measure(q, 'Quiet', true)), 'MinSNR', 3);
check_lines('1.5 widths apart', L, offset_hz, [1 0.7], [20 20], q);

%% A long-lived line near SF, cut off by the window (T2 1 s against 328
%% ms), with the receiver's DC offset: one line, its width measured, no
%% phantom; the offset reported as s.dc.
simulate(5, 'RESONANCE_MHZ', resonances(20, 1, 1000), 'DC_COUNTS', '400,-250');
s = velkora_process(velkora_measure(p, 'Quiet', true));
L = velkora_lines(s, 'MinSNR', 3);
check_lines('truncated near SF', L, 20, 1, 1000, p);
dc_truth = 8 * (400 - 250i);
check(abs(s.dc - dc_truth) < 4 * s.model.dc_sd, 'truncated near SF: dc %s +- %.3g, not %s', ...
      num2str(s.dc), s.model.dc_sd, num2str(dc_truth));

%% The DC offset beside a line 20 Hz off SF (T2 300 ms): the line keeps its
%% whole signal, no false line beside it.
simulate(6, 'RESONANCE_MHZ', resonances(20, 1, 300), 'DC_COUNTS', '3000,-2000');
s = velkora_process(velkora_measure(p, 'Quiet', true), 'ZeroFill', 65536);
L = velkora_lines(s, 'MinSNR', 3);
check_lines('DC beside a line', L, 20, 1, 300, p);
check(abs(s.dc - 8 * (3000 - 2000i)) < 4 * s.model.dc_sd, 'DC beside a line: dc %s', num2str(s.dc));

%% A line at half the height 10 Hz (1.9 widths) from the strongest: two
%% lines, and the automatic phase the same as without the neighbour (the
%% noise of the two runs differs, so within a degree).
offset_hz = [5000 5010];
simulate(10, 'RESONANCE_MHZ', resonances(offset_hz, [1 0.5], [60 60]));
s = velkora_process(velkora_measure(p, 'Quiet', true));
check_lines('half-height neighbour', velkora_lines(s, 'MinSNR', 3), offset_hz, [1 0.5], [60 60], p);
simulate(10, 'RESONANCE_MHZ', resonances(5000, 1, 60));
alone = velkora_process(velkora_measure(p, 'Quiet', true));
check(abs(mod(s.phase0_deg - alone.phase0_deg + 180, 360) - 180) < 1, ...
      'half-height neighbour: phase %.2f deg, %.2f deg without it', s.phase0_deg, alone.phase0_deg);

%% A 1 kHz wide line 600 Hz from a narrow one: neither takes the other's
%% area.
offset_hz = [5000 5600];
t2_ms = [1 / pi, 60];
simulate(7, 'RESONANCE_MHZ', resonances(offset_hz, [1 0.3], t2_ms));
L = velkora_lines(velkora_process(velkora_measure(p, 'Quiet', true)), 'MinSNR', 3);
check_lines('1 kHz line', L, offset_hz, [1 0.3], t2_ms, p);

%% A 400 us transient time: a T2 2 ms line, a narrow one and two weak ones
%% (SNR about 33 and 5) measured back at the end of the pulse, the noise
%% within 10 %, the baseline flat.
offset_hz = [5000 4200 -3000 -8000];
relative = [1 0.6 0.01 0.0015];
t2_ms = [2 60 60 60];
q = p;
q.trans_time = 400;
simulate(8, 'RESONANCE_MHZ', resonances(offset_hz, relative, t2_ms));
s = velkora_process(velkora_measure(q, 'Quiet', true), 'ZeroFill', 65536);
L = velkora_lines(s, 'MinSNR', 3);
check_lines('400 us transient', L, offset_hz, relative, t2_ms, q);
% Without its model (a spectrum read from a file holds none) the spectrum
% is fitted again from the FID behind it, its back prediction over 20.3
% samples undone: the same lines, within a tenth of their standard errors.
again = velkora_lines(rmfield(s, {'model', 'dc'}), 'MinSNR', 3);
if numel(again) == numel(L)
  off_by = [([again.offset_hz] - [L.offset_hz]) ./ [L.offset_sd_hz]; ...
            ([again.fwhm_hz] - [L.fwhm_hz]) ./ [L.fwhm_sd_hz]; ...
            ([again.amplitude] - [L.amplitude]) ./ [L.amplitude_sd]; ...
            ([again.integral] - [L.integral]) ./ [L.integral_sd]];
  check(max(abs(off_by(:))) < 0.1, '400 us transient without its model: off by %.2g standard errors', ...
        max(abs(off_by(:))));
else
  note_failure('400 us transient without its model: %d lines for %d', numel(again), numel(L));
end
check(abs(s.noise_rms / noise_truth - 1) < 0.1, '400 us transient: noise %.4g, not %.4g', ...
      s.noise_rms, noise_truth);
away = abs(s.f_hz - 5000) > 2000 & abs(s.f_hz - 4200) > 300 & abs(s.f_hz + 3000) > 300 & ...
       abs(s.f_hz + 8000) > 300;
% The baseline: the absorption averaged over 256 bins (64 independent
% ones at this zero-filling, so the noise's share is 1/8 of its rms).
baseline = conv(real(s.spectrum), ones(256, 1) / 256, 'same') / s.noise_rms;
check(max(abs(real(s.spectrum(away)))) < 6 * s.noise_rms && max(abs(baseline(away))) < 1, ...
      '400 us transient: the spectrum reaches %.1f times the noise, its baseline %.2f', ...
      max(abs(real(s.spectrum(away)))) / s.noise_rms, max(abs(baseline(away))));
s = velkora_process(velkora_measure(q, 'Quiet', true), 'ZeroFill', 65536, 'BackPrediction', false);
baseline = conv(real(s.spectrum), ones(256, 1) / 256, 'same') / s.noise_rms;
check(max(abs(baseline(away))) > 3, 'without back prediction: no roll (%.2f times the noise)', ...
      max(abs(baseline(away))));

%% The probe's ring-down (2e6 counts per scan, 15 us) 20 us before the
%% first point, with a DC offset: no line of it, the lines measured.
offset_hz = [5000 -7000];
simulate(9, 'RESONANCE_MHZ', resonances(offset_hz, [1 0.5], [20 40]), 'RINGDOWN', '2e6:15', ...
         'DC_COUNTS', '400,-250');
s = velkora_process(velkora_measure(p, 'Quiet', true));
L = velkora_lines(s, 'MinSNR', 3);
check_lines('ring-down', L, offset_hz, [1 0.5], [20 40], p);
check(~isempty(s.model.ringdown.s) && abs(s.noise_rms / noise_truth - 1) < 0.1, ...
      'ring-down: %d components, noise %.4g', numel(s.model.ringdown.s), s.noise_rms);

%% Another program's spectrum, built here: one line (+1500 Hz, 8 Hz wide,
%% 1000 at the first sample) in a noise of 20 per channel, 4096 samples at
%% 50 kHz zero-filled to 16384 and transformed with no phase and the first
%% point whole; params do not say num_points. The fit finds the zero-filled
%% tail: the line within 3 standard errors, the noise behind its SNR
%% 20*sqrt(4096) within 10 %, and the offset's standard error the
%% Cramer-Rao bound of a damped line within 10 %: with its phase as the
%% other parameter that matters, sigma^2/a^2/(S2 - S1^2/S0) in
%% radians per sample squared, S_j the sum of k^j*r^(2k) over the samples
%% (fitted over the whole window, the noise would read half, and so the
%% standard errors).
randn('state', 12);
n = 4096;
decay = pi * 8 / 50000;
k = (0:n - 1)';
fid = 1000 * exp((2i * pi * 1500 / 50000 - decay) * k) + 20 * complex(randn(n, 1), randn(n, 1));
f_hz = (-8192:8191)' * (50000 / 16384);
foreign = struct('f_hz', f_hz, 'ppm', f_hz / 100, 'spectrum', fftshift(fft(fid, 16384)), ...
                 'phase0_deg', 0, 'phase1_deg', 0, 'lb_hz', 0, 'sf_mhz', 100, ...
                 'noise_rms', 20 * sqrt(n), 'params', struct('SF', 100));
L = velkora_lines(foreign);
r2 = exp(-2 * decay * k);
bound_hz = sqrt(20 ^ 2 / 1000 ^ 2 / (sum(k .^ 2 .* r2) - sum(k .* r2) ^ 2 / sum(r2))) * ...
           50000 / (2 * pi);
if numel(L) == 1
  check(abs(L.offset_hz - 1500) < 3 * L.offset_sd_hz && abs(L.fwhm_hz - 8) < 3 * L.fwhm_sd_hz && ...
        abs(L.amplitude - 1000) < 3 * L.amplitude_sd && ...
        abs(L.height / (2 * L.snr) / (20 * sqrt(n)) - 1) < 0.1 && ...
        abs(L.offset_sd_hz / bound_hz - 1) < 0.1, ['another program''s spectrum: %.4f +- %.2g Hz ' ...
        '(bound %.2g), %.3f +- %.2g Hz wide, amplitude %.1f +- %.2g, noise %.4g'], L.offset_hz, ...
        L.offset_sd_hz, bound_hz, L.fwhm_hz, L.fwhm_sd_hz, L.amplitude, L.amplitude_sd, ...
        L.height / (2 * L.snr));
else
  note_failure('another program''s spectrum: lines at %s Hz', mat2str([L.offset_hz], 6));
end

%% Signed amounts: an inverted line (negative amplitude in the simulated
%% sample) beside a positive one reads negative, integral and amplitude,
%% and the ratio of the two is the truth within 3 %: -0.4 times what the
%% 10 us pulse leaves at -3 kHz against +5 kHz, over three seeds. The
%% inverted line's amplitude lies within 3 of its standard errors of its
%% truth, -0.4*SIGNAL*8 scans times what the pulse leaves: its error holds
%% for a negative line as for a positive one.
truth_ratio = -0.4 * transverse_left(-3000, 10, 1, 10) / transverse_left(5000, 10, 1, 10);
truth_down = -0.4 * 8e5 * transverse_left(-3000, 10, 1, 10);
for seed = 31:33
  simulate(seed, 'RESONANCE_MHZ', resonances([5000 -3000], [1 -0.4], [30 40]));
  L = velkora_lines(velkora_process(velkora_measure(p, 'Quiet', true)));
  match = matched(L, [5000 -3000], 3);
  if all(match > 0)
    up = L(match(1));
    down = L(match(2));
    check(up.integral > 0 && up.amplitude > 0 && down.integral < 0 && down.amplitude < 0 && ...
          abs(down.integral / up.integral / truth_ratio - 1) < 0.03 && ...
          abs(down.amplitude / up.amplitude / truth_ratio - 1) < 0.03, ...
          'seed %d: integrals %.4g and %.4g, amplitudes %.4g and %.4g, ratio truth %.4f', seed, ...
          up.integral, down.integral, up.amplitude, down.amplitude, truth_ratio);
    check(abs(down.amplitude - truth_down) < 3 * down.amplitude_sd, ...
          'seed %d: the inverted line''s amplitude %.6g +- %.2g, truth %.6g', seed, ...
          down.amplitude, down.amplitude_sd, truth_down);
  else
    note_failure('seed %d: signed lines at %s Hz', seed, mat2str([L.offset_hz], 6));
  end
end

%% A broad line off resonance (T2 30 us, 10.6 kHz wide, at +800 Hz) beside
%% a narrow one is a line, not the probe's ring-down: in the table with its
%% amount within 10 % of SIGNAL*8*8 (the 10 us pulse leaves 0.9998 of it
%% at 800 Hz), over three seeds.
for seed = 34:36
  simulate(seed, 'RESONANCE_MHZ', resonances([800 5000], [8 1], [0.03 50]));
  L = velkora_lines(velkora_process(velkora_measure(p, 'Quiet', true)), 'MinSNR', 3);
  match = matched(L, [800 5000], 200);
  truth = 8e5 * 8 * transverse_left(800, 10, 1, 10);
  check(all(match > 0) && numel(L) == 2 && abs(L(match(1)).amplitude / truth - 1) < 0.1, ...
        'seed %d: broad line: lines at %s Hz, amplitudes %s, truth %.4g', seed, ...
        mat2str([L.offset_hz], 5), mat2str([L.amplitude], 4), truth);
end

%% Edges: a line whose half-height reaches beyond 0.4 SW (20 kHz), where
%% the receiver's filter starts to fall, is flagged, with one warning;
%% one at 19.5 kHz (3 Hz wide) is in the flat part and is not.
simulate(37, 'RESONANCE_MHZ', resonances([5000 19500 -21000 22000], [1 1 1 1], [100 100 100 100]));
s = velkora_process(velkora_measure(p, 'Quiet', true));
lastwarn('', '');
L = [];
text = evalc('L = velkora_lines(s, ''MinSNR'', 3);');
[~, id] = lastwarn();
warnings = numel(regexp(text, 'warning: (?!called from)'));
match = matched(L, [5000 19500 -21000 22000], 3);
if all(match > 0)
  check(isequal([L(match).edge], [false false true true]) && strcmp(id, 'velkora:edgeLine') && ...
        warnings == 1, 'edges: flags %s, warning "%s" %d times', mat2str([L(match).edge]), id, ...
        warnings);
else
  note_failure('edges: lines at %s Hz', mat2str([L.offset_hz], 6));
end

%% No cap on the lines: 60 across the band (T2 20 to 89 ms, amplitudes
%% 0.3 to 1), all found, none extra, each within 4 standard errors of its
%% offset, over two seeds.
offset_hz = linspace(-19000, 19000, 60) + 37;
relative = 0.3 + 0.7 * mod((1:60) * 7, 11) / 11;
t2_ms = 20 + mod((1:60) * 13, 70);
for seed = 38:39
  simulate(seed, 'RESONANCE_MHZ', resonances(offset_hz, relative, t2_ms));
  L = velkora_lines(velkora_process(velkora_measure(p, 'Quiet', true), 'ZeroFill', 65536));
  [match, extra] = matched(L, offset_hz, 3);
  found = match(match > 0);
  check(all(match > 0) && isempty(extra) && ...
        all(abs([L(found).offset_hz] - offset_hz(match > 0)) < 4 * [L(found).offset_sd_hz]), ...
        'seed %d: %d of 60 lines found, %d extra', seed, nnz(match), numel(extra));
end

%% A magnet that is not uniform on the simulated board (SHIM_HZ 8: each
%% part of the sample at its own offset, Gaussian of 8 Hz FWHM): a line of
%% T2 100 ms (3.18 Hz) comes back as one Voigt line, its integral within 2
%% % of the same line without the spread (same seed), its width within 5 %
%% of 0.5346*3.183 + sqrt(0.2166*3.183^2 + 64) = 9.838 Hz; the line beside
%% it too; no warning. Three seeds.
fL = 1000 / (pi * 100);
shimmed_width = 0.5346 * fL + sqrt(0.2166 * fL ^ 2 + 64);
for seed = 61:63
  simulate(seed, 'RESONANCE_MHZ', resonances([3000 -4000], [1 0.4], [100 50]));
  alone = velkora_lines(velkora_process(velkora_measure(p, 'Quiet', true)));
  simulate(seed, 'RESONANCE_MHZ', resonances([3000 -4000], [1 0.4], [100 50]), 'SHIM_HZ', '8');
  [L, warned] = warnings_of(@() velkora_lines(velkora_process(velkora_measure(p, 'Quiet', true))));
  match = matched(L, [3000 -4000], 5);
  reference = matched(alone, 3000, 5);
  if all(match > 0) && reference > 0
    check(numel(L) == 2 && isempty(warned) && ...
          abs(L(match(1)).integral / alone(reference).integral - 1) < 0.02 && ...
          abs(L(match(1)).fwhm_hz / shimmed_width - 1) < 0.05, ['seed %d, SHIM_HZ 8: %d lines, ' ...
          'integral %.4f of the uniform field''s, width %.4f Hz for %.4f, warnings %s'], seed, ...
          numel(L), L(match(1)).integral / alone(reference).integral, L(match(1)).fwhm_hz, ...
          shimmed_width, strjoin(warned, ' '));
  else
    note_failure('seed %d, SHIM_HZ 8: lines at %s Hz', seed, mat2str([L.offset_hz], 6));
  end
end

%% Voigt lines, made here: a magnet that is not uniform gives a line the
%% sum of Lorentzians 0.5 Hz apart with Gaussian weights (FWHM 6 Hz, each
%% 2 Hz wide, 8e5 at the start, phase 40 degrees) beside a Lorentzian at
%% -4 kHz. It comes back as one line, the sum of integrals within 3 % of
%% the truth 8e5*SW/2 and phase0 within 3 degrees of the same FID with a
%% single Lorentzian in its place; its width the Voigt width
%% 0.5346*2 + sqrt(0.2166*4 + 36) = 7.141 Hz within 5 %. A Voigt FID
%% (Lorentzian 4 Hz times a Gaussian of 10 Hz) alike, its integral within
%% 2 %. No warning for either. Three seeds each.
t = made_times();
n = numel(t);
spread_hz = (-40:40)' * 0.5;
weights = exp(-4 * log(2) * spread_hz .^ 2 / 36);
weights = weights / sum(weights);
start = 8e5 * exp(0.7i);
beside = 3e5 * exp(0.7i) * exp((2i * pi * -4000 - pi * 3) * t);
spread = start * exp((2i * pi * (3000 + spread_hz') - 2 * pi) .* t) * weights;
single = start * exp((2i * pi * 3000 - 2 * pi) * t);
voigt = start * exp((2i * pi * 3000 - 4 * pi) * t - (pi * 10 * t) .^ 2 / (4 * log(2)));
voigt_width = [0.5346 * 2 + sqrt(0.2166 * 4 + 36), 0.5346 * 4 + sqrt(0.2166 * 16 + 100)];
for seed = 1:3
  randn('state', 40 + seed);
  noise = 1000 * sqrt(8) * complex(randn(n, 1), randn(n, 1));
  reference = velkora_process(made_measurement(single + beside + noise));
  cases = {'Gaussian sum', spread, 0.03, voigt_width(1); 'Voigt FID', voigt, 0.02, voigt_width(2)};
  for c = 1:rows(cases)
    [label, line_fid, tolerance, width] = cases{c, :};
    s = velkora_process(made_measurement(line_fid + beside + noise));
    [L, warned] = warnings_of(@() velkora_lines(s, 'MinSNR', 3));
    near = abs([L.offset_hz] - 3000) < 30;
    check(nnz(near) == 1 && numel(L) == 2 && isempty(warned), ...
          'seed %d, %s: lines at %s Hz, warnings %s', seed, label, mat2str([L.offset_hz], 6), ...
          strjoin(warned, ' '));
    if nnz(near) == 1
      check(abs(sum([L(near).integral]) / (abs(start) * 25000) - 1) < tolerance && ...
            abs(L(near).fwhm_hz / width - 1) < 0.05 && ...
            abs(mod(s.phase0_deg - reference.phase0_deg + 180, 360) - 180) < 3, ...
            'seed %d, %s: integral %.5f of the truth, width %.3f Hz for %.3f, phase0 %.2f for %.2f', ...
            seed, label, sum([L(near).integral]) / (abs(start) * 25000), L(near).fwhm_hz, width, ...
            s.phase0_deg, reference.phase0_deg);
    end
  end
end

%% A Voigt line's standard errors over repeated noise: the Voigt FID above
%% at an eighth of the height, 40 runs: offset, width and integral hold the
%% truth within 2 standard errors in at least 80 % of the runs, and the
%% mean standard error is within a factor 2 of the scatter (the width's
%% error is not the offset's: the Lorentzian decay trades against the
%% Gaussian).
runs = 40;
estimates = nan(runs, 3);
errors = nan(runs, 3);
for run = 1:runs
  randn('state', 300 + run);
  L = velkora_lines(velkora_process(made_measurement(voigt / 8 + ...
                    1000 * sqrt(8) * complex(randn(n, 1), randn(n, 1)))), 'MinSNR', 3);
  if numel(L) == 1
    estimates(run, :) = [L.offset_hz, L.fwhm_hz, L.integral];
    errors(run, :) = [L.offset_sd_hz, L.fwhm_sd_hz, L.integral_sd];
  end
end
truths = [3000, voigt_width(2), abs(start) / 8 * 25000];
names = {'offset', 'width', 'integral'};
for f = 1:3
  ok = ~isnan(estimates(:, f));
  within = mean(abs(estimates(ok, f) - truths(f)) <= 2 * errors(ok, f));
  ratio = mean(errors(ok, f)) / std(estimates(ok, f));
  check(nnz(ok) == runs && within >= 0.8 && ratio > 0.5 && ratio < 2, ...
        ['Voigt line, %s: one line in %d of %d runs, truth within 2 standard errors in %.0f %%, ' ...
         'standard error %.3g against a scatter of %.3g'], names{f}, nnz(ok), runs, 100 * within, ...
        mean(errors(ok, f)), std(estimates(ok, f)));
end

%% What the Voigt choice must not take: two Lorentzians 0.8 widths apart
%% (10.6 Hz wide, amplitudes 8e5 and 5.6e5) stay two lines, each within 4
%% standard errors of its amplitude.
width = 1000 / (pi * 30);
for seed = 1:3
  randn('state', 50 + seed);
  pair = 8e5 * exp((2i * pi * 3000 - pi * width) * t) + ...
         5.6e5 * exp((2i * pi * (3000 + 0.8 * width) - pi * width) * t) + ...
         1000 * sqrt(8) * complex(randn(n, 1), randn(n, 1));
  L = velkora_lines(velkora_process(made_measurement(pair)));
  match = matched(L, [3000, 3000 + 0.8 * width], 2);
  check(all(match > 0) && numel(L) == 2 && ...
        all(abs([L(match).amplitude] - [8e5 5.6e5]) < 4 * [L(match).amplitude_sd]) && ...
        all([L.gauss_fwhm_hz] == 0), 'seed %d, a pair 0.8 widths apart: lines at %s Hz, %s', ...
        seed, mat2str([L.offset_hz], 6), mat2str([L.amplitude], 4));
end

%% A fit that does not hold says so: a line whose frequency drifts by 30 Hz
%% a second over the FID (neither Lorentzian nor Voigt) gives
%% velkora:poorFit naming a range around 3000 Hz, and no standard errors
%% for the lines there.
randn('state', 60);
drifting = 8e5 * exp((2i * pi * 3000 - 3 * pi) * t + 2i * pi * 15 * t .^ 2) + ...
           1000 * sqrt(8) * complex(randn(n, 1), randn(n, 1));
lastwarn('', '');
[L, warned] = warnings_of(@() velkora_lines(velkora_process(made_measurement(drifting))));
[~, id] = lastwarn();
range = regexp(strjoin(warned, ' '), 'from ([-\d.]+) to ([-\d.]+) Hz', 'tokens', 'once');
check(strcmp(id, 'velkora:poorFit') && numel(range) == 2 && str2double(range{1}) < 3000 && ...
      str2double(range{2}) > 3000 && all(isnan([L.offset_sd_hz])) && all(isnan([L.integral_sd])), ...
      'a drifting line: warning "%s": %s; standard errors %s', id, strjoin(warned, ' '), ...
      mat2str([L.offset_sd_hz], 3));

%% Noise alone, 40 times, 20 of them with a DC offset: no line at any
%% MinSNR, the noise within 10 %.
found = 0;
worst = 0;
for trial = 1:40
  settings = {'SIGNAL', '0'};
  if trial > 20
    settings = [settings, {'DC_COUNTS', '400,-250'}];
  end
  simulate(100 + trial, settings{:});
  s = velkora_process(velkora_measure(p, 'Quiet', true));
  found = found + numel(velkora_lines(s, 'MinSNR', 1e-6));
  worst = max(worst, abs(s.noise_rms / noise_truth - 1));
end
check(found == 0 && worst < 0.1, 'noise alone: %d lines in 40 spectra, noise off by %.3f', ...
      found, worst);

%% The standard errors over repeated noise: three lines (one pair 3
%% widths apart) at a low SNR, 40 runs. For each figure the truth lies
%% within 2 standard errors in at least 80 % of the runs, and the mean
%% standard error is within a factor 2 of the scatter.
offset_hz = [-2000, 3000, 3000 + 3 * 1000 / (pi * 30)];
relative = [1 0.6 0.4];
t2_ms = [30 30 30];
q = p;
q.num_scans = 1;
runs = 40;
estimates = nan(runs, 3, 3);
errors = nan(runs, 3, 3);
for run = 1:runs
  simulate(200 + run, 'RESONANCE_MHZ', resonances(offset_hz, relative, t2_ms), 'NOISE', '20000');
  L = velkora_lines(velkora_process(velkora_measure(q, 'Quiet', true)), 'MinSNR', 1);
  match = matched(L, offset_hz, 10);
  for k = find(match > 0)
    line = L(match(k));
    estimates(run, k, :) = [line.offset_hz, line.fwhm_hz, line.amplitude];
    errors(run, k, :) = [line.offset_sd_hz, line.fwhm_sd_hz, line.amplitude_sd];
  end
end
names = {'offset', 'width', 'amplitude'};
for k = 1:3
  truths = [offset_hz(k), 1000 / (pi * t2_ms(k)), ...
            1e5 * relative(k) * transverse_left(offset_hz(k), 10, 1, 10)];
  for f = 1:3
    value = estimates(:, k, f);
    sd = errors(:, k, f);
    ok = ~isnan(value);
    within = mean(abs(value(ok) - truths(f)) <= 2 * sd(ok));
    ratio = mean(sd(ok)) / std(value(ok));
    check(nnz(ok) >= 0.9 * runs && within >= 0.8 && ratio > 0.5 && ratio < 2, ...
          ['line at %g Hz, %s: found in %d of %d runs, truth within 2 standard errors in ' ...
           '%.0f %%, standard error %.3g against a scatter of %.3g'], offset_hz(k), names{f}, ...
          nnz(ok), runs, 100 * within, mean(sd(ok)), std(value(ok)));
  end
end

finish_checks('velkora_lines');
