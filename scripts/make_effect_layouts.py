#!/usr/bin/env python3
"""Writes the effect and prop layouts (engine/widgets/LAYOUT.md).

assets/ChipsStack_0.csb: the falling chip stack of the win counter.
assets/GProps/GProps.csb, GPropsItem.csb: the props list and one of its rows.
assets/GProps/Props_<type>.csb: the prop icons, types 0 to 5 (no file for others).
assets/GProps/GPropIcon.csb: the table's prop badge with its pulse (frames 1 to 36).
assets/effect/U*Ef.csb: the short effects over a table seat's head picture.
assets/LevelPirates/PiratesUser.csb, Connon_ani_{B,P,O}.csb: the seat and cannon timelines.
assets/give_gift/gift_<code>{_pel,_get_ani,}.csb: a gift's flight, arrival and seat
picture, per gift code of the local test server.
assets/effect/particle_into*.plist: the VIP arrival's particles.
The table's win, feature and mega-win effects and their particles: win_effect_layouts.py.
Usage: make_effect_layouts.py [assets folder]
"""
import os
import sys

import win_effect_layouts

from make_slot_layouts import write

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROP_TYPES = range(0, 6)
GIFTS = ["rose", "chips", "chips10k", "0"]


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


# --- table seats ---

def pulse(node, frames):
    return {"node": node, "property": "scale",
            "keys": [{"frame": 0, "value": 0.6}, {"frame": frames // 2, "value": 1.2}, {"frame": frames, "value": 1}]}


def effect(name, picture, extra=()):
    frames = 60
    return {"root": {"type": "node", "name": name, "size": [120, 120], "children": [
        {"type": "image", "name": "img_effect", "position": [60, 60], "texture": picture}] + list(extra)},
        "timeline": {"duration": frames, "tracks": [pulse("img_effect", frames)]}}


def cannons(colour_picture):
    tracks = []
    for i in range(4):
        tracks.append({"node": "", "property": "rotation",
                       "keys": [{"frame": 0, "value": 0}, {"frame": 20, "value": -15 + 10 * i},
                                {"frame": 40, "value": 0}]})
    return {"root": {"type": "node", "name": "Connon_ani", "children": [
        {"type": "image", "name": "img_cannon", "texture": colour_picture}]},
        "timeline": {"duration": 41, "tracks": tracks}}


def pirates_user():
    return {"root": {"type": "node", "name": "PiratesUser"},
            "timeline": {"duration": 41, "tracks": [
                {"node": "Panel_cannon_panel", "property": "scale",
                 "keys": [{"frame": 0, "value": 0.8}, {"frame": 20, "value": 1}, {"frame": 40, "value": 0.8}]}]}}


def gift_layouts(code):
    picture = "give_gift/gift_%s.png" % code
    pel = {"root": {"type": "node", "name": "gift_%s_pel" % code, "size": [90, 90], "children": [
        {"type": "image", "name": "img_gift", "position": [45, 45], "texture": picture}]},
        "timeline": {"duration": 30, "tracks": [pulse("img_gift", 30)]}}
    get = {"root": {"type": "node", "name": "gift_%s_get_ani" % code, "size": [178, 120], "children": [
        {"type": "image", "name": "img_gift", "position": [89, 70], "texture": picture},
        {"type": "text", "name": "txt_value", "position": [89, 15], "text": "", "fontSize": 24,
         "hAlign": "center"}]},
        "timeline": {"duration": 60, "tracks": [pulse("img_gift", 60)]}}
    seat = {"root": {"type": "node", "name": "gift_%s" % code, "size": [178, 60], "children": [
        {"type": "image", "name": "img_gift", "position": [89, 30], "texture": picture}]},
        "timeline": {"duration": 30, "tracks": [pulse("img_gift", 30)]}}
    return {"_pel": pel, "_get_ani": get, "": seat}


def particles(colour, life):
    return """<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
  <key>maxParticles</key><integer>40</integer>
  <key>duration</key><real>%s</real>
  <key>lifespan</key><real>0.8</real>
  <key>emissionRate</key><real>50</real>
  <key>startColor</key><string>%s</string>
  <key>texture</key><string>particle_into.png</string>
</dict>
</plist>
""" % (life, colour)


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets")
    write(os.path.join(assets, "ChipsStack_0.csb"), chips_stack())
    write(os.path.join(assets, "GProps", "GProps.csb"), props_list())
    write(os.path.join(assets, "GProps", "GPropsItem.csb"), props_item())
    write(os.path.join(assets, "GProps", "GPropIcon.csb"), prop_badge())
    for kind in PROP_TYPES:
        write(os.path.join(assets, "GProps", "Props_%d.csb" % kind), prop_icon(kind))
    icon = {"type": "node", "name": "iconPel", "position": [60, 60], "size": [80, 80]}
    write(os.path.join(assets, "effect", "UPropEf.csb"), effect("UPropEf", "effect/seat_effect.png", [icon]))
    for name in ["ULevUpEf", "UBonusEf", "UFreeEf", "UJackPotEf"]:
        write(os.path.join(assets, "effect", name + ".csb"), effect(name, "effect/seat_effect.png"))
    write(os.path.join(assets, "LevelPirates", "PiratesUser.csb"), pirates_user())
    for kind in "BPO":
        write(os.path.join(assets, "LevelPirates", "Connon_ani_%s.csb" % kind),
              cannons("LevelPirates/cannon_%s.png" % kind))
    for code in GIFTS:
        for suffix, doc in gift_layouts(code).items():
            write(os.path.join(assets, "give_gift", "gift_%s%s.csb" % (code, suffix)), doc)
    for name, colour, life in [("particle_into", "ffd070", 1.5), ("particle_into_start", "fff0c0", 0.5)]:
        with open(os.path.join(assets, "effect", name + ".plist"), "w") as f:
            f.write(particles(colour, life))
    win_effect_layouts.write_layouts(assets)


if __name__ == "__main__":
    main()
