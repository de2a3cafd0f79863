#!/usr/bin/env python3
"""Writes the layouts of the tournament's result dialogs (engine/widgets/LAYOUT.md).

assets/Act_Winner/: "Act_Winner.csb" (timeline of 90 frames; "txt_ranking" in
bitmap font and "img_ranking" in "pel_rank", "txt_value", "ZQChips" beside it,
"btn_ok") and "Act_Winner_lose.csb" (60 frames; "txt_ranking", "img_ranking",
"txt_last", "btn_close", "btn_ok").
assets/Attention/Attention.csb: the follow prompt ("txt_later", "btn_like").
The flight frames "ef_Chips_mul_%d.png" are in the win-effect sheet of
assets/placeholders.txt; the pictures used here ship already.
Usage: make_activity_result_layouts.py [assets folder]
"""
import os
import sys

from make_slot_layouts import write

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def ranking(y):
    return {"type": "panel", "name": "pel_rank", "position": [160, y], "size": [400, 80], "children": [
        {"type": "bitmap_text", "name": "txt_ranking", "position": [200, 40], "text": "0", "fnt": "nub1.fnt"},
        {"type": "image", "name": "img_ranking", "position": [260, 40], "texture": "Load_icon.png"}]}


def pop_in(node, frames):
    return {"node": node, "property": "scale", "keys": [
        {"frame": 0, "value": 0.2}, {"frame": frames * 2 // 3, "value": 1.1}, {"frame": frames, "value": 1}]}


def winner():
    root = {"type": "panel", "name": "Act_Winner", "size": [720, 1280], "children": [
        {"type": "image", "name": "img_bg", "position": [360, 640], "texture": "dialog_bg.jpg"},
        ranking(860),
        {"type": "panel", "name": "pel_value", "position": [110, 560], "size": [500, 120], "children": [
            {"type": "sprite", "name": "ZQChips", "position": [60, 60], "texture": "ZQChips.png"},
            {"type": "text", "name": "txt_value", "position": [280, 60], "text": "0", "fontSize": 48,
             "hAlign": "center"}]},
        {"type": "button", "name": "btn_ok", "position": [360, 320], "normal": "csDialog/btn_ok.png"},
    ]}
    return {"root": root, "timeline": {"duration": 90, "tracks": [pop_in("img_bg", 90)]}}


def loser():
    root = {"type": "panel", "name": "Act_Winner_lose", "size": [720, 1280], "children": [
        {"type": "image", "name": "img_bg", "position": [360, 640], "texture": "dialog_bg.jpg"},
        ranking(860),
        {"type": "text", "name": "txt_last", "position": [360, 620], "text": "0", "fontSize": 40, "hAlign": "center"},
        {"type": "button", "name": "btn_close", "position": [640, 1120], "normal": "csDialog/btn_close.png"},
        {"type": "button", "name": "btn_ok", "position": [360, 320], "normal": "csDialog/btn_ok.png"},
    ]}
    return {"root": root, "timeline": {"duration": 60, "tracks": [pop_in("img_bg", 60)]}}


def attention():
    return {"root": {"type": "panel", "name": "Attention", "size": [720, 1280], "children": [
        {"type": "image", "name": "img_bg", "position": [360, 640], "texture": "dialog_bg.jpg"},
        {"type": "button", "name": "btn_like", "position": [360, 520], "normal": "give_btn_like.png"},
        {"type": "text", "name": "txt_later", "position": [360, 380], "text": "Later", "fontSize": 30,
         "hAlign": "center"},
    ]}}


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets")
    write(os.path.join(assets, "Act_Winner", "Act_Winner.csb"), winner())
    write(os.path.join(assets, "Act_Winner", "Act_Winner_lose.csb"), loser())
    write(os.path.join(assets, "Attention", "Attention.csb"), attention())


if __name__ == "__main__":
    main()
