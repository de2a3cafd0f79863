#!/usr/bin/env python3
"""Writes the player panel's and the friends screen's layout files
(engine/widgets/LAYOUT.md format):

  assets/csUserInfo/csUserInfo.csb            the panel: growing background, top panel with the tabs
  assets/csUserInfo/csUserInfo_<page>.csb     Profile, Friends, Gifts, NoFriends, Pokedex, Stats (each its own height)
  assets/csUserInfo/csUserInfo_<page>_item.csb  rows of Friends, Gifts and Pokedex
  assets/quorvel/friend.ExportJson            the friends screen
  assets/quorvel/friend_request.ExportJson    a friend request row
  assets/quorvel/Addfriend.ExportJson         the add-by-code dialog
  assets/quorvel/maillayer_main.ExportJson    the mail box ("mail_list")
  assets/quorvel/maillayer_row.ExportJson     a mail row
  assets/quorvel/maillayer_detail.ExportJson  one mail in detail
  assets/quorvel/PetName.ExportJson           the change-nickname dialog
  assets/quorvel/SelectHead.ExportJson        the head-picture chooser
  assets/quorvel/UserDetail.ExportJson        the one-page player popup

Usage: make_social_layouts.py [asset folder]
"""
import os
import sys

from make_lobby_layouts import text
from make_slot_layouts import write_layouts

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PAGE_W = 660
BTN = {"normal": "csUserInfo/info_btn.png", "pressed": "csUserInfo/info_btn_pressed.png",
       "disabled": "csUserInfo/info_btn_disabled.png"}


def button(name, pos, label="", pictures=None, **extra):
    node = {"type": "button", "name": name, "position": pos, "touchEnabled": True}
    node.update(pictures or BTN)
    if label:
        node.update({"text": label, "fontSize": 24})
    node.update(extra)
    return node


def panel(name, pos, size, children=(), **extra):
    node = {"type": "panel", "name": name, "position": pos, "size": size, "children": list(children)}
    node.update(extra)
    return node


def bar(name, pos):
    return {"type": "loading_bar", "name": name, "position": pos, "texture": "csUserInfo/info_bar.png",
            "percent": 0}


def page(name, height, children):
    return {"root": {"type": "node", "name": name, "size": [PAGE_W, height], "children": children}}


def list_view(name, pos, size, **extra):
    node = {"type": "list_view", "name": name, "position": pos, "size": size, "direction": "vertical",
            "bounce": True, "itemsMargin": 6, "clippingType": "scissor"}
    node.update(extra)
    return node


def panel_main():
    tabs = [text(n, [90 + 150 * i, 40], n[4:], 28, touchEnabled=True)
            for i, n in enumerate(["txt_Profile", "txt_Friends", "txt_Stats", "txt_Gifts"])]
    top = panel("panel_Top", [0, 100], [PAGE_W, 110], tabs + [
        button("btn_close", [620, 70], pictures={"normal": "csUserInfo/info_close.png"})], anchor=[0, 1])
    bg = {"type": "image", "name": "img_info_bg", "texture": "csUserInfo/info_bg.png", "scale9": True,
          "keepSize": True, "anchor": [0, 0], "position": [30, 160], "size": [PAGE_W, 100], "children": [top]}
    return {"root": {"type": "node", "name": "csUserInfo", "size": [720, 1280], "children": [bg]}}


