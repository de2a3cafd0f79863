#!/usr/bin/env python3
"""Writes the sound table assets/music/music.json and its placeholder sounds.

Every background and every effect file named by the table is a tiny valid WAV
(10 ms of silence, 8 kHz, mono, 8 bit): the audio backend only needs the file.
"Main" element 0 has the lobby music and every effect number in use; "Multi"
and "Single" have one entry per level, each with its own music, a few effects
of its own and "default" (the lobby's file) for the rest.
Usage: make_sounds.py [assets folder]
"""
import json
import os
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EFFECTS = [n for n in range(34) if n not in (5, 12, 17, 19)]
# Level entries per level type, and the effects each level plays from its own file.
# Every level of the level table has an entry (element n - 1 is level n).
LEVELS = {
    "Multi": {1: (7, 10), **{n: (7,) for n in range(2, 15)}},
    "Single": {1: (7, 15), 2: (7,), 3: (7,), 4: (7,), 5: (7,)},
}
RATE = 8000
SAMPLES = 80


def wav_bytes():
    data = bytes([128]) * SAMPLES  # 8-bit silence
    fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE, 1, 8)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def entry(background, effects):
    return {"background": background, "array": [{"index": n, "path": p} for n, p in effects]}


def table():
    out = {"Main": [entry("music/main_bg.wav", [(n, "music/effic_%d.wav" % n) for n in EFFECTS])]}
    for kind, levels in LEVELS.items():
        out[kind] = []
        for level in sorted(levels):
            prefix = "music/%s_%d" % (kind.lower(), level)
            own = levels[level]
            effects = [(n, "%s_effic_%d.wav" % (prefix, n) if n in own else "default") for n in EFFECTS]
            out[kind].append(entry(prefix + "_bg.wav", effects))
    return out


def dump(t):
    """The table with one effect per line, so that diffs stay readable."""
    kinds = []
    for kind, entries in t.items():
        items = []
        for e in entries:
            effects = ",\n".join("    " + json.dumps(item) for item in e["array"])
            items.append('  {"background": %s, "array": [\n%s\n  ]}' % (json.dumps(e["background"]), effects))
        kinds.append(' %s: [\n%s\n ]' % (json.dumps(kind), ",\n".join(items)))
    return "{\n" + ",\n".join(kinds) + "\n}\n"


def files(t):
    for entries in t.values():
        for e in entries:
            yield e["background"]
            for item in e["array"]:
                if item["path"] != "default":
                    yield item["path"]


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets")
    t = table()
    os.makedirs(os.path.join(assets, "music"), exist_ok=True)
    with open(os.path.join(assets, "music", "music.json"), "w") as f:
        f.write(dump(t))
    sound = wav_bytes()
    for name in sorted(set(files(t))):
        with open(os.path.join(assets, name), "wb") as f:
            f.write(sound)


if __name__ == "__main__":
    main()
