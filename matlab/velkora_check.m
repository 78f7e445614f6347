function ok = velkora_check(varargin)
%VELKORA_CHECK Check once, after installing, that the board commands work here.
%   velkora_check
%   ok = velkora_check
%
%   Reports, one line each: where the module of each of the six commands
%   is found (its help file of the same name does not count); whether
%   BoardState and DriverTrace load and run (they read the board and
%   switch the driver's debug mode off, and change nothing else); whether
%   RunSequence loads (called without inputs, it refuses the call before
%   the driver is opened, as it must); whether the board's driver library
%   velkora64 was found, and which: the one beside the modules (the
%   simulated board's folder holds one) or the one installed on this
%   machine; and the status word and scan count the board reports.
%   ExciteAcquire, HaltBoard and FetchSamples are only located: the check
%   never programs, starts or stops the board.
%
%   ok is true when all six modules were found, the three calls ran as
%   they must and the driver library was found. A call is not made when
%   its module was not found, or when another file of its name (a help
%   file in another folder) comes first on the path; the driver library
%   is then not blamed.
%
%   A command that cannot load its driver library fails with the host's
%   message, which is shown: put velkora64.dll (on Linux libvelkora64.so)
%   on the PATH or beside the modules.
%
%   Example, after adding the folder of the modules to the path:
%     velkora_check

  if nargin > 0
    error('velkora:badParameter', 'velkora_check takes no inputs: call velkora_check');
  end
  names = {'ExciteAcquire', 'RunSequence', 'HaltBoard', 'BoardState', 'FetchSamples', 'DriverTrace'};
  found = false(1, numel(names));
  for k = 1:numel(names)
    where = module_path(names{k});
    found(k) = ~isempty(where);
    if found(k)
      report(names{k}, ['found: ' where]);
    else
      report(names{k}, sprintf('module %s.%s NOT FOUND on the path (addpath the folder of the modules)', ...
                               names{k}, mexext));
    end
  end

  % Only a module can tell whether the driver library loads: a help file of
  % the same name would run in its place and say nothing of the library.
  state_where = module_path('BoardState');
  trace_where = module_path('DriverTrace');
  state_reason = reason_not_to_call('BoardState', state_where);
  trace_reason = reason_not_to_call('DriverTrace', trace_where);
  state_error = '';
  state_runs = false;
  if isempty(state_reason)
    try
      [status, scans] = BoardState();
      state_runs = true;
    catch err
      state_error = err.message;
    end
  end
  trace_error = '';
  trace_runs = false;
  if isempty(trace_reason)
    try
      evalc('DriverTrace(0)');  % its confirmation line is no news here
      trace_runs = true;
    catch err
      trace_error = err.message;
    end
  end
  report('BoardState', outcome(state_reason, state_runs, state_error));
  report('DriverTrace', outcome(trace_reason, trace_runs, trace_error));

  % RunSequence links the driver library as the others do; called without
  % inputs it refuses the call with its own error, and only a module that
  % loaded can raise that.
  sequence_where = module_path('RunSequence');
  sequence_reason = reason_not_to_call('RunSequence', sequence_where);
  sequence_loads = false;
  sequence_error = '';
  if isempty(sequence_reason)
    try
      RunSequence();
    catch err
      sequence_loads = strcmp(err.identifier, 'velkora:badParameter');
      sequence_error = err.message;
    end
  end
  if sequence_loads
    report('RunSequence', 'loads (refuses a call without inputs, before the board)');
  else
    report('RunSequence', outcome(sequence_reason, false, sequence_error));
  end

  if state_runs
    report('velkora64', ['found: ' library_origin(fileparts(state_where))]);
  elseif trace_runs
    report('velkora64', ['found: ' library_origin(fileparts(trace_where))]);
  elseif isempty(state_reason)
    report('velkora64', ['NOT FOUND or not loadable: ' state_error]);
  elseif isempty(trace_reason)
    report('velkora64', ['NOT FOUND or not loadable: ' trace_error]);
  else
    report('velkora64', 'not checked: no module that loads it could be called');
  end
  if state_runs
    report('status word', sprintf('%d (0x%08X)', status, typecast(status, 'uint32')));
    report('scan count', sprintf('%d', scans));
  end

  if nargout > 0
    % All three ran as they must: the library was found.
    ok = all(found) && state_runs && trace_runs && sequence_loads;
  end
end

% The command's module, not its help file: the host looks in the current
% folder first, then along the path in order.
function where = module_path(name)
  where = '';
  folders = [{pwd}, strsplit(path, pathsep)];
  for k = 1:numel(folders)
    candidate = fullfile(folders{k}, [name '.' mexext]);
    if exist(candidate, 'file')
      where = candidate;
      return;
    end
  end
end

% Why a call would not reach the command's module: none was found, or
% another file of its name comes first on the path; empty when it would.
function reason = reason_not_to_call(name, module)
  reason = '';
  if isempty(module)
    reason = 'its module was not found';
    return;
  end
  try
    called = which(name);
  catch
    called = module;  % Octave loads a module to tell where it is: it is the one
  end
  % Windows' file names ignore case; the path may spell a folder otherwise.
  if ~(strcmp(called, module) || (ispc && strcmpi(called, module)))
    reason = [called ' comes before its module on the path'];
  end
end

% Which velkora64 a module loads: one in the module's own folder comes first
% (Windows looks there before System32 and the PATH; the Linux modules look
% beside themselves), else the one installed on this machine.
function text = library_origin(folder)
  if ispc
    name = 'velkora64.dll';
  else
    name = 'libvelkora64.so';
  end
  beside = fullfile(folder, name);
  if exist(beside, 'file')
    text = ['the one beside the modules, ' beside];
  else
    text = 'the one installed on this machine (none is beside the modules)';
  end
end

function text = outcome(reason, runs, message)
  if ~isempty(reason)
    text = ['not run: ' reason];
  elseif runs
    text = 'loads and runs';
  else
    text = ['does NOT load or run: ' message];
  end
end

% One line, whatever the host's messages hold.
function report(what, text)
  fprintf('  %-14s %s\n', what, regexprep(text, '\s*\n\s*', '; '));
end
