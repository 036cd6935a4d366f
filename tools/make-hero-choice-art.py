#!/usr/bin/env python3
"""Writes the starter hero choice's sample art.

content/swf/chooseHero.json: "vux.game.view.chooseHero.MainView", a one-frame clip over a 960 x 640
panel with its seven children: the description "descTxt" (a wrapping text under the cards), the buttons
"confirmBtn" (green, bottom centre), "leftBtn" and "rightBtn" (the arrows at the sides), and the card
holders "leftCard", "centerCard" and "rightCard" (sprites with a frame of their own colour; the faces are
added at x -2).

Run from the repository root: python3 tools/make-hero-choice-art.py
"""
import json

from art_records import button, pic, rect


def rec(sym, kind, x, y, name):
    return [sym, kind, x, y, 1, 1, 0, 0, 1, name, 0, None]


def text(name, x, y, w, h, size, colour, value):
    return ["text_" + name, "text", x, y, 1, 1, 0, 0, 1, name, 0, w, h, "fzltdhk", colour, size, "center", False,
            False, value, None, None]


lib = {"linkage": {}, "img": {}, "shape": {}, "spr": {}, "btn": {}, "mc": {}}
lib["shape"]["shape_hero_bg"] = rect(960, 640, 0x2A2038)
confirm = button(lib, "hero_confirm", 180, 64, "#30a040", "确定")
left = button(lib, "hero_left", 70, 120, "#d08020", "<")
right = button(lib, "hero_right", 70, 120, "#d08020", ">")
holders = {"leftCard": (60, 150, 0x604080, 120, 190), "centerCard": (330, 80, 0xC0A040, 250, 390),
           "rightCard": (680, 150, 0x604080, 120, 190)}
frame = [rec("shape_hero_bg", "shape", 0, 0, "bg")]
for name, (x, y, colour, w, h) in holders.items():
    lib["shape"]["shape_hero_" + name] = rect(w, h, colour, 1, 12)
    lib["spr"]["spr_hero_" + name] = [["shape_hero_" + name, "shape", 0, 0, 1, 1, 0, 0, 1, "frame", None, None]]
    frame.append(rec("spr_hero_" + name, "spr", x, y, name))
frame += [rec(left, "btn", 10, 260, "leftBtn"), rec(right, "btn", 880, 260, "rightBtn"),
          rec(confirm, "btn", 390, 560, "confirmBtn"),
          text("descTxt", 180, 480, 600, 70, 22, 0xFFF0D0, " ")]
counts = {}
for r in frame:
    counts[r[0]] = [r[1], 1]
lib["mc"]["mc_hero_main"] = {"frames": [frame], "labels": [], "objCount": counts, "loop": False}
lib["linkage"]["vux.game.view.chooseHero.MainView"] = "mc_hero_main"

with open("content/swf/chooseHero.json", "w") as out:
    json.dump(lib, out, ensure_ascii=False, indent=1)
    out.write("\n")
