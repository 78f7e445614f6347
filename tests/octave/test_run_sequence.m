% RunSequence in GNU Octave: its module and help, the one-pulse table's
% driver calls against ExciteAcquire's, and its refusals (identifier,
% message, and not one driver call).
%
%   octave-cli test_run_sequence.m <module folder>
1;

function lines = journal_lines()
  lines = {};
  path = getenv('VELKORA_SIM_JOURNAL');
  if exist(path, 'file')
    text = fileread(path);
    delete(path);
    lines = strsplit(text(1:end - 1), "\n");
  end
end

% The scalars of ExciteAcquire's inputs without pulse_time, trans_time
% and shape, in RunSequence's order.
function inputs = sequence_inputs(excite)
  inputs = excite([1 2 3 6 7 8 9 10 11]);
end

global FAILURES
FAILURES = {};
addpath(fullfile(fileparts(mfilename('fullpath')), 'support'));
arguments = argv();
module_dir = arguments{1};
addpath(module_dir);
for name = {'VERSION', 'DECIMATION', 'FIRST_ADDRESS', 'STATUS', 'SCAN_COUNT', 'DATA'}
  unsetenv(['VELKORA_SIM_' name{1}]);
end
setenv('VELKORA_SIM_JOURNAL', [tempname() '.txt']);

%% The module and its help file come from the module folder.
check(strcmp(which('RunSequence'), fullfile(module_dir, 'RunSequence.mex')), ...
      'RunSequence is %s', which('RunSequence'));
help_text = evalc('help RunSequence');
for part = {'RunSequence(num_points, SF, SW, repetition_delay, num_scans, tx_phase', ...
            '[3 0 0]  the acquisition window', 'the first event is a pulse', ...
            'Example: inversion recovery'}
  check(~isempty(strfind(help_text, part{1})), 'help RunSequence lacks "%s"', part{1});
end

%% The one-pulse table makes ExciteAcquire's calls, hard and sinc, at the limits too.
usual = {1024, 21.3, 50, 10, 20, 0.005159, 4, 90, 0, 75, 0.5};
limits = {16384, 100.5, 200, 0.065, 0.065, 0, 1, -45.5, -7, 80, 1.0000000001};
for c = {usual, ''; limits, '40'}'
  setenv('VELKORA_SIM_FIRST_ADDRESS', c{2});
  if isempty(c{2})
    unsetenv('VELKORA_SIM_FIRST_ADDRESS');
  end
  excite = c{1};
  for shape = {'hard', 1; 'sinc', 2}'
    evalc('ExciteAcquire(excite{:}, shape{1})');
    expected = journal_lines();
    events = [shape{2} excite{4} 0; 0 excite{5} 0; 3 0 0];
    scalars = sequence_inputs(excite);
    evalc('RunSequence(scalars{:}, events)');
    got = journal_lines();
    check(numel(expected) == 39 && isequal(got, expected), ...
          'RunSequence''s journal (%d lines) is not ExciteAcquire''s (%d lines), %s, num_points %d', ...
          numel(got), numel(expected), shape{1}, excite{1});
  end
end
unsetenv('VELKORA_SIM_FIRST_ADDRESS');

%% Refusals: an error with its identifier, before the driver is opened.
scalars = sequence_inputs(usual);
refusals = {
  'velkora:badEvents', 'events row 2: the duration is NaN', scalars, [1 10 0; 0 NaN 0; 3 0 0]
  'velkora:badEvents', 'events rows 3 and 5: two acquisition windows', scalars, ...
      [1 10 0; 0 20 0; 3 0 0; 0 20 0; 3 0 0]
  'velkora:badEvents', 'events row 1: the first event must be a pulse', scalars, [0 20 0; 3 0 0]
  'velkora:badEvents', 'events row 1: the third column', scalars, [1 10 90; 0 20 0; 3 0 0]
  'velkora:badEvents', 'events must be a matrix of doubles', scalars, single([1 10 0; 0 20 0; 3 0 0])
  'velkora:badEvents', 'events must be a matrix of doubles', scalars, {1 10 0}
  'velkora:badEvents', 'events must be real', scalars, complex([1 10 0; 0 20 0; 3 0 0])
  'velkora:badEvents', 'events must have 3 columns', scalars, [1 10 0 0; 0 20 0 0; 3 0 0 0]
  'velkora:badEvents', 'events must have 3 columns', scalars, zeros(3, 3, 2)
  'velkora:badEvents', 'events is empty', scalars, zeros(0, 3)
  'velkora:badParameter', 'num_points must be 1 to 16384', [{0}, scalars(2:end)], [0 20 0]
  'velkora:badParameter', 'amplitude must be 0 to 1', [scalars(1:8), {NaN}], [1 10 0; 0 20 0; 3 0 0]
  'velkora:badParameter', 'Input 4 (repetition_delay) must be a number', ...
      [scalars(1:3), {[]}, scalars(5:end)], [1 10 0; 0 20 0; 3 0 0]
  'velkora:badParameter', 'RunSequence needs 10 inputs', scalars, 'left out'
};
for k = 1:rows(refusals)
  [identifier, message, inputs, events] = refusals{k, :};
  err = struct('identifier', '', 'message', '');
  try
    if ischar(events)
      RunSequence(inputs{:});
    else
      RunSequence(inputs{:}, events);
    end
  catch err
  end
  check(strcmp(err.identifier, identifier), 'refusal %d: identifier "%s", expected "%s"', ...
        k, err.identifier, identifier);
  check(strncmp(err.message, ['RunSequence: ' message], numel(message) + 13), ...
        'refusal %d: message "%s", expected "%s"', k, err.message, message);
  calls = journal_lines();
  check(isempty(calls), 'refusal %d reached the driver: %s', k, strjoin(calls, '; '));
end

%% A receiver that gives no window: the Error line, then an error.
setenv('VELKORA_SIM_DECIMATION', '0');
printed = '';
err = struct('identifier', '');
try
  printed = evalc('RunSequence(scalars{:}, [1 10 0; 0 20 0; 3 0 0])');
catch err
end
unsetenv('VELKORA_SIM_DECIMATION');
check(strcmp(err.identifier, 'velkora:rejected'), 'no window: identifier "%s"', err.identifier);
calls = journal_lines();
check(~isempty(calls) && strcmp(calls{end}, 'kx_close -> 0') && ...
      ~any(strncmp(calls, 'kx_start ', 9)), 'no window: the board was started or left open');

finish_checks('RunSequence');