def profile():
    return page("csUserInfo_Profile", 720, [
        {"type": "image", "name": "img_head_frame", "texture": "csUserInfo/info_head_frame.png", "keepSize": True,
         "size": [160, 160], "position": [110, 600]},
        {"type": "sprite", "name": "sp_head_icon", "texture": "csUserInfo/info_head_icon.png",
         "position": [170, 540]},
        text("txt_name", [320, 660], "", 30),
        button("btn_changeName", [480, 660], pictures={"normal": "csUserInfo/info_pen.png"}),
        text("txt_level", [260, 610], "0", 26),
        {"type": "bitmap_text", "name": "txt_vip_level", "fnt": "Nub_level.fnt", "text": "0",
         "position": [110, 500]},
        bar("LoadingBar_experience", [420, 600]),
        text("txt_experience_lbl", [420, 600], "0/0", 20),
        bar("LoadingBar_vip", [420, 560]),
        text("txt_chips", [300, 500], "0", 26),
        text("txt_icons", [500, 500], "0", 26),
        text("lbl_online_type", [110, 410], "", 22),
        {"type": "image", "name": "info_like_icon", "texture": "csUserInfo/info_like_icon.png",
         "position": [300, 440]},
        text("txt_likes", [360, 440], "0", 26),
        {"type": "text_field", "name": "textField_Mood", "position": [330, 340], "placeholder": "Mood",
         "maxLength": 60, "fontSize": 24, "touchEnabled": True},
        button("btn_add", [90, 120], "Add"),
        button("btn_remove", [90, 120], "Remove"),
        button("btn_join", [240, 120], "Join"),
        button("btn_gift", [390, 120], "Gift"),
        button("btn_likes", [540, 120], "Like"),
    ])


def friends():
    return page("csUserInfo_Friends", 600, [
        list_view("list_friend", [10, 10], [640, 580]),
        text("txt_prompt", [330, 300], "No friends yet", 28)])


def friends_item():
    return {"root": panel("csUserInfo_Friends_item", [0, 0], [640, 120], [
        panel("info_head_bg", [10, 10], [100, 100]),
        text("txt_user_name", [260, 80], "", 24),
        text("txt_chips", [260, 35], "0", 22),
        button("btn_add", [560, 60], "Add")])}


def gifts():
    return page("csUserInfo_Gifts", 620, [list_view("list_gifts", [10, 10], [640, 600])])


def gifts_item():
    return {"root": panel("csUserInfo_Gifts_item", [0, 0], [640, 130], [
        {"type": "image", "name": "img_gift_frame", "texture": "csUserInfo/info_item_frame.png", "keepSize": True,
         "size": [100, 100], "position": [65, 65]},
        {"type": "image", "name": "img_head_frame", "texture": "csUserInfo/info_item_frame.png", "keepSize": True,
         "size": [100, 100], "position": [575, 65]},
        text("txt_commodity", [260, 95], "", 24),
        {"type": "sprite", "name": "info_chips", "texture": "ZQChips.png", "position": [180, 55]},
        text("txt_chips", [260, 55], "0", 22),
        text("txt_explanation", [300, 20], "", 20)])}


def no_friends():
    return page("csUserInfo_NoFriends", 300, [
        text("txt_tip", [330, 200], "Not friends yet", 28),
        button("btn_add", [330, 90], "Add friend")])


def pokedex():
    return page("csUserInfo_Pokedex", 640, [list_view("list", [10, 10], [640, 620])])


def pokedex_item():
    return {"root": panel("csUserInfo_Pokedex_item", [0, 0], [640, 140], [
        {"type": "node", "name": "node_img", "position": [20, 20], "size": [100, 100]},
        text("txt_name", [300, 100], "", 24),
        {"type": "loading_bar", "name": "info_collect_progress", "position": [330, 55],
         "texture": "csUserInfo/info_bar.png", "percent": 0},
        text("txt_progress", [330, 20], "0/0", 20)])}


def stats():
    rows = [("txt_total_spins", "Total spins"), ("txt_spins_won", "Spins won"),
            ("txt_total_winnings", "Total winnings"), ("txt_biggest_win", "Biggest win")]
    children = []
    for i, (name, title) in enumerate(rows):
        y = 380 - 60 * i
        children += [text(name + "_title", [160, y], title, 24), text(name, [480, y], "0", 24)]
    children.append(button("btn_view", [330, 70], "Cards"))
    return page("csUserInfo_Stats", 420, children)


def tab_button(name, x, title):
    return button(name, [x, 1160], title, pictures={"normal": "quorvel/friend_tab.png",
                                                    "disabled": "quorvel/friend_tab_on.png"},
                  children=[panel("pel_select", [160, -20], [40, 20])])


