#!/usr/bin/env python3
"""Writes the bounty task art of the sample display-list libraries.

content/swf/task.json:
- "vux.game.ui.task.mainView" (960 x 640, dark blue): "taskItem0"-"2" (rows, see below, at y 110),
  "closeBtn", "noTaskMC" (a grey "暂无任务" plate).
- "vux.game.ui.task.newTaskView" (960 x 640, transparent over a darker band): "taskItem0"-"2".
- "vux.game.ui.task.completeTaskView" (centred plate 480 x 300, purple): "taskNameTxt" and "moneyMC".
- A row (302 x 420, teal): "bg2MC" (picture holder 285 x 158), "taskNameTxt", "starMC" (5 frames: red,
  orange, yellow, green, blue), "descTxt1", "desc2Txt", "progressTxt", "moneyMC", "cardMC" (violet
  card), the countdown "leftTimeTxtH", "leftTimeTxtM", "leftTimeTxtS" with the labels "leftTimeLable",
  "leftTimeLabel1", "leftTimelabel2", "resetBtn" (orange) and "newTaskFlag" (red "NEW").
- A money clip: "moneyMC" (3 frames: coin gold, diamond cyan, ldticket pink) and "moneyTxt".

content/media/task/taskhead1.json .. taskhead5.json: the task pictures (285 x 158, distinct colours).

Run from the repository root: python3 tools/make-task-art.py
"""
import json
import os
from art_records import pic, child, button, rect


def text(name, x, y, w, h, size, colour, value, align="left"):
    return [name, "text", x, y, 1, 1, 0, 0, 1, name, w, h, "fzltdhk", colour, size, align, False, False, value,
            None, None]


def frames(syms, kind="shape"):
    """A stopped clip showing one symbol per frame."""
    return {"frames": [[[sym, kind, 0, 0, 1, 1, 0, 0, 1, "", 0, None]] for sym in syms], "labels": [],
            "objCount": {sym: [kind, 1] for sym in syms}, "loop": False}


W = 0xFFFFFF
lib = {"linkage": {"vux.game.ui.task.mainView": "mc_main",
                   "vux.game.ui.task.newTaskView": "mc_new",
                   "vux.game.ui.task.completeTaskView": "mc_complete"},
       "img": {}, "shape": {}, "spr": {}, "btn": {}, "mc": {}}
shape, mc = lib["shape"], lib["mc"]

close = button(lib, "close", 64, 64, "#a04040", "X")
reset = button(lib, "reset", 120, 44, "#e08020", "重置")

# ---- the money clip
money = [("coin", 0xF0C020), ("diamond", 0x30D0F0), ("ldticket", 0xF070B0)]
for kind, colour in money:
    shape["shape_money_" + kind] = rect(36, 36, colour, 1, 8)
mc["mc_moneykind"] = frames(["shape_money_" + k for k, _ in money])
mc["mc_money"] = {"children": [child("mc_moneykind", "mc", 0, 0, "moneyMC"),
                               text("moneyTxt", 42, 4, 100, 30, 22, W, "")]}

# ---- the row
stars = [0xE03030, 0xF08020, 0xF0E020, 0x30C050, 0x3070F0]
for i, colour in enumerate(stars):
    shape["shape_star%d" % (i + 1)] = rect(30 * (i + 1), 24, colour, 1, 4)
mc["mc_stars"] = frames(["shape_star%d" % (i + 1) for i in range(5)])
shape["shape_row"] = rect(302, 420, 0x1F6F6A, 1, 12)
shape["shape_holder"] = rect(285, 158, 0x103836)
shape["shape_card"] = rect(60, 80, 0x8040E0, 1, 6)
shape["shape_new"] = rect(70, 30, 0xE02020, 1, 6)
mc["mc_holder"] = {"children": [child("shape_holder", "shape", 0, 0, "")]}
mc["mc_card"] = {"children": [child("shape_card", "shape", 0, 0, "")]}
mc["mc_newflag"] = {"children": [child("shape_new", "shape", 0, 0, ""), text("newLabel", 0, 2, 70, 28, 20, W, "NEW",
                                                                              "center")]}
