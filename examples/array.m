% An arrayed experiment on the simulated board: one measurement per pulse
% time, the strongest line of each read from the model of its FID, drawn
% as stacked spectra beside the line's amplitude against the pulse, and
% written as a CSV table. Prints each run's line beside the truth.
%
%   octave-cli examples/array.m [output folder]
%
% The commands and functions come from dist/octave ("make octave"). With
% the real board the same script runs unchanged; only the setenv lines
% are for the simulated one.

here = fileparts(mfilename('fullpath'));
addpath(fullfile(fileparts(here), 'dist', 'octave'));
output_folder = fullfile(pwd, 'build', 'demo');
if exist('OCTAVE_VERSION', 'builtin') && ~isempty(argv())
  arguments = argv();
  output_folder = make_absolute_filename(arguments{1});
end

% The sample: one line at 21.305 MHz, T2 20 ms, a 90 degree pulse of 7.6
% us, 100000 counts a scan; its noise seeded, so that each demo draws the
% same picture. A variable already set is kept.
sample = {'VELKORA_SIM_SPEEDUP', '1e5';
          'VELKORA_SIM_SEED', '36';
          'VELKORA_SIM_RESONANCE_MHZ', '21.305';
          'VELKORA_SIM_B1_90_US', '7.6'};
for k = 1:size(sample, 1)
  if isempty(getenv(sample{k, 1}))
    setenv(sample{k, 1}, sample{k, 2});
  end
  fprintf('%s=%s\n', sample{k, 1}, getenv(sample{k, 1}));
end

% On resonance, one scan of 4096 points per pulse time, 2 to 29 us: past
% the 180 degree pulse at 15.2 us.
p = struct('SF', 21.305, 'num_scans', 1, 'num_points', 4096);
a = velkora_array(p, 'pulse_time', 2:3:29, 'Quiet', true);
truth = 1e5 * abs(sind(90 * a.values / 7.6));
fprintf('pulse (us)  amplitude (counts)        truth   offset (Hz)\n');
fprintf('%10g  %9.0f +- %5.0f  %10.0f  %+8.3f\n', [a.values, [a.line.amplitude]', ...
        [a.line.amplitude_sd]', truth, [a.line.offset_hz]']');

if ~exist(output_folder, 'dir')
  mkdir(output_folder);
end
png = fullfile(output_folder, 'array.png');
velkora_plot(a, png);
csv = fullfile(output_folder, 'array_lines.csv');
velkora_write_lines(a, csv);
fprintf('array written to %s and %s\n', png, csv);
