#!/usr/bin/env python3
"""Writes the card detail and handbook art of the sample display-list libraries.

content/swf/cardshow.json: "vuxt.cardShow" (960 x 640: the big face's holder "cardViewpos" on the left,
name, awakening marks, factions, element icon and text, level label, type text, hero and faction skill
texts, the experience bar "expBar" with its 310-wide "expBarMask", "exp_full", "exp_value", the buttons
"upgradeBtn", "awakenBtn", "upgradeTreeButton", "shareBtn", "skipBtn" and the share panel "sharePanel"
with "weiboBtn" and "WXBtn"), the star bitmaps "card.show.level.star" and "card.show.level.emptyStar",
"cardshow.skilltree" (six form slots "level1" .. "level6", "icon1" .. "icon5", "awakenLogo",
"currentLogo", "skillBoard", "skillShort", "skillDetail", "cardfrom") and "cardshow.full" ("cardPos",
"leftButton", "rightButton").

content/swf/handbook.json: "vux.game.view.handbook.Container" (progress text "pTxt", bar "pBar" with its
190-wide fill "mmc", "closeBtn", "filterBtn", "preBtn", "nextBtn" and the cells "card1" .. "card12",
each with "headContainer", "rarityMC" (five frames of distinct colours) and "cardName") and
"vux.game.view.handbook.FilterBar" ("filterRaceBtn", "filterRarityBtn" and their labels).

content/swf/guidepig.json: "guide.card.upgrade", the card-upgrade tutorial's picture (eight frames: 1 and 2
for the card detail and the deck overview, 3 to 7 for the upgrade screen, 8 for the first achievement).

Run from the repository root: python3 tools/make-cardshow-art.py
"""
import json
from art_records import pic, child, button, rect


def text(name, x, y, w, h, size, colour, value, align="left"):
    return [name, "text", x, y, 1, 1, 0, 0, 1, name, w, h, "fzltdhk", colour, size, align, False, False, value,
            None, None]


def frames(syms):
    """A stopped clip showing one image symbol per frame."""
    return {"frames": [[[s, "img", 0, 0, 1, 1, 0, 0, 1, "", 0, None]] for s in syms], "labels": [],
            "objCount": {s: ["img", 1] for s in syms}, "loop": False}


def write(path, lib):
    with open(path, "w") as out:
        json.dump(lib, out, ensure_ascii=False, indent=1)
        out.write("\n")


# ---- cardshow.swf
lib = {"linkage": {"vuxt.cardShow": "mc_cardshow", "card.show.level.star": "img_star",
                   "card.show.level.emptyStar": "img_emptyStar", "cardshow.skilltree": "mc_skilltree",
                   "cardshow.full": "mc_full"},
       "img": {}, "shape": {}, "spr": {}, "btn": {}, "mc": {}}
img, shape, mc = lib["img"], lib["shape"], lib["mc"]
img["img_star"] = pic(28, 28, "#ffd000", "")
img["img_emptyStar"] = pic(22, 22, "#707070", "")
shape["shape_cardshow"] = rect(960, 640, 0x1E2430)
shape["shape_awaken"] = rect(20, 40, 0xE0A020, 1, 6)
shape["shape_attr"] = rect(40, 40, 0x3080D0, 1, 20)
shape["shape_expbg"] = rect(310, 20, 0x303840, 1, 8)
shape["shape_expfill"] = rect(310, 20, 0x40C060, 1, 8)
shape["shape_expfull"] = rect(310, 20, 0xE0B030, 1, 8)
shape["shape_sharebg"] = rect(200, 70, 0x506070, 1, 10)
mc["mc_holder"] = {"children": []}
mc["mc_awaken"] = {"children": [child("shape_awaken", "shape", 0, 0, "")]}
mc["mc_attr"] = {"children": [child("shape_attr", "shape", 0, 0, "")]}
mc["mc_expbar"] = {"children": [child("shape_expbg", "shape", 0, 0, ""),
                                ["mc_expfill", "mc", 0, 0, 1, 1, 0, 0, 1, "expBarMask", None, None]]}
