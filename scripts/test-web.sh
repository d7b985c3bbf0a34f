#!/usr/bin/env bash
# The browser test: builds the web version (scripts/build-web.sh; the
# libraries are built once into build/web-deps), serves it on 127.0.0.1,
# drives it in headless Chromium through puppeteer-core and compares the
# float text with the desktop build's (NATIVE_BUILD, default build/release,
# built when missing).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
start=$(date +%s)
scripts/build-web.sh
native="${NATIVE_BUILD:-build/release}"
if [ ! -x "$native/float_text_check" ]; then
  [ "$native" = build/release ] || { echo "test-web: no $native/float_text_check" >&2; exit 1; }
  scripts/build.sh release >/dev/null
fi
tools="$root/build/web-test"
if [ ! -d "$tools/node_modules/puppeteer-core" ]; then
  mkdir -p "$tools"
  (cd "$tools" && npm install --no-audit --no-fund --loglevel=error puppeteer-core@22 >/dev/null)
fi
built=$(date +%s)
echo "test-web: build $((built - start)) s"
native_line=$("$native/float_text_check")
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/underdig.html')" 2>/dev/null && break
  sleep 0.1
done
NODE_PATH="$tools/node_modules" node tests/web/browser_test.js "http://127.0.0.1:$port" "$native_line"
echo "test-web: passed in $(($(date +%s) - start)) s"
