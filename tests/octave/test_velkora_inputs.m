% Bad inputs to the measurement functions: each one refused with
% velkora:badParameter before any kx_ call reaches the journal; then
% random calls of every function with awkward values, each of which must
% run or end in an error of ours (a velkora: identifier), never one of
% Octave's, and never reach the board when refused as a bad parameter.
%
%   octave-cli test_velkora_inputs.m <module folder>
1;

function [identifier, message] = error_of(name, args)
  identifier = '';
  message = '';
  try
    evalc('feval(name, args{:});');
  catch err
    identifier = err.identifier;
    message = err.message;
  end
end

% Values of every class a user can pass, the awkward ones above all.
function values = odd_values()
  values = {[], {}, struct(), struct('a', {1, 2}), struct([]), {1, 'hard'}, 'hard', ['ha'; 'rd'], ...
            '', true, false, int8(-5), uint16(7), int32(16384), single(0.5), 1 + 2i, [1 2 3], ...
            zeros(1, 0), NaN, Inf, -Inf, -0, realmax, realmin / 4, 2^31, 0.065, 0.01, 2.5, ...
            @sin, 1, 0, 2, 4, -1, 1e-300, 'Quiet'};
end

arguments = argv();
addpath(arguments{1});
addpath(fullfile(fileparts(mfilename('fullpath')), 'support'));
setenv('VELKORA_SIM_JOURNAL', [tempname() '.txt']);
setenv('VELKORA_SIM_SPEEDUP', '1e9');
setenv('VELKORA_SIM_SEED', '7');
failures = {};
journal_calls(true);

%% Each bad input named, for every function it concerns.
each = {'velkora_measure', {}; 'velkora_find_resonance', {}; 'velkora_noise', {};
        'velkora_nutation', {1:10}; 'velkora_t1', {[0 0.1]}};
for f = 1:rows(each)
  [name, series] = each{f, :};
  ok_p = struct('num_points', 64);
  bad = {{struct('a', {1, 2})}, 'p a struct array';
         {struct([])}, 'p struct([])';
         {42}, 'p a number';
         {struct('num_scans', true)}, 'num_scans logical';
         {struct('num_scans', '8')}, 'num_scans text';
         {struct('num_scans', 2.5)}, 'num_scans not whole';
         {struct('num_points', 64.5)}, 'num_points not whole';
         {struct('SF', {{21.3}})}, 'SF a cell';
         {struct('num_scan', 3)}, 'an unknown field';
         {struct('adc_freq', 1e-300)}, 'a run that never ends';
         {ok_p, 'Quiet', NaN}, 'Quiet NaN';
         {ok_p, 'Quiet', 2}, 'Quiet 2';
         {ok_p, 'Quiet', {true}}, 'Quiet a cell';
         {ok_p, 'Timeout', {}}, 'Timeout a cell';
         {ok_p, 'Timeout', -1}, 'Timeout negative';
         {ok_p, 'Wait', true}, 'Wait logical';
         {ok_p, 'Wait', 1e300}, 'Wait of ages';
         {ok_p, 'Cycle', 3}, 'Cycle 3';
         {ok_p, ['Qu'; 'ie'], true}, 'an option name of two rows';
         {ok_p, {'Quiet'}, true}, 'an option name in a cell';
         {ok_p, 'Quiet'}, 'an option without its value';
         {ok_p, 'Quiet', true, 'Wait', -1}, 'a bad option after a good one'};
  for k = 1:rows(bad)
    args = bad{k, 1};
    args = [args(1), series, args(2:end)];
    [identifier, message] = error_of(name, args);
    calls = journal_calls(true);
    if ~strcmp(identifier, 'velkora:badParameter') || ~isempty(calls)
      failures{end + 1} = sprintf('%s, %s: %s "%s", journal %s', name, bad{k, 2}, identifier, ...
                                  message, strjoin(calls, ' '));
    end
  end
end

%% What the board would run but nothing measured there could be used,
%% refused by every function that measures, naming the field and its range.
unusable = {struct('SF', -1), 'p.SF', 'above 0 (MHz)';
            struct('SF', 0), 'p.SF', 'above 0 (MHz)';
            struct('SF', -0), 'p.SF', 'above 0 (MHz)';
            struct('SW', -1), 'p.SW', 'above 0 (kHz)';
            struct('SW', 0), 'p.SW', 'above 0 (kHz)';
            struct('SW', -realmin), 'p.SW', 'above 0 (kHz)';
            struct('tx_phase', Inf), 'p.tx_phase', 'finite';
            struct('tx_phase', NaN), 'p.tx_phase', 'finite'};
