#!/usr/bin/env python3
"""Writes the layouts and particle files of the table seats (engine/widgets/LAYOUT.md).

effect/U*Ef.csb: the short effects over a seat's head picture.
LevelPirates/PiratesUser.csb, LevelPirates/Connon_ani_{B,P,O}.csb: the seat and cannon timelines.
give_gift/gift_<code>{_pel,_get_ani,}.csb: a gift's flight, arrival and seat picture, per gift
code of the local test server.
effect/particle_into*.plist: the VIP arrival's particles.
Usage: make_seat_layouts.py [assets folder]
"""
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GIFTS = ["rose", "chips"]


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


def write(path, doc):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        if isinstance(doc, str):
            f.write(doc)
        else:
            json.dump(doc, f, indent=1)
            f.write("\n")


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets")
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
    write(os.path.join(assets, "effect", "particle_into.plist"), particles("ffd070", 1.5))
    write(os.path.join(assets, "effect", "particle_into_start.plist"), particles("fff0c0", 0.5))


if __name__ == "__main__":
    main()
