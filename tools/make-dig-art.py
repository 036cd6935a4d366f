#!/usr/bin/env python3
"""Writes the dig expedition's sample symbol library content/swf/dig.json: the diggers "dig.character1" to
"dig.character4" (240 wide, each with "freePanel" holding "digButton", "tipText", "expText" and "coinText",
"diggingPanel" and "donePanel" holding "acceptButton"; the three panels in distinct colours), the upper
layer "dig.above" ("closeButton", "remainTimeBar" with "speedupButton", "timeText", "vipTipText" and
"barGraphic" holding "barbg" and "barmask", "selectTip"), the status bar "dig.statusbar" and one
introduction panel "dig.speak". Run from the checkout."""
import json


def img(w, h, c, label): return {"width": w, "height": h, "color": c, "label": label}
def ch(sym, kind, x, y, name="", sx=1, sy=1): return [sym, kind, x, y, sx, sy, 0, 0, 1, name, None, None]
def txt(name, x, y, w, h, size=20, color=0xFFFFFF, align="center", text=""):
    return [name, "text", x, y, 1, 1, 0, 0, 1, name, w, h, "fzltdhk", color, size, align, False, False, text, None, None]


d = {"linkage": {}, "img": {}, "shape": {}, "spr": {}, "btn": {}, "mc": {}}
L = d["linkage"]; I = d["img"]; S = d["shape"]; B = d["btn"]; M = d["mc"]


def button(name, w, h, color, label):
    I["img_dig_" + name] = img(w, h, color, label)
    B["btn_dig_" + name] = [ch("img_dig_" + name, "img", 0, 0)]
    return "btn_dig_" + name


def rect(name, w, h, color, alpha=1):
    S[name] = [["rect", 0, 0, w, h, color, alpha]]
    return name


# The digger himself: a figure in the picture's colour (the screen's look of a digger at rest).
I["img_dig_body"] = dict(img(230, 420, "#6A5030", ""), art="figure")
rect("shape_dig_ground", 240, 640, 0x2A2620)
M["mc_dig_free"] = {"children": [ch(rect("shape_dig_free", 220, 200, 0x2E7D4A), "shape", 0, 0),
                                  txt("tipText", 10, 20, 200, 60, 16, 0xFFFFFF, "left"),
                                  txt("expText", 10, 100, 100, 28, 18, 0xFFE080, "left"),
                                  txt("coinText", 110, 100, 100, 28, 18, 0xFFD040, "left"),
                                  ch(button("dig", 120, 44, "#30A060", "挖掘"), "btn", 50, 145, "digButton")]}
# The panel of a digger away digging says so.
M["mc_dig_digging"] = {"children": [ch(rect("shape_dig_digging", 220, 200, 0x2E4E9D), "shape", 0, 0),
                                     txt("diggingText", 10, 80, 200, 40, 24, 0xFFFFFF, "center", "挖掘中……")]}
M["mc_dig_done"] = {"children": [ch(rect("shape_dig_done", 220, 200, 0x9D2E6E), "shape", 0, 0),
                                  ch(button("accept", 120, 44, "#C08030", "领取"), "btn", 50, 145, "acceptButton")]}
for i in range(1, 5):
    L["dig.character%d" % i] = "mc_dig_character%d" % i
    # Each digger's column of ground reaches from the stage's top to its foot: the four side by side are
    # the screen's backdrop (nothing else is drawn under them).
    M["mc_dig_character%d" % i] = {"children": [
        ch("shape_dig_ground", "shape", 0, 0), ch("img_dig_body", "img", 5, 120), ch("mc_dig_free", "mc", 10, 300, "freePanel"),
        ch("mc_dig_digging", "mc", 10, 300, "diggingPanel"), ch("mc_dig_done", "mc", 10, 300, "donePanel")]}
L["dig.above"] = "mc_dig_above"
M["mc_dig_graphic"] = {"children": [ch(rect("shape_dig_barbg", 300, 20, 0x202020), "shape", 0, 0, "barbg"),
                                    ch(rect("shape_dig_barmask", 300, 20, 0x40E0FF), "shape", 0, 0, "barmask")]}
M["mc_dig_remain"] = {"children": [ch("mc_dig_graphic", "mc", 0, 30, "barGraphic"),
                                   txt("timeText", 0, 0, 300, 28, 20, 0xE0E8FF), txt("vipTipText", 310, 0, 200, 28, 18, 0xFFD040),
                                   ch(button("speedup", 100, 40, "#C04040", "加速"), "btn", 310, 30, "speedupButton")]}
M["mc_dig_select"] = {"children": [ch(rect("shape_dig_select", 400, 40, 0x000000, 0.6), "shape", 0, 0),
                                   txt("selectText", 0, 6, 400, 28, 20, 0xFFFFFF, "center", "请选择一位挖掘者")]}
M["mc_dig_above"] = {"children": [ch(button("close", 60, 60, "#A03030", "X"), "btn", 890, 10, "closeButton"),
                                  ch("mc_dig_remain", "mc", 200, 60, "remainTimeBar"),
                                  ch("mc_dig_select", "mc", 280, 70, "selectTip")]}
L["dig.statusbar"] = "mc_dig_status"
M["mc_dig_energy"] = {"children": [ch(rect("shape_dig_ebg", 200, 16, 0x202020), "shape", 0, 0, "energyBarBg"),
                                   ch(rect("shape_dig_emask", 200, 16, 0x40FF60), "shape", 0, 0, "energyBarMask")]}
# Along the bottom of the stage, clear of the close button.
M["mc_dig_status"] = {"children": [ch(rect("shape_dig_status", 960, 50, 0x101820, 0.85), "shape", 0, 590),
                                   txt("energyText", 10, 600, 180, 28, 18, 0xFFFFFF, "left"),
                                   ch("mc_dig_energy", "mc", 190, 608, "energyBar"),
                                   ch(button("add_energy", 32, 32, "#30C060", "+"), "btn", 400, 598, "addEnergyButton"),
                                   txt("diamondText", 600, 600, 140, 28, 18, 0x80D0FF, "left"),
                                   ch(button("add_diamond", 32, 32, "#3080E0", "+"), "btn", 750, 598, "addDiamondButton")]}
L["dig.speak"] = "mc_dig_speak"
M["mc_dig_speak"] = {"children": [ch(rect("shape_dig_speak", 600, 160, 0xF0E8D0, 0.95), "shape", 0, 0),
                                  txt("nameText", 20, 10, 300, 30, 22, 0x603010, "left"),
                                  txt("introText", 20, 50, 560, 90, 18, 0x302010, "left")]}

json.dump(d, open("content/swf/dig.json", "w"), ensure_ascii=False, indent=1)
