#!/usr/bin/env bash
# Builds the browser version into build/web/ (underdig.html, .js, .wasm, .data).
# Installs emscripten and Chromium from Debian, fetches the source packages of
# the libraries through apt into build/web-deps/ (with a sources file of its
# own: the system's apt configuration is left as it is) and builds them once
# with emcc into a cache outside the checkout; later runs and later clones
# reuse them. UNDERDIG_WEB_DEPS moves the sources' folder.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
deps="${UNDERDIG_WEB_DEPS:-$root/build/web-deps}"
export NODE_PATH=/usr/share/nodejs  # emcc's own tools look for acorn there

# ---- packages ---------------------------------------------------------------
scripts/install-deps.sh web

# ---- library sources, through apt with our own deb-src list ------------------
libs=(libsdl2 freetype libsdl2-ttf libsdl2-image sqlite3 nettle)
src="$deps/src"
mkdir -p "$src" "$deps/apt/lists/partial" "$deps/apt/cache/archives/partial"
apt_opts=(-o Dir::Etc::SourceList="$deps/apt/sources.list" -o Dir::Etc::SourceParts="$deps/apt/parts"
          -o Dir::State::Lists="$deps/apt/lists" -o Dir::Cache="$deps/apt/cache"
          -o Debug::NoLocking=1)
if [ ! -f "$deps/apt/.updated" ]; then
  # The same archives and suites as the system's sources, as deb-src, in
  # lists and caches of our own.
  mkdir -p "$deps/apt/parts"
  : >"$deps/apt/parts/web.sources"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed 's/^Types:.*/Types: deb-src/' "$f" >>"$deps/apt/parts/web.sources"
    echo >>"$deps/apt/parts/web.sources"
  done
  : >"$deps/apt/sources.list"
  if [ -f /etc/apt/sources.list ]; then
    { grep -E '^deb ' /etc/apt/sources.list || true; } | sed 's/^deb /deb-src /' >"$deps/apt/sources.list"
  fi
  apt-get "${apt_opts[@]}" update -q
  touch "$deps/apt/.updated"
fi

# The built libraries are kept outside the checkout, under a key of the source
# packages' versions, the compiler's version and this script, so a new clone
# on the same machine reuses them. UNDERDIG_WEB_CACHE moves that folder.
# The source packages the libraries are built from, as "name version" lines.
# (Asked in an empty folder: apt lists no file that is already there.)
listing=$(mktemp -d)
versions=$( (cd "$listing" && apt-get "${apt_opts[@]}" source -q --print-uris "${libs[@]}") |
            awk '$2 ~ /\.dsc$/ { sub(/\.dsc$/, "", $2); sub(/_/, " ", $2); print $2 }' | sort)
rmdir "$listing"
[ -n "$versions" ] || { echo "build-web: apt names no source packages for ${libs[*]}" >&2; exit 1; }
compiler=$(emcc --version | sed -n 1p)  # sed reads it all: head could end emcc on SIGPIPE, fatal under pipefail
key=$( { echo "$versions"; echo "$compiler"; cat "$root/scripts/build-web.sh"; } | sha256sum | cut -c1-16)
marks="${UNDERDIG_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/underdig/web-deps}/$key"
prefix="$marks/prefix"
mkdir -p "$prefix"
all=(sdl2 freetype ttf image sqlite nettle)
missing_libs=0
for l in "${all[@]}"; do [ -f "$marks/.built-$l" ] || missing_libs=1; done

if [ "$missing_libs" = 1 ] && [ ! -f "$src/.fetched" ]; then
  (cd "$src" && apt-get "${apt_opts[@]}" source -q --download-only "${libs[@]}")
  touch "$src/.fetched"
fi
unpacked() { find "$src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | sed -n 1p; }
if [ "$missing_libs" = 1 ] && [ ! -f "$src/.unpacked" ]; then
  (cd "$src" && for dsc in *.dsc; do dpkg-source --no-check -x "$dsc" >/dev/null; done)
  touch "$src/.unpacked"
fi

built() { [ -f "$marks/.built-$1" ]; }
done_lib() { touch "$marks/.built-$1"; }
ecmake() {  # source dir, build dir, options...
  local s=$1 b=$2
  shift 2
  emcmake cmake -S "$s" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" "$@" >"$b.log" 2>&1 || {
      tail -n 40 "$b.log"; exit 1; }
  cmake --build "$b" >>"$b.log" 2>&1 && cmake --install "$b" >>"$b.log" 2>&1 || { tail -n 40 "$b.log"; exit 1; }
}
t0=$(date +%s)
if ! built sdl2; then
  echo "build-web: SDL2"
  ecmake "$(unpacked libsdl2)" "$deps/b-sdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
  done_lib sdl2
