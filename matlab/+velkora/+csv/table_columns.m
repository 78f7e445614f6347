function [names, values] = table_columns(table, first)
%TABLE_COLUMNS The numeric columns of a table (a struct array) in a fixed order, as a matrix.
%   [names, values] = velkora.csv.table_columns(table)
%   [names, values] = velkora.csv.table_columns(table, first)
%
%   table   a struct array, one element per row (velkora_lines' table)
%   first   the names to put first, in this order, when table has them
%           (default: the lines' offset, ppm, amplitude, integral and
%           width, each followed by its standard error, then height,
%           T2*, SNR and phase)
%   names   a cell row of the columns' names: those of first that the
%           table has, then the table's other fields in their order
%   values  numel(table)-by-numel(names) doubles
%
%   A field is a column when it holds one real number or logical value
%   in every row (a flag as 0 or 1); a field of text, of several values
%   or of complex ones is left out.

  if nargin < 2
    first = {'offset_hz', 'offset_sd_hz', 'ppm', 'amplitude', 'amplitude_sd', 'integral', ...
             'integral_sd', 'fwhm_hz', 'fwhm_sd_hz', 'height', 't2star_ms', 'snr', 'phase_deg'};
  end
  fields = fieldnames(table)';
  ordered = [first(ismember(first, fields)), fields(~ismember(fields, first))];
  row_count = numel(table);
  names = {};
  values = zeros(row_count, 0);
  for name = ordered
    column = {table.(name{1})};
    is_number = @(value) (isnumeric(value) || islogical(value)) && isscalar(value) && isreal(value);
    if all(cellfun(is_number, column))
      names{end + 1} = name{1};
      values(:, end + 1) = cellfun(@double, column(:));
    end
  end
end
