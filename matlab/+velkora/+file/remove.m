function remove(name)
%REMOVE Take away one file by its name, never by a pattern.
%   velkora.file.remove(name)
%
%   Nothing happens when there is no such file. Octave's delete function
%   reads the name as a pattern (a '[1]' or '*' in it matches others), so
%   Octave unlinks the file itself.

  if exist(name, 'file')
    if exist('OCTAVE_VERSION', 'builtin')
      unlink(name);
    else
      delete(name);
    end
  end
end
