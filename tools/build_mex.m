function build_mex(library_folder, output_folder)
%BUILD_MEX Build the six board commands with the mex of this MATLAB or Octave.
%   build_mex(library_folder)
%   build_mex(library_folder, output_folder)
%
%   library_folder  folder that holds the board driver library velkora64:
%                   MATLAB on Windows: its import library velkora64.lib
%                   (velkora64.dll itself must be on the PATH, or beside
%                   the modules, when the commands run);
%                   Octave on Linux: libvelkora64.so, which is copied beside
%                   the modules and found there.
%   output_folder   where the modules go (created if missing); default: the
%                   current folder. Add it to the path with addpath.
%
%   MATLAB builds with "mex -R2017b", the interface release the commands
%   are written for (64-bit sizes, separate complex data), so it needs
%   MATLAB R2018a or later, and a C++ compiler chosen with "mex -setup C++".
%   With Microsoft's compiler the modules link the board's velkora64.lib.
%   A MinGW-w64 compiler cannot link an import library made by another
%   compiler, so with MinGW build_mex makes one from the list of driver
%   functions in driver/velkora64.def with MinGW's dlltool, and links that
%   (velkora64.lib is then not needed, only velkora64.dll at run time).
%   Octave builds
%   with its own mex (mkoctfile --mex), mapping the two functions that it
%   exports under other names. It finds the sources beside its own folder,
%   so it runs from any current folder:
%
%     addpath('C:\velkora-commands\tools')
%     build_mex('C:\Program Files\velkora\lib', 'C:\velkora-commands\mex')
%     addpath('C:\velkora-commands\mex')
%
%   The MATLAB files of the matlab folder (the help files ExciteAcquire.m,
%   ..., Contents.m, velkora_check.m, the measurement functions, their
%   internals in the package folders of matlab/+velkora and the short
%   display of a result in matlab/@struct) belong beside the modules too;
%   build_mex copies them, folders and all.

  if nargin < 1
    error('velkora:badArgument', 'build_mex: give the folder that holds the velkora64 library');
  end
  if nargin < 2
    output_folder = pwd;
  end
  if ~exist(output_folder, 'dir')
    mkdir(output_folder);
  end

  here = fileparts(mfilename('fullpath'));
  root = fileparts(here);
  % What the two experiment commands share: the report, the board's set-up
  % and the instructions of a pulse program.
  shared = {'parameter_report.cpp', 'board_setup.cpp', 'pulse_program.cpp', 'sinc_shape.cpp'};
  excite = [{'ExciteAcquire.cpp', 'run_experiment.cpp'}, shared];
  sequence = [{'RunSequence.cpp', 'run_sequence.cpp', 'event_checks.cpp', 'sequence_program.cpp'}, shared];
  commands = {
    'ExciteAcquire', fullfile(root, 'experiment', excite)
    'RunSequence',   fullfile(root, 'experiment', sequence)
    'HaltBoard',     {fullfile(root, 'commands', 'HaltBoard.cpp')}
    'BoardState',    {fullfile(root, 'commands', 'BoardState.cpp')}
    'FetchSamples',  {fullfile(root, 'commands', 'FetchSamples.cpp')}
    'DriverTrace',   {fullfile(root, 'commands', 'DriverTrace.cpp')}};

  in_octave = exist('OCTAVE_VERSION', 'builtin') > 0;
  if in_octave
    options = octave_options(library_folder, output_folder, root);
  else
    % MATLAB's mex compiles its own mexfilerequiredapiversion into every
    % module, so gateway/api_version.cpp stays out of this build.
    [link_options, remove_import_library] = matlab_link_options(library_folder, root); %#ok<ASGLU>
    options = [{'-R2017b'}, link_options];
  end

  for k = 1:size(commands, 1)
    name = commands{k, 1};
    sources = commands{k, 2};
    if in_octave
      mex('-o', fullfile(output_folder, [name '.' mexext]), sources{:}, options{:});
    else
      mex('-outdir', output_folder, '-output', name, sources{:}, options{:});
    end
    fprintf('built %s\n', fullfile(output_folder, [name '.' mexext]));
  end
  copy_shipped_files(fullfile(root, 'matlab'), output_folder);
end

% All of the matlab folder belongs beside the modules: the help files,
% Contents.m, velkora_check.m, the measurement functions, in the package
% folders of +velkora the internals they share, and the struct method in
% @struct that shows a result briefly.
function copy_shipped_files(matlab_folder, output_folder)
  for folder = [{'', '@struct'}, package_folders(matlab_folder, '')]
    listing = dir(fullfile(matlab_folder, folder{1}, '*.m'));
    if ~isempty(listing) && ~exist(fullfile(output_folder, folder{1}), 'dir')
      mkdir(fullfile(output_folder, folder{1}));
    end
    for k = 1:numel(listing)
      copyfile(fullfile(matlab_folder, folder{1}, listing(k).name), ...
               fullfile(output_folder, folder{1}));
    end
  end
end

% The package folders below relative (+name), and theirs, as paths relative
% to root.
function folders = package_folders(root, relative)
  folders = {};
  listing = dir(fullfile(root, relative, '+*'));
  for k = 1:numel(listing)
    if listing(k).isdir
      inner = fullfile(relative, listing(k).name);
      folders = [folders, {inner}, package_folders(root, inner)];
    end
  end
end

function options = octave_options(library_folder, output_folder, root)
  options = {'-DVELKORA_HOST_OCTAVE', fullfile(root, 'gateway', 'api_version.cpp')};
  if ispc
    options = [options, {['-L' library_folder], '-lvelkora64'}];
    return;
  end
  % The modules load the copy beside them ($ORIGIN), so that every command
  % of one Octave process shares one board library. mex hands its arguments
  % through two shells (Octave's and mkoctfile's): the $ is escaped for both.
  copyfile(fullfile(library_folder, 'libvelkora64.so'), output_folder);
  options = [options, {['-L' output_folder], '-lvelkora64', ...
                       '-Wl,-rpath,\\\$ORIGIN'}];
end

% The link options for velkora64, and what removes a temporary import
% library once the modules are built (when it goes out of scope).
function [options, cleanup] = matlab_link_options(library_folder, root)
  cleanup = [];
  if verLessThan('matlab', '9.4')
    error('velkora:matlabTooOld', 'build_mex: MATLAB R2018a or later is needed (mex -R2017b)');
  end
  compiler = mex.getCompilerConfigurations('C++', 'Selected');
  if isempty(compiler)
    error('velkora:noCompiler', 'build_mex: no C++ compiler is selected; choose one with "mex -setup C++"');
  end
  if isempty(strfind(lower([compiler.ShortName ' ' compiler.Name]), 'mingw'))
    options = {link_folder_option(library_folder), '-lvelkora64'};
    return;
  end
  % MinGW: an import library of its own, made by its dlltool.
  dlltool = fullfile(compiler.Location, 'bin', 'dlltool.exe');
  if ~exist(dlltool, 'file')
    error('velkora:noDlltool', 'build_mex: MinGW''s dlltool was not found at %s', dlltool);
  end
  link_folder = tempname();
  mkdir(link_folder);
  cleanup = onCleanup(@() rmdir(link_folder, 's'));
  import_library = fullfile(link_folder, 'libvelkora64.dll.a');
  [status, output] = system(dlltool_command(dlltool, fullfile(root, 'driver', 'velkora64.def'), ...
                                            import_library));
  if status ~= 0
    error('velkora:dlltoolFailed', ...
          'build_mex: dlltool could not make the import library of velkora64:\n%s', output);
  end
  options = {link_folder_option(link_folder), '-lvelkora64'};
end
