#!/bin/sh
# Link launcher that appends a resource archive to the program it links:
#   attach-launcher.sh <rescomp> <archive> <link command...>
rescomp="$1"
archive="$2"
shift 2
"$@" || exit $?
out=""
prev=""
for a in "$@"; do
  [ "$prev" = "-o" ] && out="$a"
  prev="$a"
done
[ -n "$out" ] || { echo "attach-launcher: no -o in the link command" >&2; exit 1; }
exec "$rescomp" --attach "$out" "$archive"
