function velkora_write_jcamp(x, file, varargin)
%VELKORA_WRITE_JCAMP Write a measurement or a processed spectrum as a JCAMP-DX file.
%   velkora_write_jcamp(m, file)
%   velkora_write_jcamp(s, file)
%   velkora_write_jcamp(..., 'Title', text, 'Owner', text, 'Nucleus', '^1H')
%
%   Writes JCAMP-DX 5.01 text (##DATA CLASS= NTUPLES), the format NMR
%   programs exchange spectra in:
%     m, a measurement of velkora_measure, as an NMR FID: a page of the
%       real and one of the imaginary part, in counts, against the time
%       from the first sample in SECONDS;
%     s, a spectrum of velkora_process, as an NMR SPECTRUM: a page of the
%       real (absorption) and one of the imaginary part against an axis
%       in HZ that, divided by ##.OBSERVE FREQUENCY, is s.ppm.
%   velkora_read_jcamp reads either back.
%
%   The header holds the whole record of the measurement:
%     ##TITLE, ##OWNER, ##.OBSERVE NUCLEUS   the options below
%     ##ORIGIN          the board and its driver library's version text
%     ##LONGDATE        when the measurement started ('yyyy/mm/dd HH:MM:SS')
%     ##.OBSERVE FREQUENCY   SF, MHz
%     ##$NUM_POINTS= ... ##$SHAPE=   the twelve inputs of ExciteAcquire
%                       (params, by name; ##$NUM_SCANS is per run)
%     ##$TOTAL_SCANS=   the scans of every run together (m.scans)
%     ##$CYCLE=, ##$WAIT_S=, ##$NOTE=, ##$TOOLBOX=, ##$DRIVER=   the
%                       rest of the record (see velkora_measure)
%     ##$SW_KHZ=, ##$STATUS=, ##$SATURATED=   of a measurement
%     ##$PHASE0_DEG=, ##$PHASE1_DEG=, ##$LB_HZ=, ##$NOISE_RMS=,
%     ##$PPM_OF_SF=     of a spectrum: its processing, its noise and the
%                       ppm of SF (0 Hz) on its axis
%   A field the measurement lacks, or holds empty, is left out.
%
%   Numbers are plain decimals, never in exponent form (which some readers
%   take for compressed digits), and read back exactly: an FID of whole
%   counts as whole numbers; other values (a spectrum, an FID that is not
%   whole) as whole numbers of at most 12 digits times a power of ten
%   (##FACTOR), to a hundred-billionth of the largest value. NaN and Inf
%   have no place in the format: data or a parameter holding them is
%   refused. Every line is at most 80 characters long: a long ##FIRST= or
%   ##LAST= goes on after a comma on the next line, a long text before a
%   blank (a word longer than a line is cut).
%
%   Text is written as ASCII, and never starts a record or a comment:
%   the options' texts must be one line of printable ASCII without '$$'
%   (velkora:badParameter otherwise); in the texts of the measurement
%   (driver, note, params.shape, ...) each line break or other control
%   character is replaced by a blank, each non-ASCII character (each byte
%   of one, in Octave) by '?', and '$$' by '$ $'.
%
%   Options (name-value pairs, names in any case):
%     'Title'    ##TITLE (default 'velkora FID' or 'velkora spectrum')
%     'Owner'    ##OWNER (default '')
%     'Nucleus'  ##.OBSERVE NUCLEUS (default '^1H')
%
%   The file is written whole or not at all: it is written beside its
%   final name and renamed when complete, so a failure or Ctrl-C leaves
%   neither a partial file nor a changed old one. The name is taken
%   literally, whatever it holds ($, quotes, brackets, a leading ~).
%
%   Errors: velkora:badParameter (x is neither a measurement nor a
%   spectrum, it holds NaN or Inf, a parameter is neither a number nor a
%   text, file is not a name, an option is not a text as above; all
%   before the file is touched), velkora:cannotWrite (the file cannot be
%   written there, naming why: its folder does not exist, it is a folder
%   or a read-only file, the disk is full).
%
%   Example:
%     m = velkora_measure(struct(), 'Note', 'water, 5 mm tube');
%     velkora_write_jcamp(m, 'fid.jdx', 'Owner', 'A. User');
%     velkora_write_jcamp(velkora_process(m), 'spectrum.jdx');
%     back = velkora_read_jcamp('fid.jdx');
%
%   See also velkora_measure, velkora_process, velkora_read_jcamp.

  caller = 'velkora_write_jcamp';
  is_measurement = isstruct(x) && isscalar(x) && isfield(x, 'fid');
  if is_measurement
    x = velkora.check.measurement(x, caller);
    if ~all(isfinite(x.fid))
      error('velkora:badParameter', '%s: the FID holds NaN or Inf, which JCAMP-DX cannot hold', ...
            caller);
    end
    default_title = 'velkora FID';
  else
    x = velkora.check.spectrum(x, caller, 8);
    default_title = 'velkora spectrum';
  end
  file = velkora.check.file_name(file, caller, 'spectrum.jdx');
  options = velkora.check.options(varargin, struct('Title', default_title, 'Owner', '', ...
                                          'Nucleus', '^1H'), caller);
  for name = {'Title', 'Owner', 'Nucleus'}
    value = options.(name{1});
    if ~(ischar(value) && size(value, 1) <= 1 && all(value >= 32 & value <= 126) && ...
         isempty(strfind(value, '$$')))
      error('velkora:badParameter', ['%s: option %s must be a text of one line of printable ' ...
            'ASCII without ''$$'''], caller, name{1});
    end
  end

  if is_measurement
    own = {'SW_KHZ', number_field(x, 'sw_khz'); 'STATUS', number_field(x, 'status'); ...
           'SATURATED', number_field(x, 'saturated')};
    text = [header(x, options, 'NMR FID', sf_of(x.params, caller), own, caller), ...
            fid_pages(x)];
  else
    ppm_of_sf = x.ppm(1) - x.f_hz(1) / x.sf_mhz;
    own = {'PHASE0_DEG', x.phase0_deg; 'PHASE1_DEG', x.phase1_deg; 'LB_HZ', x.lb_hz; ...
           'NOISE_RMS', x.noise_rms; 'PPM_OF_SF', ppm_of_sf};
    if isnan(x.noise_rms)
      own(4, :) = [];
    end
    text = [header(x, options, 'NMR SPECTRUM', x.sf_mhz, own, caller), spectrum_pages(x)];
  end
  write_whole(file, text, caller);
end

function sf_mhz = sf_of(params, caller)
  sf_mhz = [];
  if isfield(params, 'SF')
    sf_mhz = params.SF;
  end
  if ~(isnumeric(sf_mhz) && isscalar(sf_mhz) && isreal(sf_mhz) && isfinite(sf_mhz) && sf_mhz > 0)
    error('velkora:badParameter', '%s: the measurement''s params.SF is not a frequency above 0', ...
          caller);
  end
end

function text = header(x, options, data_type, sf_mhz, own, caller)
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
  lines{end + 1} = ['##.OBSERVE FREQUENCY= ' exact_text(sf_mhz)];
  lines{end + 1} = ['##.OBSERVE NUCLEUS= ' options.Nucleus];
  names = fieldnames(x.params);
  for k = 1:numel(names)
    lines{end + 1} = record_line(upper(names{k}), x.params.(names{k}), ['params.' names{k}], ...
                                 caller); %#ok<AGROW>
  end
  % The note is written even when empty: it was given, as nothing.
  record = {'TOTAL_SCANS', number_field(x, 'scans'); 'CYCLE', number_field(x, 'cycle'); ...
            'WAIT_S', number_field(x, 'wait_s'); 'NOTE', number_field(x, 'note'); ...
            'TOOLBOX', number_field(x, 'toolbox'); 'DRIVER', text_field(x, 'driver')};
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
    line = sprintf('##$%s= %s', label, exact_text(double(value)));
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

function text = fid_pages(m)
  n = numel(m.fid);
  dwell_s = 1 / (1000 * m.sw_khz);
  values = {real(m.fid), imag(m.fid)};
  largest = max([abs(values{1}); abs(values{2})]);
  factor = 1;
  % Counts are written as they are; anything else, or counts too large to
  % write as whole numbers of 15 digits, scaled as a spectrum is.
  if ~(all(values{1} == round(values{1})) && all(values{2} == round(values{2})) && ...
       largest < 1e15)
    factor = scale_factor(largest);
  end
  text = ntuples('NMR FID', {'TIME', 'FID/REAL', 'FID/IMAG'}, 'SECONDS', 0, dwell_s, ...
                 (n - 1) * dwell_s, values, [factor factor], (0:n - 1)', '%d');
end

function text = spectrum_pages(s)
  n = numel(s.f_hz);
  % The axis in Hz from the ppm of the spectrum's own reference.
  x_hz = s.ppm(:) * s.sf_mhz;
  step_hz = (x_hz(end) - x_hz(1)) / (n - 1);
  values = {real(s.spectrum(:)), imag(s.spectrum(:))};
  factor = scale_factor(max([abs(values{1}); abs(values{2})]));
  text = ntuples('NMR SPECTRUM', {'FREQUENCY', 'SPECTRUM/REAL', 'SPECTRUM/IMAG'}, 'HZ', ...
                 x_hz(1), step_hz, x_hz(end), values, [factor factor], x_hz / step_hz, '%.6f');
end

function factor = scale_factor(largest)
  % A power of ten that makes the largest value a whole number of 12
  % digits: rounding to it is off by at most half a hundred-billionth of
  % the largest.
  factor = 1;
  if largest > 0
    factor = 10 ^ (floor(log10(largest)) - 11);
  end
end

function text = ntuples(form, var_names, x_units, first_x, step_x, last_x, values, factors, ...
                        x_in_steps, x_format)
  % Two pages, the real and the imaginary values, against one x axis;
  % values are written as whole numbers of their factor.
  n = numel(values{1});
  % Adding 0 turns a -0 into 0.
  scaled = {round(values{1} / factors(1)) + 0, round(values{2} / factors(2)) + 0};
  first = {exact_text(first_x), exact_text(scaled{1}(1) * factors(1)), ...
           exact_text(scaled{2}(1) * factors(2))};
  last = {exact_text(last_x), exact_text(scaled{1}(end) * factors(1)), ...
          exact_text(scaled{2}(end) * factors(2))};
  lines = {['##NTUPLES= ' form], ...
           sprintf('##VAR_NAME= %s, %s, %s, PAGE NUMBER', var_names{:}), ...
           '##SYMBOL= X, R, I, N', ...
           '##VAR_TYPE= INDEPENDENT, DEPENDENT, DEPENDENT, PAGE', ...
           '##VAR_FORM= AFFN, AFFN, AFFN, AFFN', ...
           sprintf('##VAR_DIM= %d, %d, %d, 2', n, n, n), ...
           ['##UNITS= ' x_units ', ARBITRARY UNITS, ARBITRARY UNITS,'], ...
           wrapped(sprintf('##FIRST= %s, %s, %s, 1', first{:})), ...
           wrapped(sprintf('##LAST= %s, %s, %s, 2', last{:})), ...
           wrapped(sprintf('##FACTOR= %s, %s, %s, 1', exact_text(step_x), ...
                           exact_text(factors(1)), exact_text(factors(2))))};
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

function text = exact_text(value)
  % The shortest decimal that reads back as value, written out in full:
  % 1.5e-05 becomes 0.000015 and -3.2e+20 -320000000000000000000.
  for digits = 15:17
    text = sprintf('%.*g', digits, value);
    if str2double(text) == value
      break;
    end
  end
  e_at = find(text == 'e', 1);
  if isempty(e_at)
    return;
  end
  sign = '';
  if text(1) == '-'
    sign = '-';
  end
  mantissa = text(numel(sign) + 1:e_at - 1);
  digits_only = mantissa(mantissa ~= '.');
  % The decimal point sits after the first digit, shifted by the exponent.
  point = 1 + str2double(text(e_at + 1:end));
  if point <= 0
    text = [sign '0.' repmat('0', 1, -point) digits_only];
  elseif point >= numel(digits_only)
    text = [sign digits_only repmat('0', 1, point - numel(digits_only))];
  else
    text = [sign digits_only(1:point) '.' digits_only(point + 1:end)];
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

function write_whole(file, text, caller)
  % Beside the final name first, so that a failure leaves nothing behind.
  velkora.file.write_whole_file(file, @(partial) write_text(partial, text), caller);
end

function write_text(partial, text)
  [handle, reason] = fopen(partial, 'w');
  if handle < 0
    error('velkora:cannotWrite', '%s', reason);
  end
  written = fwrite(handle, text, 'char');
  if fclose(handle) ~= 0 || written ~= numel(text)
    error('velkora:cannotWrite', 'only part of it could be written: is the disk full?');
  end
end

function text = text_field(x, name)
  text = '';
  if isfield(x, name) && ischar(x.(name))
    text = x.(name);
  end
end

function value = number_field(x, name)
  % The field as it is, or [] when x lacks it: unknown, and left out.
  value = [];
  if isfield(x, name)
    value = x.(name);
  end
end
