#!/usr/bin/env python3
"""Writes the layouts and pictures of the free-spin popups, the double-up and
the scratch cards (engine/widgets/LAYOUT.md).

assets/csDialog/freeSpins_dialog.csb: "btn_ok", the bitmap-font text "txt_content".
assets/getShareSpin.csb: "txt_name", "btn_confirm", "pel_head" (120 x 120).
assets/<theme>/Guess/Guess_layer.csb, one per "guessFile" of CustomsData.json:
"Btn_red", "Btn_black", "Btn_exit", the image "Img_Card" (the card back
"quorvel/card/pk_back.png") and the text "Lbl_reward"; the faces
"quorvel/card/pk_<2..6>_<RT|BT>.png".
assets/quorvel/Scratch.ExportJson: "btn_buy", "btn_close", "pel_head",
"lbl_Progressive", the atlas label "albl_WinningNumber", "lbl_lastWinName",
"lbl_lastJaskPot", "lbl_Cost".
assets/scratch.plist: "scratch_card.png", "scratch_bg.png" and the 400 x 200
cover "scratch_acraping.png".
assets/Scratch_effects/Scratch_effects.plist: the burst's 21 frames under the
names "hurt_0000%d.png" gives 0 to 20.
Usage: make_chance_layouts.py [assets folder]
"""
import json
import os
import sys

from make_placeholders import plist, png
from make_placeholders import write as write_file
from make_slot_layouts import write

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
COVER = (400, 200)
CARD = (60, 84)
BUTTON = "csDialog/btn_ok.png"


def text(name, position, value="", size=28, **more):
    node = {"type": "text", "name": name, "position": position, "text": value, "font": "Arial", "fontSize": size}
    node.update(more)
    return node


def button(name, position, title="", normal=BUTTON):
    node = {"type": "button", "name": name, "normal": normal, "position": position}
    if title:
        node.update({"text": title, "fontSize": 28})
    return node


def free_spins_dialog():
    panel = {"type": "image", "name": "img_bg", "texture": "csDialog/dialog_panel.png", "keepSize": True,
             "size": [560, 300], "anchor": [0.5, 0.5], "position": [360, 640], "children": [
                 text("txt_title", [280, 250], "Free spins won"),
                 {"type": "bitmap_text", "name": "txt_content", "text": "0", "fnt": "nub1.fnt",
                  "position": [280, 160]},
                 button("btn_ok", [280, 60], "OK")]}
    return {"root": {"type": "node", "name": "freeSpins_dialog", "size": [720, 1280], "children": [panel]}}


def share_spin():
    panel = {"type": "image", "name": "img_bg", "texture": "csDialog/dialog_panel.png", "keepSize": True,
             "size": [560, 300], "anchor": [0.5, 0.5], "position": [360, 640], "children": [
                 {"type": "panel", "name": "pel_head", "size": [120, 120], "position": [40, 140]},
                 text("txt_name", [340, 220], "", anchor=[0.5, 0.5]),
                 text("txt_tip", [340, 160], "shared free spins with you", 22, anchor=[0.5, 0.5]),
                 button("btn_confirm", [280, 60], "OK")]}
    return {"root": {"type": "node", "name": "getShareSpin", "size": [720, 1280], "children": [panel]}}


def guess_layer(folder):
    return {"root": {"type": "panel", "name": "Guess_layer", "size": [720, 1280], "children": [
        {"type": "image", "name": "img_bg", "texture": "csDialog/dialog_panel.png", "keepSize": True,
         "size": [640, 760], "position": [360, 640]},
        text("txt_title", [360, 980], folder, anchor=[0.5, 0.5]),
        {"type": "image", "name": "Img_Card", "texture": "quorvel/card/pk_back.png", "position": [180, 747], "z": 1},
        text("Lbl_reward", [360, 900], "0", 40, anchor=[0.5, 0.5]),
        button("Btn_red", [200, 400], "Red"),
        button("Btn_black", [520, 400], "Black"),
        button("Btn_exit", [360, 300], "Collect")]}}


