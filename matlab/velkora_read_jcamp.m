function x = velkora_read_jcamp(file, varargin)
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
%   the twelve params, sw_khz and the record (##$TOTAL_SCANS= is scans).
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
  file = checked_file_name(file, caller, 'fid.jdx');
  options = read_options(varargin, struct('Block', []), caller);
  choice = checked_block(options.Block, caller);
  [handle, reason] = fopen(file, 'r');
  if handle < 0
    error('velkora:cannotRead', '%s: cannot open %s: %s', caller, file, reason);
  end
  bytes = fread(handle, Inf, '*uint8');
  fclose(handle);
  try
    blocks = velkora.jcamp.blocks(bytes, file, caller);
    block = velkora.jcamp.nmr_block(blocks, choice);
    data = velkora.jcamp.nmr_data(block);
    [unit, seconds] = velkora.jcamp.axis_unit(data.x_units);
    is_fid = ~isempty(strfind(upper(block.data_type), 'FID')) || strcmp(unit, 'S');
    if is_fid && ~strcmp(unit, 'S')
      velkora.jcamp.fail(block, data.line, sprintf('an FID''s x must be in seconds, not %s', ...
                         data.x_units));
    elseif ~is_fid && ~any(strcmp(unit, {'HZ', 'PPM'}))
      velkora.jcamp.fail(block, data.line, sprintf('a spectrum''s x must be in Hz or ppm, not %s', ...
                         data.x_units));
    end
    if is_fid
      x = velkora.jcamp.measurement(block, data, seconds);
      return;
    end
    x = velkora.jcamp.spectrum(block, data, unit);
    x.peak_table = velkora.jcamp.peak_table(blocks);
    x.assignments = velkora.jcamp.assignments(blocks);
  catch err
    if strncmp(err.identifier, 'velkora:', 8)
      rethrow(err);
    end
    % Whatever else a broken file sets off is a file that cannot be read.
    error('velkora:cannotRead', '%s: %s cannot be read: %s', caller, file, err.message);
  end
  if isempty(x.noise_rms)
    x.noise_rms = quiet_noise_rms(x.spectrum);
  end
end

function choice = checked_block(value, caller)
  % A BLOCK_ID (a text) or a block's place (a whole number from 1).
  if isa(value, 'string') && isscalar(value)
    value = char(value);
  end
  choice = value;
  if isempty(value) && isnumeric(value)
    return;
  end
  if ischar(value) && size(value, 1) == 1 && ~isempty(strtrim(value))
    return;
  end
  if isnumeric(value) && isscalar(value) && isreal(value) && value >= 1 && value == round(value)
    choice = double(value);
    return;
  end
  error('velkora:badParameter', ['%s: option Block must be a block''s ##BLOCK_ID= (a text) ' ...
        'or its place in the file (a whole number from 1)'], caller);
end
