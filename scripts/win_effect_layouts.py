#!/usr/bin/env python3
"""The table's win, feature and mega-win effect layouts (engine/widgets/LAYOUT.md)
and the particle files they and the free-spin light frame use.

Each layout plays its own timeline once; the table waits its length (frames / 60 s).
scripts/make_effect_layouts.py writes them with the other effect layouts.
Usage: win_effect_layouts.py [assets folder]
"""
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FONT = "font/number_gold.fnt"


def sprite(name, pos, frame=None, texture=None, **extra):
    node = {"type": "sprite", "name": name, "position": pos}
    if frame:
        node["texture"] = {"frame": frame}
    elif texture:
        node["texture"] = texture
    node.update(extra)
    return node


def text(name, pos, value, size=48, **extra):
    node = {"type": "text", "name": name, "position": pos, "text": value, "fontSize": size, "hAlign": "center"}
    node.update(extra)
    return node


def banner(name, children, frames, grow="banner"):
    """A window-sized node whose `grow` child zooms in and settles over `frames`."""
    return {
        "root": {"type": "node", "name": name, "size": [720, 1280], "children": children},
        "timeline": {"duration": frames, "tracks": [
            {"node": grow, "property": "scale",
             "keys": [{"frame": 0, "value": 0.2}, {"frame": 20, "value": 1.1}, {"frame": 30, "value": 1.0}]},
            {"node": grow, "property": "opacity",
             "keys": [{"frame": 0, "value": 0}, {"frame": 15, "value": 255},
                      {"frame": frames - 10, "value": 255}, {"frame": frames, "value": 0}]},
        ]},
    }


def announcement(name, title, frames, bg_effect=False, colour=(255, 210, 60)):
    children = [text("banner", [360, 700], title, 72, textColor=list(colour),
                     outline={"color": [80, 30, 0], "size": 3})]
    if bg_effect:
        children.insert(0, {"type": "node", "name": "bg_effect", "position": [360, 700], "children": [
            sprite("img_spot", [0, 0], texture="effect/effect_light.png", scale=6)]})
    return banner(name, children, frames)


def spot_layer():
    """A looping sweep meant to run on "bg_effect" (its tracks name the target itself)."""
    return {
        "root": {"type": "node", "name": "SpotLayer"},
        "timeline": {"duration": 60, "tracks": [
            {"node": "", "property": "rotation", "keys": [{"frame": 0, "value": 0}, {"frame": 60, "value": 360}]},
            {"node": "", "property": "opacity",
             "keys": [{"frame": 0, "value": 160}, {"frame": 30, "value": 255}, {"frame": 60, "value": 160}]},
        ]},
    }


def five_line():
    return banner("fiveline", [text("banner", [360, 760], "FIVE OF A KIND", 56, textColor=[120, 220, 255])], 90)


def free_layer():
    return {
        "root": {"type": "node", "name": "FreeLayer", "size": [720, 1280], "children": [
            {"type": "node", "name": "banner", "position": [360, 760], "children": [
                text("txt_title", [0, 60], "FREE SPINS", 52, textColor=[255, 240, 120]),
                text("txt_free", [0, -20], "0", 64, textColor=[255, 255, 255]),
            ]},
            {"type": "node", "name": "PropsNode", "position": [0, 0]},
        ]},
        "timeline": banner("", [], 60)["timeline"],
    }


