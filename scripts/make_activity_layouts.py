#!/usr/bin/env python3
"""Writes the tournament layouts (engine/widgets/LAYOUT.md format):

  assets/ActRankinglist/ActRankinglist.csb   the lobby popup: two tabs, two lists, the no-prize picture
  assets/ActRankinglist/item.csb             a running tournament's row
  assets/ActRankinglist/historyAward.csb     a prize row
  assets/LeftAct/leftAct_Sidebar.csb         the table's sidebar with its slide timeline (frames 0-185)
  assets/LeftAct/LeftAct_Panel.csb           the reward table of the six best places

Usage: make_activity_layouts.py [asset folder]
"""
import os
import sys

from make_lobby_layouts import button, image, text
from make_slot_layouts import write_layouts

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The sidebar's content sits left of the screen while closed; only the tab shows.
CLOSED_X, OPEN_X = -180, 0


def panel(name, pos, size, children=(), **extra):
    node = {"type": "panel", "name": name, "position": pos, "size": size, "children": list(children)}
    node.update(extra)
    return node


def bar(name, pos, picture):
    return {"type": "loading_bar", "name": name, "position": pos, "texture": picture, "percent": 0}


def list_view(name, pos, size):
    return {"type": "list_view", "name": name, "position": pos, "size": size, "direction": "vertical",
            "itemsMargin": 8}


def ranking():
    live = panel("_live_layer_show", [40, 160], [640, 860], [list_view("_live_layer_show", [0, 0], [640, 860])])
    wins = panel("_win_layer_show", [40, 160], [640, 860], [list_view("_win_layer_show", [0, 0], [640, 860])],
                 visible=False)
    root = {"type": "node", "name": "ActRankinglist", "size": [720, 1280], "children": [
        image("img_title", [360, 1190], "ActRankinglist/title.png"),
        button("_live", [220, 1080], "ActRankinglist/tab.png", children=[text("lbl_live", [100, 30], "Live", 26)]),
        button("_winnings", [500, 1080], "ActRankinglist/tab.png",
               children=[text("lbl_winnings", [100, 30], "Winnings", 26)]),
        live, wins,
        image("_actramk_female_", [360, 640], "ActRankinglist/no_prize.png", visible=False),
        text("_no_reward", [360, 460], "No prizes yet", 28, visible=False),
        button("btn_close", [670, 1230], "ActRankinglist/btn_close.png")]}
    return {"root": root}


def live_row():
    return {"root": {"type": "panel", "name": "item", "size": [640, 200], "children": [
        image("img_row_bg", [320, 100], "ActRankinglist/row_bg.png"),
        image("_checkpitcure", [100, 100], "ActRankinglist/level_frame.png"),
        text("_check_name", [330, 170], "", 26),
        text("lbl_scores", [330, 125], "0", 30),
        text("lbl_min_bet", [290, 80], "Min bet", 20),
        text("_min_bet_nb", [400, 80], "0", 20),
        bar("ProBar_time", [400, 35], "ActRankinglist/time_bar.png"),
        text("lbl_time", [400, 35], "00:00", 20),
        button("_moreinfo_nor", [600, 160], "ActRankinglist/more_info.png"),
        button("_moreinfo_disable", [600, 160], "ActRankinglist/more_info.png")]}}


def prize_row():
    return {"root": {"type": "panel", "name": "historyAward", "size": [640, 200], "children": [
        image("img_row_bg", [320, 100], "ActRankinglist/row_bg.png"),
        image("_get_check_picture", [100, 100], "ActRankinglist/level_frame.png"),
        text("_check_name", [320, 160], "", 26),
        text("lbl_rank", [260, 100], "Rank", 22),
        text("_ranking", [340, 100], "0", 22),
        text("_rank_money", [320, 45], "0", 28),
        button("_get_money", [560, 100], "ActRankinglist/btn_collect.png",
               children=[text("lbl_collect", [70, 30], "Collect", 22)])]}}


