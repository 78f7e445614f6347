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
%              VELKORA_SIM_SPEEDUP the real time times the speed-up; with
%              VELKORA_SIM_PAUSE_S, the board's own count (each run's
%              program and that pause after it)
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
  [note, varargin] = velkora.board.note_option(varargin, caller);
  options = velkora.board.measure_options(varargin, caller);
  params = velkora.board.experiment_parameters(p, caller);
  [name, values] = checked_values(name, values, params, caller);
  plan = run_parameters(params, name, values, caller);
  for k = 1:numel(plan)
    velkora.board.refuse_unrunnable(plan(k), options, caller);
  end

  count = numel(plan);
  runs = cell(count, 1);
  lines = cell(count, 1);
  t_s = zeros(count, 1);
  speedup = velkora.board.speedup();
  board_pause_s = velkora.board.simulated_pause_s();
  since_first = tic;
  for k = 1:count
    % Every run waits the same 'Wait' before its start: the starts lie
    % as far apart as the calls. A simulated board that counts its own
    % pauses starts each measurement one program and one pause per run
    % (each step of a cycle is a run) after the last.
    t_s(k) = toc(since_first) * speedup;
    if ~isempty(board_pause_s) && k > 1
      t_s(k) = t_s(k - 1) + options.Cycle * ...
               (velkora.board.expected_run_seconds(plan(k - 1)) + board_pause_s);
    end
    runs{k} = velkora_measure(plan(k), 'Quiet', true, options.pass_on{:}, 'Note', note);
    lines{k} = strongest_line(runs{k});
    if ~options.Quiet
      fprintf('%s\n', progress_text(name, values(k), k, count, lines{k}));
    end
  end

  a = struct();
  a.name = name;
  a.values = values;
  a.m = vertcat(runs{:});
  a.t_s = t_s - t_s(1);
  a.line = line_table(lines);
end

function [name, values] = checked_values(name, values, params, caller)
  % The input an array runs over and its values, checked.
  if isa(name, 'string') && isscalar(name)
    name = char(name);
  end
  inputs = fieldnames(params)';
  numeric = inputs(~strcmp(inputs, 'shape'));
  if ~(ischar(name) && size(name, 1) == 1 && any(strcmp(name, [{'run'}, numeric])))
    hint = '';
    if ischar(name) && size(name, 1) == 1
      same_but_case = [{'run'}, inputs];
      same_but_case = same_but_case(strcmpi(name, same_but_case));
      if ~isempty(same_but_case)
        hint = sprintf(' (did you mean %s?)', same_but_case{1});
      end
      if strcmp(name, 'shape')
        hint = ' (shape holds no number: measure each shape with velkora_measure)';
      end
    end
    error('velkora:badParameter', '%s: the name must be ''run'' or one of %s%s', caller, ...
          strjoin(numeric, ', '), hint);
  end
  if ~(isnumeric(values) && isreal(values) && isvector(values) && ~isempty(values) && ...
       all(isfinite(values)))
    error('velkora:badParameter', '%s: the values of %s must be a vector of finite real numbers', ...
          caller, name);
  end
  values = double(values(:));
  if strcmp(name, 'run') && isscalar(values)
    if ~(values >= 1 && values == round(values))
      error('velkora:badParameter', ['%s: one value for ''run'' is the number of repeats, a ' ...
            'whole number of 1 or more, not %g'], caller, values);
    end
    values = (1:values)';
  end
end

function plan = run_parameters(params, name, values, caller)
  % The inputs of every run of an array, each checked as velkora_measure checks p.
  plan = repmat(params, numel(values), 1);
  if strcmp(name, 'run')
    return;
  end
  for k = 1:numel(values)
    run_params = params;
    run_params.(name) = values(k);
    plan(k) = velkora.board.experiment_parameters(run_params, caller);
  end
end

function row = strongest_line(m)
  % The tallest line of one run as a row of velkora_lines' table, or none.
  try
    s = velkora_process(m);
  catch err
    if ~strcmp(err.identifier, 'velkora:badParameter')
      rethrow(err);
    end
    row = [];
    return;
  end
  % The fit keeps lines 6 standard errors strong: noise gives none, and
  % a weak run of an array (a 180 degree pulse) keeps what it holds.
  L = velkora_lines(s, 'MinSNR', realmin);
  row = L(1:min(1, numel(L)));
end

function table = line_table(run_rows)
  % The strongest line of every run of an array as one table: a struct array.
  names = {};
  for k = 1:numel(run_rows)
    if isstruct(run_rows{k})
      names = fieldnames(run_rows{k})';
      break;
    end
  end
  if isempty(names)
    % No run could be processed: velkora_lines' fields as it gives them.
    names = {'offset_hz', 'ppm', 'height', 'fwhm_hz', 't2star_ms', 'integral', 'snr', ...
             'amplitude', 'phase_deg', 'offset_sd_hz', 'fwhm_sd_hz', 'amplitude_sd', ...
             'integral_sd'};
  end
  none = cell2struct(num2cell(NaN(numel(names), 1)), names, 1);
  table = repmat(none, numel(run_rows), 1);
  for k = 1:numel(run_rows)
    if isstruct(run_rows{k}) && ~isempty(run_rows{k})
      for j = 1:numel(names)
        table(k).(names{j}) = run_rows{k}.(names{j});
      end
    end
  end
end

function text = progress_text(name, value, k, count, row)
  % One line on a run of an array: which, its value and its strongest line.
  text = sprintf('array %d of %d: %s %g: ', k, count, name, value);
  if isstruct(row) && ~isempty(row)
    text = [text sprintf('line %+.2f Hz, FWHM %.3g Hz, amplitude %.4g, SNR %.3g', ...
                         row.offset_hz, row.fwhm_hz, row.amplitude, row.snr)];
  else
    text = [text 'no line'];
  end
end
