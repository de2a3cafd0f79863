#!/usr/bin/env python3
"""Writes the layouts and sheets of the table's pick games (engine/widgets/LAYOUT.md).

assets/LevelPirates/PiratesBonus.csb: the chests "Btn_0".."Btn_2", each holding
the sprite "Pirates_bouns" (closed "Pirates_bouns_0.png", open "Pirates_bouns_1.png").
assets/LevelPirates/PiratesBonus.plist: the chest frames, in the level's load list.
assets/LevelDragon/lantern_Game.csb: "lantern_0".."lantern_2" (buttons holding
"lantern_body" with the hidden sprite "lantern_light" and the bitmap label
"bitmap_value", and "lantern_shadow"), "panel_roll" for the wheel; a timeline
of 31 frames. assets/LevelDragon/lantern_item.csb: one lantern's timeline of
126 frames (flutter 0-80, drop 90-105, rise 105-125).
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


def lantern_game():
    lanterns = [{"type": "button", "name": "lantern_%d" % i, "normal": "Load_icon.png",
                 "position": [160 + 200 * i, 800], "children": [
                     {"type": "node", "name": "lantern_body", "position": [0, 0], "children": [
                         {"type": "sprite", "name": "lantern_light", "texture": "drop_light.png",
                          "position": [0, 0], "visible": False},
                         {"type": "bitmap_text", "name": "bitmap_value", "text": "", "fnt": "nub1.fnt",
                          "position": [0, 0]}]},
                     {"type": "image", "name": "lantern_shadow", "texture": "Load_icon.png",
                      "position": [0, -120]}]} for i in range(3)]
    roll = {"type": "panel", "name": "panel_roll", "size": [720, 1280], "position": [0, 0]}
    return {"root": {"type": "panel", "name": "lantern_Game", "size": [720, 1280], "children": lanterns + [roll]},
            "timeline": {"duration": 31, "tracks": [
                {"node": "panel_roll", "property": "scale",
                 "keys": [{"frame": 0, "value": [0.2, 0.2]}, {"frame": 30, "value": [1, 1]}]}]}}


def lantern_item():
    return {"root": {"type": "node", "name": "lantern_item"},
            "timeline": {"duration": 126, "tracks": [
                {"node": "lantern_body", "property": "position",
                 "keys": [{"frame": 0, "value": [0, 0]}, {"frame": 40, "value": [0, 12]},
                          {"frame": 80, "value": [0, 0]}, {"frame": 90, "value": [0, 0]},
                          {"frame": 105, "value": [0, -200]}, {"frame": 125, "value": [0, 0]}]}]}}


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets")
    chest_sheet(assets)
    write(os.path.join(assets, "LevelPirates", "PiratesBonus.csb"), pirates())
    write(os.path.join(assets, "LevelDragon", "lantern_Game.csb"), lantern_game())
    write(os.path.join(assets, "LevelDragon", "lantern_item.csb"), lantern_item())


if __name__ == "__main__":
    main()
