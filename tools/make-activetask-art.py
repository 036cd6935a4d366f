#!/usr/bin/env python3
"""Writes the activity panel art of the sample display-list libraries.

content/swf/activeTask.json:
- "vux.game.ui.dailyTask2.main" (960 x 640, dark green): "progressTxt", "closeBtn", "getBtn" (yellow),
  "taskBtn" (blue), "container" (the list's holder at y 170), "progressBar2" (the task bar: a grey track
  and "maskMC", green, 260 long at full), "progressBar" (the points bar at (150, 60): "progressBarMC"
  (a track and "maskMC", orange, 574 long at full), "barHead" (white marker), "pTxt" with "activeTxt",
  "bConMC" (the boxes' holder) and "tipMC" (a dark plate with "tipTxt")).
- "vux.game.ui.dailyTask2.item" (740 x 111): "taskNameTxt", "progressTxt", "awardTxt", "goBtn"
  (green, "前往"), "getBtn" (orange, "领取"), "completeMC" (a grey "已完成" plate), "lockMC" (a dark veil with
  "levelTxt") and "taskIconMC" (16 frames, one colour each).
- "vux.game.ui.dailyTask2.boxMain": "stateMC" (3 frames: opened grey, active gold, closed dark blue, each
  with the text "msg") and "boxContainer".
- "vux.game.ui.dailyTask2.box1" .. "box4": 2 frames (closed with its "boxMC" of 2 frames, opened).

Run from the repository root: python3 tools/make-activetask-art.py
"""
import json
from art_records import child, button, rect


def text(name, x, y, w, h, size, colour, value, align="left"):
    return [name, "text", x, y, 1, 1, 0, 0, 1, name, w, h, "fzltdhk", colour, size, align, False, False, value,
            None, None]


def frame_text(name, x, y, w, h, size, colour, value, index, align="center"):
    """A text record in a clip's frame (it carries its instance index)."""
    t = text(name, x, y, w, h, size, colour, value, align)
    return t[:10] + [index] + t[10:19] + [None]


def frame_rec(sym, kind, x, y, index, name=""):
    return [sym, kind, x, y, 1, 1, 0, 0, 1, name, index, None]


def frames(syms, kind="shape"):
    """A stopped clip showing one symbol per frame."""
    return {"frames": [[frame_rec(sym, kind, 0, 0, 0)] for sym in syms], "labels": [],
            "objCount": {sym: [kind, 1] for sym in syms}, "loop": False}


W = 0xFFFFFF
lib = {"linkage": {"vux.game.ui.dailyTask2.main": "mc_main",
                   "vux.game.ui.dailyTask2.item": "mc_item",
                   "vux.game.ui.dailyTask2.boxMain": "mc_boxmain"},
       "img": {}, "shape": {}, "spr": {}, "btn": {}, "mc": {}}
shape, mc = lib["shape"], lib["mc"]
for i in range(1, 5):
    lib["linkage"]["vux.game.ui.dailyTask2.box%d" % i] = "mc_box%d" % i



def worded(name, w, h, colour, word):
    """A button of a plain rounded plate with its word in the middle (as the done mark's): the picture
    itself carries no lettering."""
    shape["shape_btn_" + name] = rect(w, h, int(colour[1:], 16), 1, 8)
    lib["btn"]["btn_" + name] = [child("shape_btn_" + name, "shape", 0, 0, ""),
                                 text(name + "Label", 0, (h - 30) / 2, w, 30, 20, W, word, "center")]
    return "btn_" + name


close = button(lib, "close", 64, 64, "#a04040", "X")
get = worded("get", 140, 56, "#e0b020", "领取宝箱")
tasks = worded("task", 140, 56, "#3070d0", "悬赏任务")
go = worded("go", 110, 50, "#30a050", "前往")
claim = worded("claim", 110, 50, "#e08020", "领取")

# ---- the row
icons = [0xC04040, 0xC07040, 0xC0A040, 0xA0C040, 0x60C040, 0x40C070, 0x40C0A0, 0x40A0C0,
         0x4070C0, 0x4040C0, 0x7040C0, 0xA040C0, 0xC040A0, 0xC04070, 0x808080, 0xF0F040]
for i, colour in enumerate(icons):
    shape["shape_icon%d" % (i + 1)] = rect(80, 80, colour, 1, 10)
mc["mc_icon"] = frames(["shape_icon%d" % (i + 1) for i in range(16)])
shape["shape_row"] = rect(740, 111, 0x24463A, 1, 10)
shape["shape_done"] = rect(110, 50, 0x707070, 1, 8)
shape["shape_lock"] = rect(740, 111, 0x000000, 0.7, 10)
mc["mc_done"] = {"children": [child("shape_done", "shape", 0, 0, ""),
                              text("doneLabel", 0, 10, 110, 30, 20, W, "已完成", "center")]}
mc["mc_lock"] = {"children": [child("shape_lock", "shape", 0, 0, ""),
                              text("levelTxt", 560, 36, 160, 36, 24, 0xF0D060, "", "center")]}
