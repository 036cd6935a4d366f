#!/usr/bin/env python3
"""Writes the VIP screen's sample symbol library content/swf/vip.json: the screen "game.vip.main"
(backdrop panel, badge "vipMC" of 4 frames, golden frame "vipframe", head holder "avatar", time text
"leftTime", buttons "closeBtn", "briefBtn", "upgradeBtn" and "buyBtn"), its privilege row
"game.vip.item" (name "mName", value cells "value1" .. "value3" of 5 frames with a text "value" on
frames 3 to 5, picture slot "imgPos" of 3 frames, "buttonMC" holding "button" and "got"), the level
overview "game.vip.brief" ("closeBtn") and its row "game.vip.briefitem". Every part has its own
colour. Run from the checkout: python3 tools/make-vip-art.py"""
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
    tail = [10, 11, 12, 13, 14, 15, 16, 17, 18, 20] if child[1] == "text" else [11]
    return c[:10] + [idx] + [c[i] for i in tail]


def button(name, w, h, color, label):
    I["img_vip_" + name] = img(w, h, color, label)
    B["btn_vip_" + name] = [ch("img_vip_" + name, "img", 0, 0)]
    return "btn_vip_" + name


def frames_clip(name, frames, counts):
    M[name] = {"frames": frames, "labels": [], "objCount": counts, "loop": False}


# The screen.
L["game.vip.main"] = "mc_vip_main"
S["shape_vip_panel"] = [["roundRect", 0, 0, 880, 600, 30, 30, 0x2B1F3A, 0.97]]
# The screen dims the whole stage: the home under it is out of sight and out of reach.
S["shape_vip_dim"] = [["rect", 0, 0, 960, 640, 0x000000, 0.75]]
S["shape_vip_head_bg"] = [["rect", 0, 0, 100, 100, 0x404858, 1]]
S["shape_vip_goldframe"] = [["rect", 0, 0, 120, 8, 0xF0C020, 1], ["rect", 0, 112, 120, 8, 0xF0C020, 1],
                            ["rect", 0, 0, 8, 120, 0xF0C020, 1], ["rect", 112, 0, 8, 120, 0xF0C020, 1]]
BADGES = [(0x606060, "VIP -"), (0xB06A30, "VIP 1"), (0xA8B8C8, "VIP 2"), (0xE8B020, "VIP 3")]
for f, (color, label) in enumerate(BADGES):
    I["img_vip_badge%d" % f] = img(150, 60, "#%06x" % color, label)
frames_clip("mc_vip_badge", [[frec(ch("img_vip_badge%d" % f, "img", 0, 0), 0)] for f in range(4)],
            {"img_vip_badge%d" % f: ["img", 1] for f in range(4)})
M["mc_vip_empty"] = {"children": []}
M["mc_vip_goldframe"] = {"children": [ch("shape_vip_goldframe", "shape", 0, 0)]}
M["mc_vip_main"] = {"children": [
    ch("shape_vip_dim", "shape", 0, 0), ch("shape_vip_panel", "shape", 40, 20), ch("shape_vip_head_bg", "shape", 80, 60),
    ch("mc_vip_empty", "mc", 80, 60, "avatar"), ch("mc_vip_goldframe", "mc", 70, 50, "vipframe"),
    ch("mc_vip_badge", "mc", 220, 60, "vipMC"), txt("leftTime", 220, 140, 220, 40, 26, 0x80E0A0, "left", "--"),
    ch(button("close", 60, 60, "#A03030", "X"), "btn", 850, 30, "closeBtn"),
    ch(button("brief", 160, 56, "#3070C0", "特权一览"), "btn", 660, 150, "briefBtn"),
    ch(button("upgrade", 160, 56, "#C08020", "升级VIP"), "btn", 660, 70, "upgradeBtn"),
    ch(button("buy", 160, 56, "#30A060", "购买VIP"), "btn", 660, 70, "buyBtn")]}

# A value cell: 1 empty (or no), 2 yes, 3 to 5 text frames.
S["shape_vip_cell_empty"] = [["rect", 0, 0, 120, 48, 0x303030, 0.6]]
S["shape_vip_cell_yes"] = [["rect", 0, 0, 120, 48, 0x303030, 0.6], ["circle", 60, 24, 16, 0x30D060, 1]]
CELL_COLOURS = {3: 0x2060A0, 4: 0x20A080, 5: 0x705090}
for f, color in CELL_COLOURS.items():
    S["shape_vip_cell%d" % f] = [["rect", 0, 0, 120, 48, color, 1]]
