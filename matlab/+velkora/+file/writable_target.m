function target = writable_target(file, caller)
%WRITABLE_TARGET The file name as it is written to, refused unless it can be written whole.
%   target = velkora.file.writable_target(file, caller)
%
%   file    a file name of one row of text (velkora.check.file_name), taken
%           literally: $, backticks, quotes, brackets, backslashes,
%           blanks and a leading ~ are characters of the name
%   caller  the calling function's name, for the messages
%   target  file, with './' before it when it names no folder or starts
%           with ~, so that no function looks for it on the path or in
%           a home folder
%
%   Refuses with velkora:cannotWrite, naming the reason: a folder that
%   does not exist, a file name that is a folder, an existing file that
%   cannot be opened for writing (read-only). An existing file is opened
%   for update and closed again, so it is left as it was.
%
%   Example:
%     target = velkora.file.writable_target('results/spectrum.png', 'velkora_plot');

  folder = fileparts(file);
  target = file;
  if isempty(folder) || file(1) == '~'
    target = ['.' filesep file];
    folder = fileparts(target);
  end
  if exist(folder, 'dir') ~= 7
    error('velkora:cannotWrite', '%s: cannot write %s: the folder %s does not exist', ...
          caller, file, folder);
  end
  if exist(target, 'dir') == 7
    error('velkora:cannotWrite', '%s: cannot write %s: it is a folder', caller, file);
  end
  if exist(target, 'file')
    [handle, reason] = fopen(target, 'r+');
    if handle < 0
      error('velkora:cannotWrite', '%s: cannot write %s: the file is there and cannot be written (%s)', ...
            caller, file, reason);
    end
    fclose(handle);
  end
end
