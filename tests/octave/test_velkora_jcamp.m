% velkora_write_jcamp: every file written is read back with jcampconverter,
% the JavaScript JCAMP-DX reader of open NMR viewers (tests/jcamp), and
% compared with what was written: FID counts exactly, the time axis to
% 1e-9 s, a spectrum's values to 1e-6 of its largest, its ppm axis to 1e-4
% ppm, the observe frequency exactly, and the header. Then the refusals and
% a file that cannot be written.
%
%   octave-cli test_velkora_jcamp.m <module folder> <jcamp reader folder>
1;

% What jcampconverter reads from each file: one struct a file.
function read = read_back(reader_folder, files)
  command = sprintf('node %s', fullfile(reader_folder, 'read_jcamp.mjs'));
  for k = 1:numel(files)
    command = [command ' ' files{k}];
  end
  [status, output] = system(command);
  read = {};
  if status ~= 0
    note_failure('the reader failed: %s', output);
    return;
  end
  lines = strsplit(strtrim(output), "\n");
  read = cellfun(@jsondecode, lines, 'UniformOutput', false);
end

global FAILURES
FAILURES = {};
addpath(fullfile(fileparts(mfilename('fullpath')), 'support'));
arguments = argv();
addpath(arguments{1});
reader_folder = arguments{2};
folder = tempname();
mkdir(folder);
setenv('VELKORA_SIM_SPEEDUP', '1e6');
setenv('VELKORA_SIM_SEED', '99');
setenv('VELKORA_SIM_RESONANCE_MHZ', '21.3051:1:20,21.2988:0.4:8');
setenv('VELKORA_SIM_VERSION', 'velkora64 4.0.1 build 77');

% A measurement at an SF of many digits and an odd width, cycled, with a
% note that holds what must not reach the file as it is (a comment's
% '$$', a line break that would start a record, non-ASCII); and spectra
% of it: zero-filled to an odd count with a reference; a tiny and a huge
% scale; one whose values are all 0. The same FID not whole, and with a
% title of 120 characters and a count of 1e20.
note = ['5 mm tube $$ not a comment' char(10) '##END=' char(10) '##XYDATA= junk ' ...
        char([194 181]) 's'];
m = velkora_measure(struct('num_points', 1000, 'SF', 21.30012345678901, 'SW', 33, ...
                           'num_scans', 4, 'tx_phase', 30), 'Quiet', true, 'Cycle', 2, ...
                    'Wait', 0.125, 'Note', note);
odd = m;
odd.fid = m.fid * (pi / 7) + 0.123456789;
odd.scans = 1e20;
long_title = repmat('a long title ', 1, 10);
s = velkora_process(m, 'ZeroFill', 4001, 'LineBroadening', 1.5, 'Reference', [5100 4.75]);
tiny = s;
tiny.spectrum = s.spectrum * 1e-13;
huge = s;
huge.spectrum = s.spectrum * 1e22;
flat = s;
flat.spectrum = zeros(size(s.spectrum));
% A sequence's measurement: its table of events, long enough to go on
% over several lines, with durations of many digits.
sequence = m;
sequence.events = [1 20 0; 0 123456.78901234567 0; 2 56.000000000000014 0; ...
                   repmat([0 0.065 0; 1 1e20 0], 4, 1); 0 20 0; 3 0 0];
written = {m, 'fid.jdx', {'Owner', 'A. User', 'Title', 'first FID'};
           sequence, 'sequence.jdx', {};
           s, 'spectrum.jdx', {'Nucleus', '^13C'};
           tiny, 'tiny.jdx', {};
           huge, 'huge.jdx', {};
           flat, 'flat.jdx', {};
           odd, 'odd.jdx', {'Title', long_title}};
files = {};
for k = 1:rows(written)
  files{k} = fullfile(folder, written{k, 2});
  velkora_write_jcamp(written{k, 1}, files{k}, written{k, 3}{:});
end
read = read_back(reader_folder, files);

