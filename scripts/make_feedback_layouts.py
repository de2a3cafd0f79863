#!/usr/bin/env python3
"""Writes the layout files of the rating and feedback popups
(engine/widgets/LAYOUT.md format):

  assets/feedback/rateUS.csb            the rate-us dialog: two star buttons, the amount, close
  assets/feedback/feedbackTwo.csb       the e-mail offer: write to us, or later
  assets/feedback/feedback_select.csb   the reasons form: five reasons, "other" last, its text
  assets/feedback/feedback.csb          the subject form: subject button, free text, submit

Their pictures are placeholders listed in assets/placeholders.txt.
Usage: make_feedback_layouts.py [asset folder]
"""
import os
import sys

from make_economy_layouts import CLOSE, OK, button, image, text
from make_slot_layouts import write_layouts

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
REASONS = ["Too few chips", "Hard to win", "Too many popups", "Slow loading", "Other"]


def screen(name, children):
    return {"root": {"type": "node", "name": name, "size": [720, 1280], "children": children}}


def rate_us():
    return screen("rateUS", [
        image("img_bg", [360, 640], "csDialog/dialog_panel.png"),
        text("txt_title", [360, 740], "Enjoying the game?", 30),
        text("_feedMoney_", [360, 680], "", 34),
        button("starts_five", [250, 560], {"normal": "feedback/stars_five.png"}),
        button("starts_four", [470, 560], {"normal": "feedback/stars_four.png"}),
        button("btn_close", [620, 770], CLOSE)])


def feedback_two():
    return screen("feedbackTwo", [
        image("img_bg", [360, 640], "csDialog/dialog_panel.png"),
        text("txt_title", [360, 720], "Tell us what to improve", 30),
        button("_emailUS_", [250, 560], OK, "Write to us"),
        button("_later_", [470, 560], {"normal": "csDialog/btn_no.png"}, "Later")])


def reason(n, label):
    # Reasons are placed top to bottom; the form shuffles all but the last.
    return button("other" if n == len(REASONS) - 1 else "item_%d" % n, [120, 400 - 70 * n],
                  {"normal": "feedback/item_bg.png"}, children=[
                      image("item_select", [30, 30], "feedback/item_tick.png", visible=False),
                      text("txt_item_value", [260, 30], label, 26)])


def feedback_select():
    items = {"type": "panel", "name": "pel_item", "position": [60, 560], "size": [600, 420],
             "children": [reason(n, label) for n, label in enumerate(REASONS)]}
    other = {"type": "panel", "name": "pel_other", "position": [60, 400], "size": [600, 140], "visible": False,
             "children": [{"type": "text_field", "name": "txt_field", "position": [300, 70],
                           "placeholder": "Tell us more", "fontSize": 26, "maxLength": 200}]}
    return screen("feedback_select", [
        image("img_bg", [360, 700], "feedback/form_bg.png"),
        items, other,
        button("btn_submit", [360, 340], OK, "Submit"),
        button("btn_close", [640, 1040], CLOSE)])


def feedback_form():
    return screen("feedback", [
        image("img_bg", [360, 700], "feedback/form_bg.png"),
        button("btn_select", [360, 900], {"normal": "feedback/select_bg.png"}, children=[
            text("text_select", [240, 35], "", 30)]),
        {"type": "text_field", "name": "text_content", "position": [360, 700], "placeholder": "Your message",
         "fontSize": 26, "maxLength": 500},
        button("btn_submit", [360, 480], OK, "Submit"),
        button("btn_close", [640, 1040], CLOSE)])


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets")
    files = {
        "feedback/rateUS.csb": rate_us(),
        "feedback/feedbackTwo.csb": feedback_two(),
        "feedback/feedback_select.csb": feedback_select(),
        "feedback/feedback.csb": feedback_form(),
    }
    write_layouts(out, files)
    print("wrote %d feedback layouts" % len(files))


if __name__ == "__main__":
    main()
