#!/bin/sh
# The bot plays and is killed (SIGKILL) at a random time, again and again,
# each run going on from the data the last one left; every start after a
# kill must read back exactly the last save that was finished.
#   kill_during_play.sh <underdig_bot> [rounds]
set -eu
bot="$1"
rounds="${2:-6}"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
data="$dir/data"
log="$dir/saves.log"
mkdir -p "$data"
i=1
while [ "$i" -le "$rounds" ]; do
  # Killed somewhere within 2 to 9 seconds of wall time, mid-play.
  wait_ms=$(( 2000 + $(od -An -N2 -tu2 /dev/urandom | tr -d ' ') % 7000 ))
  "$bot" --seed 1 --tour --minutes 30 --quiet --data "$data" --save-log "$log" >"$dir/run.out" 2>&1 &
  pid=$!
  sleep "$(awk "BEGIN{print $wait_ms/1000}")"
  kill -KILL "$pid" 2>/dev/null || { echo "run $i ended before its kill"; cat "$dir/run.out"; exit 1; }
  wait "$pid" 2>/dev/null || true
  if [ -s "$log" ]; then
    # The same seed picks the same slot, so the check loads that game.
    if ! "$bot" --seed 1 --quiet --data "$data" --check-save "$log" >"$dir/check.out" 2>&1; then
      echo "round $i (killed after ${wait_ms} ms):"
      cat "$dir/check.out"
      exit 1
    fi
    grep "the last save" "$dir/check.out" || true
  fi
  i=$((i + 1))
done
echo "kill_during_play: $rounds kills, $(grep -c -v saving "$log" 2>/dev/null || echo 0) saves written"
