#!/usr/bin/env python3
"""Writes the points activity's layouts at the table (engine/widgets/LAYOUT.md):

  assets/Level_Vip_act/level_act_layer.csb   the collapsible panel: "btn_icon" at the right edge, "pel_main"
                                              with the tabs, points, clock, help button and the two reward
                                              tables ("pel_1" to "pel_4" in each); timeline frames 0-140
                                              (open 0-30, close 30-60, VIP tab 65-100, normal tab 105-140)
  assets/Level_Vip_act/level_act_help.csb    the help dialog ("btn_close")
  assets/Level_Vip_act/amazoncard.csb        a row's gift card ("txt_value"), anchored at its left middle

The pictures are lines of assets/placeholders.txt.
Usage: make_vip_act_layouts.py [assets folder]
"""
import os
import sys

from make_activity_layouts import button, image, text
from make_slot_layouts import write

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# "pel_main" waits right of the screen while collapsed, clear of the table's controls.
CLOSED, OPEN = [760, 290], [80, 290]
SELECTED = [255, 189, 27]


def tab(name, pos, label, caption, selected):
    return button(name, pos, "Level_Vip_act/tab.png", children=[
        image("vip_act_up", [80, 30], "Level_Vip_act/tab_up.png", visible=selected),
        text(label, [80, 30], caption, 24, color=SELECTED if selected else [255, 255, 255])],
        enabled=not selected)


def row(i):
    kids = [image("img_row_bg", [260, 45], "Level_Vip_act/row_bg.png")]
    if i == 1:  # the starting row keeps its own texts
        kids += [text("txt_req", [70, 45], "0", 26), text("txt_1", [240, 45], "Welcome gift", 24)]
    else:
        kids += [text("txt_req", [70, 45], "0", 26), text("txt_rew", [240, 45], "0", 26),
                 text("txt_n", [300, 45], "+", 26, visible=False)]
    return {"type": "node", "name": "pel_%d" % i, "position": [20, 390 - (i - 1) * 100], "size": [520, 90],
            "children": kids}


def rows(name, visible):
    return {"type": "node", "name": name, "position": [0, 0], "size": [560, 500], "visible": visible,
            "children": [row(i) for i in range(1, 5)]}


def panel():
    main = {"type": "node", "name": "pel_main", "position": CLOSED, "size": [560, 700], "children": [
        image("img_main_bg", [280, 350], "Level_Vip_act/panel_bg.png"),
        text("txt_title", [280, 660], "Points Activity", 30),
        button("vip_act_remind", [40, 660], "Level_Vip_act/btn_help.png"),
        button("btn_close", [520, 660], "csDialog/btn_close.png"),
        text("lbl_coins", [100, 600], "Points", 22),
        text("txt_coins", [200, 600], "0", 26),
        text("lbl_clock", [360, 600], "Ends in", 22),
        text("txt_clock", [460, 600], "00:00", 26),
        tab("btn_vip", [150, 530], "txt_vip", "VIP", True),
        tab("btn_normal", [410, 530], "txt_normal", "Normal", False),
        rows("vip_act_vip_bg", True),
        rows("vip_act_nor_bg", False)]}
    root = {"type": "node", "name": "level_act_layer", "size": [720, 1280], "children": [
        button("btn_icon", [680, 960], "Level_Vip_act/btn_icon.png"), main]}

    def key(frame, value, tween=True):
        k = {"frame": frame, "value": value}
        if not tween:
            k["tween"] = False
        return k

    slide = {"node": "pel_main", "property": "position", "keys": [
        key(0, CLOSED), key(30, OPEN), key(60, CLOSED, False), key(65, OPEN), key(140, OPEN)]}

    def shown(name, vip_first):
        return {"node": name, "property": "visible", "keys": [
            key(0, vip_first), key(65, vip_first), key(105, not vip_first)]}

    def fade(name, start):
        return {"node": name, "property": "opacity", "keys": [key(start, 0), key(start + 35, 255)]}

    timeline = {"duration": 141, "tracks": [
        slide, shown("vip_act_vip_bg", True), shown("vip_act_nor_bg", False),
        fade("vip_act_vip_bg", 65), fade("vip_act_nor_bg", 105)], "animations": [
        {"name": "open", "start": 0, "end": 30}, {"name": "close", "start": 30, "end": 60},
        {"name": "vip", "start": 65, "end": 100}, {"name": "normal", "start": 105, "end": 140}]}
    return {"root": root, "timeline": timeline}


def help_dialog():
    return {"root": {"type": "panel", "name": "level_act_help", "size": [720, 1280], "touchEnabled": True,
                     "swallowTouches": True, "backgroundColorType": "solid", "backgroundColor": [0, 0, 0],
                     "backgroundOpacity": 160, "children": [
                         image("img_help_bg", [360, 640], "Level_Vip_act/help_bg.png"),
                         text("txt_help", [360, 700],
                              "Spin to collect activity points. Reach a row's points before the clock runs out "
                              "to win its chips and gift card.", 26, area=[520, 0], hAlign="center"),
                         button("btn_close", [620, 1000], "csDialog/btn_close.png")]}}


def card():
    return {"root": {"type": "node", "name": "amazoncard", "size": [90, 40], "anchor": [0, 0.5], "children": [
        image("img_card", [45, 20], "Level_Vip_act/amazoncard.png"),
        text("txt_value", [45, 20], "$0", 20)]}}


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets")
    write(os.path.join(assets, "Level_Vip_act", "level_act_layer.csb"), panel())
    write(os.path.join(assets, "Level_Vip_act", "level_act_help.csb"), help_dialog())
    write(os.path.join(assets, "Level_Vip_act", "amazoncard.csb"), card())


if __name__ == "__main__":
    main()
