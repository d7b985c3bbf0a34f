#!/usr/bin/env bash
# Builds the browser version when it is missing or older than any of its
# sources (scripts/build-web.sh) and serves it on 127.0.0.1 with its
# precompressed files (scripts/serve-web.py); prints the address to open.
# PORT picks the port (8080).
set -euo pipefail
cd "$(dirname "$0")/.."
page=build/web/underdig.html
if [ ! -f "$page" ] || [ ! -f build/web/built.stamp ] ||
   [ -n "$(find src web cmake CMakeLists.txt scripts/build-web.sh -newer build/web/built.stamp -print -quit)" ]; then
  scripts/build-web.sh
fi
port="${PORT:-8080}"
echo "Underdig in the browser: http://127.0.0.1:$port/underdig.html  (Ctrl+C stops)"
exec python3 scripts/serve-web.py build/web "$port"
