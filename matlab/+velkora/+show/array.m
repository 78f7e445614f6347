function lines = array(a)
%ARRAY The short display of an array of velkora_array: what was arrayed, each run's settings, the strongest line.
%   lines = velkora.show.array(a)
%
%   lines is a cell row of text, e.g.
%     'array over pulse_time: 10 runs, pulse_time 2 to 29'
%     'each run: 4096 points, SF 21.305 MHz, SW 50 kHz, 1 scan'
%     'started 2026-12-13T08:44:50, the last run 12.3 s after the first'
%     'strongest line: run 3, pulse_time 8: 5000.02 +- 0.05 Hz, amplitude 100123 +- 950'
%   (the run whose line has the largest amplitude, of a.line).
%
%   Example:
%     disp(char(velkora.show.array(velkora_array(struct(), 'run', 3))))

  count = numel(a.values);
  values = double(a.values(:));
  if strcmp(a.name, 'run')
    lines = {sprintf('array of %d repeats', count)};
  else
    lines = {sprintf('array over %s: %d runs, %s %s', a.name, count, a.name, values_text(values))};
  end
  if isstruct(a.m) && ~isempty(a.m)
    lines{end + 1} = ['each run: ' velkora.show.run_settings(a.m(1))];
    record = {velkora.show.record_text(a.m(1))};
    if isnumeric(a.t_s) && isreal(a.t_s) && numel(a.t_s) >= 2
      record{end + 1} = sprintf('the last run %.4g s after the first', a.t_s(end) - a.t_s(1));
    end
    record = record(~cellfun('isempty', record));
    if ~isempty(record)
      lines{end + 1} = strjoin(record, ', ');
    end
  end
  lines{end + 1} = strongest_run(a, values);
end

function text = values_text(values)
  % Every value when there are a few, else the first and the last.
  if numel(values) <= 4
    text = strjoin(arrayfun(@(v) sprintf('%.6g', v), values', 'UniformOutput', false), ', ');
  else
    text = sprintf('%.6g to %.6g', values(1), values(end));
  end
end

function text = strongest_run(a, values)
  text = 'no run holds a line';
  if ~(isstruct(a.line) && numel(a.line) == numel(values) && isfield(a.line, 'amplitude') && ...
       isfield(a.line, 'offset_hz'))
    return;
  end
  amplitudes = abs(double([a.line.amplitude]));
  if numel(amplitudes) ~= numel(values) || ~any(isfinite(amplitudes))
    return;
  end
  amplitudes(~isfinite(amplitudes)) = -Inf;
  [~, k] = max(amplitudes);
  line = a.line(k);
  offset = sprintf('%.6g Hz', line.offset_hz);
  amplitude = sprintf('%.6g', line.amplitude);
  if isfield(line, 'offset_sd_hz')
    offset = velkora.draw.value_with_error(line.offset_hz, line.offset_sd_hz, 'Hz');
  end
  if isfield(line, 'amplitude_sd')
    amplitude = strtrim(velkora.draw.value_with_error(line.amplitude, line.amplitude_sd, ''));
  end
  if strcmp(a.name, 'run')
    which = sprintf('run %d', k);
  else
    which = sprintf('run %d, %s %.6g', k, a.name, values(k));
  end
  text = sprintf('strongest line: %s: %s, amplitude %s', which, offset, amplitude);
end
