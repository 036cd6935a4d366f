#!/usr/bin/env python3
"""Writes the special events' sample symbol library content/swf/specialEvent.json: the screen frame
"vux.game.specialEvtt.main" ("closeBtn", "resetBtn", "ruleBtn", "leftBtn", "rightBtn", "noCDTxt", the
countdown "hourTxt", "minutTxt", "secondTxt" with the separators "s1" and "s2", and the strip holder
"memList"), the rules panel "vux.game.specialEvt.rule" ("ruleTxt", "okBtn") and the strip row
"vux.game.specialEvt.item" ("lvTxt", "smType"). Run from the checkout."""
import json


def img(w, h, c, label): return {"width": w, "height": h, "color": c, "label": label}
def ch(sym, kind, x, y, name="", sx=1, sy=1): return [sym, kind, x, y, sx, sy, 0, 0, 1, name, None, None]
def txt(name, x, y, w, h, size=20, color=0xFFFFFF, align="center", text=""):
    return [name, "text", x, y, 1, 1, 0, 0, 1, name, w, h, "fzltdhk", color, size, align, False, False, text, None, None]


d = {"linkage": {}, "img": {}, "shape": {}, "spr": {}, "btn": {}, "mc": {}}
L = d["linkage"]; I = d["img"]; S = d["shape"]; B = d["btn"]; M = d["mc"]


def button(name, w, h, color, label):
    I["img_evt_" + name] = img(w, h, color, label)
    B["btn_evt_" + name] = [ch("img_evt_" + name, "img", 0, 0)]
    return "btn_evt_" + name


def rect(name, w, h, color, alpha=1):
    S[name] = [["rect", 0, 0, w, h, color, alpha]]
    return name


# The frame: nothing over the card list's area (97, 48, 784 x 472) but the arrows at its sides.
L["vux.game.specialEvtt.main"] = "mc_evt_main"
M["mc_evt_memlist"] = {"children": [ch(rect("shape_evt_strip", 910, 114, 0x101828, 0.8), "shape", 0, 0)]}
M["mc_evt_main"] = {"children": [
    ch(rect("shape_evt_frame_top", 960, 40, 0x1A2238, 0.9), "shape", 0, 0),
    ch(button("close", 60, 40, "#A03030", "X"), "btn", 896, 2, "closeBtn"),
    ch(button("left", 60, 100, "#3070C0", "<"), "btn", 24, 230, "leftBtn"),
    ch(button("right", 60, 100, "#3070C0", ">"), "btn", 886, 230, "rightBtn"),
    ch(button("rule", 80, 34, "#608030", "规则"), "btn", 10, 3, "ruleBtn"),
    txt("noCDTxt", 520, 6, 160, 28, 18, 0x80FF80, "left", "无冷却"),
    txt("hourTxt", 560, 6, 40, 28, 20, 0xFFE080),
    txt("s1", 600, 6, 14, 28, 20, 0xFFE080, "center", ":"),
    txt("minutTxt", 614, 6, 40, 28, 20, 0xFFE080),
    txt("s2", 654, 6, 14, 28, 20, 0xFFE080, "center", ":"),
    txt("secondTxt", 668, 6, 40, 28, 20, 0xFFE080),
    ch(button("reset", 120, 34, "#C08030", "重置冷却"), "btn", 720, 3, "resetBtn"),
    ch("mc_evt_memlist", "mc", 25, 522, "memList"),
]}
L["vux.game.specialEvt.rule"] = "mc_evt_rule"
M["mc_evt_rule"] = {"children": [
    ch(rect("shape_evt_rule", 560, 360, 0xF0E8D0, 0.97), "shape", 200, 140),
    txt("ruleTxt", 220, 160, 520, 260, 18, 0x302010, "left",
        "击败事件首领可获得奖励。每次战斗后需等待冷却，可花费晶钻立即重置。"),
    ch(button("ok", 120, 44, "#30A060", "确定"), "btn", 420, 440, "okBtn"),
]}
L["vux.game.specialEvt.item"] = "mc_evt_item"
M["mc_evt_smtype"] = {"children": [ch(rect("shape_evt_smtype", 24, 24, 0xE040E0), "shape", 0, 0)]}
M["mc_evt_item"] = {"children": [
    ch(rect("shape_evt_item", 112, 104, 0x2A3450), "shape", 0, 0),
    txt("lvTxt", 14.5, 78, 97, 24, 16, 0xFFFFFF),
    ch("mc_evt_smtype", "mc", 84, 4, "smType"),
]}

json.dump(d, open("content/swf/specialEvent.json", "w"), ensure_ascii=False, indent=1)
