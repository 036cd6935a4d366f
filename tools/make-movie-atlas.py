#!/usr/bin/env python3
"""Writes the battle movie's standalone atlas sources content/atlas/NAME.json, which kestrove-pack turns
into media/NAME.xml with NAME.png, its backgrounds and its sounds.

- "B_s_SET_1" / "B_s_SET_2" for every soldier set of the sample "soldieranim" (bubing, gongbing, qibing,
  feibing): 4 frames each of the endings _stand, _run, _comein and _arc (left side blue, right red).
- "B_h_SET_1" / "B_h_SET_2" for every hero set (hero1 .. hero4): 4 frames each of _stand, _jujian, _lift
  and _dead, the dead frames grey, each a trimmed region with the clear margin of its frame; and the rows' dead endings used as hero endings ("bubing", "qibing",
  "feibing") with 2 frames.
- "B_s_dead": the death animations "SET_1" / "SET_2" of the sets with one (bubing, qibing, feibing).
- "B_others": the blasts "fashi2_dimianbaoz" and "fashi1_baoz", the castle's "chengbao_1_full0000",
  "chengbao_1_gai0000", the breaking clip "chengbao_1_pole" (8 frames) and the flag "chengbao_2_flag0000"
  (with its pivot), and the finishers' "huoqiu", "shandonghuoqiu", "xiaohuoqiu", "zhanshi1", "zhanshi2";
  with them the head-up pictures "B_soldierBg", the bar pieces "B_bloodBarBlueBar", "B_bloodBarRedBar",
  "B_bloodBarBlueHead", "B_bloodBarRedHead", "B_Stamina", the banners "B_gameResultWin" and
  "B_gameResultLose" and the skip hint "B_skip" (the start-up loads this atlas for every battle; a loose
  picture would have nobody loading it). No other name starts with an animation's name.
- "B_minusAtlas": the stamina numbers "B_minus_01" .. "B_minus_12" (pivots in their middles).
- The movie's backgrounds content/atf/B_bg_1 .. B_bg_3 (960 x 640).

- The movie's sounds content/tones/NAME.json (short tones): "sb_bomb", "sb_tower", "sb_wave", "sb_hit",
  "sb_arc", "sb_wind".

Frames stay small (the bundle is built in CI). Run from the repository root: python3 tools/make-movie-atlas.py
"""
import json
import os

SIDES = {"_1": ["#3060d0", "#4070e0", "#5080f0", "#6090ff"], "_2": ["#d03030", "#e04040", "#f05050", "#ff6060"]}


def pic(w, h, colour, label):
    return {"width": w, "height": h, "color": colour, "alpha": 1, "label": label}


def frames(out, prefix, count, w, h, colours, label, frame=None):
    for i in range(count):
        out["%s%04d" % (prefix, i)] = pic(w, h, colours[i % len(colours)], label if i == 0 else "")
        if frame:
            out["%s%04d" % (prefix, i)]["frame"] = frame


# A hero's frames are trimmed pictures: the figure (32 x 48) inside a clear 52 x 60 frame, 10 points of
# margin on either side and 6 above and below. The left hero stands at x -7.1 of its tower, so its
# margin keeps the figure whole inside the stage.
HERO_FRAME = [-10, -6, 52, 60]


def write(path, data):
    with open(path, "w") as f:
        json.dump(data, f, ensure_ascii=False, indent=1)
        f.write("\n")


for side, colours in SIDES.items():
    for soldier in ("bubing", "gongbing", "qibing", "feibing"):
        name = soldier + side
        out = {}
        for ending in ("_stand", "_run", "_comein", "_arc"):
            frames(out, name + ending, 4, 24, 36, colours, ending[1:2].upper())
        write("content/atlas/B_s_%s.json" % name, {"frames": out})
    for hero in ("hero1", "hero2", "hero3", "hero4"):
        name = hero + side
        out = {}
        for ending in ("_stand", "_jujian", "_lift"):
            frames(out, name + ending, 4, 32, 48, colours, ending[1:2].upper(), HERO_FRAME)
        frames(out, name + "_dead", 4, 32, 48, ["#606060", "#505050"], "D", HERO_FRAME)
        for dead in ("bubing", "qibing", "feibing"):
            frames(out, name + dead, 2, 32, 48, ["#606060"], "D", HERO_FRAME)
        write("content/atlas/B_h_%s.json" % name, {"frames": out})