def jackpot():
    """Frames 0-165 run the win; 170-185 close it."""
    return {
        "root": {"type": "node", "name": "JackpotAni", "size": [720, 1280], "children": [
            sprite("cardMap_light", [360, 700], texture="effect/effect_light.png", scale=8),
            {"type": "node", "name": "banner", "position": [360, 700], "children": [
                text("txt_title", [0, 90], "JACKPOT", 64, textColor=[255, 220, 60]),
                {"type": "bitmap_text", "name": "txt_value", "position": [0, 0], "text": "0", "fnt": FONT},
            ]},
            {"type": "particle", "name": "Particle_rain", "position": [360, 1280], "file": "effect/particle_rain.plist"},
        ]},
        "timeline": {"duration": 186, "tracks": [
            {"node": "banner", "property": "scale",
             "keys": [{"frame": 0, "value": 0.2}, {"frame": 20, "value": 1.1}, {"frame": 30, "value": 1.0},
                      {"frame": 170, "value": 1.0}, {"frame": 185, "value": 0.1}]},
            {"node": "banner", "property": "opacity",
             "keys": [{"frame": 0, "value": 0}, {"frame": 15, "value": 255}, {"frame": 170, "value": 255},
                      {"frame": 185, "value": 0}]},
        ]},
    }


def multiply():
    return {
        "root": {"type": "node", "name": "GWTW_Multiply", "size": [120, 80], "children": [
            sprite("value", [60, 40], frame="BONUS_2.png")]},
    }


LAYOUTS = {
    "WINEFFECT/BIGEFFECT.csb": lambda: announcement("BIGEFFECT", "BIG WIN", 120),
    "WINEFFECT/MAGEEFFECT.csb": lambda: announcement("MAGEEFFECT", "MEGA WIN", 150, colour=(255, 120, 60)),
    "LevelGWTW/BigWinLayer.csb": lambda: announcement("BigWinLayer", "BIG WIN", 120, bg_effect=True),
    "LevelGWTW/MageWinLayer.csb": lambda: announcement("MageWinLayer", "MEGA WIN", 150, bg_effect=True),
    "LevelGWTW/SpotLayer.csb": spot_layer,
    "LevelPirates/BIGWIN.csb": lambda: announcement("BIGWIN", "BIG WIN", 110, colour=(240, 200, 120)),
    "LevelPirates/MAGEWIN.csb": lambda: announcement("MAGEWIN", "MEGA WIN", 140, colour=(240, 160, 90)),
    "fiveline.csb": five_line,
    "FreeShow/FreeLayer.csb": free_layer,
    "JackpotAni.csb": jackpot,
    "LevelGWTW/GWTW_Multiply.csb": multiply,
}


def particle(texture, rate, life, total, duration=-1.0, extra=None):
    values = {"texture": texture, "maxParticles": total, "duration": duration, "lifespan": life,
              "emissionRate": rate, "blendSource": "srcAlpha", "blendDestination": "one", "positionType": "free"}
    values.update(extra or {})
    return values


PARTICLES = {
    "effect/particle_rain.plist": particle("particle_rain.png", 40, 2.0, 120, extra={"angle": 270.0, "speed": 300.0}),
    "effect/particle_star_horizontal.plist": particle("particle_star.png", 30, 1.5, 60, extra={"angle": 90.0}),
    "effect/particle_star_horizontal_top.plist": particle("particle_star.png", 30, 1.5, 60, extra={"angle": 270.0}),
    "effect/particle_star_vertical.plist": particle("particle_star.png", 50, 1.5, 90, extra={"angle": 0.0}),
    "effect/particle_star_vertical_right.plist": particle("particle_star.png", 50, 1.5, 90, extra={"angle": 180.0}),
}


def plist_text(values):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<plist version="1.0">', "<dict>"]
    for key, value in values.items():
        if isinstance(value, str):
            item = "<string>%s</string>" % value
        elif isinstance(value, int):
            item = "<integer>%d</integer>" % value
        else:
            item = "<real>%g</real>" % value
        lines.append("  <key>%s</key>%s" % (key, item))
    lines += ["</dict>", "</plist>", ""]
    return "\n".join(lines)


def write_layouts(assets):
    for path, build in LAYOUTS.items():
        full = os.path.join(assets, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            json.dump(build(), f, indent=1)
            f.write("\n")
    for path, values in PARTICLES.items():
        with open(os.path.join(assets, path), "w") as f:
            f.write(plist_text(values))


def main():
    write_layouts(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets"))


if __name__ == "__main__":
    main()