if numel(read) == rows(written)
  % The FID: counts exactly, time to 1e-9 s.
  fid = read{1};
  check(strcmp(fid.dataType, 'NMR FID') && strcmp(fid.dataClass, 'NTUPLES'), 'FID type %s %s', ...
        fid.dataType, fid.dataClass);
  check(numel(fid.pages) == 2, 'FID: %d pages', numel(fid.pages));
  if numel(fid.pages) == 2
    check(isequal(fid.pages(1).y(:), real(m.fid)) && isequal(fid.pages(2).y(:), imag(m.fid)), ...
          'FID counts differ from those written');
    check(max(abs(fid.pages(1).x(:) - m.t)) < 1e-9 && isequal(fid.pages(1).x, fid.pages(2).x), ...
          'FID time axis off by %g s', max(abs(fid.pages(1).x(:) - m.t)));
    check(~isempty(strfind(fid.pages(1).xUnits, 'SECONDS')), 'FID x units %s', fid.pages(1).xUnits);
  end
  check(fid.info.x_OBSERVEFREQUENCY == 21.30012345678901, 'FID observe frequency %.17g', ...
        fid.info.x_OBSERVEFREQUENCY);
  expected_date = [m.started(1:4) '/' m.started(6:7) '/' m.started(9:10) ' ' m.started(12:end)];
  check(strcmp(fid.info.LONGDATE, expected_date), 'LONGDATE %s for %s', fid.info.LONGDATE, ...
        m.started);
  check(~isempty(strfind(fid.info.ORIGIN, 'velkora64 4.0.1 build 77')), 'ORIGIN %s', ...
        fid.info.ORIGIN);
  check(strcmp(fid.info.OWNER, 'A. User') && strcmp(fid.info.TITLE, 'first FID') && ...
        strcmp(fid.info.x_OBSERVENUCLEUS, '^1H'), 'FID owner, title, nucleus');
  check(fid.meta.NUM_POINTS == 1000 && fid.meta.SF == 21.30012345678901 && fid.meta.SW == 33 && ...
        fid.meta.NUM_SCANS == 4 && fid.meta.TX_PHASE == 30 && strcmp(fid.meta.SHAPE, 'hard'), ...
        'FID acquisition labels');
  % The record: the scans of both runs, the cycle, the wait, the note made
  % safe (the comment and the records kept out), the versions.
  check(fid.meta.TOTAL_SCANS == 8 && fid.meta.CYCLE == 2 && fid.meta.WAIT_S == 0.125 && ...
        strcmp(fid.meta.TOOLBOX, '1.0.0') && strcmp(fid.meta.DRIVER, 'velkora64 4.0.1 build 77'), ...
        'FID record labels');
  check(strcmp(fid.meta.NOTE, '5 mm tube $ $ not a comment ##END= ##XYDATA= junk ??s'), ...
        'the note as read: %s', fid.meta.NOTE);
  check(~isfield(fid.info, 'XYDATA'), 'the note added a record');

  % The table of events: the rows as written, and back through our reader
  % to the last bit.
  written_rows = arrayfun(@(k) sprintf('%.17g %.17g %.17g', sequence.events(k, :)), ...
                          1:size(sequence.events, 1), 'UniformOutput', false);
  got = read{2};
  read_rows = strtrim(strsplit(regexprep(got.meta.EVENTS, '\s+', ' '), ','));
  check(numel(read_rows) == numel(written_rows) && ...
        all(cellfun(@(a, b) isequal(str2double(strsplit(a)), str2double(strsplit(b))), ...
                    read_rows, written_rows)), 'the events as jcampconverter read them: %s', ...
        got.meta.EVENTS);
  back = velkora_read_jcamp(files{2});
  check(isequal(back.events, sequence.events) && isequal(back.fid, m.fid), ...
        'the events read back: %s', mat2str(back.events, 17));
  check(~isfield(velkora_read_jcamp(files{1}), 'events'), 'a one-pulse FID read back with events');
  broken = fullfile(folder, 'broken_events.jdx');
  text = regexprep(fileread(files{2}), '##\$EVENTS= 1 20 0,', '##$EVENTS= 1 20,');
  fid_out = fopen(broken, 'w');
  fwrite(fid_out, text);
  fclose(fid_out);
  err = struct('identifier', '', 'message', '');
  try
    velkora_read_jcamp(broken);
  catch err
  end
  check(strcmp(err.identifier, 'velkora:cannotRead') && ~isempty(strfind(err.message, 'row 1')), ...
        'a broken table of events: %s "%s"', err.identifier, err.message);
  delete(broken);

  % Not whole: within 1e-9 of the largest; the long title read whole.
  got = read{end};
  largest = max(abs([real(odd.fid); imag(odd.fid)]));
  if numel(got.pages) == 2
    check(max(abs(complex(got.pages(1).y(:), got.pages(2).y(:)) - odd.fid)) <= 1e-9 * largest, ...
          'a non-whole FID is off by %g of its largest', ...
          max(abs(complex(got.pages(1).y(:), got.pages(2).y(:)) - odd.fid)) / largest);
  end
  check(strcmp(regexprep(got.info.TITLE, '\s+', ' '), strtrim(long_title)), 'the long title read as %s', ...
        got.info.TITLE);

  % The spectra: values to 1e-6 of the largest, ppm to 1e-4.
  for k = 3:rows(written) - 1
    x = written{k, 1};
    got = read{k};
    label = written{k, 2};
    check(strcmp(got.dataType, 'NMR SPECTRUM'), '%s: type %s', label, got.dataType);
    if numel(got.pages) ~= 2
      note_failure('%s: %d pages', label, numel(got.pages));
      continue;
    end
    largest = max(abs([real(x.spectrum); imag(x.spectrum)]));
    tolerance = 1e-6 * max(largest, realmin);
    check(max(abs(got.pages(1).y(:) - real(x.spectrum))) <= tolerance && ...
          max(abs(got.pages(2).y(:) - imag(x.spectrum))) <= tolerance, ...
          '%s: values off by %g of the largest', label, ...
          max(abs(got.pages(1).y(:) - real(x.spectrum))) / largest);
    check(max(abs(got.pages(1).x(:) - x.ppm)) < 1e-4 && ~isempty(strfind(got.pages(1).xUnits, 'PPM')), ...
          '%s: ppm axis off by %g (%s)', label, max(abs(got.pages(1).x(:) - x.ppm)), ...
          got.pages(1).xUnits);
    check(got.info.x_OBSERVEFREQUENCY == 21.30012345678901, '%s: observe frequency %.17g', ...
          label, got.info.x_OBSERVEFREQUENCY);
    check(abs(got.meta.PHASE0_DEG - x.phase0_deg) < 1e-12 && got.meta.LB_HZ == 1.5, ...
          '%s: processing labels', label);
  end
  check(strcmp(read{3}.info.x_OBSERVENUCLEUS, '^13C') && strcmp(read{3}.info.TITLE, ...
        'velkora spectrum'), 'spectrum nucleus and default title');
