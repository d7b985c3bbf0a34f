#!/usr/bin/env python3
"""The pixel font for the browser, cut to the characters the game can show.

subset_font.py PYFTSUBSET FONT OUT SRC_DIR
Every text the game draws is ASCII or comes from its sources, so the cut
keeps printable ASCII and every other character that appears in a source
file under SRC_DIR (the font holds thousands of CJK glyphs besides).
"""
import os
import subprocess
import sys

tool, font, out, src = sys.argv[1:5]
chars = set(range(0x20, 0x7F))
for root, _, names in os.walk(src):
    for name in names:
        if name.endswith((".cpp", ".h")):
            with open(os.path.join(root, name), encoding="utf-8", errors="replace") as f:
                chars.update(ord(c) for c in f.read() if ord(c) > 0x7F and c != "\ufffd")
os.makedirs(os.path.dirname(out), exist_ok=True)
unicodes = ",".join("U+%04X" % c for c in sorted(chars))
subprocess.run([tool, font, "--unicodes=" + unicodes, "--output-file=" + out + ".tmp",
                "--layout-features=*", "--notdef-outline", "--name-IDs=*", "--name-languages=*"],
               check=True)
os.replace(out + ".tmp", out)
