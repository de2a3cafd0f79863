#!/usr/bin/env python3
"""Writes the lobby's layout files (engine/widgets/LAYOUT.md format):

  assets/MainLayer/Customs_bg.csb       the lobby: header, tab bar, content area
  assets/MainSelect/Customs_level.csb   the room panel: fourteen room tiles and the feature tiles
  assets/MainSelect/Level/Level_lock.csb
  assets/MainSelect/jackpotPanel.csb

Usage: make_lobby_layouts.py [asset folder]
"""
import os
import sys

from make_slot_layouts import write_layouts

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

COLUMN_STEP, FIRST_X, TOP_Y, BOTTOM_Y = 232.56, 28.56, 304.75, 29.03
TILE_W, TILE_H = 220, 265
ROOMS = 14


def text(name, pos, value, size=24, **extra):
    node = {"type": "text", "name": name, "position": pos, "text": value, "fontSize": size}
    node.update(extra)
    return node


def button(name, pos, picture, **extra):
    node = {"type": "button", "name": name, "position": pos, "normal": picture, "touchEnabled": True}
    node.update(extra)
    return node


def image(name, pos, picture, **extra):
    node = {"type": "image", "name": name, "position": pos, "texture": picture}
    node.update(extra)
    return node


def tab(name, x):
    return button(name, [x, 75], "MainLayer/tab_btn.png",
                  children=[image("img_btn", [72, 85], "MainLayer/tab_icon.png"),
                            text("lbl_" + name[4:], [72, 24], name[4:].capitalize(), 20)])


def lobby():
    header = {"type": "image", "name": "img_header", "anchor": [0, 1], "position": [0, 1280],
              "texture": "MainLayer/header_bg.png", "children": [
                  {"type": "panel", "name": "img_vipFrame", "anchor": [0.5, 0.5], "position": [80, 90],
                   "size": [120, 120]},
                  image("img_namebg", [260, 140], "MainLayer/name_bg.png", touchEnabled=True,
                        children=[text("lbl_name", [120, 24], "player", 24)]),
                  text("lbl_level", [170, 90], "1", 26),
                  {"type": "loading_bar", "name": "Loading_lev", "position": [300, 90],
                   "texture": "MainLayer/exp_bar.png", "percent": 0},
                  image("img_money", [180, 40], "MainLayer/img_money.png", touchEnabled=True),
                  text("lbl_money", [300, 40], "0", 28, touchEnabled=True),
                  text("lbl_coin", [520, 40], "0", 24),
                  button("tn_vip", [480, 140], "MainLayer/btn_vip.png",
                         children=[text("lbl_viplev", [40, 20], "0", 22)]),
                  button("btn_DailyTask", [640, 120], "MainLayer/btn_daily.png", children=[
                      {"type": "sprite", "name": "Get_icon", "position": [40, 40],
                       "texture": "MainLayer/get_icon.png"}]),
                  {"type": "panel", "name": "pan_notice", "position": [160, 4], "size": [540, 0]},
              ]}
    bar = {"type": "image", "name": "img_tabbar", "anchor": [0, 0], "position": [0, 0],
           "texture": "MainLayer/tab_bar.png", "children": [
               tab("btn_lobby", 72), tab("btn_leaders", 216), tab("btn_friends", 360),
               tab("btn_sale", 504), tab("btn_chip", 648)]}
    friends = bar["children"][2]
    friends["children"].append(image("img_feiendNum", [120, 130], "MainLayer/friend_badge.png", visible=False,
                                     children=[text("lbl_feiendNum", [18, 18], "0", 18)]))
    chip = bar["children"][4]
    chip["children"] += [image("Image_68", [71, -2], "MainLayer/bonus_icon.png", visible=False),
                         {"type": "panel", "name": "Panel_67", "position": [40, 60], "size": [64, 64],
                          "children": [{"type": "sprite", "name": "daylizibatch", "position": [32, 32],
                                        "texture": "MainLayer/day_glow.png", "visible": False}]}]
    # "Content" first: drawn below (and touched after) the header and the tab bar.
    root = {"type": "node", "name": "Customs_bg", "size": [720, 1280], "children": [
        {"type": "node", "name": "Content", "position": [0, 0], "size": [720, 1280]},
        header, bar]}
    return {"root": root}


