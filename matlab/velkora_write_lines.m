function velkora_write_lines(x, file)
%VELKORA_WRITE_LINES Write a table of lines, or an array's lines run by run, as a CSV file.
%   velkora_write_lines(L, file)
%   velkora_write_lines(a, file)
%
%   L, a table of lines of velkora_lines (a struct array, one element per
%   line): a header row of the columns' names, then one row per line.
%   The known columns come first, in this order, each standard error
%   after its value:
%     offset_hz, offset_sd_hz, ppm, amplitude, amplitude_sd, integral,
%     integral_sd, fwhm_hz, fwhm_sd_hz, height, t2star_ms, snr, phase_deg
%   then every other field that holds one real number or logical value
%   in every line (a flag as 0 or 1), in the table's order. Fields of
%   text, or of several or complex values, are left out.
%
%   a, an array of velkora_array: one row per run, first the arrayed
%   input's value (a column named p_ and its name, such as p_pulse_time
%   for p.pulse_time, or run for repeats) and the run's start t_s, then
%   the columns above of its strongest line (NaN for a run without one).
%
%   Every value is a number, written in full precision (read back it is
%   the same double), NaN and Inf as such, with a full stop as decimal
%   point and commas between: readmatrix('lines.csv') in MATLAB and
%   dlmread('lines.csv', ',', 1, 0) in Octave read the numbers, and a
%   spreadsheet opens the file as it is.
%
%   The file is written whole or not at all, as velkora_write_jcamp
%   writes: into a file of a unique name beside it, renamed over it once
%   complete. Its name is taken literally.
%
%   Errors: velkora:badParameter (x is no table of lines nor an array, a
%   table without a numeric column, file not one row of text),
%   velkora:cannotWrite (its folder does not exist, it is a folder or a
%   read-only file, the disk is full).
%
%   Example:
%     L = velkora_lines(velkora_process(velkora_measure()));
%     velkora_write_lines(L, 'lines.csv')
%     a = velkora_array(struct('num_scans', 1), 'pulse_time', 2:2:30);
%     velkora_write_lines(a, 'nutation.csv')
%
%   See also velkora_lines, velkora_array, velkora_write_jcamp.

  caller = 'velkora_write_lines';
  if nargin < 2
    error('velkora:badParameter', '%s needs a table of lines (or an array) and a file name', ...
          caller);
  end
  if isstruct(x) && isscalar(x) && isfield(x, 'line') && isfield(x, 'm')
    a = velkora.check.array(x, caller);
    [names, values] = table_columns(a.line);
    % p_amplitude, not amplitude: the line has an amplitude of its own.
    value_name = a.name;
    if ~strcmp(value_name, 'run')
      value_name = ['p_' value_name];
    end
    names = [{value_name, 't_s'}, names];
    values = [a.values(:), a.t_s(:), values];
  else
    if ~(isstruct(x) && (isvector(x) || isempty(x)) && isfield(x, 'offset_hz'))
      error('velkora:badParameter', ['%s: the first input must be a table of lines of ' ...
            'velkora_lines or an array of velkora_array'], caller);
    end
    [names, values] = table_columns(x);
    if isempty(names)
      error('velkora:badParameter', '%s: the table holds no column of numbers', caller);
    end
  end
  file = velkora.check.file_name(file, caller, 'lines.csv');
  velkora.file.write_whole_file(file, table_text(names, values), caller);
end

function [names, values] = table_columns(table)
  % The numeric columns of a table (a struct array) as a matrix: the known
  % ones first, each standard error after its value, then the others in
  % the table's order. A field is a column when it holds one real number
  % or logical value in every row.
  first = {'offset_hz', 'offset_sd_hz', 'ppm', 'amplitude', 'amplitude_sd', 'integral', ...
           'integral_sd', 'fwhm_hz', 'fwhm_sd_hz', 'height', 't2star_ms', 'snr', 'phase_deg'};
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

function text = table_text(names, values)
  % A header row and rows of numbers as comma-separated values, one text.
  text = [strjoin(names, ','), sprintf('\n')];
  if ~isempty(values)
    row_format = [strjoin(repmat({'%.17g'}, 1, numel(names)), ','), '\n'];
    text = [text, sprintf(row_format, values')];
  end
end
