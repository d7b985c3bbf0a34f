#!/usr/bin/env bash
# The browser test: builds the web version (scripts/build-web.sh; the
# libraries are built once into a cache), installs the test's node packages
# from the committed lockfile (npm ci), and drives the build in headless
# Chromium (tests/web/browser_test.js, which serves it with
# scripts/serve-web.py) against the desktop build's float text (NATIVE_BUILD,
# default build/release, built when missing).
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
mkdir -p "$tools"
if ! cmp -s tests/web/package-lock.json "$tools/package-lock.json" || [ ! -d "$tools/node_modules/puppeteer-core" ]; then
  cp tests/web/package.json tests/web/package-lock.json "$tools/"
  (cd "$tools" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
built=$(date +%s)
echo "test-web: build $((built - start)) s"
native_line=$("$native/float_text_check")
NODE_PATH="$tools/node_modules" node tests/web/browser_test.js "$root/build/web" "$native_line"
echo "test-web: passed in $(($(date +%s) - start)) s"
