#!/bin/sh
# Runs the game for a few frames in a fresh data directory on the dummy video
# and audio drivers; fails on a non-zero exit or an error line in the log.
set -u
game="$1"
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
"$game" --frames 30 --data "$dir" || { echo "smoke: exit status $?"; exit 1; }
[ -f "$dir/underdig.log" ] || { echo "smoke: no log written"; exit 1; }
[ -f "$dir/settings.sqlite3" ] || { echo "smoke: no settings store"; exit 1; }
if grep -q '^error:' "$dir/underdig.log"; then
  echo "smoke: errors in the log:"; grep '^error:' "$dir/underdig.log"; exit 1
fi
exit 0
