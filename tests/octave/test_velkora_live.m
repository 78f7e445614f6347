% velkora_live on the simulated board, drawing into a hidden figure: the
% history's rows as the inputs are stepped between runs, the stop when its
% figure is closed, the options it checks and those it passes on to
% velkora_measure, and an interrupted run. Expected values are worked out
% by hand from the simulated sample.
%
%   octave-cli test_velkora_live.m <module folder>
1;

% A fresh simulated sample, seeded and fast, the journal emptied, and a
% fresh hidden figure to draw in.
function simulate(varargin)
  simulate_sample('1e9', '31', varargin{:});
  close('all');
  figure('Visible', 'off');
end

% An Adjust function that gives nothing back.
function returns_nothing(p, m, k)
end

% Runs a call and returns its error identifier and message, and what it printed.
function [identifier, message, printed] = outcome(call)
  identifier = '';
  message = '';
  printed = '';
  try
    printed = evalc('call();');
  catch err
    identifier = err.identifier;
    message = err.message;
  end
end

% Options as typed: 'Repeats', 2.5
function text = described(args)
  text = strjoin(cellfun(@(v) strtrim(evalc('disp(v)')), args, 'UniformOutput', false), ', ');
end

% Steps SF by 20 Hz and the pulse by 1 us after each run.
function p = step(p, m, k)
  p.SF = m.params.SF + 20e-6;
  p.pulse_time = m.params.pulse_time + 1;
end

% Keeps every line it is handed, and p as it is.
function p = remembering(p, m, k, line)
  global HANDED
  HANDED{end + 1} = line;
end

% Closes the figure after the third run.
function p = close_after_third(p, m, k)
  if k == 3
    close(gcf);
  end
end

global FAILURES
FAILURES = {};
addpath(fullfile(fileparts(mfilename('fullpath')), 'support'));
arguments = argv();
addpath(arguments{1});
module_folder = arguments{1};
setenv('VELKORA_SIM_JOURNAL', [tempname() '.txt']);
warning('off', 'Octave:gnuplot-graphics');
graphics_toolkit('gnuplot');

%% The rows: the default line sits 5 kHz above SF 21.3 MHz; SF stepped by
%% 20 Hz a run moves it 20 Hz down, the pulse stepped by 1 us follows.
simulate();
[m, history] = velkora_live(struct('num_scans', 1, 'pulse_time', 8), 'Repeats', 5, ...
                            'Adjust', @step);
