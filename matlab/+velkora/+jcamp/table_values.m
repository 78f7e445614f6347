function table = table_values(block, record, row_length, limit)
%TABLE_VALUES The numbers of a JCAMP-DX data table, decoded within a bound.
%   table = velkora.jcamp.table_values(block, record, 0, limit)
%   table = velkora.jcamp.table_values(block, record, row_length, limit)
%
%   block, record  the table's block and record (velkora.jcamp.blocks): its
%               lines are those after the record's label line
%   row_length  0 for (X++(Y..Y)): each line an x, then y values; 2 or
%               more for (XY..XY), (XYW..XYW), ...: plain numbers, that
%               many a row
%   limit       the most values the table may hold (its declared size):
%               a table whose text or whose DUP counts go beyond it is
%               refused before anything of its size is made
%
%   table.values       the y values (a column), or the rows (a matrix)
%   table.line_x       (X++(Y..Y)) only: each line's leading x, as written
%   table.line_index   the index (from 0) of the value that x belongs to
%   table.line_number  that line's number in the file
%
%   Reads every form of JCAMP-DX: AFFN (blanks, commas or ';' between the
%   numbers; 1.5E+03), and the ASDF forms: PAC (a sign starts the next
%   number), SQZ (@, A-I, a-i: the first digit with its sign), DIF (%,
%   J-R, j-r: a difference from the value before), DUP (S-Z, s: the value,
%   or the difference, before repeated, counting itself). A line after one
%   that ends in DIF begins with the last value again, the Y check: it is
%   compared and dropped. A table may stand on one line. Refuses with
%   velkora:cannotRead, naming the line: characters of no form, a number
%   of more than 40 characters, a line that does not begin with its x, a
%   DUP or DIF with nothing before it, a failed Y check, rows that are
%   not whole, and more values than the limit.
%
%   The work is a few passes over the text, whatever it holds.

  first_line = record.line + 1;
  if record.to < record.from
    text = char(10);
  else
    text = [block.text(record.from:record.to), char(10)];
  end
  if numel(text) > 100 * (limit + 2) * max(1, row_length)
    velkora.jcamp.fail(block, record.line, sprintf(['the table is %d characters long, far more ' ...
                       'than its %d values need'], numel(text), limit));
  end
  % Text is compared with text: against a number Octave first turns the
  % whole of it into doubles.
  newlines = find(text == char(10));
  line_of = @(positions) first_line - 1 + lookup_line(positions, newlines);

  digit = text >= '0' & text <= '9';
  dot = text == '.';
  sign = text == '+' | text == '-';
  separator = text == ' ' | text == char(9) | text == ',' | text == ';' | text == char(10) | ...
              text == char(11) | text == char(12);
  sqz = text == '@' | (text >= 'A' & text <= 'I') | (text >= 'a' & text <= 'i');
  dif = text == '%' | (text >= 'J' & text <= 'R') | (text >= 'j' & text <= 'r');
  dup = (text >= 'S' & text <= 'Z') | text == 's';
  % An exponent: E or e after a digit, then a sign and a digit.
  after_number = [false, digit(1:end - 1) | dot(1:end - 1)];
  exponent = (text == 'E' | text == 'e') & after_number & [sign(2:end), false] & ...
             [digit(3:end), false, false];
  exponent_sign = [false, exponent(1:end - 1)];
  pseudo = (sqz | dif | dup) & ~exponent;
  sign = sign & ~exponent_sign;
  plain = digit | dot;
  bad = find(~(separator | pseudo | sign | plain | exponent | exponent_sign), 1);
  if ~isempty(bad)
    velkora.jcamp.fail(block, line_of(bad), sprintf('''%s'' is no number of JCAMP-DX', ...
                       shown(text(bad))));
  end
  starts = pseudo | sign | (plain & [true, separator(1:end - 1)]);
  start_at = find(starts);
  count = numel(start_at);
  lines_used = numel(newlines);
  if count > 2 * (limit + lines_used) + 16
    velkora.jcamp.fail(block, record.line, sprintf('the table holds more than the %d values declared', ...
                       limit));
  end
  table = struct('values', zeros(0, max(1, row_length)), 'line_x', zeros(0, 1), ...
                 'line_index', zeros(0, 1), 'line_number', zeros(0, 1));
  if count == 0
    return;
  end
  ends = ~separator & ([separator(2:end), true] | [starts(2:end), false]);
  end_at = find(ends);
  lengths = end_at - start_at + 1;
  long = find(lengths > 40, 1);
  if ~isempty(long)
    velkora.jcamp.fail(block, line_of(start_at(long)), sprintf('a number of %d characters', ...
                       lengths(long)));
  end
  % A sign alone, a sign before anything but a digit or '.', or a second
  % '.' is no number.
  signed = find(sign(start_at));
  lone = signed(lengths(signed) < 2 | ~plain(min(start_at(signed) + 1, numel(text))));
  broken = lone;
  if any(dot)
    dots_in = accumarray(reshape(lookup_line(find(dot), start_at - 0.5), [], 1), 1, [count + 1, 1]);
    broken = [broken, find(dots_in(2:end)' > 1)];
  end
  if ~isempty(broken)
    at = min(broken);
    velkora.jcamp.fail(block, line_of(start_at(at)), sprintf('''%s'' is no number of JCAMP-DX', ...
                       shown(text(start_at(at):end_at(at)))));
  end

  % Each token as sscanf reads it: a blank before it, a pseudo-digit as
  % its digit with its sign.
  digit_of = zeros(1, 128);
  digit_of(double('@ABCDEFGHI') + 1) = 0:9;
  digit_of(double('abcdefghi') + 1) = 1:9;
  digit_of(double('%JKLMNOPQR') + 1) = 0:9;
  digit_of(double('jklmnopqr') + 1) = 1:9;
  digit_of(double('STUVWXYZs') + 1) = 1:9;
  % (Sums of logical arrays are slow in Octave: the widths are doubles
  % from the start, the starts and signs set token by token.)
  first_char = text(start_at);
  negative_at = start_at((first_char >= 'a' & first_char <= 'i') | ...
                         (first_char >= 'j' & first_char <= 'r'));
  mapped = text;
  mapped(pseudo) = char('0' + digit_of(double(text(pseudo)) + 1));
  keep = ~separator;
  widths = double(keep);
  widths(start_at) = widths(start_at) + 1;
  widths(negative_at) = widths(negative_at) + 1;
  position = cumsum(widths);
  scanned = repmat(' ', 1, position(end));
  scanned(position(keep)) = mapped(keep);
  scanned(position(negative_at) - 1) = '-';
  numbers = sscanf(scanned, '%f');
  if numel(numbers) ~= count
    velkora.jcamp.fail(block, first_line, 'the table''s numbers cannot be read');
  end
  kind = zeros(count, 1);
  kind(dif(start_at)) = 1;
  kind(dup(start_at)) = 2;
  affn = plain(start_at) | sign(start_at);
  token_line = line_of(start_at)';
  if any(~isfinite(numbers))
    at = find(~isfinite(numbers), 1);
    velkora.jcamp.fail(block, token_line(at), 'a number too large to hold');
  end

  if row_length > 0
    if any(~affn)
      at = find(~affn, 1);
      velkora.jcamp.fail(block, token_line(at), 'the rows of this table must be plain numbers');
    end
    if mod(count, row_length) ~= 0
      velkora.jcamp.fail(block, token_line(end), sprintf('a row of fewer than %d numbers', ...
                         row_length));
    end
    if count / row_length > limit
      velkora.jcamp.fail(block, record.line, sprintf('the table holds more than the %d rows declared', ...
                         limit));
    end
    table.values = reshape(numbers, row_length, [])';
    return;
  end

  % (X++(Y..Y)): the first token of each line is its x, a plain number.
  line_first = find([true; diff(token_line) ~= 0]);
  if any(~affn(line_first))
    at = line_first(find(~affn(line_first), 1));
    velkora.jcamp.fail(block, token_line(at), 'a line of (X++(Y..Y)) must begin with its x');
  end
  is_y = true(count, 1);
  is_y(line_first) = false;
  % DUP repeats the token before it, on its line, as many times in all as
  % it counts: the sum is bounded before anything is repeated.
  repeats = ones(count, 1);
  duplicates = find(kind == 2);
  if ~isempty(duplicates)
    before = duplicates - 1;
    wrong = ~is_y(before) | kind(before) == 2 | numbers(duplicates) < 1 | ...
            numbers(duplicates) ~= round(numbers(duplicates));
    if any(wrong)
      velkora.jcamp.fail(block, token_line(duplicates(find(wrong, 1))), ...
                         'a DUP count with no value before it');
    end
    repeats(before) = numbers(duplicates);
    is_y(duplicates) = false;
  end
  taken = find(is_y);
  if sum(repeats(taken)) > limit + lines_used
    velkora.jcamp.fail(block, record.line, sprintf(['the table holds more than the %d values ' ...
                       'declared (a DUP count too large?)'], limit));
  end
  if isempty(taken)
    return;
  end
  expanded = taken;
  if ~isempty(duplicates)
    expanded = repelem(taken, repeats(taken));
  end
  y_kind = kind(expanded);
  y_numbers = numbers(expanded);
  y_line = token_line(expanded);
  if y_kind(1) ~= 0
    velkora.jcamp.fail(block, y_line(1), 'a DIF value with no value before it');
  end
  % A line's first value is the Y check when the line before ended in DIF.
  firsts = find([false; diff(y_line) ~= 0]);
  checks = firsts(y_kind(firsts - 1) == 1 & y_kind(firsts) == 0);
  group = cumsum(y_kind == 0);
  absolute = find(y_kind == 0);
  differences = cumsum(y_numbers .* (y_kind == 1));
  start = absolute(group);
  values = y_numbers(start) + differences - differences(start);
  is_check = false(size(values));
  is_check(checks) = true;
  if ~isempty(checks)
    tolerance = 1e-9 * max(1, max(abs(values)));
    failed = find(abs(values(checks) - values(checks - 1)) > tolerance, 1);
    if ~isempty(failed)
      at = checks(failed);
      velkora.jcamp.fail(block, y_line(at), sprintf(['the Y check %.15g differs from %.15g, ' ...
                         'the last value of the line before: a line is missing or damaged'], ...
                         values(at), values(at - 1)));
    end
  end
  % Each line's x belongs to its first value: the index it has once the
  % checks are dropped (a check is the value before it again).
  first_y = [true; diff(y_line) ~= 0];
  checks_before = cumsum(is_check) - is_check;
  value_index = (0:numel(values) - 1)' - checks_before - is_check;
  with_values = ismember(token_line(line_first), y_line(first_y));
  table.line_x = numbers(line_first(with_values));
  table.line_index = value_index(first_y);
  table.line_number = y_line(first_y);
  values(is_check) = [];
  table.values = values;
end

function line = lookup_line(positions, breaks)
  % The line (from 1) of each position, given the line breaks' positions.
  if isempty(positions)
    line = zeros(size(positions));
    return;
  end
  [~, line] = histc(positions, [0, breaks, Inf]);
end

function text = shown(text)
  text(text == 127) = '?';
  text(text < 32) = '?';
end
