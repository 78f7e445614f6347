function x = velkora_read_jcamp(file, varargin)
%VELKORA_READ_JCAMP Read a JCAMP-DX file of an NMR FID or spectrum as a measurement or a spectrum.
%   m = velkora_read_jcamp(file)
%   s = velkora_read_jcamp(file)
%   s = velkora_read_jcamp(file, 'Block', id)
%
%   Reads a file that velkora_write_jcamp wrote, or one of another
%   program in JCAMP-DX 4.24, 5.01 or 6.00:
%     - a compound file (##DATA TYPE= LINK, ##BLOCKS=), as most
%       spectrometer software writes: every block is read, and the first
%       that holds an NMR spectrum or FID is returned; its structure,
%       peak table and peak assignments blocks beside it;
%     - one data table (##XYDATA= (X++(Y..Y)), ##XYPOINTS= or ##PEAK
%       TABLE= (XY..XY)), or the pages of ##NTUPLES= NMR FID or NMR
%       SPECTRUM (the real page R and, when there is one, the imaginary
%       page I, each (X++(R..R)) or (XR..XR));
%     - numbers in AFFN or compressed (ASDF: PAC, SQZ, DIF with its Y
%       check, DUP), each times its factor, a table on one line or many;
%     - x in seconds (an FID; also ms or us), in Hz or in ppm (a
%       spectrum), in every form writers give the unit ('HZ', 'Hz',
%       'x (HZ)', ...), with ##.OBSERVE FREQUENCY, the spectrometer
%       frequency in MHz, which the file must give;
%     - any bytes: a text label's Latin-1 or other 8-bit characters are
%       kept (as UTF-8 where they are, else as Latin-1).
%
%   The axis of a spectrum comes from the standard labels alone: FIRSTX,
%   LASTX and NPOINTS (an NTUPLES page's FIRST, LAST and VAR_DIM) in the
%   unit of XUNITS (UNITS), Hz divided by the observe frequency, and
%   ##.SHIFT REFERENCE= (type, compound, point, ppm) when given. A private
%   '$' label never moves it: another program's ##$OFFSET= (its first
%   point's ppm) that disagrees by more than a point, or a shift reference
%   that moves the other labels' axis, is named in a warning
%   velkora:inconsistentFile.
%
%   Another program's real and imaginary pages come back as that program
%   showed them: phased by its ##.PHASE0= and ##.PHASE1= (degrees; at
%   point k = 0 ... n-1 in the file's order PHASE0 + PHASE1*(n-1-k)/(n-1),
%   the absorption real*cos - imaginary*sin), each value beside its own
%   frequency, f_hz ascending, and the imaginary part of the sign
%   velkora_process gives a line's dispersion (writers differ: the sign
%   whose transform back is a forward FID is taken), so that
%   real(s.spectrum) is the absorption and velkora_lines sees the FID run
%   forward. phase0_deg and phase1_deg hold those phases in
%   velkora_process's terms, so that velkora_lines undoes them and
%   velkora_write_jcamp keeps them.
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
%   not hold (velkora_lines fits one again, see its help). Then:
%     peak_table   the file's own peak table (a block of ##DATA TYPE= ...
%                  PEAK TABLE) as it says: position, height and width
%                  (NaN without one) as columns, units 'ppm' or 'Hz'
%                  (0-by-1 columns when it has none)
%     assignments  the file's peak assignments, each entry '(x, y, <..>)'
%                  as written, a cell column (0-by-1 when it has none)
%
%   From a file of velkora_write_jcamp everything comes back: fid bit for
%   bit (counts), a spectrum to a hundred-billionth of its largest value,
%   the twelve params, sw_khz and the record (##$TOTAL_SCANS= is scans),
%   and a sequence's table of events as events (##$EVENTS=).
%   From another program's file:
%     params   SF (##.OBSERVE FREQUENCY) and num_points; an FID also SW
%              (kHz) and pulse_time and trans_time 0 (unknown: its
%              automatic phase then has no first order)
%     noise_rms  as a spectroscopist reads it off a region free of
%              signal: the rms of the real part over the spectrum's
%              quietest stretches, a straight baseline taken out of each
%              (velkora_lines and velkora_process take 'NoiseRegion' for
%              a region of your choice)
%     started  ##LONGDATE as 'yyyy-mm-ddTHH:MM:SS' (as written when it
%              has another form)
%     and [] or '' for what the file does not say (scans, cycle, ...).
%   A text value going on over more lines is joined: a line starting with
%   a blank goes on the same line, any other after a line break; blanks at
%   a text's ends are not kept (a note that began or ended with blanks
%   comes back without them). A number going on over more lines is
%   joined whole.
%
%   Options (name-value pairs, names in any case):
%     'Block'  the block of a compound file to read: its ##BLOCK_ID= (a
%              text) or its place among the file's blocks (1, 2, ...);
%              default the first that holds an NMR spectrum or FID
%
%   What the file's own checks catch is refused, never returned with
%   other numbers: the x that starts each data line, FIRSTY, each page's
%   FIRST and LAST, DELTAX, NPOINTS and VAR_DIM against the data, the
%   pages declared, the DIF Y check, ##$NUM_POINTS= against the data,
%   ##BLOCKS= against the blocks. Every value returned is finite. The work
%   is bounded: a page of more than 2^24 points, a DUP count or a table
%   beyond its declared size, a number of more than 40 characters are
%   refused before anything of that size is made.
%
%   Errors: velkora:badParameter (file is not a name, a bad option, a
%   Block the file does not hold), velkora:cannotRead (the file cannot
%   be opened, is binary, breaks the format or holds no NMR FID or
%   spectrum that can be read; the message names the line, and what a
%   file holds when it is not NMR: 'INFRARED SPECTRUM is not NMR'). No
%   other error comes out of it, whatever the file holds.
%
%   Example:
%     velkora_write_jcamp(velkora_measure(), 'fid.jdx');
%     m = velkora_read_jcamp('fid.jdx');
%     L = velkora_lines(velkora_process(m));
%     s = velkora_read_jcamp('compound.jdx', 'Block', '4');
%     disp([s.peak_table.position, s.peak_table.height]);
%
%   See also velkora_write_jcamp, velkora_process, velkora_lines, velkora_plot.

  caller = 'velkora_read_jcamp';
  velkora.check.required_inputs(nargin, {'file', 'the name of a JCAMP-DX file'}, caller);
  file = velkora.check.file_name(file, caller, 'fid.jdx');
  options = velkora.check.options(varargin, struct('Block', []), caller);
  choice = velkora.check.block_choice(options.Block, caller);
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
    [is_fid, unit, seconds] = velkora.jcamp.data_kind(block, data);
    if is_fid
      x = velkora.jcamp.measurement(block, data, seconds);
      return;
    end
    x = velkora.jcamp.nmr_spectrum(block, data, unit);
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
    x.noise_rms = velkora.spectrum.quiet_noise_rms(x.spectrum);
  end
end
