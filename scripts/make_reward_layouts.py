#!/usr/bin/env python3
"""Writes the layout files of the sign-in calendar, the daily tasks panel and
the task banners (engine/widgets/LAYOUT.md format):

  assets/SignIn/SignIn.csb, SignLight.csb, SignItem.csb, SignItem_Today.csb,
      Sign_Chips.csb, Sign_free.csb, Sign_unlock.csb, Sign_Ticket.csb,
      Sign_Prop.csb, Sign_lock_icon.csb, Sign_lock.csb, Sign_DayTip.csb
  assets/DailyTask/DailyTaskLayer.csb
  assets/BannerTips/DailyTaskTips.csb, BannerTips.csb

Their pictures and sheets are lines of assets/placeholders.txt.
Usage: make_reward_layouts.py [asset folder]
"""
import os
import sys

from make_lobby_layouts import button, image, text as lobby_text
from make_slot_layouts import write

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CARD_W, CARD_H = 200, 400
LOCK_FRAMES, LOCK_ICON_FRAMES, LIGHT_FRAMES, CARD_FRAMES = 45, 30, 120, 60


def text(name, pos, value, size=24, **extra):
    return lobby_text(name, pos, value, size, font="fonts/arial.ttf", **extra)


def sprite(name, pos, picture, **extra):
    node = {"type": "sprite", "name": name, "position": pos, "texture": picture}
    node.update(extra)
    return node


def panel(name, pos, size, **extra):
    node = {"type": "panel", "name": name, "position": pos, "size": size}
    node.update(extra)
    return node


def spin(node, frames):
    return {"duration": frames, "tracks": [{"node": node, "property": "rotation",
                                            "keys": [{"frame": 0, "value": 0}, {"frame": frames, "value": 360}]}]}


