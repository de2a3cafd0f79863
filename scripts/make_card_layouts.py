#!/usr/bin/env python3
"""Writes the reel symbol layouts of the test themes (engine/widgets/LAYOUT.md).

For each theme folder: "<folder>/Card/Card_<code>.csb" for the codes the local
server sends (1 to 11, and 4000 where the server sends it), the gold form "<folder>/Card/Card_<code>_1.csb", and the cell
effect "<folder>/Card/Card_Effect.csb". Each symbol is a 120 x 120 node with the
sheet frame "card_<code>.png" ("card_gold_<code>.png" for gold) and a short
win timeline (a pulse); its length is the win time. Also the card-level tip
"csDialog/csDialog_female.csb". Usage: make_card_layouts.py [assets folder]
"""
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FOLDERS = ["LevelNormal", "LevelVampire", "LevelRomanHoliday", "LevelDragon", "LevelEgypt", "LevelPirates",
           "LevelGWTW"]
CODES = range(1, 12)
# Every theme has a jackpot symbol for its pay table ("help.json").
EXTRA_CODES = {folder: [4000] for folder in FOLDERS}
WIN_FRAMES = 30  # 0.5 s at 60 frames per second


def symbol(frame):
    return {
        "root": {"type": "node", "name": "Card", "size": [120, 120], "anchor": [0.5, 0.5], "children": [
            {"type": "sprite", "name": "spr_card", "position": [60, 60], "texture": {"frame": frame}}]},
        "timeline": {"duration": WIN_FRAMES, "tracks": [
            {"node": "spr_card", "property": "scale", "keys": [
                {"frame": 0, "value": 1}, {"frame": WIN_FRAMES // 2, "value": 1.15}, {"frame": WIN_FRAMES, "value": 1}]}]},
    }


def effect():
    return {
        "root": {"type": "node", "name": "Card_Effect", "size": [130, 130], "anchor": [0.5, 0.5], "children": [
            {"type": "sprite", "name": "spr_light", "position": [65, 65], "texture": {"frame": "lzhr_0.png"}}]},
        "timeline": {"duration": 40, "tracks": [
            {"node": "spr_light", "property": "opacity", "keys": [
                {"frame": 0, "value": 255}, {"frame": 40, "value": 0}]}]},
    }


def tip():
    return {"root": {"type": "panel", "name": "csDialog_female", "size": [720, 1280], "children": [
        {"type": "panel", "name": "Panel_1", "size": [720, 1280], "touchEnabled": True,
         "backgroundColorType": "solid", "backgroundColor": [0, 0, 0], "backgroundOpacity": 120, "children": [
             {"type": "image", "name": "img_female", "position": [200, 420], "texture": "csDialog/dialog_panel.png"},
             {"type": "text", "name": "txt_tip", "position": [420, 640], "text": "Gold cards pay more!",
              "fontSize": 28, "hAlign": "center"}]}]}}


def sticky_wild():
    """The "GWTW" sticky wild laid over a cell: a flash that settles (0.5 s)."""
    return {
        "root": {"type": "node", "name": "Card_10001", "size": [120, 120], "anchor": [0.5, 0.5], "children": [
            {"type": "sprite", "name": "spr_wild", "position": [60, 60], "texture": {"frame": "card_1.png"}}]},
        "timeline": {"duration": 30, "tracks": [
            {"node": "spr_wild", "property": "scale", "keys": [
                {"frame": 0, "value": 1.4}, {"frame": 30, "value": 1}]}]},
    }


def write(path, doc):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1, sort_keys=True)
        f.write("\n")


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets")
    for folder in FOLDERS:
        for code in list(CODES) + EXTRA_CODES.get(folder, []):
            write(os.path.join(assets, folder, "Card", "Card_%d.csb" % code), symbol("card_%d.png" % code))
            write(os.path.join(assets, folder, "Card", "Card_%d_1.csb" % code), symbol("card_gold_%d.png" % code))
        write(os.path.join(assets, folder, "Card", "Card_Effect.csb"), effect())
    write(os.path.join(assets, "LevelGWTW", "Card", "Card_10001.csb"), sticky_wild())
    write(os.path.join(assets, "csDialog", "csDialog_female.csb"), tip())


if __name__ == "__main__":
    main()
