function ok = velkora_check()
%VELKORA_CHECK Check once, after installing, that the board commands work here.
%   velkora_check
%   ok = velkora_check
%
%   Reports, one line each: where each of the five commands is found on
%   the path; whether BoardState and DriverTrace load and run (they read
%   the board and switch the driver's debug mode off, and change nothing
%   else); whether the board's driver library velkora64 was found; and the
%   status word and scan count the board reports. ExciteAcquire, HaltBoard
%   and FetchSamples are only located: the check never programs, starts or
%   stops the board.
%
%   ok is true when all five commands were found, both calls ran and the
%   driver library was found.
%
%   A command that cannot load its driver library fails with the host's
%   message, which is shown: put velkora64.dll (on Linux libvelkora64.so)
%   on the PATH or beside the modules.

  names = {'ExciteAcquire', 'HaltBoard', 'BoardState', 'FetchSamples', 'DriverTrace'};
  all_found = true;
  for k = 1:numel(names)
    try
      where = which(names{k});
    catch
      % Octave loads a module to tell where it is; one that cannot load
      % its libraries is still found, and the calls below say why.
      where = file_in_loadpath([names{k} '.' mexext]);
    end
    if isempty(where)
      report(names{k}, 'NOT FOUND on the path (addpath the folder of the modules)');
      all_found = false;
    else
      report(names{k}, ['found: ' where]);
    end
  end

  state_message = '';
  try
    [status, scans] = BoardState();
    state_runs = true;
  catch err
    state_runs = false;
    state_message = err.message;
  end
  trace_message = '';
  try
    evalc('DriverTrace(0)');  % its confirmation line is no news here
    trace_runs = true;
  catch err
    trace_runs = false;
    trace_message = err.message;
  end
  report('BoardState', outcome(state_runs, state_message));
  report('DriverTrace', outcome(trace_runs, trace_message));

  library_found = state_runs || trace_runs;
  if library_found
    report('velkora64', 'found');
  else
    report('velkora64', ['NOT FOUND or not loadable: ' state_message]);
  end
  if state_runs
    report('status word', sprintf('%d (0x%08X)', status, typecast(status, 'uint32')));
    report('scan count', sprintf('%d', scans));
  end

  if nargout > 0
    ok = all_found && state_runs && trace_runs;  % both ran: the library was found
  end
end

function text = outcome(runs, message)
  if runs
    text = 'loads and runs';
  else
    text = ['does NOT load or run: ' message];
  end
end

% One line, whatever the host's messages hold.
function report(what, text)
  fprintf('  %-14s %s\n', what, regexprep(text, '\s*\n\s*', '; '));
end
