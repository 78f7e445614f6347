% velkora_array, velkora_sum and velkora_write_lines on the simulated
% board: each run's inputs and line against the sample's truths, the
% runs' start times in the board's time, refusals before any kx_ call,
% the sum and its alignment on a fixture of known shifts, and line tables
% read back by Octave's own dlmread. Expected values are worked out by
% hand from the simulated sample's settings.
%
%   octave-cli test_velkora_array.m <module folder>
1;

function simulate(speedup, varargin)
  simulate_sample(speedup, '2024', varargin{:});
end

% The error identifier of a call, and whether it reached the board.
function [identifier, board_calls] = refusal_of(name, varargin)
  journal_calls(true);
  identifier = '';
  try
    evalc('feval(name, varargin{:});');
  catch err
    identifier = err.identifier;
  end
  board_calls = numel(journal_calls(true));
end

global FAILURES
FAILURES = {};
addpath(fullfile(fileparts(mfilename('fullpath')), 'support'));
command_line = argv();
addpath(command_line{1});
setenv('VELKORA_SIM_JOURNAL', [tempname() '.txt']);
folder = tempname();
mkdir(folder);

%% A drifting field, 6 Hz a minute of the board's time: ten runs of one
%% scan 30 s apart (and the calls' overheads, 100 times their real time),
%% a line of T2 50 ms, FWHM 1/(pi*50 ms) = 6.37 Hz, 100000 counts a scan.
%% Each run's offset against its start moves at 6 Hz a minute (within 5 %:
%% the starts are timed on the host); the aligned sum is as narrow as one
%% run (within 10 %) and ten times as strong (within 3 %); the plain sum,
%% smeared over 27 Hz or more, is broader and so lower. First in this process: the
%% board's time runs from its first run, and runs at a speed-up of 1e9
%% would carry the line out of the band.
simulate('100', 'RESONANCE_MHZ', '21.305:1:50', 'DRIFT_HZ_PER_MIN', '6');
drifting = velkora_array(struct('num_scans', 1), 'run', 10, 'Wait', 30, 'Quiet', true);
rate = [drifting.t_s / 60, ones(10, 1)] \ [drifting.line.offset_hz]';
check(abs(rate(1) - 6) < 0.3, 'the drift read from the runs: %.3f Hz a minute', rate(1));
fwhm = 1 / (pi * 0.05);
aligned_sum = velkora_sum(drifting, 'Align', true);
plain_sum = velkora_sum(drifting);
aligned = velkora_lines(velkora_process(aligned_sum));
check(abs(aligned(1).fwhm_hz - fwhm) < 0.1 * fwhm && abs(aligned(1).amplitude - 1e6) < 3e4, ...
      'the aligned sum: FWHM %.3f Hz (one run %.3f), amplitude %.4g (truth 1e6)', ...
      aligned(1).fwhm_hz, fwhm, aligned(1).amplitude);
% As much signal spread wider stands lower: under 0.6 of the aligned top.
lower = max(abs(plain_sum.spectrum)) / max(abs(aligned_sum.spectrum));
check(lower < 0.6, 'the plain sum stands %.3g of the aligned sum''s height', lower);

