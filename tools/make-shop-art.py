#!/usr/bin/env python3
"""Writes the shop screen's sample symbol library content/swf/shop.json: the screen
"vux.game.view.shop.Container" (backdrop panel, title "titleMC" of 4 frames, one per page, and the
close button "closeBtn"). Every part has its own colour. Run from the checkout:
python3 tools/make-shop-art.py"""
import json

d = {"linkage": {}, "img": {}, "shape": {}, "spr": {}, "btn": {}, "mc": {}}
L, I, S, B, M = d["linkage"], d["img"], d["shape"], d["btn"], d["mc"]


def img(w, h, c, label): return {"width": w, "height": h, "color": c, "label": label}
def ch(sym, kind, x, y, name=""): return [sym, kind, x, y, 1, 1, 0, 0, 1, name, None, None]


def frec(child, idx):
    """The frame record of a child record (as kestrove-pack expands the shorthand)."""
    c = list(child) + [None] * 21
    return c[:10] + [idx] + [c[11]]


def button(name, w, h, color, label):
    I["img_shop_" + name] = img(w, h, color, label)
    B["btn_shop_" + name] = [ch("img_shop_" + name, "img", 0, 0)]
    return "btn_shop_" + name


# The screen.
L["vux.game.view.shop.Container"] = "mc_shop_container"
S["shape_shop_panel"] = [["rect", 0, 0, 960, 640, 0x1E2A3C, 1]]
TITLES = [(0x3C78C8, "卡包"), (0x3CA070, "开包结果"), (0xC89632, "充值"), (0xB43C8C, "VIP")]
for f, (color, label) in enumerate(TITLES):
    I["img_shop_title%d" % f] = img(200, 50, "#%06x" % color, label)
M["mc_shop_title"] = {"frames": [[frec(ch("img_shop_title%d" % f, "img", 0, 0), 0)] for f in range(4)],
                      "labels": [], "objCount": {"img_shop_title%d" % f: ["img", 1] for f in range(4)},
                      "loop": False}
M["mc_shop_container"] = {"children": [
    ch("shape_shop_panel", "shape", 0, 0), ch("mc_shop_title", "mc", 380, 10, "titleMC"),
    ch(button("close", 60, 60, "#C83C3C", "X"), "btn", 890, 10, "closeBtn")]}

with open("content/swf/shop.json", "w") as out:
    json.dump(d, out, ensure_ascii=False, indent=1)
    out.write("\n")
