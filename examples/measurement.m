% A whole measurement on the simulated board, as a user runs it in Octave:
% one call runs the experiment to its end, phase-cycled over four runs
% (ExciteAcquire starts each, BoardState follows it, FetchSamples reads it),
% the spectrum is phased on a ppm axis and its lines listed beside the
% truths the sample was given, the FID and the spectrum are written as
% JCAMP-DX files and velkora_plot draws them to PNG files. The same sample
% measured without cycling shows what cycling took away: the receiver's DC
% offset and the quadrature images of the lines.
%
%   octave-cli examples/measurement.m [output folder]
%
% The commands come from dist/octave ("make octave"). With the real board
% the same script runs unchanged; only the setenv lines are for the
% simulated one.

here = fileparts(mfilename('fullpath'));
addpath(fullfile(fileparts(here), 'dist', 'octave'));
output_folder = fullfile(pwd, 'build', 'demo');
if exist('OCTAVE_VERSION', 'builtin') && ~isempty(argv())
  arguments = argv();
  output_folder = make_absolute_filename(arguments{1});
end

% The simulated board keeps real time; 2000 times faster the 8 scans of
% 0.43 s each take under 2 ms. Its sample: three lines 5, 4.2 and 5.6 kHz
% above SF, of different heights and decays, and a T1 of 300 ms, so that
% the 0.43 s between pulses leaves z three quarters recovered. Its
% receiver is as imperfect as a real one: a phase of 35 degrees, a DC
% offset of (400, -250) counts per scan, the second channel 4 % stronger
% and 3 degrees off quadrature (an image of each line at minus its offset,
% 2.6 % of it), and a probe that rings for 15 us after the pulse. A
% variable already set is kept.
sample = {'VELKORA_SIM_SPEEDUP', '2000';
          'VELKORA_SIM_RESONANCE_MHZ', '21.305:1:60,21.3042:0.6:40,21.3056:0.35:90';
          'VELKORA_SIM_T1_MS', '300';
          'VELKORA_SIM_RX_PHASE_DEG', '35';
          'VELKORA_SIM_DC_COUNTS', '400,-250';
          'VELKORA_SIM_IQ_IMBALANCE', '1.04,3';
          'VELKORA_SIM_RINGDOWN', '5e5:15'};
for k = 1:size(sample, 1)
  if isempty(getenv(sample{k, 1}))
    setenv(sample{k, 1}, sample{k, 2});
  end
  fprintf('%s=%s\n', sample{k, 1}, getenv(sample{k, 1}));
end

% 16384 points at 50 kHz after a 10 us hard pulse, as the usual
% experiment, but 150 us after the pulse, ten times the probe's ring-down
% time, so that the ringing has died away before the first point. Four
% runs of 2 scans with the transmit phase stepped by 90 degrees, each
% turned back and summed: 8 scans in all, with the DC offset and the
% quadrature images cancelled.
p = struct('num_points', 16384, 'SF', 21.3, 'SW', 50, 'pulse_time', 10, 'trans_time', 150, ...
           'repetition_delay', 0.1, 'num_scans', 2, 'amplitude', 1, 'shape', 'hard');
m = velkora_measure(p, 'Cycle', 4);

