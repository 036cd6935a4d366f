#!/usr/bin/env python3
"""Adds the big card face on the GPU layer to content/starlingswf/smallcard.json: the sprite
"spr_bigcard" (415 x 600) with its named positions, texts, icons and the reward badge, and the images
it names (races 1-3, rarities 1-5, elements 1-4, borders 1, 3, 4, 5 and x, the big stars, the badge's
four kinds). Race 4 has no library image: the face falls back to the picture file.

Run from the repository root: python3 tools/make-bigcard-art.py
"""
import json
from art_records import race_label

W, H = 415, 600


def pic(w, h, colour, label, alpha=1, pivot=(0, 0)):
    return {"width": w, "height": h, "color": colour, "alpha": alpha, "label": label, "pivotX": pivot[0],
            "pivotY": pivot[1]}


def child(sym, kind, x, y, name):
    return [sym, kind, x, y, 1, 1, 0, 0, 1, name, None, None]


def text(name, x, y, w, h, size, colour, value, align="center"):
    return [name, "text", x, y, 1, 1, 0, 0, 1, name, w, h, "Verdana", colour, size, align, False, True, value,
            None, None]


path = "content/starlingswf/smallcard.json"
with open(path) as f:
    lib = json.load(f)
img, spr = lib.setdefault("img", {}), lib.setdefault("spr", {})
mc = lib.setdefault("mc", {})

for r, colour in (("1", "#806040"), ("3", "#3080e0"), ("4", "#a040e0"), ("5", "#e0a020"), ("x", "#a08020")):
    img["img_bigCardBorder_" + r] = dict(pic(W, H, colour, ""), art="frame")
for g, colour in ((1, "#4080c0"), (2, "#30a050"), (3, "#c06030")):
    img["img_group_%d" % g] = pic(98, 98, colour, race_label(g))
for r, colour in ((1, "#c0c0c0"), (2, "#60c060"), (3, "#3080e0"), (4, "#a040e0"), (5, "#e0a020")):
    img["img_rarity_%d" % r] = pic(40, 20, colour, "", pivot=(20, 10))
for e, colour in ((1, "#c04040"), (2, "#3080d0"), (3, "#40b040"), (4, "#c0a020")):
    img["img_elemental_%d" % e] = pic(40, 40, colour, "")
img["img_bigCardBg"] = pic(W, H, "#202028", "")
img["img_lightStarBig"] = pic(28, 28, "#ffd000", "")
img["img_greyStarBig"] = pic(22, 22, "#808080", "")
img["img_fightIcon"] = pic(36, 36, "#d06020", "")
img["img_powerIcon"] = pic(36, 36, "#2060d0", "")
for kind, colour in (("coin", "#f0c000"), ("diamond", "#40e0f0"), ("ticket", "#e04080"), ("fragment", "#a060f0")):
    img["img_award_" + kind] = pic(60, 60, colour, "")

spr["spr_pos"] = []
mc["mc_award"] = {"frames": [[[("img_award_" + k), "img", 0, 0, 1, 1, 0, 0, 1, "icon", 0, None]]
                             for k in ("coin", "diamond", "ticket", "fragment")],
                  "labels": [],
                  "objCount": {"img_award_" + k: ["img", 1] for k in ("coin", "diamond", "ticket", "fragment")},
                  "loop": False}
spr["spr_award"] = [child("mc_award", "mc", 0, 0, "awardMC"),
                    text("awardValue", 60, 14, 120, 36, 28, 0xFFFFFF, "")]
spr["spr_bigcard"] = [
    child("img_bigCardBg", "img", 0, 0, "bg"),
    child("spr_pos", "spr", 0, 0, "cardBorderPos"),
    child("spr_pos", "spr", 20, 20, "cardImagePos"),
    child("spr_pos", "spr", 20, 20, "raceImagePos"),
    child("spr_pos", "spr", 355, 20, "cardAttrPos"),
    child("spr_pos", "spr", 207, 570, "rarityImagePos"),
    child("spr_pos", "spr", 0, 60, "starImagePos"),
    text("card_image_name", 60, 470, 295, 36, 26, 0xFFFFFF, ""),
    child("img_fightIcon", "img", 20, 512, "fightIcon"),
    text("fight_value", 60, 512, 90, 36, 24, 0xFFFFFF, "0", "left"),
    child("img_powerIcon", "img", 359, 512, "powerIcon"),
    text("power_value", 265, 512, 90, 36, 24, 0xFFFFFF, "0", "right"),
    child("spr_award", "spr", 0, 300, "awardMC"),
]
with open(path, "w") as out:
    json.dump(lib, out, ensure_ascii=False, indent=1)
    out.write("\n")
