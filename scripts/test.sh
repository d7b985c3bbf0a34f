#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers and runs every test.
# CI builds the "ci" preset (warnings are errors), a developer the "debug" one.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
preset=debug
if [ "${CI:-}" = "true" ]; then preset=ci; fi
scripts/build.sh "$preset"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_FRAMEBUFFER_ACCELERATION=0
ctest --preset "$preset" "$@"
# CI fuzzes each file reader for 30 seconds (all at once, one core each).
if [ "${CI:-}" = "true" ]; then scripts/fuzz.sh 30; fi