% The spectrum phased and on a ppm axis (the strongest line, 5 kHz above SF,
% put at 4.70 ppm), zero-filled to four times the points. velkora_process
% fits a model to the FID (damped lines, the receiver's constant, the
% probe's ring-down) and velkora_lines reads the lines from it, each
% figure with its standard error; beside them the truths the simulated
% sample was given: the offset, a width of 1/(pi*T2) and the relative
% amplitude (the pulse and the recovery between scans treat these three
% lines alike to 0.2 %).
s = velkora_process(m, 'ZeroFill', 4 * numel(m.fid), 'Reference', [5000 4.70]);
L = velkora_lines(s);
fprintf('phase: %.1f deg at SF, %.1f deg across the width\n', s.phase0_deg, s.phase1_deg);
% The lines set, "MHz[:amplitude[:T2 ms]],...": offset from SF (Hz),
% amplitude and T2 (ms) a row.
default_t2_ms = str2double(getenv('VELKORA_SIM_T2_MS'));
if isnan(default_t2_ms)
  default_t2_ms = 20;
end
entries = strsplit(getenv('VELKORA_SIM_RESONANCE_MHZ'), ',');
truths = zeros(numel(entries), 3);
for k = 1:numel(entries)
  values = str2double(strsplit(entries{k}, ':'));
  truths(k, :) = [(values(1) - p.SF) * 1e6, 1, default_t2_ms];
  truths(k, 2:numel(values)) = values(2:end);
end
fprintf('%22s %8s %18s %9s %16s %7s | set: %10s %8s %7s %6s\n', 'offset Hz', 'ppm', ...
        'FWHM Hz', 'T2* ms', 'amount', 'SNR', 'offset Hz', 'FWHM Hz', 'T2 ms', 'amount');
[~, strongest] = max(truths(:, 2));
for k = 1:numel(L)
  [~, t] = min(abs(truths(:, 1) - L(k).offset_hz));
  % The amount relative to the first line (the highest), its standard
  % error from both lines' (independent to first order).
  ratio = L(k).amplitude / L(1).amplitude;
  ratio_sd = ratio * hypot(L(k).amplitude_sd / L(k).amplitude, ...
                           (k > 1) * L(1).amplitude_sd / L(1).amplitude);
  fprintf('%11.4f +- %7.4f %8.4f %8.4f +- %6.4f %9.2f %7.4f +- %6.4f %7.0f | %15.2f %8.4f %7.1f %6.3f\n', ...
          L(k).offset_hz, L(k).offset_sd_hz, L(k).ppm, L(k).fwhm_hz, L(k).fwhm_sd_hz, ...
          L(k).t2star_ms, ratio, ratio_sd, L(k).snr, truths(t, 1), 1000 / (pi * truths(t, 3)), ...
          truths(t, 3), truths(t, 2) / truths(strongest, 2));
end
if isempty(L)
  fprintf('no line stands 10 times the noise above the baseline\n');
end
fprintf('noise rms %.4g; the receiver''s offset left by the cycling %.1f%+.1fi counts\n', ...
        s.noise_rms, real(s.dc), imag(s.dc));

% The same 8 scans in one run, without cycling: the receiver's offset is
% the model's constant (s.dc, no line; left in the spectrum here, without
% the DC correction, where it stands at 0 Hz) and each line has an image
% at minus its offset.
plain = p;
plain.num_scans = 8;
uncycled = velkora_measure(plain, 'Quiet', true);
s_uncycled = velkora_process(uncycled, 'ZeroFill', 4 * numel(uncycled.fid), ...
                             'Reference', [5000 4.70], 'DCCorrection', false);
L_uncycled = velkora_lines(s_uncycled);
dc_set = str2double(strsplit(getenv('VELKORA_SIM_DC_COUNTS'), ','));
fprintf(['without cycling: the receiver''s offset %.0f%+.0fi +- %.0f counts ' ...
         '(set %g%+gi per scan, 8 scans), and %d lines instead of %d:\n'], ...
        real(s_uncycled.dc), imag(s_uncycled.dc), s_uncycled.model.dc_sd, dc_set(1) * 8, ...
        dc_set(2) * 8, numel(L_uncycled), numel(L));
for k = 1:numel(L_uncycled)
  what = 'a line';
  if any(abs(truths(:, 1) + L_uncycled(k).offset_hz) < 5)
    what = 'the quadrature image of a line';
  end
  fprintf('%10.1f Hz  SNR %6.0f  %s\n', L_uncycled(k).offset_hz, L_uncycled(k).snr, what);
end

% Drawn off-screen: gnuplot needs no display.
if exist('OCTAVE_VERSION', 'builtin') && any(strcmp(available_graphics_toolkits(), 'gnuplot'))
  warning('off', 'Octave:gnuplot-graphics');
  graphics_toolkit('gnuplot');
end
if ~exist(output_folder, 'dir')
  mkdir(output_folder);
end
velkora_write_jcamp(m, fullfile(output_folder, 'measurement_fid.jdx'), 'Title', 'demo FID');
velkora_write_jcamp(s, fullfile(output_folder, 'measurement_spectrum.jdx'), 'Title', 'demo spectrum');
fprintf('JCAMP-DX files written to %s: measurement_fid.jdx, measurement_spectrum.jdx\n', ...
        output_folder);
velkora_plot(s, fullfile(output_folder, 'measurement.png'));
velkora_plot(m, fullfile(output_folder, 'measurement_fid.png'));
velkora_plot(uncycled, fullfile(output_folder, 'measurement_uncycled.png'));
fprintf(['plots written to %s: measurement.png (the phased spectrum), measurement_fid.png ' ...
         '(the FID and its spectrum), measurement_uncycled.png (without cycling)\n'], output_folder);

