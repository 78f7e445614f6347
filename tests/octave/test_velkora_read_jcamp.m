% velkora_read_jcamp: our own files come back whole (the FID bit for bit,
% the record, a spectrum to 1e-9 of its largest value, the same lines);
% files that convert-to-jcamp, a writer we did not write (tests/jcamp),
% makes in every form come back as the truth they were given; what is
% read is processed, listed and plotted; a file that breaks the format is
% refused, naming its line.
%
%   octave-cli test_velkora_read_jcamp.m <module folder> <jcamp folder>
1;

% Writes files with convert-to-jcamp: one job a struct (see write_jcamp.mjs).
function write_foreign(jcamp_folder, jobs)
  json = [tempname() '.json'];
  handle = fopen(json, 'w');
  fwrite(handle, jsonencode(jobs));
  fclose(handle);
  [status, output] = system(sprintf('node %s %s', fullfile(jcamp_folder, 'write_jcamp.mjs'), json));
  delete(json);
  if status ~= 0
    error('convert-to-jcamp failed: %s', output);
  end
end

% The identifier and message velkora_read_jcamp raises for file.
function [identifier, message] = read_error(file)
  identifier = '';
  message = '';
  try
    velkora_read_jcamp(file);
  catch err
    identifier = err.identifier;
    message = err.message;
  end
end

