function records = records(text, file, caller)
%RECORDS The labelled data records of JCAMP-DX text, up to the first ##END=.
%   records = velkora.jcamp.records(text, file, caller)
%
%   text    the file's text
%   file    its name, for the messages
%   caller  the calling function's name, for the messages
%
%   records is a struct array, one element a record, in file order:
%     label   the label as JCAMP-DX compares labels: upper case, without
%             blanks, '-', '/' and '_' ('.OBSERVEFREQUENCY', '$NUMPOINTS')
%     value   the text after '=' on the label's line, blanks trimmed
%     more    the lines that follow up to the next record (a long text
%             going on, or a data table's lines), as a cell column
%     line    the label's line number
%   Comments ('$$' to the end of a line) are taken away first. Refuses
%   with velkora:cannotRead, naming the line: text before the first
%   record, a first record other than ##TITLE=, a label without '=', and
%   a file without ##END=.

  lines = regexp(text, '\r\n|\n|\r', 'split');
  lines = regexprep(lines, '\$\$.*$', '');
  starts = find(~cellfun('isempty', regexp(lines, '^\s*##', 'once')));
  if isempty(starts)
    cannot_read(file, 1, 'no ##TITLE= record: not JCAMP-DX', caller);
  end
  before = lines(1:starts(1) - 1);
  stray = find(~cellfun('isempty', regexp(before, '\S', 'once')), 1);
  if ~isempty(stray)
    cannot_read(file, stray, 'text before the first record', caller);
  end
  ends = [starts(2:end) - 1, numel(lines)];
  count = numel(starts);
  records = struct('label', cell(1, count), 'value', '', 'more', {{}}, 'line', 0);
  last = 0;
  for k = 1:count
    line = strtrim(lines{starts(k)});
    equals = find(line == '=', 1);
    if isempty(equals)
      cannot_read(file, starts(k), sprintf('the label %s has no ''=''', line), caller);
    end
    label = upper(line(3:equals - 1));
    records(k).label = label(~(label == ' ' | label == '-' | label == '/' | label == '_' | ...
                               label == 9));
    records(k).value = strtrim(line(equals + 1:end));
    records(k).more = lines(starts(k) + 1:ends(k))';
    records(k).line = starts(k);
    if strcmp(records(k).label, 'END')
      last = k;
      break;
    end
  end
  if ~strcmp(records(1).label, 'TITLE')
    cannot_read(file, records(1).line, 'the first record is not ##TITLE=', caller);
  end
  if last == 0
    cannot_read(file, numel(lines), 'no ##END= record: the file is cut short', caller);
  end
  records = records(1:last);
end

function cannot_read(file, line, why, caller)
  error('velkora:cannotRead', '%s: %s, line %d: %s', caller, file, line, why);
end
