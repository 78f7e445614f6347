% A whole measurement on the simulated board, as a user runs it in Octave:
% one call runs the experiment to its end (ExciteAcquire starts it,
% BoardState follows it, FetchSamples reads it), the lines of its spectrum
% are listed, and velkora_plot writes the signal and the spectrum to a PNG.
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
% the 0.43 s between pulses leaves z three quarters recovered. A variable
% already set is kept.
sample = {'VELKORA_SIM_SPEEDUP', '2000';
          'VELKORA_SIM_RESONANCE_MHZ', '21.305:1:60,21.3042:0.6:40,21.3056:0.35:90';
          'VELKORA_SIM_T1_MS', '300'};
for k = 1:size(sample, 1)
  if isempty(getenv(sample{k, 1}))
    setenv(sample{k, 1}, sample{k, 2});
  end
  fprintf('%s=%s\n', sample{k, 1}, getenv(sample{k, 1}));
end

% 8 scans of 16384 points at 50 kHz after a 10 us hard pulse: the usual
% experiment, velkora_measure's defaults, written out.
p = struct('num_points', 16384, 'SF', 21.3, 'SW', 50, 'pulse_time', 10, 'trans_time', 20, ...
           'repetition_delay', 0.1, 'num_scans', 8, 'amplitude', 1, 'shape', 'hard');
m = velkora_measure(p);

% The lines: local maxima well above the noise and above a tenth of the
% highest peak, the spectrum scaled so that a steady signal of amplitude A
% peaks at A.
spectrum = abs(m.spectrum) / numel(m.fid);
level = max(max(spectrum) / 10, 10 * median(spectrum));
is_maximum = [false; spectrum(2:end - 1) > spectrum(1:end - 2) & ...
                     spectrum(2:end - 1) >= spectrum(3:end); false];
for k = find(is_maximum & spectrum >= level)'
  fprintf('line at %+.3f kHz from SF, magnitude %.4g\n', m.f_hz(k) / 1000, spectrum(k));
end
if max(spectrum) == 0
  fprintf('the board returned no signal\n');
end

% Drawn off-screen: gnuplot needs no display.
if exist('OCTAVE_VERSION', 'builtin') && any(strcmp(available_graphics_toolkits(), 'gnuplot'))
  warning('off', 'Octave:gnuplot-graphics');
  graphics_toolkit('gnuplot');
end
if ~exist(output_folder, 'dir')
  mkdir(output_folder);
end
png = fullfile(output_folder, 'measurement.png');
velkora_plot(m, png);
fprintf('plot written to %s\n', png);
