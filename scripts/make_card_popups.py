#!/usr/bin/env python3
"""Writes the layouts of the table's level-up, card-collection, treasure-map and
pay-table popups (engine/widgets/LAYOUT.md), and the pay table "help.json".

assets/LevelUp/: "LevelUp.csb" (timeline of 40 frames; "btn_close", "txt_level",
"LevelUp_light", "LevelUp_Top", the horizontal list "rew_list"), "LevelUp_Top.csb"
(146 frames) and the six reward rows, each 180 x 220 with "node_content",
"txt_value" and "txt_detail".
assets/single_collect/: "single_collect.csb" and "collectCardEffect.csb" (60 frames);
assets/LevelEgypt/: "egypt_sc_0_show.csb" (41 frames), "cardMap_0.csb" and
"cardMap_1.csb" ("map_complete", "map_zero" with "map_1".."map_6"),
"cardMap_win.csb" (61 frames). assets/csDialog/csDialog_Tips_s.csb.
assets/csHelp/: the two pages, the four symbol panels and the pay line "help_lbl.csb".
assets/help.json: for every level of CustomsData.json a pay table of the symbols
the theme has layouts for, the jackpot "4000" first.
Pictures and sheets are in assets/placeholders.txt.
Usage: make_card_popups.py [assets folder]
"""
import json
import os
import sys

from make_slot_layouts import write

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ROW = (180, 220)
ROWS = ["Chips", "Free", "Coins", "Unlock", "Props", "Ticket"]


def text(name, pos, value, size=26, **extra):
    node = {"type": "text", "name": name, "position": pos, "text": value, "fontSize": size, "hAlign": "center"}
    node.update(extra)
    return node


def close_button(pos):
    return {"type": "button", "name": "btn_close", "position": pos, "normal": "csDialog/btn_close.png"}


def level_up():
    root = {"type": "panel", "name": "LevelUp", "size": [720, 1280], "children": [
        {"type": "node", "name": "node_light", "position": [360, 900], "children": [
            {"type": "sprite", "name": "LevelUp_light", "texture": "drop_light.png"}]},
        {"type": "node", "name": "LevelUp_Top", "position": [360, 900], "children": [
            {"type": "sprite", "name": "top_badge", "texture": "Load_icon.png"}]},
        text("txt_level", [360, 760], "1", 40),
        {"type": "list_view", "name": "rew_list", "position": [60, 400], "size": [600, ROW[1]],
         "direction": "horizontal", "gravity": "center"},
        close_button([640, 1180]),
    ]}
    timeline = {"duration": 40, "tracks": [{"node": "txt_level", "property": "scale", "keys": [
        {"frame": 0, "value": 0.2}, {"frame": 40, "value": 1}]}]}
    return {"root": root, "timeline": timeline}


def level_up_top():
    return {"root": {"type": "node", "name": "LevelUp_Top"},
            "timeline": {"duration": 146, "tracks": [{"node": "top_badge", "property": "scale", "keys": [
                {"frame": 0, "value": 0.1}, {"frame": 85, "value": 1}, {"frame": 115, "value": 1.1},
                {"frame": 145, "value": 1}]}]}}


def level_up_row(kind):
    w, h = ROW
    return {"root": {"type": "panel", "name": "LevelUp_" + kind, "size": [w, h], "children": [
        {"type": "node", "name": "node_content", "position": [30, 70], "size": [120, 120]},
        text("txt_value", [w / 2, 40], "0", 28),
        text("txt_detail", [w / 2, 10], kind, 18),
    ]}}