%% The same field with the board counting its own pauses (30 s each,
%% whatever the host takes, at a speed-up of 1e9 and no Wait): each run's
%% start is one program and one pause after the last's, so a.t_s steps
%% evenly and the line moves 6 Hz a minute of it, to within its offset's
%% standard errors.
simulate('1e9', 'RESONANCE_MHZ', '21.305:1:50', 'DRIFT_HZ_PER_MIN', '6', 'PAUSE_S', '30');
counted = velkora_array(struct('num_scans', 1), 'run', 5, 'Quiet', true);
steps_s = diff(counted.t_s);
moved_hz = diff([counted.line.offset_hz]');
expected_hz = 6 / 60 * steps_s;
check(all(steps_s > 30) && all(steps_s < 31) && max(steps_s) - min(steps_s) < 1e-9, ...
      'the starts step by %s s', mat2str(steps_s', 12));
check(all(abs(moved_hz - expected_hz) < 6 * [counted.line(2:end).offset_sd_hz]'), ...
      'the line moved %s Hz between runs, truth %s', mat2str(moved_hz', 5), ...
      mat2str(expected_hz', 5));

%% An array over the pulse time, on resonance (the default line at
%% 21.305 MHz, SF 21.305), one scan of 100000 counts after a 90 degree
%% pulse of 10 us: the line's amplitude at the end of the pulse is
%% 100000*|sin(90 degrees*t/10 us)|: 70711 at 5, 15 and 25 us (225
%% degrees), 100000 at 10 us; its offset 0.
simulate('1e9');
pulses = [5 10 15 25];
a = velkora_array(struct('SF', 21.305, 'num_scans', 1, 'num_points', 4096), 'pulse_time', ...
                  pulses, 'Quiet', true);
truth = 1e5 * abs(sind(90 * pulses' / 10));
amplitude = [a.line.amplitude]';
amplitude_sd = [a.line.amplitude_sd]';
check(strcmp(a.name, 'pulse_time') && isequal(a.values, pulses') && numel(a.m) == 4 && ...
      isequal(arrayfun(@(m) m.params.pulse_time, a.m), pulses'), ...
      'the runs are not one per pulse time: %s', mat2str(arrayfun(@(m) m.params.pulse_time, a.m)));
check(all(abs(amplitude - truth) < max(4 * amplitude_sd, 3e-3 * truth)), ...
      'amplitudes %s, truth %s (sd %s)', mat2str(amplitude', 6), mat2str(truth', 6), ...
      mat2str(amplitude_sd', 2));
check(all(abs([a.line.offset_hz]) < 4 * [a.line.offset_sd_hz]), 'offsets %s Hz, truth 0', ...
      mat2str([a.line.offset_hz], 3));

%% Progress: one line per run naming its value, nothing with 'Quiet'.
printed = evalc(['velkora_array(struct(''num_scans'', 1, ''num_points'', 1024), ''amplitude'', ' ...
                 '[0.5 1]);']);
check(numel(regexp(printed, '^array \d of 2: amplitude (0.5|1): line ', 'lineanchors')) == 2, ...
      'progress:\n%s', printed);

%% Repeats: 'run', 4 is 1:4. Each run starts after 'Wait' 5 s of the
%% board's time, at a speed-up of 100 0.05 s of real time, and after the
%% run before (1024 points at 50 kHz, 20.5 ms, and 0.1 s repetition delay):
%% 5.12 s or more apart in the board's time, where the real time between
%% them is 0.05 s. With the calls' overheads (under 1 s of real time
%% each) they are under 5.12 + 100 s apart.
simulate('100');
r = velkora_array(struct('num_scans', 1, 'num_points', 1024), 'run', 4, 'Quiet', true, ...
                  'Wait', 5, 'Note', 'repeats');
gaps = diff(r.t_s);
check(isequal(r.values, (1:4)') && r.t_s(1) == 0 && all(gaps > 5.12) && all(gaps < 105.12), ...
      'repeats start at %s s', mat2str(r.t_s', 4));
check(all(arrayfun(@(m) strcmp(m.note, 'repeats') && m.wait_s == 5, r.m)), ...
      'the runs do not keep the Note and the Wait');

%% Refusals, every one before the board is opened: a bad name or value,
%% a value the board refuses among good ones, a bad option.
simulate('1e9');
p = struct('num_scans', 1, 'num_points', 256);
bad = {{p, 'Pulse_time', 1:3}, 'a name in the wrong case';
       {p, 'shape', 1:2}, 'shape, which holds no number';
       {p, 'num_scan', 1:2}, 'an unknown name';
       {p, 42, 1:2}, 'a name that is no text';
       {p, 'pulse_time', []}, 'no values';
       {p, 'pulse_time', [1 NaN]}, 'a NaN value';
       {p, 'pulse_time', [1 2i]}, 'a complex value';
       {p, 'pulse_time', '12'}, 'text values';
       {p, 'pulse_time', [5 10 0.01]}, 'a pulse the board refuses, last';
       {p, 'num_scans', [1 2.5]}, 'a count that is not whole';
       {p, 'amplitude', [0.5 1.5]}, 'an amplitude over 1';
       {p, 'run', 0}, 'no repeats';
       {p, 'run', 2.5}, 'a count of repeats not whole';
       {p, 'run', 1:2, 'Cycle', 3}, 'Cycle 3';
       {p, 'run', 1:2, 'Note', 7}, 'a Note that is no text';
       {p, 'run'}, 'no values at all';
       {struct('num_scan', 1), 'run', 1:2}, 'p with an unknown field'};
for k = 1:size(bad, 1)
  [identifier, board_calls] = refusal_of('velkora_array', bad{k, 1}{:});
  check(strcmp(identifier, 'velkora:badParameter') && board_calls == 0, ...
        '%s: %s after %d board calls', bad{k, 2}, identifier, board_calls);
end

%% The plain sum is the runs' FIDs added, its scans theirs: 3 runs of 2.
simulate('1e9');
r = velkora_array(struct('num_scans', 2, 'num_points', 2048), 'run', 1:3, 'Quiet', true);
m = velkora_sum(r);
check(isequal(m.fid, r.m(1).fid + r.m(2).fid + r.m(3).fid) && m.scans == 6 && ...
      isequal(m.spectrum, fftshift(fft(m.fid))) && isequal(m.shift_hz, [0; 0; 0]), ...
      'the plain sum of 3 runs of 2 scans: %d scans', m.scans);

%% Aligned: a fixture of known shifts. Runs 2 and 3 moved by +3 and -7.5
%% Hz, as a drifting field moves a line, their phase at the end of the
%% pulse (20 us before the first point) kept, and their line's offset
%% moved alike: the aligned sum is the sum of the runs unmoved, to
%% rounding; the shifts it reports are the moves.
moved = r;
moves_hz = [0 3 -7.5];
for k = 2:3
  since_pulse_s = r.m(k).t + 20e-6;
  moved.m(k).fid = r.m(k).fid .* exp(2i * pi * moves_hz(k) * since_pulse_s);
  moved.line(k).offset_hz = r.line(k).offset_hz + moves_hz(k);
end
aligned = velkora_sum(moved, 'Align', true);
unmoved = r.m(1).fid + r.m(2).fid .* exp(-2i * pi * (r.line(2).offset_hz - r.line(1).offset_hz) * ...
                                         (r.m(2).t + 20e-6)) + ...
          r.m(3).fid .* exp(-2i * pi * (r.line(3).offset_hz - r.line(1).offset_hz) * ...
                            (r.m(3).t + 20e-6));
expected_shift = [0; moves_hz(2:3)' + [r.line(2:3).offset_hz]' - r.line(1).offset_hz];
check(max(abs(aligned.fid - unmoved)) < 1e-6 * max(abs(unmoved)) && ...
      max(abs(aligned.shift_hz - expected_shift)) < 1e-9, ...
      'the aligned sum is off by %g of its top; shifts %s', ...
      max(abs(aligned.fid - unmoved)) / max(abs(unmoved)), mat2str(aligned.shift_hz', 6));
% The plain sum of the moved runs loses height; the aligned one does not.
plain = velkora_sum(moved);
check(max(abs(plain.spectrum)) < 0.9 * max(abs(aligned.spectrum)), ...
      'the moved runs summed plainly stand %.3g of the aligned sum', ...
      max(abs(plain.spectrum)) / max(abs(aligned.spectrum)));

%% velkora_sum's refusals: no array, runs at other SF (an array over SF),
%% a run without a line to align by, a bad option.
over_sf = velkora_array(struct('num_scans', 1, 'num_points', 256), 'SF', [21.3 21.301], 'Quiet', true);
lineless = r;
lineless.line(2).offset_hz = NaN;
bad = {{42}, 'a number';
       {struct('name', 'run')}, 'a struct without the fields';
       {over_sf}, 'runs at two SF';
       {lineless, 'Align', true}, 'a run without a line, aligned';
       {r, 'Align', 2}, 'Align 2';
       {r, 'Shift', true}, 'an unknown option'};
for k = 1:size(bad, 1)
  identifier = error_identifier(@() velkora_sum(bad{k, 1}{:}));
  check(strcmp(identifier, 'velkora:badParameter'), 'velkora_sum, %s: %s', bad{k, 2}, identifier);
end

%% A table of lines as CSV, read back by dlmread: the known columns first
%% in their order, each error after its value, then the other columns of
%% numbers in the table's order (a flag as 0 and 1), a column of text left
%% out; every value the same double, NaN and Inf as such. A fixture whose
%% fields come in another order.
fixture = struct('snr', {pi * 1e5, Inf}, 'edge', {true, false}, 'offset_hz', {1 / 3, -5000.125}, ...
                 'label', {'a', 'bb'}, 'gauss_fwhm_hz', {0, 2.5e-300}, 'ppm', {4.7, -0.1}, ...
                 'amplitude_sd', {NaN, 7}, 'amplitude', {1e300, -Inf}, ...
                 'offset_sd_hz', {0.1, 1e-17});
csv = fullfile(folder, 'lines.csv');
velkora_write_lines(fixture, csv);
handle = fopen(csv);
header = fgetl(handle);
fclose(handle);
values = dlmread(csv, ',', 1, 0);
expected = [1 / 3, 0.1, 4.7, 1e300, NaN, pi * 1e5, 1, 0;
            -5000.125, 1e-17, -0.1, -Inf, 7, Inf, 0, 2.5e-300];
check(strcmp(header, 'offset_hz,offset_sd_hz,ppm,amplitude,amplitude_sd,snr,edge,gauss_fwhm_hz'), ...
      'the header: %s', header);
check(isequaln(values, expected), 'the values read back: %s', mat2str(values, 17));
% velkora_lines' own table: its offsets read back to the last bit.
simulate('1e9', 'RESONANCE_MHZ', '21.305:1:20,21.3042:0.5:40');
L = velkora_lines(velkora_process(velkora_measure(struct('num_scans', 1), 'Quiet', true)));
velkora_write_lines(L, csv);
values = dlmread(csv, ',', 1, 0);
check(size(values, 1) == 2 && isequal(values(:, 1), [L.offset_hz]'), ...
      'velkora_lines'' table read back: %s', mat2str(values(:, 1), 17));

%% An array as CSV: one row per run, the value and the start first; a run
%% without a line (amplitude 0) NaN. An empty table is its header alone.
simulate('1e9');
a = velkora_array(struct('num_scans', 1, 'num_points', 1024), 'amplitude', [0 1], 'Quiet', true);
velkora_write_lines(a, csv);
handle = fopen(csv);
header = fgetl(handle);
fclose(handle);
values = dlmread(csv, ',', 1, 0);
check(strncmp(header, 'p_amplitude,t_s,offset_hz,offset_sd_hz,ppm,amplitude,', 52) && ...
      isequal(values(:, 1:2), [a.values, a.t_s]) && all(isnan(values(1, 3:end))) && ...
      abs(values(2, 6) - 1e5) < 1e3, 'the array''s table: %s\n%s', header, mat2str(values, 4));
velkora_write_lines(fixture([]), csv);
text = fileread(csv);
check(strncmp(text, 'offset_hz,offset_sd_hz,ppm,amplitude,amplitude_sd,snr,', 54) && ...
      sum(text == sprintf('\n')) == 1, 'an empty table: %s', text);

%% Its refusals: no table, a table without a number, a bad file name; a
%% folder that does not exist leaves nothing.
bad = {{42, csv}, 'velkora:badParameter', 'a number';
       {struct('offset_hz', {'a', 'b'}), csv}, 'velkora:badParameter', 'offsets of text';
       {L, ''}, 'velkora:badParameter', 'an empty name';
       {L, fullfile(folder, 'missing', 'lines.csv')}, 'velkora:cannotWrite', 'a missing folder'};
for k = 1:size(bad, 1)
  identifier = error_identifier(@() velkora_write_lines(bad{k, 1}{:}));
  check(strcmp(identifier, bad{k, 2}), 'velkora_write_lines, %s: %s', bad{k, 3}, identifier);
end
check(~exist(fullfile(folder, 'missing'), 'dir'), 'a folder was made');

confirm_recursive_rmdir(false);
rmdir(folder, 's');
finish_checks('velkora_array');