fi
if ! built freetype; then
  echo "build-web: freetype"
  ecmake "$(unpacked freetype)" "$deps/b-freetype" -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=TRUE \
    -DFT_DISABLE_BZIP2=TRUE -DFT_DISABLE_PNG=TRUE -DFT_DISABLE_HARFBUZZ=TRUE -DFT_DISABLE_BROTLI=TRUE
  done_lib freetype
fi
if ! built ttf; then
  echo "build-web: SDL2_ttf"
  ecmake "$(unpacked libsdl2-ttf)" "$deps/b-ttf" -DBUILD_SHARED_LIBS=OFF -DSDL2TTF_VENDORED=OFF \
    -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
  done_lib ttf
fi
if ! built image; then
  echo "build-web: SDL2_image"
  ecmake "$(unpacked libsdl2-image)" "$deps/b-image" -DBUILD_SHARED_LIBS=OFF -DSDL2IMAGE_BACKEND_STB=ON \
    -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF \
    -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF \
    -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF \
    -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_PNG=ON
  done_lib image
fi
if ! built sqlite; then
  echo "build-web: sqlite"
  d="$(unpacked sqlite3)"
  b="$deps/b-sqlite"
  mkdir -p "$b"
  # The amalgamation is made by the native tools; only sqlite3.c goes to emcc.
  (cd "$b" && "$d/configure" >"$b.log" 2>&1 && make sqlite3.c >>"$b.log" 2>&1) || { tail -n 40 "$b.log"; exit 1; }
  emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c "$b/sqlite3.c" -o "$b/sqlite3.o"
  mkdir -p "$prefix/lib" "$prefix/include"
  emar rcs "$prefix/lib/libsqlite3.a" "$b/sqlite3.o"
  cp "$b/sqlite3.h" "$prefix/include/"
  done_lib sqlite
fi
if ! built nettle; then
  echo "build-web: nettle"
  d="$(unpacked nettle)"
  b="$deps/b-nettle"
  rm -rf "$b"
  cp -a "$d" "$b"  # keeps the time stamps, so make regenerates nothing (configure, etc.)
  # desdata.stamp comes in the source but desdata, a build-time helper, does not.
  (cd "$b" && CC_FOR_BUILD=gcc emconfigure ./configure --host=wasm32-unknown-emscripten --prefix="$prefix" --disable-assembler \
      --disable-shared --disable-openssl --disable-documentation --disable-public-key --disable-fat \
      >"$b.log" 2>&1 && rm -f desdata.stamp && emmake make libnettle.a >>"$b.log" 2>&1) || { tail -n 40 "$b.log"; exit 1; }
  mkdir -p "$prefix/lib" "$prefix/include/nettle"
  cp "$b/libnettle.a" "$prefix/lib/"
  cp "$b"/*.h "$prefix/include/nettle/"
  done_lib nettle
fi
t1=$(date +%s)
[ "$t1" -gt "$t0" ] && echo "build-web: libraries built in $((t1 - t0)) s"

# ---- the game -----------------------------------------------------------------
if [ "${1:-}" = "--deps-only" ]; then exit 0; fi
emcmake cmake -S "$root" -B "$root/build/web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DUNDERDIG_TESTS=OFF -DUNDERDIG_BENCH=OFF -DUNDERDIG_WEB_PREFIX="$prefix" >/dev/null
cmake --build "$root/build/web"
# What the libraries in this build came from, kept beside it and in the log.
{ echo "# Source packages of the libraries in this build (Debian), and the compiler"
  echo "$versions"
  echo "emcc $compiler"; } >"$root/build/web/source-versions.txt"
echo "build-web: built $root/build/web/underdig.html; libraries from:"
sed -n '2,$p' "$root/build/web/source-versions.txt" | sed 's/^/build-web:   /'

