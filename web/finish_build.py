#!/usr/bin/env python3
"""After the browser build links: the web app's files beside the game's.

finish_build.py BUILD_DIR WEB_SOURCE_DIR
Recompresses the icons' PNGs, makes favicon.ico, copies the manifest, writes
service-worker.js with the build's files and their hash, and precompresses
every served file (.gz, and .br when brotli is there) for the server to send
with its encoding.
"""
import gzip
import hashlib
import json
import os
import shutil
import struct
import subprocess
import sys
import zlib

build, web = sys.argv[1], sys.argv[2]
GAME = ["underdig.html", "underdig.js", "underdig.wasm", "underdig.data"]
APP = ["manifest.webmanifest", "favicon.ico", "icon-192.png", "icon-512.png"]


def path(name):
    return os.path.join(build, name)


def write_if_changed(name, data):
    p = path(name)
    if os.path.exists(p):
        with open(p, "rb") as f:
            if f.read() == data:
                return
    with open(p + ".tmp", "wb") as f:
        f.write(data)
    os.replace(p + ".tmp", p)


def recompress_png(data):
    """The same picture with its pixel rows deflated at the highest level."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    chunks, idat, pos = [], b"", 8
    while pos < len(data):
        (size,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + size]
        pos += 12 + size
        if kind == b"IDAT":
            idat += body
        else:
            chunks.append((kind, body))
    out = data[:8]
    for kind, body in chunks:
        if kind == b"IEND":
            body = zlib.compress(zlib.decompress(idat), 9)
            out += struct.pack(">I", len(body)) + b"IDAT" + body + struct.pack(">I", zlib.crc32(b"IDAT" + body))
            body = b""
        out += struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    return out


for size in (32, 192, 512):
    with open(path("icons/icon-%d.png" % size), "rb") as f:
        png = recompress_png(f.read())
    if size == 32:
        # One 32x32 PNG inside an icon file: every browser reads that.
        write_if_changed("favicon.ico", struct.pack("<HHH", 0, 1, 1) +
                         struct.pack("<BBBBHHII", 32, 32, 0, 0, 1, 32, len(png), 22) + png)
    else:
        write_if_changed("icon-%d.png" % size, png)
with open(os.path.join(web, "manifest.webmanifest"), "rb") as f:
    write_if_changed("manifest.webmanifest", f.read())

files = {}
for name in GAME + APP:
    with open(path(name), "rb") as f:
        files[name] = hashlib.sha256(f.read()).hexdigest()
build_id = hashlib.sha256(json.dumps(files, sort_keys=True).encode()).hexdigest()[:16]
with open(os.path.join(web, "service-worker.js")) as f:
    worker = f.read().replace("@BUILD@", build_id).replace("@FILES@", json.dumps(files, indent=1))
write_if_changed("service-worker.js", worker.encode())

brotli = shutil.which("brotli")
for name in GAME + APP + ["service-worker.js"]:
    p = path(name)
    if name.endswith(".png") or name == "favicon.ico":
        continue  # deflated already
    for ext in (".gz", ".br"):
        if os.path.exists(p + ext) and os.path.getmtime(p + ext) >= os.path.getmtime(p):
            continue
        if ext == ".gz":
            with open(p, "rb") as f:
                data = gzip.compress(f.read(), 9, mtime=0)
            with open(p + ".gz.tmp", "wb") as f:
                f.write(data)
            os.replace(p + ".gz.tmp", p + ".gz")
        elif brotli:
            subprocess.run([brotli, "-f", "-q", "11", "-o", p + ".br.tmp", p], check=True)
            os.utime(p + ".br.tmp")  # brotli copies the source's time, cut to seconds: older than it
            os.replace(p + ".br.tmp", p + ".br")
        elif os.path.exists(p + ".br"):
            os.remove(p + ".br")  # a stale one would be served

# The time of the last build, whatever it changed (scripts/play-web.sh
# rebuilds when a source is newer).
with open(path("built.stamp"), "w") as f:
    f.write("")
