#!/usr/bin/env python3
"""Writes the layouts of the three small event panels (engine/widgets/LAYOUT.md):

  assets/quorvel/customs_rank.ExportJson  a room's ranking: the player's own row "img_user",
                                          the list "list_rank" with its hidden template "pel_row",
                                          "btn_close" and "Image_4"
  assets/ladder/ladder_dialog.csb         the ladder prize dialog ("txt_prize", "txt_rew",
                                          "ladder_btn_bg") with a 45-frame pop-in timeline

Their pictures are lines of assets/placeholders.txt ("dialog_bg.jpg" and "nub1.fnt" ship already).
Usage: make_event_panel_layouts.py [asset folder]
"""
import os
import sys

from make_slot_layouts import write
from make_lobby_layouts import text

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def rank_fields():
    """The fields of one ranking row, shared by the player's own row and the template."""
    return [text("lbl_number", [60, 50], "1.", 28, hAlign="center"),
            text("lbl_name", [220, 50], "player", 24, hAlign="center"),
            text("lbl_score", [380, 50], "0", 24, hAlign="center"),
            {"type": "image", "name": "img_money", "position": [480, 50], "texture": "ZQChips.png"},
            {"type": "bitmap_text", "name": "lbl_reward", "anchor": [0, 0.5], "position": [520, 50], "text": "0",
             "fnt": "nub1.fnt"}]


def customs_rank():
    row = {"type": "image", "name": "pel_row", "texture": "every_row.png", "visible": False,
           "children": rank_fields()}
    return {"root": {"type": "panel", "name": "customs_rank", "size": [720, 1280], "children": [
        {"type": "image", "name": "Image_4", "anchor": [0, 0], "position": [53, 384],
         "texture": "every_special_row.png", "keepSize": True, "size": [614, 520]},
        {"type": "image", "name": "img_user", "position": [360, 960], "texture": "every_special_row.png",
         "children": rank_fields()},
        {"type": "list_view", "name": "list_rank", "position": [60, 400], "size": [600, 500],
         "direction": "vertical", "itemsMargin": 6, "gravity": "center", "children": [row]},
        {"type": "button", "name": "btn_close", "position": [640, 1060], "normal": "csDialog/btn_close.png",
         "touchEnabled": True}]}}


def ladder_dialog():
    pop = {"node": "ladder_bg", "property": "scale",
           "keys": [{"frame": 0, "value": 0.3}, {"frame": 30, "value": 1.08}, {"frame": 45, "value": 1}]}
    return {"root": {"type": "node", "name": "ladder_dialog", "size": [720, 1280], "children": [
        {"type": "image", "name": "ladder_bg", "position": [360, 640], "texture": "dialog_bg.jpg", "children": [
            text("txt_prize", [300, 420], "0", 40, hAlign="center"),
            text("txt_rew", [300, 300], "0", 32, hAlign="center"),
            {"type": "button", "name": "ladder_btn_bg", "position": [300, 120], "normal": "btn2.png",
             "touchEnabled": True}]}]},
        "timeline": {"duration": 45, "tracks": [pop]}}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets")
    files = {"quorvel/customs_rank.ExportJson": customs_rank(), "ladder/ladder_dialog.csb": ladder_dialog()}
    for name, layout in files.items():
        write(os.path.join(out, name), layout)
    print("wrote %d event panel layouts" % len(files))


if __name__ == "__main__":
    main()
