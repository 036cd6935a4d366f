#!/usr/bin/env python3
"""Writes the tutorial overlays' sample art.

content/swf/guide.json: the pointing hand "vux.game.view.guide.gesture" (three frames, a hand pointing
up-left in red, green and blue, the fingertip at the origin; frame 2 holds a child "g"), the speech bubble
"vux.game.view.guide.alertWindow" (a background "bgMC" and a wrapping text "contentTxt" inside it), the
skip button "vux.game.view.guide.SkipBtn" and the four highlights "vux.game.view.guide.TipEffect",
"TipEffectButton", "TipEffectButton2", "TipEffectButton3" (each an outer clip whose child "effectMC" is a
three-frame pulse of its own colour).

content/swf/guidepig.json gains the tutorial pictures that other tools do not write: "guide1",
"battleGuide_soldier", "battleGuide1" (frames 1-8), "battleGuide2" (1-7), "battleGuide_before" (frames
1-5, 21, 22, 41-43, 51, 52 drawn), "battleGuide_new" (frames 1-7, 11, 13-15, 21-23, 31, 33-38 drawn),
"TowerGuide" and "guide.card.showview". Each drawn frame shows its number on its own colour.

content/swf/drama.json: the dialogue views "vux.game.view.drama.DramaType1" ... "DramaType6", "DramaType8",
"DramaType9", "DramaType10", each a clip of one frame with the children its view fills: "titleMC" (a
clip holding "speakNameTxt" in type 1, "title" in types 2, 3 and 5), "speakerNameTxt", "contentTxt",
"topBar" and "bottomBar" (type 1 only), over a panel of the type's own colour. DramaType8 (the scrolling
introduction's panel) has its text at (41, 190), 887.9 wide.

content/swf/mainbg_day.json: the home screen's day background "main.bg_day" (one sky-blue 960 x 640
rectangle). content/swf/gameopening.json gains the opening movie "vux.kestrove.opencg": 500 frames with
a band of one colour over frames 1-420, another over 421-480 and a third over 481-500, above an empty
clip "background".

The dialogue pictures: content/media/drama/boss.json, 101_3.json and 7.json (head pictures of distinct
colours and heights), content/media/drama/bg.json (a 960 x 640 background) and content/atf/drama/bg.json
(the same for the GPU).

Run from the repository root: python3 tools/make-guide-art.py
"""
import colorsys
import json
from art_records import pic, child


def frame_rec(sym, kind, x, y, name, alpha=1):
    return [sym, kind, x, y, 1, 1, 0, 0, alpha, name, 0, None]


def frame_text(name, x, y, w, h, size, colour, value):
    return ["text_" + name, "text", x, y, 1, 1, 0, 0, 1, name, 0, w, h, "fzltdhk", colour, size, "left", False,
            False, value, None, None]


def colour(i, n):
    r, g, b = colorsys.hsv_to_rgb((i % n) / n, 0.65, 0.95)
    return "#%02x%02x%02x" % (int(r * 255), int(g * 255), int(b * 255))


def clip(frames, loop=True):
    """A clip record: its frames, no labels, and the count of each symbol it places."""
    counts = {}
    for f in frames:
        for rec in f:
            kind, n = counts.get(rec[0], (rec[1], 0))
            counts[rec[0]] = [kind, max(n, rec[10] + 1)]
    return {"frames": frames, "labels": [], "objCount": counts, "loop": loop}


def write(path, lib):
    with open(path, "w") as out:
        json.dump(lib, out, ensure_ascii=False, indent=1)
        out.write("\n")


def merge(path, add):
    with open(path) as f:
        lib = json.load(f)
    for kind, table in add.items():
        lib.setdefault(kind, {}).update(table)
    write(path, lib)


# ---- guide.swf --------------------------------------------------------------------------------------
guide = {"linkage": {}, "img": {}, "shape": {}, "spr": {}, "btn": {}, "mc": {}}
L, I, S, P, M = guide["linkage"], guide["img"], guide["shape"], guide["spr"], guide["mc"]

