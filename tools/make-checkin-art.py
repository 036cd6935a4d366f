#!/usr/bin/env python3
"""Writes the sample art of the monthly check-in, content/swf/checkin.json.

- "checkin.map" (960 x 640): a background, the texts "month", "checkinText" and "welcomeText", the bar
  "progressBar" (20 frames, frame n filled n / 20), the cells "day0" .. "day30" (90 x 90 on the map,
  eight to a row from (40, 130), 110 apart; each a pale plate with its number at the top right and a
  dark "block" over it), the chess piece "me" (a red disc, 40 across, at the cell's top left corner,
  clear of the number), the button "checkinBtn" and the label "didCheckinLabel" at the bottom right.
  A cell is drawn 118 x 118 and placed at 90 / 118 of its size: a card's head picture (118 x 118), which
  goes into the cell as it is, then fills the cell and does not reach over its neighbours' numbers.
- "checkin.coin", "checkin.diamond", "checkin.ticket": a small icon of its own colour with the text
  "value"; "checkin.label": the text "date" (for a cell's 118 x 118).

Run from the repository root: python3 tools/make-checkin-art.py
"""
import json
from art_records import child, button, rect


def text(name, x, y, w, h, size, colour, value, align="left"):
    return [name, "text", x, y, 1, 1, 0, 0, 1, name, w, h, "fzltdhk", colour, size, align, False, False, value,
            None, None]


CELLS = 31
COLUMNS = 8
# A cell's own size and the scale it is placed at (90 x 90 on the map).
CELL = 118
CELL_SCALE = 90 / CELL


def cell_place(i):
    return 40 + 110 * (i % COLUMNS), 130 + 110 * (i // COLUMNS)


lib = {"linkage": {"checkin.map": "mc_map", "checkin.coin": "mc_coin", "checkin.diamond": "mc_diamond",
                   "checkin.ticket": "mc_ticket", "checkin.label": "mc_label"},
       "img": {}, "shape": {}, "spr": {}, "btn": {}, "mc": {}}
shape, mc = lib["shape"], lib["mc"]

shape["shape_map_bg"] = rect(960, 640, 0x2E4A2E)
shape["shape_cell"] = rect(CELL, CELL, 0xE8E0C8, 1, 10)
shape["shape_block"] = rect(CELL, CELL, 0x202020, 0.6, 10)
shape["shape_piece"] = [["circle", 20, 20, 20, 0xE02020, 1]]
shape["shape_bar_bg"] = rect(400, 16, 0x101010)
mc["mc_block"] = {"children": [child("shape_block", "shape", 0, 0, "")]}
mc["mc_piece"] = {"children": [child("shape_piece", "shape", 0, 0, "")]}
for i in range(CELLS):
    mc["mc_day%d" % i] = {"children": [child("shape_cell", "shape", 0, 0, ""),
                                       text("number", CELL - 42, 2, 40, 22, 16, 0x806040, str(i), "right"),
                                       child("mc_block", "mc", 0, 0, "block")]}
bar_frames = []
for n in range(1, 21):
    shape["shape_bar_%d" % n] = rect(20 * n, 16, 0x40C040)
    bar_frames.append([["shape_bar_bg", "shape", 0, 0, 1, 1, 0, 0, 1, "", 0, None],
                       ["shape_bar_%d" % n, "shape", 0, 0, 1, 1, 0, 0, 1, "", 0, None]])
objs = {"shape_bar_bg": ["shape", 1]}
objs.update({"shape_bar_%d" % n: ["shape", 1] for n in range(1, 21)})
mc["mc_progress"] = {"frames": bar_frames, "labels": [], "objCount": objs, "loop": False}

checkin = button(lib, "checkin", 160, 56, "#e0a020", "签到")
mc["mc_did_label"] = {"children": [text("didText", 0, 0, 160, 56, 24, 0xC0C0C0, "今日已签到", "center")]}
children = [child("shape_map_bg", "shape", 0, 0, ""),
            text("month", 40, 20, 120, 40, 28, 0xFFE080, ""),
            text("checkinText", 40, 70, 400, 30, 18, 0xFFFFFF, ""),
            text("welcomeText", 460, 20, 300, 30, 18, 0xFFFFFF, ""),
            child("mc_progress", "mc", 460, 80, "progressBar")]
for i in range(CELLS):
    x, y = cell_place(i)
    children.append(child("mc_day%d" % i, "mc", x, y, "day%d" % i, scale=CELL_SCALE))
children += [child("mc_piece", "mc", 40, 130, "me"),
             child("mc_did_label", "mc", 760, 570, "didCheckinLabel"),
             child(checkin, "btn", 760, 570, "checkinBtn")]
mc["mc_map"] = {"children": children}

for kind, colour in (("coin", 0xF0C020), ("diamond", 0x40C0F0), ("ticket", 0xF060A0)):
    shape["shape_%s" % kind] = rect(64, 64, colour, 1, 12)
    mc["mc_%s" % kind] = {"children": [child("shape_%s" % kind, "shape", 24, 16, ""),
                                       text("value", 0, 84, CELL, 30, 20, 0x402000, "", "center")]}
mc["mc_label"] = {"children": [text("date", 0, 38, CELL, 40, 32, 0xFFFFFF, "", "center")]}

with open("content/swf/checkin.json", "w") as out:
    json.dump(lib, out, ensure_ascii=False, indent=1)
