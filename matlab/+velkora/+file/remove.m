function remove(name)
%REMOVE Take away one file by its name, never by a pattern.
%   velkora.file.remove(name)
%
%   Nothing happens when there is no such file. Octave's and MATLAB's
%   delete functions read the name as a pattern (a '[1]', '*' or '?' in
%   it matches others), so Octave unlinks the file itself and MATLAB asks
%   Java to delete it.

  if exist('OCTAVE_VERSION', 'builtin')
    if exist(name, 'file')
      unlink(name);
    end
  else
    java.nio.file.Files.deleteIfExists(java.io.File(name).toPath());
  end
end
