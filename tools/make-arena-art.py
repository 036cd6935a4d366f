#!/usr/bin/env python3
"""Writes the sample GPU art library of the arena draft, content/art/arena.json.

- "spr_hintItem" (a row of the group summary, 150 x 60): the background "bg", the holders "groupPos"
  (the group icon, at 0..60) and "starPos" (the level star, at 70..100), the texts "sText" (the pick
  count) and "levelText" (the level total).

Every part has its own colour so that pictures of the screen can be checked by pixels.

Run from the repository root: python3 tools/make-arena-art.py
"""
import json
from art_records import child


def pic(w, h, colour, label, alpha=1, pivot=None):
    p = {"width": w, "height": h, "color": colour, "alpha": alpha, "label": label}
    if pivot:
        p["pivotX"], p["pivotY"] = pivot
    return p


def text(name, x, y, w, h, size, colour, value, align="left"):
    return ["text_" + name, "text", x, y, 1, 1, 0, 0, 1, name, w, h, "fzltdhk", colour, size, align, False, False,
            value, None, None]


def build():
    lib = {"img": {}, "s9": {}, "shapeImg": {}, "spr": {}, "mc": {}, "btn": {}}
    img = lib["img"]
    img["img_hint_item_bg"] = pic(150, 60, "#2a2440", "")
    lib["spr"]["spr_arena_holder"] = []
    lib["spr"]["spr_hintItem"] = [
        child("img_hint_item_bg", "img", 0, 0, "bg"),
        child("spr_arena_holder", "spr", 2, 1, "groupPos"),
        text("sText", 62, 4, 86, 24, 16, 0xFFFFFF, ""),
        child("spr_arena_holder", "spr", 66, 32, "starPos"),
        text("levelText", 96, 32, 52, 24, 16, 0xFFD040, ""),
    ]
    return lib


def main():
    with open("content/art/arena.json", "w") as out:
        json.dump(build(), out, ensure_ascii=False, indent=1)
        out.write("\n")


if __name__ == "__main__":
    main()