# The hand: the fingertip at the origin, the picture to its right and below; each frame a pointing hand
# of its own colour, without lettering.
hands = ["#e03030", "#30c040", "#3060e0"]
frames = []
for n, c in enumerate(hands, 1):
    I["img_gesture_%d" % n] = dict(pic(64, 64, c, ""), art="pointer")
    frames.append([frame_rec("img_gesture_%d" % n, "img", 0, 0, "hand")])
S["shape_gesture_g"] = [["circle", 8, 8, 8, 16777215, 1]]
P["spr_gesture_g"] = [child("shape_gesture_g", "shape", 0, 0, "dot")]
frames[1].append(frame_rec("spr_gesture_g", "spr", 20, 20, "g"))
M["mc_gesture"] = clip(frames)
L["vux.game.view.guide.gesture"] = "mc_gesture"

# The bubble: 400 wide, the background 120 high; the text 360 x 40 as built.
S["shape_alert_bg"] = [["roundRect", 0, 0, 400, 120, 24, 24, 0xFFF4D0, 1]]
P["spr_alert_bg"] = [child("shape_alert_bg", "shape", 0, 0, "bg")]
M["mc_alert_window"] = clip([[frame_rec("spr_alert_bg", "spr", 0, 0, "bgMC"),
                              frame_text("contentTxt", 20, 40, 360, 40, 22, 0x402000, " ")]])
L["vux.game.view.guide.alertWindow"] = "mc_alert_window"

I["img_skip"] = pic(82, 40, "#f0f0f0", "SKIP")
M["mc_skip"] = clip([[frame_rec("img_skip", "img", 0, 0, "skip")]])
L["vux.game.view.guide.SkipBtn"] = "mc_skip"

for n, (name, c) in enumerate([("TipEffect", 0xF0E040), ("TipEffectButton", 0x40E0F0),
                                ("TipEffectButton2", 0xF060C0), ("TipEffectButton3", 0x60F060)]):
    key = name.lower()
    pulse = []
    for f, r in enumerate([30, 36, 42]):
        S["shape_%s_%d" % (key, f)] = [["circle", 0, 0, r, c, 0.8]]
        pulse.append([frame_rec("shape_%s_%d" % (key, f), "shape", 40, 40, "ring")])
    M["mc_%s_effect" % key] = clip(pulse)
    M["mc_%s" % key] = clip([[frame_rec("mc_%s_effect" % key, "mc", 0, 0, "effectMC")]])
    L["vux.game.view.guide." + name] = "mc_" + key

write("content/swf/guide.json", guide)

# ---- guidepig.swf -----------------------------------------------------------------------------------
pig = {"linkage": {}, "img": {}, "mc": {}}


