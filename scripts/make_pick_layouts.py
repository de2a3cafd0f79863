#!/usr/bin/env python3
"""Writes the layouts and sheets of the table's pick games (engine/widgets/LAYOUT.md).

assets/LevelPirates/PiratesBonus.csb: the chests "Btn_0".."Btn_2", each holding
the sprite "Pirates_bouns" (closed "Pirates_bouns_0.png", open "Pirates_bouns_1.png").
assets/LevelPirates/PiratesBonus.plist: the chest frames, in the level's load list.
assets/LevelDragon/lantern_Game.csb: "lantern_0".."lantern_2" (buttons holding
"lantern_body" with the hidden sprite "lantern_light" and the bitmap label
"bitmap_value", and "lantern_shadow"), "panel_roll" for the wheel; a timeline
of 31 frames. assets/LevelDragon/lantern_item.csb: one lantern's timeline of
126 frames (flutter 0-80, drop 90-105, rise 105-125).
assets/LevelDragon/lion.csb: the bitmap label "txt_reward", "pel_lion" holding
"lion_eyes", the lights "img_light_0".."img_light_2" each holding the sprite
"light", and "img_bg" for the wheel; a timeline of 301 frames (dance 0-195,
tap 260-275, wheel 280-300).
assets/LevelEgypt/jugGame.csb: "pel_jug" with five jugs, each holding the button
"btn_get" and the bitmap label "font_reward"; "img_detail" (hidden), "txt_remain",
"txt_bet", the bitmap labels "font_sum" and "font_end".
assets/LevelGWTW/BonusGame.csb: the heroes "BONUS_L_0".."BONUS_L_2", each holding
the button "btn", the prize panel "pel_value", the sprites "BONUS_head" and
"BONUS_show" (tagged 1, 2, 3: the prize numbers sent); a timeline of 96 frames
(intro 0-50, outro 65-95).
Usage: make_pick_layouts.py [assets folder]
"""
import os
import sys

from make_placeholders import plist, png
from make_placeholders import write as write_file
from make_slot_layouts import write

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CHEST = (160, 140)


def chest_sheet(assets):
    w, h = CHEST
    frames = [("Pirates_bouns_%d.png" % i, (i * w, 0, w, h)) for i in range(2)]
    colours = [bytes((150, 90, 30, 255)), bytes((230, 190, 40, 255))]
    write_file(os.path.join(assets, "LevelPirates", "PiratesBonus.png"),
               png(2 * w, h, [box + (c,) for (_, box), c in zip(frames, colours)]))
    write_file(os.path.join(assets, "LevelPirates", "PiratesBonus.plist"), plist("PiratesBonus.png", frames))


def pirates():
    chests = [{"type": "button", "name": "Btn_%d" % i, "normal": {"frame": "Pirates_bouns_0.png"},
               "position": [160 + 200 * i, 640],
               "children": [{"type": "sprite", "name": "Pirates_bouns", "position": [80, 70],
                             "texture": {"frame": "Pirates_bouns_0.png"}}]} for i in range(3)]
    return {"root": {"type": "panel", "name": "PiratesBonus", "size": [720, 1280], "children": chests}}


def lantern_game():
    lanterns = [{"type": "button", "name": "lantern_%d" % i, "normal": "Load_icon.png",
                 "position": [160 + 200 * i, 800], "children": [
                     {"type": "node", "name": "lantern_body", "position": [0, 0], "children": [
                         {"type": "sprite", "name": "lantern_light", "texture": "drop_light.png",
                          "position": [0, 0], "visible": False},
                         {"type": "bitmap_text", "name": "bitmap_value", "text": "", "fnt": "nub1.fnt",
                          "position": [0, 0]}]},
                     {"type": "image", "name": "lantern_shadow", "texture": "Load_icon.png",
                      "position": [0, -120]}]} for i in range(3)]
    roll = {"type": "panel", "name": "panel_roll", "size": [720, 1280], "position": [0, 0]}
    return {"root": {"type": "panel", "name": "lantern_Game", "size": [720, 1280], "children": lanterns + [roll]},
            "timeline": {"duration": 31, "tracks": [
                {"node": "panel_roll", "property": "scale",
                 "keys": [{"frame": 0, "value": [0.2, 0.2]}, {"frame": 30, "value": [1, 1]}]}]}}


def lantern_item():
    return {"root": {"type": "node", "name": "lantern_item"},
            "timeline": {"duration": 126, "tracks": [
                {"node": "lantern_body", "property": "position",
                 "keys": [{"frame": 0, "value": [0, 0]}, {"frame": 40, "value": [0, 12]},
                          {"frame": 80, "value": [0, 0]}, {"frame": 90, "value": [0, 0]},
                          {"frame": 105, "value": [0, -200]}, {"frame": 125, "value": [0, 0]}]}]}}


