% A result typed without a semicolon, as Octave shows it with the toolbox
% on its path: each kind of result in a few lines that name its kind, SF
% and scans (the simulated board's settings) and its figures (the
% sample's truths), never its arrays; every other struct byte for byte as
% an Octave without the toolbox shows it; a result a user changed still
% shown, without an error or a warning.
%
%   octave-cli test_velkora_display.m <module folder>
1;

% The text display prints for the statement, and whether it raised.
function [text, raised] = shown(statement, varargin)
  % The values the statement names, under those names.
  for k = 1:2:numel(varargin)
    eval(sprintf('%s = varargin{k + 1};', varargin{k}));
  end
  raised = '';
  text = '';
  try
    text = evalc(statement);
  catch err
    raised = err.message;
  end
end

% Whether text starts with the text the format gives.
function yes = starts_with(text, varargin)
  start = sprintf(varargin{:});
  yes = strncmp(text, start, numel(start));
end

% Every number of a text that a summary shows, in order.
function values = numbers_in(text)
  values = str2double(regexp(text, '-?\d+(\.\d+)?(e[-+]\d+)?', 'match'));
end

% The number after a label of a line of text ('pulse90_us = ' ...), and
% the one after its '+-'.
function [value, sd] = figure_of(text, label)
  tokens = regexp(text, [regexptranslate('escape', label) '(\S+) \+- (\S+)'], 'tokens', 'once');
  value = NaN;
  sd = NaN;
  if ~isempty(tokens)
    value = str2double(tokens{1});
    sd = str2double(tokens{2});
  end
end

global FAILURES
FAILURES = {};
addpath(fullfile(fileparts(mfilename('fullpath')), 'support'));
command_line = argv();
module_dir = command_line{1};
addpath(module_dir);
setenv('VELKORA_SIM_JOURNAL', [tempname() '.txt']);
folder = tempname();
mkdir(folder);

%% Structs that are no result, shown here and by an Octave without the
%% toolbox: the same bytes. Each row: what makes the values, what shows
%% them. A struct array of measurements and structs that hold some of a
%% result's fields are none.
plain = {'s = struct(''a'', 1, ''b'', ''text'');', 's'; ...
         'e = struct([]);', 'e'; ...
         'e = struct(''a'', {});', 'e'; ...
         'arr = struct(''a'', {1, 2}, ''b'', ''x'');', 'arr'; ...
         'n.inner.deep = [1 2 3]; n.inner.more = struct(''z'', {});', 'n'; ...
         'n.inner.deep = [1 2 3];', 'n.inner'; ...
         'c = {struct(''a'', 1), 2};', 'c'; ...
         '', 'struct(''z'', 5, ''w'', ''five'')'; ...
         's = struct(''a'', 1);', 's.b = 7'; ...
         's = struct(''a'', 1);', 'display(s)'; ...
         'n.inner.deep = 1;', 'display(n.inner)'; ...
         'runs = struct(''params'', {struct(), struct()}, ''sw_khz'', 50, ''t'', (0:3)'', ''fid'', ones(4, 1), ''f_hz'', (0:3)'', ''spectrum'', ones(4, 1));', 'runs'; ...
         'partial = struct(''params'', struct(''SF'', 21.3), ''fid'', (1:5)'', ''sw_khz'', 50);', 'partial'; ...
         'fake = struct(''name'', ''x'', ''values'', 1:3, ''m'', 1);', 'fake'};
cases_file = fullfile(folder, 'plain_cases.mat');
reference_file = fullfile(folder, 'plain_reference.mat');
save('-binary', cases_file, 'plain');
% The reference: Octave as a user has it without the toolbox, started in
% an empty folder (Octave looks for class methods in the current folder).
child = sprintf(['load(''%s''); reference = cell(size(plain, 1), 1); ' ...
                 'for k = 1:size(plain, 1), eval(plain{k, 1}); reference{k} = evalc(plain{k, 2}); end; ' ...
                 'save(''-binary'', ''%s'', ''reference'');'], cases_file, reference_file);
octave = fullfile(OCTAVE_HOME(), 'bin', 'octave-cli');
status = system(sprintf('cd %s && %s --norc --quiet --no-history --no-window-system --eval "%s"', ...
                        folder, octave, strrep(child, '"', '\"')));
check(status == 0, 'the Octave without the toolbox did not run (status %d)', status);
check(exist(fullfile(module_dir, '@struct', 'display.m'), 'file') == 2, ...
      'the struct method is not beside the modules');
if status == 0
  load(reference_file);
  for k = 1:size(plain, 1)
    eval(plain{k, 1});
    here = evalc(plain{k, 2});
    check(strcmp(here, reference{k}), 'shown otherwise with the toolbox: %s %s\n--- without:\n%s--- with:\n%s', ...
          plain{k, 1}, plain{k, 2}, reference{k}, here);
  end
end

%% Each kind of result, measured on the simulated board: a summary of a
%% few short lines, whatever its arrays hold, naming its kind, SF and
%% scans. Two lines 5 kHz and 4.2 kHz above SF 21.3 MHz, amplitudes 1
%% and 0.5 of 100000 counts a scan after a 90 degree pulse (10 us), T2
%% 50 and 20 ms; for the series one line at 21.305 MHz, T1 100 ms, T2
%% 20 ms.
simulate_sample('1e9', '31', 'RESONANCE_MHZ', '21.305:1:50,21.3042:0.5:20');
p = struct('SF', 21.3, 'num_points', 2048, 'num_scans', 4);
m = velkora_measure(p, 'Quiet', true, 'Note', 'two lines');
cycled = velkora_measure(p, 'Quiet', true, 'Cycle', 2, 'Wait', 1);
s = velkora_process(m);
L = velkora_lines(s);
none = velkora_lines(s, 'MinSNR', 1e9);
jcamp_file = fullfile(folder, 'spectrum.jdx');
velkora_write_jcamp(s, jcamp_file);
read = velkora_read_jcamp(jcamp_file);
sequence = velkora_sequence(struct('num_points', 1024, 'num_scans', 2), ...
                            [1 20 0; 0 50000 0; 1 10 0; 0 20 0; 3 0 0], 'Quiet', true, 'Wait', 0.5);
a = velkora_array(struct('num_points', 1024, 'num_scans', 1), 'pulse_time', [5 10 15], ...
                  'Quiet', true, 'Wait', 0.5);
repeats = velkora_array(struct('num_points', 1024, 'num_scans', 1), 'run', 3, 'Quiet', true, ...
                        'Wait', 0.5);
summed = velkora_sum(repeats);
simulate_sample('1e9', '32', 'T1_MS', '100', 'SHIM_HZ', '40');
on_resonance = struct('SF', 21.305, 'num_points', 4096, 'num_scans', 1);
resonance = velkora_find_resonance(struct('num_points', 2048, 'num_scans', 2), 'Quiet', true);
noise = velkora_noise(struct('num_points', 2048, 'num_scans', 4), 'Quiet', true);
nutation = velkora_nutation(on_resonance, 2:2:30, 'Quiet', true, 'Wait', 0.5);
saturation = velkora_t1(setfield(on_resonance, 'num_scans', 2), [0.01 0.03 0.1 0.3], 'Quiet', true, ...
                        'Wait', 0.5);
inversion = velkora_inversion_recovery(on_resonance, [0.005 0.02 0.05 0.1 0.3], 'Quiet', true, ...
                                       'Wait', 0.5);
echo_result = velkora_echo(on_resonance, [0.01 0.03 0.06 0.1], 'Quiet', true, 'Wait', 0.5);

% name, its kind as the summary names it, then what else it must say.
kinds = {'m', 'measurement:', {'2048 points', 'SF 21.3 MHz', 'SW 50 kHz', '4 scans', ...
                               'acquisition 40.96 ms', ['started ' m.started], 'note ''two lines'''}; ...
         'cycled', 'measurement:', {'SF 21.3 MHz', '8 scans', 'cycle 2', 'wait 1 s'}; ...
         's', 'spectrum:', {'SF 21.3 MHz', '4 scans', 'SW 50 kHz', '2 lines of SNR 10 or more'}; ...
         'read', 'spectrum:', {'SF 21.3 MHz', '4 scans', 'no model of the FID'}; ...
         'L', '2 lines:', {'offset_hz', 'ppm', 'fwhm_hz', 'snr', 'amplitude'}; ...
         'none', 'no lines', {}; ...
         'sequence', 'measurement of a sequence of 5 events:', {'SF 21.3 MHz', '2 scans', ...
                                                                 '1024 points'}; ...
         'a', 'array over pulse_time: 3 runs, pulse_time 5, 10, 15', ...
         {'each run: 1024 points, SF 21.3 MHz, SW 50 kHz, 1 scan', 'strongest line: run 2, pulse_time 10:'}; ...
         'repeats', 'array of 3 repeats', {'SF 21.3 MHz, SW 50 kHz, 1 scan'}; ...
         'summed', 'sum of 3 runs:', {'SF 21.3 MHz', '3 scans'}; ...
         'resonance', 'resonance:', {'SF 21.3 MHz', '2 scans'}; ...
         'noise', 'noise:', {'SF 21.3 MHz', '4 scans'}; ...
         'nutation', 'nutation:', {'15 pulse times, 2 to 30 us', 'SF 21.305 MHz', '1 scan'}; ...
         'saturation', 'saturation recovery:', {'4 repetition delays, 0.01 to 0.3 s', ...
                                                'SF 21.305 MHz', '2 scans'}; ...
         'inversion', 'inversion recovery:', {'5 recovery times, 0.005 to 0.3 s', 'SF 21.305 MHz', ...
                                              '1 scan'}; ...
         'echo_result', 'echo:', {'4 echo times, 0.01 to 0.1 s', 'SF 21.305 MHz', '1 scan'}};
summaries = struct();
for k = 1:size(kinds, 1)
  [name, kind, phrases] = kinds{k, :};
  value = eval(name);
  lastwarn('');
  [text, raised] = shown(name, name, value);
  summaries.(name) = text;
  lines = strsplit(text, "\n");
  check(isempty(raised), '%s: display raised %s', name, raised);
  check(starts_with(text, '%s =\n\n  %s', name, kind), ...
        '%s: not shown as its kind, %s:\n%s', name, kind, text);
  check(numel(lines) <= 12 && max(cellfun('length', lines)) <= 100, ...
        '%s: %d lines, the longest %d characters:\n%s', name, numel(lines), ...
        max(cellfun('length', lines)), text);
  for j = 1:numel(phrases)
    check(~isempty(strfind(text, phrases{j})), '%s: "%s" missing:\n%s', name, phrases{j}, text);
  end
  fields = fieldnames(value);
  check(~isempty(strfind(strjoin(strtrim(lines), ' '), ['fields: ' strjoin(fields', ', ')])), ...
        '%s: its field names are not listed in order:\n%s', name, text);
  check(isempty(lastwarn()), '%s: display warned: %s', name, lastwarn());
end

%% The figures a summary shows are the sample's truths within their
%% standard errors: the two lines of the spectrum, strongest first (5000
%% and 4200 Hz, 4 scans of 100000 and 50000 counts; the table of lines
%% alike, with their widths 1/(pi*50 ms) and 1/(pi*20 ms)), the 90 degree pulse
%% of 10 us, T1 of 100 ms twice, T2 of 20 ms, the resonance 5 kHz above
%% 21.3 MHz, the noise of 1000 counts a scan and channel.
rows = regexp(summaries.s, '\n +(\S+) \+- (\S+) Hz +(\S+) ppm +amplitude (\S+) \+- (\S+)', 'tokens');
truths = [5000 400000; 4200 200000];
check(numel(rows) == 2, 'the spectrum shows %d line rows:\n%s', numel(rows), summaries.s);
for k = 1:min(2, numel(rows))
  row = str2double(rows{k});
  check(abs(row(1) - truths(k, 1)) < 4 * row(2) + 0.05 && abs(row(4) - truths(k, 2)) < 4 * row(5), ...
        'line %d shown as %g +- %g Hz, amplitude %g +- %g (truth %g Hz, %g)', k, row([1 2 4 5]), ...
        truths(k, :));
  check(abs(row(3) - truths(k, 1) / 21.3) < 1e-3, 'line %d at %g ppm (truth %.4f)', k, row(3), ...
        truths(k, 1) / 21.3);
end
table_rows = regexp(summaries.L, ['\n +\d +(\S+) \+- (\S+) +(\S+) +(\S+) \+- (\S+) +(\S+) ' ...
                                   '+(\S+) \+- (\S+)'], 'tokens');
check(numel(table_rows) == 2, 'the table shows %d rows:\n%s', numel(table_rows), summaries.L);
widths = 1 ./ (pi * [0.05 0.02]);
for k = 1:min(2, numel(table_rows))
  row = str2double(table_rows{k});
  check(abs(row(1) - truths(k, 1)) < 4 * row(2) + 0.05 && abs(row(4) - widths(k)) < 4 * row(5) && ...
        abs(row(7) - truths(k, 2)) < 4 * row(8), ...
        'table row %d: %g +- %g Hz, FWHM %g +- %g Hz, amplitude %g +- %g', k, row([1 2 4 5 7 8]));
end
figures = {'nutation', 'pulse90_us = ', 10; 'saturation', 'T1_s = ', 0.1; ...
           'inversion', 'T1_s = ', 0.1; 'echo_result', 'T2_s = ', 0.02; ...
           'resonance', 'offset_hz = ', 5000};
for k = 1:size(figures, 1)
  [name, label, truth] = figures{k, :};
  [value, sd] = figure_of(summaries.(name), label);
  check(abs(value - truth) < 4 * sd && sd < 0.05 * truth, '%s: %s%g +- %g, truth %g', name, ...
        label, value, sd, truth);
end
per_scan = regexp(summaries.noise, 'per_scan_counts = (\S+) and (\S+),', 'tokens', 'once');
check(numel(per_scan) == 2 && all(abs(str2double(per_scan) - 1000) < 60), ...
      'noise per scan shown as %s', strjoin(per_scan, ' and '));
check(~isempty(strfind(summaries.resonance, 'SF = 21.305')), 'the resonance''s SF:\n%s', ...
      summaries.resonance);
% The lines are not the array's: none of the spectrum's values shows.
check(numel(numbers_in(summaries.s)) < 40, 'the spectrum''s summary holds %d numbers', ...
      numel(numbers_in(summaries.s)));

%% Named as display names them: the value of an expression is ans, an
%% expression handed to display has no heading, a name handed to it is
%% that name.
check(starts_with(shown('velkora_process(m)', 'm', m), 'ans =\n\n  spectrum:'), ...
      'an expression''s result is not shown as ans');
check(starts_with(shown('display(holder.m)', 'holder', struct('m', m)), '  measurement:'), ...
      'an expression handed to display is shown with a heading');
check(starts_with(shown('display(m, ''another'')', 'm', m), 'another =\n\n  measurement:'), ...
      'a name handed to display is not used');
check(starts_with(shown('copy = m', 'm', m), 'copy =\n\n  measurement:'), ...
      'an assignment is not shown by its name');

%% A result a user changed: a field removed, an array emptied, a value
%% of another form. Still shown, never an error or a warning; a summary
%% where its fields still read as the kind's, else the plain display.
broken_model = s;
broken_model.model = 'no model';
changes = {'m', @(x) rmfield(x, 'note'), 'measurement:'; ...
           'm', @(x) setfield(x, 'fid', []), 'measurement: 0 points'; ...
           'm', @(x) setfield(x, 'params', 5), 'measurement: 2048 points, SW 50 kHz, 4 scans'; ...
           'm', @(x) setfield(x, 'scans', 'many'), 'measurement:'; ...
           's', @(x) rmfield(x, 'model'), 'spectrum:'; ...
           's', @(x) setfield(x, 'model', 'no model'), 'spectrum:'; ...
           's', @(x) setfield(x, 'f_hz', []), 'spectrum:'; ...
           'a', @(x) setfield(x, 'line', []), 'array over pulse_time'; ...
           'a', @(x) setfield(x, 'm', []), 'array over pulse_time'; ...
           'nutation', @(x) rmfield(x, 'measurements'), 'nutation:'; ...
           'nutation', @(x) setfield(x, 'pulse90_sd_us', []), 'nutation: pulse90_us = '; ...
           'echo_result', @(x) setfield(x, 'te_s', []), 'echo: T2_s = '; ...
           'resonance', @(x) setfield(x, 'measurement', []), 'resonance:'; ...
           'L', @(x) rmfield(x, 'amplitude_sd'), '2 lines:'; ...
           'm', @(x) rmfield(x, 'fid'), ''; ...
           'a', @(x) setfield(x, 'name', {'pulse_time'}), ''; ...
           'noise', @(x) setfield(x, 'dc_counts', struct()), ''};
for k = 1:size(changes, 1)
  [name, change, kind] = changes{k, :};
  changed = change(eval(name));
  lastwarn('');
  [text, raised] = shown('changed', 'changed', changed);
  check(isempty(raised) && isempty(lastwarn()), 'change %d of %s: raised "%s", warned "%s"', k, ...
        name, raised, lastwarn());
  if isempty(kind)
    expected = evalc('builtin(''display'', changed, ''changed'')');
    check(strcmp(text, expected), 'change %d of %s: not the plain display:\n%s', k, name, ...
          text(1:min(end, 400)));
  else
    lines = strsplit(text, "\n");
    check(starts_with(text, 'changed =\n\n  %s', kind) && ...
          numel(lines) <= 12, 'change %d of %s: not a summary starting "%s":\n%s', k, name, kind, ...
          text(1:min(end, 400)));
  end
end

confirm_recursive_rmdir(false);
rmdir(folder, 's');
finish_checks('display');
