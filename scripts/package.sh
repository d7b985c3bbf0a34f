#!/usr/bin/env bash
# Builds the release and makes its Debian package in build/release.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh release
cd build/release
cpack --config CPackConfig.cmake
