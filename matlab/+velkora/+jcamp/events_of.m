function [events, why] = events_of(text)
%EVENTS_OF A table of events read back from the text velkora.jcamp.events_text wrote.
%   [events, why] = velkora.jcamp.events_of(text)
%
%   text    the value of ##$EVENTS=, its lines joined
%   events  N-by-3 doubles, one row per event ([] when why is not empty)
%   why     '' when the text is rows of three finite numbers separated by
%           commas, else what is wrong, for the reader's refusal

  events = [];
  why = '';
  row_texts = strsplit(strtrim(text), ',');
  table = zeros(numel(row_texts), 3);
  for k = 1:numel(row_texts)
    words = strsplit(strtrim(row_texts{k}));
    values = str2double(words);
    if numel(words) ~= 3 || ~all(isfinite(values)) || ...
       any(cellfun(@isempty, regexp(words, '^[+-]?(\d+\.?\d*|\.\d+)$', 'once')))
      why = sprintf('##$EVENTS= row %d is not three plain numbers: "%s"', k, strtrim(row_texts{k}));
      return;
    end
    table(k, :) = values;
  end
  events = table;
end
