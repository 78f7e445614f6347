% build_mex.m as an Octave user runs it: it builds the six commands into a
% fresh folder, and they load from there and run against the board library
% it placed beside them.
%
%   octave-cli test_build_mex.m <source root> <folder of libvelkora64.so>
1;

function require(condition, what)
  if ~condition
    error('test_build_mex: %s', what);
  end
end

arguments = argv();
root = arguments{1};
library_folder = arguments{2};
output_folder = tempname();
addpath(fullfile(root, 'tools'));
build_mex(library_folder, output_folder);

names = {'ExciteAcquire', 'RunSequence', 'HaltBoard', 'BoardState', 'FetchSamples', 'DriverTrace'};
addpath(output_folder);
for k = 1:numel(names)
  require(strcmp(which(names{k}), fullfile(output_folder, [names{k} '.mex'])), ...
          [names{k} ' is not loaded from the folder build_mex filled']);
  require(exist(fullfile(output_folder, [names{k} '.m']), 'file') == 2, ['no help file for ' names{k}]);
end
% Every MATLAB file that ships goes beside the modules, the internals into
% their package folders, the struct method into @struct; build_mex itself
% and its own private functions do not.
matlab_folder = fullfile(root, 'matlab');
shipped = [glob(fullfile(matlab_folder, '*.m')); glob(fullfile(matlab_folder, '+velkora', '*.m')); ...
           glob(fullfile(matlab_folder, '+velkora', '+*', '*.m')); ...
           glob(fullfile(matlab_folder, '@struct', '*.m'))];
require(any(~cellfun(@isempty, strfind(shipped, '@struct'))), 'no struct method found');
require(numel(shipped) > numel(glob(fullfile(matlab_folder, '*.m'))), 'no package files found');
for k = 1:numel(shipped)
  relative = shipped{k}(numel(matlab_folder) + 2:end);
  require(exist(fullfile(output_folder, relative), 'file') == 2, ['not copied: ' relative]);
end
require(~exist(fullfile(output_folder, 'private'), 'dir'), 'a private folder was made');
for tool = {'build_mex.m', 'dlltool_command.m', 'link_folder_option.m'}
  require(~exist(fullfile(output_folder, tool{1}), 'file'), ['copied: ' tool{1}]);
end

setenv('VELKORA_SIM_DATA', 'pattern');
setenv('VELKORA_SIM_STATUS', '2');
require(strcmp(evalc('DriverTrace(0)'), "Debug mode disabled \n"), 'DriverTrace printed');
printed = evalc('ExciteAcquire(1024, 21.3, 50, 10, 20, 0.1, 4, 0, 0, 75, 0.5, ''sinc'')');
require(~isempty(strfind(printed, "Acquisition time is 20.480000 ms\n\n\n")), 'ExciteAcquire printed');
printed = evalc('RunSequence(1024, 21.3, 50, 0.1, 4, 0, 0, 75, 0.5, [1 20 0; 0 1000 0; 2 10 0; 0 20 0; 3 0 0])');
require(~isempty(strfind(printed, "event 3=    sinc pulse 10.000000 us\n")) && ...
        ~isempty(strfind(printed, "Acquisition time is 20.480000 ms\n\n\n")), 'RunSequence printed');
[status, scans] = BoardState();
require(isequal(status, int32(2)) && isa(scans, 'int32'), 'BoardState outputs');
[first, second] = FetchSamples();
require(isequal(size(first), [16384 1]) && isequal(first(1), int32(-8192)), 'FetchSamples outputs');
HaltBoard();

maps = strsplit(fileread('/proc/self/maps'), "\n");
loaded = unique(regexprep(maps(~cellfun(@isempty, strfind(maps, 'libvelkora64'))), '^[^/]*', ''));
require(isequal(loaded, {canonicalize_file_name(fullfile(output_folder, 'libvelkora64.so'))}), ...
        'the modules do not share the board library beside them');

confirm_recursive_rmdir(false);
rmdir(output_folder, 's');
printf('build_mex built six working modules\n');