mc["mc_expfill"] = {"children": [child("shape_expfill", "shape", 0, 0, "")]}
mc["mc_expfull"] = {"children": [child("shape_expfull", "shape", 0, 0, "")]}
weibo = button(lib, "weibo", 85, 50, "#d04040", "微博")
wx = button(lib, "wx", 85, 50, "#40b040", "微信")
mc["mc_sharepanel"] = {"children": [child("shape_sharebg", "shape", 0, 0, ""), child(weibo, "btn", 10, 10, "weiboBtn"),
                                    child(wx, "btn", 105, 10, "WXBtn")]}
upgrade = button(lib, "upgrade", 110, 44, "#3070c0", "升级")
awaken = button(lib, "awaken", 110, 44, "#a040c0", "觉醒")
tree = button(lib, "tree", 110, 44, "#30a090", "技能树")
share = button(lib, "share", 110, 44, "#c08030", "分享")
skip = button(lib, "skip", 90, 44, "#806060", "跳过")
W = 0xFFFFFF
mc["mc_cardshow"] = {"children": [
    child("shape_cardshow", "shape", 0, 0, "background"),
    # The detail closes on a tap anywhere but its buttons: a line under the big face says so.
    ["text_closehint", "text", 40, 612, 1, 1, 0, 0, 1, "", 382, 26, "fzltdhk", 0xA0B0C8, 18, "center", False,
     False, "点击任意处关闭", None, None],
    child("mc_holder", "mc", 40, 31, "cardViewpos"),
    text("card_name", 560, 50, 380, 50, 34, W, "", "center"),
    child("mc_awaken", "mc", 560, 56, "awaken_left"),
    child("mc_awaken", "mc", 920, 56, "awaken_right"),
    text("card_shili", 560, 130, 150, 36, 22, 0xC0D0FF, ""),
    child("mc_attr", "mc", 718.95, 126, "attrTipImage"),
    text("card_attribute", 781.45, 130, 120, 36, 22, 0xC0D0FF, ""),
    text("card_level", 560, 216, 100, 32, 22, W, "等级"),
    text("card_intro", 560, 262, 380, 40, 18, 0xD0D0D0, ""),
    # The skill lines wrap to a second line (the descriptions below follow their laid-out height).
    text("hero_skill", 560, 310, 380, 56, 20, 0xFFD080, ""),
    text("hero_skill_description", 560, 342, 380, 60, 16, 0xE0E0E0, ""),
    text("race_skill", 560, 420, 380, 56, 20, 0x80D0FF, ""),
    text("race_skill_description", 560, 452, 380, 60, 16, 0xE0E0E0, ""),
    child("mc_expbar", "mc", 595, 530, "expBar"),
    child("mc_expfull", "mc", 595, 530, "exp_full"),
    text("exp_value", 595, 552, 310, 28, 18, W, "", "center"),
    child(upgrade, "btn", 560, 588, "upgradeBtn"),
    child(awaken, "btn", 560, 588, "awakenBtn"),
    child(tree, "btn", 685, 588, "upgradeTreeButton"),
    child(share, "btn", 810, 588, "shareBtn"),
    child(skip, "btn", 860, 10, "skipBtn"),
    child("mc_sharepanel", "mc", 720, 505, "sharePanel"),
]}

# The skill tree: six slots of small faces (192 x 218 at 0.88), their level icons, the markers and the
# skill board.
shape["shape_slot"] = rect(169, 192, 0x2A3040, 1, 10)
shape["shape_icon"] = rect(30, 30, 0x80A0E0, 1, 15)
shape["shape_awakenlogo"] = rect(100, 30, 0xE0A020, 0.9, 8)
shape["shape_current"] = rect(169, 192, 0xFFE060, 0.35, 10)
shape["shape_board"] = rect(900, 200, 0x283040, 1, 12)
mc["mc_slot"] = {"children": [child("shape_slot", "shape", 0, 0, "")]}
mc["mc_icon"] = {"children": [child("shape_icon", "shape", 0, 0, "")]}
mc["mc_awakenlogo"] = {"children": [child("shape_awakenlogo", "shape", 0, 0, ""),
                                    text("awakenText", 0, 2, 100, 26, 18, 0x402000, "觉醒", "center")]}
