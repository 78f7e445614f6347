% The files of velkora_write_jcamp, velkora_write_lines and velkora_plot are written whole or
% not at all, under the name given, literally:
%   names      names that a shell would read ($, backticks, quotes,
%              brackets, backslashes, blanks, non-ASCII, a leading ~),
%              the random numbers left alone, an old file replaced whole,
%              a missing folder and a folder refused; two sessions writing
%              one name at once; Ctrl-C in the middle of a write;
%   read-only  a read-only file and a read-only folder refused, the old
%              file left as it was (run without root's rights:
%              run_unprivileged.sh);
%   full-disk  a full disk refused, the old file left as it was (as root,
%              on a small tmpfs mounted for the test; skipped otherwise);
%   attributes a replaced file's mode kept (and, as root, its owner and
%              group), a new file's from the umask, a symbolic link kept
%              and the file it names replaced, * and ? taken literally.
% Every case checks that no partial file is left behind.
%
%   octave-cli test_file.m <module folder> names|read-only|full-disk|attributes
1;

% A small measurement of the simulated board, and its spectrum.
function [m, s] = small_measurement(points)
  setenv('VELKORA_SIM_SPEEDUP', '1e9');
  setenv('VELKORA_SIM_SEED', '5');
  m = velkora_measure(struct('num_points', points, 'num_scans', 1), 'Quiet', true);
  s = velkora_process(m);
end

function names = partial_files(folder)
  listing = dir(folder);
  names = {listing.name};
  names = names(~cellfun(@isempty, regexp(names, '\.part', 'once')));
end

function text = contents(file)
  text = '';
  handle = fopen(file, 'r');
  if handle >= 0
    text = fread(handle, Inf, '*char')';
    fclose(handle);
  end
end

% True when file holds a PNG that ends with its IEND chunk.
function whole = is_whole_png(file)
  bytes = double(contents(file));
  whole = numel(bytes) > 20 && isequal(bytes(1:8), [137 80 78 71 13 10 26 10]) && ...
          isequal(bytes(end - 11:end), [0 0 0 0 73 69 78 68 174 66 96 130]);
end

% Writes with each writer into target, expecting velkora:cannotWrite whose
% message holds reason, and old_text still in the target afterwards.
function check_refused(m, target, reason, old_text, label)
  writers = {@() velkora_write_jcamp(m, target), ...
             @() velkora_write_lines(struct('offset_hz', {1; 2}), target)};
  % velkora_plot refuses a name without a picture's extension before it
  % looks at the file.
  if ~isempty(regexpi(target, '\.(png|pdf|svg)$', 'once'))
    writers{end + 1} = @() velkora_plot(m, target);
  end
  for k = 1:numel(writers)
    message = '';
    identifier = '';
    try
      writers{k}();
    catch err
      identifier = err.identifier;
      message = err.message;
    end
    check(strcmp(identifier, 'velkora:cannotWrite') && ~isempty(strfind(message, reason)), ...
          '%s, writer %d: "%s" "%s"', label, k, identifier, message);
    check(strcmp(contents(target), old_text), '%s, writer %d: the old file changed', label, k);
  end
end

