#!/usr/bin/env python3
"""Writes the joining screen and the slot-table layouts (engine/widgets/LAYOUT.md).

assets/LevelDownload/Download_level.csb: the joining screen.
assets/<theme folder>/SlotTable.csb: one table per theme folder, with the node
names the table looks up and a short entry timeline.
assets/LevelEgypt/cardmap_open.csb: the treasure map's button, pulsing over 91 frames.
Usage: make_slot_layouts.py [assets folder]
"""
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
THEMES = ["LevelNormal", "LevelDragon", "LevelEgypt", "LevelVampire", "LevelRomanHoliday", "LevelPirates",
          "LevelGWTW"]


def text(name, pos, value, size=28, **extra):
    node = {"type": "text", "name": name, "position": pos, "text": value, "fontSize": size, "hAlign": "center"}
    node.update(extra)
    return node


def download():
    return {"root": {
        "type": "node", "name": "Download_level", "size": [720, 1280], "children": [
            {"type": "image", "name": "img_panel", "position": [360, 760], "texture": "LevelDownload/panel.png",
             "keepSize": True, "size": [600, 520]},
            {"type": "node", "name": "Node_Down", "position": [360, 300], "visible": False, "children": [
                text("txt_down_title", [0, 60], "Downloading"),
                text("txt_schedule", [0, 0], "0 / 0"),
            ]},
            {"type": "node", "name": "Node_Load", "position": [360, 300], "children": [
                text("lbl_progress", [0, 60], "0.00%"),
                text("lbl_Prompt", [0, -60], "", 24),
                {"type": "image", "name": "img_bar_bg", "position": [0, 0], "texture": "LevelDownload/bar_bg.png",
                 "children": [
                     {"type": "loading_bar", "name": "bar_download", "position": [260, 16],
                      "texture": "LevelDownload/bar.png", "percent": 0}]},
            ]},
            {"type": "button", "name": "btn_close", "position": [660, 1220], "normal": "csDialog/btn_close.png"},
        ]}}


def button(name, pos, picture, children=()):
    return {"type": "button", "name": name, "position": pos, "normal": picture, "children": list(children)}


def spin_face(count_name):
    return [
        {"type": "image", "name": "img_normal", "position": [80, 50], "texture": "SlotTable/spin_face.png"},
        {"type": "panel", "name": "pel_free", "position": [10, 10], "size": [140, 80], "visible": False,
         "children": [text(count_name, [70, 40], "0", 30)]},
    ]


def jackpot_label(folder):
    # One theme shows the jackpot in a bitmap font, so the table's second lookup runs too.
    if folder == "LevelEgypt":
        return {"type": "bitmap_text", "name": "fnt_jackpot", "position": [360, 960], "text": "0", "fnt": "nub1.fnt"}
    return text("lbl_jackpot", [360, 960], "0", 36)


# --- theme pieces of the table (win particles everywhere; per theme below) ---
def theme_nodes(folder):
    nodes = [{"type": "node", "name": "pel_win_effect", "position": [360, 700], "children": [
        {"type": "particle", "name": "win_particle", "file": "effect/particle_jackpot_fire.plist"}]}]
    if folder == "LevelGWTW":
        nodes.append({"type": "node", "name": "background", "size": [720, 1280], "z": -1, "children": [
            {"type": "node", "name": "effect_panel", "size": [720, 1280]}]})
    if folder == "LevelPirates":
        # Nearer the root than the seats' own cannon panels, so the search by name finds this one.
        nodes.append({"type": "node", "name": "Panel_cannon", "position": [0, 940], "children": [
            {"type": "node", "name": "cannon_%d" % i, "position": [90 + i * 180, 0]} for i in range(4)]})
    if folder == "LevelDragon":
        nodes += [
            text("dragon_jackpot_lbl", [360, 1080], "0/0", 28),
            {"type": "loading_bar", "name": "dragon_jackpot_progress", "position": [360, 1040],
             "texture": "LevelDownload/bar.png", "percent": 0},
            {"type": "sprite", "name": "dragon_fish", "position": [600, 1060], "texture": "SlotTable/bet_icon.png"},
            {"type": "panel", "name": "Jackpot_panel", "position": [200, 1000], "size": [320, 120],
             "touchEnabled": True, "children": [
                 {"type": "sprite", "name": "light_%d" % i, "position": [40 + i * 80, 60],
                  "texture": "effect/effect_Addlight.png"} for i in range(4)]},
            {"type": "image", "name": "jackpot_rule", "position": [360, 880], "texture": "csDialog/dialog_panel.png",
             "children": [text("txt_jackpot_rule", [280, 150], "", 24)]},
        ]
    return nodes