def pulse(node, frames):
    return {"duration": frames, "tracks": [{"node": node, "property": "scale", "keys": [
        {"frame": 0, "value": 1}, {"frame": frames // 2, "value": 1.05}, {"frame": frames, "value": 1}]}]}


def sign_in():
    return {"root": {"type": "node", "name": "SignIn", "size": [720, 1280], "children": [
        image("Sign_bg", [360, 640], "SignIn/Sign_bg.png"),
        {"type": "layout_file", "name": "Sign_light_0", "position": [160, 1040], "file": "SignIn/SignLight.csb"},
        {"type": "layout_file", "name": "Sign_light_1", "position": [560, 1040], "file": "SignIn/SignLight.csb"},
        {"type": "list_view", "name": "list_day", "position": [30, 420], "size": [660, CARD_H],
         "direction": "horizontal", "bounce": False},
        button("Sign_btn", [360, 300], "SignIn/Sign_btn.png", pressedAction=True),
        button("Sign_btn_close", [640, 1000], "SignIn/Sign_btn_close.png", pressedAction=True, visible=False),
    ]}}


def light():
    return {"root": sprite("SignLight", [0, 0], "SignIn/Sign_light.png"), "timeline": spin("", LIGHT_FRAMES)}


def card(name):
    return {"root": {"type": "node", "name": name, "size": [CARD_W, CARD_H], "children": [
        button("btn_bg", [CARD_W / 2, CARD_H / 2], "SignIn/Sign_card.png"),
        image("Sign_frame", [CARD_W / 2, 290], "SignIn/Sign_frame.png"),
        sprite("Sign_frame_stencil", [CARD_W / 2, 290], "SignIn/Sign_frame_stencil.png", visible=False),
        panel("shownode", [20, 200], [160, 160], touchEnabled=True),
        sprite("Sign_day", [CARD_W / 2, 380], {"frame": "Sign_day_1.png"}),
        panel("pel_content", [15, 20], [170, 170]),
    ]}, "timeline": pulse("Sign_frame", CARD_FRAMES)}


def reward_row(name, prop=False):
    children = [image("Sign_row", [0, 0], "SignIn/Sign_row.png"),
                text("txt_value", [20, 0], "0", 24)]
    if prop:
        children.append(panel("Prop_Icon", [-80, -18], [36, 36]))
    return {"root": {"type": "node", "name": name, "children": children}}


def lock_icon():
    return {"root": {"type": "node", "name": "Sign_lock_icon", "size": [160, 160], "children": [
        sprite("lock_shackle", [80, 100], "SignIn/Sign_lock_shackle.png")]},
        "timeline": {"duration": LOCK_ICON_FRAMES, "tracks": [{"node": "lock_shackle", "property": "position", "keys": [
            {"frame": 0, "value": [80, 100]}, {"frame": LOCK_ICON_FRAMES, "value": [80, 130]}]}]}}


def lock():
    return {"root": {"type": "node", "name": "Sign_lock", "size": [160, 160], "children": [
        sprite("lock_body", [80, 80], "SignIn/Sign_lock_body.png")]},
        "timeline": {"duration": LOCK_FRAMES, "tracks": [{"node": "lock_body", "property": "opacity", "keys": [
            {"frame": 0, "value": 255}, {"frame": LOCK_FRAMES, "value": 0}]}]}}


def day_tip():
    return {"root": image("Sign_DayTip_bg", [0, 0], "SignIn/Sign_DayTip.png", children=[
        text("txt_tip", [110, 40], "", 20, area=[200, 0])])}


def daily_task():
    top = {"type": "node", "name": "pel_Top", "position": [0, 300], "children": [
        text("txt_time", [320, 150], "00:00:00", 28)]}
    for i, title in enumerate(("Bronze", "Silver", "Gold")):
        top["children"].append(button("btn_%d" % i, [110 + 210 * i, 60], "DailyTask/DailyTask_tab.png",
                                      children=[text("txt_lev_%d" % i, [90, 30], title, 26)]))
    top["children"].append(button("close_btn", [610, 170], "DailyTask/DailyTask_close.png"))
    bg = {"type": "image", "name": "daily_bg", "anchor": [0, 0], "position": [40, 300], "size": [640, 300],
          "texture": "DailyTask/DailyTask_bg.png", "scale9": True, "children": [
              {"type": "list_view", "name": "DailylistPel", "position": [5, 110], "size": [630, 180],
               "direction": "vertical", "bounce": False},
              image("img_reward", [250, 75], "DailyTask/DailyTask_chips.png"),
              text("txt_reward", [380, 75], "0", 28),
              text("txt_other_reward", [320, 30], "", 24),
              top]}
    return {"root": {"type": "node", "name": "DailyTaskLayer", "size": [720, 1280], "children": [bg]}}


def task_banner():
    return {"root": {"type": "node", "name": "DailyTaskTips", "children": [
        image("bannerTips_bg", [360, 1160], "BannerTips/bannerTips_bg.png", children=[
            sprite("icon", [50, 60], {"frame": "gear_icon_0.png"}),
            sprite("Get_icon", [660, 60], "Get_icon.png", visible=False),
            text("txt_index", [110, 60], "1.", 28),
            panel("txt_pel", [140, 30], [500, 60])])]}}


def reward_banner():
    return {"root": {"type": "node", "name": "BannerTips", "children": [
        image("bannerTips_bg", [360, 1160], "BannerTips/bannerTips_bg.png", children=[
            panel("pel_head", [20, 15], [90, 90]),
            panel("txt_pel", [130, 20], [560, 80])])]}}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets")
    files = {
        "SignIn/SignIn.csb": sign_in(), "SignIn/SignLight.csb": light(),
        "SignIn/SignItem.csb": card("SignItem"), "SignIn/SignItem_Today.csb": card("SignItem_Today"),
        "SignIn/Sign_Chips.csb": reward_row("Sign_Chips"), "SignIn/Sign_free.csb": reward_row("Sign_free"),
        "SignIn/Sign_unlock.csb": reward_row("Sign_unlock"), "SignIn/Sign_Ticket.csb": reward_row("Sign_Ticket"),
        "SignIn/Sign_Prop.csb": reward_row("Sign_Prop", prop=True),
        "SignIn/Sign_lock_icon.csb": lock_icon(), "SignIn/Sign_lock.csb": lock(),
        "SignIn/Sign_DayTip.csb": day_tip(),
        "DailyTask/DailyTaskLayer.csb": daily_task(),
        "BannerTips/DailyTaskTips.csb": task_banner(), "BannerTips/BannerTips.csb": reward_banner(),
    }
    for name, layout in files.items():
        write(os.path.join(out, name), layout)
    print("wrote %d reward layouts" % len(files))


if __name__ == "__main__":
    main()
