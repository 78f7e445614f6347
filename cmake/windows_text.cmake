# write_windows_text(<source> <target>): the text file source as target
# with Windows line ends (CR LF), as the editors of Windows users expect.
# The files in the repository keep Unix line ends.
function(write_windows_text source target)
    file(READ ${source} text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${target} "${text}")
endfunction()