def single_collect():
    root = {"type": "panel", "name": "single_collect", "size": [720, 1280], "children": [
        {"type": "panel", "name": "Panel_color", "size": [720, 1280]},
        {"type": "sprite", "name": "single_collect__cion", "position": [360, 860], "texture": "ZQCoins.png"},
        {"type": "sprite", "name": "single_collect_title", "position": [360, 1060], "texture": "Load_icon.png"},
        {"type": "panel", "name": "money_panel", "position": [160, 560], "size": [400, 70], "children": [
            {"type": "sprite", "name": "money_icon", "position": [30, 35], "texture": "ZQChips.png"},
            text("txt_money", [240, 35], "", 30)]},
        {"type": "panel", "name": "vip_panel", "position": [160, 470], "size": [400, 70], "children": [
            text("txt_vip_title", [60, 35], "VIP", 24),
            text("txt_vip_nub", [240, 35], "", 30)]},
        {"type": "button", "name": "btn_ok", "position": [360, 300], "normal": "csDialog/btn_ok.png"},
    ]}
    return {"root": root}


def collect_card_effect():
    holder = lambda name, x: {"type": "panel", "name": name, "position": [x, 780], "size": [160, 160],
                              "anchor": [0.5, 0.5]}
    return {"root": {"type": "node", "name": "collectCardEffect", "size": [720, 1280], "children": [
        holder("old_card_pel", 360), holder("new_card_pel", 360)]},
        "timeline": {"duration": 60, "tracks": [
            {"node": "old_card_pel", "property": "scale", "keys": [{"frame": 0, "value": [1, 1]},
                                                                   {"frame": 30, "value": [0, 1]}]},
            {"node": "new_card_pel", "property": "scale", "keys": [{"frame": 0, "value": [0, 1]},
                                                                   {"frame": 30, "value": [0, 1]},
                                                                   {"frame": 60, "value": [1, 1]}]}]}}


def egypt_emblem():
    return {"root": {"type": "node", "name": "egypt_sc_0_show", "size": [160, 160], "children": [
        {"type": "sprite", "name": "egypt_sc_jar", "position": [80, 80], "texture": "ZQCoins.png"}]},
        "timeline": {"duration": 41, "tracks": [{"node": "egypt_sc_jar", "property": "scale", "keys": [
            {"frame": 0, "value": 0.2}, {"frame": 40, "value": 1}]}]}}


