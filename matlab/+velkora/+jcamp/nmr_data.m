function data = nmr_data(block)
%NMR_DATA The x axis and the pages of a block's data table, checked as the format allows.
%   data = velkora.jcamp.nmr_data(block)
%
%   Reads ##XYDATA= (X++(Y..Y)), ##XYPOINTS= or ##PEAK TABLE= (XY..XY),
%   or the pages of ##NTUPLES= (the real page R and, when there is one,
%   the imaginary page I, each (X++(R..R)) or (XR..XR)). Returns
%     x        the x values in the file's order and units (times XFACTOR
%              or the X FACTOR), a column
%     values   the real values and, in a second column, the imaginary
%              ones, each times its factor, in the file's order
%     x_units  the text of ##XUNITS= or the X column of ##UNITS=
%     labels   the labels the axis comes from, for the messages
%     line     the line of the first data table
%   An evenly spaced axis comes from FIRSTX and LASTX (an NTUPLES page's
%   FIRST and LAST of X) over NPOINTS (the page's, or VAR_DIM).
%
%   Every check the format gives is made, and a file that fails one is
%   refused (velkora:cannotRead, naming the line): the x that starts each
%   line against the axis (within a point), DELTAX against FIRSTX, LASTX
%   and NPOINTS, FIRSTY and each page's FIRST and LAST against the values,
%   NPOINTS (or VAR_DIM) against the values read, the pages of VAR_DIM
%   and of the symbols declared against those found, the DIF Y check.
%   Sizes beyond velkora.jcamp.most_points() are refused before reading.
%   Every value returned is finite.

  if ~isempty(velkora.jcamp.record_of(block, 'NTUPLES'))
    data = ntuples_data(block);
  else
    data = table_data(block);
  end
  if any(~isfinite(data.values(:))) || any(~isfinite(data.x))
    velkora.jcamp.fail(block, data.line, 'a value times its factor is too large to hold');
  end
end

function data = table_data(block)
  table_at = [velkora.jcamp.record_of(block, 'XYDATA'), velkora.jcamp.record_of(block, 'XYPOINTS'), ...
              velkora.jcamp.record_of(block, 'PEAKTABLE')];
  if isempty(table_at)
    velkora.jcamp.fail(block, block.records(end).line, 'no ##XYDATA=, ##XYPOINTS= or ##PEAK TABLE=');
  end
  record = block.records(min(table_at));
  x_factor = factor_of(block, 'XFACTOR');
  y_factor = factor_of(block, 'YFACTOR');
  form = upper(regexprep(record.value, '\s', ''));
  data = struct('x', [], 'values', [], 'x_units', velkora.jcamp.text(block, 'XUNITS'), ...
                'labels', '##FIRSTX=, ##LASTX=, ##XUNITS=', 'line', record.line);
  if strcmp(form, '(X++(Y..Y))')
    count = size_of(block, 'NPOINTS', true, record.line);
    table = velkora.jcamp.table_values(block, record, 0, count);
    first = velkora.jcamp.number(block, 'FIRSTX', true);
    last = velkora.jcamp.number(block, 'LASTX', true);
    data.x = even_axis(block, record, numel(table.values), count, first, last);
    check_line_x(block, table, data.x, x_factor);
    delta = velkora.jcamp.number(block, 'DELTAX', false, []);
    if ~isempty(delta) && count > 1
      step = (last - first) / (count - 1);
      if abs(delta - step) > 1e-3 * abs(step)
        velkora.jcamp.fail(block, line_of(block, 'DELTAX'), sprintf(['##DELTAX= %.10g, but FIRSTX, ' ...
                           'LASTX and NPOINTS space the points %.10g apart'], delta, step));
      end
    end
    data.values = table.values * y_factor;
  elseif strcmp(form, '(XY..XY)')
    count = size_of(block, 'NPOINTS', false, record.line);
    limit = count;
    if isempty(count)
      limit = velkora.jcamp.most_points();
    end
    table = velkora.jcamp.table_values(block, record, 2, limit);
    if ~isempty(count) && size(table.values, 1) ~= count
      velkora.jcamp.fail(block, record.line, sprintf('the table holds %d points, ##NPOINTS= %d', ...
                         size(table.values, 1), count));
    end
    data.x = table.values(:, 1) * x_factor;
    data.values = table.values(:, 2) * y_factor;
    step = 0;
    if numel(data.x) > 1
      step = abs(data.x(end) - data.x(1)) / (numel(data.x) - 1);
    end
    for ends = {'FIRSTX', 1; 'LASTX', numel(data.x)}'
      written = velkora.jcamp.number(block, ends{1}, false, []);
      if ~isempty(written) && ~isempty(data.x) && ...
         abs(written - data.x(ends{2})) > step + 0.5 * abs(x_factor) + 1e-9 * abs(written)
        velkora.jcamp.fail(block, line_of(block, ends{1}), sprintf('##%s= %.10g, but the table''s x is %.10g', ...
                           ends{1}, written, data.x(ends{2})));
      end
    end
  else
    velkora.jcamp.fail(block, record.line, sprintf('the table form %s is not (X++(Y..Y)) or (XY..XY)', ...
                       record.value));
  end
  if isempty(data.values)
    velkora.jcamp.fail(block, record.line, 'the data table holds no values');
  end
  if strcmp(form, '(X++(Y..Y))')
    % FIRSTY is the first value of the compressed table, its check.
    first_y = velkora.jcamp.number(block, 'FIRSTY', false, []);
    check_value(block, 'FIRSTY', first_y, data.values(1), data.values, y_factor);
  end
end

function data = ntuples_data(block)
  % NTUPLES: the columns of ##SYMBOL=, ##UNITS=, ##FIRST=, ##LAST=,
  % ##FACTOR=, ##VAR_DIM= by symbol, then each ##PAGE='s data table.
  symbols = upper(ntuple_list(block, 'SYMBOL', true));
  x_at = find(strcmp(symbols, 'X'), 1);
  if isempty(x_at)
    velkora.jcamp.fail(block, line_of(block, 'SYMBOL'), 'no symbol X');
  end
  count = numel(symbols);
  units = ntuple_list(block, 'UNITS', true);
  factors = ntuple_numbers(block, 'FACTOR', count, 1);
  firsts = ntuple_numbers(block, 'FIRST', count, NaN);
  lasts = ntuple_numbers(block, 'LAST', count, NaN);
  dims = ntuple_numbers(block, 'VARDIM', count, NaN);
  names = upper(ntuple_list(block, 'VARNAME', false));
  types = upper(ntuple_list(block, 'VARTYPE', false));
  if any(factors == 0)
    velkora.jcamp.fail(block, line_of(block, 'FACTOR'), 'a factor of 0');
  end
  known = dims(~isnan(dims));
  if any(known > velkora.jcamp.most_points() | known < 0 | known ~= round(known))
    velkora.jcamp.fail(block, line_of(block, 'VARDIM'), sprintf(['##VAR_DIM= declares a page ' ...
                       'size that is not a whole number up to %d'], velkora.jcamp.most_points()));
  end
  data = struct('x', [], 'values', [], 'x_units', '', ...
                'labels', '##FIRST=, ##LAST=, ##UNITS=', 'line', 0);
  if numel(units) >= x_at
    data.x_units = units{x_at};
  end
  tables = velkora.jcamp.record_of(block, 'DATATABLE');
  if isempty(tables)
    velkora.jcamp.fail(block, block.records(end).line, 'NTUPLES without a ##DATA TABLE=');
  end
  data.line = block.records(tables(1)).line;
  page_at = find(strcmp(types, 'PAGE'), 1);
  if isempty(page_at)
    page_at = find(strcmp(symbols, 'N') | strcmp(symbols, 'PAGE'), 1);
  end
  if ~isempty(page_at) && ~isnan(dims(page_at)) && dims(page_at) ~= numel(tables)
    velkora.jcamp.fail(block, block.records(tables(end)).line, sprintf(['##VAR_DIM= declares %d ' ...
                       'pages, the file holds %d'], dims(page_at), numel(tables)));
  end
  is_imaginary = @(at) strcmp(symbols{at}, 'I') || (numel(names) >= at && ...
                 ~isempty(strfind(names{at}, 'IMAG')));
  real_values = [];
  imaginary_values = [];
  for k = tables
    record = block.records(k);
    form = upper(regexprep(record.value, '\s', ''));
    spread = regexp(form, '^\(X\+\+\((\w+)\.\.(\w+)\)\)', 'tokens', 'once');
    paired = regexp(form, '^\(X(\w+)\.\.X(\w+)\)', 'tokens', 'once');
    if ~isempty(spread)
      symbol = spread{1};
    elseif ~isempty(paired)
      symbol = paired{1};
    else
      velkora.jcamp.fail(block, record.line, sprintf('the table form %s is not (X++(R..R)) or (XR..XR)', ...
                         record.value));
    end
    at = find(strcmp(symbols, symbol), 1);
    if isempty(at)
      velkora.jcamp.fail(block, record.line, sprintf('the symbol %s is not in ##SYMBOL=', symbol));
    end
    points = page_points(block, k, dims(at));
    if ~isempty(spread)
      table = velkora.jcamp.table_values(block, record, 0, points);
      page_x = even_axis(block, record, numel(table.values), points, firsts(x_at), lasts(x_at));
      check_line_x(block, table, page_x, factors(x_at));
      y = table.values;
    else
      table = velkora.jcamp.table_values(block, record, 2, points);
      if size(table.values, 1) ~= points
        velkora.jcamp.fail(block, record.line, sprintf('the table holds %d points for %d', ...
                           size(table.values, 1), points));
      end
      page_x = table.values(:, 1) * factors(x_at);
      y = table.values(:, 2);
      check_value(block, 'FIRST', firsts(x_at), page_x(1), page_x, factors(x_at));
      check_value(block, 'LAST', lasts(x_at), page_x(end), page_x, factors(x_at));
    end
    y = y * factors(at);
    check_value(block, 'FIRST', firsts(at), y(1), y, factors(at));
    check_value(block, 'LAST', lasts(at), y(end), y, factors(at));
    if isempty(data.x)
      data.x = page_x;
    elseif numel(page_x) ~= numel(data.x)
      velkora.jcamp.fail(block, record.line, 'the pages differ in length');
    end
    if is_imaginary(at)
      if isempty(imaginary_values)
        imaginary_values = y;
      end
    elseif isempty(real_values)
      real_values = y;
    end
  end
  if isempty(real_values)
    velkora.jcamp.fail(block, data.line, 'no page of real values');
  end
  types(end + 1:count) = {''};
  declared_imaginary = any(arrayfun(is_imaginary, 1:count) & ~strcmp(types(1:count), 'PAGE'));
  if declared_imaginary && isempty(imaginary_values)
    velkora.jcamp.fail(block, block.records(tables(end)).line, ...
                       'the imaginary page that ##SYMBOL= declares is missing');
  end
  data.values = real_values;
  if ~isempty(imaginary_values)
    data.values = [real_values, imaginary_values];
  end
end

function count = page_points(block, table, dim)
  % A page's ##NPOINTS= (between its ##PAGE= and its table), else VAR_DIM.
  count = dim;
  for k = table - 1:-1:1
    label = block.records(k).label;
    if strcmp(label, 'NPOINTS')
      count = size_of_record(block, k);
      if ~isnan(dim) && count > dim
        velkora.jcamp.fail(block, block.records(k).line, sprintf('##NPOINTS= %d beyond ##VAR_DIM= %d', ...
                           count, dim));
      end
      break;
    elseif strcmp(label, 'PAGE') || strcmp(label, 'DATATABLE')
      break;
    end
  end
  if isnan(count)
    velkora.jcamp.fail(block, block.records(table).line, 'the page''s number of points is missing');
  end
end

function count = size_of(block, label, needed, line)
  count = [];
  at = velkora.jcamp.record_of(block, label);
  if isempty(at)
    if needed
      velkora.jcamp.fail(block, line, sprintf('no ##%s=', label));
    end
    return;
  end
  count = size_of_record(block, at(1));
end

function count = size_of_record(block, at)
  record = block.records(at);
  count = str2double(record.value);
  if ~(isreal(count) && count >= 1 && count == round(count) && count <= velkora.jcamp.most_points())
    velkora.jcamp.fail(block, record.line, sprintf(['##%s= %s is not a whole number of points ' ...
                       'from 1 to %d'], record.label, record.value, velkora.jcamp.most_points()));
  end
end

function factor = factor_of(block, label)
  factor = velkora.jcamp.number(block, label, false, 1);
  if factor == 0
    velkora.jcamp.fail(block, line_of(block, label), sprintf('##%s= 0', label));
  end
end

function x = even_axis(block, record, got, count, first, last)
  if isnan(first) || isnan(last)
    velkora.jcamp.fail(block, record.line, 'the first or the last x is missing');
  end
  if got ~= count
    velkora.jcamp.fail(block, record.line, sprintf('the table holds %d values for %d points', got, count));
  end
  if count == 1
    x = first;
  else
    x = first + (0:count - 1)' * ((last - first) / (count - 1));
    x(end) = last;
  end
end

function check_line_x(block, table, x, x_factor)
  % The x that starts each line is that of its first value, within a
  % point and the rounding of its factor.
  if isempty(table.line_x)
    return;
  end
  step = 0;
  if numel(x) > 1
    step = abs(x(end) - x(1)) / (numel(x) - 1);
  end
  expected = x(table.line_index + 1);
  written = table.line_x * x_factor;
  tolerance = step * (1 + 1e-6) + 0.5 * abs(x_factor) + 1e-9 * max(abs(x));
  wrong = find(abs(written - expected) > tolerance, 1);
  if ~isempty(wrong)
    velkora.jcamp.fail(block, table.line_number(wrong), sprintf(['the line starts at x %.10g, ' ...
                       'but its first value is point %d, at x %.10g: lines are out of order, ' ...
                       'missing or damaged'], written(wrong), table.line_index(wrong) + 1, ...
                       expected(wrong)));
  end
end

function check_value(block, label, written, got, values, factor)
  % A value the header gives (FIRSTY, FIRST, LAST) against the data's,
  % within its printing and the rounding of its factor.
  if isempty(written) || isnan(written)
    return;
  end
  scale = max(abs(values));
  tolerance = 1e-5 * max(abs(written), 1e-3 * scale) + 0.5 * abs(factor) + 1e-12 * scale;
  if abs(written - got) > tolerance
    velkora.jcamp.fail(block, line_of(block, label), sprintf('##%s= %.10g, but the data hold %.10g', ...
                       label, written, got));
  end
end

function line = line_of(block, label)
  at = velkora.jcamp.record_of(block, label);
  line = block.records(at(1)).line;
end

function list = ntuple_list(block, label, needed)
  at = velkora.jcamp.record_of(block, label);
  list = {};
  if isempty(at)
    if needed
      velkora.jcamp.fail(block, line_of(block, 'NTUPLES'), sprintf('NTUPLES without ##%s=', label));
    end
    return;
  end
  record = block.records(at(1));
  more = velkora.jcamp.lines_of(block, record);
  list = strtrim(strsplit([record.value, strjoin(more, '')], ','));
end

function numbers = ntuple_numbers(block, label, count, default)
  numbers = repmat(default, 1, count);
  at = velkora.jcamp.record_of(block, label);
  if isempty(at)
    return;
  end
  list = ntuple_list(block, label, false);
  for k = 1:min(count, numel(list))
    if ~isempty(list{k})
      value = str2double(list{k});
      if ~(isreal(value) && isfinite(value))
        velkora.jcamp.fail(block, block.records(at(1)).line, sprintf('''%s'' is not a finite number', ...
                           list{k}));
      end
      numbers(k) = value;
    end
  end
end