measuring = [each; {'velkora_health', {}; 'velkora_live', {}}];
for f = 1:rows(measuring)
  for k = 1:rows(unusable)
    args = [unusable(k, 1), measuring{f, 2}];
    if strcmp(measuring{f, 1}, 'velkora_live')
      args = [args, {'Repeats', 1}];
    end
    [identifier, message] = error_of(measuring{f, 1}, args);
    calls = journal_calls(true);
    if ~strcmp(identifier, 'velkora:badParameter') || ~isempty(calls) || ...
       isempty(strfind(message, unusable{k, 2})) || isempty(strfind(message, unusable{k, 3}))
      failures{end + 1} = sprintf('%s, %s = %g: %s "%s", journal %s', measuring{f, 1}, ...
                                  unusable{k, 2}, unusable{k, 1}.(unusable{k, 2}(3:end)), ...
                                  identifier, message, strjoin(calls, ' '));
    end
  end
end

%% The functions that take what was measured: the call without its
%% required input, one with an input too many, and options of the wrong
%% type or out of range, each refused with our identifier, naming what is
%% wrong. Refusals touch no file.
m = velkora_measure(struct('num_points', 256, 'num_scans', 1), 'Quiet', true);
s = velkora_process(m);
journal_calls(true);
folder = tempname();
mkdir(folder);
target = fullfile(folder, 'x.jdx');
refused = {'velkora_process', {}, 'input m is missing';
           'velkora_lines', {}, 'input s is missing';
           'velkora_read_jcamp', {}, 'input file is missing';
           'velkora_write_jcamp', {}, 'input x is missing';
           'velkora_write_jcamp', {m}, 'input file is missing';
           'velkora_plot', {}, 'give a measurement';
           'velkora_plot', {m, fullfile(folder, 'x.png'), 'extra'}, 'no more';
           'velkora_check', {1}, 'takes no inputs';
           'velkora_process', {m, 'ZeroFill', 1e300}, 'ZeroFill';
           'velkora_process', {m, 'ZeroFill', 2^24 + 2}, '16777216';
           'velkora_process', {m, 'ZeroFill', 1e9}, 'ZeroFill';
           'velkora_process', {m, 'ZeroFill', 300.5}, 'whole number';
           'velkora_process', {m, 'ZeroFill', 255}, 'ZeroFill';
           'velkora_process', {m, 'ZeroFill', {}}, 'ZeroFill';
           'velkora_process', {m, 'ZeroFill', ''}, 'ZeroFill';
           'velkora_process', {m, 'ZeroFill', true}, 'ZeroFill';
           'velkora_process', {m, 'LineBroadening', {}}, 'LineBroadening';
           'velkora_process', {m, 'Phase', [Inf 0]}, 'Phase';
           'velkora_process', {m, 'Phase', {0, 0}}, 'Phase';
           'velkora_process', {m, 'Reference', 'auto'}, 'Reference';
           'velkora_process', {m, 'DCCorrection', 'yes'}, 'DCCorrection';
           'velkora_process', {m, 'Zerofil', 512}, 'unknown option';
           'velkora_lines', {s, 'MinSNR', {}}, 'MinSNR';
           'velkora_lines', {s, 'MinSNR', NaN}, 'MinSNR';
           'velkora_write_jcamp', {m, target, 'Title', {}}, 'Title';
           'velkora_write_jcamp', {m, target, 'Owner', 7}, 'Owner';
           'velkora_write_jcamp', {m, target, 'Colour', 'red'}, 'unknown option'};
for k = 1:rows(refused)
  [identifier, message] = error_of(refused{k, 1}, refused{k, 2});
  calls = journal_calls(true);
  if ~strcmp(identifier, 'velkora:badParameter') || isempty(strfind(message, refused{k, 3})) || ...
     ~isempty(calls) || numel(dir(folder)) ~= 2
    failures{end + 1} = sprintf('%s, case %d: %s "%s", journal %s, files %d', refused{k, 1}, k, ...
                                identifier, message, strjoin(calls, ' '), numel(dir(folder)) - 2);
  end
end
% The longest zero fill the limit allows is made, whole.
filled = velkora_process(m, 'ZeroFill', 2^24, 'Phase', [0 0]);
if numel(filled.spectrum) ~= 2^24
  failures{end + 1} = sprintf('ZeroFill 2^24 gave %d points', numel(filled.spectrum));
