function write_whole_file(file, writer, caller)
%WRITE_WHOLE_FILE Write a file whole or not at all: beside it first, then renamed over it.
%   velkora.file.write_whole_file(file, writer, caller)
%
%   file    the file name, taken literally (velkora.file.writable_target)
%   writer  a function writer(partial) that writes the whole content into
%           the file named partial, and raises an error when it cannot
%   caller  the calling function's name, for the messages
%
%   The content goes into a file of a unique name in the same folder
%   (velkora.file.unique_name), which is then renamed over file: by Octave's
%   built-in rename (one atomic step that replaces the old file; the
%   movefile function file goes through a shell), by MATLAB's built-in
%   movefile. No name passes through a shell. On any error, and on
%   Ctrl-C, the partial file is taken away and an old file is left as it
%   was; two sessions writing one name at once each write a whole file,
%   and the last one renamed stays.
%
%   Errors: velkora:cannotWrite, naming the reason: those of
%   velkora.file.writable_target, a folder that cannot be written, a full disk, a
%   writer that fails (its message).
%
%   Example:
%     velkora.file.write_whole_file('notes.txt', @(partial) write_notes(partial), 'my_function');

  target = velkora.file.writable_target(file, caller);
  [folder, ~, extension] = fileparts(target);
  if isempty(regexp(extension, '^\.[A-Za-z0-9]{1,8}$', 'once'))
    extension = '';
  end
  partial = velkora.file.unique_name(folder, extension);
  cleanup = onCleanup(@() velkora.file.remove(partial));
  try
    writer(partial);
  catch failure
    error('velkora:cannotWrite', '%s: cannot write %s: %s', caller, file, failure.message);
  end
  if exist('OCTAVE_VERSION', 'builtin')
    [status, reason] = rename(partial, target);
    renamed = status == 0;
  else
    [renamed, reason] = movefile(partial, target, 'f');
  end
  if ~renamed
    error('velkora:cannotWrite', '%s: cannot write %s: %s', caller, file, reason);
  end
end
