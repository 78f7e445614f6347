function lines = line_table(L)
%LINE_TABLE The short display of a table of lines: one row per line, its offset, ppm, width, SNR and amount.
%   lines = velkora.show.line_table(L)
%
%   L is a struct vector of lines as velkora_lines gives them (or an
%   array's line, one per run). lines is a cell row of text, e.g.
%     '2 lines:'
%     '             offset_hz       ppm         fwhm_hz   snr       amplitude'
%     '  1  5000.0003 +- 0.0012  234.7418  6.366 +- 0.004  1558  399878 +- 89'
%   each value with its standard error where L has one (offset_sd_hz,
%   fwhm_sd_hz, amplitude_sd), to the error's second significant digit;
%   the first 10 lines, and how many more there are.

  shown = L(1:min(10, numel(L)));
  table_columns = {'offset_hz', 'offset_sd_hz', '%.6g'; 'ppm', '', '%.4f'; ...
             'fwhm_hz', 'fwhm_sd_hz', '%.4g'; 'snr', '', '%.4g'; ...
             'amplitude', 'amplitude_sd', '%.6g'};
  cells = cell(numel(shown) + 1, size(table_columns, 1) + 1);
  cells(1, :) = [{''}, table_columns(:, 1)'];
  for k = 1:numel(shown)
    cells{k + 1, 1} = sprintf('%d', k);
    for c = 1:size(table_columns, 1)
      [value_name, error_name, value_format] = table_columns{c, :};
      value = double(shown(k).(value_name));
      if ~isempty(error_name) && isfield(shown(k), error_name)
        cells{k + 1, c + 1} = strtrim(velkora.draw.value_with_error(value, ...
                                                                   double(shown(k).(error_name)), ''));
      else
        cells{k + 1, c + 1} = sprintf(value_format, value);
      end
    end
  end
  widths = max(cellfun('length', cells), [], 1);
  if isempty(L)
    lines = {'no lines'};
    return;
  elseif numel(L) == 1
    lines = {'1 line:'};
  else
    lines = {sprintf('%d lines:', numel(L))};
  end
  for k = 1:size(cells, 1)
    row = arrayfun(@(c) sprintf('%*s', widths(c), cells{k, c}), 1:numel(widths), ...
                   'UniformOutput', false);
    lines{end + 1} = strjoin(row, '  ');
  end
  if numel(L) > numel(shown)
    lines{end + 1} = sprintf('... and %d more', numel(L) - numel(shown));
  end
end
