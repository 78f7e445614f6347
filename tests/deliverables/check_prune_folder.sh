#!/bin/sh
# The module folder keeps only the toolbox files that ship now: a file
# moved or renamed since the last build is taken away with the folders it
# leaves empty, while the modules, the board library and every listed file
# stay. Usage: check_prune_folder.sh <cmake> <prune_folder.cmake>
set -eu
cmake=$1
script=$2
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir -p "$folder/modules/private" "$folder/modules/+velkora/+model" "$folder/modules/+velkora/+gone"
for file in velkora_lines.m +velkora/+model/fit_poles.m private/fit_poles.m \
            +velkora/+gone/old.m +velkora/+model/renamed.m Lines.mex libvelkora64.so; do
    : > "$folder/modules/$file"
done
printf '%s' 'velkora_lines.m;+velkora/+model/fit_poles.m' > "$folder/kept.txt"
"$cmake" -DFOLDER="$folder/modules" -DKEPT_LIST="$folder/kept.txt" -P "$script"
left=$(cd "$folder/modules" && find . | sort | tr '\n' ' ')
expected='. ./+velkora ./+velkora/+model ./+velkora/+model/fit_poles.m ./Lines.mex ./libvelkora64.so ./velkora_lines.m '
if [ "$left" != "$expected" ]; then
    echo "left:     $left"
    echo "expected: $expected"
    exit 1
fi
echo "only the shipped files are left"
