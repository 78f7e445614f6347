function write_whole_file(file, content, caller)
%WRITE_WHOLE_FILE Write a file whole or not at all: beside it first, then renamed over it.
%   velkora.file.write_whole_file(file, content, caller)
%
%   file     the file name, taken literally (velkora.file.writable_target):
%            every character, * and ? included, is part of the name
%   content  what the file holds: text (char) or bytes (uint8)
%   caller   the calling function's name, for the messages
%
%   The content goes into a file of a unique name in the same folder
%   (velkora.file.unique_name), which is then renamed over file in one
%   atomic step that replaces the old file: by Octave's built-in rename,
%   in MATLAB by Java's java.nio.file.Files.move (MATLAB's movefile and
%   delete read * and ? as wildcards). No name passes through a shell.
%   On any error, and on Ctrl-C, the partial file is taken away and an
%   old file is left as it was; two sessions writing one name at once
%   each write a whole file, and the last one renamed stays.
%
%   A file replaced keeps what it was:
%     - its permissions (a private 0600 file stays private; the partial
%       file has them from its creation, so the content is never more
%       readable than the file it replaces), and its owner and group
%       where the platform has them and the user may set them;
%     - a symbolic link stays: the file it names (through any chain of
%       links) is the one replaced, whole, by a partial file in that
%       file's folder.
%   A new file gets the permissions the user's umask gives.
%
%   Errors: velkora:cannotWrite, naming the reason: those of
%   velkora.file.writable_target, a folder that cannot be written, a full
%   disk.
%
%   Example:
%     velkora.file.write_whole_file('notes.txt', sprintf('one\ntwo\n'), 'my_function');

  target = velkora.file.writable_target(file, caller);
  in_octave = exist('OCTAVE_VERSION', 'builtin') ~= 0;
  if in_octave
    target = octave_link_end(target, file, caller);
    old = octave_attributes(target);
  else
    target = matlab_link_end(target, file, caller);
  end
  [folder, ~, extension] = fileparts(target);
  if isempty(regexp(extension, '^\.[A-Za-z0-9]{1,8}$', 'once'))
    extension = '';
  end
  partial = velkora.file.unique_name(folder, extension);
  cleanup = onCleanup(@() velkora.file.remove(partial));
  if in_octave
    [handle, reason] = octave_create(partial, old);
  else
    [handle, reason] = fopen(partial, 'w');
    if handle >= 0
      matlab_copy_attributes(target, partial);
    end
  end
  if handle < 0
    error('velkora:cannotWrite', '%s: cannot write %s: %s', caller, file, reason);
  end
  if ischar(content)
    written = fwrite(handle, content, 'char');
  else
    written = fwrite(handle, content, 'uint8');
  end
  % Octave's fclose reports success for a small file whose buffer it
  % could not write out (a full disk): the size on disk tells.
  if fclose(handle) ~= 0 || written ~= numel(content) || ...
     size_on_disk(partial, in_octave) ~= numel(content)
    error('velkora:cannotWrite', ['%s: cannot write %s: only part of it could be ' ...
          'written: is the disk full?'], caller, file);
  end
  if in_octave
    octave_copy_attributes(old, partial);
    [status, reason] = rename(partial, target);
    renamed = status == 0;
  else
    [renamed, reason] = matlab_move(partial, target);
  end
  if ~renamed
    error('velkora:cannotWrite', '%s: cannot write %s: %s', caller, file, reason);
  end
end

function bytes = size_on_disk(name, in_octave)
  % The file's size, its name taken literally (never as a pattern, as dir
  % would); -1 when it cannot be told.
  bytes = -1;
  if in_octave
    [info, failed] = stat(name);
    if failed == 0
      bytes = info.size;
    end
  else
    bytes = double(java.io.File(name).length());
  end
end

function target = octave_link_end(target, file, caller)
  % The file a chain of symbolic links ends at; a link's text is taken
  % from the folder of the link.
  for hop = 1:40
    [info, failed] = lstat(target);
    if failed ~= 0 || ~S_ISLNK(info.mode)
      return;
    end
    next = readlink(target);
    if ~is_absolute(next)
      next = fullfile(fileparts(target), next);
    end
    target = next;
  end
  error('velkora:cannotWrite', '%s: cannot write %s: its symbolic links do not end', caller, file);