def top_row(i):
    return panel("LeftAct_u_%d" % i, [10, 200 - 60 * i], [200, 56], [
        image("LeftAct_Select", [100, 28], "LeftAct/row_select.png", visible=False),
        text("txt_u_rank", [30, 28], "", 18),
        text("txt_u_name", [105, 36], "", 18),
        text("txt_u_score", [105, 14], "", 16)])


def sidebar():
    detail = image("LeftAct_detail_bg", [0, 700], "LeftAct/detail_bg.png", anchor=[0, 0], scale9=True,
                   keepSize=True, size=[220, 300], children=[
                       text("txt_time", [110, 280], "00:00:00", 22),
                       bar("LeftAct_rate", [110, 255], "LeftAct/rate_bar.png"),
                       {"type": "bitmap_text", "name": "txt_jackpot", "position": [110, 225], "text": "0",
                        "fnt": "nub1.fnt"},
                       top_row(0), top_row(1), top_row(2)])
    foot = image("img_bg_9", [0, 620], "LeftAct/foot_bg.png", anchor=[0, 0], scale9=True, keepSize=True,
                 size=[220, 80], children=[
                     panel("pel_myrank", [10, 40], [120, 36], [
                         {"type": "bitmap_text", "name": "txt_ranking", "position": [0, 18], "text": "0",
                          "fnt": "nub1.fnt", "anchor": [0, 0.5]},
                         image("img_ranking", [120, 18], "LeftAct/rank_icon.png", anchor=[1, 0.5])]),
                     text("txt_score", [110, 14], "0", 18),
                     button("btn_list", [180, 40], "LeftAct/btn_list.png")])
    tab = button("btn_tri", [240, 850], "LeftAct/btn_tri.png",
                 children=[{"type": "sprite", "name": "LeftAct_dir", "position": [20, 40],
                            "texture": "LeftAct/arrow.png"}])
    slide = {"type": "node", "name": "pel_slide", "position": [CLOSED_X, 0], "size": [260, 1280],
             "children": [detail, foot, tab]}

    def at(frame, x):
        return {"frame": frame, "value": [x, 0]}

    track = {"node": "pel_slide", "property": "position", "keys": [
        at(0, CLOSED_X), at(30, CLOSED_X), at(35, CLOSED_X), at(85, OPEN_X), at(100, OPEN_X), at(130, OPEN_X),
        at(135, OPEN_X), at(185, CLOSED_X)]}
    timeline = {"duration": 186, "tracks": [track], "animations": [
        {"name": "closed", "start": 0, "end": 30}, {"name": "opening", "start": 35, "end": 85},
        {"name": "open", "start": 100, "end": 130}, {"name": "closing", "start": 135, "end": 185}]}
    return {"root": {"type": "node", "name": "leftAct_Sidebar", "size": [720, 1280], "children": [slide]},
            "timeline": timeline}


def reward_panel():
    places = []
    for i in range(6):
        y = 1000 - 60 * i
        places += [text("txt_place_%d" % i, [60, y], "NO.%d" % (i + 1), 20),
                   image("chips_icon_%d" % i, [200, y], "LeftAct/chips_icon.png"),
                   text("txt_score_%d" % i, [240, y], "0", 20, anchor=[0, 0.5])]
    return {"root": {"type": "node", "name": "LeftAct_Panel", "size": [720, 1280], "children": [
        image("img_panel_bg", [0, 620], "LeftAct/panel_bg.png", anchor=[0, 0], scale9=True, keepSize=True,
              size=[220, 440])] + places}}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets")
    files = {"ActRankinglist/ActRankinglist.csb": ranking(), "ActRankinglist/item.csb": live_row(),
             "ActRankinglist/historyAward.csb": prize_row(), "LeftAct/leftAct_Sidebar.csb": sidebar(),
             "LeftAct/LeftAct_Panel.csb": reward_panel()}
    write_layouts(out, files)
    print("wrote %d tournament layouts" % len(files))


if __name__ == "__main__":
    main()
