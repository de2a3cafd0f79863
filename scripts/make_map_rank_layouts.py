#!/usr/bin/env python3
"""Writes the adventure map's and the rankings' layout files (engine/widgets/LAYOUT.md format):

  assets/MainSelect/single_game.csb        the map: the list of level tiles
  assets/MainSelect/single_game_item.csb   one tile: play button, chained lock, card slots
  assets/RankingList/RankingList.csb       the three kind buttons, eleven player rows, the own row

Usage: make_map_rank_layouts.py [asset folder]
"""
import os
import sys

from make_lobby_layouts import button, text
from make_slot_layouts import write_layouts

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

TILE_W, TILE_H = 260, 520
CHAINS = 4
CARD_SLOTS = 3
RANK_ROWS = 11
ROW_W, ROW_H = 680, 100


def sprite(name, pos, picture, **extra):
    node = {"type": "sprite", "name": name, "position": pos, "texture": picture}
    node.update(extra)
    return node


def map_layout():
    lst = {"type": "list_view", "name": "list_single", "position": [0, 300], "size": [720, TILE_H + 20],
           "direction": "horizontal", "itemsMargin": 12, "gravity": "center", "bounce": True,
           "clippingType": "scissor"}
    return {"root": {"type": "node", "name": "single_game", "size": [720, 1280], "children": [lst]}}


def item_layout():
    chains = []
    for i in range(CHAINS):
        # Two chains cross the picture from the top corners, two lie across it lower down.
        chains.append(sprite("single_lock_%d" % i, [TILE_W / 2, 330 - 70 * i], "MainSelect/single_lock_chain.png",
                             rotation=[20, -20, 8, -8][i]))
        chains.append({"type": "particle", "name": "Particle_%d" % i, "position": [40 + 60 * i, 300 - 60 * i],
                       "file": "effect/particle_jackpot_fire.plist"})
    lock = {"type": "panel", "name": "lock_panel", "position": [0, 80], "size": [TILE_W, 420],
            "cascadeOpacity": True,
            "children": chains + [sprite("single_lock_icon", [TILE_W / 2, 220], "MainSelect/single_lock_icon.png")]}
    slots = [sprite("single_collect_%d" % c, [55 + 75 * c, 40], "MainSelect/single_collect_slot.png")
             for c in range(CARD_SLOTS)]
    children = [button("btn_play", [TILE_W / 2, 110], "MainSelect/single_play.png",
                       text="Play", fontSize=30)] + slots + [lock]
    return {"root": {"type": "panel", "name": "single_game_item", "size": [TILE_W, TILE_H],
                     "backgroundImage": "MainSelect/single_tile_bg.png", "children": children}}


def rank_row(name, picture, own=False):
    children = [{"type": "panel", "name": "img_pel", "anchor": [0.5, 0.5], "position": [70, ROW_H / 2],
                 "size": [84, 84]},
                text("lbl_name", [260, ROW_H / 2], "player", 26),
                sprite("img_icon", [460, ROW_H / 2], "ZQChips.png"),
                text("lbl_chips", [580, ROW_H / 2], "0", 26)]
    if own:
        children.append(text("lbl_no", [160, ROW_H / 2], "NO.", 24))
    return {"type": "image", "name": name, "texture": picture, "size": [ROW_W, ROW_H], "keepSize": True,
            "children": children}


def ranking_layout():
    kinds = [button(name, [140 + 220 * i, 1130], "RankingList/btn_kind.png", text=label, fontSize=26)
             for i, (name, label) in enumerate([("btn_chips", "Chips"), ("btn_popularity", "Popularity"),
                                                ("btn_gifts", "Gifts")])]
    rows = [rank_row("row_%d" % i, "RankingList/ranking_row.png") for i in range(RANK_ROWS)]
    rows.append({"type": "panel", "name": "other", "size": [ROW_W, 40]})
    lst = {"type": "list_view", "name": "scrollview_ranking", "position": [20, 300], "size": [ROW_W, 780],
           "direction": "vertical", "itemsMargin": 6, "gravity": "center", "bounce": True, "children": rows}
    own = rank_row("Image_0", "RankingList/ranking_own.png", own=True)
    own.update({"position": [360, 230]})
    return {"root": {"type": "image", "name": "RankingList", "texture": "RankingList/ranking_bg.png",
                     "anchor": [0, 0], "position": [0, 160], "children": kinds + [lst, own]}}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets")
    files = {"MainSelect/single_game.csb": map_layout(), "MainSelect/single_game_item.csb": item_layout(),
             "RankingList/RankingList.csb": ranking_layout()}
    write_layouts(out, files)
    print("wrote %d map and ranking layouts" % len(files))


if __name__ == "__main__":
    main()