# What each guide picture tells the player: a pointing frame names the control it points at, a click
# guide its explanation and that a tap goes on. The words are dark on the pale boxes.
GUIDE_INK = "#202020"
CARD1, CARD2, BOTH = "点击第一张卡牌", "点击第二张卡牌", "点击两张卡牌"
# The story stages' card pointing moves along the row to a card that can still be chosen: it names no place.
THIS_CARD = "点击这张卡牌"
START, SLIDER, HALF = "点击开始战斗", "拖动滑块，派出士兵", "拖动滑块，派出一半士兵"
# Where the fight starts only with every soldier sent, the pointing says so, and that + adds them too.
ALL_SOLDIERS = "拖动滑块或点 +，派出全部士兵"
GO_ON = "点击继续"
LEAD = "统帅决定能派出多少士兵，" + GO_ON
STRENGTH = "战力高的一方获胜，" + GO_ON
POWER = "力量决定伤害，" + GO_ON
SKILL = "卡牌技能会在战斗中发动，" + GO_ON
ELEMENT = "属性克制时伤害更高，" + GO_ON
ROUND = "新的回合，先选一张卡牌，" + GO_ON
READY = "准备好就开始战斗，" + GO_ON
WON = "战斗胜利！" + GO_ON
GUIDE_TEXTS = {
    "guide1": {1: "点击这里开始冒险", 2: "点击这里选择关卡", 3: GO_ON},
    "bg_soldier": {1: SLIDER, 2: GO_ON},
    "bg1": {1: CARD1, 2: "这是你的卡牌，" + GO_ON, 3: "拖动滑块，派出12名士兵", 4: READY, 5: START, 6: STRENGTH,
            7: "士兵会攻击对方的卡牌，" + GO_ON, 8: WON},
    "bg2": {1: CARD2, 2: START, 3: GO_ON, 4: CARD1, 5: GO_ON, 6: START, 7: WON},
    "bg_before": {1: CARD1, 2: START, 3: LEAD, 4: STRENGTH, 5: ALL_SOLDIERS, 21: STRENGTH, 22: READY, 41: ROUND, 42: POWER,
                  43: WON, 51: CARD1, 52: CARD2},
    "bg_new": {1: THIS_CARD, 2: START, 3: READY, 4: STRENGTH, 5: ALL_SOLDIERS, 6: HALF, 7: START, 11: ROUND,
               13: POWER, 14: THIS_CARD, 15: ALL_SOLDIERS, 21: THIS_CARD, 22: THIS_CARD, 23: SKILL, 31: BOTH, 33: ELEMENT, 34: ROUND,
               35: THIS_CARD, 36: SKILL, 37: THIS_CARD, 38: THIS_CARD},
    "tower": {1: "爬塔开启了！点击塔楼开始挑战", 2: GO_ON},
    "card_showview": {1: "这是卡牌的详细信息，" + GO_ON, 2: "这里是卡牌的技能，" + GO_ON, 3: GO_ON},
}


def numbered(symbol, key, drawn, w=300, h=90, points=None):
    total = max(drawn)
    frames = []
    for f in range(1, total + 1):
        if f in drawn:
            name = "img_%s_%d" % (key, f)
            x, y, fw, fh = (points or {}).get(f, (330, 275, w, h))
            pig["img"][name] = pic(fw, fh, colour(f, 9), GUIDE_TEXTS[key][f], label_colour=GUIDE_INK)
            frames.append([frame_rec(name, "img", x, y, "pic")])
        else:
            frames.append([])
    pig["mc"]["mc_" + key] = clip(frames, False)
    pig["linkage"][symbol] = "mc_" + key


# The story stages' and the prologue's pointing frames lie over what they point at on the sample table:
# the own cards in a row of four from x 33 at y 367 (192 wide, 234 apart), whose frames lie on the top of
# the card they point at (the gap above the row holds the round's timer panel, from x 355 to 605: a frame
# there over the second or third card hid the round's label), the soldier slider at 341, 300 and the
# start-fight button at 708, 358 in the soldier panel; the click guides stay in the middle. The pointing
# at all the soldiers lies under the slider (as the tutorial battles' does), clear of the count above it,
# which shows how many are still to send.
POINT_CARD1, POINT_CARD2, POINT_BOTH = (41, 372, 176, 44), (275, 372, 176, 44), (41, 372, 410, 44)
POINT_START, POINT_HALF = (700, 410, 160, 44), (341, 250, 150, 44)
numbered("vux.game.view.guide.Guide1MC", "guide1", [1, 2, 3])
numbered("vux.game.view.guide.battleGuide_soldier", "bg_soldier", [1, 2])
# The tutorial battles' tables hold one or two own cards in the middle of that row (one from x 384, two
# from x 267 and 501, 192 wide): their pointing frames lie on the top of the own card they point at (the
# gap above it holds the round's timer panel) and let the tap through to it; the slider's frame lies
# under the slider, the start-fight frame under its button. None of them lies where the battle's rule
# tip shows (the bottom strip) nor over the opponent's cards.
TUTOR_CARD, TUTOR_CARD1, TUTOR_CARD2 = (392, 372, 176, 44), (275, 372, 176, 44), (509, 372, 176, 44)
TUTOR_SLIDER = (341, 338, 300, 44)
numbered("vux.game.view.guide.battleGuide1", "bg1", list(range(1, 9)),
         points={1: TUTOR_CARD, 3: TUTOR_SLIDER, 5: POINT_START})
