#!/usr/bin/env python3
"""Writes the table's particle files (the engine's particle plist) with their textures.

Each entry: the plist, its texture (a small placeholder picture written beside
it when it has its own) and the emitter's values. Usage: make_particles.py [assets folder]
"""
import os
import sys

from make_placeholders import png, write

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# plist, texture (relative to the plist's folder), own texture colour or None, values
PARTICLES = [
    ("LevelPirates/particle_wave.plist", "particle_wave.png", b"\xc0\xe8\xff\xc0",
     dict(maxParticles=60, duration=-1, lifespan=0.6, emissionRate=80, angle=90, speed=140)),
    ("effect/particle_jackpot_fire.plist", "particle_jackpot_fire.png", b"\xff\xa0\x30\xe0",
     dict(maxParticles=40, duration=0.8, lifespan=0.4, emissionRate=50, angle=90, speed=60)),
    ("effect/particle_bluefire.plist", "particle_jackpot_fire.png", None,
     dict(maxParticles=40, duration=0.8, lifespan=0.4, emissionRate=50, angle=90, speed=200)),
    ("effect/particle_jugfire.plist", "particle_jugfire.png", b"\xff\x70\x20\xe0",
     dict(maxParticles=30, duration=-1, lifespan=0.5, emissionRate=40, angle=90, speed=40)),
    # The older sign-in's two emitters round today's button (texture from placeholders.txt).
    ("effect/everyday_sun.plist", "everyday_star.png", None,
     dict(maxParticles=40, duration=-1, lifespan=0.5, emissionRate=60, angle=90, speed=30)),
    ("effect/everyday_galaxy.plist", "everyday_star.png", None,
     dict(maxParticles=40, duration=-1, lifespan=0.8, emissionRate=40, angle=270, speed=20)),
    ("GProps/particle_Exp.plist", "../effect/particle_jackpot_fire.png", None,
     dict(maxParticles=30, duration=-1, lifespan=0.5, emissionRate=40, angle=0, speed=20)),
]


def plist(texture, values):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<plist version="1.0">', "<dict>",
             "  <key>texture</key><string>%s</string>" % texture]
    for key, value in values.items():
        kind = "integer" if isinstance(value, int) and key == "maxParticles" else "real"
        lines.append("  <key>%s</key><%s>%s</%s>" % (key, kind, value, kind))
    lines += ["  <key>blendSource</key><string>srcAlpha</string>",
              "  <key>blendDestination</key><string>one</string>",
              "  <key>positionType</key><string>grouped</string>", "</dict>", "</plist>", ""]
    return "\n".join(lines)


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets")
    for path, texture, rgba, values in PARTICLES:
        folder = os.path.dirname(path)
        if rgba:
            write(os.path.join(assets, folder, texture), png(16, 16, [(0, 0, 16, 16, rgba)]))
        write(os.path.join(assets, path), plist(texture, values))


if __name__ == "__main__":
    main()
