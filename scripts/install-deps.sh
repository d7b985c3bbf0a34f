#!/usr/bin/env bash
# Installs the Debian packages needed to build, test and play. Skips what is
# already present; works as root (CI) and through sudo (a player's machine).
# "install-deps.sh web" installs what the browser build and its test need
# instead (scripts/build-web.sh asks for it).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev
  nettle-dev libsqlite3-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  nlohmann-json3-dev libsimdjson-dev  # only the parcel file benchmark's peers
  fonts-dejavu-core fonts-dotgothic16 xvfb xdg-utils  # DotGothic16: the pixel UI font; DejaVu: its fallback
  imagemagick xdotool  # screenshots and key presses when checking the game under xvfb
  desktop-file-utils appstream  # the package check validates the menu entry and the metainfo
  file dpkg-dev  # cpack's Debian generator: file and dpkg-shlibdeps find the libraries' packages
  clang-14 libclang-rt-14-dev  # scripts/fuzz.sh: libFuzzer and the sanitizers for clang
  clang-format  # scripts/check-format.sh, which CI runs over every C++ file
)

if [ "${1:-}" = "web" ]; then
  packages=(
    emscripten chromium  # the compiler for the browser build; the browser its test drives
    dpkg-dev  # apt-get source unpacks the libraries' source packages with it
    build-essential tcl  # native helpers: nettle's table generator, sqlite's amalgamation
    cmake ninja-build python3  # python3 also serves the pages
    fonts-dejavu-core fonts-dotgothic16
    fonttools brotli  # the pixel font cut to the game's characters; the served files precompressed
  )
  # A node from elsewhere brings its own npm; Debian's node needs the npm package.
  command -v npm >/dev/null 2>&1 || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  SUDO=""
elif command -v sudo >/dev/null 2>&1; then
  SUDO="sudo"
else
  echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