numbered("vux.game.view.guide.battleGuide2", "bg2", list(range(1, 8)),
         points={1: TUTOR_CARD2, 2: POINT_START, 4: TUTOR_CARD1, 6: POINT_START})
numbered("vux.game.view.guide.battleGuide_before", "bg_before", [1, 2, 3, 4, 5, 21, 22, 41, 42, 43, 51, 52],
         points={1: POINT_CARD1, 51: POINT_CARD1, 52: POINT_CARD2, 2: POINT_START, 5: TUTOR_SLIDER})
numbered("vux.game.view.guide.battleGuide_new", "bg_new",
         [1, 2, 3, 4, 5, 6, 7, 11, 13, 14, 15, 21, 22, 23, 31, 33, 34, 35, 36, 37, 38],
         points={1: POINT_CARD1, 14: POINT_CARD1, 21: POINT_CARD1, 35: POINT_CARD1, 22: POINT_CARD2,
                 37: POINT_CARD2, 38: POINT_CARD2, 31: POINT_BOTH, 2: POINT_START, 7: POINT_START,
                 5: TUTOR_SLIDER, 15: TUTOR_SLIDER, 6: POINT_HALF})
numbered("vux.game.view.guide.TowerGuide", "tower", [1, 2])
numbered("guide.card.showview", "card_showview", [1, 2, 3])
merge("content/swf/guidepig.json", pig)

# ---- drama.swf --------------------------------------------------------------------------------------
drama = {"linkage": {}, "img": {}, "shape": {}, "spr": {}, "btn": {}, "mc": {}}
DS, DM = drama["shape"], drama["mc"]


DS["shape_drama_topbar"] = [["rect", 0, 0, 960, 63, 0x000000, 1]]
DS["shape_drama_bottombar"] = [["rect", 0, 0, 960, 80, 0x000000, 1]]
DS["shape_drama_title"] = [["roundRect", -150, -30, 300, 60, 16, 16, 0x602020, 1]]
# The title clips keep their text fields as direct children. The titled line's (type 5) clip stands on a
# plate its title fills at once; the title card's (type 1) and the speaker lines' (types 2 and 3) have
# their words alone: the title card's name fades in over its first second, and the speaker lines seldom
# carry a title, so that a plate there stood empty over the screen under the drama. The title card's name
# stands on the card's own panel instead (TITLE_Y), which is there whether a name is or not: over the
# screen under the drama its light words could not be read.
DM["mc_drama_title_title"] = clip([[
    frame_rec("shape_drama_title", "shape", 0, 0, "bg"),
    frame_text("title", -140, -20, 280, 40, 26, 0xFFE0A0, " ")]])
DM["mc_drama_title_speakNameTxt"] = clip([[frame_text("speakNameTxt", -140, -20, 280, 40, 26, 0xFFE0A0, " ")]])
DM["mc_drama_title_plain"] = clip([[frame_text("title", -140, -20, 280, 40, 26, 0xFFE0A0, " ")]])

