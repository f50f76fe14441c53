#!/bin/sh
# Runs every solver on its example input and shows the input and the answer.
bin=$1
dir=$(dirname "$0")
out="${TMPDIR:-/tmp}/demo.$$"
# The answer's file goes however the run ends, a Ctrl-C included.
trap 'rm -f "$out"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
for input in "$dir"/*.in; do
  name=$(basename "$input" .in)
  echo "== $name"
  if [ -s "$input" ]; then sed 's/^/   in: /' "$input"; else echo "   in: (nothing is read)"; fi
  "$bin/$name" <"$input" >"$out" || exit 1
  sed 's/^/  out: /' "$out"
  if [ -n "$(tail -c 1 "$out")" ]; then echo "   (no line end)"; fi
done
