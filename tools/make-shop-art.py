#!/usr/bin/env python3
"""Writes the shop screen's sample symbol library content/swf/shop.json: the screen
"vux.game.view.shop.Container" (backdrop panel, title "titleMC" of 4 frames, one per page, and the
close button "closeBtn"); the package cell "vux.game.view.shop.CardPackage" (description "tipsTxt",
currency icon "moneyMC" of 3 frames (coin, diamond, ticket), price "moneyTxt", buy buttons "buyBtn",
"buyBtn2", "buyBtn3", multi-open "tenbtn", badge "discountMC" with "txt" and "txt2", picture holder
"picContainer"), the free package's face "vux.game.view.shop.CardPackage2" ("getBtn", "buyBtn") and the
entry row's "vux.game.view.shop.LockPanel" ("labelTxt"). Every part has its own colour. Run from the checkout:
python3 tools/make-shop-art.py"""
import json

d = {"linkage": {}, "img": {}, "shape": {}, "spr": {}, "btn": {}, "mc": {}}
L, I, S, B, M = d["linkage"], d["img"], d["shape"], d["btn"], d["mc"]


def img(w, h, c, label): return {"width": w, "height": h, "color": c, "label": label}
def ch(sym, kind, x, y, name=""): return [sym, kind, x, y, 1, 1, 0, 0, 1, name, None, None]
def txt(name, x, y, w, h, size=22, color=0xFFFFFF, align="center", text=""):
    return [name, "text", x, y, 1, 1, 0, 0, 1, name, w, h, "fzltdhk", color, size, align, False, False, text, None, None]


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

# The package cell (331 x 431 in the grid; the face sits 21.5 lower).
L["vux.game.view.shop.CardPackage"] = "mc_shop_package"
S["shape_shop_package"] = [["roundRect", 0, 0, 321, 400, 20, 20, 0x2E4A6E, 1]]
ICONS = [(0xF0C030, "金"), (0x40C0F0, "钻"), (0x70D070, "票")]
for f, (color, label) in enumerate(ICONS):
    I["img_shop_icon%d" % f] = img(36, 36, "#%06x" % color, label)
M["mc_shop_money"] = {"frames": [[frec(ch("img_shop_icon%d" % f, "img", 0, 0), 0)] for f in range(3)],
                      "labels": [], "objCount": {"img_shop_icon%d" % f: ["img", 1] for f in range(3)},
                      "loop": False}
M["mc_shop_empty"] = {"children": []}
S["shape_shop_discount"] = [["rect", 0, 0, 110, 110, 0xE03030, 1]]
M["mc_shop_discount"] = {"children": [ch("shape_shop_discount", "shape", 0, 0),
                                      txt("txt", 0, 4, 110, 40, 32, 0xFFFFFF), txt("txt2", 0, 44, 110, 60, 50, 0xFFF060)]}
M["mc_shop_package"] = {"children": [
    ch("shape_shop_package", "shape", 5, 0), ch("mc_shop_empty", "mc", 40, 20, "picContainer"),
    txt("tipsTxt", 20, 290, 291, 40, 20, 0xFFFFFF), ch("mc_shop_money", "mc", 100, 352, "moneyMC"),
    txt("moneyTxt", 140, 352, 80, 36, 26, 0xFFFFFF, "left", "0"),
    ch(button("buy1", 200, 56, "#D09030", ""), "btn", 65, 345, "buyBtn"),
    ch(button("buy2", 200, 56, "#3080D0", ""), "btn", 65, 345, "buyBtn2"),
    ch(button("buy3", 200, 56, "#40A060", ""), "btn", 65, 345, "buyBtn3"),
    ch(button("ten", 90, 50, "#A040C0", "十连"), "btn", 225, 230, "tenbtn"),
    ch("mc_shop_discount", "mc", 211, 0, "discountMC")]}

L["vux.game.view.shop.CardPackage2"] = "mc_shop_package2"
S["shape_shop_package2"] = [["roundRect", 0, 0, 321, 400, 20, 20, 0x6E2E5A, 1]]
M["mc_shop_package2"] = {"children": [
    ch("shape_shop_package2", "shape", 5, 0), txt("title", 20, 150, 291, 50, 30, 0xFFE0F0, "center", "首充礼包"),
    ch(button("get", 200, 56, "#E05090", "领取"), "btn", 65, 345, "getBtn"),
    ch(button("free_buy", 200, 56, "#9050E0", "去充值"), "btn", 65, 345, "buyBtn")]}

L["vux.game.view.shop.LockPanel"] = "mc_shop_lock"
S["shape_shop_lock"] = [["rect", 0, 0, 321, 400, 0x000000, 0.6]]
M["mc_shop_lock"] = {"children": [ch("shape_shop_lock", "shape", 5, 0),
                                  txt("labelTxt", 20, 180, 291, 44, 30, 0xFFD040, "center", "")]}

with open("content/swf/shop.json", "w") as out:
    json.dump(d, out, ensure_ascii=False, indent=1)
    out.write("\n")
