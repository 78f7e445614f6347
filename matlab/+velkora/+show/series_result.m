function lines = series_result(r, kind)
%SERIES_RESULT The short display of a series' result: its points, its figures with their errors, its runs.
%   lines = velkora.show.series_result(r, kind)
%
%   kind is 'nutation', 'saturation recovery', 'inversion recovery' or
%   'echo' (velkora.show.kind: velkora_nutation, velkora_t1,
%   velkora_inversion_recovery, velkora_echo). lines is a cell row of
%   text, e.g.
%     'nutation: pulse90_us = 7.6012 +- 0.0012 us'
%     '64 pulse times, 0.5 to 32 us, the line at 5120.31 Hz'
%     'runs: 4096 points, SF 21.3 MHz, SW 50 kHz, 1 scan'
%     'started 2026-12-13T08:44:50'
%   each figure as its field is named, with its standard error to the
%   error's second significant digit; the runs' settings are those of
%   the last run of r.measurements (velkora_t1's first is a reference of
%   one scan), the record that of the first.
%
%   Example:
%     disp(char(velkora.show.series_result(velkora_nutation(struct(), 2:2:30), 'nutation')))

  % kind, the abscissa, what its points are, their unit, and the
  % figures: {value field, error field, unit, shown when 0}.
  series = {'nutation', 'pulse_time_us', 'pulse times', 'us', ...
            {'pulse90_us', 'pulse90_sd_us', 'us', true; 'b1_spread', 'b1_spread_sd', '', false}; ...
            'saturation recovery', 'repetition_delay_s', 'repetition delays', 's', ...
            {'T1_s', 'T1_sd_s', 's', true}; ...
            'inversion recovery', 'tau_s', 'recovery times', 's', ...
            {'T1_s', 'T1_sd_s', 's', true; 'efficiency', 'efficiency_sd', '', true}; ...
            'echo', 'te_s', 'echo times', 's', {'T2_s', 'T2_sd_s', 's', true}};
  row = find(strcmp(series(:, 1), kind));
  [axis_name, points_name, unit, figures] = series{row, 2:5};

  shown = {};
  for k = 1:size(figures, 1)
    [value_name, error_name, figure_unit, shown_when_zero] = figures{k, :};
    value = velkora.show.field_value(r, value_name);
    error_value = velkora.show.field_value(r, error_name);
    if ~(is_number(value) && (shown_when_zero || value ~= 0))
      continue;
    end
    if ~is_number(error_value)
      error_value = NaN;
    end
    shown{end + 1} = sprintf('%s = %s', value_name, ...
                             strtrim(velkora.draw.value_with_error(value, error_value, figure_unit)));
  end
  lines = {strjoin([{kind}, {strjoin(shown, ', ')}], ': ')};
  if isempty(shown)
    lines = {kind};
  end

  points = {};
  axis_values = velkora.show.field_value(r, axis_name);
  if isnumeric(axis_values) && isreal(axis_values) && ~isempty(axis_values)
    points{end + 1} = sprintf('%d %s, %.6g to %.6g %s', numel(axis_values), points_name, ...
                              min(axis_values(:)), max(axis_values(:)), unit);
  end
  offset_hz = velkora.show.field_value(r, 'offset_hz');
  if is_number(offset_hz)
    points{end + 1} = sprintf('the line at %.2f Hz', offset_hz);
  end
  if ~isempty(points)
    lines{end + 1} = strjoin(points, ', ');
  end

  % The settings of the last run (velkora_t1's first is a reference of
  % one scan), the record of the first.
  runs = velkora.show.field_value(r, 'measurements');
  if isstruct(runs) && ~isempty(runs)
    lines{end + 1} = ['runs: ' velkora.show.run_settings(runs(end))];
    record = velkora.show.record_text(runs(1));
    if ~isempty(record)
      lines{end + 1} = record;
    end
  end
end

function ok = is_number(value)
  ok = isnumeric(value) && isscalar(value) && isreal(value);
end
