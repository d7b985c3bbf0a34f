#!/usr/bin/env bash
# Installs the Debian packages needed to build, test and play. Skips what is
# already present; works as root (CI) and through sudo (a player's machine).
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
)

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