function names_case(module_folder, folder)
  [m, s] = small_measurement(256);
  %% Names taken literally: each file lands under its own name and no
  %% command runs. The random numbers are not touched.
  names = {'x$(touch PWNED).jdx', 'tick`touch PWNED`.jdx', 'spec[1].jdx', 'back\slash.jdx', ...
           'dq"x.jdx', 'q''x.jdx', '$HOME.jdx', '~home.jdx', 'two  blanks .jdx', ...
           "\xc3\xbcber.jdx", 'star*?.jdx'};
  pictures = {'tick`touch PWNED`.png', '$HOME.png', 'x$(touch PWNED).png'};
  rand('state', 11);
  randn('state', 12);
  expected_rand = rand('state');
  expected_randn = randn('state');
  for k = 1:numel(names)
    velkora_write_jcamp(s, fullfile(folder, names{k}));
  end
  odd_folder = fullfile(folder, 'in $(touch PWNED) `touch PWNED` [1]');
  mkdir(odd_folder);
  for k = 1:numel(pictures)
    velkora_plot(m, fullfile(odd_folder, pictures{k}));
  end
  check(isequal(rand('state'), expected_rand) && isequal(randn('state'), expected_randn), ...
        'writing changed the random numbers');
  listing = dir(folder);
  written = {listing(~[listing.isdir]).name};
  check(isempty(setxor(written, names)), 'files written: %s', strjoin(written, ' | '));
  listing = dir(odd_folder);
  written = {listing(~[listing.isdir]).name};
  check(isempty(setxor(written, pictures)), 'pictures written: %s', strjoin(written, ' | '));
  for k = 1:numel(pictures)
    check(is_whole_png(fullfile(odd_folder, pictures{k})), '%s is no whole PNG', pictures{k});
  end
  first = contents(fullfile(folder, names{1}));
  for k = 2:numel(names)
    check(strcmp(contents(fullfile(folder, names{k})), first), '%s differs', names{k});
  end
  check(~isempty(regexp(first, '##END=\n$', 'once')), 'the spectrum file has no end');
  check(~exist(fullfile(pwd, 'PWNED'), 'file') && ~exist(fullfile(folder, 'PWNED'), 'file'), ...
        'a command in a name ran');

  %% An old file is replaced whole; a missing folder and a folder are refused.
  target = fullfile(folder, 'old.jdx');
  velkora_write_jcamp(m, target);
  velkora_write_jcamp(s, target);
  check(strcmp(contents(target), first), 'the old file was not replaced by the new one');
  check_refused(m, fullfile(folder, 'missing', 'a.png'), 'does not exist', '', 'a missing folder');
  check_refused(m, odd_folder, 'is a folder', '', 'a folder as target');
  check(isempty(partial_files(folder)) && isempty(partial_files(odd_folder)), ...
        'partial files left: %s', strjoin([partial_files(folder), partial_files(odd_folder)], ' '));
  printed = dir(fullfile(tempdir, sprintf('.velkora-%d-*', getpid())));
  check(isempty(printed), 'pictures left in %s: %s', tempdir, strjoin({printed.name}, ' '));

  %% Two sessions that start from one random state write one name at once,
  %% 15 times each: every write succeeds, and the file is one of the two whole.
  [m, s] = small_measurement(4096);
  saved = fullfile(folder, 'measurement.mat');
  save('-binary', saved, 'm');
  target = fullfile(folder, 'shared.jdx');
  for title = {'A', 'B'}
    velkora_write_jcamp(m, fullfile(folder, ['reference_' title{1} '.jdx']), 'Title', title{1});
  end
  session = @(title) sprintf(['octave-cli --norc --quiet --no-history --eval "addpath(''%s''); ' ...
                              'load(''%s''); for k = 1:15, velkora_write_jcamp(m, ''%s'', ' ...
                              '''Title'', ''%s''); end"'], module_folder, saved, target, title);
  [status, output] = system(sprintf('(%s) & (%s); first=$?; wait $!; second=$?; exit $((first + second))', ...
                                    session('A'), session('B')));
  check(status == 0, 'two sessions at once: status %d: %s', status, output);
  final = contents(target);
  check(strcmp(final, contents(fullfile(folder, 'reference_A.jdx'))) || ...
        strcmp(final, contents(fullfile(folder, 'reference_B.jdx'))), ...
        'two sessions at once left a file of %d characters, neither whole', numel(final));

  %% Ctrl-C while a session writes a picture, again and again, over an old
  %% one: the file is the old or a new picture, whole, and nothing is left.
  target = fullfile(folder, 'interrupted.png');
  velkora_plot(m, target);
  started = fullfile(folder, 'started');
  for delay = [0.3 1.1]
    % Ctrl-C again until the session has gone: one that lands while
    % gnuplot prints may be taken only at the next.
    command = sprintf(['octave-cli --norc --quiet --no-history --eval "addpath(''%s''); ' ...
                       'load(''%s''); fclose(fopen(''%s'', ''w'')); ' ...
                       'while true, velkora_plot(m, ''%s''); end" >/dev/null 2>&1 & session=$!; ' ...
                       'for k in $(seq 600); do [ -e %s ] && break; sleep 0.1; done; sleep %g; ' ...
                       'for k in $(seq 80); do kill -INT $session 2>/dev/null || break; sleep 0.25; done; ' ...
                       'kill -KILL $session 2>/dev/null && echo not interrupted; wait $session; rm -f %s'], ...
                      module_folder, saved, started, target, started, delay, started);
    [~, output] = system(command);
    check(isempty(strfind(output, 'not interrupted')), 'Ctrl-C after %g s did not stop the session', delay);
    check(is_whole_png(target), 'Ctrl-C after %g s left no whole picture', delay);
    check(isempty(partial_files(folder)), 'Ctrl-C after %g s left %s', delay, ...
          strjoin(partial_files(folder), ' '));
  end
end

function read_only_case(folder)
  [m, s] = small_measurement(256);
  target = fullfile(folder, 'kept.jdx');
  velkora_write_jcamp(s, target);
  old_text = contents(target);
  system(sprintf('chmod a-w %s', target));
  handle = fopen(target, 'r+');
  if handle >= 0
    fclose(handle);
    skip('this user writes read-only files (root''s rights)');
    return;
  end
  check_refused(m, target, 'cannot be written', old_text, 'a read-only file');
  info = stat(target);
  check(strcmp(strtrim(info.modestr), '-r--r--r--'), 'the read-only file''s mode became %s', ...
        info.modestr);

  locked = fullfile(folder, 'locked');
  mkdir(locked);
  kept = fullfile(locked, 'kept.png');
  velkora_plot(m, kept);
  old_picture = contents(kept);
  system(sprintf('chmod a-w %s', locked));
  check_refused(m, fullfile(locked, 'new.jdx'), 'Permission denied', '', 'a read-only folder');
  check_refused(m, kept, 'Permission denied', old_picture, 'a file in a read-only folder');
  system(sprintf('chmod u+w %s', locked));
  check(isempty(partial_files(folder)) && isempty(partial_files(locked)), 'partial files left');
end

function full_disk_case(folder)
  [m, s] = small_measurement(4096);
  [status, output] = system(sprintf('mount -t tmpfs -o size=256k velkora_full %s 2>&1', folder));
  if status ~= 0
    skip(sprintf('no tmpfs could be mounted for a full disk (%s)', strtrim(output)));
    return;
  end
  unwind_protect
    old = fullfile(folder, 'old.png');
    velkora_plot(velkora_measure(struct('num_points', 64, 'num_scans', 1), 'Quiet', true), old);
    old_picture = contents(old);
    % Filled to the last block.
    system(sprintf('dd if=/dev/zero of=%s bs=4096 2>/dev/null', fullfile(folder, 'filler')));
    check_refused(m, old, 'disk full', old_picture, 'a full disk');
    check(isempty(partial_files(folder)), 'a full disk: partial files left: %s', ...
          strjoin(partial_files(folder), ' '));
  unwind_protect_cleanup
    system(sprintf('umount %s', folder));
  end_unwind_protect
end

function mode = mode_of(file)
  info = stat(file);
  mode = sprintf('%o', bitand(info.mode, 4095));
end

function attributes_case(module_folder, folder)
  [m, s] = small_measurement(256);
  writers = {@(target) velkora_write_jcamp(s, target), @(target) velkora_plot(m, target)};
  extensions = {'.jdx', '.png'};
  %% A replaced file keeps its mode (and, as root, its owner and group); a
  %% new file gets what the umask gives.
  for w = 1:2
    for mode = {'600', '640', '755'}
      target = fullfile(folder, ['kept_' mode{1} extensions{w}]);
      fclose(fopen(target, 'w'));
      system(sprintf('chmod %s %s', mode{1}, target));
      writers{w}(target);
      check(strcmp(mode_of(target), mode{1}), 'writer %d: a %s file became %s', w, mode{1}, ...
            mode_of(target));
    end
    if getuid() == 0
      target = fullfile(folder, ['owned' extensions{w}]);
      fclose(fopen(target, 'w'));
      system(sprintf('chown 65534:65534 %s; chmod 640 %s', target, target));
      writers{w}(target);
      info = stat(target);
      check(info.uid == 65534 && info.gid == 65534 && strcmp(mode_of(target), '640'), ...
            'writer %d: a file of 65534:65534 became %d:%d, mode %s', w, info.uid, info.gid, ...
            mode_of(target));
    end
    for mask = {'27', '2', '77'}
      before = umask(str2double(mask{1}));
      target = fullfile(folder, ['new_' mask{1} extensions{w}]);
      writers{w}(target);
      umask(before);
      expected = sprintf('%o', bitand(438, 511 - base2dec(mask{1}, 8)));
      check(strcmp(mode_of(target), expected), 'writer %d: umask %s gave a new file %s, not %s', ...
            w, mask{1}, mode_of(target), expected);
    end
  end

  %% A symbolic link stays, and the file it names (through a chain of
  %% links, relative ones, into another folder) is replaced whole, with
  %% its mode; a link to no file yet makes that file.
  real_folder = fullfile(folder, 'real');
  link_folder = fullfile(folder, 'links');
  mkdir(real_folder);
  mkdir(link_folder);
  velkora_write_jcamp(s, fullfile(folder, 'plain.jdx'));
  expected = contents(fullfile(folder, 'plain.jdx'));
  data = fullfile(real_folder, 'data.jdx');
  fclose(fopen(data, 'w'));
  system(sprintf('chmod 600 %s', data));
  symlink(fullfile('..', 'real', 'data.jdx'), fullfile(link_folder, 'first.jdx'));
  symlink('first.jdx', fullfile(link_folder, 'second.jdx'));
  symlink(fullfile(real_folder, 'later.jdx'), fullfile(link_folder, 'dangling.jdx'));
  velkora_write_jcamp(s, fullfile(link_folder, 'second.jdx'));
  velkora_write_jcamp(s, fullfile(link_folder, 'dangling.jdx'));
  [info, failed] = lstat(fullfile(link_folder, 'second.jdx'));
  check(failed == 0 && S_ISLNK(info.mode) && strcmp(readlink(fullfile(link_folder, 'second.jdx')), ...
                                                    'first.jdx'), 'the link was replaced');
  [info, failed] = lstat(fullfile(link_folder, 'dangling.jdx'));
  check(failed == 0 && S_ISLNK(info.mode), 'the link to no file was replaced');
  check(strcmp(contents(data), expected) && strcmp(mode_of(data), '600'), ...
        'the file the links name was not replaced whole with its mode (mode %s)', mode_of(data));
  check(strcmp(contents(fullfile(real_folder, 'later.jdx')), expected), ...
        'the file a link to no file names was not written');
  check(isempty(partial_files(real_folder)) && isempty(partial_files(link_folder)), ...
        'partial files left beside the links or their files');

  %% * and ? are characters of the name, never patterns: the files they
  %% would match are left alone.
  for name = {'a1.jdx', 'ab.jdx'}
    fclose(fopen(fullfile(folder, name{1}), 'w'));
  end
  velkora_write_jcamp(s, fullfile(folder, 'a?.jdx'));
  velkora_write_jcamp(s, fullfile(folder, 'a*.jdx'));
  check(isempty(contents(fullfile(folder, 'a1.jdx'))) && isempty(contents(fullfile(folder, 'ab.jdx'))) ...
        && strcmp(contents(fullfile(folder, 'a?.jdx')), expected) && ...
        strcmp(contents(fullfile(folder, 'a*.jdx')), expected), 'a * or ? read as a pattern');

  %% MATLAB's branch, which Octave cannot run, calls nothing that reads a
  %% name as a pattern (movefile, delete, copyfile, dir) and renames with
  %% Java's atomic move.
  room = fullfile(module_folder, '+velkora', '+file');
  for file = {'write_whole_file.m', 'remove.m', 'writable_target.m', 'unique_name.m'}
    code = regexprep(fileread(fullfile(room, file{1})), '%[^\n]*', '');
    check(isempty(regexp(code, '\<(movefile|delete|copyfile|dir)\s*\(', 'once')), ...
          '%s calls a function that reads a name as a pattern', file{1});
  end
  code = fileread(fullfile(room, 'write_whole_file.m'));
  check(~isempty(strfind(code, 'java.nio.file.Files.move')) && ~isempty(strfind(code, 'ATOMIC_MOVE')), ...
        'MATLAB''s rename is not Java''s atomic move');
end

% Says why the case cannot run here; the script then exits with 77, a
% skip to ctest.
function skip(reason)
  global SKIPPED
  SKIPPED = reason;
  printf('skipped: %s\n', reason);
end

global FAILURES SKIPPED
FAILURES = {};
SKIPPED = '';
addpath(fullfile(fileparts(mfilename('fullpath')), 'support'));
arguments = argv();
module_folder = arguments{1};
addpath(module_folder);
warning('off', 'Octave:gnuplot-graphics');
graphics_toolkit('gnuplot');
folder = tempname();
mkdir(folder);
unwind_protect
  switch arguments{2}
    case 'names'
      names_case(module_folder, folder);
    case 'read-only'
      read_only_case(folder);
    case 'full-disk'
      full_disk_case(folder);
    case 'attributes'
      attributes_case(module_folder, folder);
  end
unwind_protect_cleanup
  system(sprintf('chmod -R u+w %s; rm -rf %s', folder, folder));
end_unwind_protect
if ~isempty(SKIPPED)
  exit(77);
end
finish_checks(['velkora files ' arguments{2}]);
