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
%     ##$EVENTS=        of a sequence's measurement (velkora_sequence): its
%                       table, rows 'code duration_us phase' separated by
%                       commas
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
%   literally, whatever it holds ($, quotes, brackets, * and ?, a
%   leading ~), in MATLAB as in Octave. A file replaced keeps its
%   permissions (a private file stays private), and its owner and group
%   where the system has them and lets you set them; a new file gets the
%   permissions your umask gives. Writing to a symbolic link replaces the
%   file it names, whole, and the link stays.
%
%   Errors: velkora:badEvents (a measurement's events that are no table
%   RunSequence plays), velkora:badParameter (x is neither a measurement nor a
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
  velkora.check.required_inputs(nargin, {'x', 'a measurement or a spectrum'; ...
                                          'file', 'the name of the file to write'}, caller);
  is_measurement = isstruct(x) && isscalar(x) && isfield(x, 'fid');
  if is_measurement
    x = velkora.check.measurement(x, caller);
    if ~all(isfinite(x.fid))
      error('velkora:badParameter', '%s: the FID holds NaN or Inf, which JCAMP-DX cannot hold', ...
            caller);
    end
    default_title = 'velkora FID';
  else
    x = velkora.check.processed_spectrum(x, caller, 8);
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
    own = {'SW_KHZ', velkora.jcamp.field_value(x, 'sw_khz'); 'STATUS', velkora.jcamp.field_value(x, 'status'); ...
           'SATURATED', velkora.jcamp.field_value(x, 'saturated')};
    % A sequence's table of events (velkora_sequence), rows of exact numbers.
    if isfield(x, 'events')
      own(end + 1, :) = {'EVENTS', velkora.jcamp.events_text(velkora.check.events(x.events, caller))};
    end
    sf_mhz = velkora.jcamp.sf_to_write(x.params, caller);
    text = [velkora.jcamp.header_text(x, options, 'NMR FID', sf_mhz, own, caller), ...
            velkora.jcamp.fid_pages(x)];
  else
    ppm_of_sf = x.ppm(1) - x.f_hz(1) / x.sf_mhz;
    own = {'PHASE0_DEG', x.phase0_deg; 'PHASE1_DEG', x.phase1_deg; 'LB_HZ', x.lb_hz; ...
           'NOISE_RMS', x.noise_rms; 'PPM_OF_SF', ppm_of_sf};
    if isnan(x.noise_rms)
      own(4, :) = [];
    end
    text = [velkora.jcamp.header_text(x, options, 'NMR SPECTRUM', x.sf_mhz, own, caller), ...
            velkora.jcamp.frequency_pages(x)];
  end
  velkora.file.write_whole_file(file, text, caller);
end
