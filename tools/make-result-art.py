#!/usr/bin/env python3
"""Adds the battle's result screen and settings panel to the sample display-list library
content/swf/battle_normal.json, and the event guide picture "vux.game.view.guide.Guide5MC" (23 frames; the
last with the tap area "hitAreaMC"; the chapter map's frames with "hitMC" or "hitAreaMC"), to
content/swf/guidepig.json (frame 20 the new-activity notice with its text "msg"; "Guide1MC" and "TowerGuide" come from tools/make-guide-art.py).

"battle.result" (960 x 640, no background of its own: the battle's picture shows through): the two
player panels ("winnerPanel" on top, "loserPanel" below, as authored), the yellow win and black loss
decorations behind the lower panel, the banners "youWin" / "youLose", the experience and coin bars (a
child "bar" under a child "mask"), the account texts, the tip, the reward block ("rewardTipMC" with two
frames, "reward1" and "reward2" with five frames in distinct colours, each with "rewardText") and the
three buttons. "battle.setting": a panel with "closeBtn" and the twelve switch buttons, each its own
colour.

Run from the repository root: python3 tools/make-result-art.py
"""
import json
from art_records import pic, child


def text(name, x, y, w, h, size, colour, value, align="left"):
    return [name, "text", x, y, 1, 1, 0, 0, 1, name, w, h, "Verdana", colour, size, align, False, True, value,
            None, None]


def frame_rec(sym, kind, x, y, name, alpha=1):
    return [sym, kind, x, y, 1, 1, 0, 0, alpha, name, 0, None]


def merge(path, add):
    with open(path) as f:
        lib = json.load(f)
    for kind, table in add.items():
        lib.setdefault(kind, {}).update(table)
    with open(path, "w") as out:
        json.dump(lib, out, ensure_ascii=False, indent=1)
        out.write("\n")


lib = {"linkage": {"battle.result": "mc_battle_result", "battle.setting": "mc_battle_setting"},
       "img": {}, "spr": {}, "btn": {}, "mc": {}}
i = lib["img"]
i["img_result_yellow"] = pic(440, 230, "#e0c040", "")
i["img_result_black"] = pic(440, 230, "#181818", "")
i["img_result_youWin"] = pic(240, 60, "#f0d020", "胜利")
i["img_result_youLose"] = pic(240, 60, "#707070", "失败")
i["img_result_panel"] = pic(400, 200, "#304058", "")
i["img_result_male"] = pic(24, 24, "#4060e0", "M")
i["img_result_female"] = pic(24, 24, "#e060a0", "F")
i["img_result_smallbar"] = pic(180, 10, "#40c040", "")
i["img_result_smallmask"] = pic(180, 10, "#ffffff", "")
i["img_result_expbar"] = pic(300, 16, "#40a0f0", "")
i["img_result_coinbar"] = pic(300, 16, "#f0b020", "")
i["img_result_barmask"] = pic(300, 16, "#ffffff", "")
i["img_result_barbg"] = pic(300, 16, "#102030", "")
i["img_result_tipmc1"] = pic(300, 24, "#506070", "战斗奖励")
i["img_result_tipmc2"] = pic(300, 24, "#705060", "关卡奖励")
SLOT_COLOURS = ["#30c0f0", "#c040f0", "#f0a030", "#40d060", "#f04060"]  # diamond, card, ticket, fragment, ladder
for f, colour in enumerate(SLOT_COLOURS):
    i["img_result_slot%d" % (f + 1)] = pic(130, 60, colour, "")
BUTTONS = {"addFriendBtn": ("#3090e0", "加为好友"), "challengeAgainBtn": ("#e07030", "再次挑战"),
           "backToHallBtn": ("#30b060", "返回")}
for name, (colour, words) in BUTTONS.items():
    i["img_" + name] = pic(130, 50, colour, words)
    lib["btn"]["btn_" + name] = [child("img_" + name, "img", 0, 0, "")]

lib["spr"]["spr_result_headpos"] = []
lib["mc"]["mc_result_sex"] = {"frames": [[frame_rec("img_result_male", "img", 0, 0, "sex")],
                                         [frame_rec("img_result_female", "img", 0, 0, "sex")]],
                              "labels": [], "objCount": {"img_result_male": ["img", 1], "img_result_female": ["img", 1]},
                              "loop": False}
lib["mc"]["mc_result_smallbar"] = {"children": [child("img_result_smallbar", "img", 0, 0, "bar"),
                                                child("img_result_smallmask", "img", 0, 0, "mask")],
                                   "frameCount": 1, "loop": False}
for kind in ("exp", "coin"):
    lib["mc"]["mc_result_%sbar" % kind] = {"children": [child("img_result_barbg", "img", 0, 0, "bg"),
                                                       child("img_result_%sbar" % kind, "img", 0, 0, "bar"),
                                                       child("img_result_barmask", "img", 0, 0, "mask")],
                                           "frameCount": 1, "loop": False}
