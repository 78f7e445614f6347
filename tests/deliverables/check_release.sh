#!/bin/sh
# Checks what ships for Windows: dist/win64 holds exactly the files the
# list names (no DLL or EXE of ours); the commands zip unpacks into one
# folder holding exactly those files, the same bytes; the simulated board's
# zip into one folder holding the same files, its own README.txt and the
# simulated velkora64.dll. Each README.txt is its text in the repository
# with Windows line ends (CR LF); the repository keeps Unix ones.
#
#   check_release.sh CMAKE LIST DIST_WIN64 DIST VERSION SIM_DLL RELEASE_TEXTS
set -u
cmake=$1 list=$2 win64=$3 dist=$4 version=$5 sim_dll=$6 texts=$7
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

# same_bytes WHERE NAME SHIPPED ORIGINAL: reports when the two differ.
same_bytes() {
    cmp -s "$3" "$4" || { echo "$1: $2 differs from $4"; return 1; }
}

# windows_text WHERE FILE SOURCE: FILE must be SOURCE, which has Unix line
# ends, with CR LF at the end of every line.
windows_text() {
    cr=$(printf '\r')
    if grep -q "$cr" "$3"; then
        echo "$3 has CR characters: the repository keeps Unix line ends"
        return 1
    fi
    awk '{ printf "%s\r\n", $0 }' "$3" > "$work/windows_text"
    cmp -s "$2" "$work/windows_text" ||
        { echo "$1: README.txt is not $3 with CR LF line ends"; return 1; }
}

status=0
deliverables=$(sort "$list")
same_set "dist/win64" "$deliverables" "$(files_under "$win64")" || status=1
windows_text "dist/win64" "$win64/README.txt" "$texts/README-win64.txt" || status=1

name=velkora-commands-$version-win64
if unpack "$name"; then
    folder=$work/$name.unpacked/$name
    same_set "$name.zip" "$deliverables" "$(files_under "$folder")" || status=1
    for file in $deliverables; do
        [ -f "$folder/$file" ] && [ -f "$win64/$file" ] &&
            { same_bytes "$name.zip" "$file" "$folder/$file" "$win64/$file" || status=1; }
    done
    windows_text "$name.zip" "$folder/README.txt" "$texts/README-win64.txt" || status=1
else
    status=1
fi

name=velkora-sim-$version-win64
if unpack "$name"; then
    folder=$work/$name.unpacked/$name
    same_set "$name.zip" "$(printf '%s\n' $deliverables velkora64.dll | sort)" \
        "$(files_under "$folder")" || status=1
    for file in $deliverables; do
        [ "$file" != README.txt ] && [ -f "$folder/$file" ] && [ -f "$win64/$file" ] &&
            { same_bytes "$name.zip" "$file" "$folder/$file" "$win64/$file" || status=1; }
    done
    [ -f "$folder/velkora64.dll" ] &&
        { same_bytes "$name.zip" velkora64.dll "$folder/velkora64.dll" "$sim_dll" || status=1; }
    windows_text "$name.zip" "$folder/README.txt" "$texts/README-sim.txt" || status=1
else
    status=1
fi
[ $status = 0 ] && echo "dist/win64 and the release zips hold what ships, nothing else"
exit $status
