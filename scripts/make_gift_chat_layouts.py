#!/usr/bin/env python3
"""Writes the layouts of the gift shop, the table invitations and friend
requests, the table chat and the red envelopes (engine/widgets/LAYOUT.md
format):

  assets/quorvel/Chip_shop.ExportJson          the gift shop: tabs, lists, balances, the star row
  assets/quorvel/Chip_shop_row.ExportJson      one offer, on a coloured panel
  assets/inviteFriends/inviteFriends.csb       the invitation panel
  assets/inviteFriends/invitFriends_Item.csb   one friend, its mark hidden
  assets/friendRequest.csb                     a friend request at the table
  assets/ChatPanel.csb, assets/ChatList.csb    the chat bar and the chat list
  assets/laiseeSend.csb, laisee.csb, laiseeOpen.csb   the red envelopes

The pictures and the two frame sheets they use are lines of assets/placeholders.txt.

Usage: make_gift_chat_layouts.py [asset folder]
"""
import os
import sys

import make_social_layouts as social
from make_social_layouts import panel, text
from make_lobby_layouts import image

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BTN = {"normal": "csDialog/btn_ok.png"}
CLOSE = {"normal": "csDialog/btn_close.png"}


def button(name, pos, label="", pictures=None, **extra):
    return social.button(name, pos, label, pictures or BTN, **extra)


def list_view(name, pos, size):
    return {"type": "list_view", "name": name, "position": pos, "size": size, "direction": "vertical",
            "bounce": True, "itemsMargin": 4, "clippingType": "scissor"}


def chip_shop():
    stars = [image("img_star_%d" % i, [60 + 120 * i, 60], "quorvel/shop_star.png") for i in range(6)]
    tab = lambda name, x, title: button(name, [x, 960], title, pictures={"normal": "quorvel/shop_tab.png"},
                                        children=[image("img_select", [100, -10], "quorvel/shop_tab_on.png",
                                                        visible=False)])
    return {"root": panel("Chip_shop", [0, 0], [720, 1280], [
        panel("pel_star", [0, 0], [720, 120], stars),
        image("img_gift", [360, 1120], "quorvel/shop_gift.png"),
        {"type": "sprite", "name": "img_money", "texture": {"frame": "detail_chips.png"}, "position": [120, 1040]},
        text("lbl_money", [240, 1040], "0", 28),
        {"type": "sprite", "name": "img_coin", "texture": {"frame": "detail_coins.png"}, "position": [420, 1040]},
        text("lbl_chip", [540, 1040], "0", 28),
        button("btn_chip_add", [660, 1040], "+"),
        button("btn_close", [680, 1220], pictures=CLOSE),
        tab("btn_featured", 200, "Featured"),
        tab("btn_chips", 520, "Chips"),
        list_view("list_Featured", [60, 160], [600, 740]),
        list_view("list_Chips", [60, 160], [600, 740]),
    ])}


def chip_shop_row():
    return {"root": panel("Chip_shop_row", [0, 0], [600, 120], [
        panel("pel_icon", [20, 15], [90, 90]),
        text("lbl_title", [260, 80], "", 26),
        {"type": "sprite", "name": "img_chip_icon", "texture": {"frame": "detail_chips.png"}, "position": [200, 35]},
        text("lbl_chip", [280, 35], "0", 22),
        button("btn_buy", [520, 60], "Give"),
    ], backgroundColorType="solid", backgroundColor=[60, 40, 90], backgroundOpacity=200)}


def invite_friends():
    return {"root": panel("inviteFriends", [0, 0], [720, 1280], [
        image("img_bg", [360, 640], "csDialog/dialog_panel.png", keepSize=True, size=[640, 1000]),
        text("lbl_title", [360, 1080], "Invite friends", 32),
        button("btn_close", [640, 1100], pictures=CLOSE),
        list_view("list_item", [60, 260], [600, 780]),
        text("txt_prompt", [360, 640], "No friends to invite", 28),
        button("btn_all", [220, 190], "All"),
        button("btn_invite", [500, 190], "Invite"),
    ])}


