function option = link_folder_option(folder)
%LINK_FOLDER_OPTION The mex option that adds a folder to the linker's search, quoted.
%   option = link_folder_option(folder)
%
%   mex puts the option into the command line it runs through cmd.exe; the
%   quotes keep a folder with blanks (a temporary folder under a user name
%   with a blank) one argument of the linker.
%
%   Example:
%     mex('ExciteAcquire.cpp', link_folder_option(tempdir), '-lvelkora64')

  option = ['-L"' folder '"'];
end
