#!/usr/bin/env python3
"""Writes the battle's sample art sources: content/art/battle_gate.json and content/art/battle_normal.json.

battle_gate: the versus gate "mc_gateopen" (52 frames: two doors close from frame 0 to 28, stay shut
on 28 and open again up to 50), the end clips "mc_gatewin" and "mc_gatefail" (121 frames, 0 to 120: the
tutorial gates stop at 90, the prologue's at 120), the life tip "mc_lifeTip", the cross-server marker
"spr_kuafu" and the stamps "img_passed" / "img_notpassed". Every child the gates read is named.
battle_normal: the digits "img_num_0" .. "img_num_9", each its own colour, and the table overlay
"spr_battle_normal" with its nine buttons (other tools add the rest of battle_normal.json; this tool keeps it).

Run from the repository root: python3 tools/make-battle-art.py
"""
import json
import os
from art_records import child

W, H = 960, 640
DIGIT_COLOURS = ["#e04040", "#e08040", "#e0d040", "#80e040", "#40e080",
                 "#40e0e0", "#4080e0", "#8040e0", "#e040c0", "#f0f0f0"]


def img(w, h, colour, label, alpha=1):
    return {"width": w, "height": h, "color": colour, "alpha": alpha, "label": label}


def text(name, x, y, w, h, size, colour, value, align="center"):
    return [name, "text", x, y, 1, 1, 0, 0, 1, name, w, h, "Verdana", colour, size, align, False, True, value,
            None, None]


def frame_rec(sym, kind, x, y, name, index=0, alpha=1, scale=1):
    return [sym, kind, x, y, scale, scale, 0, 0, alpha, name, index, None]


def clip(frames, objects, loop=False):
    return {"frames": frames, "labels": [], "objCount": objects, "loop": loop}


def door_x(f):
    """How far each door is shut: 0 open .. 1 shut (frames 0..28 close, 28 holds, 28..50 open)."""
    if f <= 28:
        return f / 28
    if f <= 50:
        return 1 - (f - 28) / 22
    return 0