def lion_game():
    lights = [{"type": "image", "name": "img_light_%d" % i, "texture": "LevelDragon/lion_lamp.png",
               "position": [160 + 200 * i, 980], "touchEnabled": True, "children": [
                   {"type": "sprite", "name": "light", "texture": "LevelDragon/lion_light.png",
                    "position": [60, 60]}]} for i in range(3)]
    lion = {"type": "panel", "name": "pel_lion", "size": [400, 300], "position": [160, 260], "children": [
        {"type": "image", "name": "lion_body", "texture": "LevelDragon/lion_body.png", "position": [200, 150]},
        {"type": "image", "name": "lion_eyes", "texture": "LevelDragon/lion_eyes.png", "position": [200, 220],
         "visible": False}]}
    bg = {"type": "image", "name": "img_bg", "texture": "LevelDragon/lion_bg.png", "keepSize": True,
          "anchor": [0, 0], "position": [0, 0], "size": [720, 1280]}
    reward = {"type": "bitmap_text", "name": "txt_reward", "text": "", "fnt": "nub1.fnt", "position": [360, 1180]}
    return {"root": {"type": "panel", "name": "lion", "size": [720, 1280], "children": [bg, lion, reward] + lights},
            "timeline": {"duration": 301, "tracks": [
                {"node": "pel_lion", "property": "rotation",
                 "keys": [{"frame": 0, "value": 0}, {"frame": 50, "value": -6}, {"frame": 100, "value": 6},
                          {"frame": 195, "value": 0}]},
                {"node": "pel_lion", "property": "scale",
                 "keys": [{"frame": 260, "value": 1}, {"frame": 268, "value": 1.15}, {"frame": 275, "value": 1}]},
                {"node": "img_bg", "property": "scale",
                 "keys": [{"frame": 280, "value": 0.6}, {"frame": 300, "value": 1}]}]}}


def jug_game():
    def jug(i):
        return {"type": "image", "name": "jug_%d" % i, "texture": "Load_icon.png", "position": [120 + 120 * i, 150],
                "visible": False, "children": [
                    {"type": "button", "name": "btn_get", "normal": "Load_icon.png", "position": [48, 48]},
                    {"type": "bitmap_text", "name": "font_reward", "text": "0", "fnt": "nub1.fnt",
                     "position": [48, 48], "visible": False}]}
    label = {"font": "fonts/arial.ttf", "fontSize": 30}
    children = [
        {"type": "panel", "name": "pel_jug", "size": [720, 300], "position": [0, 490],
         "children": [jug(i) for i in range(5)]},
        {"type": "image", "name": "img_detail", "texture": "dialog_bg.jpg", "position": [360, 360], "visible": False},
        dict({"type": "text", "name": "txt_remain", "text": "0", "position": [600, 1000]}, **label),
        dict({"type": "text", "name": "txt_bet", "text": "0", "position": [120, 1000]}, **label),
        {"type": "bitmap_text", "name": "font_sum", "text": "", "fnt": "nub1.fnt", "position": [360, 1000]},
        {"type": "bitmap_text", "name": "font_end", "text": "0", "fnt": "nub1.fnt", "position": [360, 900]},
    ]
    return {"root": {"type": "panel", "name": "jugGame", "size": [720, 1280], "children": children}}


def hero_game():
    def hero(i):
        return {"type": "panel", "name": "BONUS_L_%d" % i, "size": [200, 300], "position": [60 + 210 * i, 500],
                "children": [
                    {"type": "button", "name": "btn", "normal": "Load_icon.png", "position": [100, 150]},
                    {"type": "panel", "name": "pel_value", "size": [200, 100], "position": [0, 100],
                     "visible": False},
                    {"type": "sprite", "name": "BONUS_head", "texture": "Load_icon.png", "position": [100, 220]},
                    {"type": "sprite", "name": "BONUS_show", "tag": i + 1, "texture": "drop_light.png",
                     "position": [100, 220]}]}
    fade = [{"node": "BONUS_L_%d" % i, "property": "opacity",
             "keys": [{"frame": 0, "value": 0}, {"frame": 50, "value": 255}, {"frame": 65, "value": 255},
                      {"frame": 95, "value": 0}]} for i in range(3)]
    return {"root": {"type": "panel", "name": "BonusGame", "size": [720, 1280],
                     "children": [hero(i) for i in range(3)]},
            "timeline": {"duration": 96, "tracks": fade}}


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets")
    chest_sheet(assets)
    write(os.path.join(assets, "LevelPirates", "PiratesBonus.csb"), pirates())
    write(os.path.join(assets, "LevelDragon", "lantern_Game.csb"), lantern_game())
    write(os.path.join(assets, "LevelDragon", "lantern_item.csb"), lantern_item())
    write(os.path.join(assets, "LevelDragon", "lion.csb"), lion_game())
    write(os.path.join(assets, "LevelEgypt", "jugGame.csb"), jug_game())
    write(os.path.join(assets, "LevelGWTW", "BonusGame.csb"), hero_game())


if __name__ == "__main__":
    main()