% A value as a short text, for the messages.
function text = disp_value(value)
  if ischar(value)
    text = ['''' value ''''];
  elseif isnumeric(value)
    text = mat2str(value);
  else
    text = class(value);
  end
end

function write_text(file, text)
  handle = fopen(file, 'w');
  fwrite(handle, text);
  fclose(handle);
end

global FAILURES
FAILURES = {};
addpath(fullfile(fileparts(mfilename('fullpath')), 'support'));
arguments = argv();
addpath(arguments{1});
jcamp_folder = arguments{2};
folder = tempname();
mkdir(folder);
setenv('VELKORA_SIM_SPEEDUP', '1e6');
setenv('VELKORA_SIM_SEED', '31');
setenv('VELKORA_SIM_RESONANCE_MHZ', '21.3042:1:30,21.2991:0.3:10');
setenv('VELKORA_SIM_DC_COUNTS', '400,-250');

%% Our files: a cycled measurement with its note (longer than a line: it
%% goes on over the next lines of the file), and a spectrum of it.
m = velkora_measure(struct('num_points', 2048, 'num_scans', 2, 'SF', 21.3), 'Quiet', true, ...
                    'Cycle', 4, 'Note', strtrim(repmat('water, 5 mm; probe B ', 1, 6)));
velkora_write_jcamp(m, fullfile(folder, 'ours_fid.jdx'));
back = velkora_read_jcamp(fullfile(folder, 'ours_fid.jdx'));
check(isequal(back.fid, m.fid), 'our FID does not come back bit for bit');
check(isequal(back.params, m.params), 'params back differ');
same = {'sw_khz', 'acq_time_ms', 'status', 'scans', 'cycle', 'wait_s', 'note', 'started', ...
        'driver', 'toolbox', 't', 'f_hz', 'spectrum', 'saturated'};
for name = same
  check(isequal(back.(name{1}), m.(name{1})), 'our FID: %s back differs', name{1});
end
check(isequal(fieldnames(back), fieldnames(m)), 'fields back: %s', strjoin(fieldnames(back)', ' '));
check(back.scans == 8 && back.cycle == 4, 'scans %g, cycle %g', back.scans, back.cycle);
% Processing what was read gives the same lines.
s = velkora_process(m, 'ZeroFill', 8192, 'Reference', [4200 4.7]);
lines_written = velkora_lines(s);
lines_back = velkora_lines(velkora_process(back, 'ZeroFill', 8192, 'Reference', [4200 4.7]));
check(isequal(lines_back, lines_written), 'the lines of the FID read back differ');

% A FID that is not whole comes back within 1e-9 of its largest value.
odd = m;
odd.fid = m.fid * (pi / 7) + 0.123456789;
velkora_write_jcamp(odd, fullfile(folder, 'odd_fid.jdx'));
odd_back = velkora_read_jcamp(fullfile(folder, 'odd_fid.jdx'));
largest = max(abs([real(odd.fid); imag(odd.fid)]));
check(max(abs(odd_back.fid - odd.fid)) <= 1e-9 * largest, 'a non-whole FID is off by %g of its largest', ...
      max(abs(odd_back.fid - odd.fid)) / largest);

% The spectrum: values within 1e-9 of the largest, the axes, the record.
velkora_write_jcamp(s, fullfile(folder, 'ours_spectrum.jdx'));
t = velkora_read_jcamp(fullfile(folder, 'ours_spectrum.jdx'));
largest = max(abs([real(s.spectrum); imag(s.spectrum)]));
check(max(abs(t.spectrum - s.spectrum)) <= 1e-9 * largest, 'our spectrum is off by %g of its largest', ...
      max(abs(t.spectrum - s.spectrum)) / largest);
check(max(abs(t.f_hz - s.f_hz)) < 1e-6 && max(abs(t.ppm - s.ppm)) < 1e-9, ...
      'our spectrum''s axes are off by %g Hz, %g ppm', max(abs(t.f_hz - s.f_hz)), ...
      max(abs(t.ppm - s.ppm)));
% All but the fit of the FID (dc and model), which the file does not hold;
% and, after them, the file's own peak table and assignments: none here.
check(isequal(fieldnames(t), [fieldnames(rmfield(s, {'dc', 'model'})); {'peak_table'; 'assignments'}]), ...
      'spectrum fields back: %s', strjoin(fieldnames(t)', ' '));
check(isempty(t.peak_table.position) && isempty(t.assignments), 'our spectrum holds a peak table');
for name = {'phase0_deg', 'phase1_deg', 'lb_hz', 'sf_mhz', 'noise_rms', 'params', 'started', ...
            'driver', 'scans', 'cycle', 'wait_s', 'note', 'toolbox'}
  check(isequal(t.(name{1}), s.(name{1})), 'our spectrum: %s back differs', name{1});
end
% A spectrum read back holds no model: velkora_lines fits one again to
% the spectrum taken back to its FID. The data are the same to 12 digits,
% so the lines are those of the spectrum written, far inside their
% standard errors: offsets within 1e-6 Hz; widths, amplitudes and
% integrals within a tenth of theirs; heights and SNR within 1e-6. So
% however the spectrum was made: predicted back over more than a sample
% (without zero-filling the predicted samples wrap onto the FID's last),
% not predicted, broadened, phased by hand (a first order that starts the
% time axis after the first sample), and with no first order (only the
% first point counted half).
processings = {
  % how, the options of velkora_process
  'zero-filled', {'ZeroFill', 8192, 'Reference', [4200 4.7]};
  'not zero-filled', {};
  'not predicted', {'ZeroFill', 8192, 'BackPrediction', false};
  'broadened', {'ZeroFill', 4096, 'LineBroadening', 3};
  'phased by hand', {'ZeroFill', 4096, 'LineBroadening', 1, 'Phase', [30 -200]};
  'no first order', {'Phase', [10 0]}};
for k = 1:rows(processings)
  processed = velkora_process(m, processings{k, 2}{:});
  velkora_write_jcamp(processed, fullfile(folder, 'processed.jdx'));
  written = velkora_lines(processed);
  read = velkora_lines(velkora_read_jcamp(fullfile(folder, 'processed.jdx')));
  label = processings{k, 1};
  if ~(numel(written) == 2 && numel(read) == numel(written))
    note_failure('%s: %d lines read back for %d', label, numel(read), numel(written));
    continue;
  end
  apart = @(name) max(abs([read.(name)] - [written.(name)]));
  in_errors = @(name, sd) max(abs([read.(name)] - [written.(name)]) ./ [written.(sd)]);
  check(apart('offset_hz') < 1e-6 && in_errors('fwhm_hz', 'fwhm_sd_hz') < 0.1 && ...
        in_errors('amplitude', 'amplitude_sd') < 0.1 && ...
        in_errors('integral', 'integral_sd') < 0.1 && ...
        max(abs([read.height] ./ [written.height] - 1)) < 1e-6 && ...
        max(abs([read.snr] ./ [written.snr] - 1)) < 1e-6, ['%s: the lines read back are off ' ...
        'by %.2g Hz, and %.2g, %.2g, %.2g of the standard errors of width, amplitude, integral'], ...
        label, apart('offset_hz'), in_errors('fwhm_hz', 'fwhm_sd_hz'), ...
        in_errors('amplitude', 'amplitude_sd'), in_errors('integral', 'integral_sd'));
end

%% Files of another program, in every form, against the truth they were given.
% A FID: one line at +1200 Hz (T2 20 ms) of 10000, a seeded noise of 30,
% sampled every 100 us, its last 200 points 0 (runs for DUP).
randn('state', 4);
n = 1024;
time_s = (0:n - 1)' * 1e-4;
fid = 1e4 * exp(-time_s / 0.02 + 2i * pi * 1200 * time_s) + 30 * complex(randn(n, 1), randn(n, 1));
fid(end - 199:end) = 0;
% A spectrum at SF 400.13 MHz from 400 to 4400 Hz, a line of 1000 at 4.7
% ppm (1880.611 Hz), 6 Hz wide at half height, and a seeded noise of 2.
sf = 400.13;
x_hz = linspace(400, 4400, 2048)';
half_width = 3;
detuning = (x_hz - 4.7 * sf) / half_width;
spectrum = 1000 * complex(1, -detuning) ./ (1 + detuning .^ 2) + 2 * complex(randn(2048, 1), ...
                                                                          randn(2048, 1));
job = @(varargin) struct('writer', 'xy', 'file', '', 'encoding', '', 'dataType', '', ...
                         'xUnits', '', 'sf', sf, 'x', [], 'y', [], varargin{:});
foreign = {
  % name, job, what comes back
  'affn.jdx', job('encoding', 'FIX', 'dataType', 'NMR SPECTRUM', 'xUnits', 'HZ', 'x', x_hz, ...
                  'y', real(spectrum)), 'spectrum';
  'sqz_ppm.jdx', job('encoding', 'SQZ', 'dataType', 'NMR SPECTRUM', 'xUnits', 'PPM', ...
                     'x', flipud(x_hz / sf), 'y', flipud(real(spectrum))), 'spectrum';
  'dif.jdx', job('encoding', 'DIF', 'dataType', 'NMR SPECTRUM', 'xUnits', 'HZ', 'x', x_hz, ...
                 'y', real(spectrum)), 'spectrum';
  'difdup_fid.jdx', job('encoding', 'DIFDUP', 'dataType', 'NMR FID', 'xUnits', 'SECONDS', ...
                        'sf', 400.13, 'x', time_s, 'y', real(fid)), 'real fid';
  'pairs.jdx', job('encoding', '', 'dataType', 'NMR SPECTRUM', 'xUnits', 'HZ', 'x', x_hz, ...
                   'y', real(spectrum)), 'spectrum';
  'ntuples_fid.jdx', struct('writer', 'ntuples', 'file', '', 'isFid', true, 'xUnits', 's', ...
                            'sf', sf, 'x', time_s, 're', real(fid), 'im', imag(fid)), 'fid';
  'ntuples_spectrum.jdx', struct('writer', 'ntuples', 'file', '', 'isFid', false, ...
                                 'xUnits', 'Hz', 'sf', sf, 'x', flipud(x_hz / sf), ...
                                 're', flipud(real(spectrum)), 'im', flipud(imag(spectrum))), ...
                                 'complex spectrum'};
jobs = {};
for k = 1:rows(foreign)
  foreign{k, 2}.file = fullfile(folder, foreign{k, 1});
  jobs{k} = foreign{k, 2};
end
write_foreign(jcamp_folder, jobs);
first_lines = cellfun(@(name) fileread(fullfile(folder, name)), foreign(:, 1), 'UniformOutput', false);
check(any(~cellfun('isempty', regexp(first_lines, '##JCAMP-DX=4.24'))) && ...
      any(~cellfun('isempty', regexp(first_lines, '##JCAMP-DX=6.00'))), ...
      'the files are not of JCAMP-DX 4.24 and 6.00');
check(~isempty(regexp(first_lines{4}, '\n\d+[@A-Ia-i]\d*[%J-Rj-r].*[S-Zs]', 'once')), ...
      'the DIFDUP file holds no DUP');
for k = 1:rows(foreign)
  name = foreign{k, 1};
  try
    lastwarn('');
    got = velkora_read_jcamp(fullfile(folder, name));
    [warned, warned_id] = lastwarn();
  catch err
    note_failure('%s: %s', name, err.message);
    continue;
  end
  switch foreign{k, 3}
    case {'fid', 'real fid'}
      expected = fid;
      if strcmp(foreign{k, 3}, 'real fid')
        expected = real(fid);
      end
      check(isfield(got, 'fid') && numel(got.fid) == n, '%s: not an FID of %d points', name, n);
      if isfield(got, 'fid') && numel(got.fid) == n
        check(max(abs(got.fid - expected)) <= 1e-8 * max(abs(expected)), '%s: FID off by %g', ...
              name, max(abs(got.fid - expected)));
        check(abs(got.sw_khz - 10) < 1e-9 && got.params.SF == sf, '%s: width %.15g kHz, SF %.15g', ...
              name, got.sw_khz, got.params.SF);
      end
    otherwise
      expected = real(spectrum);
      if strcmp(foreign{k, 3}, 'complex spectrum')
        expected = spectrum;
      end
      check(isfield(got, 'ppm') && numel(got.spectrum) == 2048, '%s: not a spectrum of 2048 points', ...
            name);
      if isfield(got, 'ppm') && numel(got.spectrum) == 2048
        check(max(abs(got.spectrum - expected)) <= 1e-8 * max(abs(expected)), ...
              '%s: spectrum off by %g', name, max(abs(got.spectrum - expected)));
        if strcmp(foreign{k, 3}, 'complex spectrum')
          % Its writer gives the first point's ppm only in the private
          % ##$OFFSET=; its standard labels put the axis elsewhere (Hz
          % from the last point, and a shift reference of 400 ppm at the
          % first): they are used, evenly spaced as written, and the
          % disagreement is named.
          check(strcmp(warned_id, 'velkora:inconsistentFile') && ~isempty(strfind(warned, '$OFFSET')), ...
                '%s: no warning of the private offset: "%s" %s', name, warned_id, warned);
          step = (x_hz(end) - x_hz(1)) / 2047;
          check(max(abs(diff(got.f_hz) - step)) < 1e-6 && abs(got.ppm(end) - 400) < 1e-9 && ...
                max(abs(got.f_hz - got.ppm * sf)) < 1e-6, '%s: axis %.10g ... %.10g ppm', name, ...
                got.ppm(1), got.ppm(end));
        else
          check(max(abs(got.ppm - x_hz / sf)) < 1e-9 && max(abs(got.f_hz - x_hz)) < 1e-6 && ...
                got.sf_mhz == sf, '%s: axes off by %g ppm', name, max(abs(got.ppm - x_hz / sf)));
          check(isempty(warned_id), '%s: warned %s', name, warned);
        end
      end
  end
end

%% What is read is processed, listed and plotted like a measurement.
m_foreign = velkora_read_jcamp(fullfile(folder, 'ntuples_fid.jdx'));
s_foreign = velkora_process(m_foreign);
found = velkora_lines(s_foreign);
check(~isempty(found) && abs(found(1).offset_hz - 1200) < 1, 'the foreign FID''s line at %s Hz', ...
      mat2str([found.offset_hz], 6));
% A foreign spectrum's line, from a model fitted to the whole window
% taken back (the file says nothing of phases or zero-filling): one line,
% at 4.7 ppm and 6 Hz wide, of the area pi/2*1000*6 (a Lorentzian's height
% times its width times pi/2), each within 3 standard errors; the noise
% behind its SNR 2 within 10 %. So from the real part alone (the causal
% FID's imaginary part restored), its ppm axis descending in the file.
% The line lies where the file's standard axis puts 4.7 ppm of the truth.
warning('off', 'velkora:inconsistentFile');
for name = {'ntuples_spectrum.jdx', 'affn.jdx', 'sqz_ppm.jdx'}
  read = velkora_read_jcamp(fullfile(folder, name{1}));
  line_ppm = 4.7 + read.ppm(end) - x_hz(end) / sf;
  found = velkora_lines(read);
  if numel(found) ~= 1
    note_failure('%s: lines at %s ppm', name{1}, mat2str([found.ppm], 6));
    continue;
  end
  check(abs(found.ppm - line_ppm) * sf < 3 * found.offset_sd_hz && ...
        abs(found.fwhm_hz - 6) < 3 * found.fwhm_sd_hz && ...
        abs(found.integral - 3000 * pi) < 3 * found.integral_sd && ...
        abs(found.height / (2 * found.snr) / 2 - 1) < 0.1, ['%s: line at %.5f ppm +- %.2g Hz, ' ...
        '%.3f +- %.2g Hz wide, of area %.1f +- %.2g, noise %.3g'], name{1}, found.ppm, ...
        found.offset_sd_hz, found.fwhm_hz, found.fwhm_sd_hz, found.integral, found.integral_sd, ...
        found.height / (2 * found.snr));
end
warning('on', 'velkora:inconsistentFile');
spectrum_read = velkora_read_jcamp(fullfile(folder, 'ntuples_spectrum.jdx'));
for picture = {{m_foreign, 'fid.png'}, {s_foreign, 'processed.png'}, {spectrum_read, 'spectrum.png'}}
  target = fullfile(folder, picture{1}{2});
  try
    velkora_plot(picture{1}{1}, target);
    check(exist(target, 'file') == 2, 'velkora_plot wrote no %s', picture{1}{2});
  catch err
    note_failure('velkora_plot of %s: %s', picture{1}{2}, err.message);
  end
end

%% Files in the forms other programs write (tests/data/jcamp, written by
%% make_jcamp_files.py from the standards, with the truths they were
%% written from in truths.json).
fixtures = fullfile(fileparts(mfilename('fullpath')), '..', 'data', 'jcamp');
truths = jsondecode(fileread(fullfile(fixtures, 'truths.json')));
fixture = @(name) fullfile(fixtures, name);

% A compound file: structure, assignments, peak table, then an NTUPLES
% spectrum stored unphased (PHASE0 35, PHASE1 60), its x in Hz falling,
% its imaginary page of the writer's sign. Back: the spectrum as phased,
% ascending, each value beside its frequency, the imaginary part the
% dispersion of a forward FID; each page was rounded to half a count of
% its factor, so the phased values are within a count.
truth = truths.compound;
lastwarn('');
s = velkora_read_jcamp(fixture('compound.jdx'));
check(isempty(lastwarn()), 'compound.jdx: warned %s', lastwarn());
check(numel(s.spectrum) == 512 && max(abs(s.f_hz - truth.f_hz)) < 1e-6 && ...
      max(abs(s.ppm - truth.ppm)) < 1e-9 && s.sf_mhz == truth.sf_mhz, ...
      'compound.jdx: axis %.6g ... %.6g ppm', s.ppm(1), s.ppm(end));
check(max(abs(real(s.spectrum) - truth.absorption)) < truth.y_factor && ...
      max(abs(imag(s.spectrum) - truth.dispersion)) < truth.y_factor, ...
      'compound.jdx: absorption off by %.3g, dispersion by %.3g (a count is %.3g)', ...
      max(abs(real(s.spectrum) - truth.absorption)), max(abs(imag(s.spectrum) - truth.dispersion)), ...
      truth.y_factor);
check(isequal(s.peak_table.position, truth.shifts_ppm) && isequal(s.peak_table.height, truth.heights) ...
      && all(isnan(s.peak_table.width)) && strcmp(s.peak_table.units, 'ppm'), ...
      'compound.jdx: peak table %s %s', mat2str([s.peak_table.position, s.peak_table.height]), ...
      s.peak_table.units);
check(isequal(s.assignments, truth.assignments), 'compound.jdx: assignments %s', ...
      strjoin(s.assignments', ' '));
% The phases kept are those applied, in velkora_process's terms: undone,
% they give the file's pages again (the imaginary of a forward FID); and
% the FID behind it runs forward: its three strongest lines where they
% were put.
sw_hz = (s.f_hz(end) - s.f_hz(1)) / 511 * 512;
undone = s.spectrum .* exp(1i * pi / 180 * (s.phase0_deg + s.phase1_deg * s.f_hz / sw_hz));
raw = complex(truth.raw_real, truth.raw_imag);
check(max(abs(undone - raw)) < 1e-9 * max(abs(raw)), 'compound.jdx: phases %g %g undone are off by %g', ...
      s.phase0_deg, s.phase1_deg, max(abs(undone - raw)));
found = velkora_lines(s);
found_ppm = sort([found(1:min(3, end)).ppm]);
check(numel(found) >= 3 && max(abs(found_ppm(:) - sort(truth.shifts_ppm))) < 0.002, ...
      'compound.jdx: lines at %s ppm', mat2str([found.ppm], 6));
% Written back and read again, the phases are kept and so is the spectrum.
velkora_write_jcamp(s, fullfile(folder, 'compound_back.jdx'));
back = velkora_read_jcamp(fullfile(folder, 'compound_back.jdx'));
check(back.phase0_deg == s.phase0_deg && back.phase1_deg == s.phase1_deg && ...
      max(abs(back.spectrum - s.spectrum)) <= 1e-9 * max(abs(s.spectrum)), ...
      'compound.jdx written back: phases %g %g for %g %g', back.phase0_deg, back.phase1_deg, ...
      s.phase0_deg, s.phase1_deg);

% Blocks picked by BLOCK_ID or by place; what is not an NMR spectrum,
% or not in the file, refused saying so.
choices = {
  % Block, error expected ('' for the spectrum), words of its message
  '4', '', '';
  4, '', '';
  "4", '', '';
  '3', 'velkora:cannotRead', 'NMR PEAK TABLE is no NMR spectrum';
  1, 'velkora:cannotRead', 'structure (JCAMP-CS) is not NMR';
  '9', 'velkora:badParameter', 'it holds 1, 2, 3, 4';
  5, 'velkora:badParameter', 'holds 4 blocks, not 5';
  0, 'velkora:badParameter', 'option Block';
  2.5, 'velkora:badParameter', 'option Block';
  {4}, 'velkora:badParameter', 'option Block'};
for k = 1:rows(choices)
  try
    picked = velkora_read_jcamp(fixture('compound.jdx'), 'Block', choices{k, 1});
    check(isempty(choices{k, 2}) && isequal(picked.spectrum, s.spectrum), ...
          'Block %s: read, %s expected', disp_value(choices{k, 1}), choices{k, 2});
  catch err
    check(strcmp(err.identifier, choices{k, 2}) && ~isempty(strfind(err.message, choices{k, 3})), ...
          'Block %s: "%s" %s', disp_value(choices{k, 1}), err.identifier, err.message);
  end
end

% The axis from the standard labels in every unit form; a private offset
% that disagrees (15.51 ppm for the first point) moves nothing and is
% named, and so is a shift reference that moves an axis in Hz from 0.
% The values come back as written, a Latin-1 owner or not.
truth = truths.units;
forms = {
  % file, words the warning holds ('' for none)
  'units_hz.jdx', '';
  'units_hz_lower.jdx', '';
  'units_x_hz.jdx', '';
  'units_ppm.jdx', '';
  'latin1_owner.jdx', '';
  'hz_offset.jdx', '##$OFFSET= 15.51 ppm';
  'units_shift_reference.jdx', '##.SHIFT REFERENCE= puts point 1 at 8.975 ppm'};
for k = 1:rows(forms)
  lastwarn('');
  got = velkora_read_jcamp(fixture(forms{k, 1}));
  [warned, warned_id] = lastwarn();
  check(max(abs(got.ppm - flipud(truth.ppm))) < 1e-9 && ...
        max(abs(got.f_hz - flipud(truth.ppm) * truth.sf_mhz)) < 1e-6 && ...
        max(abs(got.spectrum - flipud(truth.values))) <= 0.0005 + 1e-12, ...
        '%s: axis %.10g ... %.10g ppm, values off by %g', forms{k, 1}, got.ppm(1), got.ppm(end), ...
        max(abs(got.spectrum - flipud(truth.values))));
  if isempty(forms{k, 2})
    check(isempty(warned_id), '%s: warned %s', forms{k, 1}, warned);
  else
    check(strcmp(warned_id, 'velkora:inconsistentFile') && ~isempty(strfind(warned, forms{k, 2})), ...
          '%s: warning "%s" %s', forms{k, 1}, warned_id, warned);
  end
end

% A table of four points on one line.
got = velkora_read_jcamp(fixture('one_line.jdx'));
check(isequal(got.f_hz, truths.one_line.f_hz) && isequal(got.spectrum, truths.one_line.values), ...
      'one_line.jdx: %s at %s Hz', mat2str(got.spectrum'), mat2str(got.f_hz'));

% Bytes: a note's Latin-1 byte is kept (Octave holds it as UTF-8), a
% UTF-8 one as it is; a binary file and an infrared spectrum refused,
% saying what they are.
text = fileread(fullfile(folder, 'ours_fid.jdx'));
note_at = strfind(text, '##$NOTE=');
% The note goes on over lines: up to the next record.
line_end = note_at + min(strfind(text(note_at:end), [char(10) '##'])) - 1;
for note = {{char([99 97 102 233]), char([99 97 102 195 169])}, ...
            {char([99 97 102 195 169]), char([99 97 102 195 169])}}
  write_text(fullfile(folder, 'note.jdx'), [text(1:note_at - 1), '##$NOTE= ', note{1}{1}, ...
             text(line_end:end)]);
  got = velkora_read_jcamp(fullfile(folder, 'note.jdx'));
  check(strcmp(got.note, note{1}{2}) && isequal(got.fid, m.fid), 'the note %s came back as %s', ...
        mat2str(double(note{1}{1})), mat2str(double(got.note)));
end
for refused = {{'binary.jdx', 'binary file'}, {'infrared.jdx', 'INFRARED SPECTRUM is not NMR'}}
  [identifier, message] = read_error(fixture(refused{1}{1}));
  check(strcmp(identifier, 'velkora:cannotRead') && ~isempty(strfind(message, refused{1}{2})), ...
        '%s: "%s" %s', refused{1}{1}, identifier, message);
end

%% The noise of a spectrum read as a spectroscopist reads it: the rms of
%% a region free of signal. A crowded spectrum of 8192 points from 0 to
%% 10 ppm at 400 MHz, 120 lines between 0.5 and 8 ppm (their skirts
%% cover all of it), a seeded noise of 1 and a sloping baseline.
randn('state', 7);
rand('state', 7);
n_points = 8192;
sf = 400;
x_hz = linspace(4000, 0, n_points)';
crowded = 0.02 * x_hz / 100;
for k = 1:120
  centre = (0.5 + 7.5 * rand()) * sf;
  half_width = 0.5 + rand();
  crowded = crowded + 10 ^ (1 + 2 * rand()) ./ (1 + ((x_hz - centre) / half_width) .^ 2);
end
crowded = crowded + randn(n_points, 1);
lines = {'##TITLE= crowded', '##JCAMP-DX= 4.24', '##DATA TYPE= NMR SPECTRUM', ...
         '##.OBSERVE FREQUENCY= 400', '##XUNITS= HZ', '##YUNITS= ARBITRARY UNITS', ...
         '##FIRSTX= 4000', '##LASTX= 0', sprintf('##NPOINTS= %d', n_points), ...
         '##XYDATA= (X++(Y..Y))'};
for k = 1:8:n_points
  lines{end + 1} = sprintf('%.6f%s', x_hz(k), sprintf(' %.6f', crowded(k:k + 7))); %#ok<SAGROW>
end
lines{end + 1} = '##END=';
write_text(fullfile(folder, 'crowded.jdx'), strjoin(lines, "\n"));
got = velkora_read_jcamp(fullfile(folder, 'crowded.jdx'));
empty = got.ppm > 8.8 & got.ppm < 9.9;
detrended = real(got.spectrum(empty)) - polyval(polyfit(got.ppm(empty), real(got.spectrum(empty)), 1), ...
                                                 got.ppm(empty));
empty_rms = sqrt(sum(detrended .^ 2) / (sum(empty) - 2));
check(got.noise_rms > empty_rms / 1.5 && got.noise_rms < 1.5 * empty_rms && ...
      abs(got.noise_rms - 1) < 0.1, 'crowded.jdx: noise %.3g, the empty region''s %.3g, the truth 1', ...
      got.noise_rms, empty_rms);

% 'NoiseRegion' makes the noise that region's rms, and each SNR is
% against it; a region the spectrum does not hold, or no region,
% refused.
foreign = velkora_read_jcamp(fullfile(folder, 'affn.jdx'));
found = velkora_lines(foreign);
check(numel(found) == 1 && abs(found.snr - found.height / (2 * foreign.noise_rms)) < 1e-9 * found.snr, ...
      'affn.jdx: the SNR is not against the spectrum''s noise');
empty = foreign.ppm >= 8 & foreign.ppm <= 10;
detrended = real(foreign.spectrum(empty)) - polyval(polyfit(foreign.ppm(empty), ...
                                                           real(foreign.spectrum(empty)), 1), foreign.ppm(empty));
region_rms = sqrt(sum(detrended .^ 2) / (sum(empty) - 2));
found = velkora_lines(foreign, 'NoiseRegion', [10 8]);
check(numel(found) == 1 && abs(found.snr - found.height / (2 * region_rms)) < 1e-9 * found.snr, ...
      'affn.jdx: the SNR %.6g is not against the region''s noise %.6g', found.snr, region_rms);
processed = velkora_process(m, 'ZeroFill', 8192, 'Reference', [4200 4.7], ...
                            'NoiseRegion', [4.7 + (-9000 - 4200) / 21.3, 4.7 + (-5000 - 4200) / 21.3]);
empty = processed.f_hz >= -9000 & processed.f_hz <= -5000;
detrended = real(processed.spectrum(empty)) - polyval(polyfit(processed.f_hz(empty), ...
                                                               real(processed.spectrum(empty)), 1), ...
                                                       processed.f_hz(empty));
region_rms = sqrt(sum(detrended .^ 2) / (sum(empty) - 2));
found = velkora_lines(processed);
check(abs(processed.noise_rms / region_rms - 1) < 1e-6 && ...
      abs(found(1).snr - found(1).height / (2 * region_rms)) < 1e-6 * found(1).snr, ...
      'velkora_process: NoiseRegion gives noise %.6g for %.6g', processed.noise_rms, region_rms);
for region = {'x', 5, [5 5], [NaN 2], [200 200.0001], [5000 6000]}
  check(strcmp(error_identifier(@() velkora_lines(foreign, 'NoiseRegion', region{1})), ...
               'velkora:badParameter') && ...
        strcmp(error_identifier(@() velkora_process(m, 'NoiseRegion', region{1})), ...
               'velkora:badParameter'), 'NoiseRegion %s not refused', disp_value(region{1}));
end

%% Files that break the format, each refused naming its line.
good = strsplit(fileread(fullfile(folder, 'dif.jdx')), "\n");
table_at = find(strncmp(good, '##XYDATA=', 9));
points_at = find(strncmp(good, '##NPOINTS=', 10));
end_at = find(strncmp(good, '##END=', 6));
damaged = {
  % what is wrong, the lines, the line to be named
  'a line of DIF data lost', good([1:table_at + 2, table_at + 4:end]), table_at + 3;
  'a character of no form', [good(1:table_at + 2), {[good{table_at + 3} '?']}, ...
                             good(table_at + 4:end)], table_at + 3;
  'no ##END=', good(1:end_at - 1), end_at - 1;
  'a count that does not match', [good(1:points_at - 1), {'##NPOINTS=2047'}, ...
                                  good(points_at + 1:end)], table_at;
  'a label without =', [good(1:2), {'##XUNITS HZ'}, good(3:end)], 3;
  'text before the title', [{'JCAMP'}, good], 1};
for k = 1:rows(damaged)
  file = fullfile(folder, sprintf('damaged%d.jdx', k));
  write_text(file, strjoin(damaged{k, 2}, "\n"));
  [identifier, message] = read_error(file);
  check(strcmp(identifier, 'velkora:cannotRead') && ...
        ~isempty(strfind(message, sprintf('line %d:', damaged{k, 3}))), ...
        '%s: "%s" %s (line %d expected)', damaged{k, 1}, identifier, message, damaged{k, 3});
end
% What the file's own checks catch, refused naming the line: never
% returned with other numbers. From our FID, the Hz file and the compound
% file, each changed one way.
ours = strsplit(fileread(fullfile(folder, 'ours_fid.jdx')), "\n");
hz = strsplit(fileread(fixture('units_hz.jdx')), "\n");
compound = strsplit(fileread(fixture('compound.jdx')), "\n");
at = @(lines, start) find(strncmp(lines, start, numel(start)), 1);
edited = @(lines, k, text) [lines(1:k - 1), {text}, lines(k + 1:end)];
table_at = at(ours, '##DATA TABLE=');
hz_table = at(hz, '##XYDATA=');
page2 = find(strncmp(compound, '##PAGE= N=2', 11));
% The real page's first value, as FIRST gives it, off by 100.
first_changed = strsplit(compound{at(compound, '##FIRST=')}, ',');
first_changed{2} = sprintf(' %.10g', str2double(first_changed{2}) + 100);
first_changed = strjoin(first_changed, ',');
latin1_line = hz{hz_table + 2};
latin1_line(6) = char(233);
checked = {
  % what is wrong, the lines, the line to be named
  'two lines of our FID swapped', [ours(1:table_at + 2), ours(table_at + 4), ours(table_at + 3), ...
                                   ours(table_at + 5:end)], table_at + 3;
  'FIRSTY changed', edited(hz, at(hz, '##FIRSTY='), '##FIRSTY= 0.5'), at(hz, '##FIRSTY=');
  'DELTAX changed', edited(hz, at(hz, '##DELTAX='), '##DELTAX= -18.5'), at(hz, '##DELTAX=');
  'a page''s FIRST changed', edited(compound, at(compound, '##FIRST='), first_changed), ...
                             at(compound, '##FIRST=');
  'NPOINTS of the page beyond VAR_DIM', edited(compound, page2 + 1, '##NPOINTS= 513'), page2 + 1;
  '$NUM_POINTS huge', edited(ours, at(ours, '##$NUM_POINTS='), '##$NUM_POINTS= 999999999999'), ...
                      at(ours, '##$NUM_POINTS=');
  'YFACTOR of -1e308', edited(hz, at(hz, '##YFACTOR='), '##YFACTOR= -1e308'), hz_table;
  'a block pushed into the pages', [compound(1:page2 - 1), {'##TITLE= pushed', '##END='}, ...
                                    compound(page2:end)], page2;
  'BLOCKS of 5 for 4', edited(compound, 4, '##BLOCKS= 5'), numel(compound) - 1;
  'a Latin-1 byte in a data line', edited(hz, hz_table + 2, latin1_line), hz_table + 2;
  'a table one value short', [hz(1:hz_table), {'4488667 1 2 3'}, {'##END='}], hz_table};
for k = 1:rows(checked)
  file = fullfile(folder, sprintf('checked%d.jdx', k));
  write_text(file, strjoin(checked{k, 2}, "\n"));
  [identifier, message] = read_error(file);
  check(strcmp(identifier, 'velkora:cannotRead') && ...
        ~isempty(strfind(message, sprintf('line %d:', checked{k, 3}))), ...
        '%s: "%s" %s (line %d expected)', checked{k, 1}, identifier, message, checked{k, 3});
end

% Work bounded by the size declared: a DUP count of 2e8 in a file of 200
% bytes, a size of 1e12 and a line of 5 MB of digits refused at once.
tiny = {'##TITLE= t', '##DATA TYPE= NMR SPECTRUM', '##.OBSERVE FREQUENCY= 400', ...
        '##XUNITS= HZ', '##FIRSTX= 0', '##LASTX= 7', '##NPOINTS= 8', '##XYDATA= (X++(Y..Y))'};
huge = {
  % what, the table and the lines after
  'DUP count 2e8', [tiny, {'0 1J%S200000000', '##END='}];
  'NPOINTS 1e12', [edited(tiny, 7, '##NPOINTS= 1000000000000'), {'0 1 2 3 4 5 6 7 8', '##END='}];
  '5 MB of digits', [tiny, {['0 ' repmat('1234567890', 1, 5e5)], '##END='}]};
for k = 1:rows(huge)
  file = fullfile(folder, sprintf('huge%d.jdx', k));
  write_text(file, strjoin(huge{k, 2}, "\n"));
  started = tic();
  [identifier, message] = read_error(file);
  check(strcmp(identifier, 'velkora:cannotRead') && toc(started) < 2, '%s: "%s" %s after %.2f s', ...
        huge{k, 1}, identifier, message, toc(started));
end
[identifier, message] = read_error(fullfile(folder, 'missing.jdx'));
check(strcmp(identifier, 'velkora:cannotRead'), 'a missing file: "%s" %s', identifier, message);
check(strcmp(error_identifier(@() velkora_read_jcamp(42)), 'velkora:badParameter'), ...
      'a file name that is a number');

confirm_recursive_rmdir(false);
rmdir(folder, 's');
finish_checks('velkora_read_jcamp');
