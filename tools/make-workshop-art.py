#!/usr/bin/env python3
"""Writes the sample display-list library of the fragment compose screen, content/swf/fragment.json.

"card.fragment.main" (960 x 640): the backdrop "mainBg" (the screen moves it under its grid), a top bar
(close, renewal, rules and filter buttons; the balances "fragmentCount", "userCoin", "userDiamond"; the
count-down "leftTime") and a bottom bar (the price "coin", the compose button "composeBtn"); the grid
area (40, 95, 937 x 455) stays clear. The rules panel "ruleContent" with its "okBtn" sits in the middle.

"card.fragment.filterbar": the race and rarity buttons with their captions, in stage coordinates.

"card.fragment.item" (352 x 170): the backdrops "background" and "selectBg", the rarity badges "rarityA"
and "rarityS", the name plates "nameBgA" and "nameBgS" (each look its own colour), the texts "itemName"
and "fragment", the picture holder "avatarPos" (left), the VIP mark "viplogo" above it and the lock "locked", which
lies over the middle of the tap zone (x 130 on), between the name plate and the count; neither mark
covers a text, the plates or the head picture.

Run from the repository root: python3 tools/make-workshop-art.py
"""
import json
from art_records import pic, child, button


def text(name, x, y, w, h, size, colour, value, align="left"):
    return ["text_" + name, "text", x, y, 1, 1, 0, 0, 1, name, w, h, "fzltdhk", colour, size, align, False, False,
            value, None, None]


def mc(lib, name, children):
    lib["mc"]["mc_" + name] = {"children": children, "frameCount": 1, "labels": [], "loop": False}
    return "mc_" + name


def picture_mc(lib, name, w, h, colour, label, alpha=1):
    lib["img"]["img_" + name] = pic(w, h, colour, label, alpha)
    return mc(lib, name, [child("img_" + name, "img", 0, 0, "")])


WHITE = 0xFFFFFF
lib = {"linkage": {"card.fragment.main": "mc_fragment_main", "card.fragment.filterbar": "mc_fragment_filterbar",
                   "card.fragment.item": "mc_fragment_item"},
       "img": {}, "shape": {}, "spr": {}, "btn": {}, "mc": {}}

# ---- the screen -----------------------------------------------------------------------------------------
lib["shape"]["shape_fragment_bg"] = [["rect", 0, 0, 960, 640, 0x1A2236, 1]]
lib["shape"]["shape_fragment_top"] = [["rect", 0, 0, 960, 88, 0x2A3A56, 1]]
lib["shape"]["shape_fragment_bottom"] = [["rect", 0, 556, 960, 84, 0x2A3A56, 1]]
lib["shape"]["shape_fragment_rule"] = [["rect", 0, 0, 520, 340, 0x182030, 1], ["rect", 0, 0, 520, 48, 0x305070, 1]]
lib["img"]["img_fragment_rule_text"] = pic(480, 220, "#24344a", "消耗碎片和金币合成卡牌，钻石可以刷新")
rule = mc(lib, "fragment_rule", [child("shape_fragment_rule", "shape", 0, 0, ""),
                                 child("img_fragment_rule_text", "img", 20, 60, ""),
                                 child(button(lib, "fragment_rule_ok", 140, 50, "#30a050", "确定"), "btn", 190, 282,
                                       "okBtn")])
bg = mc(lib, "fragment_bg", [child("shape_fragment_bg", "shape", 0, 0, "")])
mc(lib, "fragment_main", [
    child(bg, "mc", 0, 0, "mainBg"),
    child("shape_fragment_top", "shape", 0, 0, ""),
    child("shape_fragment_bottom", "shape", 0, 0, ""),
    child(button(lib, "fragment_close", 60, 48, "#a03030", "X"), "btn", 890, 20, "closeBtn"),
    child(button(lib, "fragment_refresh", 110, 52, "#c08020", "刷新"), "btn", 770, 18, "refreshBtn"),
    child(button(lib, "fragment_rule_btn", 80, 52, "#607080", "规则"), "btn", 680, 18, "ruleBtn"),
    child(button(lib, "fragment_filter", 100, 52, "#5070b0", "筛选"), "btn", 20, 18, "filterBtn"),
    text("fragmentCount", 140, 28, 110, 32, 24, 0x60D0F0, "0"),
    text("userCoin", 260, 28, 140, 32, 24, 0xF0C040, "0"),
    text("userDiamond", 410, 28, 110, 32, 24, 0x80E0FF, "0"),
    text("leftTime", 540, 28, 130, 32, 24, WHITE, "00:00:00"),
    text("coin", 520, 586, 160, 32, 24, 0xF0C040, "0"),
    child(button(lib, "fragment_compose", 180, 64, "#30a050", "合成"), "btn", 760, 566, "composeBtn"),
    child(rule, "mc", 220, 150, "ruleContent")])

# ---- the filter bar -------------------------------------------------------------------------------------
lib["shape"]["shape_fragment_filterbar"] = [["rect", 10, 80, 340, 70, 0x30405A, 1]]
mc(lib, "fragment_filterbar", [
    child("shape_fragment_filterbar", "shape", 0, 0, ""),
    child(button(lib, "fragment_filterRace", 150, 50, "#4060a0", ""), "btn", 20, 90, "filterRaceBtn"),
    text("filterRaceBtnText", 20, 100, 150, 30, 20, WHITE, "种族", "center"),
    child(button(lib, "fragment_filterRarity", 150, 50, "#a06040", ""), "btn", 190, 90, "filterRarityBtn"),
    text("filterRarityBtnText", 190, 100, 150, 30, 20, WHITE, "星级", "center")])

# ---- the cell -------------------------------------------------------------------------------------------
mc(lib, "fragment_item", [
    child(picture_mc(lib, "fragment_item_bg", 352, 160, "#34445e", ""), "mc", 0, 0, "background"),
    child(picture_mc(lib, "fragment_item_select", 352, 160, "#e0b040", ""), "mc", 0, 0, "selectBg"),
    child(picture_mc(lib, "fragment_item_nameA", 200, 40, "#4070c0", ""), "mc", 140, 14, "nameBgA"),
    child(picture_mc(lib, "fragment_item_nameS", 200, 40, "#c04070", ""), "mc", 140, 14, "nameBgS"),
    child(picture_mc(lib, "fragment_item_rarityA", 40, 40, "#60a0ff", "A"), "mc", 300, 110, "rarityA"),
    child(picture_mc(lib, "fragment_item_rarityS", 40, 40, "#ff6090", "S"), "mc", 300, 110, "rarityS"),
    text("itemName", 146, 20, 190, 30, 20, WHITE, ""),
    text("fragment", 150, 110, 120, 30, 22, 0x60D0F0, ""),
    child(picture_mc(lib, "fragment_item_avatar", 110, 110, "#202838", "", 1), "mc", 15, 25, "avatarPos"),
    child(picture_mc(lib, "fragment_item_vip", 60, 22, "#f0d020", "VIP"), "mc", 20, 2, "viplogo"),
    child(picture_mc(lib, "fragment_item_locked", 48, 48, "#505050", "锁"), "mc", 228, 58, "locked")])

with open("content/swf/fragment.json", "w") as out:
    json.dump(lib, out, ensure_ascii=False, indent=1)
    out.write("\n")
