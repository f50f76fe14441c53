#!/bin/sh
# Runs every solver on its example input and shows the input and the answer.
bin=$1
dir=$(dirname "$0")
for input in "$dir"/*.in; do
  name=$(basename "$input" .in)
  echo "== $name"
  if [ -s "$input" ]; then sed 's/^/   in: /' "$input"; else echo "   in: (nothing is read)"; fi
  "$bin/$name" <"$input" >"${TMPDIR:-/tmp}/demo.$$" || exit 1
  sed 's/^/  out: /' "${TMPDIR:-/tmp}/demo.$$"
  [ -n "$(tail -c 1 "${TMPDIR:-/tmp}/demo.$$")" ] && echo "   (no line end)"
done
rm -f "${TMPDIR:-/tmp}/demo.$$"
