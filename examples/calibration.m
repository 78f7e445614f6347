% A user's first calibration on the simulated board, on a receiver as
% imperfect as a real one: find the resonance and put SF on it, find the 90
% degree pulse with a nutation series, measure T1 by saturation recovery,
% and measure the spectrum at the SF found. Writes the nutation curve, the
% recovery curve (each with its fit) and the spectrum to calibration.png,
% and prints each result, with its standard error, beside the truth the
% simulated sample was given.
%
%   octave-cli examples/calibration.m [output folder]
%
% The commands and functions come from dist/octave ("make octave").

here = fileparts(mfilename('fullpath'));
addpath(fullfile(fileparts(here), 'dist', 'octave'));
output_folder = fullfile(pwd, 'build', 'demo');
if exist('OCTAVE_VERSION', 'builtin') && ~isempty(argv())
  arguments = argv();
  output_folder = make_absolute_filename(arguments{1});
end

% The sample: a line 5.12 kHz above 21.3 MHz and one of 0.45 its height
% 810 Hz below it, both decaying within a few ms (T2 of 6 and 5 ms, short
% against the recovery times of the T1 series), a T1 of 150 ms, and a 90
% degree pulse of 7.6 us at full amplitude. The receiver of the
% measurement demo: a phase of 35 degrees, a DC offset of (400, -250)
% counts per scan, the second channel 4 % stronger and 3 degrees off
% quadrature, and a probe that rings for 15 us after the pulse, 20 us
% before the first point: the calibrations take the DC offset and the
% ring-down as terms of their own. 100000 times faster than real time: a
% Wait of 5 T1 before each run, 0.75 s of the board's time, takes 7.5 us.
truth_offset_hz = 5120;
truth_pulse90_us = 7.6;
truth_T1_s = 0.15;
setenv('VELKORA_SIM_RESONANCE_MHZ', '21.30512:1:6,21.30431:0.45:5');
setenv('VELKORA_SIM_T1_MS', '150');
setenv('VELKORA_SIM_B1_90_US', '7.6');
setenv('VELKORA_SIM_SPEEDUP', '1e5');
setenv('VELKORA_SIM_RX_PHASE_DEG', '35');
setenv('VELKORA_SIM_DC_COUNTS', '400,-250');
setenv('VELKORA_SIM_IQ_IMBALANCE', '1.04,3');
setenv('VELKORA_SIM_RINGDOWN', '5e5:15');
wait_s = 5 * truth_T1_s;

% 1. The resonance, from one scan at the nominal SF.
resonance = velkora_find_resonance(struct('SF', 21.3, 'num_scans', 1), 'Quiet', true);
fprintf(['resonance: the strongest line %+.3f +- %.3f Hz from 21.3 MHz (truth %+.3f Hz), ' ...
         'SNR %.0f: SF = %.8f MHz\n'], resonance.offset_hz, resonance.offset_sd_hz, ...
        truth_offset_hz, resonance.snr, resonance.SF);

% 2. The 90 degree pulse, on resonance, pulse times up to a whole turn.
p = struct('SF', resonance.SF, 'num_points', 4096, 'num_scans', 1);
nutation = velkora_nutation(p, 0.5:0.5:32, 'Wait', wait_s, 'Quiet', true);
fprintf(['nutation: 90 degree pulse %.5f +- %.5f us (truth %.5f us), 180 degree pulse ' ...
         '%.4f us\n'], nutation.pulse90_us, nutation.pulse90_sd_us, truth_pulse90_us, ...
        nutation.pulse180_us);

% 3. T1 with that pulse: 2048 points at 50 kHz (41 ms) and 4 scans a run.
p = struct('SF', resonance.SF, 'pulse_time', nutation.pulse90_us, 'num_points', 2048, ...
           'num_scans', 4);
recovery = velkora_t1(p, [0 0.01 0.03 0.06 0.1 0.2 0.4 0.8], 'Wait', wait_s, 'Quiet', true);
fprintf('T1: %.2f +- %.2f ms (truth %.2f ms)\n', 1000 * recovery.T1_s, 1000 * recovery.T1_sd_s, ...
        1000 * truth_T1_s);

% 4. The spectrum at the SF found, with the 90 degree pulse, phased: the
% absorption spectrum shows each line's true shape and height, where the
% magnitude's broad skirts would fill the gap between them.
m = velkora_measure(struct('SF', resonance.SF, 'pulse_time', nutation.pulse90_us), ...
                    'Wait', wait_s, 'Quiet', true);
s = velkora_process(m);

% Drawn off-screen: gnuplot needs no display.
if exist('OCTAVE_VERSION', 'builtin') && any(strcmp(available_graphics_toolkits(), 'gnuplot'))
  warning('off', 'Octave:gnuplot-graphics');
  graphics_toolkit('gnuplot');
end
figure_handle = figure('Visible', 'off');

subplot(2, 2, 1);
t_us = linspace(0, max(nutation.pulse_time_us), 400);
plot(nutation.pulse_time_us, nutation.signal / 1e3, 'o', ...
     t_us, nutation.fit_amplitude * sin(pi / 2 * t_us / nutation.pulse90_us) / 1e3, '-');
hold on;
plot(nutation.pulse90_us * [1 1], nutation.fit_amplitude * [0 1] / 1e3, 'k--');
hold off;
xlabel('pulse time (us)');
ylabel('line signal at the end of the pulse (10^3 counts)');
title(sprintf('nutation: 90 degree pulse %.4f \\pm %.4f us (fit)', nutation.pulse90_us, ...
              nutation.pulse90_sd_us));

subplot(2, 2, 2);
t_s = linspace(0, max(recovery.recovery_time_s), 400);
plot(1000 * recovery.recovery_time_s, recovery.recovered, 'o', ...
     1000 * t_s, 1 - exp(-t_s / recovery.T1_s), '-');
ylim([0 1.1]);
xlabel('recovery time, end of pulse to next pulse (ms)');
ylabel('recovered fraction');
title(sprintf('saturation recovery: T1 %.2f \\pm %.2f ms (fit)', 1000 * recovery.T1_s, ...
              1000 * recovery.T1_sd_s));

subplot(2, 1, 2);
% The noise as a grey band of +-2 rms, the height of a line of SNR 1.
scale = 1 / (numel(m.fid) * 1e3);
band = 2 * s.noise_rms * scale;
fill([-1300 500 500 -1300], [-band -band band band], [0.85 0.85 0.85], 'EdgeColor', 'none');
hold on;
plot(s.f_hz, real(s.spectrum) * scale);
hold off;
xlim([-1300 500]);
set(gca, 'XDir', 'reverse');
xlabel(sprintf('frequency offset from SF = %.6f MHz (Hz), decreasing to the right', resonance.SF));
ylabel('absorption (10^3 counts)');
title(sprintf(['absorption spectrum at the SF found, %d scans, %.2f us pulse; grey: ' ...
               '\\pm2 rms noise (%.3g)'], m.scans, nutation.pulse90_us, s.noise_rms * scale));

if ~exist(output_folder, 'dir')
  mkdir(output_folder);
end
png = fullfile(output_folder, 'calibration.png');
set(figure_handle, 'PaperUnits', 'inches', 'PaperPosition', [0 0 13 9]);
print(figure_handle, '-dpng', '-r100', png);
close(figure_handle);
fprintf('plot written to %s\n', png);
