% The live view's overhead per run: what velkora_live adds to the board's
% own time (starting the run, fetching both channels, the FFT, finding the
% strongest line and redrawing), with the board so fast (speed-up 1e9)
% that its time is next to nothing. Drawn into a hidden figure, as the
% tests do. Not a test: it prints the times.
%
%   octave-cli bench/live_overhead.m [module folder]
%
% The module folder defaults to build/octave.

arguments = argv();
module_folder = fullfile(pwd, 'build', 'octave');
if ~isempty(arguments)
  module_folder = arguments{1};
end
addpath(module_folder);

unsetenv('VELKORA_SIM_JOURNAL');
unsetenv('VELKORA_SIM_DATA');
setenv('VELKORA_SIM_SPEEDUP', '1e9');
warning('off', 'Octave:gnuplot-graphics');
graphics_toolkit('gnuplot');

runs = 50;
p = struct('num_points', 16384, 'num_scans', 1);
% The fastest of five rounds: the machine is shared.
live_s = inf;
measure_s = inf;
for round = 1:5
  figure('Visible', 'off');
  started = tic;
  velkora_live(p, 'Repeats', runs);
  live_s = min(live_s, toc(started) / runs);
  close(gcf);
  started = tic;
  for k = 1:runs
    velkora_measure(p, 'Quiet', true);
  end
  measure_s = min(measure_s, toc(started) / runs);
end
printf('velkora_live, %d runs of 16384 points, 1 scan: %.1f ms a run\n', runs, 1000 * live_s);
printf('  of which velkora_measure (start, follow, fetch, FFT): %.1f ms\n', 1000 * measure_s);
printf('  and the line, the drawing and the rest: %.1f ms\n', 1000 * (live_s - measure_s));