mc["mc_current"] = {"children": [child("shape_current", "shape", 0, 0, "")]}
mc["mc_board"] = {"children": [child("shape_board", "shape", 0, 0, "")]}
tree_children = []
for i in range(6):
    tree_children.append(child("mc_slot", "mc", 8 + i * 157, 60, "level%d" % (i + 1)))
for i in range(5):
    tree_children.append(child("mc_icon", "mc", 8 + i * 157 + 70, 262, "icon%d" % (i + 1)))
tree_children += [child("mc_awakenlogo", "mc", 0, 0, "awakenLogo"), child("mc_current", "mc", 0, 0, "currentLogo"),
                  child("mc_board", "mc", 30, 330, "skillBoard"),
                  text("skillShort", 50, 345, 860, 34, 22, 0xFFD080, ""),
                  text("skillDetail", 50, 385, 860, 80, 18, 0xE0E0E0, ""),
                  text("cardfrom", 50, 480, 860, 34, 18, 0x90C0FF, "")]
mc["mc_skilltree"] = {"children": tree_children}

left = button(lib, "left", 60, 90, "#6080a0", "<")
right = button(lib, "right", 60, 90, "#6080a0", ">")
mc["mc_full"] = {"children": [child("mc_holder", "mc", 289, 31, "cardPos"), child(left, "btn", 180, 275, "leftButton"),
                              child(right, "btn", 720, 275, "rightButton")]}
write("content/swf/cardshow.json", lib)

# ---- handbook.swf
hb = {"linkage": {"vux.game.view.handbook.Container": "mc_handbook", "vux.game.view.handbook.FilterBar": "mc_filterbar"},
      "img": {}, "shape": {}, "spr": {}, "btn": {}, "mc": {}}
hb["shape"]["shape_bg"] = rect(960, 640, 0x243028)
hb["shape"]["shape_barbg"] = rect(190, 16, 0x404040, 1, 6)
hb["shape"]["shape_barfill"] = rect(190, 16, 0x50C050, 1, 6)
# A cell: the head picture, the name under it and the rarity tag under the name (clear of the head).
hb["shape"]["shape_cell"] = rect(130, 172, 0x38443C, 1, 10)
hb["shape"]["shape_filterbg"] = rect(390, 64, 0x506050, 1, 10)
rarities = ["#c0c0c0", "#60c060", "#3080e0", "#a040e0", "#e0a020"]
for r, colour in enumerate(rarities, 1):
    hb["img"]["img_rarity%d" % r] = pic(40, 20, colour, "")
hb["mc"]["mc_rarity"] = frames(["img_rarity%d" % r for r in range(1, 6)])
hb["mc"]["mc_empty"] = {"children": []}
hb["mc"]["mc_fill"] = {"children": [child("shape_barfill", "shape", 0, 0, "")]}
hb["mc"]["mc_bar"] = {"children": [child("shape_barbg", "shape", 0, 0, ""), child("mc_fill", "mc", 0, 0, "mmc")]}
hb["mc"]["mc_cell"] = {"children": [child("shape_cell", "shape", 0, 0, ""), child("mc_empty", "mc", 18, 8, "headContainer"),
                                    child("mc_rarity", "mc", 45, 144, "rarityMC"),
                                    text("cardName", 0, 112, 130, 30, 18, 0xFFFFFF, "", "center")]}
