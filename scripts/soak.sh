#!/usr/bin/env bash
# The bot plays for the given minutes of game time (default 60) under the
# sanitizers (debug preset) and checks the game after every frame.
#   scripts/soak.sh [minutes] [seed]
set -euo pipefail
cd "$(dirname "$0")/.."
minutes="${1:-60}"
seed="${2:-1}"
scripts/build.sh debug
build/debug/underdig_bot --seed "$seed" --minutes "$minutes" --quiet