def room_tile(index, pos):
    return {"type": "button", "name": "btn_level%d" % index, "tag": index, "anchor": [0, 0], "position": pos,
            "size": [TILE_W, TILE_H], "keepSize": True, "normal": "MainSelect/level_tile.png",
            "touchEnabled": True, "children": [
                image("img_vip", [110, 230], "MainSelect/img_vip.png", visible=False),
                image("img_free", [180, 190], "MainSelect/img_free.png", visible=False),
                text("lbl_title", [110, 150], "Room %d" % (index + 1), 26),
                text("lbl_maxBase", [110, 70], "0", 22),
                text("lbl_lineNum", [110, 30], "0", 22)]}


def place(j):
    """Grid place of list position j with the adventure tile first."""
    if j == 0:
        return [FIRST_X, BOTTOM_Y]
    column = (j - 1) // 2 + 1
    return [round(FIRST_X + column * COLUMN_STEP, 2), TOP_Y if j % 2 == 1 else BOTTOM_Y]


def room_panel():
    tiles = [{"type": "button", "name": "btn_adventure", "anchor": [0, 0], "position": place(0),
              "size": [TILE_W, 540.72], "keepSize": True, "normal": "MainSelect/tile_adventure.png",
              "touchEnabled": True, "children": [
                  {"type": "sprite", "name": "adventure_title", "position": [110, 470],
                   "texture": {"frame": "adventure_title.png"}},
                  {"type": "sprite", "name": "btn_slotsingle_light", "position": [110, 300],
                   "texture": "MainSelect/slot_light.png"},
                  {"type": "panel", "name": "pel_clip", "position": [10, 40], "size": [200, 160]}]}]
    order = ["btn_level%d" % i for i in range(ROOMS)]
    order.insert(6, "btn_slottournaments")
    order.insert(7, "btn_scratch")
    for j, name in enumerate(order, 1):
        if name.startswith("btn_level"):
            tiles.append(room_tile(int(name[9:]), place(j)))
        else:
            tiles.append({"type": "button", "name": name, "anchor": [0, 0], "position": place(j),
                          "size": [TILE_W, TILE_H], "keepSize": True,
                          "normal": "MainSelect/tile_%s.png" % name[4:], "touchEnabled": True})
    columns = 9
    inner_w = round(FIRST_X * 2 + (columns - 1) * COLUMN_STEP + TILE_W, 2)
    scroll = {"type": "scroll_view", "name": "ScrollView_level", "position": [0, 260], "size": [720, 600],
              "innerSize": [inner_w, 600], "direction": "horizontal", "bounce": True,
              "clippingType": "scissor", "children": tiles}
    deco = [image("imgslot_%d" % i, [200 + 80 * i, 900], "MainSelect/imgslot.png") for i in range(5)]
    buttons = [button("btn_Setting", [660, 1010], "MainSelect/btn_setting.png"),
               button("btn_UnChips", [60, 1010], "MainSelect/btn_unchips.png"),
               button("btn_SignIn", [180, 1010], "MainSelect/btn_signin.png"),
               button("btn_Mail", [540, 1010], "MainSelect/btn_mail.png")]
    root = {"type": "node", "name": "Customs_level", "size": [720, 1280], "children": [scroll] + deco + buttons}
    return {"root": root}


def lock():
    return {"root": {"type": "node", "name": "Level_lock", "size": [TILE_W, TILE_H], "children": [
        image("img_lock", [110, 132], "MainSelect/lock.png"),
        button("lock_btn", [110, 132], "MainSelect/lock_btn.png"),
        image("min_tip", [110, 230], "MainSelect/min_tip.png", visible=False,
              children=[text("lbl_tip", [100, 30], "Reach the level to open", 18)])]}}


def jackpot():
    return {"root": {"type": "image", "name": "jackpotPanel", "texture": "MainSelect/jackpot_panel.png",
                     "children": [text("txt_actjpt", [100, 25], "0", 22)]}}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets")
    files = {"MainLayer/Customs_bg.csb": lobby(), "MainSelect/Customs_level.csb": room_panel(),
             "MainSelect/Level/Level_lock.csb": lock(), "MainSelect/jackpotPanel.csb": jackpot()}
    write_layouts(out, files)
    print("wrote %d lobby layouts" % len(files))


if __name__ == "__main__":
    main()
