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
  leading_blank = true(size(starts));
  for column = 0:8
    at = starts + column;
    is_record = is_record | (leading_blank & padded(at) == '#' & padded(at + 1) == '#');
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
  high = find(bytes > 127);

  template = struct('records', [], 'text', text, 'bytes', bytes, 'starts', starts, ...
                    'order', 0, 'data_type', '', 'block_id', '', 'title', '', ...
                    'file', file, 'caller', caller);
  blocks = template([]);
  open = [];          % the blocks open, innermost last
  held = 0;           % blocks a LINK block has held so far
  next_line = [record_lines(2:end) - 1, numel(starts)];
  for k = 1:numel(record_lines)
    line = record_lines(k);
    label_text = text(starts(line):ends(line));
    equals = find(label_text == '=', 1);
    if isempty(equals)
      fail(file, caller, line, sprintf('the label %s has no ''=''', printable(strtrim(label_text))));
    end
    hashes = strfind(label_text, '##');
    label = upper(label_text(hashes(1) + 2:equals - 1));
    label = label(~(label == ' ' | label == '-' | label == '/' | label == '_' | label == 9));
    record = struct('label', label, 'value', strtrim(label_text(equals + 1:end)), ...
                    'line', line, 'from', starts(min(line + 1, numel(starts))), ...
                    'to', ends(next_line(k)), 'high', false);
    if line == next_line(k)
      record.to = record.from - 1;
    end
    last_char = max(record.to, ends(line));
    record.high = any(high >= starts(line) & high <= last_char);
    if record.high
      record.value = strtrim(velkora.jcamp.decoded_text(velkora.jcamp.comment_free( ...
          bytes(starts(line) + equals:ends(line)))));
    end
    if isempty(open)
      if ~isempty(blocks)
        break;        % past the file's last ##END=
      end
      if ~strcmp(label, 'TITLE')
        fail(file, caller, line, 'the first record is not ##TITLE=');
      end
    end
    if strcmp(label, 'TITLE')
      if ~isempty(open)
        outer = blocks(open(end));
        if ~strcmp(upper(strtrim(outer.data_type)), 'LINK')
          fail(file, caller, line, ['a ##TITLE= inside a block that is not a LINK block: ' ...
               'a block cut short or pushed into another']);
        end
        held = held + 1;
      end
      block = template;
      block.records = record;
      block.title = record.value;
      if ~isempty(open)
        block.order = held;
      end
      blocks(end + 1) = block; %#ok<AGROW>
      open(end + 1) = numel(blocks); %#ok<AGROW>
      continue;
    end
    at = open(end);
    blocks(at).records(end + 1) = record;
    switch label
      case 'DATATYPE'
        blocks(at).data_type = record.value;
      case 'BLOCKID'
        blocks(at).block_id = record.value;
      case 'END'
        declared = velkora.jcamp.number(blocks(at), 'BLOCKS', false, []);
        if ~isempty(declared) && declared ~= sum([blocks.order] > 0)
          fail(file, caller, line, sprintf('##BLOCKS= %s, but the LINK block holds %d blocks', ...
               velkora.jcamp.text(blocks(at), 'BLOCKS'), sum([blocks.order] > 0)));
        end
        open(end) = [];
    end
  end
  if ~isempty(open)
    fail(file, caller, numel(starts), 'no ##END= record: the file is cut short');
  end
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
