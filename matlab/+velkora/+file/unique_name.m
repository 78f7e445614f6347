function name = unique_name(folder, suffix)
%UNIQUE_NAME A hidden file name in folder that no other writer picks.
%   name = velkora.file.unique_name(folder, suffix)
%
%   folder  where the file goes ('' for the current folder)
%   suffix  the end of the name, such as '.png'
%
%   The name is '.velkora-<process id>-<milliseconds>-<count>.part' and
%   suffix: the process id tells two sessions apart, even two that start
%   from the same random state, the clock two processes that reuse an id,
%   and a count that goes up at every call two names of one session. The
%   random number generators are left as they were. Only letters, digits,
%   dots and dashes are added to folder, so the name needs no quoting.
%
%   Example:
%     partial = velkora.file.unique_name('results', '.png');

  persistent count
  if isempty(count)
    count = 0;
  end
  count = count + 1;
  if exist('OCTAVE_VERSION', 'builtin')
    % Octave's own function, called by name: MATLAB has no getpid.
    process = feval('getpid');
  else
    process = feature('getpid');
  end
  milliseconds = mod(round(86400e3 * now), 1e12);
  name = sprintf('.velkora-%d-%d-%d.part%s', process, milliseconds, count, suffix);
  if ~isempty(folder)
    name = fullfile(folder, name);
  end
end
