#!/usr/bin/env python3
"""Writes the layout files of the lobby's exit dialog and start-up ad pages
(engine/widgets/LAYOUT.md format):

  assets/ExitLayer/ExitLayer.csb           the exit dialog: rewards, wheel and offline panels
  assets/Moneyless/Moneyless<n>.json       the ad pages of sorts 1 to 3

Their pictures are placeholders listed in assets/placeholders.txt.
Usage: make_exit_ads_layouts.py [asset folder]
"""
import json
import os
import sys

from make_slot_layouts import write_layouts

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OK = {"normal": "csDialog/btn_ok.png"}
NO = {"normal": "csDialog/btn_no.png"}
CLOSE = {"normal": "csDialog/btn_close.png"}
AD_COLOURS = {1: [40, 70, 140], 2: [140, 60, 40], 3: [40, 120, 70]}


def text(name, pos, value="", size=28, **extra):
    node = {"type": "text", "name": name, "position": pos, "text": value, "fontSize": size,
            "font": "fonts/arial.ttf"}
    node.update(extra)
    return node


def button(name, pos, pictures=OK, label="", children=None):
    node = {"type": "button", "name": name, "position": pos, "touchEnabled": True}
    node.update(pictures)
    if label:
        node.update({"text": label, "fontSize": 24})
    if children:
        node["children"] = children
    return node


def panel(name, pos, size, children):
    return {"type": "panel", "name": name, "position": pos, "size": size, "children": children}


def exit_layer():
    return {"root": {"type": "node", "name": "ExitLayer", "size": [720, 1280], "children": [
        {"type": "image", "name": "bg9", "position": [360, 640], "texture": "csDialog/dialog_panel.png",
         "scale9": True, "size": [640, 760]},
        panel("shadow_2", [60, 640], [600, 220], [
            {"type": "list_view", "name": "pel_list", "position": [560, 10], "size": [280, 200],
             "anchor": [1, 0], "direction": "vertical"}]),
        panel("shadow_1", [60, 520], [600, 100], [
            text("txt_title", [150, 50], "Lucky wheel"),
            text("txt_value", [420, 50], "00:00:00"),
            text("txt_finish", [420, 70], "Ready!"),
            button("btn_get", [420, 30], OK, "Spin")]),
        panel("shadow_0", [60, 400], [600, 100], [
            text("txt_title", [150, 50], "Offline chips"),
            text("txt_value", [420, 50], "0"),
            button("btn_get", [420, 50], OK, "", [
                text("txt_btn_lbl_shadow", [92, 34], "0", 24, textColor=[0, 0, 0]),
                text("txt_btn_lbl", [90, 36], "0", 24)])]),
        button("btn_exit", [230, 320], NO, "Exit"),
        button("btn_back", [490, 320], OK, "Back")]}}


def ad_page(sort):
    return {"root": {"type": "panel", "name": "Moneyless%d" % sort, "size": [720, 1280],
                     "backgroundColorType": "solid", "backgroundColor": AD_COLOURS[sort],
                     "backgroundOpacity": 200, "children": [
                         {"type": "image", "name": "img_panel", "position": [360, 700],
                          "texture": "csDialog/dialog_panel.png"},
                         text("txt_title", [360, 800], "Today's offer %d" % sort, 34),
                         button("btn_getit", [250, 600], OK, "Get it"),
                         button("btn_more", [470, 600], NO, "More"),
                         button("btn_close", [620, 820], CLOSE)]}}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets")
    files = {"ExitLayer/ExitLayer.csb": exit_layer()}
    for sort in (1, 2, 3):
        files["Moneyless/Moneyless%d.json" % sort] = ad_page(sort)
    write_layouts(out, files)
    print("wrote %d exit and ad layouts" % len(files))


if __name__ == "__main__":
    main()
