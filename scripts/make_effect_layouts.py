#!/usr/bin/env python3
"""Writes the effect and prop layouts (engine/widgets/LAYOUT.md).

assets/ChipsStack_0.csb: the falling chip stack of the win counter.
assets/GProps/GProps.csb, GPropsItem.csb: the props list and one of its rows.
assets/GProps/Props_<type>.csb: the prop icons, types 0 to 5 (no file for others).
assets/GProps/GPropIcon.csb: the table's prop badge with its pulse (frames 1 to 36).
Usage: make_effect_layouts.py [assets folder]
"""
import os
import sys

from make_slot_layouts import write

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROP_TYPES = range(0, 6)


def chips_stack():
    chips = [{"type": "sprite", "name": "chip_%d" % i, "position": [(i % 3) * 24 - 24, 80 + i * 12],
              "texture": "effect/chip.png"} for i in range(5)]
    tracks = [{"node": "chip_%d" % i, "property": "position",
               "keys": [{"frame": 0, "value": [(i % 3) * 24 - 24, 80 + i * 12]},
                        {"frame": 20 + i * 4, "value": [(i % 3) * 24 - 24, i * 8]}]} for i in range(5)]
    return {"root": {"type": "node", "name": "ChipsStack_0", "children": chips},
            "timeline": {"duration": 40, "tracks": tracks}}


def props_list():
    root = {"type": "panel", "name": "GProps", "size": [720, 1280], "children": [
        {"type": "image", "name": "img_bg", "position": [360, 640], "texture": "GProps/panel.png",
         "keepSize": True, "size": [620, 760]},
        {"type": "list_view", "name": "GProps_list", "position": [80, 340], "size": [560, 560],
         "direction": "vertical"},
        {"type": "button", "name": "btn_close", "position": [650, 1000], "normal": "csDialog/btn_close.png"},
    ]}
    timeline = {"duration": 18, "tracks": [{"node": "img_bg", "property": "scale",
                                            "keys": [{"frame": 0, "value": 0.6}, {"frame": 18, "value": 1}]}]}
    return {"root": root, "timeline": timeline}


def props_item():
    return {"root": {"type": "panel", "name": "GPropsItem", "size": [560, 110], "children": [
        {"type": "node", "name": "ICON_NODE", "position": [60, 55]},
        {"type": "text", "name": "txt_name", "position": [240, 55], "text": "", "fontSize": 28, "hAlign": "center"},
        {"type": "button", "name": "btn", "position": [470, 55], "normal": "GProps/btn_use.png",
         "disabled": "GProps/btn_use_off.png"},
        {"type": "image", "name": "img_GProps_btn", "position": [470, 55], "texture": "GProps/in_use.png",
         "visible": False},
    ]}}


def prop_icon(kind):
    return {"root": {"type": "node", "name": "Props_%d" % kind, "children": [
        {"type": "sprite", "name": "spr_icon", "texture": "GProps/prop_%d.png" % kind}]}}


def prop_badge():
    root = {"type": "node", "name": "GPropIcon", "size": [100, 100], "anchor": [0.5, 0.5], "children": [
        {"type": "sprite", "name": "img_glow", "position": [50, 50], "texture": "GProps/prop_glow.png"},
        {"type": "sprite", "name": "GProps_show", "position": [50, 50], "texture": "GProps/prop_empty.png"},
        {"type": "node", "name": "pel_icon", "position": [50, 50], "size": [100, 100], "anchor": [0.5, 0.5]},
        {"type": "panel", "name": "GProp_btn", "size": [100, 100], "touchEnabled": True, "swallowTouches": True},
    ]}
    glow = {"node": "img_glow", "property": "opacity",
            "keys": [{"frame": 0, "value": 0}, {"frame": 1, "value": 60}, {"frame": 18, "value": 255},
                     {"frame": 36, "value": 60}]}
    return {"root": root, "timeline": {"duration": 40, "tracks": [glow]}}


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets")
    write(os.path.join(assets, "ChipsStack_0.csb"), chips_stack())
    write(os.path.join(assets, "GProps", "GProps.csb"), props_list())
    write(os.path.join(assets, "GProps", "GPropsItem.csb"), props_item())
    write(os.path.join(assets, "GProps", "GPropIcon.csb"), prop_badge())
    for kind in PROP_TYPES:
        write(os.path.join(assets, "GProps", "Props_%d.csb" % kind), prop_icon(kind))


if __name__ == "__main__":
    main()
