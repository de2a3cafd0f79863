#!/usr/bin/env python3
"""Writes the free-chips popups' layout files (engine/widgets/LAYOUT.md format):

  assets/quorvel/Relieve.ExportJson    the free-chips list: rows "nickname", "supply", "dailyshare" and the buttons
  assets/quorvel/EveryDay.ExportJson   the older sign-in: "ScrView", the day template "pel_default", "btn_close"
  assets/quorvel/InfoGift.ExportJson   the gift-code dialog: "lbl_code", "btn_ok", "btn_close"

Usage: make_free_chips_layouts.py [asset folder]
"""
import os
import sys

from make_social_layouts import BTN, button, panel, text, write_layouts
from make_lobby_layouts import image

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CLOSE = {"normal": "csUserInfo/info_close.png"}


def row(name, title, button_name):
    return panel(name, [0, 0], [600, 120], [
        image("img_icon", [60, 60], "ZQChips.png"),
        text("lbl_title", [230, 80], title, 26),
        text("lbl_prize", [230, 40], "0", 24),
        text("lbl_progress", [400, 40], "", 22),
        button(button_name, [520, 60], "Get")])


def relieve():
    return {"root": panel("Relieve", [0, 0], [720, 1280], [
        image("img_bg", [360, 640], "dialog_bg.jpg"),
        {"type": "list_view", "name": "List_content", "position": [60, 380], "size": [600, 500],
         "direction": "vertical", "itemsMargin": 8, "clippingType": "scissor", "children": [
             row("nickname", "Set your nickname", "btn_name"),
             row("supply", "Relief chips", "btn_supply"),
             row("dailyshare", "Share with friends", "btn_share")]},
        button("btn_daily", [180, 300], "Daily"),
        button("btn_week", [360, 300], "Week"),
        button("btn_qq", [540, 300], "Support")])}


def every_day():
    day = panel("pel_default", [0, 0], [88, 150], [
        button("Btn", [44, 85], pictures=BTN, children=[
            image("img_value", [40, 50], "ZQChips.png"),
            text("lbl_value", [40, 14], "0", 20)]),
        text("lbl_date", [44, 12], "1th", 18)], visible=False)
    return {"root": panel("EveryDay", [0, 0], [720, 1280], [
        image("img_bg", [360, 640], "dialog_bg.jpg"),
        {"type": "scroll_view", "name": "ScrView", "position": [50, 520], "size": [620, 320],
         "innerSize": [620, 320], "direction": "vertical", "clippingType": "scissor"},
        day,
        button("btn_close", [640, 900], pictures=CLOSE)])}


def info_gift():
    return {"root": panel("InfoGift", [0, 0], [720, 1280], [
        panel("pel_bg", [90, 500], [540, 280], [
            text("lbl_title", [270, 240], "Gift code", 30),
            {"type": "text_field", "name": "lbl_code", "position": [270, 160], "placeholder": "Enter your code",
             "fontSize": 28, "touchEnabled": True},
            button("btn_ok", [270, 60], "OK"),
            button("btn_close", [510, 250], pictures=CLOSE)])])}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets")
    files = {
        "quorvel/Relieve.ExportJson": relieve(),
        "quorvel/EveryDay.ExportJson": every_day(),
        "quorvel/InfoGift.ExportJson": info_gift(),
    }
    write_layouts(out, files)
    print("wrote %d free-chips layouts" % len(files))


if __name__ == "__main__":
    main()