end

% No number in exponent form anywhere (jcampconverter would read the E of
% 1E-5 as a compressed digit; a count of 1e20 is written out), no line
% over 80 characters, ASCII only.
for k = 1:numel(files)
  text = fileread(files{k});
  check(isempty(regexp(text, '\d[eE][-+]?\d', 'once')), '%s holds an exponent', files{k});
  lines = strsplit(text, "\n");
  check(all(cellfun(@numel, lines) <= 80), '%s has a line over 80 characters', files{k});
  check(all(text >= 0 & text < 128), '%s is not ASCII', files{k});
end
check(~isempty(strfind(fileread(files{end}), sprintf('##$TOTAL_SCANS= 1%s\n', repmat('0', 1, 20)))), ...
      'the count of 1e20 is not written out');

% Refusals, and files that cannot be written leave nothing behind.
bad = {{42, fullfile(folder, 'a.jdx')}, {m, ''}, {m, fullfile(folder, 'b.jdx'), 'Title', "two\nlines"}, ...
       {m, fullfile(folder, 'c.jdx'), 'Owner', 7}, {m, fullfile(folder, 'd.jdx'), 'Format', 'x'}};
% What JCAMP-DX cannot hold, and options that would break the file: the
% comment's '$$', non-ASCII.
with_nan = m;
with_nan.fid(500) = NaN;
with_inf = m;
with_inf.fid(1) = complex(1, Inf);
nan_param = m;
nan_param.params.amplitude = NaN;
vector_param = m;
vector_param.params.SF = [21.3 21.4];
nan_spectrum = s;
nan_spectrum.phase0_deg = NaN;
bad = [bad, {{with_nan, fullfile(folder, 'e.jdx')}, {with_inf, fullfile(folder, 'f.jdx')}, ...
             {nan_param, fullfile(folder, 'g.jdx')}, {vector_param, fullfile(folder, 'h.jdx')}, ...
             {nan_spectrum, fullfile(folder, 'i.jdx')}, ...
             {m, fullfile(folder, 'j.jdx'), 'Owner', 'A $$ comment'}, ...
             {m, fullfile(folder, 'k.jdx'), 'Title', ['caf' char([195 169])]}}];
bad_events = sequence;
bad_events.events(2, 2) = NaN;
bad = [bad, {{bad_events, fullfile(folder, 'l.jdx')}}];
before = dir(folder);
for k = 1:numel(bad)
  identifier = error_identifier(@() velkora_write_jcamp(bad{k}{:}));
  expected = 'velkora:badParameter';
  if k == numel(bad)
    expected = 'velkora:badEvents';
  end
  check(strcmp(identifier, expected), 'refusal %d: "%s"', k, identifier);
end
after = dir(folder);
check(isequal(sort({before.name}), sort({after.name})), 'a refusal left %s', ...
      strjoin(setdiff({after.name}, {before.name}), ' '));
for target = {fullfile(folder, 'missing', 'fid.jdx'), folder}
  identifier = error_identifier(@() velkora_write_jcamp(m, target{1}));
  check(strcmp(identifier, 'velkora:cannotWrite'), 'writing to %s: "%s"', target{1}, identifier);
end
after = dir(folder);
check(isequal(sort({before.name}), sort({after.name})), 'a failed write left %s', ...
      strjoin(setdiff({after.name}, {before.name}), ' '));

confirm_recursive_rmdir(false);
rmdir(folder, 's');
finish_checks('velkora_write_jcamp');
