% velkora_measure on the simulated board: what it returns, the exact
% spectral width, its errors and the board it leaves behind (the journal),
% saturation, phase cycling, the waits and the speed-up. The sample and the board's speed are set through the
% VELKORA_SIM_ variables; expected values are worked out by hand.
%
%   octave-cli test_velkora_measure.m <module folder>
1;

% A fresh simulated sample: the default one unless set here.
function simulate(varargin)
  simulate_sample('1e6', '1234', varargin{:});
end

% The transmit phases the runs of the journal were given: the value
% written into bank 2, as the journal prints it (C's %a).
function phases = journal_tx_phases()
  lines = strsplit(fileread(getenv('VELKORA_SIM_JOURNAL')), "\n");
  at = find(strcmp(lines, 'kx_start_programming 2 -> 0'));
  phases = cellfun(@(line) strtok(line(14:end)), lines(at + 1), 'UniformOutput', false);
end

% C's %a of a positive double, which Octave's sprintf lacks: 0x1.<13 hex
% digits of the fraction, trailing zeros dropped>p<binary exponent>.
function text = c_hex_float(value)
  [fraction, exponent] = log2(value);
  digits = dec2hex((2 * fraction - 1) * 2^52, 13);
  digits = regexprep(digits, '0+$', '');
  text = sprintf('0x1%sp%+d', [repmat('.', 1, ~isempty(digits)) lower(digits)], exponent - 1);
end

% Real seconds and processor seconds that a call of velkora_measure takes.
function [elapsed, busy, identifier] = timed_measure(varargin)
  started = tic;
  busy_before = cputime();
  [~, identifier] = try_measure(varargin{:});
  elapsed = toc(started);
  busy = cputime() - busy_before;
end

% Runs velkora_measure and returns its error identifier and message
% instead of raising it.
function [m, identifier, message, printed] = try_measure(varargin)
  m = [];
  identifier = '';
  message = '';
  printed = '';
  try
    printed = evalc('m = velkora_measure(varargin{:});');
  catch err
    identifier = err.identifier;
    message = err.message;
  end
end

global FAILURES
FAILURES = {};
addpath(fullfile(fileparts(mfilename('fullpath')), 'support'));
arguments = argv();
addpath(arguments{1});
setenv('VELKORA_SIM_JOURNAL', [tempname() '.txt']);

%% The usual experiment by default: every field, the data as the board holds it.
simulate();
[m, identifier, message, printed] = try_measure();
check(isempty(identifier), 'default run: %s %s', identifier, message);
check(isequal(fieldnames(m)', {'params', 'report', 'sw_khz', 'acq_time_ms', 'status', 'scans', ...
      't', 'fid', 'f_hz', 'spectrum', 'saturated', 'started', 'driver', 'cycle', 'wait_s', ...
      'note', 'toolbox'}), 'fields: %s', strjoin(fieldnames(m)', ' '));
check(m.cycle == 1 && m.wait_s == 0 && ischar(m.note) && isempty(m.note) && ...
      strcmp(m.toolbox, '1.0.0'), 'the default record: cycle %g, wait %g', m.cycle, m.wait_s);
check(isequal(m.params, struct('num_points', 16384, 'SF', 21.3, 'SW', 50, 'pulse_time', 10, ...
      'trans_time', 20, 'repetition_delay', 0.1, 'num_scans', 8, 'tx_phase', 0, ...
      'bypass_fir', 0, 'adc_freq', 75, 'amplitude', 1, 'shape', 'hard')), 'default params');
check(m.sw_khz == 50 && abs(m.acq_time_ms - 327.68) < 1e-9, 'width %.17g, time %.17g', ...
      m.sw_khz, m.acq_time_ms);
check(m.status == 1 && m.scans == 8 && isa(m.scans, 'double'), 'status %g, scans %g', ...
      m.status, m.scans);
check(~m.saturated, 'default run saturated');
[first, second] = FetchSamples;
check(isequal(m.fid, double(first) + 1i * double(second)), 'fid is not first + i*second');
check(isequal(size(m.t), [16384 1]) && m.t(1) == 0 && abs(m.t(16384) - 16383 / 50000) < 1e-15, ...
      'time axis');
check(isequal(size(m.f_hz), [16384 1]) && m.f_hz(1) == -25000 && m.f_hz(8193) == 0 && ...
      abs(m.f_hz(16384) - (25000 - 50000 / 16384)) < 1e-9, 'frequency axis');
[~, peak] = max(abs(m.spectrum));
check(abs(m.f_hz(peak) - 5000) < 50000 / 16384, 'the default line at %g Hz, not 5 kHz', m.f_hz(peak));
check(strncmp(m.report, "num_points  16384\nSF=", 20) && ...
      ~isempty(strfind(m.report, 'Acquisition time is 327.680000 ms')), 'report: %s', m.report);
check(strncmp(printed, m.report, numel(m.report)) && ...
      ~isempty(regexp(printed, '\nscan 8 of 8\n$', 'once')), 'printed: %s', printed);
calls = journal_calls();
check(~any(strcmp(calls, 'kx_stop')) && strcmp(calls{end - 1}, 'kx_get_data'), ...
      'a finished run is fetched and left alone: %s', strjoin(calls, ' '));

%% Partial parameters, options in any case, and nothing printed when quiet.
simulate();
[m, identifier, message, printed] = try_measure(struct('num_points', 1000, 'num_scans', int8(2)), ...
                                                'qUIET', true, 'timeout', 30, 'WAIT', 0.01);
check(isempty(identifier), 'quiet run: %s', message);
check(isempty(printed), 'a quiet run printed: %s', printed);
check(m.params.num_points == 1000 && m.params.num_scans == 2 && m.params.SW == 50 && ...
      numel(m.fid) == 1000 && m.scans == 2, 'partial parameters');
% The record: the note kept exactly as given, whatever it holds.
note = ['T1 of 5 ' char([194 181]) 'M CuSO4 $$ not a comment, tab' char(9) 'end'];
m = velkora_measure(struct('num_points', 64, 'num_scans', 1), 'Quiet', true, 'nOTE', note, ...
                    'Wait', 0.25, 'Cycle', 2);
check(strcmp(m.note, note) && m.wait_s == 0.25 && m.cycle == 2 && m.scans == 2, ...
      'the record of a cycle: note "%s", wait %g, cycle %g, scans %g', m.note, m.wait_s, ...
      m.cycle, m.scans);

%% The exact width, from the decimation the board chose: nearest whole
%% number to the ADC clock over the width asked for, within 4 to 65535.
widths = {7000, 75, 11;      % 75 MHz / 7 MHz = 10.71
          33, 75, 2273;      % 75 MHz / 33 kHz = 2272.7
          0.5, 75, 65535;    % 150000, beyond the largest
          33, 80, 2424};     % 80 MHz / 33 kHz = 2424.2
for k = 1:rows(widths)
  [SW, adc, decimation] = widths{k, :};
  simulate();
  m = velkora_measure(struct('SW', SW, 'adc_freq', adc, 'num_points', 1024, 'num_scans', 1), ...
                      'Quiet', true);
  expected_khz = adc * 1000 / decimation;
  check(abs(m.sw_khz / expected_khz - 1) < 1e-14, 'SW %g at %g MHz: %.17g kHz, expected %.17g', ...
        SW, adc, m.sw_khz, expected_khz);
  check(abs(m.acq_time_ms / (1024 / expected_khz) - 1) < 1e-14, 'SW %g: acquisition %.17g ms', ...
        SW, m.acq_time_ms);
  check(abs(m.t(2) * expected_khz * 1000 - 1) < 1e-14 && ...
        abs((m.f_hz(2) - m.f_hz(1)) * 1024 / (expected_khz * 1000) - 1) < 1e-12, ...
        'SW %g: axes', SW);
end

%% Wrong inputs: an error that names the fault, and the board untouched.
bad = {{struct('num_scan', 4)}, 'num_scan';
       {struct('sf', 21.3)}, 'did you mean SF';
       {struct('SF', '21.3')}, 'p.SF must be';
       {struct('num_scans', NaN)}, 'p.num_scans must be';
       {struct('amplitude', 0.5i)}, 'p.amplitude must be';
       {struct('shape', {{'hard'}})}, 'p.shape must be';
       {42}, 'p must be one struct';
       {struct(), 'Quite', true}, 'unknown option ''Quite''';
       {struct(), 'Quiet'}, 'name-value pairs';
       {struct(), 'Timeout', 0}, 'Timeout';
       {struct(), 'Wait', -1}, 'Wait';
       {struct('num_points', 1000.7)}, 'p.num_points must be a whole number';
       {struct('num_scans', true)}, 'p.num_scans must be';
       {struct('num_scans', '8')}, 'p.num_scans must be';
       {struct('bypass_fir', 0.5)}, 'p.bypass_fir must be a whole number';
       {struct('SF', [21.3 21.4])}, 'p.SF must be';
       {struct('a', {1, 2})}, 'p must be one struct';
       {struct([])}, 'p must be one struct';
       {struct(), 'Quiet', NaN}, 'Quiet';
       {struct(), 'Quiet', 2}, 'Quiet';
       {struct(), 'Quiet', {true}}, 'Quiet';
       {struct(), 'Quiet', 'yes'}, 'Quiet';
       {struct(), 'Timeout', Inf}, 'Timeout';
       {struct(), 'Timeout', {}}, 'Timeout';
       {struct(), 'Wait', NaN}, 'Wait';
       {struct(), 'Wait', true}, 'Wait';
       {struct(), ['Qu'; 'ie'], true}, 'unknown option';
       {struct(), 'Cycle', 3}, 'Cycle';
       {struct(), 'Cycle', true}, 'Cycle';
       {struct(), 'Cycle', [2 4]}, 'Cycle';
       {struct(), 'Note', 42}, 'Note';
       {struct(), 'Note', ['ab'; 'cd']}, 'Note';
       % Runs that would never end, or last for years: the expected length named.
       {struct('pulse_time', 1e300)}, 'would last 8e+294 s';     % 8 pulses of 1e294 s
       {struct('adc_freq', 1e-300)}, 'would last';
       {struct('num_scans', 2^31 - 1)}, 'more than a day'};
simulate();
for k = 1:rows(bad)
  [~, identifier, message] = try_measure(bad{k, 1}{:});
  check(strcmp(identifier, 'velkora:badParameter') && ~isempty(strfind(message, bad{k, 2})), ...
        'bad input %d: %s "%s"', k, identifier, message);
end
check(isempty(journal_calls()), 'wrong inputs reached the board: %s', strjoin(journal_calls(), ' '));

%% The board's limits are refused before the board is opened (no kx_init),
%% exactly where ExciteAcquire, called on its own, refuses: values either side of
%% each limit, amplitude compared in single precision (1 + 1e-9 is 1 there,
%% 1 + 2^-23 is not).
limits = {'num_points', [0 1 16384 16385 1e12];
          'num_scans', [-1 0 1 2^31];
          'pulse_time', [0 0.0649999 0.065];
          'trans_time', [-5 0.0649999 0.065];
          'amplitude', [-1e-9 -0 1 1 + 1e-9 1 + 2^-23 2];
          'repetition_delay', [-1e-300 -0 0];
          'adc_freq', [-1 0 75]};
base = struct('num_points', 64, 'SF', 21.3, 'SW', 50, 'pulse_time', 10, 'trans_time', 20, ...
              'repetition_delay', 0, 'num_scans', 1, 'tx_phase', 0, 'bypass_fir', 0, ...
              'adc_freq', 75, 'amplitude', 1, 'shape', 'hard');
for k = 1:rows(limits)
  for value = limits{k, 2}
    p = setfield(base, limits{k, 1}, value);
    simulate();
    report = evalc(['ExciteAcquire(p.num_points, p.SF, p.SW, p.pulse_time, p.trans_time, ' ...
                    'p.repetition_delay, p.num_scans, p.tx_phase, p.bypass_fir, p.adc_freq, ' ...
                    'p.amplitude, p.shape)']);
    HaltBoard;
    % A limit is refused before the report, whose first line is then the error.
    board_refuses = strncmp(strtrim(report), 'Error:', 6);
    simulate();
    [~, identifier, message] = try_measure(p, 'Quiet', true, 'Timeout', 10);
    calls = journal_calls();
    if board_refuses
      check(strcmp(identifier, 'velkora:badParameter') && ~isempty(strfind(message, limits{k, 1})) ...
            && ~any(strcmp(calls, 'kx_init')), '%s %.17g: %s "%s", journal %s', limits{k, 1}, ...
            value, identifier, message, strjoin(calls, ' '));
    else
      check(isempty(identifier), '%s %.17g, which the board takes: %s "%s"', limits{k, 1}, value, ...
            identifier, message);
    end
  end
end
simulate();
[~, identifier] = try_measure(struct('shape', 'HARD'));
check(strcmp(identifier, 'velkora:badParameter') && isempty(journal_calls()), ...
      'shape HARD: %s, journal %s', identifier, strjoin(journal_calls(), ' '));

%% What only the board refuses: its text as the error, nothing started or fetched.
simulate('DECIMATION', '0');
[~, identifier, message] = try_measure(struct());
check(strcmp(identifier, 'velkora:rejected') && ~isempty(strfind(message, 'receiver filter set-up failed')), ...
      'refused by the board: %s "%s"', identifier, message);
calls = journal_calls();
check(~any(ismember(calls, {'kx_start', 'kx_get_data', 'kx_read_status'})), ...
      'refused by the board, reached: %s', strjoin(calls, ' '));

%% A board too slow for the time-out: stopped, then velkora:timeout; in a
%% phase cycle the steps after it are not run. At half real speed 8 scans
%% of 0.43 s take 7 s; the time-out is 0.1 s of the board's time.
for cycle = [1 4]
  simulate('SPEEDUP', '0.5');
  [~, identifier, message] = try_measure(struct(), 'Timeout', 0.1, 'Quiet', true, 'Cycle', cycle);
  check(strcmp(identifier, 'velkora:timeout'), 'slow board, cycle %d: %s "%s"', cycle, ...
        identifier, message);
  calls = journal_calls();
  started = find(strcmp(calls, 'kx_start'));
  stopped = find(strcmp(calls, 'kx_stop'));
  check(numel(started) == 1 && numel(stopped) == 1 && stopped > started && ...
        ~any(strcmp(calls, 'kx_get_data')), 'time-out journal, cycle %d: %s', cycle, ...
        strjoin(calls, ' '));
  [status, scans] = BoardState;
  check(status == 1 && scans < 8, 'after the time-out: status %d, %d scans', status, scans);
end

%% The time-out's count is BoardState's once the board is stopped: at real
%% speed 8 scans of 0.105 s, stopped after 0.35 s in the fourth.
simulate('SPEEDUP', '1');
[~, identifier, message] = try_measure(struct('num_points', 256, 'repetition_delay', 0.1), ...
                                       'Timeout', 0.35, 'Quiet', true);
[~, scans] = BoardState;
counted = sscanf(message, '%d of 8 scans');
check(strcmp(identifier, 'velkora:timeout') && isequal(counted, double(scans)) && scans == 3, ...
      'time-out "%s", BoardState %d scans', message, scans);

%% Waits in real time end after a day on a board slowed down to a standstill
%% (speed-up 1e-300): the 'Wait' of 100 s of its time, and the wait for scans
%% that never come. pause and toc stand in for a day gone by; the scan count
%% set by hand ends the run at once where it should end.
shadow = tempname();
mkdir(shadow);
stand_ins = {'pause', ['function varargout = pause(varargin)\n  global PAUSES\n' ...
                       '  if isnumeric(varargin{1}), PAUSES(end + 1) = varargin{1}; end\n' ...
                       '  varargout = repmat({''on''}, 1, nargout);\nend\n'];
             'toc', 'function t = toc(varargin)\n  t = 86400.5;\nend\n'};
global PAUSES
for k = 1:rows(stand_ins)
  fid = fopen(fullfile(shadow, [stand_ins{k, 1} '.m']), 'w');
  fprintf(fid, stand_ins{k, 2});
  fclose(fid);
end
was = warning('off', 'Octave:shadowed-function');
addpath(shadow);
PAUSES = [];
simulate('SPEEDUP', '1e-300', 'SCAN_COUNT', '8');
[~, identifier] = try_measure(struct('num_points', 256), 'Wait', 100, 'Quiet', true);
check(isempty(identifier) && ~isempty(PAUSES) && PAUSES(1) == 86400, ...
      'Wait at a standstill: %s, paused %s s', identifier, mat2str(PAUSES));
simulate('SPEEDUP', '1e-300');
[~, identifier] = try_measure(struct('num_points', 256), 'Quiet', true);
check(strcmp(identifier, 'velkora:timeout'), 'scans at a standstill: %s', identifier);
rmpath(shadow);
warning(was);
confirm_recursive_rmdir(false);
rmdir(shadow, 's');

%% A Ctrl-C right after ExciteAcquire started the board stops it: the guard
%% is there before the board starts. Here ExciteAcquire starts it and then
%% fails, as a Ctrl-C there would.
shadow = tempname();
mkdir(shadow);
fid = fopen(fullfile(shadow, 'ExciteAcquire.m'), 'w');
fprintf(fid, ['function ExciteAcquire(varargin)\n' ...
              '  here = fileparts(mfilename(''fullpath''));\n  rmpath(here);\n' ...
              '  feval(''ExciteAcquire'', varargin{:});\n  addpath(here);\n' ...
              '  error(''test:interrupt'', ''interrupted'');\nend\n']);
fclose(fid);
addpath(shadow);
simulate();
[~, identifier] = try_measure(struct('num_points', 256), 'Quiet', true);
rmpath(shadow);
rmdir(shadow, 's');
calls = journal_calls();
started = find(strcmp(calls, 'kx_start'));
stopped = find(strcmp(calls, 'kx_stop'));
[status, scans] = BoardState;
check(strcmp(identifier, 'test:interrupt') && numel(started) == 1 && numel(stopped) == 1 && ...
      stopped > started && status == 1, 'interrupted after kx_start: %s, journal %s, status %d', ...
      identifier, strjoin(calls, ' '), status);

%% A run that would last for ages goes ahead when 'Timeout' says how long
%% to wait for it, and is stopped then.
simulate();
[~, identifier] = try_measure(struct('pulse_time', 1e300, 'num_scans', 1), 'Timeout', 0.5, ...
                              'Quiet', true);
calls = journal_calls();
check(strcmp(identifier, 'velkora:timeout') && sum(strcmp(calls, 'kx_stop')) == 1 && ...
      find(strcmp(calls, 'kx_stop')) > find(strcmp(calls, 'kx_start')) && ...
      ~any(strcmp(calls, 'kx_get_data')), 'a pulse of 1e300 us with a time-out: %s, journal %s', ...
      identifier, strjoin(calls, ' '));

%% Anything that ends the wait, as Ctrl-C does, stops the board (here a
%% BoardState that fails, found ahead of the module), in a phase cycle too.
shadow = tempname();
mkdir(shadow);
fid = fopen(fullfile(shadow, 'BoardState.m'), 'w');
fprintf(fid, 'function [status, scans] = BoardState()\n  error(''test:interrupt'', ''interrupted'');\nend\n');
fclose(fid);
for cycle = [1 2]
  simulate();
  addpath(shadow);
  [~, identifier] = try_measure(struct(), 'Quiet', true, 'Cycle', cycle);
  rmpath(shadow);
  calls = journal_calls();
  check(strcmp(identifier, 'test:interrupt') && strcmp(calls{end - 1}, 'kx_stop') && ...
        sum(strcmp(calls, 'kx_start')) == 1 && ~any(strcmp(calls, 'kx_get_data')), ...
        'an interrupted wait, cycle %d: %s, journal %s', cycle, identifier, strjoin(calls, ' '));
end
confirm_recursive_rmdir(false);
rmdir(shadow, 's');

%% A board that stops before the last scan: velkora:stopped, not a wait.
simulate('STATUS', '1', 'SCAN_COUNT', '3');
[~, identifier, message] = try_measure(struct(), 'Quiet', true);
check(strcmp(identifier, 'velkora:stopped') && ~isempty(strfind(message, '3 of 8')), ...
      'stopped board: %s "%s"', identifier, message);

%% Saturation: a sample at an int32 limit, of either sign, says so.
for signal = {'3e9', '-3e9'}
  simulate('SIGNAL', signal{1});
  lastwarn('');
  m = velkora_measure(struct('num_points', 1024, 'num_scans', 1), 'Quiet', true);
  [text, identifier] = lastwarn();
  check(m.saturated && strcmp(identifier, 'velkora:saturated') && ...
        ~isempty(strfind(text, 'fewer scans or less amplitude')), ...
        'signal %s: saturated %d, warning %s "%s"', signal{1}, m.saturated, identifier, text);
end
simulate('SIGNAL', '2.1e9');
lastwarn('');
m = velkora_measure(struct('num_points', 1024, 'num_scans', 1), 'Quiet', true);
[~, identifier] = lastwarn();
check(~m.saturated && isempty(identifier) && max(abs(real(m.fid))) > 2e9, ...
      'a signal just inside the limits: saturated %d, warning %s', m.saturated, identifier);

%% Phase cycling. The board's convention, from its manual: phase 0 turns
%% z about +x onto -y, read as +SIGNAL in the first channel; phase 90
%% turns it about +y onto +x, read as +SIGNAL in the second: the FID
%% times +i. Without noise, a cycle of N steps turned back and summed is
%% N times one run at the cycle's own base phase.
simulate('NOISE', '0');
p = struct('num_points', 1024, 'num_scans', 2, 'tx_phase', 30);
base = velkora_measure(p, 'Quiet', true);
turned = velkora_measure(setfield(p, 'tx_phase', 120), 'Quiet', true);
check(max(abs(turned.fid - 1i * base.fid)) <= 2 && max(abs(base.fid)) > 1e5, ...
      'a run of 90 degrees more is not the FID times +i: off by %g counts', ...
      max(abs(turned.fid - 1i * base.fid)));
for cycle = [2 4]
  simulate('NOISE', '0');
  m = velkora_measure(p, 'Quiet', true, 'Cycle', cycle);
  check(max(abs(m.fid - cycle * base.fid)) <= 2 * cycle, 'cycle %d: off by %g counts', cycle, ...
        max(abs(m.fid - cycle * base.fid)));
  check(m.scans == 2 * cycle && m.params.tx_phase == 30, 'cycle %d: %d scans, tx_phase %g', ...
        cycle, m.scans, m.params.tx_phase);
  expected = arrayfun(@c_hex_float, 30 + (0:cycle - 1) * 360 / cycle, 'UniformOutput', false);
  phases = journal_tx_phases();
  check(isequal(phases, expected) && sum(strcmp(journal_calls(), 'kx_start')) == cycle, ...
        'cycle %d: phases %s', cycle, strjoin(phases, ' '));
end

%% 'Wait' lets the sample recover before a run. At real time the few ms
%% between two runs (a few hundred on a busy machine) are too short for a
%% T1 of 500 ms: a run right after another reads a fraction of the signal;
%% one after 'Wait' 3 s (6 T1, e^-6 = 0.25 % left) reads it whole.
simulate('SPEEDUP', '1', 'RESONANCE_MHZ', '21.3', 'T1_MS', '500', 'T2_MS', '2');
p = struct('num_points', 256, 'num_scans', 1, 'repetition_delay', 0);
peaks = zeros(1, 3);
waits = [3 0 3];
for k = 1:3
  m = velkora_measure(p, 'Quiet', true, 'Wait', waits(k));
  peaks(k) = max(abs(m.spectrum));
end
check(peaks(2) < 0.6 * peaks(1) && abs(peaks(3) / peaks(1) - 1) < 0.02, ...
      'peaks after waits of %s s: %s', mat2str(waits), mat2str(peaks, 4));

%% A cycle whose runs did not find the sample recovered: the first run,
%% after a long pause, reads the most; the runs that follow closely read
%% less, and velkora:notRecovered names 'Wait'. At a speed-up of 10 the
%% pauses between runs (at most a tenth of a second, even on a busy
%% machine: 1 s of the board's time) leave a T1 of 2 s at most 40 %
%% recovered; a 'Wait' of 1.5 s (7.5 T1 of 200 ms) lets each run start
%% afresh. A receiver as imperfect as the demo's (its DC offset, image and
%% ringing differ from run to run before they cancel) warns of nothing,
%% nor does a sample without T1. The cycle's first run finds its line
%% fresh: a run just before had one line, and the line is the second.
flaws = {'DC_COUNTS', '400,-250', 'IQ_IMBALANCE', '1.04,3', 'RX_PHASE_DEG', '35', ...
         'RINGDOWN', '5e5:15'};
cases = {'10', '2000', 0, true;
         '10', '200', 1.5, false;
         '1e6', '', 0, false};
p = struct('num_points', 1024, 'num_scans', 2, 'repetition_delay', 0.05);
for k = 1:rows(cases)
  [speedup, t1, wait, warned] = cases{k, :};
  simulate('SPEEDUP', speedup, 'T1_MS', t1, 'RESONANCE_MHZ', '21.3005:1:20', flaws{:});
  if isempty(t1)
    unsetenv('VELKORA_SIM_T1_MS');
  end
  velkora_measure(struct('num_points', 64, 'num_scans', 1), 'Quiet', true);
  setenv('VELKORA_SIM_RESONANCE_MHZ', '21.2:0.001:1,21.3005:1:20');
  lastwarn('');
  m = velkora_measure(p, 'Quiet', true, 'Cycle', 4, 'Wait', wait);
  [message, identifier] = lastwarn();
  check(strcmp(identifier, 'velkora:notRecovered') == warned && ...
        (~warned || ~isempty(strfind(message, '''Wait'''))), ...
        'speed-up %s, T1 %s ms, Wait %g: warning "%s" %s', speedup, t1, wait, identifier, message);
end

%% VELKORA_SIM_SPEEDUP read as the board reads it (decimal or 0x hex,
%% blanks around; anything else is 1): the real wait is 'Wait' over it.
%% Each 'Wait' is 0.4 s times the speed-up expected, a real 0.4 s.
speedups = {' 2e1 ', 20;
            sprintf('\t0x10\r\n'), 16;
            '0x1.8p3', 12;          % 1.5 * 2^3
            '1,000', 1;
            'inf', 1;
            '0x', 1};
for k = 1:rows(speedups)
  simulate('SPEEDUP', speedups{k, 1});
  [elapsed, ~, identifier] = timed_measure(struct('num_points', 64, 'num_scans', 1), ...
                                           'Quiet', true, 'Wait', 0.4 * speedups{k, 2});
  check(isempty(identifier) && elapsed >= 0.4 && elapsed < 1, ...
        'speed-up "%s": %s, %.3f s real', speedups{k, 1}, identifier, elapsed);
end

%% pause('off') shortens neither the wait nor the run, and turns neither
%% into a busy loop: 0.3 s of 'Wait' and 0.3 s of repetition delay at real
%% time take 0.6 s, most of it asleep; pause stays off.
simulate('SPEEDUP', '1');
pause('off');
[elapsed, busy, identifier] = timed_measure(struct('num_points', 64, 'num_scans', 1, ...
                                                   'repetition_delay', 0.3), 'Quiet', true, 'Wait', 0.3);
state = pause('query');
pause('on');
check(isempty(identifier) && elapsed >= 0.6 && busy < 0.3 && strcmp(state, 'off'), ...
      'with pause off: %s, %.3f s real, %.3f s busy, pause %s', identifier, elapsed, busy, state);

delete(getenv('VELKORA_SIM_JOURNAL'));
finish_checks('velkora_measure');