# The speaker's picture (up to 330 wide, standing on y 504) is on the left in types 2 and 9 and on the
# right in types 3 and 10: the speech and the name keep clear of it.
SPEECH_X = {2: 340, 9: 340}
SPEECH_RIGHT = {3: 620, 10: 620}
# Where the title clip stands (its centre): the title card's on its panel's top edge, above its words.
TITLE_Y = {1: 470}
views = {
    1: (0x203050, ["titleMC:speakNameTxt", "contentTxt", "topBar", "bottomBar"]),
    2: (0x305030, ["titleMC:plain", "speakerNameTxt", "contentTxt", "topBar"]),
    3: (0x503030, ["titleMC:plain", "speakerNameTxt", "contentTxt", "topBar"]),
    4: (0x404040, ["contentTxt"]),
    5: (0x504020, ["titleMC:title", "contentTxt", "topBar"]),
    6: (0x205050, ["contentTxt", "speakerNameTxt"]),
    8: (0x302050, ["contentTxt"]),
    9: (0x306060, ["speakerNameTxt", "contentTxt"]),
    10: (0x603060, ["speakerNameTxt", "contentTxt"]),
}
for n, (bg, kids) in views.items():
    DS["shape_drama_panel_%d" % n] = [["roundRect", 0, 0, 960, 200, 20, 20, bg, 1]]
    recs = [frame_rec("shape_drama_panel_%d" % n, "shape", 0, 440, "panel")]
    for k in kids:
        if k.startswith("titleMC:"):
            recs.append(frame_rec("mc_drama_title_" + k.split(":")[1], "mc", 480, TITLE_Y.get(n, 400), "titleMC"))
        elif k == "topBar":
            recs.append(frame_rec("shape_drama_topbar", "shape", 0, 0, "topBar"))
        elif k == "bottomBar":
            recs.append(frame_rec("shape_drama_bottombar", "shape", 0, 560, "bottomBar"))
        elif k == "speakerNameTxt":
            recs.append(frame_text("speakerNameTxt", SPEECH_X.get(n, 60), 450, 300, 36, 24, 0xFFD080, " "))
        elif k == "contentTxt":
            if n == 8:
                recs.append(frame_text("contentTxt", 41, 190, 887.9, 246.35, 24, 0xFFFFFF, " "))
            else:
                x = SPEECH_X.get(n, 60)
                recs.append(frame_text("contentTxt", x, 490, SPEECH_RIGHT.get(n, 900) - x, 120, 24, 0xFFFFFF, " "))
    if n == 8:
        recs[0] = frame_rec("shape_drama_panel_8", "shape", 0, 170, "panel")
        DS["shape_drama_panel_8"] = [["roundRect", 0, 0, 960, 290, 20, 20, bg, 1]]
    DM["mc_drama_type%d" % n] = clip([recs])
    drama["linkage"]["vux.game.view.drama.DramaType%d" % n] = "mc_drama_type%d" % n

write("content/swf/drama.json", drama)

# ---- the opening movie and the home screen's day background ---------------------------------------
day = {"linkage": {}, "img": {}, "shape": {}, "spr": {}, "btn": {}, "mc": {}}
day["shape"]["shape_bg_day"] = [["rect", 0, 0, 960, 640, 0x9AD0F0, 1]]
day["mc"]["mc_bg_day"] = clip([[frame_rec("shape_bg_day", "shape", 0, 0, "sky")]])
day["linkage"]["main.bg_day"] = "mc_bg_day"
write("content/swf/mainbg_day.json", day)

# 500 frames: a band across the top in one colour for frames 1-420, another for 421-480 and a third
# for 481-500, over the empty clip "background" that receives the day background's snapshot.
opening = {"linkage": {}, "shape": {}, "spr": {}, "mc": {}}
opening["shape"]["shape_opencg_dot"] = [["rect", 0, 0, 1, 1, 0x9AD0F0, 1]]
opening["spr"]["spr_opencg_background"] = [child("shape_opencg_dot", "shape", 0, 0, "dot")]
for key, c in [("a", 0x402060), ("b", 0xC06020), ("c", 0x20A060)]:
    opening["shape"]["shape_opencg_" + key] = [["rect", 0, 0, 960, 120, c, 1]]
opening_frames = []
for f in range(1, 501):
    key = "a" if f <= 420 else "b" if f <= 480 else "c"
    opening_frames.append([frame_rec("spr_opencg_background", "spr", 0, 0, "background"),
                           frame_rec("shape_opencg_" + key, "shape", 0, 0, "band")])
opening["mc"]["mc_opencg"] = clip(opening_frames, False)
opening["linkage"]["vux.kestrove.opencg"] = "mc_opencg"
merge("content/swf/gameopening.json", opening)

# ---- dialogue pictures ------------------------------------------------------------------------------
import os

