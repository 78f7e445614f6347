#!/bin/sh
# Runs board_session.txt through a mexrun host on a board whose status,
# scan count and data are pinned, and checks what it wrote against the
# transcript, journal and debug trace worked out by hand. Then runs
# board_session_physical.txt, seeded runs on a simulated sample, in two
# processes one after the other: the second must repeat the first to the
# last bit, and the same experiment run twice must draw other noise.
#
#   run_session.sh SINC_TABLE OUT_DIR HOST_COMMAND... MODULE_DIR
#
# Leaves transcript.txt, journal.txt and debug.txt of each session in
# OUT_DIR (physical_*.txt for the second), for comparing one host with
# another.
set -u
here=$(cd "$(dirname "$0")" && pwd)
sinc_table=$1 out=$2
shift 2

# Both experiments load the same sinc table.
dds_line="kx_dds_load $(tr '\n' ' ' < "$sinc_table")626688 -> 0" || exit 1
rm -rf "$out" && mkdir -p "$out" || exit 1
# The board's answers must not depend on when they are asked, nor on the
# caller's environment.
for variable in $(env | sed -n 's/^\(VELKORA_SIM_[A-Z0-9_]*\)=.*/\1/p'); do
    unset "$variable"
done
export VELKORA_SIM_STATUS=4 VELKORA_SIM_SCAN_COUNT=2 VELKORA_SIM_DATA=pattern
export VELKORA_SIM_JOURNAL=journal.txt

cd "$out" || exit 1
"$@" "$here/board_session.txt" > transcript.txt 2> debug.txt
result=$?
if [ $result != 0 ]; then
    echo "the host ended with status $result"
    cat debug.txt
    exit 1
fi

status=0
awk -f "$here/match_transcript.awk" "$here/board_session_transcript.txt" transcript.txt ||
    status=1

awk -v dds="$dds_line" '$0 == "<sinc table>" { print dds; next } { print }' \
    "$here/board_session_journal.txt" > expected_journal.txt
if ! cmp -s expected_journal.txt journal.txt; then
    echo "journal differs from the one expected:"
    diff expected_journal.txt journal.txt | cut -c1-200 | head -40
    status=1
fi

# Debug mode copies to standard error what reaches the journal from
# "DriverTrace 1" up to "DriverTrace 0" switching it off.
awk '/^kx_set_debug 1 /{ on = 1 } /^kx_set_debug 0 /{ on = 0 } on' expected_journal.txt \
    > expected_debug.txt
if ! cmp -s expected_debug.txt debug.txt; then
    echo "debug trace differs from the one expected:"
    diff expected_debug.txt debug.txt | cut -c1-200 | head -40
    status=1
fi
[ $status = 0 ] && echo "transcript, journal and debug trace as expected"

# physical_session PREFIX HOST_COMMAND... MODULE_DIR: the seeded session
# in a process of its own, with the settings in $receiver too.
receiver=
physical_session() {
    prefix=$1
    shift
    rm -f "${prefix}journal.txt"
    env -u VELKORA_SIM_STATUS -u VELKORA_SIM_SCAN_COUNT -u VELKORA_SIM_DATA $receiver \
        VELKORA_SIM_JOURNAL="${prefix}journal.txt" VELKORA_SIM_SEED=0x5eed \
        VELKORA_SIM_SPEEDUP=1e9 VELKORA_SIM_T1_MS=300 \
        VELKORA_SIM_RESONANCE_MHZ="21.305:1:50,21.3042:0.5:20,21.2971:0.3:80" \
        "$@" "$here/board_session_physical.txt" > "${prefix}transcript.txt" 2> "${prefix}debug.txt"
}

# call_output N FILE: what the Nth call of a transcript printed and returned.
call_output() {
    awk -v n="$1" '/^>> /{ call++; next } call == n' "$2"
}

if ! physical_session physical_ "$@" || ! physical_session again_ "$@"; then
    echo "the host ended the seeded session with an error"
    cat physical_debug.txt again_debug.txt
    exit 1
fi
for file in transcript.txt journal.txt debug.txt; do
    if ! cmp -s "physical_$file" "again_$file"; then
        echo "the seeded session's $file differs in a second process"
        status=1
    fi
done
if [ -z "$(call_output 3 physical_transcript.txt)" ] ||
    [ "$(call_output 3 physical_transcript.txt)" = "$(call_output 5 physical_transcript.txt)" ]; then
    echo "the seeded session's two runs of one experiment fetched the same data"
    status=1
fi
[ $status = 0 ] && echo "seeded session: the same in two processes, other noise in each run"

# The same with every imperfection of the receiver set: for comparing hosts,
# and it must differ from the session without them.
receiver="VELKORA_SIM_RX_PHASE_DEG=30 VELKORA_SIM_DC_COUNTS=500,-200
    VELKORA_SIM_IQ_IMBALANCE=1.1,6 VELKORA_SIM_RINGDOWN=2e6:15"
if ! physical_session imperfect_ "$@"; then
    echo "the host ended the seeded session with an imperfect receiver with an error"
    cat imperfect_debug.txt
    exit 1
fi
if [ "$(call_output 3 imperfect_transcript.txt)" = "$(call_output 3 physical_transcript.txt)" ]; then
    echo "the receiver's imperfections changed nothing in the seeded session"
    status=1
fi

# The same on a magnet and a probe that are not uniform: for comparing
# hosts, and it must differ from the session on uniform ones.
receiver="VELKORA_SIM_SHIM_HZ=40 VELKORA_SIM_B1_SPREAD=0.1"
if ! physical_session spread_ "$@"; then
    echo "the host ended the seeded session with spread fields with an error"
    cat spread_debug.txt
    exit 1
fi
if [ "$(call_output 3 spread_transcript.txt)" = "$(call_output 3 physical_transcript.txt)" ]; then
    echo "the spread fields changed nothing in the seeded session"
    status=1
fi
exit $status
