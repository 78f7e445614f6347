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
%
%   The header holds ##.OBSERVE FREQUENCY (SF in MHz), ##.OBSERVE NUCLEUS,
%   ##LONGDATE (from the measurement's started, when it has one),
%   ##ORIGIN (the board and its driver library's version text), ##OWNER,
%   ##TITLE, ExciteAcquire's twelve inputs as ##$NUM_POINTS= ... labels
%   and, for a spectrum, the processing as ##$PHASE0_DEG=, ##$PHASE1_DEG=,
%   ##$LB_HZ=. Numbers are plain decimals, never in exponent form (which
%   some readers take for compressed digits); lines are at most 80
%   characters long (a long ##FIRST= or ##LAST= goes on after a comma on
%   the next line), and numbers read back exactly: an
%   FID's counts as whole numbers, a spectrum's values as whole numbers
%   times a power of ten (##FACTOR), to a billionth of its largest value.
%
%   Options (name-value pairs, names in any case), texts of one line:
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
%   spectrum, file is not a name, an option is not a text of one line),
%   velkora:cannotWrite (the file cannot be written there, naming why:
%   its folder does not exist, it is a folder or a read-only file, the
%   disk is full).
%
%   Example:
%     m = velkora_measure();
%     velkora_write_jcamp(m, 'fid.jdx', 'Owner', 'A. User');
%     velkora_write_jcamp(velkora_process(m), 'spectrum.jdx');
%
%   See also velkora_measure, velkora_process.

  caller = 'velkora_write_jcamp';
  is_measurement = isstruct(x) && isscalar(x) && isfield(x, 'fid');
  if is_measurement
    x = checked_measurement(x, caller);
    default_title = 'velkora FID';
  else
    x = checked_spectrum(x, caller, 8);
    default_title = 'velkora spectrum';
  end
  file = checked_file_name(file, caller, 'spectrum.jdx');
  options = read_options(varargin, struct('Title', default_title, 'Owner', '', ...
                                          'Nucleus', '^1H'), caller);
  for name = {'Title', 'Owner', 'Nucleus'}
    value = options.(name{1});
    if ~(ischar(value) && size(value, 1) <= 1 && ~any(value == 10 | value == 13))
      error('velkora:badParameter', '%s: option %s must be a text of one line', caller, name{1});
    end
  end

  if is_measurement
    text = [header(x, options, 'NMR FID', sf_of(x.params, caller), {}), ...
            fid_pages(x)];
  else
    processing = {'PHASE0_DEG', x.phase0_deg; 'PHASE1_DEG', x.phase1_deg; 'LB_HZ', x.lb_hz};
    text = [header(x, options, 'NMR SPECTRUM', x.sf_mhz, processing), spectrum_pages(x)];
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

function text = header(x, options, data_type, sf_mhz, processing)
  driver = text_field(x, 'driver');
  if isempty(driver)
    driver = 'unknown';
  end
  lines = {['##TITLE= ' options.Title], '##JCAMP-DX= 5.01', ['##DATA TYPE= ' data_type], ...
           '##DATA CLASS= NTUPLES', ...
           ['##ORIGIN= velkora board, driver library ' driver], ...
           ['##OWNER= ' options.Owner]};
  started = text_field(x, 'started');
  if ~isempty(started)
    % ISO 8601 'yyyy-mm-ddTHH:MM:SS' becomes 'yyyy/mm/dd HH:MM:SS'.
    lines{end + 1} = ['##LONGDATE= ' strrep(strrep(started, '-', '/'), 'T', ' ')];
  end
  lines{end + 1} = ['##.OBSERVE FREQUENCY= ' exact_text(sf_mhz)];
  lines{end + 1} = ['##.OBSERVE NUCLEUS= ' options.Nucleus];
  names = fieldnames(x.params);
  for k = 1:numel(names)
    value = x.params.(names{k});
    if ischar(value)
      lines{end + 1} = sprintf('##$%s= %s', upper(names{k}), value);
    elseif isnumeric(value) && isscalar(value) && isreal(value) && isfinite(value)
      lines{end + 1} = sprintf('##$%s= %s', upper(names{k}), exact_text(double(value)));
    end
  end
  for k = 1:size(processing, 1)
    lines{end + 1} = sprintf('##$%s= %s', processing{k, 1}, exact_text(processing{k, 2}));
  end
  text = sprintf('%s\n', lines{:});
end

function text = fid_pages(m)
  n = numel(m.fid);
  dwell_s = 1 / (1000 * m.sw_khz);
  values = {real(m.fid), imag(m.fid)};
  text = ntuples('NMR FID', {'TIME', 'FID/REAL', 'FID/IMAG'}, 'SECONDS', 0, dwell_s, ...
                 (n - 1) * dwell_s, values, [1 1], (0:n - 1)', '%d');
end

function text = spectrum_pages(s)
  n = numel(s.f_hz);
  % The axis in Hz from the ppm of the spectrum's own reference.
  x_hz = s.ppm(:) * s.sf_mhz;
  step_hz = (x_hz(end) - x_hz(1)) / (n - 1);
  values = {real(s.spectrum(:)), imag(s.spectrum(:))};
  largest = max([abs(values{1}); abs(values{2})]);
  factor = 1;
  if largest > 0
    % Whole numbers of at most ten digits: a billionth of the largest.
    factor = 10 ^ (ceil(log10(largest)) - 9);
  end
  text = ntuples('NMR SPECTRUM', {'FREQUENCY', 'SPECTRUM/REAL', 'SPECTRUM/IMAG'}, 'HZ', ...
                 x_hz(1), step_hz, x_hz(end), values, [factor factor], x_hz / step_hz, '%.6f');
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
  % Five values a line after the x of the first, in units of ##FACTOR:
  % at most 5 * 12 characters after the x.
  per_line = 5;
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
  write_whole_file(file, @(partial) write_text(partial, text), caller);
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
