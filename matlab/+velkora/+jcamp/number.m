function value = number(block, label, needed, default)
%NUMBER A record's value as one finite number.
%   value = velkora.jcamp.number(block, label, needed, default)
%
%   A number too long for one line goes on over the next ones. When the
%   block lacks the label: refused when needed, else default. A value
%   that is not one finite number is refused (velkora:cannotRead, naming
%   its line).

  at = velkora.jcamp.record_of(block, label);
  if isempty(at)
    if needed
      velkora.jcamp.fail(block, block.records(end).line, sprintf('no ##%s=', label));
    end
    value = default;
    return;
  end
  record = block.records(at(1));
  text = [record.value, strjoin(strtrim(velkora.jcamp.lines_of(block, record)), '')];
  value = str2double(text);
  if ~(isreal(value) && isfinite(value))
    velkora.jcamp.fail(block, record.line, sprintf('''%s'' is not a finite number', ...
                       shortened(text)));
  end
end

function text = shortened(text)
  text(text == 127) = '?';
  if numel(text) > 60
    text = [text(1:60) '...'];
  end
end
