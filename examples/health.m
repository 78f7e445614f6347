% A new board's health check on the simulated board, the sample out of
% the probe: a receiver with a DC offset, a quadrature imbalance, a probe
% that rings after the pulse and a time base 0.5 % slow. velkora_health
% prints what it finds, each finding with its remedy, and writes the
% picture to health.png; the script prints the truths beside the figures.
%
%   octave-cli examples/health.m [output folder]
%
% The commands and functions come from dist/octave ("make octave").

here = fileparts(mfilename('fullpath'));
addpath(fullfile(fileparts(here), 'dist', 'octave'));
output_folder = fullfile(pwd, 'build', 'demo');
if exist('OCTAVE_VERSION', 'builtin') && ~isempty(argv())
  arguments = argv();
  output_folder = make_absolute_filename(arguments{1});
end
if ~exist(output_folder, 'dir')
  mkdir(output_folder);
end

% No sample (SIGNAL 0), and the receiver's flaws. At real time, for the
% scan clock to be timed; a window of 1000 kHz keeps the check to about
% 5 s (at the usual 50 kHz it takes about 21 s).
setenv('VELKORA_SIM_SIGNAL', '0');
setenv('VELKORA_SIM_DC_COUNTS', '400,-250');
setenv('VELKORA_SIM_IQ_IMBALANCE', '1.1,6');
setenv('VELKORA_SIM_RINGDOWN', '2e6:15');
setenv('VELKORA_SIM_CLOCK_PPM', '5000');
setenv('VELKORA_SIM_SPEEDUP', '1');
setenv('VELKORA_SIM_SEED', '28');

h = velkora_health(struct('SF', 21.3, 'SW', 1000), fullfile(output_folder, 'health.png'));
% Truths from the board's manual: the second channel 1.1 times as strong
% and 6 degrees off quadrature (an image of 0.0708, 23.0 dB down), 2e6
% counts ringing with tau 15 us (under 1000 counts of noise after
% 15 log(2000) = 114 us), every duration 1.005 times as long.
fprintf(['truths: noise 1000 and 1100, DC 400 and -250, gain 1.1, phase 6 deg, ' ...
         'image rejection 23.0 dB, ring-down 2e6 counts, tau 15 us, 114 us, scan period 1.005\n']);
fprintf('wrote %s\n', fullfile(output_folder, 'health.png'));