def effect_panels(folder):
    """Behind and in front of the table: the moon's window-sized panel (vampire only), the free-spin light row."""
    spots = [(60 + 120 * i, 940) for i in range(6)] + [(660 - 120 * i, 490) for i in range(6)]
    lights = [{"type": "image", "name": "light_%d" % i, "position": list(p), "texture": "effect/effect_light.png"}
              for i, p in enumerate(spots)]
    moon = [{"type": "panel", "name": "pel_redmoon", "position": [0, 0], "size": [720, 1280]}]
    return (moon if folder == "LevelVampire" else []), [
        {"type": "panel", "name": "pel_light", "position": [0, 0], "size": [720, 1280], "children": lights}]


def seat_children(width, height, own, gift, vip, cannons):
    """The children a seat binds to; the own seat lays them out in a row."""
    head = 90
    if own:
        hx, hy, tx = 10, 15, 145
        rows = [height - 30, 55, 28, 8]
    else:
        hx, hy, tx = (width - head) // 2, 62, width // 2
        rows = [height - 18, 44, 24, 6]
    kids = [
        {"type": "panel", "name": "img_User_info_bg", "position": [0, 0], "size": [width, height],
         "backgroundColorType": "solid", "backgroundColor": [20, 24, 40], "backgroundOpacity": 160},
        {"type": "panel", "name": "img_head_frame", "position": [hx, hy], "size": [head, head]},
        {"type": "image", "name": "img_wait", "position": [hx + head // 2, hy + head // 2],
         "texture": "SlotTable/seat_wait.png"},
        {"type": "panel", "name": "pel_name", "position": [tx - 55, rows[0] - 10], "size": [110, 24], "children": [
            text("lbl_user_name", [55, 12], "", 18)]},
        {"type": "image", "name": "Img_Money_icon", "position": [tx - 40, rows[1]], "texture": "Slot_money.png"},
        text("lbl_user_money", [tx + 10, rows[1]], "0", 18),
        {"type": "image", "name": "Img_ship_icon", "position": [tx - 40, rows[2]], "texture": "Slot_chip.png"},
        text("lbl_user_ship", [tx + 10, rows[2]], "0", 18),
        {"type": "image", "name": "img_experience_bg", "position": [tx, rows[3]],
         "texture": "SlotTable/exp_bg.png", "children": [
             {"type": "loading_bar", "name": "ProgressBar_experience", "position": [50, 4],
              "texture": "SlotTable/exp_bar.png", "percent": 0}]},
    ]
    if gift:
        kids.append({"type": "panel", "name": "pel_gift", "position": [width - 60, hy + head - 40],
                     "size": [178, 60], "scale": 0.33})
    if vip:
        kids.append({"type": "panel", "name": "pel_vip", "position": [hx, hy + head - 10], "size": [head, 30],
                     "visible": False})
    if cannons:
        kids.append({"type": "panel", "name": "Panel_cannon_panel", "position": [0, height], "size": [width, 60],
                     "visible": False, "children": [
                         {"type": "panel", "name": "Panel_cannon", "position": [0, 0], "size": [width, 60],
                          "children": [{"type": "node", "name": "Cannon_%d" % i,
                                        "position": [15 + i * (width - 30) // 3, 30]} for i in range(4)]}]})
    return kids


def card_places(folder):
    """The three card-collection places of Single levels (Multi tables ignore them)."""
    def place(i, x):
        node = {"type": "node", "name": "sc_node_%d" % i, "position": [x, 90], "size": [110, 140],
                "anchor": [0.5, 0.5], "scale": 1.0 if i == 0 else 0.8}
        if folder == "LevelEgypt":
            node["children"] = [
                {"type": "image", "name": "Egypt_Trea_cover_0", "position": [55, 70], "texture": "LevelEgypt/trea_cover_0.png"},
                {"type": "image", "name": "Egypt_Trea_cover_1", "position": [55, 70], "texture": "LevelEgypt/trea_cover_1.png",
                 "visible": False},
                {"type": "image", "name": "Egypt_Trea_lbl_bg", "position": [55, 15], "texture": "LevelEgypt/trea_lbl_bg.png",
                 "visible": False, "children": [text("txt_schedule", [55, 15], "0 / 0", 18)]}]
        else:
            node["children"] = [
                {"type": "image", "name": "single_collect_bg", "position": [55, 70], "texture": "SlotTable/sc_bg.png",
                 "children": [{"type": "image", "name": "single_collect_unknow", "position": [55, 70],
                               "texture": "SlotTable/sc_unknow.png"}]},
                text("txt_schedule", [55, -10], "0 / 0", 18)]
        return node
    if folder not in ("LevelNormal", "LevelEgypt"):
        return []
    return [place(0, 360), place(1, 130), place(2, 590)]


def table(folder):
    behind, in_front = effect_panels(folder)
    pirates = folder == "LevelPirates"
    # Gifts show on seats 1, 3 and 5; VIP holders on 2 and 4.
    seats = [{"type": "panel", "name": "user_seat_%d" % i, "position": [20 + (i - 1) * 140, 0], "size": [130, 170],
              "children": seat_children(130, 170, False, i % 2 == 1, i % 2 == 0, pirates)}
             for i in range(1, 6)]
    root = {
        "type": "node", "name": "SlotTable", "size": [720, 1280], "children": behind + [
            {"type": "panel", "name": "Image_slot_bg", "position": [0, 0], "size": [720, 1280],
             "backgroundImage": folder + "/slot_frame.png", "children": [
                 {"type": "panel", "name": "slot_panel", "position": [35, 520], "size": [650, 390], "clipping": True},
                 {"type": "image", "name": "img_Bet_icon", "position": [360, 460], "texture": "SlotTable/bet_icon.png"},
             ]},
            {"type": "panel", "name": "Pel_user", "position": [0, 1000], "size": [720, 180], "children": [
                {"type": "panel", "name": "pel_self", "position": [0, -900], "size": [200, 120],
                 "children": seat_children(200, 120, True, True, False, pirates)},
            ] + seats + card_places(folder)},
            button("btn_bet", [120, 300], "SlotTable/btn_bet.png", [text("lbl_nub", [70, 30], "0")]),
            button("btn_line", [300, 300], "SlotTable/btn_line.png", [text("lbl_nub", [70, 30], "0")]),
            text("lbl_betNum", [210, 380], "0", 30),
            button("btn_menu_btn", [60, 1230], "SlotTable/btn_menu.png"),
            jackpot_label(folder),
            button("btn_start", [560, 300], "SlotTable/btn_start.png", spin_face("lbl_free_count")),
            button("btn_stop", [560, 300], "SlotTable/btn_stop.png", spin_face("lbl_free_count")),
            button("Btn_guess", [560, 420], "SlotTable/btn_guess.png"),
            {"type": "panel", "name": "pel_notice", "position": [0, 0], "size": [720, 60]},
        ] + in_front + theme_nodes(folder)}
    timeline = {
        "duration": 60,
        "tracks": [{"node": "img_Bet_icon", "property": "scale",
                    "keys": [{"frame": 0, "value": 1}, {"frame": 30, "value": 1.1}, {"frame": 60, "value": 1}]}],
    }
    return {"root": root, "timeline": timeline}


def write(path, doc):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def write_layouts(out, files):
    """Writes each layout of `files` (name: document) below the folder `out`."""
    for name, layout in files.items():
        write(os.path.join(out, name), layout)


def map_button():
    pulse = {"node": "cardmap_open", "property": "scale",
             "keys": [{"frame": 0, "value": 1}, {"frame": 45, "value": 1.08}, {"frame": 90, "value": 1}]}
    return {"root": {"type": "node", "name": "cardmap_open_node", "size": [720, 1280], "children": [
        button("cardmap_open", [640, 1040], "SlotTable/btn_menu.png")]},
        "timeline": {"duration": 91, "tracks": [pulse]}}


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets")
    write(os.path.join(assets, "LevelDownload", "Download_level.csb"), download())
    write(os.path.join(assets, "LevelEgypt", "cardmap_open.csb"), map_button())
    for folder in THEMES:
        write(os.path.join(assets, folder, "SlotTable.csb"), table(folder))


if __name__ == "__main__":
    main()
