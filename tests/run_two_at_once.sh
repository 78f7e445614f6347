#!/bin/sh
# Runs two copies of a test program at the same time, as a second checkout
# or a CI run beside a developer's run would: both must pass, each with
# temporary files of its own.
#
#   run_two_at_once.sh TEST_PROGRAM
set -u
log=$(mktemp -d) || exit 1
trap 'rm -rf "$log"' EXIT
"$1" > "$log/first" 2>&1 &
first=$!
"$1" > "$log/second" 2>&1 &
second=$!
status=0
wait $first || { echo "first copy failed:"; cat "$log/first"; status=1; }
wait $second || { echo "second copy failed:"; cat "$log/second"; status=1; }
exit $status