dead = {}
for soldier in ("bubing", "qibing", "feibing"):
    for side in ("_1", "_2"):
        frames(dead, soldier + side, 4, 24, 36, ["#707070", "#606060", "#505050", "#404040"], "X")
write("content/atlas/B_s_dead.json", {"frames": dead})

others = {}
frames(others, "fashi2_dimianbaoz", 5, 48, 32, ["#f0a020", "#f08020", "#e06020", "#c04020", "#802010"], "B")
frames(others, "fashi1_baoz", 5, 32, 32, ["#f0e040", "#f0c040", "#e0a040", "#c08040", "#806040"], "A")
others["chengbao_1_full0000"] = pic(120, 200, "#8a7a60", "")  # no lettering: the right castle shows it mirrored
others["chengbao_1_gai0000"] = pic(110, 60, "#6a5a40", "")
frames(others, "chengbao_1_pole", 8, 120, 200, ["#8a7a60", "#7a6a50", "#6a5a40", "#5a4a30"], "")
others["chengbao_2_flag0000"] = dict(pic(20, 30, "#c02020", ""), pivotX=2, pivotY=28)
frames(others, "huoqiu", 4, 24, 24, ["#ff6020", "#ff8020"], "")
frames(others, "shandonghuoqiu", 4, 40, 40, ["#a040ff", "#c060ff"], "")
frames(others, "xiaohuoqiu", 4, 12, 12, ["#ff8040", "#ffa040"], "")
frames(others, "zhanshi1", 6, 60, 90, ["#4060a0", "#5070b0"], "W")
frames(others, "zhanshi2", 6, 60, 90, ["#6080c0", "#7090d0"], "W")

write("content/atlas/B_minusAtlas.json",
      {"frames": {"B_minus_%02d" % n: dict(pic(32, 32, "#c02020", "-%d" % n), pivotX=16, pivotY=16)
                  for n in range(1, 13)}})

for name, desc in (("B_soldierBg", pic(236, 44, "#283040", "")),
                   ("B_bloodBarBlueBar", pic(200, 12, "#3070e0", "")),
                   ("B_bloodBarRedBar", pic(200, 12, "#e03030", "")),
                   ("B_bloodBarBlueHead", pic(48, 48, "#2050a0", "")),
                   ("B_bloodBarRedHead", pic(48, 48, "#a02020", "")),
                   ("B_Stamina", pic(60, 30, "#e0c040", "STA")),
                   ("B_gameResultWin", pic(300, 100, "#e0b020", "WIN")),
                   ("B_gameResultLose", pic(300, 100, "#505060", "LOSE")),
                   ("B_skip", pic(134, 40, "#f0f0f0", "SKIP"))):
    others[name] = desc
write("content/atlas/B_others.json", {"frames": others})

# The movie's backgrounds (GPU textures), one per "battle" value of "battlebg".
for n, colour in ((1, "#4a7a3a"), (2, "#7a6a3a"), (3, "#3a5a7a")):
    # Plain: the movie's labels and numbers fade in and out over it, and a painted sky's light horizon
    # would take their contrast in the frames between.
    write("content/atf/B_bg_%d.json" % n, pic(960, 640, colour, ""))

for name, notes in (("sb_bomb", [[90, 120, 0.4], [60, 120, 0.3]]),
                    ("sb_tower", [[110, 150, 0.4], [80, 250, 0.3]]),
                    ("sb_wave", [[440, 100, 0.3], [660, 150, 0.3]]),
                    ("sb_hit", [[300, 60, 0.3]]),
                    ("sb_arc", [[880, 80, 0.2], [700, 80, 0.2]]),
                    ("sb_wind", [[200, 200, 0.2], [240, 200, 0.2]])):
    write("content/tones/%s.json" % name, {"notes": notes})
