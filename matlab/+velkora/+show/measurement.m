function lines = measurement(m)
%MEASUREMENT The short display of a measurement: what it is, its settings and its record.
%   lines = velkora.show.measurement(m)
%
%   m is a measurement of velkora_measure, velkora_sequence, velkora_sum
%   or velkora_read_jcamp. lines is a cell row of text, e.g.
%     'measurement: 16384 points, SF 21.3 MHz, SW 50 kHz, 8 scans'
%     'acquisition 327.68 ms, started 2026-12-13T08:44:50, cycle 4'
%   a sequence's names its events, a sum its runs and whether they were
%   aligned, and a saturated measurement says so.
%
%   Example:
%     disp(char(velkora.show.measurement(velkora_measure())))

  what = 'measurement';
  events = velkora.show.field_value(m, 'events');
  shifts = velkora.show.field_value(m, 'shift_hz');
  if isnumeric(events) && ~isempty(events)
    what = sprintf('measurement of a sequence of %d events', size(events, 1));
  elseif isnumeric(shifts) && ~isempty(shifts)
    what = sprintf('sum of %d runs', numel(shifts));
    if any(shifts(:) ~= 0)
      what = [what ', aligned on their line'];
    end
  end
  lines = {[what ': ' velkora.show.run_settings(m)]};
  record = {};
  acquisition_ms = velkora.show.field_value(m, 'acq_time_ms');
  if isnumeric(acquisition_ms) && isscalar(acquisition_ms) && isreal(acquisition_ms)
    record{end + 1} = sprintf('acquisition %.6g ms', acquisition_ms);
  end
  record{end + 1} = velkora.show.record_text(m);
  record = record(~cellfun('isempty', record));
  if ~isempty(record)
    lines{end + 1} = strjoin(record, ', ');
  end
  saturated = velkora.show.field_value(m, 'saturated');
  if islogical(saturated) && isscalar(saturated) && saturated
    lines{end + 1} = 'saturated: a sample sits at the limits of int32';
  end
end