def card_map(index):
    pieces = [{"type": "sprite", "name": "map_%d" % i, "visible": False,
               "position": [100 + ((i - 1) % 3) * 200, 200 - ((i - 1) // 3) * 200],
               "texture": {"frame": "cardMap_piece_%d.png" % i}} for i in range(1, 7)]
    return {"root": {"type": "node", "name": "cardMap_%d" % index, "size": [720, 1280], "children": [
        {"type": "node", "name": "map_frame", "position": [60, 440], "size": [600, 400], "children": [
            {"type": "node", "name": "map_zero", "size": [600, 400], "children": pieces},
            {"type": "sprite", "name": "map_complete", "position": [300, 200], "visible": False,
             "texture": "LevelEgypt/cardMap_complete_%d.png" % index}]}]}}


def card_map_win():
    return {"root": {"type": "node", "name": "cardMap_win", "size": [720, 1280], "children": [
        {"type": "sprite", "name": "cardMap_light", "position": [360, 700], "texture": "cardMap_light.png"},
        {"type": "sprite", "name": "win_coin", "position": [360, 700], "texture": "ZQCoins.png"},
        text("txt_coins", [360, 560], "0", 40)]},
        "timeline": {"duration": 61, "tracks": [{"node": "win_coin", "property": "scale", "keys": [
            {"frame": 0, "value": 0.1}, {"frame": 60, "value": 1}]}]}}


def tips_small():
    return {"root": {"type": "panel", "name": "csDialog_Tips_s", "size": [220, 70], "anchor": [0.5, 0],
                     "backgroundImage": "csDialog/dialog_panel.png", "children": [
                         text("txt_content", [110, 35], "", 16, area=[200, 0])]}}


def help_page(name, egypt):
    return {"root": {"type": "panel", "name": name, "size": [720, 1280], "children": [
        {"type": "image", "name": "img_bg", "position": [360, 640], "texture": "csDialog/dialog_panel.png",
         "keepSize": True, "size": [680, 1160]},
        {"type": "scroll_view", "name": "scroll_help", "position": [40 if egypt else 30, 120],
         "size": [640 if egypt else 660, 1000], "direction": "vertical"},
        close_button([660, 1200])]}}


def help_panel(name, size):
    w, h = size
    return {"root": {"type": "panel", "name": name, "size": [w, h], "children": [
        {"type": "panel", "name": "icon_panel", "position": [10, (h - 120) / 2], "size": [120, 120]},
        {"type": "panel", "name": "panel_txt", "position": [140, 10], "size": [w - 150, h - 20]}]}}


def help_line():
    return {"root": {"type": "node", "name": "help_lbl", "children": [
        text("txt_1", [0, 0], "5:", 22, anchor=[0, 0.5], hAlign="left"),
        text("txt_2", [40, 0], "0", 22, anchor=[0, 0.5], hAlign="left")]}}


# The symbols each theme folder has layouts for (scripts/make_card_layouts.py).
PAYS = [("five", "x500"), ("four", "x100"), ("three", "x25")]


def pay_table(level):
    cards = [{"cardid": "4000", "five": "JACKPOT", "four": "x1000", "three": "x200"}]
    for code in range(1, 12):
        entry = {"cardid": str(code)}
        for k, (key, pay) in enumerate(PAYS):
            entry[key] = pay.replace("x", "x%d" % (12 - code)) if k else pay
        if code <= 3:
            entry["two"] = "x2"
        if code == 1:
            entry["one"] = "x1"
        cards.append(entry)
    # Later levels list fewer symbols, so the pages differ in length.
    return {"cardArray": cards[:max(4, len(cards) - (level % 4))]}


def help_json(assets):
    with open(os.path.join(assets, "CustomsData.json")) as f:
        levels = json.load(f)
    # Element n - 1 is level n; the level table keeps level n at element n.
    out = {"Main": [pay_table(1)]}
    for kind in ("Multi", "Single"):
        out[kind] = [pay_table(n) for n in range(1, len(levels[kind]))]
    return out


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets")
    write(os.path.join(assets, "LevelUp", "LevelUp.csb"), level_up())
    write(os.path.join(assets, "LevelUp", "LevelUp_Top.csb"), level_up_top())
    for kind in ROWS:
        write(os.path.join(assets, "LevelUp", "LevelUp_%s.csb" % kind), level_up_row(kind))
    write(os.path.join(assets, "single_collect", "single_collect.csb"), single_collect())
    write(os.path.join(assets, "single_collect", "collectCardEffect.csb"), collect_card_effect())
    write(os.path.join(assets, "LevelEgypt", "egypt_sc_0_show.csb"), egypt_emblem())
    for index in range(2):
        write(os.path.join(assets, "LevelEgypt", "cardMap_%d.csb" % index), card_map(index))
    write(os.path.join(assets, "LevelEgypt", "cardMap_win.csb"), card_map_win())
    write(os.path.join(assets, "csDialog", "csDialog_Tips_s.csb"), tips_small())
    write(os.path.join(assets, "csHelp", "csHelp.csb"), help_page("csHelp", False))
    write(os.path.join(assets, "csHelp", "egypt_help.csb"), help_page("egypt_help", True))
    write(os.path.join(assets, "csHelp", "help_Jackpot.csb"), help_panel("help_Jackpot", (640, 200)))
    write(os.path.join(assets, "csHelp", "help_normal.csb"), help_panel("help_normal", (210, 190)))
    write(os.path.join(assets, "csHelp", "help_egypt_jackpot.csb"), help_panel("help_egypt_jackpot", (620, 220)))
    write(os.path.join(assets, "csHelp", "help_egypt_panel.csb"), help_panel("help_egypt_panel", (300, 200)))
    write(os.path.join(assets, "csHelp", "help_lbl.csb"), help_line())
    write(os.path.join(assets, "help.json"), help_json(assets))


if __name__ == "__main__":
    main()