lib["mc"]["mc_result_panel"] = {"children": [
    child("img_result_panel", "img", 0, 0, "bg"),
    child("spr_result_headpos", "spr", 10, 10, "headPic"),
    text("nameText", 120, 10, 200, 26, 18, 0xFFFFFF, ""),
    text("titleText", 120, 40, 200, 22, 14, 0xC0D0E0, ""),
    child("mc_result_sex", "mc", 330, 12, "sexMC"),
    text("soldierNumText", 120, 80, 60, 22, 16, 0xFFFFFF, "0"),
    child("mc_result_smallbar", "mc", 190, 86, "soldierBar"),
    text("lifeText", 120, 120, 60, 22, 16, 0xFFFFFF, "0"),
    child("mc_result_smallbar", "mc", 190, 126, "lifeBar"),
], "frameCount": 1, "loop": False}
lib["mc"]["mc_result_tip"] = {"frames": [[frame_rec("img_result_tipmc1", "img", 0, 0, "tip")],
                                         [frame_rec("img_result_tipmc2", "img", 0, 0, "tip")]],
                              "labels": [], "objCount": {"img_result_tipmc1": ["img", 1], "img_result_tipmc2": ["img", 1]},
                              "loop": False}
slot_objects = {"img_result_slot%d" % (f + 1): ["img", 1] for f in range(5)}
slot_objects["rewardText"] = ["text", 1]
lib["mc"]["mc_result_slot"] = {
    "frames": [[frame_rec("img_result_slot%d" % (f + 1), "img", 0, 0, "bg"),
                ["rewardText", "text", 0, 36, 1, 1, 0, 0, 1, "rewardText", 0, 130, 24, "Verdana", 0xFFFFFF, 16,
                 "center", False, True, "", None]] for f in range(5)],
    "labels": [], "objCount": slot_objects, "loop": False}

result = [
    child("img_result_yellow", "img", 20, 360, "playerYellowPanel"),
    child("img_result_black", "img", 20, 360, "playerBlackPanel"),
    child("img_result_youWin", "img", 360, 8, "youWin"),
    child("img_result_youLose", "img", 360, 8, "youLose"),
    child("mc_result_panel", "mc", 30.95, 85.45, "winnerPanel"),
    child("mc_result_panel", "mc", 30.95, 374.4, "loserPanel"),
    text("myLevelText", 500, 86, 80, 26, 18, 0xFFFFFF, "1"),
    child("mc_result_expbar", "mc", 600, 92, "expBar"),
    text("myExpText", 600, 112, 300, 22, 14, 0xFFFFFF, ""),
    child("mc_result_coinbar", "mc", 600, 150, "coinBar"),
    text("myCoinText", 600, 170, 300, 22, 14, 0xFFFFFF, ""),
    text("playerTipsTitle", 500, 210, 400, 22, 14, 0xF0D080, "小提示"),
    text("playerTips", 500, 234, 400, 44, 14, 0xFFFFFF, ""),
    child("mc_result_tip", "mc", 500, 290, "rewardTipMC"),
    text("playerGoldNum", 500, 324, 120, 24, 18, 0xF0D040, "+0"),
    text("playerExpNum", 640, 324, 120, 24, 18, 0x80C0F0, "+0"),
    text("vipTipText", 500, 352, 200, 22, 14, 0xF0A0F0, ""),
    text("extCoinText", 710, 352, 90, 22, 14, 0xF0D040, ""),
    text("extExpText", 810, 352, 90, 22, 14, 0x80C0F0, ""),
    child("mc_result_slot", "mc", 500, 400, "reward1"),
    child("mc_result_slot", "mc", 650, 400, "reward2"),
    text("norewardText", 500, 420, 300, 24, 16, 0xC0C0C0, "本场战斗没有额外奖励"),
    child("btn_addFriendBtn", "btn", 500, 560, "addFriendBtn"),
    child("btn_challengeAgainBtn", "btn", 645, 560, "challengeAgainBtn"),
    child("btn_backToHallBtn", "btn", 790, 560, "backToHallBtn"),
]
lib["mc"]["mc_battle_result"] = {"children": result, "frameCount": 1, "loop": False}