def friend_screen():
    add = panel("pel_add", [0, 0], [180, 180], [
        button("btn_add", [90, 90], pictures={"normal": "quorvel/friend_add.png"})])
    friends_panel = panel("pel_friends", [0, 0], [720, 1080], [
        {"type": "scroll_view", "name": "Scr_onlion", "position": [0, 260], "size": [720, 720],
         "innerSize": [720, 720], "direction": "vertical", "bounce": True, "clippingType": "scissor"},
        list_view("list_friends", [0, 40], [720, 180], direction="horizontal", children=[add])])
    reminder = panel("pel_reminder", [0, 0], [720, 1080], [
        list_view("list_reminder", [0, 40], [720, 1000])])
    return {"root": panel("friend", [0, 0], [720, 1280], [
        friends_panel, reminder, tab_button("btn_friends", 180, "Friends"),
        tab_button("btn_reminder", 540, "Requests")])}


def friend_request():
    return {"root": panel("friend_request", [0, 0], [720, 140], [
        panel("pel_head", [20, 15], [110, 110]),
        text("lbl_name", [280, 70], "", 26),
        button("btn_ok", [520, 70], "Accept"),
        button("btn_no", [650, 70], "Refuse")])}


def add_friend():
    return {"root": panel("Addfriend", [0, 0], [720, 1280], [
        panel("pel_bg", [60, 420], [600, 460], [
            text("lbl_title", [300, 420], "Add a friend", 30),
            text("lbl_code", [300, 350], "", 28),
            {"type": "text_field", "name": "Field_code", "position": [260, 250], "placeholder": "Friend's code",
             "maxLength": 32, "fontSize": 28, "touchEnabled": True},
            button("btn_clear", [520, 250], pictures={"normal": "quorvel/friend_clear.png"}),
            button("btn_submit", [300, 90], "Send"),
            button("btn_close", [560, 420], pictures={"normal": "csUserInfo/info_close.png"})])])}


MAIL = {"normal": {"frame": "UserDetail0_0.png"}, "pressed": {"frame": "UserDetail0_1.png"}}


def mail_main():
    return {"root": panel("maillayer_main", [0, 0], [720, 1280], [
        {"type": "image", "name": "img_mail_bg", "texture": {"frame": "UserDetail0_2.png"}, "keepSize": True,
         "scale9": True, "anchor": [0, 0], "position": [20, 100], "size": [680, 1000]},
        text("lbl_title", [360, 1060], "Mail", 32),
        list_view("mail_list", [30, 120], [660, 900], itemsMargin=8)])}


def mail_row():
    light = {"type": "image", "name": "Pel_light", "texture": {"frame": "UserDetail0_3.png"}, "keepSize": True,
             "scale9": True, "size": [640, 130], "position": [320, 70], "visible": False}
    return {"root": panel("maillayer_row", [0, 0], [660, 140], [
        panel("head_bg", [20, 15], [110, 110]),
        text("label_name", [300, 95], "", 28),
        text("Label_sender", [300, 45], "", 22),
        {"type": "image", "name": "new", "texture": {"frame": "UserDetail0_3.png"}, "position": [140, 115]},
        light,
        button("Btn_detail", [580, 70], "Open", pictures=MAIL)])}


def mail_detail():
    return {"root": panel("maillayer_detail", [0, 0], [720, 1280], [
        text("subject", [360, 1000], "", 32),
        text("detail", [360, 800], "", 26, area=[600, 0], hAlign="center"),
        text("date", [200, 560], "", 22),
        text("sender", [520, 560], "", 22),
        button("Btn_receive", [360, 420], "Receive", pictures=MAIL),
        button("Btn_return", [360, 420], "Back", pictures=MAIL)])}


def pet_name():
    return {"root": panel("PetName", [0, 0], [720, 1280], [
        panel("pel_bg", [90, 480], [540, 320], [
            text("lbl_title", [270, 280], "Change your name", 30),
            {"type": "text_field", "name": "lbl_name", "position": [270, 180], "placeholder": "New name",
             "fontSize": 28, "touchEnabled": True},
            text("lbl_spend", [270, 130], "", 22),
            button("btn_ok", [270, 60], "OK"),
            button("btn_close", [510, 290], pictures={"normal": "csUserInfo/info_close.png"})])])}


