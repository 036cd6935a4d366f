#!/usr/bin/env python3
"""Writes the tower's sample symbol libraries: content/swf/tower.json: the screen "vux.game.view.tower.MainView"
with its buttons (shop, deck, reset, play, close, power), texts (name, description, floors, next floor,
power, group names, resets left), the two group-icon holders and the energy panel "actionPanel" (the bar
"actionImg" with its bright 220-wide "maskMC", the count "actionTxt" and "addEnergyBtn"); and content/swf/getCard.json, the award-card draw. Run from the
checkout."""
import json


def img(w, h, c, label): return {"width": w, "height": h, "color": c, "label": label}
def ch(sym, kind, x, y, name="", sx=1, sy=1): return [sym, kind, x, y, sx, sy, 0, 0, 1, name, None, None]
def txt(name, x, y, w, h, size=22, color=0xFFFFFF, align="center", text=""):
    return [name, "text", x, y, 1, 1, 0, 0, 1, name, w, h, "fzltdhk", color, size, align, False, False, text, None, None]


d = {"linkage": {}, "img": {}, "shape": {}, "spr": {}, "btn": {}, "mc": {}}
L = d["linkage"]; I = d["img"]; S = d["shape"]; B = d["btn"]; M = d["mc"]


def button(name, w, h, color, label):
    I["img_tower_" + name] = img(w, h, color, label)
    B["btn_tower_" + name] = [ch("img_tower_" + name, "img", 0, 0)]
    return "btn_tower_" + name


L["vux.game.view.tower.MainView"] = "mc_tower_main"
# Dark and opaque: the power reads in each of its colours (the purple too), and the chapter map under the
# panel is out of sight.
S["shape_tower_bg"] = [["roundRect", 0, 0, 860, 580, 30, 30, 0x0C0A14, 1]]
S["shape_tower_column"] = [["rect", 0, 0, 220, 420, 0x3C3060, 1]]
S["shape_group_holder"] = [["rect", 0, 0, 55, 53, 0x101018, 1]]
S["shape_energy_track"] = [["rect", 0, 0, 220, 24, 0x202020, 1]]
S["shape_energy_fill"] = [["rect", 0, 0, 220, 24, 0x1E8A30, 1]]  # dark under the white count
M["mc_group_holder"] = {"children": [ch("shape_group_holder", "shape", 0, 0)]}
M["mc_energy_mask"] = {"children": [ch("shape_energy_fill", "shape", 0, 0)]}
M["mc_energy_img"] = {"children": [ch("shape_energy_track", "shape", 0, 0), ch("mc_energy_mask", "mc", 0, 0, "maskMC")]}
M["mc_action_panel"] = {"children": [
    ch("mc_energy_img", "mc", 0, 0, "actionImg"), txt("actionTxt", 0, 0, 220, 24, 18),
    ch(button("add_energy", 30, 30, "#30C060", "+"), "btn", 230, -3, "addEnergyBtn")]}
M["mc_tower_main"] = {"children": [
    ch("shape_tower_bg", "shape", 50, 40), ch("shape_tower_column", "shape", 90, 110),
    txt("towerNameTxt", 90, 60, 400, 40, 28, 0xFFD040, "left"),
    txt("descTxt", 340, 120, 460, 80, 18, 0xD0D0F0, "left"),
    txt("progressTxt", 90, 200, 220, 50, 40, 0xFFFFFF),
    txt("levelTxt", 90, 260, 220, 36, 24, 0x80D0FF),
    txt("powerTxt", 340, 220, 120, 40, 30, 0xFFFFFF, "left"),
    ch(button("power", 40, 40, "#8060C0", "?"), "btn", 470, 220, "powerBtn"),
    txt("groupName1", 340, 300, 120, 30, 18, 0xFFFFFF, "left"), ch("mc_group_holder", "mc", 470, 290, "groupPos1"),
    txt("groupName2", 540, 300, 120, 30, 18, 0xFFFFFF, "left"), ch("mc_group_holder", "mc", 670, 290, "groupPos2"),
    txt("leftNum", 560, 440, 80, 30, 22, 0xFFE0A0),
    ch("mc_action_panel", "mc", 340, 380, "actionPanel"),
    ch(button("play", 180, 60, "#30A060", "挑战"), "btn", 110, 460, "playBtn"),
    ch(button("reset", 140, 50, "#C08030", "重置"), "btn", 660, 430, "resetBtn"),
    ch(button("card", 120, 50, "#3070C0", "卡组"), "btn", 340, 480, "cardBtn"),
    ch(button("shop", 120, 50, "#9050C0", "商店"), "btn", 480, 480, "shopBtn"),
    ch(button("close", 60, 60, "#A03030", "X"), "btn", 840, 30, "closeBtn")]}

json.dump(d, open("content/swf/tower.json", "w"), ensure_ascii=False, indent=1)

# The award-card draw: three card backs of distinct colours, each the size of the face that turns up in
# its place (the 382 x 578 big card at 291/382: 291 x 440) and apart by more than that, so no face lies
# under a neighbouring back; the diamonds ("diomandTxt", so spelled), the tip, leave and recharge
# buttons below them, and "bgMC" holding a child that show empties.
g = {"linkage": {}, "img": {}, "shape": {}, "spr": {}, "btn": {}, "mc": {}}
GL = g["linkage"]; GI = g["img"]; GS = g["shape"]; GB = g["btn"]; GM = g["mc"]


def gbutton(name, w, h, color, label):
    GI["img_getcard_" + name] = img(w, h, color, label)
    GB["btn_getcard_" + name] = [ch("img_getcard_" + name, "img", 0, 0)]
    return "btn_getcard_" + name


GL["vux.game.view.card.GetCardView"] = "mc_getcard_main"
GS["shape_getcard_bg"] = [["rect", 0, 0, 960, 640, 0x203050, 1]]
for n, color in ((1, 0xC03030), (2, 0x30A040), (3, 0x3050D0)):
    GS["shape_back%d" % n] = [["roundRect", 0, 0, 291, 440, 16, 16, color, 1]]
    GM["mc_back%d" % n] = {"children": [ch("shape_back%d" % n, "shape", 0, 0)]}
GM["mc_getcard_bg"] = {"children": [ch("shape_getcard_bg", "shape", 0, 0)]}
GM["mc_getcard_main"] = {"children": [
    ch("mc_getcard_bg", "mc", 0, 0, "bgMC"),
    ch("mc_back1", "mc", 24, 66, "cardback1"), ch("mc_back2", "mc", 335, 66, "cardback2"),
    ch("mc_back3", "mc", 646, 66, "cardback3"),
    txt("tipsTxt", 180, 514, 600, 36, 22, 0xFFE080),
    txt("diomandTxt", 700, 18, 140, 32, 22, 0x80D0FF, "left"),
    ch(gbutton("recharge", 40, 40, "#30C060", "+"), "btn", 850, 14, "rechargeBtn"),
    ch(gbutton("complete", 180, 60, "#C08030", "离开"), "btn", 390, 566, "completeBtn")]}

json.dump(g, open("content/swf/getCard.json", "w"), ensure_ascii=False, indent=1)
