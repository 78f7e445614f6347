function command = dlltool_command(dlltool, def_file, import_library)
%DLLTOOL_COMMAND The line for system() that makes MinGW's import library of velkora64.
%   command = dlltool_command(dlltool, def_file, import_library)
%
%   Each path is quoted, as any may hold blanks (the compiler's folder, the
%   sources', the temporary one under a user name with a blank). On Windows
%   system() hands the line to "cmd.exe /c", which drops the first and the
%   last quote of a line that starts with one and holds more: the whole
%   line goes into one more pair of quotes for it to drop.
%
%   Example:
%     [status, output] = system(dlltool_command(dlltool, def_file, library));

  line = sprintf('"%s" --input-def "%s" --dllname velkora64.dll --output-lib "%s"', ...
                 dlltool, def_file, import_library);
  command = ['"' line '"'];
end
