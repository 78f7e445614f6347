function text = events_text(events)
%EVENTS_TEXT A table of events as velkora_write_jcamp writes it: rows of three exact numbers.
%   text = velkora.jcamp.events_text(events)
%
%   events  RunSequence's table, N-by-3, finite (velkora_sequence's m.events)
%   text    the rows in their order, each 'code duration_us phase' in
%           exact decimals (velkora.jcamp.exact_text), separated by ', ':
%           '1 20 0, 0 50000 0, 1 10 0, 0 20 0, 3 0 0'. A line too long
%           for the file goes on after a blank, so velkora.jcamp.events_of
%           reads it back whole, to the last bit.

  row_texts = cell(1, size(events, 1));
  for k = 1:size(events, 1)
    row_texts{k} = sprintf('%s %s %s', velkora.jcamp.exact_text(events(k, 1)), ...
                      velkora.jcamp.exact_text(events(k, 2)), ...
                      velkora.jcamp.exact_text(events(k, 3)));
  end
  text = strjoin(row_texts, ', ');
end