def select_head():
    heads = [button("head_%d" % n, [70 + 145 * ((n % 4)), 900 - 160 * (n // 4)],
                    pictures={"normal": "head/head_1.png"}) for n in range(1, 13)]
    add = {"type": "image", "name": "img_add", "texture": "quorvel/friend_add.png", "position": [70, 900],
           "touchEnabled": True}
    return {"root": panel("SelectHead", [0, 0], [720, 1280], [
        {"type": "scroll_view", "name": "scroll_head", "position": [60, 200], "size": [600, 860],
         "innerSize": [600, 1000], "direction": "vertical", "bounce": True, "clippingType": "scissor",
         "children": [add] + heads},
        button("btn_close", [640, 1100], pictures={"normal": "csUserInfo/info_close.png"})])}


def user_detail():
    def number(name, pos):
        return {"type": "bitmap_text", "name": name, "fnt": "nub1.fnt", "text": "0", "position": pos}
    return {"root": panel("UserDetail", [0, 0], [720, 1280], [
        panel("pel_bg", [60, 340], [600, 640], [
            {"type": "image", "name": "img_head_frame", "texture": "csUserInfo/info_head_frame.png",
             "keepSize": True, "size": [160, 160], "position": [120, 500]},
            text("lbl_name", [400, 560], "", 30),
            text("lbl_curlevel", [300, 500], "0", 26),
            bar("Progress_level", [420, 460]),
            text("lbl_curlevelvalue", [420, 460], "0/0", 20),
            {"type": "bitmap_text", "name": "lbl_vip_level", "fnt": "Nub_level.fnt", "text": "0",
             "position": [120, 400]},
            bar("Progress_vip", [420, 410]),
            number("lbl_money", [250, 340]),
            number("lbl_ship", [470, 340]),
            text("lbl_online_type", [120, 300], "", 22),
            {"type": "image", "name": "img_like_icon", "texture": "csUserInfo/info_like_icon.png",
             "position": [260, 250]},
            number("lbl_likeNum", [330, 250]),
            button("btn_addfriend", [90, 110], "Add"),
            button("btn_remove", [90, 110], "Remove"),
            button("btn_join", [230, 110], "Join"),
            button("btn_give", [370, 110], "Gift"),
            button("btn_like", [510, 110], "Like"),
            button("btn_close", [570, 610], pictures={"normal": "csUserInfo/info_close.png"})])])}


def mail_and_name_files():
    return {
        "quorvel/maillayer_main.ExportJson": mail_main(),
        "quorvel/maillayer_row.ExportJson": mail_row(),
        "quorvel/maillayer_detail.ExportJson": mail_detail(),
        "quorvel/PetName.ExportJson": pet_name(),
        "quorvel/SelectHead.ExportJson": select_head(),
        "quorvel/UserDetail.ExportJson": user_detail(),
    }


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets")
    files = {
        "csUserInfo/csUserInfo.csb": panel_main(),
        "csUserInfo/csUserInfo_Profile.csb": profile(),
        "csUserInfo/csUserInfo_Friends.csb": friends(),
        "csUserInfo/csUserInfo_Friends_item.csb": friends_item(),
        "csUserInfo/csUserInfo_Gifts.csb": gifts(),
        "csUserInfo/csUserInfo_Gifts_item.csb": gifts_item(),
        "csUserInfo/csUserInfo_NoFriends.csb": no_friends(),
        "csUserInfo/csUserInfo_Pokedex.csb": pokedex(),
        "csUserInfo/csUserInfo_Pokedex_item.csb": pokedex_item(),
        "csUserInfo/csUserInfo_Stats.csb": stats(),
        "quorvel/friend.ExportJson": friend_screen(),
        "quorvel/friend_request.ExportJson": friend_request(),
        "quorvel/Addfriend.ExportJson": add_friend(),
    }
    files.update(mail_and_name_files())
    write_layouts(out, files)
    print("wrote %d social layouts" % len(files))


if __name__ == "__main__":
    main()
