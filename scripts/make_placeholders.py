#!/usr/bin/env python3
"""Writes the placeholder pictures and sprite sheets named in a list file.

Each non-empty line of the list (default assets/placeholders.txt) is one of:

  picture <path.png> <width> <height> <colour>
  sheet <path.plist> <frame width> <frame height> <colour> <frame name> ...

A colour is RRGGBB or RRGGBBAA in hex. A frame name holding "%d" followed by
"@first-last" stands for every number in that range (card_%d.png@0-6). A sheet
writes its picture beside the plist (same name, ".png"), frames in rows of
eight, and the plist in the engine's sheet format. Pictures get a darker
one-pixel border so that neighbours stay apart. Lines starting with "#" are
comments. Usage: make_placeholders.py [list file] [output folder]
"""
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PER_ROW = 8


def colour(text):
    text = text.lstrip("#")
    if len(text) not in (6, 8):
        raise ValueError("colour must be RRGGBB or RRGGBBAA: " + text)
    rgba = bytes.fromhex(text)
    return rgba if len(rgba) == 4 else rgba + b"\xff"


def chunk(kind, payload):
    body = kind + payload
    return struct.pack(">I", len(payload)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, boxes):
    """boxes: list of (x, y, w, h, rgba), drawn in order over a transparent picture."""
    rows = [bytearray(width * 4) for _ in range(height)]
    for x0, y0, w, h, rgba in boxes:
        edge = bytes(c * 3 // 4 for c in rgba[:3]) + rgba[3:]
        for y in range(y0, y0 + h):
            row = rows[y]
            for x in range(x0, x0 + w):
                border = x in (x0, x0 + w - 1) or y in (y0, y0 + h - 1)
                row[x * 4:x * 4 + 4] = edge if border else rgba
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def expand(names):
    out = []
    for name in names:
        if "%d" in name and "@" in name:
            pattern, span = name.rsplit("@", 1)
            first, last = (int(v) for v in span.split("-"))
            out.extend(pattern.replace("%d", str(i)) for i in range(first, last + 1))
        else:
            out.append(name)
    return out


def plist(texture, frames):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<plist version="1.0">', "<dict>",
             "  <key>texture</key><string>%s</string>" % texture, "  <key>frames</key>", "  <dict>"]
    for name, (x, y, w, h) in frames:
        lines.append("    <key>%s</key>" % name)
        lines.append("    <dict><key>x</key><integer>%d</integer><key>y</key><integer>%d</integer>"
                     "<key>w</key><integer>%d</integer><key>h</key><integer>%d</integer></dict>" % (x, y, w, h))
    lines += ["  </dict>", "</dict>", "</plist>", ""]
    return "\n".join(lines)


def write(path, data):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    mode = "w" if isinstance(data, str) else "wb"
    with open(path, mode) as f:
        f.write(data)


def main():
    listing = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets", "placeholders.txt")
    out_dir = sys.argv[2] if len(sys.argv) > 2 else os.path.dirname(os.path.abspath(listing))
    written = 0
    with open(listing) as f:
        for number, line in enumerate(f, 1):
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            try:
                kind, path, w, h, rgba = words[0], words[1], int(words[2]), int(words[3]), colour(words[4])
                if kind == "picture":
                    write(os.path.join(out_dir, path), png(w, h, [(0, 0, w, h, rgba)]))
                elif kind == "sheet":
                    names = expand(words[5:])
                    if not names:
                        raise ValueError("a sheet needs frame names")
                    cols = min(PER_ROW, len(names))
                    rows = (len(names) + cols - 1) // cols
                    frames = [(n, ((i % cols) * w, (i // cols) * h, w, h)) for i, n in enumerate(names)]
                    base = os.path.splitext(path)[0]
                    write(os.path.join(out_dir, base + ".png"),
                          png(cols * w, rows * h, [box + (rgba,) for _, box in frames]))
                    write(os.path.join(out_dir, path), plist(os.path.basename(base) + ".png", frames))
                else:
                    raise ValueError("unknown kind " + kind)
            except (IndexError, ValueError) as e:
                sys.exit("%s:%d: %s" % (listing, number, e))
            written += 1
    print("wrote %d placeholder entries from %s" % (written, listing))


if __name__ == "__main__":
    main()
