#!/bin/sh
# uninstall.sh RECORD DESTDIR PREFIX: undoes the install described by RECORD (install/record.cmake
# writes it): removes the files that install put there, then their folders and the folders it
# made, each once it is empty. It removes nothing and says why when DESTDIR or PREFIX is not the
# install's, or when a file there is no longer the one installed (its checksum differs); a file
# already gone is passed over.
set -eu
record=$1 destdir=$2 prefix=$3
if [ ! -f "$record" ]; then
    echo "uninstall: nothing to uninstall: no $record" >&2
    exit 1
fi
was_destdir=$(sed -n 's/^destdir //p' "$record")
was_prefix=$(sed -n 's/^prefix //p' "$record")
if [ "$destdir" != "$was_destdir" ] || [ "$prefix" != "$was_prefix" ]; then
    echo "uninstall: the last install went to DESTDIR='$was_destdir' PREFIX='$was_prefix'; uninstall with those" >&2
    exit 1
fi
changed=0
while read -r kind sum path; do
    if [ "$kind" = file ] && [ -e "$path" ] && [ "$(cmake -E sha256sum "$path" | cut -d' ' -f1)" != "$sum" ]; then
        echo "uninstall: $path is not the file installed there; move it away or restore it, then run again" >&2
        changed=1
    fi
done <"$record"
[ "$changed" = 0 ] || exit 1
while read -r kind sum path; do
    if [ "$kind" = file ] && [ -e "$path" ]; then
        rm -f -- "$path"
        echo "removed $path"
        rmdir -- "${path%/*}" 2>/dev/null || true
    fi
done <"$record"
# The folders made by the install, deepest first.
sed -n 's/^dir //p' "$record" | sort -r | while IFS= read -r dir; do rmdir -- "$dir" 2>/dev/null || true; done
rm -f -- "$record" "${record%/*}/install_manifest.txt"