mc["mc_row"] = {"children": [
    child("shape_row", "shape", 0, 0, "background"),
    child("mc_holder", "mc", 8, 8, "bg2MC"),
    text("taskNameTxt", 10, 172, 282, 34, 24, W, ""),
    child("mc_stars", "mc", 10, 208, "starMC"),
    text("descTxt1", 10, 238, 282, 60, 18, 0xE0E0E0, ""),
    text("desc2Txt", 10, 300, 282, 28, 18, 0xC0C0A0, ""),
    text("progressTxt", 200, 208, 92, 28, 20, 0xF0F0A0, ""),
    child("mc_money", "mc", 10, 332, "moneyMC"),
    child("mc_card", "mc", 10, 332, "cardMC"),
    text("leftTimeTxtH", 150, 336, 36, 28, 20, W, ""),
    text("leftTimeLable", 186, 336, 12, 28, 20, W, ":"),
    text("leftTimeTxtM", 198, 336, 36, 28, 20, W, ""),
    text("leftTimeLabel1", 234, 336, 12, 28, 20, W, ":"),
    text("leftTimeTxtS", 246, 336, 36, 28, 20, W, ""),
    text("leftTimelabel2", 150, 310, 140, 24, 16, 0xC0C0C0, "剩余时间"),
    child(reset, "btn", 172, 370, "resetBtn"),
    child("mc_newflag", "mc", 226, 4, "newTaskFlag"),
]}

# ---- the screen
shape["shape_main"] = rect(960, 640, 0x182838)
shape["shape_notask"] = rect(300, 80, 0x505860, 1, 10)
mc["mc_notask"] = {"children": [child("shape_notask", "shape", 0, 0, ""),
                                text("noTaskLabel", 0, 22, 300, 40, 26, 0xD0D0D0, "暂无任务", "center")]}
mc["mc_main"] = {"children": [
    child("shape_main", "shape", 0, 0, "background"),
    text("titleTxt", 20, 20, 300, 44, 30, W, "悬赏任务"),
    child(close, "btn", 880, 16, "closeBtn"),
    child("mc_notask", "mc", 330, 280, "noTaskMC"),
] + [child("mc_row", "mc", 0, 110, "taskItem%d" % i) for i in range(3)]}

# ---- the new-task dialog
shape["shape_newback"] = rect(960, 640, 0x000000, 0.01)
shape["shape_newband"] = rect(960, 480, 0x101820, 0.85)
mc["mc_new"] = {"children": [
    child("shape_newback", "shape", 0, 0, "background"),
    child("shape_newband", "shape", 0, 90, "band"),
] + [child("mc_row", "mc", 0, 110, "taskItem%d" % i) for i in range(3)]}

# ---- the completion dialog
shape["shape_complete"] = rect(480, 300, 0x6030A0, 1, 16)
mc["mc_complete"] = {"children": [
    child("shape_complete", "shape", 240, 170, "background"),
    text("titleLabel", 240, 190, 480, 40, 28, W, "任务完成", "center"),
    text("taskNameTxt", 260, 250, 440, 40, 26, 0xF0F0A0, "", "center"),
    child("mc_money", "mc", 420, 320, "moneyMC"),
]}

with open("content/swf/task.json", "w") as out:
    json.dump(lib, out, ensure_ascii=False, indent=1)
    out.write("\n")

os.makedirs("content/media/task", exist_ok=True)
for i, colour in enumerate(["#c04040", "#40a040", "#4060c0", "#c0a030", "#a040c0"]):
    with open("content/media/task/taskhead%d.json" % (i + 1), "w") as out:
        json.dump(dict(pic(285, 158, colour, ""), art="scene"), out, ensure_ascii=False, indent=1)
        out.write("\n")
