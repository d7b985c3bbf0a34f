#!/bin/sh
# Builds the Debian package of a build folder and checks it as an installer
# would see it: the files a desktop needs in their places, dependencies that
# this Debian can satisfy, valid menu entry and metainfo, and a game that
# starts (`underdig --help`) from the unpacked tree.
#   scripts/check-package.sh BUILD_DIR APP_ID
set -eu
build=$(cd "$1" && pwd)
id=$2
work="$build/package-check"
fail() { echo "check-package: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
set -- "$work"/out/underdig_*.deb
[ -f "$1" ] || fail "no package made"
deb=$1

dpkg-deb --contents "$deb" | awk '{print $6}' >"$work/contents"
for f in ./usr/bin/underdig \
  "./usr/share/applications/$id.desktop" \
  "./usr/share/metainfo/$id.metainfo.xml" \
  ./usr/share/icons/hicolor/16x16/apps/"$id".png \
  ./usr/share/icons/hicolor/32x32/apps/"$id".png \
  ./usr/share/icons/hicolor/48x48/apps/"$id".png \
  ./usr/share/icons/hicolor/64x64/apps/"$id".png \
  ./usr/share/icons/hicolor/128x128/apps/"$id".png \
  ./usr/share/icons/hicolor/256x256/apps/"$id".png; do
  grep -qx "$f" "$work/contents" || fail "$f is not in the package"
done

depends=$(dpkg-deb --field "$deb" Depends)
for p in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-image-2.0-0 libsqlite3-0 libnettle8 fonts-dotgothic16 fonts-dejavu-core; do
  echo "$depends" | grep -q "$p" || fail "Depends lacks $p: $depends"
done
# apt resolves the dependencies against this machine's sources without
# installing anything.
apt-get install --simulate -q "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt cannot install the package"; }

dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/$id.desktop" || fail "menu entry is not valid"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/$id.metainfo.xml" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log" >&2; fail "metainfo is not valid"; }
for size in 16 256; do
  identify -format '%w %h' "$work/root/usr/share/icons/hicolor/${size}x$size/apps/$id.png" >"$work/size"
  [ "$(cat "$work/size")" = "$size $size" ] || fail "${size}x$size icon is $(cat "$work/size")"
done

"$work/root/usr/bin/underdig" --help >"$work/help.txt" || fail "underdig --help failed"
grep -q "^usage: underdig" "$work/help.txt" || fail "underdig --help printed: $(cat "$work/help.txt")"
rm -rf "$work"
echo "check-package: $(basename "$deb") installs and starts"
