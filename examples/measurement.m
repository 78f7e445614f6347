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
% put at 4.70 ppm), zero-filled to four times the points; its lines beside
% the truths the simulated sample was given (a width of 1/(pi*T2)).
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
fprintf('%10s %8s %12s %12s %8s %8s | set: %10s %8s %12s %8s\n', 'offset Hz', 'ppm', ...
        'FWHM Hz', 'T2* ms', 'SNR', 'area', 'offset Hz', 'FWHM Hz', 'T2 ms', 'area');
for k = 1:numel(L)
  [~, t] = min(abs(truths(:, 1) - L(k).offset_hz));
  fprintf('%10.2f %8.4f %12.3f %12.2f %8.0f %8.3f | %15.2f %8.3f %12.2f %8.3f\n', ...
          L(k).offset_hz, L(k).ppm, L(k).fwhm_hz, L(k).t2star_ms, L(k).snr, ...
          L(k).integral / L(1).integral, truths(t, 1), 1000 / (pi * truths(t, 3)), ...
          truths(t, 3), truths(t, 2) / truths(1, 2));
end
if isempty(L)
  fprintf('no line stands 10 times the noise above the baseline\n');
end

% The same 8 scans in one run, without cycling, processed without the DC
% correction: the receiver's offset stands at 0 Hz and each line has an
% image at minus its offset.
plain = p;
plain.num_scans = 8;
uncycled = velkora_measure(plain, 'Quiet', true);
s_uncycled = velkora_process(uncycled, 'ZeroFill', 4 * numel(uncycled.fid), ...
                             'Reference', [5000 4.70], 'DCCorrection', false);
% The DC "line" lasts the whole window: its width is the window's, as the
% warning would say.
previous = warning('off', 'velkora:lineTooNarrow');
L_uncycled = velkora_lines(s_uncycled);
warning(previous);
fprintf('without cycling, %d lines instead of %d:\n', numel(L_uncycled), numel(L));
for k = 1:numel(L_uncycled)
  what = 'a line';
  if abs(L_uncycled(k).offset_hz) < 50
    % A constant over the window is a sinc in the zero-filled spectrum:
    % its sidelobes stand beside the spike.
    what = 'the receiver''s DC offset, or a sidelobe of it';
  elseif any(abs(truths(:, 1) + L_uncycled(k).offset_hz) < 5)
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