close = button(hb, "close", 60, 48, "#a03030", "X")
filt = button(hb, "filter", 120, 48, "#3090a0", "筛选")
pre = button(hb, "pre", 44, 90, "#6080a0", "<")
nxt = button(hb, "next", 44, 90, "#6080a0", ">")
race = button(hb, "race", 180, 44, "#407090", "")
rar = button(hb, "rarity", 180, 44, "#704090", "")
cells = []
for i in range(12):
    cells.append(child("mc_cell", "mc", 60 + (i % 6) * 145, 110 + (i // 6) * 230, "card%d" % (i + 1)))
hb["mc"]["mc_handbook"] = {"children": [
    child("shape_bg", "shape", 0, 0, ""),
    text("title", 380, 14, 200, 44, 30, 0xFFFFFF, "图鉴", "center"),
    text("pTxt", 40, 24, 130, 30, 20, 0xFFFFFF, "0/0"),
    child("mc_bar", "mc", 170, 31, "pBar"),
    child(filt, "btn", 740, 12, "filterBtn"),
    child(close, "btn", 884, 12, "closeBtn"),
    child(pre, "btn", 8, 300, "preBtn"),
    child(nxt, "btn", 916, 300, "nextBtn"),  # right of the last column (which ends at 915)
] + cells}
hb["mc"]["mc_filterbar"] = {"children": [
    child("shape_filterbg", "shape", 0, 0, ""),
    child(race, "btn", 10, 10, "filterRaceBtn"),
    text("filterRaceBtnText", 10, 18, 180, 30, 18, 0xFFFFFF, "全部种族", "center"),
    child(rar, "btn", 200, 10, "filterRarityBtn"),
    text("filterRarityBtnText", 200, 18, 180, 30, 18, 0xFFFFFF, "全部稀有度", "center"),
]}
write("content/swf/handbook.json", hb)

# ---- guidepig.swf: the card-upgrade tutorial's picture
path = "content/swf/guidepig.json"
with open(path) as f:
    gp = json.load(f)
gp["linkage"]["guide.card.upgrade"] = "mc_guide_card_upgrade"
gp.setdefault("img", {})["img_guide_upgrade_1"] = pic(240, 80, "#e0e0a0", "点击升级")
gp["img"]["img_guide_upgrade_2"] = pic(240, 80, "#f0d060", "点击升级卡牌")
# Frames 3 to 7 guide the upgrade screen (the clip at the screen's origin): an introduction (3) and the
# closing explanation (7) amid the list area (272, 88 to 960, 556), each the press its step waits for;
# the first candidate (4) right under the list's first row (88 to 218), the upgrade button (5) right above
# it (760, 566); a spare frame (6) amid the list area too. None covers the top bar's sort, filter and
# selection buttons. Frame 8, a press-to-continue notice on the home screen, lies in the stage's middle.
steps = [("img_guide_upgrade_3", 380, 84, "#a0e0a0", "这是卡牌升级界面，点击继续"),
         ("img_guide_upgrade_4", 380, 84, "#a0c0f0", "选择右边第一张卡牌"),
         ("img_guide_upgrade_5", 380, 84, "#f0a0a0", "点击右下角的升级按钮"),
         ("img_guide_upgrade_6", 240, 60, "#c0c0c0", ""),
         ("img_guide_upgrade_7", 400, 84, "#e0a0f0", "卡牌满级后可以觉醒，点击完成"),
         # Frame 8: after the first achievement's congratulation, pointing to the achievement screen.
         ("img_guide_upgrade_8", 400, 84, "#f0b070", "完成成就后到成就界面领取奖励，点击继续")]
upgrade_guide = frames(["img_guide_upgrade_1", "img_guide_upgrade_2"])
# The clip lies at each screen's origin: frame 1 right under the deck overview's first card face (its
# lock's target), frame 2 beside the card detail's upgrade button (560, 588).
upgrade_guide["frames"][0][0][2:4] = [180, 310]
upgrade_guide["frames"][1][0][2:4] = [440, 500]
for sym, w, h, colour, label in steps:
    gp["img"][sym] = pic(w, h, colour, label)
    upgrade_guide["frames"].append([[sym, "img", 0, 0, 1, 1, 0, 0, 1, "", 0, None]])
    upgrade_guide["objCount"][sym] = ["img", 1]
for frame, place in ((2, [426, 280]), (3, [426, 232]), (4, [560, 470]), (5, [496, 292]), (6, [416, 280]),
                     (7, [280, 278])):
    upgrade_guide["frames"][frame][0][2:4] = place
gp.setdefault("mc", {})["mc_guide_card_upgrade"] = upgrade_guide
write(path, gp)
