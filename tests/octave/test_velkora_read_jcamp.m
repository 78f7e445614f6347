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
[identifier, message] = read_error(fullfile(folder, 'missing.jdx'));
check(strcmp(identifier, 'velkora:cannotRead'), 'a missing file: "%s" %s', identifier, message);
check(strcmp(error_identifier(@() velkora_read_jcamp(42)), 'velkora:badParameter'), ...
      'a file name that is a number');

confirm_recursive_rmdir(false);
rmdir(folder, 's');
finish_checks('velkora_read_jcamp');
