function text = header_text(x, options, data_type, sf_mhz, own, caller)
%HEADER_TEXT The header velkora_write_jcamp writes: the whole record of the measurement.
%   text = velkora.jcamp.header_text(x, options, data_type, sf_mhz, own, caller)
%
%   x          the measurement or spectrum (its params, started, driver,
%              scans, cycle, wait_s, note, toolbox)
%   options    Title, Owner, Nucleus (checked: printable ASCII)
%   data_type  'NMR FID' or 'NMR SPECTRUM'
%   sf_mhz     ##.OBSERVE FREQUENCY
%   own        rows of {label, value}: the private labels of its kind
%   caller     for the messages
%
%   The lines up to the data, each at most 80 characters (a longer text
%   goes on over the next lines, each starting with a blank), text made
%   printable ASCII that starts neither a record nor a comment. A
%   parameter that is neither one finite number nor a text is refused
%   (velkora:badParameter).

  driver = record_text(text_field(x, 'driver'));
  origin_driver = driver;
  if isempty(origin_driver)
    origin_driver = 'unknown';
  end
  lines = {['##TITLE= ' options.Title], '##JCAMP-DX= 5.01', ['##DATA TYPE= ' data_type], ...
           '##DATA CLASS= NTUPLES', ...
           ['##ORIGIN= velkora board, driver library ' origin_driver], ...
           ['##OWNER= ' options.Owner]};
  started = record_text(text_field(x, 'started'));
  if ~isempty(started)
    % ISO 8601 'yyyy-mm-ddTHH:MM:SS' becomes 'yyyy/mm/dd HH:MM:SS'.
    lines{end + 1} = ['##LONGDATE= ' strrep(strrep(started, '-', '/'), 'T', ' ')];
  end
  lines{end + 1} = ['##.OBSERVE FREQUENCY= ' velkora.jcamp.exact_text(sf_mhz)];
  lines{end + 1} = ['##.OBSERVE NUCLEUS= ' options.Nucleus];
  names = fieldnames(x.params);
  for k = 1:numel(names)
    lines{end + 1} = record_line(upper(names{k}), x.params.(names{k}), ['params.' names{k}], ...
                                 caller); %#ok<AGROW>
  end
  % The note is written even when empty: it was given, as nothing.
  record = {'TOTAL_SCANS', velkora.jcamp.field_value(x, 'scans'); 'CYCLE', velkora.jcamp.field_value(x, 'cycle'); ...
            'WAIT_S', velkora.jcamp.field_value(x, 'wait_s'); 'NOTE', velkora.jcamp.field_value(x, 'note'); ...
            'TOOLBOX', velkora.jcamp.field_value(x, 'toolbox'); 'DRIVER', text_field(x, 'driver')};
  record = [record; own];
  for k = 1:size(record, 1)
    value = record{k, 2};
    if ~isempty(value) || (ischar(value) && strcmp(record{k, 1}, 'NOTE'))
      lines{end + 1} = record_line(record{k, 1}, value, lower(record{k, 1}), caller); %#ok<AGROW>
    end
  end
  lines = cellfun(@wrapped_text, lines, 'UniformOutput', false);
  text = sprintf('%s\n', lines{:});
end

function line = record_line(label, value, field, caller)
  % One ##$LABEL= value: a text (made safe) or one finite number.
  if ischar(value) && size(value, 1) <= 1
    line = sprintf('##$%s= %s', label, record_text(value));
  elseif (isnumeric(value) || islogical(value)) && isscalar(value) && isreal(value) && ...
         isfinite(double(value))
    line = sprintf('##$%s= %s', label, velkora.jcamp.exact_text(double(value)));
  else
    error('velkora:badParameter', ['%s: the %s of the data is not one finite number or a ' ...
          'text, which JCAMP-DX cannot hold'], caller, field);
  end
end

function text = record_text(text)
  % Printable ASCII that starts neither a record nor a comment: control
  % characters become blanks, other characters '?', and '$$' '$ $'.
  text = char(text);
  text(text < 32 | text == 127) = ' ';
  text(text > 127) = '?';
  text = regexprep(text, '\$(?=\$)', '$ ');
end

function text = wrapped_text(line)
  % A line of text over 80 characters goes on over the next lines, each
  % starting with the blank it was broken before (a word longer than a
  % line is cut), so that no line of the value starts a record.
  text = '';
  while numel(line) > 80
    blanks = find(line(2:80) == ' ') + 1;
    if ~isempty(blanks)
      cut = blanks(end) - 1;
    else
      cut = 80;
      % A continuation line must not begin with '##'.
      while cut > 1 && strncmp(line(cut + 1:end), '##', 2)
        cut = cut - 1;
      end
    end
    text = [text, line(1:cut), sprintf('\n')]; %#ok<AGROW>
    line = line(cut + 1:end);
  end
  text = [text, line];
end

function text = text_field(x, name)
  text = '';
  if isfield(x, name) && ischar(x.(name))
    text = x.(name);
  end
end