def card_pictures(assets):
    w, h = CARD
    folder = os.path.join(assets, "quorvel", "card")
    write_file(os.path.join(folder, "pk_back.png"), png(w, h, [(0, 0, w, h, bytes((40, 60, 160, 255)))]))
    for n in range(2, 7):
        for suit, colour in (("RT", (200, 30, 30, 255)), ("BT", (20, 20, 20, 255))):
            boxes = [(0, 0, w, h, bytes((245, 245, 245, 255))), (8, 8, 8 * n, 12, bytes(colour))]
            write_file(os.path.join(folder, "pk_%d_%s.png" % (n, suit)), png(w, h, boxes))


def scratch_panel():
    panel = {"type": "image", "name": "img_bg", "texture": "csDialog/dialog_panel.png", "keepSize": True,
             "size": [660, 430], "anchor": [0.5, 0.5], "position": [360, 582], "children": [
                 text("txt_jackpot", [40, 390], "Progressive jackpot", 24),
                 text("lbl_Progressive", [420, 390], "0", 32),
                 text("txt_number", [40, 330], "Winning number", 24),
                 {"type": "atlas_text", "name": "albl_WinningNumber", "position": [420, 330], "text": "0",
                  "charMap": "quorvel/scratch_digits.png", "itemWidth": 20, "itemHeight": 28, "startChar": "0"},
                 {"type": "panel", "name": "pel_head", "size": [100, 100], "position": [40, 190]},
                 text("lbl_lastWinName", [160, 260], "", 24),
                 text("lbl_lastJaskPot", [160, 210], "0", 28),
                 text("txt_cost", [40, 130], "Price", 24),
                 text("lbl_Cost", [160, 130], "0", 28),
                 button("btn_buy", [480, 60], "Buy"),
                 button("btn_close", [620, 400], "", "csDialog/btn_close.png")]}
    return {"root": {"type": "node", "name": "Scratch", "size": [720, 1280], "children": [panel]}}


def scratch_sheets(assets):
    cw, ch = COVER
    frames = [("scratch_acraping.png", (0, 0, cw, ch)), ("scratch_bg.png", (0, ch, cw + 20, ch + 20)),
              ("scratch_card.png", (cw + 20, ch, 40, 40))]
    colours = [bytes((150, 150, 150, 255)), bytes((250, 230, 160, 255)), bytes((230, 120, 40, 255))]
    write_file(os.path.join(assets, "scratch.png"),
               png(cw + 60, 2 * ch + 20, [box + (c,) for (_, box), c in zip(frames, colours)]))
    write_file(os.path.join(assets, "scratch.plist"), plist("scratch.png", frames))
    size = 24
    burst = [("hurt_0000%d.png" % i, (i * size, 0, size, size)) for i in range(21)]
    write_file(os.path.join(assets, "Scratch_effects", "Scratch_effects.png"),
               png(21 * size, size, [box + (bytes((255, 200 - 8 * i, 40, 255)),) for i, (_, box) in enumerate(burst)]))
    write_file(os.path.join(assets, "Scratch_effects", "Scratch_effects.plist"), plist("Scratch_effects.png", burst))
    write_file(os.path.join(assets, "quorvel", "scratch_digits.png"),
               png(200, 28, [(20 * i, 0, 20, 28, bytes((40, 40, 40 + 20 * i, 255))) for i in range(10)]))


def guess_files(assets):
    with open(os.path.join(assets, "CustomsData.json")) as f:
        data = f.read()
    names = set()
    key = '"guessFile"'
    at = data.find(key)
    while at >= 0:
        start = data.index('"', data.index(":", at) + 1) + 1
        name = data[start:data.index('"', start)]
        if name:
            names.add(name)
        at = data.find(key, start)
    return sorted(names)


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets")
    write(os.path.join(assets, "csDialog", "freeSpins_dialog.csb"), free_spins_dialog())
    write(os.path.join(assets, "getShareSpin.csb"), share_spin())
    for name in guess_files(assets):
        write(os.path.join(assets, name), guess_layer(name.split("/")[0]))
    card_pictures(assets)
    write(os.path.join(assets, "quorvel", "Scratch.ExportJson"), scratch_panel())
    scratch_sheets(assets)


if __name__ == "__main__":
    main()
