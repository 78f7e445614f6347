#!/bin/sh
# Runs a command without root's rights: as nobody when started as root
# (setpriv, from util-linux), as it is otherwise. Exits 77, which ctest
# takes for a skip, when root's rights cannot be dropped.
if [ "$(id -u)" = 0 ]; then
    if ! command -v setpriv >/dev/null; then
        echo "skipped: setpriv not found, root's rights cannot be dropped"
        exit 77
    fi
    exec setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=/tmp "$@"
fi
exec "$@"
