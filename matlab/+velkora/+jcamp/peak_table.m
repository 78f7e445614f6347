function table = peak_table(blocks)
%PEAK_TABLE The peak table a file holds beside its spectrum, as the file says.
%   table = velkora.jcamp.peak_table(blocks)
%
%   From the first block of ##DATA TYPE= ... PEAK TABLE, its ##PEAK
%   TABLE= (XY..XY), (XYW..XYW) or (XYM..XYM), each value times
%   XFACTOR or YFACTOR. table is a struct:
%     position  the peaks' x, a column, in units
%     height    their heights, a column, in the file's y units
%     width     their widths (XYW) or multiplicities (XYM); NaN without
%     units     'ppm' or 'Hz' as ##XUNITS= says (its text when another)
%   All three columns are empty (0-by-1) when the file holds no peak
%   table. Refuses (velkora:cannotRead) a peak table that breaks the format.

  table = struct('position', zeros(0, 1), 'height', zeros(0, 1), 'width', zeros(0, 1), ...
                 'units', '');
  for k = 1:numel(blocks)
    block = blocks(k);
    at = velkora.jcamp.record_of(block, 'PEAKTABLE');
    if isempty(at) || isempty(strfind(upper(block.data_type), 'PEAK TABLE'))
      continue;
    end
    record = block.records(at(1));
    form = upper(regexprep(record.value, '\s', ''));
    row_length = 2 + any(strcmp(form, {'(XYW..XYW)', '(XYM..XYM)'}));
    if row_length == 2 && ~strcmp(form, '(XY..XY)')
      velkora.jcamp.fail(block, record.line, sprintf(['the peak table''s form %s is not ' ...
                         '(XY..XY), (XYW..XYW) or (XYM..XYM)'], record.value));
    end
    parsed = velkora.jcamp.table_values(block, record, row_length, velkora.jcamp.most_points());
    values = parsed.values;
    table.position = values(:, 1) * velkora.jcamp.number(block, 'XFACTOR', false, 1);
    table.height = values(:, 2) * velkora.jcamp.number(block, 'YFACTOR', false, 1);
    table.width = NaN(size(values, 1), 1);
    if row_length == 3
      table.width = values(:, 3);
    end
    [unit] = velkora.jcamp.axis_unit(velkora.jcamp.text(block, 'XUNITS'));
    switch unit
      case 'PPM'
        table.units = 'ppm';
      case 'HZ'
        table.units = 'Hz';
      otherwise
        table.units = velkora.jcamp.text(block, 'XUNITS');
    end
    if any(~isfinite([table.position; table.height]))
      velkora.jcamp.fail(block, record.line, 'a peak times its factor is too large to hold');
    end
    return;
  end
end
