function x = velkora_read_jcamp(file)
%VELKORA_READ_JCAMP Read a JCAMP-DX file of an NMR FID or spectrum as a measurement or a spectrum.
%   m = velkora_read_jcamp(file)
%   s = velkora_read_jcamp(file)
%
%   Reads a file that velkora_write_jcamp wrote, or one of another
%   program in JCAMP-DX 4.24, 5.01 or 6.00:
%     - one data table (##XYDATA= (X++(Y..Y)), ##XYPOINTS= or ##PEAK
%       TABLE= (XY..XY)), or the pages of ##NTUPLES= NMR FID or NMR
%       SPECTRUM (the real page R and, when there is one, the imaginary
%       page I, each (X++(R..R)) or (XR..XR));
%     - numbers in AFFN or compressed (ASDF: PAC, SQZ, DIF with its Y
%       check, DUP), each times its factor;
%     - x in seconds (an FID; also ms or us), in Hz or in ppm (a
%       spectrum), with ##.OBSERVE FREQUENCY, the spectrometer frequency
%       in MHz, which the file must give; an x in Hz with ##$OFFSET= (as
%       Bruker's programs write it) has its first point at that ppm.
%   Only the first block of a file is read.
%
%   An FID (##DATA TYPE= ... FID, or x in seconds) comes back as a
%   measurement m with the fields of velkora_measure, which
%   velkora_process and velkora_plot take: fid (real + i*imaginary page),
%   t (from 0), sw_khz (1 over the spacing of x), f_hz and spectrum as
%   velkora_measure gives them, acq_time_ms, params, report (''), status,
%   scans, saturated, started, driver, cycle, wait_s, note, toolbox.
%   A spectrum comes back as a spectrum s with the fields of
%   velkora_process, which velkora_lines, velkora_plot and
%   velkora_write_jcamp take: f_hz (ascending), ppm, spectrum (real page
%   + i*imaginary page), phase0_deg, phase1_deg, lb_hz, sf_mhz,
%   noise_rms, params, started, driver, scans, cycle, wait_s, note,
%   toolbox; not dc and model, the fit of the FID, which the file does
%   not hold (velkora_lines fits one again, see its help).
%
%   From a file of velkora_write_jcamp everything comes back: fid bit for
%   bit (counts), a spectrum to a hundred-billionth of its largest value,
%   the twelve params, sw_khz and the record (##$TOTAL_SCANS= is scans),
%   and a sequence's table of events as events (##$EVENTS=).
%   From another program's file:
%     params   SF (##.OBSERVE FREQUENCY) and num_points; an FID also SW
%              (kHz) and pulse_time and trans_time 0 (unknown: its
%              automatic phase then has no first order)
%     f_hz     of a spectrum: its x axis in Hz (ppm times SF), ascending
%     noise_rms  estimated from the spectrum's baseline (the median rms
%              of stretches of its real part: high where lines cover
%              much of it); velkora_lines takes the noise from its fit
%     started  ##LONGDATE as 'yyyy-mm-ddTHH:MM:SS' (as written when it
%              has another form)
%     and [] or '' for what the file does not say (scans, cycle, ...).
%   A text value going on over more lines is joined: a line starting with
%   a blank goes on the same line, any other after a line break; blanks at
%   a text's ends are not kept (a note that began or ended with blanks
%   comes back without them). A number going on over more lines is
%   joined whole.
%
%   Errors: velkora:badParameter (file is not a name), velkora:cannotRead
%   (the file cannot be opened, or breaks the format or holds no NMR FID
%   or spectrum that can be read; the message names the line).
%
%   Example:
%     velkora_write_jcamp(velkora_measure(), 'fid.jdx');
%     m = velkora_read_jcamp('fid.jdx');
%     L = velkora_lines(velkora_process(m));
%
%   See also velkora_write_jcamp, velkora_process, velkora_lines, velkora_plot.

  caller = 'velkora_read_jcamp';
  velkora.check.required_inputs(nargin, {'file', 'the name of a JCAMP-DX file'}, caller);
  file = velkora.check.file_name(file, caller, 'fid.jdx');
  [handle, reason] = fopen(file, 'r');
  if handle < 0
    error('velkora:cannotRead', '%s: cannot open %s: %s', caller, file, reason);
  end
  bytes = fread(handle, Inf, '*uint8');
  fclose(handle);
  records = velkora.jcamp.records(char(bytes(:)'), file, caller);
  header = struct('records', records, 'file', file, 'caller', caller);

  sf_mhz = header_number(header, '.OBSERVEFREQUENCY', true);
  if ~(sf_mhz > 0)
    fail(header, record_of(header, '.OBSERVEFREQUENCY'), 'the observe frequency must be above 0');
  end
  [x_values, pages, x_units, data_type] = data_of(header);
  data_line = pages.line;
  if isempty(x_values)
    fail(header, data_line, 'the data table holds no values');
  end
  if numel(x_values) > 1 && ~(all(diff(x_values) > 0) || all(diff(x_values) < 0))
    fail(header, data_line, 'the x values are not in order');
  end
  first_x = x_values(1);
  if x_values(1) > x_values(end)
    x_values = flipud(x_values);
    pages.values = flipud(pages.values);
  end
  values = pages.values(:, 1);
  if size(pages.values, 2) > 1
    values = complex(values, pages.values(:, 2));
  end
  ours = ~isempty(record_of(header, '$TOOLBOX')) || ...
         strncmp(header_text(header, 'ORIGIN'), 'velkora board', 13);

  time_scale = struct('S', 1, 'SEC', 1, 'SECOND', 1, 'SECONDS', 1, 'MS', 1e-3, ...
                      'MILLISECONDS', 1e-3, 'US', 1e-6, 'MICROSECONDS', 1e-6);
  units = upper(regexprep(x_units, '[\s()]', ''));
  is_fid = ~isempty(strfind(upper(data_type), 'FID')) || isfield(time_scale, units);
  if is_fid
    if ~isfield(time_scale, units)
      fail(header, data_line, sprintf('an FID''s x must be in seconds, not %s', x_units));
    end
    x = measurement_of(header, values, x_values * time_scale.(units), sf_mhz, ours);
  else
    if strcmp(units, 'HZ')
      x_hz = x_values;
      % Bruker's ##$OFFSET: the ppm of the first point, whatever the Hz
      % axis starts from.
      offset_ppm = header_number(header, '$OFFSET', false, []);
      if ~ours && ~isempty(offset_ppm)
        x_hz = x_values - first_x + offset_ppm * sf_mhz;
      end
    elseif strcmp(units, 'PPM')
      x_hz = x_values * sf_mhz;
    else
      fail(header, data_line, sprintf('a spectrum''s x must be in Hz or ppm, not %s', x_units));
    end
    x = spectrum_of(header, values, x_hz, sf_mhz, ours);
  end
end

function m = measurement_of(header, fid, t_s, sf_mhz, ours)
  n = numel(fid);
  if n < 2
    fail(header, 1, 'an FID of one point has no spectral width');
  end
  sw_khz = 1 / (1000 * (t_s(end) - t_s(1)) / (n - 1));
  params = struct('num_points', n, 'SF', sf_mhz, 'SW', sw_khz, 'pulse_time', 0, 'trans_time', 0);
  if ours
    sw_khz = own_number(header, '$SWKHZ', sw_khz);
    params = own_params(header, params);
  end
  sw_hz = 1000 * sw_khz;
  m = struct();
  m.params = params;
  % A sequence's table of events, as velkora_write_jcamp wrote it.
  at = record_of(header, '$EVENTS');
  if ours && ~isempty(at)
    [m.events, why] = velkora.jcamp.events_of(header_text(header, '$EVENTS'));
    if ~isempty(why)
      fail(header, header.records(at(1)).line, why);
    end
  end
  m.report = '';
  m.sw_khz = sw_khz;
  m.acq_time_ms = n / sw_khz;
  m.status = own_number(header, '$STATUS', []);
  m.scans = own_number(header, '$TOTALSCANS', []);
  m.t = (0:n - 1)' / sw_hz;
  m.fid = fid;
  m.f_hz = ((0:n - 1)' - floor(n / 2)) * (sw_hz / n);
  m.spectrum = fftshift(fft(fid));
  m.saturated = isequal(own_number(header, '$SATURATED', 0), 1);
  m = with_own_record(m, header, ours);
end

function s = spectrum_of(header, spectrum, x_hz, sf_mhz, ours)
  ppm_of_sf = 0;
  params = struct('num_points', numel(spectrum), 'SF', sf_mhz);
  if ours
    ppm_of_sf = own_number(header, '$PPMOFSF', 0);
    params = own_params(header, params);
  end
  s = struct();
  s.f_hz = x_hz - ppm_of_sf * sf_mhz;
  s.ppm = x_hz / sf_mhz;
  s.spectrum = spectrum;
  s.phase0_deg = own_number(header, '$PHASE0DEG', 0);
  s.phase1_deg = own_number(header, '$PHASE1DEG', 0);
  s.lb_hz = own_number(header, '$LBHZ', 0);
  s.sf_mhz = sf_mhz;
  s.noise_rms = own_number(header, '$NOISERMS', []);
  if isempty(s.noise_rms)
    s.noise_rms = velkora.spectrum.baseline_noise_rms(spectrum);
  end
  s.params = params;
  s = with_own_record(s, header, ours);
  s = orderfields_as_process(s);
end

function s = orderfields_as_process(s)
  % started and driver before the record, as velkora_process has them.
  order = {'f_hz', 'ppm', 'spectrum', 'phase0_deg', 'phase1_deg', 'lb_hz', 'sf_mhz', ...
           'noise_rms', 'params', 'started', 'driver', 'scans', 'cycle', 'wait_s', 'note', ...
           'toolbox'};
  s = orderfields(s, order);
end

function x = with_own_record(x, header, ours)
  started = header_text(header, 'LONGDATE');
  parts = regexp(started, '^(\d{4})/(\d\d)/(\d\d)[ T](\d\d:\d\d:\d\d)$', 'tokens', 'once');
  if ~isempty(parts)
    started = sprintf('%s-%s-%sT%s', parts{:});
  end
  x.started = started;
  x.driver = '';
  x.scans = [];
  x.cycle = [];
  x.wait_s = [];
  x.note = '';
  x.toolbox = '';
  if ours
    x.driver = header_text(header, '$DRIVER');
    x.scans = own_number(header, '$TOTALSCANS', []);
    x.cycle = own_number(header, '$CYCLE', []);
    x.wait_s = own_number(header, '$WAITS', []);
    x.note = header_text(header, '$NOTE');
    x.toolbox = header_text(header, '$TOOLBOX');
  end
end

function params = own_params(header, params)
  % The twelve inputs of ExciteAcquire as velkora_write_jcamp wrote them
  % (##$NUM_POINTS= ...), in their order; the others of params after.
  names = {'num_points', 'SF', 'SW', 'pulse_time', 'trans_time', 'repetition_delay', ...
           'num_scans', 'tx_phase', 'bypass_fir', 'adc_freq', 'amplitude', 'shape'};
  own = struct();
  for k = 1:numel(names)
    label = ['$' upper(strrep(names{k}, '_', ''))];
    if isempty(record_of(header, label))
      continue;
    end
    if strcmp(names{k}, 'shape')
      own.shape = header_text(header, label);
    else
      own.(names{k}) = header_number(header, label, true);
    end
  end
  for name = fieldnames(params)'
    if ~isfield(own, name{1})
      own.(name{1}) = params.(name{1});
    end
  end
  params = own;
end

function [x_values, pages, x_units, data_type] = data_of(header)
  % The x axis, the pages' values (a column each: real, imaginary) and
  % the x units, of a simple table or of NTUPLES.
  data_type = header_text(header, 'DATATYPE');
  if ~isempty(record_of(header, 'NTUPLES'))
    [x_values, pages, x_units] = ntuples_data(header);
    return;
  end
  table = [record_of(header, 'XYDATA'), record_of(header, 'XYPOINTS'), ...
           record_of(header, 'PEAKTABLE')];
  if isempty(table)
    fail(header, header.records(end).line, 'no ##XYDATA=, ##XYPOINTS= or ##PEAK TABLE=');
  end
  table = table(1);
  record = header.records(table);
  x_units = header_text(header, 'XUNITS');
  x_factor = header_number(header, 'XFACTOR', false, 1);
  y_factor = header_number(header, 'YFACTOR', false, 1);
  form = upper(regexprep(record.value, '\s', ''));
  pages.line = record.line;
  if strcmp(form, '(X++(Y..Y))')
    y = velkora.jcamp.table_values(record.more, record.line + 1, false, header.file, header.caller);
    count = header_number(header, 'NPOINTS', true);
    x_values = evenly_spaced(header, record, numel(y), count, header_number(header, 'FIRSTX', true), ...
                             header_number(header, 'LASTX', true));
    pages.values = y * y_factor;
  elseif strcmp(form, '(XY..XY)')
    [x_values, y] = velkora.jcamp.table_values(record.more, record.line + 1, true, header.file, ...
                                       header.caller);
    x_values = x_values * x_factor;
    pages.values = y * y_factor;
  else
    fail(header, record.line, sprintf('the table form %s is not (X++(Y..Y)) or (XY..XY)', ...
         record.value));
  end
end

function [x_values, pages, x_units] = ntuples_data(header)
  % NTUPLES: the columns of ##SYMBOL=, ##UNITS=, ##FIRST=, ##LAST=,
  % ##FACTOR=, ##VAR_DIM= by symbol, then each ##PAGE='s data table.
  symbols = upper(ntuple_list(header, 'SYMBOL', true));
  x_at = find(strcmp(symbols, 'X'), 1);
  if isempty(x_at)
    fail(header, header.records(record_of(header, 'SYMBOL')).line, 'no symbol X');
  end
  units = ntuple_list(header, 'UNITS', true);
  factors = ntuple_numbers(header, 'FACTOR', numel(symbols), 1);
  firsts = ntuple_numbers(header, 'FIRST', numel(symbols), NaN);
  lasts = ntuple_numbers(header, 'LAST', numel(symbols), NaN);
  dims = ntuple_numbers(header, 'VARDIM', numel(symbols), NaN);
  names = upper(ntuple_list(header, 'VARNAME', false));
  x_units = '';
  if numel(units) >= x_at
    x_units = units{x_at};
  end
  tables = record_of(header, 'DATATABLE');
  if isempty(tables)
    fail(header, header.records(end).line, 'NTUPLES without a ##DATA TABLE=');
  end
  real_values = [];
  imaginary_values = [];
  x_values = [];
  pages.line = header.records(tables(1)).line;
  for k = tables
    record = header.records(k);
    form = upper(regexprep(record.value, '\s', ''));
    spread = regexp(form, '^\(X\+\+\((\w+)\.\.(\w+)\)\)', 'tokens', 'once');
    paired = regexp(form, '^\(X(\w+)\.\.X(\w+)\)', 'tokens', 'once');
    if ~isempty(spread)
      symbol = spread{1};
    elseif ~isempty(paired)
      symbol = paired{1};
    else
      fail(header, record.line, sprintf('the table form %s is not (X++(R..R)) or (XR..XR)', ...
           record.value));
    end
    at = find(strcmp(symbols, symbol), 1);
    if isempty(at)
      fail(header, record.line, sprintf('the symbol %s is not in ##SYMBOL=', symbol));
    end
    if ~isempty(spread)
      y = velkora.jcamp.table_values(record.more, record.line + 1, false, header.file, header.caller);
      count = page_points(header, k, dims(at));
      page_x = evenly_spaced(header, record, numel(y), count, firsts(x_at), lasts(x_at));
    else
      [page_x, y] = velkora.jcamp.table_values(record.more, record.line + 1, true, header.file, ...
                                       header.caller);
      page_x = page_x * factors(x_at);
    end
    y = y * factors(at);
    if isempty(x_values)
      x_values = page_x;
    elseif numel(page_x) ~= numel(x_values)
      fail(header, record.line, 'the pages differ in length');
    end
    is_imaginary = strcmp(symbol, 'I') || (numel(names) >= at && ...
                   ~isempty(strfind(names{at}, 'IMAG')));
    if is_imaginary && isempty(imaginary_values)
      imaginary_values = y;
    elseif ~is_imaginary && isempty(real_values)
      real_values = y;
    end
  end
  if isempty(real_values)
    fail(header, pages.line, 'no page of real values');
  end
  pages.values = real_values;
  if ~isempty(imaginary_values)
    pages.values = [real_values, imaginary_values];
  end
end

function count = page_points(header, table, dim)
  % A page's ##NPOINTS= (between its ##PAGE= and its table), else VAR_DIM.
  count = dim;
  for k = table - 1:-1:1
    label = header.records(k).label;
    if strcmp(label, 'NPOINTS')
      count = header_number_at(header, k);
      return;
    elseif strcmp(label, 'PAGE') || strcmp(label, 'DATATABLE')
      return;
    end
  end
end

function x_values = evenly_spaced(header, record, got, count, first, last)
  if isnan(count) || isnan(first) || isnan(last)
    fail(header, record.line, 'the number of points, the first or the last x is missing');
  end
  if got ~= count
    fail(header, record.line, sprintf('the table holds %d values for %d points', got, count));
  end
  if count == 1
    x_values = first;
  else
    x_values = first + (0:count - 1)' * ((last - first) / (count - 1));
    x_values(end) = last;
  end
end

function list = ntuple_list(header, label, needed)
  at = record_of(header, label);
  list = {};
  if isempty(at)
    if needed
      fail(header, header.records(record_of(header, 'NTUPLES')).line, ...
           sprintf('NTUPLES without ##%s=', label));
    end
    return;
  end
  record = header.records(at(1));
  list = strtrim(strsplit([record.value, strjoin(record.more', '')], ','));
end

function numbers = ntuple_numbers(header, label, count, default)
  numbers = repmat(default, 1, count);
  at = record_of(header, label);
  if isempty(at)
    return;
  end
  list = ntuple_list(header, label, false);
  for k = 1:min(count, numel(list))
    if ~isempty(list{k})
      value = str2double(list{k});
      if isnan(value)
        fail(header, header.records(at(1)).line, sprintf('''%s'' is not a number', list{k}));
      end
      numbers(k) = value;
    end
  end
end

function at = record_of(header, label)
  at = find(strcmp({header.records.label}, label));
end

function text = header_text(header, label)
  % The value, its lines joined: a line starting with a blank goes on the
  % line before, any other after a line break.
  text = '';
  at = record_of(header, label);
  if isempty(at)
    return;
  end
  record = header.records(at(1));
  text = record.value;
  for k = 1:numel(record.more)
    line = regexprep(record.more{k}, '\s+$', '');
    if isempty(line)
      continue;
    end
    if line(1) == ' '
      text = [text, line]; %#ok<AGROW>
    else
      text = [text, sprintf('\n'), line]; %#ok<AGROW>
    end
  end
end

function value = header_number(header, label, needed, default)
  at = record_of(header, label);
  if isempty(at)
    if needed
      fail(header, header.records(end).line, sprintf('no ##%s=', label));
    end
    value = default;
    return;
  end
  value = header_number_at(header, at(1));
end

function value = header_number_at(header, at)
  % A number too long for one line goes on over the next ones.
  record = header.records(at);
  text = [record.value, strjoin(strtrim(record.more(:)'), '')];
  value = str2double(text);
  if ~(isreal(value) && isfinite(value))
    fail(header, record.line, sprintf('''%s'' is not a finite number', text));
  end
end

function value = own_number(header, label, default)
  value = header_number(header, label, false, default);
end

function fail(header, line, why)
  error('velkora:cannotRead', '%s: %s, line %d: %s', header.caller, header.file, line, why);
end
