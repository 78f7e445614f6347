#!/bin/sh
# Which velkora64.dll the Windows modules load. A decoy velkora64.dll of
# ours, of another version, lies in Wine's System32 and on the PATH, where
# an installed driver would: the modules unpacked from the simulated
# board's zip still load the simulated board beside them, and the modules
# of dist/win64, which holds no velkora64.dll, load the decoy.
#
#   check_sim_folder.sh CMAKE SIM_ZIP DIST_WIN64 STANDINS DECOY_DLL
#
# WINEPREFIX must be a prefix of this test's own: the decoy stays in its
# System32.
set -u
cmake=$1 sim_zip=$2 win64=$3 standins=$4 decoy=$5
SIM_VERSION="velkora-sim 1.0" DECOY_VERSION="decoy driver 0.1"

[ -f "$sim_zip" ] || { echo "$sim_zip is missing (make release)"; exit 1; }
system32=$WINEPREFIX/drive_c/windows/system32
[ -d "$system32" ] || { echo "no Wine prefix in $WINEPREFIX"; exit 1; }
for variable in $(env | sed -n 's/^\(VELKORA_SIM_[A-Z0-9_]*\)=.*/\1/p'); do
    unset "$variable"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$decoy" "$system32/velkora64.dll" || exit 1
mkdir "$work/decoy" "$work/host" "$work/sim" || exit 1
cp "$decoy" "$work/decoy/" || exit 1
# The host with MATLAB's stand-ins but no velkora64.dll of its own.
cp "$standins/mexrun.exe" "$standins/libmx.dll" "$standins/libmex.dll" "$work/host/" || exit 1
(cd "$work/sim" && "$cmake" -E tar xf "$sim_zip") || exit 1
sim_folder=$(ls -d "$work"/sim/*)
echo "ExciteAcquire 1024 21.3 50 10 20 0.1 1 0 0 75 0.5 'hard'" > "$work/script.txt"

# version_from MODULE_DIR: the library version ExciteAcquire reports when
# loaded from MODULE_DIR.
version_from() {
    (cd "$work" && WINEPATH="Z:$work/decoy" wine "$work/host/mexrun.exe" "$1" script.txt) |
        tr -d '\r' | sed -n 's/^Using velkora library version //p'
}

status=0
for case in "$sim_folder|$SIM_VERSION" "$win64|$DECOY_VERSION"; do
    folder=${case%%|*} expected=${case#*|}
    reported=$(version_from "$folder")
    if [ "$reported" != "$expected" ]; then
        echo "modules of $folder: library version \"$reported\", expected \"$expected\""
        status=1
    fi
done
[ $status = 0 ] && echo "the simulated board's folder loads its own velkora64.dll, past a decoy" \
    "in System32 and on the PATH; dist/win64 loads the decoy"
exit $status
