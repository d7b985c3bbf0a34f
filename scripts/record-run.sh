#!/usr/bin/env bash
# Records again the run that tests/autoplay replays (TheRecordedRunStillPlaysTheSame):
# the bot's tour of a few minutes. Needed when a change of play is meant.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh debug
build/debug/underdig_bot --seed "${1:-21}" --minutes 5.5 --tour --quiet --record tests/autoplay/data/run.replay
