#!/usr/bin/env python3
"""Writes the layouts and sheets of the table's pick games (engine/widgets/LAYOUT.md).

assets/LevelPirates/PiratesBonus.csb: the chests "Btn_0".."Btn_2", each holding
the sprite "Pirates_bouns" (closed "Pirates_bouns_0.png", open "Pirates_bouns_1.png").
assets/LevelPirates/PiratesBonus.plist: the chest frames, in the level's load list.
Usage: make_pick_layouts.py [assets folder]
"""
import os
import sys

from make_placeholders import plist, png
from make_placeholders import write as write_file
from make_slot_layouts import write

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CHEST = (160, 140)


def chest_sheet(assets):
    w, h = CHEST
    frames = [("Pirates_bouns_%d.png" % i, (i * w, 0, w, h)) for i in range(2)]
    colours = [bytes((150, 90, 30, 255)), bytes((230, 190, 40, 255))]
    write_file(os.path.join(assets, "LevelPirates", "PiratesBonus.png"),
               png(2 * w, h, [box + (c,) for (_, box), c in zip(frames, colours)]))
    write_file(os.path.join(assets, "LevelPirates", "PiratesBonus.plist"), plist("PiratesBonus.png", frames))


def pirates():
    chests = [{"type": "button", "name": "Btn_%d" % i, "normal": {"frame": "Pirates_bouns_0.png"},
               "position": [160 + 200 * i, 640],
               "children": [{"type": "sprite", "name": "Pirates_bouns", "position": [80, 70],
                             "texture": {"frame": "Pirates_bouns_0.png"}}]} for i in range(3)]
    return {"root": {"type": "panel", "name": "PiratesBonus", "size": [720, 1280], "children": chests}}


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets")
    chest_sheet(assets)
    write(os.path.join(assets, "LevelPirates", "PiratesBonus.csb"), pirates())


if __name__ == "__main__":
    main()