# The speakers' portraits carry no lettering: the dialogue mirrors the portrait of a speaker standing at
# the left (to face the text), and a label in it read backwards ("101 OREH"). The speaker's name box
# says who speaks.
# The speakers' pictures are written a key a line, the backgrounds on one.
for folder, name, picture, indent in [
        ("media/drama", "boss", pic(320, 420, "#802040", ""), 2),
        ("media/drama", "101_3", pic(300, 400, "#3070c0", ""), 2),
        ("media/drama", "7", pic(260, 360, "#40a060", ""), 2),
        ("media/drama", "bg", dict(pic(960, 640, "#203040", ""), art="scene"), None),
        ("atf/drama", "bg", dict(pic(960, 640, "#402030", ""), art="scene"), None)]:
    os.makedirs("content/" + folder, exist_ok=True)
    with open("content/%s/%s.json" % (folder, name), "w") as out:
        json.dump(picture, out, indent=indent)
        out.write("\n")

# ---- the opening comic (GPU art: comic/skip, comic/1 ... comic/8) ----------------------------------
# Each page a clip of one picture per frame band (so the pages look different as they run), its
# sounds short tones; page 8 carries the text field infoText.
COMIC_FRAMES = {1: 24, 2: 24, 3: 150, 4: 145, 5: 100, 6: 85, 7: 50, 8: 95}
COMIC_SOUNDS = {1: ["1huo"], 2: ["2guaiwu"], 3: ["3shanchulai1", "3da1", "3da2", "3da3", "3da4", "3jitui", "3huairen"],
                4: ["4xiaoren", "4han", "4jianpeng", "4zou"], 5: ["5-1", "5-3", "3tale"],
                6: ["3da1", "3da2", "3da3", "3da4", "6chuxian"], 7: ["7-1", "7-2"], 8: ["9"]}
os.makedirs("content/art/comic", exist_ok=True)


def art_child(sym, kind, x, y, name):
    return [sym, kind, x, y, 1, 1, 0, 0, 1, name, None, None]


skip = {"img": {"img_skip": dict(pic(120, 48, "#f0f0f0", "SKIP"), pivotX=0, pivotY=0),
                "img_hud": dict(pic(960, 40, "#101010", "COMIC", 0.5), pivotX=0, pivotY=0)},
        "btn": {"btn_skip": [art_child("img_skip", "img", 0, 0, "")]},
        "spr": {"spr_hud": [art_child("img_hud", "img", 0, 0, "bar"), art_child("btn_skip", "btn", 820, 580, "skipButton")],
                "spr_hud2": [art_child("img_hud", "img", 0, 600, "bar"), art_child("btn_skip", "btn", 20, 20, "skipButton")]},
        "mc": {}}
write("content/art/comic/skip.json", skip)

for page in range(1, 9):
    total = COMIC_FRAMES[page]
    lib = {"img": {}, "spr": {}, "mc": {}, "sounds": {}}
    bands = 3
    frames = []
    for b in range(bands):
        name = "img_p%d_%d" % (page, b)
        lib["img"][name] = dict(pic(960, 640, colour(page * 3 + b, 27), ""), art="scene", pivotX=0, pivotY=0)
    for f in range(total):
        band = min(bands - 1, f * bands // total)
        recs = [frame_rec("img_p%d_%d" % (page, band), "img", 0, 0, "pic")]
        if page == 8:
            recs.append(["infoText", "text", 80, 460, 1, 1, 0, 0, 1, "infoText", 0, 800, 120, "Verdana",
                         0xFFFFFF, 28, "left", False, True, "她醒来时，城市已经沉睡。卡牌在她手中发光，旅程就此开始。", None])
        frames.append(recs)
    lib["mc"]["mc_P%d" % page] = clip(frames, loop=False)
    for n, s in enumerate(sorted(set(COMIC_SOUNDS[page]))):
        lib["sounds"][s] = {"notes": [[440 + 110 * ((page + n) % 8), 70, 0.4]]}
    write("content/art/comic/%d.json" % page, lib)
