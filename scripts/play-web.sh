#!/usr/bin/env bash
# Builds the browser version when missing (scripts/build-web.sh) and serves
# it on 127.0.0.1; prints the address to open. PORT picks the port (8080).
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/web/underdig.html ] || scripts/build-web.sh
port="${PORT:-8080}"
echo "Underdig in the browser: http://127.0.0.1:$port/underdig.html  (Ctrl+C stops)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web
