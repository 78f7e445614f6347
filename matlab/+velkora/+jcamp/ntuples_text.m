function text = ntuples_text(form, var_names, x_units, first_x, step_x, last_x, values, factors, ...
                             x_in_steps, x_format)
%NTUPLES_TEXT Two pages, the real and the imaginary values, against one x axis, as NTUPLES text.
%   text = velkora.jcamp.ntuples_text(form, var_names, x_units, first_x, step_x, last_x, ...
%                                     values, factors, x_in_steps, x_format)
%
%   form        'NMR FID' or 'NMR SPECTRUM'
%   var_names   the ##VAR_NAME= of x, of the real and of the imaginary page
%   x_units     the unit of x ('SECONDS', 'HZ')
%   first_x, step_x, last_x   the axis (step_x is the X FACTOR)
%   values      {real column, imaginary column}
%   factors     each page's factor: its values are written as whole
%               numbers of it
%   x_in_steps  each point's x in steps, written with x_format at the
%               start of each line
  n = numel(values{1});
  % Adding 0 turns a -0 into 0.
  scaled = {round(values{1} / factors(1)) + 0, round(values{2} / factors(2)) + 0};
  first = {velkora.jcamp.exact_text(first_x), velkora.jcamp.exact_text(scaled{1}(1) * factors(1)), ...
           velkora.jcamp.exact_text(scaled{2}(1) * factors(2))};
  last = {velkora.jcamp.exact_text(last_x), velkora.jcamp.exact_text(scaled{1}(end) * factors(1)), ...
          velkora.jcamp.exact_text(scaled{2}(end) * factors(2))};
  lines = {['##NTUPLES= ' form], ...
           sprintf('##VAR_NAME= %s, %s, %s, PAGE NUMBER', var_names{:}), ...
           '##SYMBOL= X, R, I, N', ...
           '##VAR_TYPE= INDEPENDENT, DEPENDENT, DEPENDENT, PAGE', ...
           '##VAR_FORM= AFFN, AFFN, AFFN, AFFN', ...
           sprintf('##VAR_DIM= %d, %d, %d, 2', n, n, n), ...
           ['##UNITS= ' x_units ', ARBITRARY UNITS, ARBITRARY UNITS,'], ...
           wrapped(sprintf('##FIRST= %s, %s, %s, 1', first{:})), ...
           wrapped(sprintf('##LAST= %s, %s, %s, 2', last{:})), ...
           wrapped(sprintf('##FACTOR= %s, %s, %s, 1', velkora.jcamp.exact_text(step_x), ...
                           velkora.jcamp.exact_text(factors(1)), velkora.jcamp.exact_text(factors(2))))};
  text = sprintf('%s\n', lines{:});
  symbols = 'RI';
  for page = 1:2
    text = [text, sprintf('##PAGE= N=%d\n##NPOINTS= %d\n##DATA TABLE= (X++(%s..%s)), XYDATA\n', ...
                          page, n, symbols(page), symbols(page)), ...
            data_lines(x_in_steps, scaled{page}, x_format)]; %#ok<AGROW>
  end
  text = [text, sprintf('##END NTUPLES= %s\n##END=\n', form)];
end

function text = data_lines(x_in_steps, values, x_format)
  % As many values a line after the x of the first as 80 characters hold
  % at the widest x and value.
  x_width = max(numel(sprintf(x_format, x_in_steps(1))), numel(sprintf(x_format, x_in_steps(end))));
  value_width = max(numel(sprintf('%d', max(values))), numel(sprintf('%d', min(values))));
  per_line = max(1, min(10, floor((80 - x_width) / (value_width + 1))));
  n = numel(values);
  whole = floor(n / per_line) * per_line;
  table = [x_in_steps(1:per_line:whole)'; reshape(values(1:whole), per_line, [])];
  text = sprintf([x_format repmat(' %d', 1, per_line) '\n'], table);
  if whole < n
    text = [text, sprintf(x_format, x_in_steps(whole + 1)), sprintf(' %d', values(whole + 1:n)), ...
            sprintf('\n')];
  end
end

function text = wrapped(line)
  % A line over 80 characters goes on after a comma on the next lines.
  text = '';
  while numel(line) > 80
    commas = find(line(1:80) == ',');
    if isempty(commas)
      break;
    end
    text = [text, line(1:commas(end)), sprintf('\n')]; %#ok<AGROW>
    line = strtrim(line(commas(end) + 1:end));
  end
  text = [text, line];
end
