#!/usr/bin/env python3
"""Writes the layout files of the shop, the offers, the offline chips and the
in-level menu and settings (engine/widgets/LAYOUT.md format):

  assets/GameShop/Shop.csb                 the shop: seven goods rows, the VIP page, the page buttons
  assets/GProps/GProps_buy_<n>.csb         the prop offer, for prop types 0, 4 and 5
  assets/Moneyless/Moneyless0.json         the out-of-chips offer
  assets/Moneyless/Limited_package.json    the limited package
  assets/OfflineChips/OfflineChips.csb     the offline chips
  assets/Menu/Menu_layer.csb               the in-level menu
  assets/Setting/Setting_layer.csb         the settings popup

Their pictures are placeholders listed in assets/placeholders.txt.
Usage: make_economy_layouts.py [asset folder]
"""
import json
import os
import sys

from make_slot_layouts import write_layouts

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OK = {"normal": "csDialog/btn_ok.png"}
CLOSE = {"normal": "csDialog/btn_close.png"}
BOX = {"background": "Setting/box.png", "cross": "Setting/box_on.png"}


def text(name, pos, value="", size=26, **extra):
    node = {"type": "text", "name": name, "position": pos, "text": value, "fontSize": size}
    node.update(extra)
    return node


def button(name, pos, pictures=OK, label="", **extra):
    node = {"type": "button", "name": name, "position": pos, "touchEnabled": True}
    node.update(pictures)
    if label:
        node.update({"text": label, "fontSize": 24})
    node.update(extra)
    return node


def image(name, pos, texture, **extra):
    node = {"type": "image", "name": name, "position": pos, "texture": texture}
    node.update(extra)
    return node


def checkbox(name, pos):
    node = {"type": "checkbox", "name": name, "position": pos, "touchEnabled": True, "selected": True}
    node.update(BOX)
    return node


def screen(name, children, kind="node", **extra):
    root = {"type": kind, "name": name, "size": [720, 1280], "children": children}
    root.update(extra)
    return {"root": root}


def shop():
    rows = []
    for n in range(1, 8):
        rows.append({"type": "button", "name": "btn_%d" % n, "normal": "GameShop/row.png", "keepSize": True,
                     "size": [600, 110], "touchEnabled": True, "children": [
                         text("lbl_money%d" % n, [520, 55], "$0", 30),
                         text("lbl_goldMoney%d" % n, [180, 70], "0", 34),
                         text("lbl_nowGoldMoney%d" % n, [180, 30], "0", 30),
                         text("lbl_shopMore%d" % n, [360, 80], "", 22),
                         text("lbl_vipIntegral%d" % n, [360, 30], "0", 22),
                         text("lbl_coins%d" % n, [440, 30], "0", 22),
                         image("img_coins%d" % n, [410, 30], "ZQCoins.png")]})
    view = {"type": "list_view", "name": "shop_view", "position": [60, 160], "size": [600, 860],
            "direction": "vertical", "itemsMargin": 6, "children": rows}
    vip = {"type": "panel", "name": "pan_vip", "position": [60, 160], "size": [600, 860], "visible": False,
           "children": [text("lbl_shop_viplevel", [300, 600], "0", 40),
                        text("lbl_shop_vipexperience", [300, 500], "0", 30)]}
    return screen("Shop", [
        {"type": "sprite", "name": "img_Advertisement", "position": [360, 1120], "texture": "Announce_10.png"},
        view, vip,
        button("btn_chips", [200, 1040], {"normal": "GameShop/tab.png"}, "Chips"),
        button("btn_vip", [520, 1040], {"normal": "GameShop/tab.png"}, "VIP"),
        button("btn_close", [660, 1220], CLOSE)])


def prop_offer(kind):
    # Type 5 shows the select mark at start; the others start with it hidden.
    return screen("GProps_buy_%d" % kind, [
        image("img_bg", [360, 640], "GProps/panel.png"),
        image("PropBuy_light_0", [360, 800], "GProps/prop_glow.png"),
        image("PropBuy_light_1", [360, 800], "GProps/prop_glow.png"),
        image("GProps_Rew_left", [220, 800], "GProps/prop_%d.png" % kind),
        image("GProps_Rew_right", [500, 800], "GProps/prop_%d.png" % kind),
        text("txt_chips", [400, 660], "0", 34),
        {"type": "sprite", "name": "ZQChips", "position": [300, 660], "texture": "ZQChips.png"},
        text("txt_coins", [400, 600], "0", 28),
        text("txt_pts", [400, 550], "0 pts.", 28),
        text("txt_need", [360, 440], "$0", 32),
        button("btn_select", [200, 360], {"normal": "GProps/in_use.png"}, children=[
            image("PropBuy_select", [20, 30], "GProps/btn_use.png", visible=(kind == 5))]),
        button("btn_buy", [360, 440], OK),
        button("close_btn", [640, 1000], CLOSE)])


def offer(name):
    panel = {"type": "panel", "name": name, "size": [720, 1280], "backgroundColorType": "solid",
             "backgroundColor": [0, 0, 0], "backgroundOpacity": 128, "children": [
                 image("img_panel", [360, 700], "csDialog/dialog_panel.png"),
                 text("txt_title", [360, 800], "Out of chips?" if name == "Moneyless0" else "Limited package", 34),
                 {"type": "panel", "name": "pel_buttons", "position": [0, 0], "size": [720, 700], "children": [
                     button("btn_getit", [250, 600], OK, "Get it"),
                     button("btn_more", [470, 600], {"normal": "csDialog/btn_no.png"}, "More")]},
                 button("btn_close", [620, 820], CLOSE)]}
    return {"root": panel}


def offline_chips():
    return screen("OfflineChips", [
        image("img_bg", [360, 640], "csDialog/dialog_panel.png"),
        text("txt_title", [360, 740], "Chips while you were away", 30),
        text("txt_chips", [380, 640], "0", 40),
        {"type": "sprite", "name": "ZQChips", "position": [300, 640], "texture": "ZQChips.png"},
        button("Offline_btn", [360, 530], OK, "Collect")])


def menu():
    return screen("Menu_layer", [
        image("img_bg", [360, 1040], "menu_bg.png", keepSize=True, size=[360, 440]),
        button("btn_exit", [360, 1200], OK, "Lobby"),
        button("btn_help", [360, 1120], OK, "Help"),
        button("btn_setting", [360, 1040], OK, "Settings"),
        checkbox("cbx_BGM", [300, 960]),
        checkbox("cbx_Effect", [420, 960]),
        button("btn_close", [520, 1220], CLOSE)])


def setting():
    return screen("Setting_layer", [
        image("img_bg", [360, 640], "csDialog/dialog_panel.png"),
        text("txt_music", [260, 700], "Music", 28),
        checkbox("cbox_bg", [460, 700]),
        text("txt_effect", [260, 600], "Effects", 28),
        checkbox("cbox_effect", [460, 600]),
        button("btn_close", [620, 780], CLOSE)])


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets")
    files = {
        "GameShop/Shop.csb": shop(),
        "Moneyless/Moneyless0.json": offer("Moneyless0"),
        "Moneyless/Limited_package.json": offer("Limited_package"),
        "OfflineChips/OfflineChips.csb": offline_chips(),
        "Menu/Menu_layer.csb": menu(),
        "Setting/Setting_layer.csb": setting(),
    }
    for kind in (0, 4, 5):
        files["GProps/GProps_buy_%d.csb" % kind] = prop_offer(kind)
    write_layouts(out, files)
    print("wrote %d economy layouts" % len(files))


if __name__ == "__main__":
    main()
