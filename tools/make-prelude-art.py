#!/usr/bin/env python3
"""Writes the prologue's sample art.

content/swf/prelude.json: "vux.game.view.prelude.Main" (960 x 640): a background, "titleMC" with its text
"title", six node clips "g1".."g6" (a name plate "bg" in the node's own colour under the head, the head
placeholder "headMC" and the flag "completeFlag"), the bottom text "descBottom" and "closeBtn"; "vux.game.view.prelude.Fight" (a panel
with "descTxt", "closeBtn", "titleTxt", "headMC", "nameTxt" and "fightBtn"); "vux.game.view.prelude.mc_desc"
(an introduction caption of 20 frames, its bar growing).
content/art/prelude_movie.json: the GPU clip "mc_move", 24 frames of a bright band sweeping over a dark
ground (every frame shows the band somewhere else), with "txtMC"."txt" on every frame.
content/media/card_head_8010_1 .. 8014_1 and card_head_3000_1: the prologue opponents' heads.

Run from the repository root: python3 tools/make-prelude-art.py
"""
import json
from art_records import pic, child


def text(name, x, y, w, h, size, colour, value, align="center"):
    return [name, "text", x, y, 1, 1, 0, 0, 1, name, w, h, "Verdana", colour, size, align, False, True, value,
            None, None]


def frame_rec(sym, kind, x, y, name, alpha=1):
    return [sym, kind, x, y, 1, 1, 0, 0, alpha, name, 0, None]


def write(path, lib):
    with open(path, "w") as out:
        json.dump(lib, out, ensure_ascii=False, indent=1)
        out.write("\n")


# ---- prelude.swf ----
NODE_COLOURS = ["#e05050", "#e0a040", "#d0d040", "#50c060", "#4090e0", "#a060e0"]
NODE_PLACES = [(90, 380), (240, 250), (390, 380), (540, 250), (690, 380), (820, 200)]

lib = {"linkage": {"vux.game.view.prelude.Main": "mc_prelude_main",
                   "vux.game.view.prelude.Fight": "mc_prelude_fight",
                   "vux.game.view.prelude.mc_desc": "mc_prelude_desc"},
       "img": {}, "spr": {}, "btn": {}, "mc": {}}
img = lib["img"]
img["img_prelude_bg"] = pic(960, 640, "#203040", "")
img["img_prelude_close"] = pic(70, 70, "#c03030", "X")
img["img_prelude_head"] = pic(93, 93, "#606060", "?")
# A dark label: white on the gold flag did not read.
img["img_prelude_flag"] = pic(40, 50, "#ffd700", "OK", label_colour="#402800")
img["img_prelude_title"] = pic(300, 50, "#304860", "")
lib["btn"]["btn_prelude_close"] = [child("img_prelude_close", "img", 0, 0, "")]
lib["spr"]["spr_prelude_title"] = [child("img_prelude_title", "img", 0, 0, "bg"),
                                   text("title", 0, 10, 300, 30, 22, 0xFFFFFF, "序章")]
main = [child("img_prelude_bg", "img", 0, 0, "bg"), child("spr_prelude_title", "spr", 330, 20, "titleMC")]
for n, (colour, (x, y)) in enumerate(zip(NODE_COLOURS, NODE_PLACES), 1):
    img["img_prelude_node%d" % n] = pic(110, 24, colour, "L%d" % n)
    lib["mc"]["mc_prelude_node%d" % n] = {
        "children": [child("img_prelude_node%d" % n, "img", 0, 96, "bg"),
                     child("img_prelude_head", "img", 8, 0, "headMC"),
                     child("img_prelude_flag", "img", 70, -20, "completeFlag")],
        "frameCount": 1, "loop": False}
    main.append(child("mc_prelude_node%d" % n, "mc", x, y, "g%d" % n))
main += [text("descBottom", 180, 560, 600, 40, 22, 0xFFFF80, "点击关卡开始序章"),
         child("btn_prelude_close", "btn", 880, 10, "closeBtn")]
lib["mc"]["mc_prelude_main"] = {"children": main, "frameCount": 1, "loop": False}

img["img_prelude_panel"] = pic(520, 380, "#3a2a50", "")
img["img_prelude_fight"] = pic(160, 60, "#40b040", "FIGHT")
img["img_prelude_headbox"] = pic(124, 124, "#101010", "")
lib["btn"]["btn_prelude_fight"] = [child("img_prelude_fight", "img", 0, 0, "")]
lib["mc"]["mc_prelude_headbox"] = {"children": [child("img_prelude_headbox", "img", -3, -3, "")],
                                   "frameCount": 1, "loop": False}
lib["mc"]["mc_prelude_fight"] = {
    "children": [child("img_prelude_panel", "img", 220, 130, "bg"),
                 child("mc_prelude_headbox", "mc", 250, 170, "headMC"),
                 text("titleTxt", 390, 160, 320, 34, 24, 0xFFE080, ""),
                 text("nameTxt", 390, 210, 320, 30, 20, 0xFFFFFF, ""),
                 text("descTxt", 250, 320, 460, 80, 18, 0xD0D0FF, ""),
                 child("btn_prelude_close", "btn", 670, 140, "closeBtn"),
                 child("btn_prelude_fight", "btn", 400, 420, "fightBtn")],
    "frameCount": 1, "loop": False}

img["img_prelude_desc"] = pic(700, 40, "#80c0ff", "")
lib["mc"]["mc_prelude_desc"] = {
    "frames": [[frame_rec("img_prelude_desc", "img", 0, 0, "bar", alpha=0.3 + 0.035 * f)] for f in range(20)],
    "labels": [], "objCount": {"img_prelude_desc": ["img", 1]}, "loop": False}
write("content/swf/prelude.json", lib)

# ---- prelude_movie (GPU art) ----
art = {"img": {}, "s9": {}, "shapeImg": {}, "spr": {}, "mc": {}}
art["img"]["img_move_ground"] = pic(960, 640, "#102030", "")
art["img"]["img_move_band"] = pic(160, 640, "#f0a020", "")
# The caption sits above the description bar that the display-list side lays along the bottom (130, 565).
art["spr"]["spr_move_txt"] = [["text_txt", "text", 0, 0, 1, 1, 0, 0, 1, "txt", 600, 40, "fzltdhk", 0xFFFFFF, 26,
                               "center", False, False, "很久很久以前……", None, None]]
art["mc"]["mc_move"] = {
    "frames": [[frame_rec("img_move_ground", "img", 0, 0, "ground"),
                frame_rec("img_move_band", "img", 40 * f - 160, 0, "band"),
                frame_rec("spr_move_txt", "spr", 180, 510, "txtMC")] for f in range(24)],
    "labels": [], "objCount": {"img_move_ground": ["img", 1], "img_move_band": ["img", 1], "spr_move_txt": ["spr", 1]},
    "loop": False}
write("content/art/prelude_movie.json", art)

# ---- the opponents' heads ----
for name, colour in (("8010", "#c04040"), ("8011", "#40a040"), ("8012", "#4060c0"), ("8013", "#c0a040"),
                     ("8014", "#a040c0"), ("3000", "#40c0c0")):
    with open("content/media/card_head_%s_1.json" % name, "w") as out:
        json.dump({"width": 118, "height": 118, "color": colour, "label": "", "art": "figure", "format": "png"}, out)
