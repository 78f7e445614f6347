#!/bin/sh
# Compares two runs of run_session.sh: the same transcript, journal and
# debug trace of each session, the pinned one and the seeded physical one
# with and without the receiver's imperfections and with spread fields,
# byte for byte.
#
#   compare_sessions.sh DIR_A DIR_B
set -u
status=0
for file in transcript.txt journal.txt debug.txt \
    physical_transcript.txt physical_journal.txt physical_debug.txt \
    imperfect_transcript.txt imperfect_journal.txt imperfect_debug.txt \
    spread_transcript.txt spread_journal.txt spread_debug.txt; do
    if ! cmp "$1/$file" "$2/$file"; then
        diff "$1/$file" "$2/$file" | cut -c1-200 | head -20
        status=1
    fi
done
[ $status = 0 ] && echo "$1 and $2: the same transcripts, journals and debug traces"
exit $status