cell_frames = [[frec(ch("shape_vip_cell_empty", "shape", 0, 0), 0)], [frec(ch("shape_vip_cell_yes", "shape", 0, 0), 0)]]
for f in (3, 4, 5):
    cell_frames.append([frec(ch("shape_vip_cell%d" % f, "shape", 0, 0), 0),
                        frec(txt("value", 0, 10, 120, 30, 20, 0xFFFFFF, "center", ""), 0)])
counts = {"shape_vip_cell_empty": ["shape", 1], "shape_vip_cell_yes": ["shape", 1]}
counts.update({"shape_vip_cell%d" % f: ["shape", 1] for f in (3, 4, 5)})
counts["value"] = ["text", 1]
frames_clip("mc_vip_cell", cell_frames, counts)

# The picture slot: 1 nothing, 2 diamond, 3 energy.
I["img_vip_icon_diamond"] = img(60, 60, "#40C0F0", "钻")
I["img_vip_icon_energy"] = img(60, 60, "#F0D040", "力")
S["shape_vip_slot"] = [["rect", 0, 0, 4, 4, 0x000000, 0]]
frames_clip("mc_vip_slot", [[frec(ch("shape_vip_slot", "shape", 0, 0), 0)],
                            [frec(ch("img_vip_icon_diamond", "img", 5, 4), 0)],
                            [frec(ch("img_vip_icon_energy", "img", 5, 4), 0)]],
            {"shape_vip_slot": ["shape", 1], "img_vip_icon_diamond": ["img", 1], "img_vip_icon_energy": ["img", 1]})

I["img_vip_got"] = img(100, 44, "#808080", "已领取")
M["mc_vip_buttons"] = {"children": [ch(button("receive", 100, 44, "#E06020", "领取"), "btn", 0, 0, "button"),
                                    ch("img_vip_got", "img", 0, 0, "got")]}

L["game.vip.item"] = "mc_vip_item"
# The rows are dark enough for the card row's blue name as for the white ones.
S["shape_vip_row"] = [["rect", 0, 0, 812, 64, 0x1A1420, 1]]
M["mc_vip_item"] = {"children": [
    ch("shape_vip_row", "shape", 0, 0), ch("mc_vip_slot", "mc", 0, 0, "imgPos"),
    txt("mName", 80, 18, 200, 30, 20, 0xFFFFFF, "left", ""),
    ch("mc_vip_cell", "mc", 300, 8, "value1"), ch("mc_vip_cell", "mc", 440, 8, "value2"),
    ch("mc_vip_cell", "mc", 580, 8, "value3"), ch("mc_vip_buttons", "mc", 706, 10, "buttonMC")]}

# The level overview and its row.
L["game.vip.brief"] = "mc_vip_brief"
L["game.vip.briefitem"] = "mc_vip_briefitem"
S["shape_vip_brief_panel"] = [["roundRect", 0, 0, 880, 560, 30, 30, 0x1F2E3A, 0.98]]
S["shape_vip_brief_row"] = [["rect", 0, 0, 812, 64, 0x101C24, 1]]
M["mc_vip_brief"] = {"children": [
    ch("shape_vip_brief_panel", "shape", 40, 60), txt("title", 300, 100, 360, 40, 28, 0xF0D080, "center", "VIP特权"),
    ch(button("brief_close", 60, 60, "#B04040", "X"), "btn", 850, 70, "closeBtn")]}
M["mc_vip_briefitem"] = {"children": [
    ch("shape_vip_brief_row", "shape", 0, 0), txt("mName", 10, 18, 260, 30, 20, 0xFFFFFF, "left", ""),
    ch("mc_vip_cell", "mc", 300, 8, "value1"), ch("mc_vip_cell", "mc", 440, 8, "value2"),
    ch("mc_vip_cell", "mc", 580, 8, "value3")]}

with open("content/swf/vip.json", "w") as out:
    json.dump(d, out, ensure_ascii=False, indent=1)
    out.write("\n")