mc["mc_item"] = {"children": [
    child("shape_row", "shape", 0, 0, "background"),
    child("mc_icon", "mc", 14, 15, "taskIconMC"),
    text("taskNameTxt", 110, 18, 360, 34, 24, W, ""),
    text("progressTxt", 110, 60, 160, 30, 20, 0xD0E0D0, ""),
    text("awardTxt", 300, 60, 120, 30, 20, 0xF0D060, ""),
    child(go, "btn", 600, 30, "goBtn"),
    child(claim, "btn", 600, 30, "getBtn"),
    child("mc_done", "mc", 600, 30, "completeMC"),
    child("mc_lock", "mc", 0, 0, "lockMC"),
]}

# ---- the boxes
states = [("open", 0x909090), ("active", 0xF0C020), ("closed", 0x203A70)]
for name, colour in states:
    shape["shape_state_" + name] = rect(120, 50, colour, 1, 8)
mc["mc_state"] = {"frames": [[frame_rec("shape_state_" + name, "shape", 0, 0, 0),
                              frame_text("msg", 0, 4, 120, 44, 14, W, "", 0)] for name, _ in states],
                  "labels": [], "objCount": {**{"shape_state_" + n: ["shape", 1] for n, _ in states}, "msg": ["text", 1]},
                  "loop": False}
mc["mc_boxholder"] = {"children": []}
mc["mc_boxmain"] = {"children": [child("mc_state", "mc", -60, 70, "stateMC"),
                                 child("mc_boxholder", "mc", 0, 0, "boxContainer")]}
box_colours = [0x40A0F0, 0x40D080, 0xF08040, 0xE040E0]
for i, colour in enumerate(box_colours):
    n = i + 1
    shape["shape_box%d_a" % n] = rect(60, 50, colour, 1, 6)
    shape["shape_box%d_b" % n] = rect(60, 50, colour, 0.6, 6)
    shape["shape_box%d_open" % n] = rect(60, 30, colour, 1, 6)
    mc["mc_boxanim%d" % n] = {"frames": [[frame_rec("shape_box%d_a" % n, "shape", 0, 0, 0)],
                                         [frame_rec("shape_box%d_b" % n, "shape", 0, 0, 0)]],
                              "labels": [], "objCount": {"shape_box%d_a" % n: ["shape", 1],
                                                         "shape_box%d_b" % n: ["shape", 1]}, "loop": True}
    mc["mc_box%d" % n] = {"frames": [[frame_rec("mc_boxanim%d" % n, "mc", -30, 0, 0, "boxMC")],
                                     [frame_rec("shape_box%d_open" % n, "shape", -30, 20, 0)]],
                          "labels": [], "objCount": {"mc_boxanim%d" % n: ["mc", 1], "shape_box%d_open" % n: ["shape", 1]},
                          "loop": False}

# ---- the panel
shape["shape_main"] = rect(960, 640, 0x14302A)
shape["shape_track"] = rect(574, 24, 0x303030, 1, 12)
shape["shape_fill"] = rect(574, 24, 0xF08020, 1, 12)
shape["shape_head"] = rect(8, 36, 0xFFFFFF)
shape["shape_tip"] = rect(200, 40, 0x101010, 0.9, 8)
shape["shape_track2"] = rect(260, 16, 0x303030, 1, 8)
shape["shape_fill2"] = rect(260, 16, 0x40C060, 1, 8)
mc["mc_fill"] = {"children": [child("shape_fill", "shape", 0, 0, "")]}
mc["mc_fill2"] = {"children": [child("shape_fill2", "shape", 0, 0, "")]}
mc["mc_barmc"] = {"children": [child("shape_track", "shape", 0, 0, "track"), child("mc_fill", "mc", 0, 0, "maskMC")]}
mc["mc_head"] = {"children": [child("shape_head", "shape", -4, -6, "")]}
mc["mc_ptxt"] = {"children": [text("activeTxt", -60, -40, 120, 30, 20, W, "", "center")]}
mc["mc_tip"] = {"children": [child("shape_tip", "shape", -100, -50, ""),
                             text("tipTxt", -100, -44, 200, 30, 18, W, "", "center")]}
mc["mc_bcon"] = {"children": []}
mc["mc_bar"] = {"children": [
    child("mc_barmc", "mc", 0, 0, "progressBarMC"),
    child("mc_head", "mc", 0, 0, "barHead"),
    child("mc_ptxt", "mc", 0, 0, "pTxt"),
    child("mc_bcon", "mc", 0, 0, "bConMC"),
    child("mc_tip", "mc", 0, 0, "tipMC"),
]}
mc["mc_bar2"] = {"children": [child("shape_track2", "shape", 0, 0, "track"), child("mc_fill2", "mc", 0, 0, "maskMC")]}
mc["mc_container"] = {"children": []}
mc["mc_main"] = {"children": [
    child("shape_main", "shape", 0, 0, "background"),
    child(close, "btn", 886, 10, "closeBtn"),
    child("mc_bar", "mc", 150, 60, "progressBar"),
    child("mc_bar2", "mc", 150, 140, "progressBar2"),
    text("progressTxt", 20, 132, 120, 30, 20, W, "", "right"),  # left of its bar: the boxes lie right of it
    child(get, "btn", 720, 40, "getBtn"),  # left of the close button, which stays free
    child(tasks, "btn", 780, 110, "taskBtn"),
    child("mc_container", "mc", 110, 175, "container"),
]}

with open("content/swf/activeTask.json", "w") as out:
    json.dump(lib, out, ensure_ascii=False, indent=1)
    out.write("\n")
