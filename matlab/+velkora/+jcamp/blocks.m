function blocks = blocks(bytes, file, caller)
%BLOCKS The blocks of a JCAMP-DX file and their labelled data records.
%   blocks = velkora.jcamp.blocks(bytes, file, caller)
%
%   bytes   the file's bytes (uint8), as read
%   file    its name, for the messages
%   caller  the calling function's name, for the messages
%
%   blocks is a struct array in file order: the file's block first, then
%   the blocks a LINK block holds (##DATA TYPE= LINK, ##BLOCKS=), each
%   from its ##TITLE= to its ##END=. Fields:
%     records  the block's own records (not those of the blocks it holds),
%              a struct array in file order:
%                label  as JCAMP-DX compares labels: upper case, without
%                       blanks, '-', '/' and '_' ('.OBSERVEFREQUENCY')
%                value  the text after '=' on the label's line, trimmed
%                line   the label's line number
%                from, to  where the lines after it (a text going on, a
%                       data table) start and end in text (to < from: none)
%                high   true when its lines hold bytes above 127
%     text     the file's text, line breaks as char(10), comments ('$$'
%              to the end of a line) blanked, each byte above 127 as
%              char(127) (shared by every block: not copied)
%     bytes    the file's bytes, line breaks as char(10), for the texts
%              that hold bytes above 127
%     starts   where each line starts in text
%     order    the block's place among the blocks a LINK block holds (0
%              for the file's own block)
%     data_type, block_id, title   the block's ##DATA TYPE=, ##BLOCK_ID=,
%              ##TITLE= ('' when it has none)
%     has_data, has_frequency, is_structure   whether it holds a data
%              table (XYDATA, XYPOINTS, PEAK TABLE, NTUPLES), ##.OBSERVE
%              FREQUENCY=, ##JCAMP-CS=
%     utf8     whether the file's bytes above 127 are UTF-8 (else Latin-1)
%     file, caller   for the messages
%
%   Refuses with velkora:cannotRead, naming the line: a binary file (NUL
%   bytes), text before the first record, a first record other than
%   ##TITLE=, a label without '=', a ##TITLE= inside a block that is not
%   a LINK block, a LINK block whose ##BLOCKS= count differs from the
%   blocks it holds, and a file cut short (a block without ##END=). What
%   follows the file's last ##END= is not read.

  bytes = reshape(uint8(bytes), 1, []);
  % CR LF and a lone CR end a line as LF does.
  cr = bytes == 13;
  pair = cr & [bytes(2:end) == 10, false];
  bytes(pair) = [];
  bytes(bytes == 13) = 10;
  nul = find(bytes == 0, 1);
  if ~isempty(nul)
    fail(file, caller, 1 + sum(bytes(1:nul) == 10), ...
         'a NUL byte: this is a binary file, not JCAMP-DX text');
  end
  text = char(bytes);
  text(bytes > 127) = char(127);
  breaks = find(text == char(10));
  starts = [1, breaks + 1];
  ends = [breaks - 1, numel(text)];
  text = without_comments(text, breaks);

  % A record starts a line: '##' after at most eight blanks.
  padded = [text, repmat(char(10), 1, 10)];
  is_record = false(size(starts));
  hash_at = zeros(size(starts));
  leading_blank = true(size(starts));
  for column = 0:8
    at = starts + column;
    found = leading_blank & ~is_record & padded(at) == '#' & padded(at + 1) == '#';
    hash_at(found) = at(found);
    is_record = is_record | found;
    leading_blank = leading_blank & (padded(at) == ' ' | padded(at) == char(9));
  end
  record_lines = find(is_record);
  if isempty(record_lines)
    fail(file, caller, 1, 'no ##TITLE= record: not JCAMP-DX');
  end
  before = text(1:starts(record_lines(1)) - 1);
  stray = find(~isspace(before), 1);
  if ~isempty(stray)
    fail(file, caller, 1 + sum(before(1:stray) == 10), 'text before the first record');
  end
  % Which lines hold bytes above 127, counted up to each line.
  high_lines = false(1, numel(starts));
  high = find(bytes > 127);
  if ~isempty(high)
    [~, line_of_high] = histc(high, [starts, Inf]);
    high_lines(line_of_high) = true;
  end
  highs_before = [0, cumsum(double(high_lines))];

  % Every record's label and value at once, from the text of the label
  % lines (a few passes over their characters, whatever their number);
  % the bytes of those holding bytes above 127 decoded (one decision for
  % the file: UTF-8 when its bytes are, else Latin-1).
  count = numel(record_lines);
  line_end = ends(record_lines);
  equals_at = find(text == '=');
  first_equals = zeros(1, numel(starts));
  if ~isempty(equals_at)
    [~, equals_line] = histc(equals_at, [starts, Inf]);
    first_of_line = [true, diff(equals_line) ~= 0];
    first_equals(equals_line(first_of_line)) = equals_at(first_of_line);
  end
  equals_at = first_equals(record_lines);
  no_equals = find(equals_at == 0 | equals_at > line_end, 1);
  if ~isempty(no_equals)
    line = record_lines(no_equals);
    fail(file, caller, line, sprintf('the label %s has no ''=''', ...
         printable(strtrim(text(starts(line):ends(line))))));
  end
  [label_chars, label_from, label_to] = velkora.jcamp.joined(text, hash_at(record_lines) + 2, ...
                                                             equals_at - 1);
  label_chars = upper(label_chars);
  kept = ~(label_chars == ' ' | label_chars == char(9) | label_chars == '-' | ...
           label_chars == '/' | label_chars == '_');
  kept_before = [0, cumsum(double(kept))];
  labels = mat2cell(label_chars(kept), 1, kept_before(label_to + 1) - kept_before(label_from));
  labels = reshape(labels, 1, []);
  [value_chars, value_from, value_to] = velkora.jcamp.joined(text, equals_at + 1, line_end);
  [value_from, value_to] = trimmed(value_chars, value_from, value_to);
  values = reshape(mat2cell(velkora.jcamp.joined(value_chars, value_from, value_to), 1, ...
                            value_to - value_from + 1), 1, []);
  next_line = [record_lines(2:end) - 1, numel(starts)];
  record_from = starts(min(record_lines + 1, numel(starts)));
  record_to = ends(next_line);
  record_to(record_lines == next_line) = record_from(record_lines == next_line) - 1;
  record_high = highs_before(next_line + 1) > highs_before(record_lines);
  in_utf8 = velkora.jcamp.is_utf8(bytes);
  high_records = find(highs_before(record_lines + 1) > highs_before(record_lines));
  if ~isempty(high_records)
    % The bytes as written, comments blanked as in text.
    blanked = bytes;
    blanked(text == ' ') = 32;
    values(high_records) = velkora.jcamp.decoded_pieces(blanked, equals_at(high_records) + 1, ...
                                                        line_end(high_records), in_utf8);
  end
  if ~strcmp(labels{1}, 'TITLE')
    fail(file, caller, record_lines(1), 'the first record is not ##TITLE=');
  end

  % The blocks: the file's own, and the blocks a LINK block holds (one
  % level: they hold none). Each ##TITLE= opens one, each ##END= closes
  % the innermost; the file's block ends at the first ##END= that brings
  % the depth back to 0, and what follows is not read.
  opens = strcmp(labels, 'TITLE');
  closes = strcmp(labels, 'END');
  depth = cumsum(double(opens) - double(closes));   % after each record
  last = find(depth == 0, 1);
  if isempty(last)
    fail(file, caller, numel(starts), 'no ##END= record: the file is cut short');
  end
  labels = labels(1:last);
  values = values(1:last);
  opens = opens(1:last);
  closes = closes(1:last);
  depth = depth(1:last);
  inner_title = find(opens & depth == 2);
  deeper = find(depth > 2, 1);
  first_type = find(strcmp(labels, 'DATATYPE') & depth == 1, 1);
  is_link = ~isempty(first_type) && strcmp(upper(values{first_type}), 'LINK');
  if ~isempty(inner_title) && ~(is_link && first_type < inner_title(1))
    deeper = inner_title(1);
  end
  if ~isempty(deeper)
    fail(file, caller, record_lines(deeper), ['a ##TITLE= inside a block that is not a LINK ' ...
         'block: a block cut short or pushed into another']);
  end
  % Block 1 is the file's, 2 ... those it holds; a record inside an inner
  % block (at depth 2, or its ##END=) is that block's.
  made = 1 + numel(inner_title);
  number = zeros(1, last);
  number(inner_title) = 2:made;
  block_of = cummax(number);
  block_of(depth < 2 & ~closes) = 1;
  block_of(closes & depth == 0) = 1;
  order = [0, 1:made - 1];
  titles = values([1, inner_title]);
  types = repmat({''}, 1, made);
  ids = repmat({''}, 1, made);
  for kind = {'DATATYPE', 'BLOCKID'}
    at = fliplr(find(strcmp(labels, kind{1})));    % the first of a block's wins
    if strcmp(kind{1}, 'DATATYPE')
      types(block_of(at)) = values(at);
    else
      ids(block_of(at)) = values(at);
    end
  end
  declared = find(strcmp(labels, 'BLOCKS') & block_of == 1, 1);
  if ~isempty(declared) && ~isequal(str2double(values{declared}), made - 1)
    fail(file, caller, record_lines(last), sprintf('##BLOCKS= %s, but the LINK block holds %d blocks', ...
         values{declared}, made - 1));
  end

  records = struct('label', labels, 'value', values, ...
                   'line', num2cell(record_lines(1:last)), 'from', num2cell(record_from(1:last)), ...
                   'to', num2cell(record_to(1:last)), 'high', num2cell(record_high(1:last)));
  [~, by_block] = sort(block_of);
  sizes = accumarray(block_of(:), 1, [made, 1])';
  in_block = @(flags) accumarray(block_of(:), double(flags(:)), [made, 1])' > 0;
  blocks = struct('records', mat2cell(records(by_block), 1, sizes), 'text', {text}, ...
                  'bytes', {bytes}, 'starts', {starts}, 'order', num2cell(order), ...
                  'data_type', types, 'block_id', ids, 'title', titles, ...
                  'has_data', num2cell(in_block(ismember(labels, {'XYDATA', 'XYPOINTS', ...
                                                                   'PEAKTABLE', 'NTUPLES'}))), ...
                  'has_frequency', num2cell(in_block(strcmp(labels, '.OBSERVEFREQUENCY'))), ...
                  'is_structure', num2cell(in_block(strcmp(labels, 'JCAMPCS'))), ...
                  'utf8', in_utf8, 'file', file, 'caller', caller);
end

function [first, last] = trimmed(text, first, last)
  % The pieces text(first(k):last(k)) without blanks at their ends.
  blank = [isspace(text), true];
  positions = 1:numel(blank);
  previous_solid = cummax(positions .* ~blank);
  next_solid = fliplr(cummin(fliplr(positions .* ~blank + (numel(blank) + 1) * blank)));
  keep = last >= first;
  last(keep) = previous_solid(last(keep));
  first(keep) = next_solid(first(keep));
  last(last < first) = first(last < first) - 1;
end

function text = without_comments(text, breaks)
  % '$$' to the end of its line becomes blanks.
  comments = strfind(text, '$$');
  if isempty(comments)
    return;
  end
  line_end = [breaks, numel(text) + 1];
  [~, line_of] = histc(comments, [1, breaks + 1]);
  [line_of, first] = unique(line_of, 'first');
  marks = zeros(1, numel(text) + 1);
  marks(comments(first)) = 1;
  marks(line_end(line_of)) = marks(line_end(line_of)) - 1;
  blanked = cumsum(marks(1:end - 1)) > 0;
  text(blanked) = ' ';
end

function text = printable(text)
  text(text == 127) = '?';
  if numel(text) > 60
    text = [text(1:60) '...'];
  end
end

function fail(file, caller, line, why)
  error('velkora:cannotRead', '%s: %s, line %d: %s', caller, file, line, why);
end
