% Two measurements of one sample at two transmit frequencies, overlaid on
% the absolute frequency axis: each line falls on one place whatever the
% SF, and the noise of each shows in the baseline panel. Written to a PNG.
%
%   octave-cli examples/overlay.m [output folder]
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

% The demo's sample: three lines at 21.305, 21.3042 and 21.3056 MHz, and a
% weak one at 21.2985 MHz (3 % of the strongest), T1 300 ms; its noise
% seeded, so that each demo draws the same picture. A variable already set
% is kept.
sample = {'VELKORA_SIM_SPEEDUP', '2000';
          'VELKORA_SIM_SEED', '35';
          'VELKORA_SIM_RESONANCE_MHZ', '21.305:1:60,21.3042:0.6:40,21.3056:0.35:90,21.2985:0.03:30';
          'VELKORA_SIM_T1_MS', '300'};
for k = 1:size(sample, 1)
  if isempty(getenv(sample{k, 1}))
    setenv(sample{k, 1}, sample{k, 2});
  end
  fprintf('%s=%s\n', sample{k, 1}, getenv(sample{k, 1}));
end

% 8 scans at SF 21.3 MHz, then 2 scans 2 kHz higher: the lines sit 2 kHz
% lower in the second spectrum's offsets, at the same absolute frequency.
low = velkora_measure(struct('SF', 21.3, 'num_scans', 8), 'Quiet', true);
high = velkora_measure(struct('SF', 21.302, 'num_scans', 2), 'Quiet', true);

if ~exist(output_folder, 'dir')
  mkdir(output_folder);
end
% The picture README.md shows: the legend without the time of day, which
% would make every demo's picture differ from the last.
low.started = '';
high.started = '';
png = fullfile(output_folder, 'overlay.png');
velkora_plot({low, high}, png);
fprintf('overlay written to %s\n', png);
