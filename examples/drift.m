% Ten repeats on a magnet whose field drifts: the line's offset read from
% each run, the runs added plainly and aligned on the first run's line,
% and both sums drawn over each other. Prints the drift and each sum's
% line beside one run's.
%
%   octave-cli examples/drift.m [output folder]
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

% The sample: one line at 21.305 MHz of T2 50 ms (6.4 Hz wide), in a field
% that drifts by 6 Hz a minute; the board 100 times faster than real
% time, so that a Wait of 30 s takes 0.3 s. The pauses between runs count
% as the 30 s asked for, whatever the host's timing, and the noise is
% seeded: each demo draws the same picture. A variable already set is
% kept.
sample = {'VELKORA_SIM_SPEEDUP', '100';
          'VELKORA_SIM_SEED', '37';
          'VELKORA_SIM_PAUSE_S', '30';
          'VELKORA_SIM_RESONANCE_MHZ', '21.305:1:50';
          'VELKORA_SIM_DRIFT_HZ_PER_MIN', '6'};
for k = 1:size(sample, 1)
  if isempty(getenv(sample{k, 1}))
    setenv(sample{k, 1}, sample{k, 2});
  end
  fprintf('%s=%s\n', sample{k, 1}, getenv(sample{k, 1}));
end

% Ten runs of one scan, 30 s apart: each run's line in r.line.
p = struct('num_scans', 1, 'num_points', 16384);
r = velkora_array(p, 'run', 10, 'Wait', 30, 'Quiet', true);
offsets = [r.line.offset_hz]';
slope = [r.t_s / 60, ones(10, 1)] \ offsets;
fprintf('the line moved from %+.2f to %+.2f Hz in %.1f minutes: %.2f Hz a minute\n', ...
        offsets(1), offsets(end), r.t_s(end) / 60, slope(1));

% Added plainly, the line is smeared over the drift and stands lower;
% aligned on the first run's line, it is as narrow as in one run and ten
% times as strong.
plain = velkora_sum(r);
aligned = velkora_sum(r, 'Align', true);
one = r.line(1);
L = velkora_lines(velkora_process(aligned));
fprintf(['aligned sum of 10: line %+.2f Hz, FWHM %.2f Hz (one run %.2f, truth %.2f), ' ...
         'amplitude %.4g (ten times one run: %.4g)\n'], L(1).offset_hz, L(1).fwhm_hz, ...
        one.fwhm_hz, 1 / (pi * 0.05), L(1).amplitude, 10 * one.amplitude);
fprintf('plain sum of 10: its highest point %.2f of the aligned sum''s\n', ...
        max(abs(plain.spectrum)) / max(abs(aligned.spectrum)));

if ~exist(output_folder, 'dir')
  mkdir(output_folder);
end
plain.note = 'plain sum';
aligned.note = 'aligned sum';
plain.started = '';      % the legend without the time of day
aligned.started = '';
png = fullfile(output_folder, 'drift.png');
velkora_plot({plain, aligned}, png);
fprintf('both sums drawn to %s\n', png);