# The settings panel: a background, the close button and three rows of four switch buttons. A row shows
# its "on" and "off" buttons side by side, one of each pair: "OnBtn" and "OffBtn" while the setting is on,
# "OnBtn2" and "OffBtn2" while it is off. The chosen one ("OnBtn", "OffBtn2") has one look on every row,
# bright with dark words, the other one dim grey: the player sees which is chosen.
i["img_setting_bg"] = pic(420, 340, "#283040", "")
CHOSEN, CHOSEN_INK, OTHER, OTHER_INK = "#e0b030", "#202020", "#4a5060", "#a0a8b0"
SETTING_LOOKS = {"closeBtn": ("#c03030", "", None)}
for kind in ("music", "sfx", "animate"):
    SETTING_LOOKS[kind + "OnBtn"] = (CHOSEN, "开", CHOSEN_INK)
    SETTING_LOOKS[kind + "OnBtn2"] = (OTHER, "开", OTHER_INK)
    SETTING_LOOKS[kind + "OffBtn"] = (OTHER, "关", OTHER_INK)
    SETTING_LOOKS[kind + "OffBtn2"] = (CHOSEN, "关", CHOSEN_INK)
setting = [child("img_setting_bg", "img", 270, 150, "bg")]
for name, (colour, label, ink) in SETTING_LOOKS.items():
    w, h = (40, 40) if name == "closeBtn" else (80, 40)
    i["img_setting_" + name] = pic(w, h, colour, label, label_colour=ink)
    lib["btn"]["btn_setting_" + name] = [child("img_setting_" + name, "img", 0, 0, "")]
setting.append(child("btn_setting_closeBtn", "btn", 640, 160, "closeBtn"))
for row, (kind, label) in enumerate((("music", "音乐"), ("sfx", "音效"), ("animate", "战斗动画"))):
    y = 220 + row * 80
    setting.append(text(kind + "Label", 290, y + 8, 120, 26, 18, 0xFFFFFF, label))
    for suffix, x in (("OnBtn", 440), ("OnBtn2", 440), ("OffBtn", 540), ("OffBtn2", 540)):
        setting.append(child("btn_setting_" + kind + suffix, "btn", x, y, kind + suffix))
lib["mc"]["mc_battle_setting"] = {"children": setting, "frameCount": 1, "loop": False}
merge("content/swf/battle_normal.json", lib)

guide = {"linkage": {"vux.game.view.guide.Guide5MC": "mc_guide5"}, "img": {}, "mc": {}}
guide["img"]["img_guide5_hand"] = pic(120, 80, "#f06020", "点击")
# What each tip tells the player, dark on its pale box.
GUIDE5_INK = "#202020"
GUIDE5_TEXTS = {1: "点击卡牌，查看你的卡组", 3: "通关剧情关卡后解锁战斗", 4: "八张卡牌的卡组已解锁，点击卡牌",
                9: "点击卡牌，升级你的卡牌", 10: "点击这里开始挖掘", 12: "点击进入自由战斗",
                13: "自由战斗已开启，随时可以来挑战", 14: "天梯战已开启，点击战斗进入", 17: "点击领取你的第一个任务",
                18: "商店已开启，点击商店", 19: "点击碎片，合成新的卡牌", 21: "竞技场已开启，点击战斗进入",
                23: "点击这里关闭"}
# The home screen's locked-fight tip stops on frames 3, 14, 19 and 21: each its own colour.
marked = {3: "#40c0ff", 14: "#40ff80", 19: "#ff40c0", 21: "#ffff40"}
for n, colour in marked.items():
    guide["img"]["img_guide5_%d" % n] = pic(360, 120, colour, GUIDE5_TEXTS[n], label_colour=GUIDE5_INK)


# Frame 23 (the close step of the deck overview and of the shop): the tap area "hitAreaMC" over the
# close button at the screen's top-right corner, the tip right under it pointing up at it (a tip amid the
# screen told the player to tap "here" and pointed nowhere).
guide["img"]["img_guide5_23"] = pic(110, 44, "#ff8040", "↑" + GUIDE5_TEXTS[23], label_colour=GUIDE5_INK)
guide["img"]["img_guide5_hitArea"] = pic(100, 80, "#ff8040", "关闭", 0.5)
guide["btn"] = {"btn_guide5_hitArea": [child("img_guide5_hitArea", "img", 0, 0, "")]}


# The chapter map's tutorial stops on frames 1, 4, 9, 10, 12, 13, 17 and 18, each its own colour: frames 1
# and 9 are pressed through "hitMC" over the panel's card button (the clip lies on the root's above
# layer), frame 18 through "hitAreaMC" over the panel's shop button (the clip lies in the panel).
story_marked = {1: "#6090ff", 4: "#a0e040", 9: "#e04040", 10: "#c090ff", 12: "#40e0d0", 13: "#ffa060",
                17: "#ff60ff", 18: "#b0b0b0"}
for n, colour in story_marked.items():
    guide["img"]["img_guide5_%d" % n] = pic(360, 120, colour, GUIDE5_TEXTS[n], label_colour=GUIDE5_INK)
