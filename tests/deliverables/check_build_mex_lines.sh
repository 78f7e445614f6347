#!/bin/sh
# The command lines build_mex runs on Windows with MinGW, as they run there:
# built by build_mex's own functions (in Octave), handed to cmd.exe /c as
# MATLAB's system() does (system_call.exe, under Wine), and received by a
# stand-in dlltool.exe and linker that print their arguments. Every folder
# holds a blank: the compiler's, the sources' and the temporary one.
#
#   check_build_mex_lines.sh OCTAVE_CLI TOOLS_DIR WINDOWS_TEST_PROGRAMS
set -u
octave=$1 tools_dir=$2 programs=$3
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
compiler="$work/mingw w64/bin"
sources="$work/velkora sources/driver"
temporary="$work/Temp of A User/tp 1"
mkdir -p "$compiler" "$sources" "$temporary" "$work/functions" || exit 1
cp "$programs/record_arguments.exe" "$compiler/dlltool.exe" || exit 1
cp "$programs/record_arguments.exe" "$work/ld.exe" || exit 1
: > "$sources/velkora64.def"
cp "$tools_dir"/private/*.m "$work/functions/" || exit 1

windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }
dlltool=$(windows_path "$compiler/dlltool.exe")
def_file=$(windows_path "$sources/velkora64.def")
library=$(windows_path "$temporary/libvelkora64.dll.a")
folder=$(windows_path "$temporary")

"$octave" --norc --quiet --no-history --no-window-system --eval "
  addpath('$work/functions');
  write = @(name, text) fprintf(fopen(fullfile('$work', name), 'w'), '%s', text);
  write('dlltool.line', dlltool_command('$dlltool', '$def_file', '$library'));
  write('link.line', ['ld.exe -lvelkora64 ' link_folder_option('$folder')]);
  fclose('all');" || exit 1

status=0
check() {
    name=$1
    shift
    (cd "$work" && wine "$programs/system_call.exe" "$name.line") 2>/dev/null | tr -d '\r' \
        > "$work/$name.got"
    printf '[%s]\n' "$@" > "$work/$name.expected"
    if ! cmp -s "$work/$name.got" "$work/$name.expected"; then
        echo "the $name line did not reach its tool as expected:"
        cat "$work/$name.line"
        echo
        diff "$work/$name.expected" "$work/$name.got"
        status=1
    fi
}
check dlltool --input-def "$def_file" --dllname velkora64.dll --output-lib "$library"
check link -lvelkora64 "-L$folder"
[ $status = 0 ] && echo "build_mex's command lines reach dlltool and the linker whole"
exit $status
