function [x, y] = table_values(lines, first_line, pairs, file, caller)
%TABLE_VALUES The numbers of a JCAMP-DX data table, decoded.
%   values = velkora.jcamp.table_values(lines, first_line, false, file, caller)
%   [x, y] = velkora.jcamp.table_values(lines, first_line, true, file, caller)
%
%   lines       the table's lines (a cell column), comments taken away
%   first_line  the file's line number of lines{1}, for the messages
%   pairs       false for (X++(Y..Y)): each line an x, then y values; the
%               y values are returned (values), the x values are only
%               checked to be numbers (the axis comes from the header). true for
%               (XY..XY): x, y pairs in AFFN, returned as two columns.
%   file, caller  for the messages
%
%   Reads every form of JCAMP-DX: AFFN (blanks, commas or ';' between the
%   numbers), and the ASDF forms: PAC (a sign starts the next number),
%   SQZ (@, A-I, a-i: the first digit with its sign), DIF (%, J-R, j-r: a
%   difference from the value before), DUP (S-Z, s: the value, or the
%   difference, before repeated, counting itself). A line after one that
%   ends in DIF begins with the last value again, the Y check: it is
%   compared and dropped. Refuses with velkora:cannotRead, naming the
%   line: characters of no form, a line that does not begin with x, a DUP
%   or DIF with nothing before it, a failed Y check, and pairs that do
%   not pair up.

  number = '[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]\d+)?';
  pattern = ['[@A-Ia-i%J-Rj-rS-Zs](?:\d+\.?\d*|\.\d+)?|' number];
  lines = lines(:);
  leftover = regexprep(regexprep(lines, pattern, ''), '[\s,;]', '');
  bad = find(~cellfun('isempty', leftover), 1);
  if ~isempty(bad)
    cannot_read(file, first_line + bad - 1, sprintf('''%s'' is no number of JCAMP-DX', ...
                leftover{bad}), caller);
  end
  matches = regexp(lines, pattern, 'match');
  counts = cellfun('length', matches);
  tokens = [matches{:}];
  x = zeros(0, 1);
  y = zeros(0, 1);
  if isempty(tokens)
    return;
  end
  line_of = first_line - 1 + repelem((1:numel(lines))', counts(:));
  [kind, numbers] = decoded_tokens(tokens);
  kind = kind(:);
  numbers = numbers(:);

  if pairs
    if any(kind ~= 0)
      at = find(kind ~= 0, 1);
      cannot_read(file, line_of(at), 'pairs (XY..XY) must be plain numbers', caller);
    end
    if mod(numel(numbers), 2) ~= 0
      cannot_read(file, line_of(end), 'an x without its y', caller);
    end
    x = numbers(1:2:end);
    y = numbers(2:2:end);
    return;
  end

  % The first token of each line is its x: a plain number.
  used = counts(:) > 0;
  line_starts = cumsum([1; counts(1:end - 1)]);
  line_starts = line_starts(used);
  if any(kind(line_starts) ~= 0)
    at = line_starts(find(kind(line_starts) ~= 0, 1));
    cannot_read(file, line_of(at), 'a line of (X++(Y..Y)) must begin with its x', caller);
  end
  is_y = true(size(kind));
  is_y(line_starts) = false;
  % DUP repeats the token before it, on the same line, as many times in
  % all as it counts.
  repeats = ones(size(kind));
  duplicates = find(kind == 2);
  if ~isempty(duplicates)
    before = duplicates - 1;
    if any(before < 1) || any(~is_y(before)) || any(kind(before) == 2) || ...
       any(numbers(duplicates) < 1 | numbers(duplicates) ~= round(numbers(duplicates)))
      at = duplicates(find(before < 1 | ~is_y(max(before, 1)) | kind(max(before, 1)) == 2 | ...
                           numbers(duplicates) < 1, 1));
      if isempty(at)
        at = duplicates(1);
      end
      cannot_read(file, line_of(at), 'a DUP count with no value before it', caller);
    end
    repeats(before) = numbers(duplicates);
    is_y(duplicates) = false;
  end
  taken = find(is_y);
  expanded = repelem(taken, repeats(taken));
  y_kind = kind(expanded);
  y_numbers = numbers(expanded);
  y_line = line_of(expanded);
  if isempty(y_kind)
    return;
  end
  if y_kind(1) ~= 0
    cannot_read(file, y_line(1), 'a DIF value with no value before it', caller);
  end
  % A line's first value is the Y check when the line before ended in DIF.
  firsts = find([false; diff(y_line) ~= 0]);
  checks = firsts(y_kind(firsts - 1) == 1 & y_kind(firsts) == 0);
  % Values: each absolute value plus the differences since it.
  group = cumsum(y_kind == 0);
  absolute = find(y_kind == 0);
  differences = cumsum(y_numbers .* (y_kind == 1));
  start = absolute(group);
  values = y_numbers(start) + differences - differences(start);
  if ~isempty(checks)
    tolerance = 1e-9 * max(1, max(abs(values)));
    failed = find(abs(values(checks) - values(checks - 1)) > tolerance, 1);
    if ~isempty(failed)
      at = checks(failed);
      cannot_read(file, y_line(at), sprintf(['the Y check %.15g differs from %.15g, the last ' ...
                  'value of the line before: a line is missing or damaged'], values(at), ...
                  values(at - 1)), caller);
    end
    values(checks) = [];
  end
  x = values;
end

function [kind, numbers] = decoded_tokens(tokens)
  % kind 0 for a value (AFFN or SQZ), 1 for a DIF, 2 for a DUP; numbers
  % the value, difference or count. The pseudo-digit becomes its digit
  % and sign in a matrix of the tokens, which one sscanf reads.
  table = blanks(128);
  digit = zeros(1, 128);
  sign_of = ones(1, 128);
  kind_of = zeros(1, 128);
  groups = {'@ABCDEFGHI', 0, 1; 'abcdefghi', 0, -1; '%JKLMNOPQR', 1, 1; 'jklmnopqr', 1, -1};
  for g = 1:size(groups, 1)
    letters = groups{g, 1};
    first_digit = double(letters(1) == 'a' || letters(1) == 'j');
    digit(double(letters) + 1) = first_digit + (0:numel(letters) - 1);
    kind_of(double(letters) + 1) = groups{g, 2};
    sign_of(double(letters) + 1) = groups{g, 3};
    table(double(letters) + 1) = 'x';
  end
  duplicates = 'STUVWXYZs';
  digit(double(duplicates) + 1) = 1:9;
  kind_of(double(duplicates) + 1) = 2;
  table(double(duplicates) + 1) = 'x';
  matrix = char(tokens);
  codes = double(matrix(:, 1)) + 1;
  pseudo = table(codes) == 'x';
  kind = kind_of(codes);
  kind(~pseudo) = 0;
  signs = repmat(' ', size(matrix, 1), 1);
  signs(pseudo' & sign_of(codes)' < 0) = '-';
  matrix(pseudo, 1) = char('0' + digit(codes(pseudo)));
  matrix = [signs, matrix, repmat(' ', size(matrix, 1), 1)];
  numbers = sscanf(matrix', '%f');
  if numel(numbers) ~= size(matrix, 1)
    numbers = str2double(cellstr(matrix));
  end
end

function cannot_read(file, line, why, caller)
  error('velkora:cannotRead', '%s: %s, line %d: %s', caller, file, line, why);
end