guide["img"]["img_guide5_hitCard"] = pic(90, 70, "#6090ff", "卡牌", 0.5)
guide["img"]["img_guide5_hitShop"] = pic(90, 70, "#b0b0b0", "商店", 0.5)
guide["btn"]["btn_guide5_hitCard"] = [child("img_guide5_hitCard", "img", 0, 0, "")]
guide["btn"]["btn_guide5_hitShop"] = [child("img_guide5_hitShop", "img", 0, 0, "")]
# Frame 17 (the first task): a task button "taskBtn" in the clear band under the chapter's first stages,
# its tip right above it pointing down at it; neither lies over a stage node or the panel's buttons.
guide["img"]["img_guide5_17"] = pic(300, 48, story_marked[17], GUIDE5_TEXTS[17] + " ↓", label_colour=GUIDE5_INK)
guide["img"]["img_guide5_task"] = pic(160, 60, "#c040c0", "领取任务")
guide["btn"]["btn_guide5_task"] = [child("img_guide5_task", "img", 0, 0, "")]


def story_guide5_frame(n):
    if n == 17:
        return [frame_rec("img_guide5_17", "img", 330, 480, "tip"), frame_rec("btn_guide5_task", "btn", 400, 536, "taskBtn")]
    recs = [frame_rec("img_guide5_%d" % n, "img", 300, 260, "tip")]
    if n in (1, 9):
        recs.append(frame_rec("btn_guide5_hitCard", "btn", 760, 560, "hitMC"))
    if n == 18:
        recs.append(frame_rec("btn_guide5_hitShop", "btn", 860, 560, "hitAreaMC"))
    return recs


# Frame 20 (the server's new-activity notice after the check-in): a panel with the notice text "msg" in the
# middle of the stage; the panel is what the input lock holds, and a press on it takes the notice away.
guide["img"]["img_guide5_20"] = pic(560, 240, "#3050a0", "")


# The shop's tutorial: frame 7 on the package page (a tap on it gives the 10000 coins), frame 8 inside
# the coin package's cell, a hand on the foot of its picture pointing down to its buy button (x 60 to
# 260 from y 345 of the cell, which is 321 wide: nothing of it lies over the next cell, drawn after it),
# clear of the package's name between them (from y 320), frame 15 the tip after that purchase.
# Frames 7 and 15 lie in the band between the packages (down to y 500) and the bottom bar (from y 570):
# over no package's button.
SHOP_GUIDE5 = {7: ("img_guide5_shop7", 300, 505), 8: ("img_guide5_shop8", 100, 220), 15: ("img_guide5_shop15", 300, 505)}
guide["img"]["img_guide5_shop7"] = pic(360, 60, "#ffd040", "欢迎来到商店！点击领取10000金币", label_colour=GUIDE5_INK)
guide["img"]["img_guide5_shop8"] = pic(120, 56, "#f06020", "点击购买 ↓", label_colour=GUIDE5_INK)
guide["img"]["img_guide5_shop15"] = pic(360, 60, "#80e0ff", "金币卡包里有新卡牌，点击继续", label_colour=GUIDE5_INK)


def guide5_frame(f):
    if f + 1 in SHOP_GUIDE5:
        name, x, y = SHOP_GUIDE5[f + 1]
        return [frame_rec(name, "img", x, y, "tip")]
    if f == 19:
        msg = text("msg", 220, 220, 520, 200, 22, 0xFFFFFF, "")
        # As a frame record: the instance index after the name, then the text's own fields.
        return [frame_rec("img_guide5_20", "img", 200, 200, "panel"),
                msg[:10] + [0] + msg[10:19] + [msg[20]]]
    if f + 1 in story_marked:
        return story_guide5_frame(f + 1)
    if f == 22:
        return [frame_rec("img_guide5_23", "img", 850, 84, "tip"),
                frame_rec("btn_guide5_hitArea", "btn", 860, 0, "hitAreaMC")]
    if f + 1 in marked:
        return [frame_rec("img_guide5_%d" % (f + 1), "img", 300, 260, "tip")]
    return [frame_rec("img_guide5_hand", "img", 420, 280 - 4 * f, "hand", alpha=0.3 + 0.7 * f / 21)]


guide["mc"]["mc_guide5"] = {
    "frames": [guide5_frame(f) for f in range(23)], "labels": [],
    "objCount": dict({"img_guide5_hand": ["img", 1], "img_guide5_23": ["img", 1], "btn_guide5_hitArea": ["btn", 1],
                      "img_guide5_20": ["img", 1], "msg": ["text", 1]},
                     **{"img_guide5_%d" % n: ["img", 1] for n in list(marked) + list(story_marked)},
                     **{name: ["img", 1] for name, _, _ in SHOP_GUIDE5.values()},
                     **{"btn_guide5_hitCard": ["btn", 1], "btn_guide5_hitShop": ["btn", 1], "btn_guide5_task": ["btn", 1]}),
    "loop": False}

merge("content/swf/guidepig.json", guide)