end

function old = octave_attributes(target)
  % The mode, owner and group of the file replaced; [] for a new file.
  old = [];
  [info, failed] = stat(target);
  if failed == 0 && ~ispc()
    old = struct('mode', bitand(info.mode, 4095), 'uid', info.uid, 'gid', info.gid);
  end
end

function [handle, reason] = octave_create(partial, old)
  % Created with the old file's permissions (those open can give: read
  % and write), through the umask for this one call.
  if isempty(old)
    [handle, reason] = fopen(partial, 'w');
    return;
  end
  wanted_mask = 511 - bitand(old.mode, 511);
  % umask takes and gives the mask's octal digits as a decimal number.
  before = umask(str2double(sprintf('%o', wanted_mask)));
  restore = onCleanup(@() umask(before));
  [handle, reason] = fopen(partial, 'w');
end

function octave_copy_attributes(old, partial)
  % Owner and group first (a change of owner clears the set-id bits),
  % then the bits open cannot give (execute, set-id, sticky). Octave has
  % no chown or chmod of its own: the system's programs are run without
  % a shell, the name as one argument after '--'. An owner the user may
  % not set is left as the system allows.
  if isempty(old)
    return;
  end
  [info, failed] = stat(partial);
  if failed ~= 0
    return;
  end
  if info.uid ~= old.uid || info.gid ~= old.gid
    run_program('chown', {sprintf('%d:%d', old.uid, old.gid), '--', partial});
    info = stat(partial);
  end
  if bitand(info.mode, 4095) ~= old.mode
    run_program('chmod', {sprintf('%o', old.mode), '--', partial});
  end
end

function run_program(program, args)
  try
    [to_program, from_program, pid] = popen2(program, args);
    fclose(to_program);
    fclose(from_program);
    feval('waitpid', pid);
  catch
    % Not there, or not allowed: the file keeps what open gave it.
  end
end

function ok = is_absolute(name)
  ok = ~isempty(name) && (name(1) == '/' || name(1) == '\' || ...
                          (numel(name) > 1 && name(2) == ':'));
end

function target = matlab_link_end(target, file, caller)
  % As octave_link_end, with Java's calls: MATLAB has no lstat or readlink.
  for hop = 1:40
    path = java.io.File(target).toPath();
    if ~java.nio.file.Files.isSymbolicLink(path)
      return;
    end
    next = char(path.resolveSibling(java.nio.file.Files.readSymbolicLink(path)).toString());
    target = next;
  end
  error('velkora:cannotWrite', '%s: cannot write %s: its symbolic links do not end', caller, file);
end

function matlab_copy_attributes(target, partial)
  % The old file's permissions, owner and group onto the partial file,
  % set before its content is written. A file system without them
  % (Windows') or an owner the user may not set leaves what the system gives.
  old = java.io.File(target).toPath();
  new = java.io.File(partial).toPath();
  no_options = javaArray('java.nio.file.LinkOption', 0);
  if ~java.nio.file.Files.exists(old, no_options)
    return;
  end
  try
    java.nio.file.Files.setPosixFilePermissions(new, ...
        java.nio.file.Files.getPosixFilePermissions(old, no_options));
  catch
  end
  try
    java.nio.file.Files.setAttribute(new, 'posix:group', ...
        java.nio.file.Files.getAttribute(old, 'posix:group', no_options), no_options);
  catch
  end
  try
    java.nio.file.Files.setOwner(new, java.nio.file.Files.getOwner(old, no_options));
  catch
  end
end

function [moved, reason] = matlab_move(partial, target)
  % One atomic rename that replaces target, every character literal.
  moved = true;
  reason = '';
  options = javaArray('java.nio.file.CopyOption', 2);
  options(1) = java.nio.file.StandardCopyOption.ATOMIC_MOVE;
  options(2) = java.nio.file.StandardCopyOption.REPLACE_EXISTING;
  try
    java.nio.file.Files.move(java.io.File(partial).toPath(), java.io.File(target).toPath(), ...
                             options);
  catch err
    moved = false;
    reason = err.message;
  end
end
