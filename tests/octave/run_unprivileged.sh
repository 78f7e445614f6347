#!/bin/sh
# Runs a command without root's rights: as nobody when started as root
# (setpriv, from util-linux), as it is otherwise. Exits 77, which ctest
# takes for a skip, when root's rights cannot be dropped.
#
# nobody may be unable to reach the checkout (a clone inside a folder only
# its owner may enter, as mktemp -d makes one, or a home folder of mode
# 0700). Every argument that names a file or folder nobody cannot read is
# therefore copied into a folder of our own under the temporary folder,
# which nobody may read but not change, and handed on as that copy: a
# folder whole, a file with the whole folder it lies in (so that what a
# test script finds beside itself comes along). The command runs in that
# folder; the copies are taken away at the end. The command itself runs
# as nobody all the same.
if [ "$(id -u)" != 0 ]; then
    exec "$@"
fi
if ! command -v setpriv >/dev/null; then
    echo "skipped: setpriv not found, root's rights cannot be dropped"
    exit 77
fi
as_nobody() {
    setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=/tmp "$@"
}

umask 022
stage=$(mktemp -d) || exit 1
trap 'rm -rf "$stage"' EXIT
count=$#
index=0
while [ "$index" -lt "$count" ]; do
    argument=$1
    shift
    index=$((index + 1))
    if [ -e "$argument" ] && ! as_nobody test -r "$argument"; then
        mkdir "$stage/$index" || exit 1
        if [ -d "$argument" ]; then
            cp -R "$argument" "$stage/$index/" || exit 1
            argument=$stage/$index/$(basename "$argument")
        else
            folder=$(dirname "$argument")
            cp -R "$folder" "$stage/$index/" || exit 1
            argument=$stage/$index/$(basename "$folder")/$(basename "$argument")
        fi
    fi
    set -- "$@" "$argument"
done
chmod -R go+rX,go-w "$stage" || exit 1
cd "$stage" || exit 1
as_nobody "$@"
