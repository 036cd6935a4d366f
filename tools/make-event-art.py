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
    # The level (white) or the ended mark (red) on a black plate: both read on it.
    ch(rect("shape_evt_lvplate", 97, 24, 0x000000, 0.9), "shape", 14.5, 78),
    txt("lvTxt", 14.5, 78, 97, 24, 16, 0xFFFFFF),
    ch("mc_evt_smtype", "mc", 84, 4, "smType"),
]}

json.dump(d, open("content/swf/specialEvent.json", "w"), ensure_ascii=False, indent=1)


# The GPU art library of the event cards, content/art/specialEvent_starling.json: "spr_main" (784 x 472)
# with every part of a card; the end picture, the killer mark, the element mark, the no-card picture and
# the four slots in distinct colours.
def gpu_art():
    from art_records import button, child, pic

    def gtext(name, x, y, w, h, size, colour, value="", align="left"):
        return ["text_" + name, "text", x, y, 1, 1, 0, 0, 1, name, w, h, "fzltdhk", colour, size, align, False, False,
                value, None, None]

    lib = {"img": {}, "s9": {}, "shapeImg": {}, "spr": {}, "mc": {}, "btn": {}}
    img = lib["img"]
    img["img_evt_card_bg"] = pic(784, 472, "#202a44", "")
    img["img_evt_over"] = pic(200, 60, "#8a1010", "已结束")
    img["img_evt_killer"] = pic(40, 40, "#e0c020", "K")
    img["img_evt_type"] = pic(40, 40, "#30c0c0", "T")
    img["img_evt_nocard"] = pic(560, 140, "#404a60", "尚无卡牌")
    for i, colour in enumerate(("#a04040", "#40a040", "#4040a0", "#a0a040"), start=1):
        # A slot no helper fills yet says so: an empty seat, not a blank box.
        img["img_evt_slot%d" % i] = pic(132, 140, colour, "空位")
        lib["spr"]["spr_evt_slot%d" % i] = [child("img_evt_slot%d" % i, "img", 0, 0, "")]
    img["img_evt_creator_bg"] = pic(97, 97, "#304060", "")
    lib["spr"]["spr_evt_creator"] = [child("img_evt_creator_bg", "img", 0, 0, "")]
    parts = [
        child("img_evt_card_bg", "img", 0, 0, "bg"),
        gtext("evtNameLvtxt", 20, 12, 400, 32, 24, 0xFFE080),
        child("img_evt_type", "img", 430, 10, "img_type"),
        gtext("hourTxt", 520, 14, 40, 28, 20, 0xFFFFFF, "", "center"),
        gtext("s1", 560, 14, 12, 28, 20, 0xFFFFFF, ":", "center"),
        gtext("minutTxt", 572, 14, 40, 28, 20, 0xFFFFFF, "", "center"),
        gtext("s2", 612, 14, 12, 28, 20, 0xFFFFFF, ":", "center"),
        gtext("secondTxt", 624, 14, 40, 28, 20, 0xFFFFFF, "", "center"),
        gtext("evtExpiredTipTxt", 670, 14, 100, 28, 18, 0xC0C0C0),
        child("img_evt_over", "img", 560, 6, "overImg"),
        # The screen's boss picture (300 x 420, standing on y = 508 of the frame, whose card list starts at
        # 97, 48) covers the card's left part, x < 203 below y = 40: only the name line reaches into it.
        child("spr_evt_creator", "spr", 214, 60, "creaorPos"),
        gtext("creatorNameTxt", 214, 160, 110, 28, 16, 0xFFFFFF),
        gtext("bosshpTxt0", 330, 70, 120, 32, 26, 0xFFFFFF),
        gtext("bosshpTxt", 450, 70, 160, 32, 26, 0xFFFFFF),
        child("img_evt_killer", "img", 330, 110, "img_killer"),
        gtext("bosskillerTxt", 380, 116, 220, 28, 18, 0xFF8080),
        gtext("bufTxt", 330, 150, 300, 28, 18, 0x80FF80),
        child("img_evt_nocard", "img", 214, 250, "noCardImg"),
    ]
    for i in range(1, 5):
        x = 214 + (i - 1) * 140
        parts.append(child("spr_evt_slot%d" % i, "spr", x, 250, "slot%d" % i))
        parts.append(gtext("cardOwner%dTxt" % i, x, 394, 132, 24, 16, 0xFFFFFF, "", "center"))
        parts.append(child(button(lib, "evt_owner%d" % i, 132, 30, "#506080", "资料"), "btn", x, 420, "ownerInfoBtn%d" % i))
    parts += [
        child(button(lib, "evt_drama", 100, 44, "#805090", "剧情"), "btn", 650, 70, "dramaBtn"),
        child(button(lib, "evt_cardgroup", 100, 44, "#508090", "卡组"), "btn", 650, 130, "cardgroup"),
        child(button(lib, "evt_join", 140, 56, "#c06020", "战斗"), "btn", 640, 188, "joinBtn"),
    ]
    lib["spr"]["spr_main"] = parts
    with open("content/art/specialEvent_starling.json", "w") as out:
        json.dump(lib, out, ensure_ascii=False, indent=1)
        out.write("\n")


gpu_art()


# The pictures of the event screen: the background, the bosses' big pictures and their card heads.
def pictures():
    import os
    files = {
        "specialEvtbg": {"width": 960, "height": 640, "color": "#182440", "label": "", "art": "scene"},
        "event/9001": {"width": 300, "height": 420, "color": "#c04020", "label": "", "art": "figure"},
        "event/9002": {"width": 300, "height": 420, "color": "#402080", "label": "", "art": "figure"},
        "card_head_9001_1": {"width": 97, "height": 97, "color": "#e06030", "label": "", "art": "figure"},
        "card_head_9002_1": {"width": 97, "height": 97, "color": "#6040c0", "label": "", "art": "figure"},
        "card_head_8000_1": {"width": 97, "height": 97, "color": "#707070", "label": "", "art": "figure"},
    }
    for name, desc in files.items():
        path = os.path.join("content/media", name + ".json")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as out:
            json.dump(dict(desc, format="png"), out)


pictures()


# The completion award's GPU art library, content/art/specialEvent_cmp.json: the clip "mc_main" of four
# visibly different frames (a growing gold burst over a dark band), played once.
def completion_art():
    from art_records import pic

    lib = {"img": {}, "s9": {}, "shapeImg": {}, "spr": {}, "mc": {}, "btn": {}}
    colours = ("#402000", "#a06000", "#e0b020", "#fff080")
    frames = []
    for i, colour in enumerate(colours):
        lib["img"]["img_cmp_%d" % i] = pic(240 + 160 * i, 120 + 60 * i, colour, "完成" if i == 3 else "")
        frames.append([["img_cmp_%d" % i, "img", 480 - (120 + 80 * i), 320 - (60 + 30 * i), 1, 1, 0, 0, 1, "", 0, None]])
    lib["mc"]["mc_main"] = {"frames": frames, "labels": [], "objCount": {"img_cmp_%d" % i: ["img", 1] for i in range(4)},
                            "loop": False}
    with open("content/art/specialEvent_cmp.json", "w") as out:
        json.dump(lib, out, ensure_ascii=False, indent=1)
        out.write("\n")


completion_art()
