function text = record_text(x)
%RECORD_TEXT What a measurement's record says of when and how it was taken, in one phrase.
%   text = velkora.show.record_text(x)
%
%   'started 2026-12-13T08:44:50, cycle 4, wait 2 s, note ''sample A''':
%   started and note when given and not empty, cycle when above 1, wait
%   when above 0; '' when none is. A note longer than 60 characters is
%   cut to its first 57 and '...'; control characters show as blanks.
%
%   Example:
%     velkora.show.record_text(velkora_measure(struct(), 'Note', 'water'))

  parts = {};
  started = velkora.show.field_value(x, 'started');
  if ischar(started) && ~isempty(started) && size(started, 1) == 1
    parts{end + 1} = ['started ' started];
  end
  cycle = velkora.show.field_value(x, 'cycle');
  if is_number(cycle) && cycle > 1
    parts{end + 1} = sprintf('cycle %d', round(cycle));
  end
  wait_s = velkora.show.field_value(x, 'wait_s');
  if is_number(wait_s) && wait_s > 0
    parts{end + 1} = sprintf('wait %.6g s', wait_s);
  end
  note = velkora.show.field_value(x, 'note');
  if ischar(note) && ~isempty(note) && size(note, 1) == 1
    parts{end + 1} = sprintf('note ''%s''', short_text(note));
  end
  text = strjoin(parts, ', ');
end

function ok = is_number(value)
  ok = isnumeric(value) && isscalar(value) && isreal(value) && ~isnan(value);
end

function text = short_text(text)
  % Cut before a character, never inside one: a UTF-8 byte that continues
  % a character is not where a cut ends.
  text(text < ' ') = ' ';
  if numel(text) > 60
    last = 57;
    while last > 1 && bitand(double(text(last + 1)), 192) == 128
      last = last - 1;
    end
    text = [text(1:last) '...'];
  end
end