gate = {"img": {}, "s9": {}, "shapeImg": {}, "spr": {}, "mc": {}}
g = gate["img"]
g["img_door_left"] = img(480, 640, "#7a3b12", "")
g["img_door_right"] = img(480, 640, "#12507a", "")
g["img_panel_bg"] = img(300, 120, "#303848", "")
g["img_vip"] = img(40, 20, "#e0b030", "VIP")
g["img_scoreTip"] = img(40, 20, "#40a0e0", "S")
g["img_levelTip"] = img(40, 20, "#a0a0a0", "Lv")
g["img_male"] = img(24, 24, "#4060e0", "M")
g["img_female"] = img(24, 24, "#e060a0", "F")
g["img_bar_male"] = img(300, 6, "#4060e0", "")
g["img_bar_female"] = img(300, 6, "#e060a0", "")
g["img_badge"] = img(40, 40, "#b07040", "B")
g["img_tip_bg"] = img(600, 40, "#202020", "")
g["img_kuafu"] = img(120, 40, "#c02020", "KUAFU")
# The atlas is 512 pixels wide: full-screen backgrounds are drawn at a quarter and scaled up.
g["img_win_bg"] = img(W // 4, H // 4, "#d0a020", "")
g["img_fail_bg"] = img(W // 4, H // 4, "#404040", "")
g["img_win_banner"] = img(400, 100, "#fff0a0", "WIN")
g["img_fail_banner"] = img(400, 100, "#a0a0a0", "FAIL")
g["img_firstTip"] = img(160, 40, "#20a040", "FIRST")
g["img_escapeTip"] = img(160, 40, "#a02020", "ESCAPE")
g["img_passed"] = img(200, 50, "#20c020", "PASSED")
g["img_notpassed"] = img(200, 50, "#c02020", "NOT PASSED")

gate["mc"]["mc_vip"] = clip([[frame_rec("img_vip", "img", 0, 0, "", alpha=0.4 + 0.3 * i)] for i in range(3)],
                            {"img_vip": ["img", 1]})
gate["mc"]["mc_badge"] = clip([[frame_rec("img_badge", "img", 0, 0, "", alpha=0.3 + 0.04 * i)] for i in range(15)],
                              {"img_badge": ["img", 1]})
gate["spr"]["spr_headpos"] = []
gate["spr"]["spr_playerPanel"] = [
    child("img_panel_bg", "img", 0, 0, "bg"),
    text("nameText", 70, 8, 220, 24, 18, 0xFFFFFF, "name", "left"),
    text("titleText", 70, 34, 220, 20, 14, 0xE0E0A0, "title", "left"),
    # The head picture shows at the holder's scale, a half: the heads (118 x 118, a few 97 x 97) stay left
    # of the name, the title and the level at x 70.
    child("spr_headpos", "spr", 8, 8, "headpic_position", scale=0.5),
    child("mc_vip", "mc", 8, 70, "vipMC"),
    child("img_scoreTip", "img", 70, 60, "scoreTip"),
    child("img_levelTip", "img", 70, 60, "levelTip"),
    text("scoreText", 115, 60, 100, 20, 14, 0xFFFFFF, "0", "left"),
    child("img_male", "img", 260, 60, "img_male"),
    child("img_female", "img", 260, 60, "img_female"),
    child("img_bar_male", "img", 0, 110, "bar_male"),
    child("img_bar_female", "img", 0, 110, "bar_female"),
    child("mc_badge", "mc", 220, 60, "ladderBadge"),
]
gate["spr"]["spr_tip"] = [child("img_tip_bg", "img", 0, 0, "bg"),
                          text("gateTipText", 0, 0, 600, 40, 16, 0xFFFFFF, "", "center")]
gate["spr"]["spr_loading"] = [text("loading", 0, 0, 200, 30, 18, 0xFFFFFF, "载入中……", "center")]
gate["spr"]["spr_kuafu"] = [child("img_kuafu", "img", 420, 20, "kuafu")]
gate["spr"]["spr_bigLife"] = [text("numText", 0, 0, 300, 130, 120, 0xFFFFFF, "0", "center")]
gate["spr"]["spr_lifeTip"] = [child("img_firstTip", "img", 0, 0, "firstTip"),
                              child("img_escapeTip", "img", 0, 0, "escapeTip")]

objects = {"img_door_left": ["img", 1], "img_door_right": ["img", 1], "spr_playerPanel": ["spr", 2],
           "spr_tip": ["spr", 1], "spr_loading": ["spr", 1]}
frames = []
for f in range(52):
    shut = door_x(f)
    frames.append([
        frame_rec("img_door_left", "img", -480 + 480 * shut, 0, "doorLeft"),
        frame_rec("img_door_right", "img", W - 480 * shut, 0, "doorRight"),
        frame_rec("spr_playerPanel", "spr", 40, 80, "myPanel", 0, alpha=shut),
        frame_rec("spr_playerPanel", "spr", 620, 80, "oppoPanel", 1, alpha=shut),
        frame_rec("spr_tip", "spr", 180, 560, "tipSprite", alpha=shut),
        frame_rec("spr_loading", "spr", 380, 500, "loading", alpha=shut),
    ])
gate["mc"]["mc_gateopen"] = clip(frames, objects)

for name, bg, banner in (("mc_gatewin", "img_win_bg", "img_win_banner"),
                         ("mc_gatefail", "img_fail_bg", "img_fail_banner")):
    frames = []
    for f in range(121):
        grow = min(1, f / 12)
        frames.append([
            frame_rec(bg, "img", 0, 0, "bg", alpha=grow, scale=4),
            frame_rec(banner, "img", 280, 20, "banner"),
            frame_rec("spr_playerPanel", "spr", 40, 180, "myPanel", 0),
            frame_rec("spr_playerPanel", "spr", 620, 180, "oppoPanel", 1),
            frame_rec("spr_bigLife", "spr", 40, 320, "myBigLife", 0),
            frame_rec("spr_bigLife", "spr", 620, 320, "oppoBigLife", 1),
        ])
    gate["mc"][name] = clip(frames, {bg: ["img", 1], banner: ["img", 1], "spr_playerPanel": ["spr", 2],
                                     "spr_bigLife": ["spr", 2]})
gate["mc"]["mc_lifeTip"] = clip([[frame_rec("spr_lifeTip", "spr", 0, 0, "lifeTipSpr")] for _ in range(10)],
                                {"spr_lifeTip": ["spr", 1]})

normal = {"img": {}, "s9": {}, "shapeImg": {}, "spr": {}, "mc": {}}
for d, colour in enumerate(DIGIT_COLOURS):
    normal["img"]["img_num_%d" % d] = img(80, 120, colour, "")

# The overlay sprite "spr_battle_normal": nine buttons, each its own colour and label.
normal["btn"] = {}
OVERLAY_BUTTONS = [  # name, colour, label, x, y
    ("entrustButton", "#2f8f4f", "ENTRUST", 860, 600),
    ("cancelEntrustButton", "#8f2f2f", "CANCEL", 860, 600),
    ("escapeButton", "#a06020", "ESCAPE", 860, 10),
    ("skipButton", "#6020a0", "SKIP", 860, 10),
    ("settingButton", "#406080", "SET", 760, 10),
    ("ruleButton", "#808040", "RULE", 660, 10),
    ("speedButton1", "#3070c0", "x1", 20, 10),
    ("speedButton1_5", "#30a0c0", "x1.5", 20, 10),
    ("speedButton2", "#30c090", "x2", 20, 10),
]
overlay = []
for name, colour, label, x, y in OVERLAY_BUTTONS:
    normal["img"]["img_" + name] = img(90, 40, colour, label)
    normal["btn"]["btn_" + name] = [child("img_" + name, "img", 0, 0, "")]
    overlay.append(child("btn_" + name, "btn", x, y, name))
normal["spr"]["spr_battle_normal"] = overlay

# battle_normal.json also holds what the movie and table tools add to it: this tool's entries are put
# over the file's in place and the others kept, so that it can run again alone, in any order with them.
for path, lib in (("content/art/battle_gate.json", gate), ("content/art/battle_normal.json", normal)):
    if os.path.exists(path):
        with open(path) as f:
            kept = json.load(f)
        for kind, table in lib.items():
            kept.setdefault(kind, {}).update(table)
        lib = kept
    with open(path, "w") as out:
        json.dump(lib, out, ensure_ascii=False, indent=None, separators=(",", ":"))
        out.write("\n")
