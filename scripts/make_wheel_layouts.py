#!/usr/bin/env python3
"""Writes the bonus wheel layouts and its result screen (engine/widgets/LAYOUT.md).

assets/Level<Theme>/Roll/Roll_layer.csb: the wheel of a level's "RollLayer"
("Img_bg" with its lights, "Img_color" with the 12 sectors "pel_0".."pel_11";
rotation 0 puts "pel_0" under the pointer). The vampire wheel lacks "Label_39"
and "pel_final"; the others have both. The lobby uses the normal one.
assets/quorvel/LargeRotaryTable.ExportJson: the lobby wheel's result screen.
Usage: make_wheel_layouts.py [assets folder]
"""
import math
import os
import sys

from make_slot_layouts import write

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SECTORS = 12
CENTRE = [360, 720]
WITH_FINAL = ["LevelNormal", "LevelRomanHoliday", "LevelDragon"]
WITHOUT_FINAL = ["LevelVampire"]


def text(name, position, content="", size=30, visible=True):
    return {"type": "text", "name": name, "position": position, "text": content, "fontSize": size,
            "hAlign": "center", "visible": visible}


def wheel(with_final):
    lights = [{"type": "image", "name": "light_%d" % i, "texture": "quorvel/roll_light.png",
               "position": [300 + 280 * _cos(i), 300 + 280 * _sin(i)],
               "children": [{"type": "image", "name": "img_l", "texture": "quorvel/roll_lamp.png",
                             "position": [12, 12]}]} for i in range(SECTORS)]
    sectors = [{"type": "node", "name": "pel_%d" % i, "size": [80, 260], "anchor": [0.5, 0],
                "position": [280, 280], "rotation": i * 360 // SECTORS} for i in range(SECTORS)]
    children = [
        {"type": "image", "name": "Img_bg", "texture": "quorvel/roll_bg.png", "position": CENTRE,
         "children": lights},
        {"type": "image", "name": "Img_color", "texture": "quorvel/roll_color.png", "position": CENTRE,
         "children": sectors},
        {"type": "image", "name": "ROTARY", "texture": "quorvel/roll_pointer.png", "position": [360, 1020]},
        {"type": "button", "name": "Btn_Bagen", "normal": "quorvel/roll_start.png", "position": CENTRE},
        text("lbl_count", [360, 1020], "0", 40, False),
        text("lbl_reward", [200, 300]),
        text("lbl_bet", [360, 300]),
        text("lbl_sum", [520, 300]),
        text("lbl_Rewcount", [520, 240], "0", 30, False),
    ]
    if with_final:
        children.append(text("Label_39", [420, 240], "x", 30, False))
        children.append({"type": "node", "name": "pel_final", "position": [360, 160], "visible": False,
                         "children": [text("lbl_final", [0, 0], "", 40)]})
    return {"root": {"type": "panel", "name": "Roll_layer", "size": [720, 1280], "children": children}}


def result_screen():
    return {"root": {"type": "panel", "name": "LargeRotaryTable", "size": [720, 1280], "children": [
        {"type": "image", "name": "img_panel", "texture": "quorvel/rotary_panel.png", "position": [360, 640]},
        text("lbl_winMoney", [400, 760], "0", 48),
        {"type": "image", "name": "Image_10", "texture": "quorvel/rotary_coin.png", "position": [330, 760]},
        text("lbl_getMultiSum", [360, 680], "0", 36),
        text("lbl_friendNum", [260, 600], "0"),
        text("lbl_vipLevelNum", [460, 600], "0"),
        text("lbl_vipLevel", [460, 560], "0", 24),
        {"type": "button", "name": "btn_again", "normal": {"frame": "btn_again.png"}, "position": [240, 440]},
        {"type": "button", "name": "btn_lobby", "normal": "quorvel/rotary_lobby.png", "position": [480, 440]},
    ]}}


def _cos(i):
    """x of light i, clockwise from the top."""
    return round(math.sin(2 * math.pi * i / SECTORS), 3)


def _sin(i):
    """y of light i, clockwise from the top."""
    return round(math.cos(2 * math.pi * i / SECTORS), 3)


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets")
    for folder in WITH_FINAL:
        write(os.path.join(assets, folder, "Roll", "Roll_layer.csb"), wheel(True))
    for folder in WITHOUT_FINAL:
        write(os.path.join(assets, folder, "Roll", "Roll_layer.csb"), wheel(False))
    write(os.path.join(assets, "quorvel", "LargeRotaryTable.ExportJson"), result_screen())


if __name__ == "__main__":
    main()
