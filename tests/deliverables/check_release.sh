#!/bin/sh
# Checks what ships for Windows: dist/win64 holds exactly the files the
# list names (no DLL or EXE of ours); the release zip unpacks into one
# folder holding exactly those files, the same bytes; the simulated board's
# zip into one folder holding its velkora64.dll and README.txt.
#
#   check_release.sh CMAKE LIST DIST_WIN64 DIST VERSION SIM_DLL SIM_README
set -u
cmake=$1 list=$2 win64=$3 dist=$4 version=$5 sim_dll=$6 sim_readme=$7
. "$(dirname "$0")/interface_check.sh"

# files_under DIR: every file and folder below DIR, relative to it, sorted.
files_under() {
    (cd "$1" && find . -mindepth 1 | sed 's|^\./||' | sort)
}

# unpack NAME: unpacks DIST/NAME.zip into $work; its one folder must be NAME.
unpack() {
    zip="$dist/$1.zip"
    [ -f "$zip" ] || { echo "$zip is missing (make release)"; return 1; }
    mkdir -p "$work/$1.unpacked" &&
        (cd "$work/$1.unpacked" && "$cmake" -E tar xf "$zip") || return 1
    same_set "$1.zip: top level" "$1" "$(ls -A "$work/$1.unpacked")"
}

# same_bytes ZIP NAME ZIPPED ORIGINAL: reports when the two differ.
same_bytes() {
    cmp -s "$3" "$4" || { echo "$1.zip: $2 differs from $4"; return 1; }
}

status=0
deliverables=$(sort "$list")
same_set "dist/win64" "$deliverables" "$(files_under "$win64")" || status=1

name=velkora-commands-$version-win64
if unpack "$name"; then
    folder=$work/$name.unpacked/$name
    same_set "$name.zip" "$deliverables" "$(files_under "$folder")" || status=1
    for file in $deliverables; do
        [ -f "$folder/$file" ] && [ -f "$win64/$file" ] &&
            { same_bytes "$name" "$file" "$folder/$file" "$win64/$file" || status=1; }
    done
else
    status=1
fi

name=velkora-sim-$version-win64
if unpack "$name"; then
    folder=$work/$name.unpacked/$name
    same_set "$name.zip" "$(printf '%s\n' README.txt velkora64.dll)" \
        "$(files_under "$folder")" || status=1
    [ -f "$folder/velkora64.dll" ] && { same_bytes "$name" velkora64.dll "$folder/velkora64.dll" "$sim_dll" || status=1; }
    [ -f "$folder/README.txt" ] && { same_bytes "$name" README.txt "$folder/README.txt" "$sim_readme" || status=1; }
else
    status=1
fi
[ $status = 0 ] && echo "dist/win64 and the release zips hold what ships, nothing else"
exit $status
