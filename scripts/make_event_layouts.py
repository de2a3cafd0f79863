#!/usr/bin/env python3
"""Writes the layouts of the lobby's small event widgets (engine/widgets/LAYOUT.md format):

  assets/quorvel/Player.ExportJson   the online-players strip: "ListView_player"
  assets/quorvel/Drop.ExportJson     the drop-down panel behind the announcement: "btn_close"

Usage: make_event_layouts.py [asset folder]
"""
import os
import sys

from make_slot_layouts import write_layouts

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def player_strip():
    # Between the tab bar (y 0-150) and the room grid (from y 260), so that it
    # takes no touch meant for a room tile.
    strip = {"type": "list_view", "name": "ListView_player", "position": [10, 0], "size": [700, 104],
             "direction": "horizontal", "bounce": True, "itemsMargin": 6, "clippingType": "scissor"}
    return {"root": {"type": "panel", "name": "Player", "position": [0, 152], "size": [720, 106],
                     "children": [strip]}}


def drop_panel():
    return {"root": {"type": "panel", "name": "Drop", "position": [0, 0], "size": [720, 1151],
                     "backgroundImage": "quorvel/drop_bg.png", "children": [
                         {"type": "button", "name": "btn_close", "position": [660, 1090],
                          "normal": "quorvel/drop_close.png", "touchEnabled": True}]}}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets")
    files = {"quorvel/Player.ExportJson": player_strip(), "quorvel/Drop.ExportJson": drop_panel()}
    write_layouts(out, files)
    print("wrote %d event layouts" % len(files))


if __name__ == "__main__":
    main()
