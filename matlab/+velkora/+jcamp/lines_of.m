function lines = lines_of(block, record)
%LINES_OF The lines that follow a record's label line, as a cell row.
%   lines = velkora.jcamp.lines_of(block, record)
%
%   For a text going on over lines; comments ('$$' on) taken away. A
%   record holding bytes above 127 gets them back (decoded_text).

  lines = {};
  if record.to < record.from
    return;
  end
  if ~record.high
    lines = strsplit(block.text(record.from:record.to), char(10));
    return;
  end
  part = block.bytes(record.from:record.to);
  breaks = [0, find(part == 10), numel(part) + 1];
  lines = cell(1, numel(breaks) - 1);
  for k = 1:numel(lines)
    lines{k} = velkora.jcamp.decoded_text(velkora.jcamp.comment_free(part(breaks(k) + 1: ...
                                          breaks(k + 1) - 1)), block.utf8);
  end
end