end
clear filled;
rmdir(folder);

%% The series: empty, too short, and any value the board would refuse,
%% found before the first run however late it comes.
series_bad = {'velkora_nutation', {struct(), []}, 'no pulse times';
              'velkora_nutation', {struct(), [5 5 5]}, 'one pulse time';
              'velkora_nutation', {struct(), {1, 2, 3}}, 'pulse times in a cell';
              'velkora_nutation', {struct(), [1 2 3 -3]}, 'a negative pulse time';
              'velkora_nutation', {struct(), [1 2 3 0.01]}, 'a pulse time under 0.065 us';
              'velkora_nutation', {struct(), [1 2 3 1e306]}, 'a pulse time of infinite ns';
              'velkora_nutation', {struct(), [1 2 3 1e300]}, 'a pulse time of ages';
              'velkora_nutation', {struct(), [1 2 3 NaN]}, 'a pulse time NaN';
              'velkora_nutation', {struct('shape', 'sinc'), 1:10}, 'a sinc nutation';
              'velkora_nutation', {struct('amplitude', 2), 1:10}, 'an amplitude the board refuses';
              'velkora_t1', {struct()}, 'no delays';
              'velkora_t1', {struct(), zeros(1, 0)}, 'an empty series';
              'velkora_t1', {struct(), [0.1 -1]}, 'a negative delay';
              'velkora_t1', {struct(), [0.1 1e300]}, 'a delay of infinite ns';
              'velkora_t1', {struct(), [0.1 1e6]}, 'a delay of ages';
              'velkora_t1', {struct(), [true false]}, 'logical delays';
              'velkora_t1', {struct(), '0.1'}, 'a delay as text';
              'velkora_t1', {struct('num_scans', 1), [0 0.1]}, 'one scan for T1';
              'velkora_t1', {struct('num_scans', true), [0 0.1]}, 'num_scans true for T1';
              'velkora_t1', {struct('pulse_time', 0.01), [0 0.1]}, 'a pulse the board refuses'};
for k = 1:rows(series_bad)
  [identifier, message] = error_of(series_bad{k, 1}, series_bad{k, 2});
  calls = journal_calls(true);
  if ~strcmp(identifier, 'velkora:badParameter') || ~isempty(calls)
    failures{end + 1} = sprintf('%s, %s: %s "%s", journal %s', series_bad{k, [1 3]}, identifier, ...
                                message, strjoin(calls, ' '));
  end
end

%% Random calls: p, the series and options drawn from awkward values.
rand('seed', 11);
values = odd_values();
fields = {'num_points', 'SF', 'SW', 'pulse_time', 'trans_time', 'repetition_delay', ...
          'num_scans', 'tx_phase', 'bypass_fir', 'adc_freq', 'amplitude', 'shape', 'num_scan'};
option_names = {'Quiet', 'Timeout', 'Wait', 'Cycle', 'qUIET', 'Quite'};
series_values = {[1 2 3], [0 0.01], 0.5, zeros(1, 0), [1 NaN 3], [4 8 12 16]};
pick = @(list) list{1 + floor(rand() * numel(list))};
for f = 1:rows(each)
  name = each{f, 1};
  for trial = 1:200
    if rand() < 0.5
      p = pick(values);
    else
      p = struct(pick(fields), pick(values));
    end
    args = {p};
    if ~isempty(each{f, 2})
      if rand() < 0.5
        args{end + 1} = pick(values);
      else
        args{end + 1} = pick(series_values);
      end
    end
    for k = 1:floor(rand() * 3)
      if rand() < 0.8
        args = [args, {pick(option_names), pick(values)}];
      else
        args{end + 1} = pick(values);
      end
    end
    [identifier, message] = error_of(name, args);
    calls = journal_calls(true);
    if ~isempty(message) && ~strncmp(identifier, 'velkora:', 8)
      failures{end + 1} = sprintf('%s, random call %d: an error not ours: %s "%s"', name, trial, ...
                                  identifier, message);
    elseif strcmp(identifier, 'velkora:badParameter') && ~isempty(calls)
      failures{end + 1} = sprintf('%s, random call %d: refused after reaching the board: %s', ...
                                  name, trial, message);
    end
  end
end

printf('%d failures\n', numel(failures));
if ~isempty(failures)
  printf('%s\n', failures{:});
  exit(1);
end