def invite_item():
    return {"root": {"type": "node", "name": "invitFriends_Item", "size": [600, 120], "children": [
        image("img_head_frame", [70, 60], "csUserInfo/info_item_frame.png", keepSize=True, size=[100, 100]),
        text("txt_name", [300, 60], "", 26),
        button("btn_select", [520, 60], pictures={"normal": "inviteFriends/invite_box.png"},
               children=[image("invitFriends_select", [30, 30], "inviteFriends/invite_tick.png", visible=False)]),
    ]}}


def friend_request():
    return {"root": panel("friendRequest", [0, 0], [720, 1280], [
        image("img_bg", [360, 640], "csDialog/dialog_panel.png"),
        panel("pel_head", [160, 620], [110, 110]),
        text("txt_name", [420, 700], "", 28),
        text("txt_tip", [420, 650], "wants to be your friend", 22),
        button("btn_confirm", [250, 540], "Accept"),
        button("btn_refuse", [470, 540], "Refuse", pictures={"normal": "csDialog/btn_no.png"}),
    ])}


def chat_panel():
    return {"root": {"type": "node", "name": "ChatPanel", "size": [720, 60], "children": [
        text("txt_name", [10, 30], "", 24, anchor=[0, 0.5], textColor=[26, 158, 221]),
        text("txt_msg", [120, 30], "", 24, anchor=[0, 0.5]),
    ]}}


def chat_list():
    return {"root": panel("ChatList", [0, 0], [720, 600], [
        panel("pel_listview", [0, 110], [720, 480]),
        panel("pel_write", [10, 10], [700, 90]),
    ], backgroundColorType="solid", backgroundColor=[20, 20, 30], backgroundOpacity=220)}


def laisee_send():
    return {"root": panel("laiseeSend", [0, 0], [720, 1280], [
        image("img_laisee", [360, 700], "laisee/laisee_big.png"),
        text("txt_tip", [360, 500], "Send a red envelope to the table?", 26),
        button("btn_yes", [360, 400], "Send"),
        button("btn_close", [600, 900], pictures=CLOSE),
    ])}


def laisee():
    return {"root": {"type": "node", "name": "laisee_root", "size": [200, 260], "children": [
        image("laisee", [100, 130], "laisee/laisee_small.png", touchEnabled=True),
    ]}}


def laisee_open():
    return {"root": {"type": "node", "name": "laiseeOpen", "size": [720, 1280], "children": [
        image("laisee_open", [360, 640], "laisee/laisee_big.png", children=[
            panel("pel_head", [150, 330], [100, 100]),
            text("txt_name", [200, 300], "", 24),
            panel("pel_get", [0, 120], [400, 140], [text("txt_content", [200, 70], "", 30)]),
            panel("pel_miss", [0, 120], [400, 140], [text("txt_miss", [200, 70], "Too late!", 30)]),
            button("btn_laisee", [200, 40], "OK"),
        ]),
    ]}, "timeline": {"duration": 43, "tracks": [
        {"node": "laisee_open", "property": "rotation",
         "keys": [{"frame": 0, "value": 0}, {"frame": 21, "value": 3}, {"frame": 42, "value": 0}]}]}}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets")
    files = {
        "quorvel/Chip_shop.ExportJson": chip_shop(),
        "quorvel/Chip_shop_row.ExportJson": chip_shop_row(),
        "inviteFriends/inviteFriends.csb": invite_friends(),
        "inviteFriends/invitFriends_Item.csb": invite_item(),
        "friendRequest.csb": friend_request(),
        "ChatPanel.csb": chat_panel(),
        "ChatList.csb": chat_list(),
        "laiseeSend.csb": laisee_send(),
        "laisee.csb": laisee(),
        "laiseeOpen.csb": laisee_open(),
    }
    social.write_layouts(out, files)
    print("wrote %d gift, chat and envelope layouts" % len(files))


if __name__ == "__main__":
    main()
