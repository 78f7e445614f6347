function value = text(block, label)
%TEXT A text record's value, its lines joined ('' when the block lacks it).
%   value = velkora.jcamp.text(block, label)
%
%   A value going on over more lines is joined: a line starting with a
%   blank goes on the line before, any other after a line break; blanks
%   at the ends are not kept. Bytes above 127 are kept (decoded_text).

  value = '';
  at = velkora.jcamp.record_of(block, label);
  if isempty(at)
    return;
  end
  record = block.records(at(1));
  value = record.value;
  for line = velkora.jcamp.lines_of(block, record)
    text_line = regexprep(line{1}, '\s+$', '');
    if isempty(text_line)
      continue;
    end
    if text_line(1) == ' '
      value = [value, text_line]; %#ok<AGROW>
    else
      value = [value, char(10), text_line]; %#ok<AGROW>
    end
  end
end
