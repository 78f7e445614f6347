% velkora_check.m as a user runs it after installing: with the board
% library beside the modules it finds everything and reads the board
% without programming it; with the library missing it says so with
% Octave's own message; with the help files alone it finds no module and
% blames no library. One Octave process per case, as a library once loaded
% would satisfy the next.
%
%   octave-cli test_velkora_check.m <source root> <module folder> with-library|without-library|help-files-only
1;

function require(condition, what, text)
  if ~condition
    error('test_velkora_check: %s\n%s', what, text);
  end
end

arguments = argv();
root = arguments{1};
module_dir = arguments{2};
with_library = strcmp(arguments{3}, 'with-library');
help_files_only = strcmp(arguments{3}, 'help-files-only');
addpath(fullfile(root, 'matlab'));

names = {'ExciteAcquire', 'RunSequence', 'HaltBoard', 'BoardState', 'FetchSamples', 'DriverTrace'};
if ~with_library
  % The modules alone, or their help files alone, in a folder of their own
  % (with velkora_check.m among the help files, as it ships).
  folder = tempname();
  mkdir(folder);
  for k = 1:numel(names)
    if help_files_only
      copyfile(fullfile(root, 'matlab', [names{k} '.m']), folder);
    else
      copyfile(fullfile(module_dir, [names{k} '.mex']), folder);
    end
  end
  copyfile(fullfile(root, 'matlab', 'velkora_check.m'), folder);
  module_dir = folder;
end
addpath(module_dir);
journal = [tempname() '.txt'];
setenv('VELKORA_SIM_JOURNAL', journal);
setenv('VELKORA_SIM_STATUS', '0x80000004');
setenv('VELKORA_SIM_SCAN_COUNT', '3');

ok = true;
text = evalc('ok = velkora_check();');
lines = strsplit(text(1:end - 1), "\n");
for k = 1:numel(names)
  if help_files_only
    expected = sprintf('  %-14s module %s.mex NOT FOUND on the path (addpath the folder of the modules)', ...
                       names{k}, names{k});
  else
    expected = sprintf('  %-14s found: %s', names{k}, fullfile(module_dir, [names{k} '.mex']));
  end
  require(strcmp(lines{k}, expected), ['line of ' names{k}], text);
end

if help_files_only
  require(~ok, 'velkora_check reported success without the modules', text);
  require(isequal(lines(7:end), {'  BoardState     not run: its module was not found', ...
                                 '  DriverTrace    not run: its module was not found', ...
                                 '  RunSequence    not run: its module was not found', ...
                                 '  velkora64      not checked: no module that loads it could be called'}), ...
          'the calls and the library line without the modules', text);
  require(~exist(journal, 'file'), 'a driver call was made', text);
  confirm_recursive_rmdir(false);
  rmdir(module_dir, 's');
elseif with_library
  require(ok, 'velkora_check did not report success', text);
  require(isequal(lines(7:end), {'  BoardState     loads and runs', ...
                                 '  DriverTrace    loads and runs', ...
                                 '  RunSequence    loads (refuses a call without inputs, before the board)', ...
                                 ['  velkora64      found: the one beside the modules, ' ...
                                  fullfile(module_dir, 'libvelkora64.so')], ...
                                 '  status word    -2147483644 (0x80000004)', ...
                                 '  scan count     3'}), 'report of the board', text);
  % It read the board and switched debug mode off: nothing programmed,
  % started or stopped.
  calls = strsplit(strtrim(fileread(journal)), "\n");
  calls = cellfun(@strtok, calls, 'UniformOutput', false);
  require(isequal(calls, {'kx_init', 'kx_read_status', 'kx_scan_count', 'kx_close', ...
                          'kx_init', 'kx_set_debug', 'kx_close'}), 'driver calls', strjoin(calls, ' '));
  delete(journal);
else
  require(~ok, 'velkora_check reported success without the board library', text);
  require(numel(lines) == 10, 'no status is reported without the library', text);
  require(strncmp(lines{7}, '  BoardState     does NOT load or run: ', 39), 'BoardState line', text);
  require(strncmp(lines{8}, '  DriverTrace    does NOT load or run: ', 39), 'DriverTrace line', text);
  require(strncmp(lines{9}, '  RunSequence    does NOT load or run: ', 39), 'RunSequence line', text);
  require(strncmp(lines{10}, '  velkora64      NOT FOUND or not loadable: ', 44), 'velkora64 line', text);
  require(~isempty(strfind(lines{10}, 'libvelkora64.so')), 'the host''s message names the library', text);
  require(~exist(journal, 'file'), 'a driver call was made', text);
  confirm_recursive_rmdir(false);
  rmdir(module_dir, 's');
end
printf('velkora_check reported as expected (%s)\n', arguments{3});
