#!/bin/sh
# The bot plays and is killed (SIGKILL) at chosen points, again and again,
# each run going on from the data the last one left: at chosen file
# operations of a save (the disk behind the writer thread, as the game runs)
# and at chosen frames of play. Every start after a kill must read back
# exactly the last save that landed or the one decided when the kill came;
# a round that saved nothing fails, as it would prove nothing. The same
# points every time, so a failure comes back. At the end a mixed save is
# planted, which the same check must refuse.
#   kill_during_play.sh <underdig_bot>
set -eu
bot="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
data="$dir/data"
log="$dir/saves.log"
mkdir -p "$data"
: >"$log"
round=0
for kill in frame:4000 save:1:1 save:1:2 save:1:3 save:1:5 save:1:8 save:1:13 save:1:21 save:1:34 \
  save:2:55 save:1:89 frame:2500 save:1:144; do
  round=$((round + 1))
  before=$(grep -c '^begin' "$log" || true)
  case "$kill" in
    frame:*) how="--kill-at-frame ${kill#frame:}" ;;
    *) how="--kill-in-save ${kill#save:}" ;;
  esac
  status=0
  "$bot" --seed 1 --tour --minutes 30 --quiet --data "$data" --save-log "$log" $how >"$dir/run.out" 2>&1 ||
    status=$?
  if [ "$status" -ne 137 ]; then
    echo "round $round ($kill): the run ended with status $status, not by its kill"
    cat "$dir/run.out"
    exit 1
  fi
  after=$(grep -c '^begin' "$log" || true)
  if [ "$after" -le "$before" ]; then
    echo "round $round ($kill): the run made no save before its kill"
    exit 1
  fi
  if ! "$bot" --seed 1 --quiet --data "$data" --check-save "$log" >"$dir/check.out" 2>&1; then
    echo "round $round (killed at $kill):"
    cat "$dir/check.out"
    exit 1
  fi
  echo "round $round ($kill): $(grep -h 'the last save\|nothing to check' "$dir/check.out" || true)"
done
# The check of the rounds catches a mixed save: one game file of the last
# save changed under it, as a half-applied later save would leave it.
file=$(grep '^saved ' "$log" | tail -n 1 | tr ' ' '\n' | grep '^parcel_game_' | head -n 1 | cut -d= -f1)
[ -n "$file" ] || { echo "the last save names no game file"; exit 1; }
printf ' ; Planted : 1 : System.Int32' >>"$data/$file"
if "$bot" --seed 1 --quiet --data "$data" --check-save "$log" >"$dir/check.out" 2>&1; then
  echo "a planted mixed save was not caught"
  exit 1
fi
echo "kill_during_play: $round kills, $(grep -c '^saved' "$log" || true) saves landed"
