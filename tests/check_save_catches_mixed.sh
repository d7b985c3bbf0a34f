#!/bin/sh
# The save checks must catch a mixed save: after a save that landed, the
# data is changed as a half-applied save would leave it, and
# underdig_bot --check-save must refuse it, also when the log ends in a save
# that was decided and then cut short.
#   check_save_catches_mixed.sh <underdig_bot>
set -eu
bot="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
data="$dir/data"
log="$dir/saves.log"
mkdir -p "$data"
: >"$log"
status=0
# Killed right after its second save.
"$bot" --seed 1 --tour --minutes 30 --quiet --data "$data" --save-log "$log" --kill-in-save 2:100000 \
  >"$dir/run.out" 2>&1 || status=$?
[ "$status" -eq 137 ] || { echo "the run ended with status $status, not by its kill"; cat "$dir/run.out"; exit 1; }
grep -q '^saved ' "$log" || { echo "nothing was saved"; exit 1; }
cp -a "$data" "$dir/clean"
check() {
  "$bot" --seed 1 --quiet --data "$data" --check-save "$1" >"$dir/check.out" 2>&1
}
restore() {
  rm -rf "$data"
  cp -a "$dir/clean" "$data"
}
check "$log" || { echo "the clean save does not read back:"; cat "$dir/check.out"; exit 1; }
restore
# One game file of the save changed, as if a later save had renamed it in and stopped.
file=$(grep '^saved ' "$log" | tail -n 1 | tr ' ' '\n' | grep '^parcel_game_' | head -n 1 | cut -d= -f1)
[ -n "$file" ] || { echo "the save names no game file"; exit 1; }
printf ' ; Planted : 1 : System.Int32' >>"$data/$file"
if check "$log"; then echo "a changed game file was not caught"; cat "$dir/check.out"; exit 1; fi
grep -q "the game file $file differs" "$dir/check.out" || { echo "caught for another reason:"; cat "$dir/check.out"; exit 1; }
# The same while the log ends in a save that was decided and cut short.
cp "$log" "$dir/cut.log"
echo "saving profile+hold 0000000000000000" >>"$dir/cut.log"
if check "$dir/cut.log"; then echo "a changed game file was not caught after a cut save"; exit 1; fi
restore
# A game file the save does not name, holding a saved block: a promoted temporary file.
block=$(grep -l 'IsExists' "$data"/parcel_game_*.txt | head -n 1)
[ -n "$block" ] || { echo "no saved block to copy"; exit 1; }
cp "$block" "$(echo "$block" | sed 's/_[mp][0-9]*_[mp][0-9]*\.txt$/_p990_m990.txt/')"
if check "$log"; then echo "a game file from outside the save was not caught"; exit 1; fi
grep -q "is not the save's" "$dir/check.out" || { echo "caught for another reason:"; cat "$dir/check.out"; exit 1; }
restore
check "$log" || { echo "the restored save does not read back"; exit 1; }
echo "check_save_catches_mixed: every planted mixed save was caught"
