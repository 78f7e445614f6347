function a = velkora_array(p, name, values, varargin)
%VELKORA_ARRAY Run one measurement per value of one parameter: an arrayed experiment.
%   a = velkora_array(p, name, values)
%   a = velkora_array(p, name, values, 'Quiet', true, 'Wait', 2, 'Cycle', 4, 'Note', text)
%
%   Runs velkora_measure once for each value, with p.(name) set to it and
%   every other input from p (or the usual experiment's, see
%   velkora_measure), and reads the strongest line of each run.
%
%   p       a struct of ExciteAcquire's inputs by name, as for
%           velkora_measure
%   name    the input arrayed: any of the numeric inputs (pulse_time,
%           amplitude, SF, repetition_delay, tx_phase, num_scans, ...), or
%           'run' for plain repeats of p
%   values  a vector of the values, one run each, in that order; for
%           'run', the repeats' labels (1:10 for ten repeats; a single
%           whole number N stands for 1:N)
%   Every run's inputs are checked, as velkora_measure checks them,
%   before the board starts.
%
%   Options: as velkora_measure: 'Quiet' (true prints nothing; by default
%   one line per run: its value and its strongest line), 'Wait' (seconds
%   before each run, about 5*T1 on a sample that remembers), 'Timeout',
%   'Cycle', 'Note' (kept with every measurement).
%
%   Fields of a:
%     name     the input arrayed ('run' for repeats)
%     values   its values, a column
%     m        the measurements, a struct array (a column), one per value
%     t_s      each run's start, seconds from the first's, in the board's
%              time as 'Wait' is: on the simulated board with
%              VELKORA_SIM_SPEEDUP the real time times the speed-up
%     line     the strongest line of each run (the tallest), a struct
%              array with velkora_lines' fields (offset_hz, ppm, height,
%              fwhm_hz, integral, amplitude, ..., with their standard
%              errors), read from velkora_process's model of the run's
%              FID; every line the fit keeps counts, whatever its SNR. A
%              run without a line has NaN in every field.
%
%   A drifting field moves the line from run to run: an array over 'run'
%   shows it in a.line's offset_hz against a.t_s, and velkora_sum(a,
%   'Align', true) takes it away before the runs are added.
%
%   Interrupting it (Ctrl-C) stops the board and returns nothing.
%
%   Errors: velkora:badParameter (p, name, values or an option, and every
%   run's inputs, before the first run), then as velkora_measure.
%
%   Example: a nutation array and ten repeats, drawn
%     a = velkora_array(struct('num_scans', 1), 'pulse_time', 2:2:40, 'Wait', 2);
%     velkora_plot(a)
%     r = velkora_array(struct('num_scans', 4), 'run', 1:10);
%     plot(r.t_s / 60, [r.line.offset_hz], 'o')   % the drift, Hz against minutes
%
%   See also velkora_sum, velkora_plot, velkora_write_lines, velkora_measure.

  caller = 'velkora_array';
  if nargin < 3
    error('velkora:badParameter', '%s needs p, the name of the input arrayed and its values', ...
          caller);
  end
  [note, varargin] = note_option(varargin, caller);
  options = velkora.board.measure_options(varargin, caller);
  params = velkora.board.experiment_parameters(p, caller);
  [name, values] = velkora.array.checked_values(name, values, params, caller);
  plan = velkora.array.run_parameters(params, name, values, caller);
  for k = 1:numel(plan)
    velkora.board.refuse_unrunnable(plan(k), options, caller);
  end

  count = numel(plan);
  runs = cell(count, 1);
  lines = cell(count, 1);
  t_s = zeros(count, 1);
  speedup = velkora.board.speedup();
  clock = tic;
  for k = 1:count
    % Every run waits the same 'Wait' before its start: the starts lie
    % as far apart as the calls.
    t_s(k) = toc(clock) * speedup;
    runs{k} = velkora_measure(plan(k), 'Quiet', true, options.pass_on{:}, 'Note', note);
    lines{k} = velkora.array.strongest_line(runs{k});
    if ~options.Quiet
      fprintf('%s\n', velkora.array.progress_text(name, values(k), k, count, lines{k}));
    end
  end

  a = struct();
  a.name = name;
  a.values = values;
  a.m = vertcat(runs{:});
  a.t_s = t_s - t_s(1);
  a.line = velkora.array.line_table(lines);
end

function [note, rest] = note_option(args, caller)
  % 'Note' taken out of the name-value pairs and checked; the others are
  % left for velkora.board.measure_options, which checks them.
  note = '';
  rest = args;
  if mod(numel(args), 2) ~= 0
    return;
  end
  is_note = cellfun(@(option) ischar(option) && size(option, 1) == 1 && strcmpi(option, 'Note'), ...
                    args(1:2:end));
  if ~any(is_note)
    return;
  end
  note = args{2 * find(is_note, 1, 'last')};
  if isa(note, 'string') && isscalar(note)
    note = char(note);
  end
  if ~velkora.check.is_text_row(note)
    error('velkora:badParameter', '%s: option Note must be a text of one row', caller);
  end
  if isempty(note)
    note = '';
  end
  rest = args(~logical(kron(double(is_note), [1 1])));
end