check(isequal(fieldnames(history)', {'k', 'SF', 'pulse_time', 'offset_hz', 'offset_sd_hz', ...
                                     'height', 'phase_deg', 'snr', 'seconds'}) && numel(history) == 5, ...
      'history: %d rows of %s', numel(history), strjoin(fieldnames(history)', ' '));
k = (1:5)';
check(isequal([history.k]', k) && all(abs([history.SF]' - (21.3 + 20e-6 * (k - 1))) < 1e-12) && ...
      isequal([history.pulse_time]', 7 + k), 'rows: k %s, SF %s, pulse %s', ...
      mat2str([history.k]), mat2str([history.SF], 10), mat2str([history.pulse_time]));
check(all(abs([history.offset_hz]' - (5000 - 20 * (k - 1))) < 0.5), 'offsets %s Hz, not 5000:-20:4920', ...
      mat2str([history.offset_hz], 6));
% One scan of T2 20 ms at 50 kHz over noise 1000: SNR about
% (1e5*sin(pulse)*1000)/(2*1000*128) = 390*sin(pulse), pulse 8 to 12 us of a 10 us 90.
check(all([history.snr] > 300 & [history.snr] < 450), 'SNR %s', mat2str([history.snr], 3));
check(all(diff([history.seconds]) > 0) && history(1).seconds > 0, 'seconds %s', ...
      mat2str([history.seconds]));
check(isstruct(m) && m.params.SF == history(end).SF, 'm is not the last run');
heading = get(get(findobj(gcf, 'Tag', 'fid'), 'Title'), 'String');
shown = regexp(heading, 'run (\d+).*?([+-][\d.]+) Hz.*SNR ([\d.]+)', 'tokens', 'once');
check(numel(shown) == 3 && str2double(shown{1}) == 5 && abs(str2double(shown{2}) - 4920) < 0.5 && ...
      abs(str2double(shown{3}) / history(end).snr - 1) < 0.01, 'title: %s', heading);
calls = journal_calls();
check(sum(strcmp(calls, 'kx_start')) == 5 && ~any(strcmp(calls, 'kx_stop')), ...
      'five finished runs, left alone: %s', strjoin(unique(calls), ' '));

%% An Adjust of four inputs is handed the run's line: one line keeps SF on
%% resonance, on the demo's receiver (DC offset, ring-down, receiver phase
%% and imbalance), so that from the second run on the line, 5 kHz above
%% 21.3 MHz, sits at 0 Hz, within a few of its standard errors (about
%% 0.003 Hz), and SF at 21.305 MHz within 0.01 Hz. What it was handed is history's row.
simulate('RX_PHASE_DEG', '35', 'DC_COUNTS', '400,-250', 'IQ_IMBALANCE', '1.04,3', ...
         'RINGDOWN', '5e5:15');
on_resonance = @(p, m, k, line) setfield(p, 'SF', m.params.SF + line.offset_hz / 1e6);
[~, history] = velkora_live(struct(), 'Repeats', 3, 'Adjust', on_resonance);
check(abs(history(1).offset_hz - 5000) < 0.05 && all(abs([history(2:3).offset_hz]) < 0.05) && ...
      all(abs([history(2:3).SF] - 21.305) < 1e-8) && all([history.offset_sd_hz] < 0.01), ...
      'on resonance: offsets %s Hz, SF %s MHz', mat2str([history.offset_hz], 5), ...
      mat2str([history.SF], 10));
global HANDED
HANDED = {};
simulate();
velkora_live(struct('num_scans', 1), 'Repeats', 3, 'Adjust', @remembering);
handed = HANDED;
check(numel(handed) == 2 && all(cellfun(@(line) line.found, handed)) && ...
      isequal(fieldnames(handed{1})', {'k', 'SF', 'pulse_time', 'offset_hz', 'offset_sd_hz', ...
                                       'height', 'phase_deg', 'snr', 'seconds', 'found'}) && ...
      handed{2}.k == 2 && abs(handed{2}.offset_hz - 5000) < 0.5, 'handed %d lines: %s', ...
      numel(handed), strjoin(fieldnames(handed{1})', ' '));

%% Closing the figure ends the view after the run under way, Repeats or not.
simulate();
[m, history] = velkora_live(struct('num_scans', 1), 'Adjust', @close_after_third);
check(numel(history) == 3 && isstruct(m) && isempty(get(0, 'Children')) && ...
      sum(strcmp(journal_calls(), 'kx_start')) == 3, ...
      'closed after run 3: %d rows, %d runs, %d figures', numel(history), ...
      sum(strcmp(journal_calls(), 'kx_start')), numel(get(0, 'Children')));

%% Noise alone (amplitude 0) on a receiver with a DC offset: it runs and
%% says there is no line; the DC is no line.
simulate('DC_COUNTS', '400,-250');
[~, history] = velkora_live(struct('num_scans', 1, 'amplitude', 0), 'Repeats', 2);
heading = get(get(findobj(gcf, 'Tag', 'fid'), 'Title'), 'String');
check(numel(history) == 2 && all([history.snr] < 5) && ~isempty(strfind(heading, 'no line')), ...
      'noise alone: SNR %s, title %s', mat2str([history.snr], 3), heading);

%% Its own options are checked before any run; velkora_measure's are passed
%% on as given, so that it raises what velkora_measure itself raises.
p = struct('num_scans', 1, 'num_points', 256);
own = {{'Repeats', 0}, {'Repeats', 2.5}, {'Repeats', NaN}, {'Repeats', -Inf}, {'Repeats', 'all'}, ...
       {'Repeats', [1 2]}, {'Adjust', 42}, {'Adjust', 'step'}, {'Adjust', @(p, m) p}, ...
       {'Adjust', @no_function_of_this_name}, {'Adjust', @returns_nothing}, ...
       {'Repeat', 3}, {'Repeats'}};
for k = 1:numel(own)
  simulate();
  identifier = outcome(@() velkora_live(p, own{k}{:}));
  check(strcmp(identifier, 'velkora:badParameter') && isempty(journal_calls()), ...
        'velkora_live(p, %s): %s, %d board calls', described(own{k}), identifier, numel(journal_calls()));
end
passed = {{'Quiet', 'yes'}, {'Wait', -1}, {'Timeout', 0}, {'Cycle', 3}, {'Cycle', 2}};
for k = 1:numel(passed)
  simulate();
  [expected_id, expected_text] = outcome(@() velkora_measure(p, passed{k}{:}));
  simulate();
  [identifier, message] = outcome(@() velkora_live(p, 'Repeats', 1, passed{k}{:}));
  check(strcmp(identifier, expected_id) && ...
        strcmp(strrep(message, 'velkora_live', 'velkora_measure'), expected_text), ...
        '%s passed on: "%s", velkora_measure says "%s"', described(passed{k}), message, expected_text);
end

%% An Adjust function that fails after a run, in any way that cannot be
%% told before the first: the board is halted last, and the error names
%% the function and carries its message; no second run is made.
failing = {@sin, 'sin', 'Invalid call to sin';
           @(p, m, k) error('mine:own', 'the stage is stuck'), 'error', 'the stage is stuck';
           @(p, m, k) 42, '42', 'one struct';
           @(p, m, k) setfield(p, 'SF', -1), 'setfield', 'p.SF';
           @(p, m, k, line) setfield(p, 'num_scans', 0), 'setfield', 'num_scans'};
for k = 1:rows(failing)
  simulate();
  [identifier, message] = outcome(@() velkora_live(p, 'Repeats', 3, 'Adjust', failing{k, 1}));
  calls = journal_calls();
  check(strcmp(identifier, 'velkora:adjustFailed') && ~isempty(strfind(message, failing{k, 2})) && ...
        ~isempty(strfind(message, failing{k, 3})) && sum(strcmp(calls, 'kx_start')) == 1 && ...
        isequal(calls(end - 2:end), {'kx_init', 'kx_stop', 'kx_close'}), ...
        'a failing Adjust %s: %s "%s", journal %s', func2str(failing{k, 1}), identifier, message, ...
        strjoin(calls, ' '));
end

%% What velkora_measure would refuse is refused before the figure is touched:
%% the caller's drawing stays, and the board is not opened.
refused = {{'abc'}, {struct('amplitude', 2)}, {struct('num_points', 0)}, {struct('shape', 'x')}, ...
           {p, 'Wait', -1}, {p, 'Quiet', 'yes'}, {struct('pulse_time', 1e300)}};
for k = 1:numel(refused)
  simulate();
  drawing = plot(gca, 1:3, 'Tag', 'the caller''s');
  identifier = outcome(@() velkora_live(refused{k}{:}));
  check(strcmp(identifier, 'velkora:badParameter') && ishghandle(drawing) && ...
        isempty(journal_calls()), 'velkora_live(%s): %s, the drawing %s, %d board calls', ...
        described(refused{k}), identifier, mat2str(ishghandle(drawing)), numel(journal_calls()));
end
simulate();
[~, ~, quiet] = outcome(@() velkora_live(p, 'Repeats', 2));
simulate();
[~, ~, loud] = outcome(@() velkora_live(p, 'Repeats', 2, 'quiet', false));
check(isempty(quiet) && numel(strfind(loud, 'scan 1 of 1')) == 2, ...
      'Quiet by default, and false passed on: "%s" / "%s"', quiet, loud);

%% An interrupted run (as Ctrl-C does, here a BoardState that fails on the
%% second run) stops the board and ends the view with the error.
simulate();
shadow = tempname();
mkdir(shadow);
fid = fopen(fullfile(shadow, 'BoardState.m'), 'w');
fprintf(fid, ['function [status, scans] = BoardState()\n' ...
              '  persistent calls\n  calls = [calls 1];\n' ...
              '  if numel(calls) > 1, error(''test:interrupt'', ''interrupted''); end\n' ...
              '  status = 1; scans = 1;\nend\n']);
fclose(fid);
addpath(shadow);
identifier = outcome(@() velkora_live(p));
rmpath(shadow);
confirm_recursive_rmdir(false);
rmdir(shadow, 's');
calls = journal_calls();
check(strcmp(identifier, 'test:interrupt') && sum(strcmp(calls, 'kx_start')) == 2 && ...
      strcmp(calls{end - 1}, 'kx_stop'), 'interrupted: %s, journal %s', identifier, ...
      strjoin(calls, ' '));

%% Without a figure and without a display: a figure of its own, not shown,
%% and not a word printed (gnuplot's warning and its pictures of
%% characters would be). A fresh Octave, as a user's session starts.
script = [tempname() '.m'];
handle = fopen(script, 'w');
fputs(handle, strjoin({sprintf('addpath(''%s'');', module_folder), ...
                       'velkora_live(struct(''num_points'', 1024, ''num_scans'', 1), ''Repeats'', 2);', ...
                       'f = get(0, ''CurrentFigure'');', ...
                       'disp([''figure '' num2str(~isempty(f)) '' '' get(f, ''Visible'')]);'}, "\n"));
fclose(handle);
[status, printed] = system(sprintf(['VELKORA_SIM_SPEEDUP=1e9 VELKORA_SIM_SEED=3 DISPLAY= ' ...
                                    '%s --norc --quiet --no-history --no-window-system %s 2>&1'], ...
                                   fullfile(OCTAVE_HOME(), 'bin', 'octave-cli'), script));
delete(script);
check(status == 0 && strcmp(strtrim(printed), 'figure 1 off'), ...
      'no display: status %d, printed:\n%s', status, printed);

delete(getenv('VELKORA_SIM_JOURNAL'));
finish_checks('velkora_live');
