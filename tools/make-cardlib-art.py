#!/usr/bin/env python3
"""Writes the sample display-list libraries of the deck overview and the card library,
content/swf/card_group.json and content/swf/card_lib.json (the card-upgrade guide picture
"guide.card.upgrade" is tools/make-cardshow-art.py's).

"card.group" (960 x 640): the portrait holder "head_photo", the VIP badge "vipMC" (eleven frames, one
colour and label per VIP level 0 to 10), the gold frame "vipframe", the texts, the deck index
"cardIndexMC" (four frames, one per slot), and the buttons; the deck grid sits at (180, 100). "arena.card.group":
the arena's deck view over the same background (its badge "vipMC" reads up to VIP15, "redrawBtn").

"card.lib" (960 x 640) with its "banner" (close, sort, select-all, filter), the library bar
"card.lib.sellbar", the filter bar "card.lib.filter.bar", the sell panel "card.lib.sell", the row
"card.lib.item" (960 x 137) and the two stars. Every child is placed in stage coordinates; the
row's children are in row coordinates.

"card.lib.levelup.part1" (960 x 640), the card upgrade screen's display-list half over its GPU half:
only a top bar (sort, filter, select-all, automatic pick, close; the coins "userCoin") and a bottom bar (the count
"selectTxt", the cost "coin", the upgrade button) are drawn, the list area (272, 88, 807 x 458) stays
clear but for the empty-list note "nocardMC".

"card.lib.levelup.part3" and "part4" (960 x 640), the card awakening screen: a top bar (sort, coins
"userCoin", rules "ruleBtn", close) and a bottom bar (the cost "coin", "awakenButton") around the list area
with "nocardMC" and the rules panel "ruleContent" ("okBtn"); left of the list the big card holder "cardPos"
and the awakened form's skill "awakenSkill".

"card.lib.decompose.part1" and "part2" (960 x 640), the decomposition screen: a top bar (filter, balance
"fragment", close) and a bottom bar (the decompose button) around the list area, the empty-list panel
"nocard" with "goShopBtn", the rules panel "ruleContent" with "okBtn"; left of the list the preview holder
"cardPos", the note "nocard", the yield "fragment" and "ruleBtn". "card.lib.filterbar.lite": the race and
rarity buttons with their captions, in stage coordinates.

Run from the repository root: python3 tools/make-cardlib-art.py
"""
import json
from art_records import pic, child, button


def frame_rec(sym, kind, x, y, name, alpha=1):
    return [sym, kind, x, y, 1, 1, 0, 0, alpha, name, 0, None]


def text(name, x, y, w, h, size, colour, value, align="left"):
    return ["text_" + name, "text", x, y, 1, 1, 0, 0, 1, name, w, h, "fzltdhk", colour, size, align, False, False,
            value, None, None]


def clip(lib, name, frames):
    """A clip with one picture per frame: frames is a list of (w, h, colour, label)."""
    recs = []
    count = {}
    for i, (w, h, colour, label) in enumerate(frames):
        sym = "img_%s_%d" % (name, i + 1)
        lib["img"][sym] = pic(w, h, colour, label)
        recs.append([frame_rec(sym, "img", 0, 0, "")])
        count[sym] = ["img", 1]
    lib["mc"]["mc_" + name] = {"frames": recs, "labels": [], "objCount": count, "loop": False}
    return "mc_" + name


def write(path, lib):
    with open(path, "w") as out:
        json.dump(lib, out, ensure_ascii=False, indent=1)
        out.write("\n")


WHITE = 0xFFFFFF
SLOT_COLOURS = ["#c08020", "#20a0c0", "#a040c0", "#40a040"]
VIP_COLOURS = ["#404040", "#6080a0", "#40a0e0", "#e0c040", "#e08040", "#e04040", "#c040c0", "#8040e0",
               "#40c080", "#80c040", "#f0f0f0"]

# ---- card_group.swf ------------------------------------------------------------------------------------
group = {"linkage": {"card.group": "mc_card_group"}, "img": {}, "shape": {}, "spr": {}, "btn": {}, "mc": {}}
group["shape"]["shape_group_bg"] = [["rect", 0, 0, 960, 640, 0x1C2430, 1], ["rect", 0, 0, 176, 640, 0x202C3C, 1],
                                     ["rect", 176, 96, 784, 440, 0x283444, 1]]
group["shape"]["shape_head_holder"] = [["rect", 0, 0, 110, 110, 0x101820, 1]]
group["spr"]["spr_head_photo"] = [child("shape_head_holder", "shape", 0, 0, "")]
group["img"]["img_vipframe"] = pic(118, 118, "#e0b020", "", 0.5)
cardIndex = clip(group, "group_card_index", [(110, 44, c, "卡组 %d" % (i + 1)) for i, c in enumerate(SLOT_COLOURS)])
vip = clip(group, "group_vip", [(90, 30, c, "VIP%d" % i) for i, c in enumerate(VIP_COLOURS)])
g = [child("shape_group_bg", "shape", 0, 0, ""),
     child("spr_head_photo", "spr", 30, 20, "head_photo"),
     child("img_vipframe", "img", 26, 16, "vipframe"),
     child(vip, "mc", 40, 136, "vipMC"),
     text("hero_level", 20, 176, 140, 28, 20, WHITE, "", "center"),
     text("playerNickName", 10, 206, 156, 28, 20, WHITE, "", "center"),
     text("totalCards", 20, 246, 140, 28, 20, WHITE, "", "center"),
     child(cardIndex, "mc", 200, 20, "cardIndexMC"),
     text("curCardGroup", 330, 28, 160, 30, 20, WHITE, ""),
     text("curCardNum", 500, 28, 80, 30, 22, WHITE, ""),
     text("totalStars", 600, 28, 260, 30, 22, WHITE, ""),
     child(button(group, "close_btn", 60, 48, "#a03030", "X"), "btn", 890, 6, "close_btn"),
     child(button(group, "my_cards_btn", 150, 60, "#3070b0", "我的卡牌"), "btn", 14, 300, "my_cards_btn"),
     child(button(group, "edit_btn", 140, 60, "#30a050", "编辑"), "btn", 800, 560, "edit_btn"),
     child(button(group, "card_switch_btn", 150, 60, "#7050a0", "切换卡组"), "btn", 200, 560, "card_switch_btn"),
     child(button(group, "set_default_btn", 170, 60, "#b07020", "设为默认"), "btn", 380, 560, "set_default_btn"),
     child(button(group, "weiboBtn", 70, 50, "#d04040", "微博"), "btn", 14, 560, "weiboBtn"),
     child(button(group, "WXBtn", 70, 50, "#40b040", "微信"), "btn", 94, 560, "WXBtn")]
group["mc"]["mc_card_group"] = {"children": g, "frameCount": 1, "labels": [], "loop": False}

# "arena.card.group": the arena's deck view, the same portrait, frame and texts down the left (its record:
# score, the month's wins, wins and losses), the deck's size and level sum at the top and the redraw button.
# Its VIP badge reads up to VIP15: the deck overview's eleven frames and five wider ones for VIP11 to VIP15.
arena_vip = {"frames": [list(f) for f in group["mc"][vip]["frames"]], "labels": [],
             "objCount": dict(group["mc"][vip]["objCount"]), "loop": False}
for level in range(11, 16):
    sym = "img_group_vip_%d" % (level + 1)
    group["img"][sym] = {"width": 120, "height": 32, "color": "#c0a030", "label": "VIP%d" % level}
    arena_vip["frames"].append([frame_rec(sym, "img", 0, 0, "")])
    arena_vip["objCount"][sym] = ["img", 1]
group["mc"]["mc_arena_group_vip"] = arena_vip
group["img"]["img_arena_group_redraw"] = {"width": 160, "height": 60, "color": "#a03070", "label": "重新选牌"}
group["btn"]["btn_arena_group_redraw"] = [child("img_arena_group_redraw", "img", 0, 0, "")]
group["linkage"]["arena.card.group"] = "mc_arena_card_group"
arena = [child("shape_group_bg", "shape", 0, 0, ""),
         child("spr_head_photo", "spr", 30, 20, "head_photo"),
         child("img_vipframe", "img", 26, 16, "vipframe"),
         child("mc_arena_group_vip", "mc", 40, 136, "vipMC"),
         text("hero_level", 20, 176, 140, 28, 20, WHITE, "", "center"),
         text("playerNickName", 10, 206, 156, 28, 20, WHITE, "", "center")]
arena += [text(name, 20, y, 140, 28, 20, WHITE, "", "center")
          for name, y in (("scoreTF", 256), ("monthWinTF", 296), ("winTF", 336), ("loseTF", 376))]
arena += [text("deck_card_nums_text", 330, 28, 100, 28, 22, WHITE, ""),
          text("deck_card_level_text", 450, 28, 200, 28, 22, WHITE, ""),
          child("btn_close_btn", "btn", 890, 6, "close_btn"),
          child("btn_arena_group_redraw", "btn", 780, 560, "redrawBtn")]
group["mc"]["mc_arena_card_group"] = {"children": arena, "frameCount": 1, "labels": [], "loop": False}
write("content/swf/card_group.json", group)

# ---- card_lib.swf --------------------------------------------------------------------------------------
lib = {"linkage": {"card.lib": "mc_card_lib", "card.lib.sellbar": "mc_lib_sellbar",
                   "card.lib.filter.bar": "mc_lib_filter_bar", "card.lib.sell": "mc_lib_sell",
                   "card.lib.item": "mc_lib_item", "card.lib.item.lightstar": "mc_lib_lightstar",
                   "card.lib.item.blackstar": "mc_lib_blackstar", "card.lib.levelup.part1": "mc_lib_levelup_part1"},
       "img": {}, "shape": {}, "spr": {}, "btn": {}, "mc": {}}
lib["shape"]["shape_lib_bg"] = [["rect", 0, 0, 960, 640, 0x1C2430, 1]]
lib["shape"]["shape_banner"] = [["rect", 0, 0, 960, 80, 0x2A3A50, 1]]
lib["spr"]["spr_banner"] = [child("shape_banner", "shape", 0, 0, ""),
                            child(button(lib, "close_btn", 60, 48, "#a03030", "X"), "btn", 890, 16, "close_btn"),
                            child(button(lib, "sort_btn", 130, 60, "#3070b0", "排序"), "btn", 20, 10, "sort_btn"),
                            child(button(lib, "select_btn", 130, 60, "#3090a0", "筛选"), "btn", 170, 10, "select_btn"),
                            child(button(lib, "select_all_btn", 130, 60, "#a0a030", "全选"), "btn", 320, 10,
                                  "select_all_btn")]
lib["mc"]["mc_card_lib"] = {"children": [child("shape_lib_bg", "shape", 0, 0, ""),
                                         child("spr_banner", "spr", 0, 0, "banner")],
                            "frameCount": 1, "labels": [], "loop": False}
lib["shape"]["shape_bar"] = [["rect", 0, 0, 960, 94, 0x303C50, 1]]
lib["mc"]["mc_lib_sellbar"] = {"children": [
    child("shape_bar", "shape", 0, 0, ""),
    child(button(lib, "sell_btn", 140, 60, "#b04040", "出售"), "btn", 780, 16, "sell_btn"),
    child(button(lib, "enhance", 140, 60, "#40a060", "扩容"), "btn", 620, 16, "enhance"),
    text("cards_pool_value", 40, 30, 80, 32, 24, 0xE0E0A0, "", "center"),
    text("card_limit_value", 120, 30, 120, 32, 24, WHITE, "")], "frameCount": 1, "labels": [], "loop": False}
lib["shape"]["shape_filter_bg"] = [["roundRect", 0, 0, 620, 80, 16, 16, 0x303C50, 0.95]]
fbar = [child("shape_filter_bg", "shape", 170, 80, "")]
for i, (name, label) in enumerate((("filterLevelBtn", "等级"), ("filterRaceBtn", "种族"), ("filterAttrBtn", "属性"),
                                   ("filterRarityBtn", "稀有度"))):
    x = 180 + i * 152
    fbar.append(child(button(lib, name, 140, 56, "#405878", ""), "btn", x, 92, name))
    fbar.append(text(name + "Text", x, 106, 140, 30, 20, WHITE, label, "center"))
lib["mc"]["mc_lib_filter_bar"] = {"children": fbar, "frameCount": 1, "labels": [], "loop": False}
lib["shape"]["shape_sell"] = [["rect", 0, 0, 960, 94, 0x503030, 1]]
lib["mc"]["mc_lib_sell"] = {"children": [
    child("shape_sell", "shape", 0, 0, ""),
    text("card_nums", 40, 30, 160, 32, 24, WHITE, ""),
    text("coin_value", 260, 30, 160, 32, 24, 0xF0C040, ""),
    child(button(lib, "confirm", 140, 60, "#40a060", "确定"), "btn", 620, 16, "confirm"),
    child(button(lib, "cancel", 140, 60, "#806060", "取消"), "btn", 780, 16, "cancel")],
    "frameCount": 1, "labels": [], "loop": False}
# The row.
lib["img"]["img_item_bk"] = pic(960, 133, "#26303e", "")
lib["img"]["img_selectedBg"] = pic(960, 133, "#e0a020", "", 0.6)
lib["img"]["img_vipLogo"] = pic(40, 20, "#e0c040", "VIP")
lib["img"]["img_awaken"] = pic(60, 30, "#c040c0", "觉醒")
lib["spr"]["spr_awakenIcon"] = [child("img_awaken", "img", 0, 0, ""), child("img_vipLogo", "img", 0, 32, "vipLogo")]
lib["img"]["img_cardtip"] = pic(160, 40, "#602020", "")
lib["spr"]["spr_cardtip"] = [child("img_cardtip", "img", 0, 0, ""), text("mtext", 0, 6, 160, 28, 20, WHITE, "", "center")]
lib["shape"]["shape_pos"] = [["rect", 0, 0, 4, 4, 0x000000, 0]]
lib["spr"]["spr_pos"] = [child("shape_pos", "shape", 0, 0, "")]
lib["img"]["img_bar_bg"] = pic(300, 12, "#40a0f0", "")
lib["img"]["img_bar_mask"] = pic(300, 12, "#ffffff", "", 0.3)
lib["spr"]["spr_star_bar"] = [child("img_bar_bg", "img", 0, 0, ""), child("img_bar_mask", "img", 0, 0, "barMask")]
lib["img"]["img_bar_max"] = pic(300, 12, "#f0c040", "")
for name, colour, label in (("nameS", "#e04040", "S"), ("nameA", "#a06010", "A"), ("nameBCD", "#6080a0", "")):
    lib["img"]["img_" + name] = pic(200, 34, colour, label)
value = clip(lib, "lib_valueLabel", [(150, 30, "#405070", "统/攻"), (150, 30, "#804080", "觉醒统/攻")])
row = [child("img_item_bk", "img", 0, 2, "item_bk"),
       child("img_selectedBg", "img", 0, 2, "selectedBg"),
       child("spr_pos", "spr", 16, 8, "head_photo_pos"),
       child("img_nameS", "img", 140, 10, "nameS"), child("img_nameA", "img", 140, 10, "nameA"),
       child("img_nameBCD", "img", 140, 10, "nameBCD"),
       text("card_name", 150, 14, 180, 28, 20, WHITE, ""),
       text("groupName", 360, 14, 150, 28, 18, WHITE, ""),
       child("spr_pos", "spr", 540, 10, "attr_photo_pos"),
       child("spr_pos", "spr", 600, 10, "rarityPos"),
       child(value, "mc", 150, 54, "valueLabel"),
       text("fight_value", 310, 54, 80, 28, 20, WHITE, ""),
       text("power_value", 400, 54, 80, 28, 20, WHITE, ""),
       child("spr_star_bar", "spr", 148, 88, "star_bar_background"),
       child("img_bar_max", "img", 148, 88, "star_bar_background_max"),
       child("spr_awakenIcon", "spr", 500, 50, "awakenIcon"),
       child(button(lib, "upgrade_btn", 120, 50, "#30a050", "升级"), "btn", 680, 42, "upgrade_btn"),
       child(button(lib, "awake_btn", 120, 50, "#a040c0", "觉醒"), "btn", 820, 42, "awake_btn"),
       child("spr_cardtip", "spr", 760, 46, "cardtip")]
lib["mc"]["mc_lib_item"] = {"children": row, "frameCount": 1, "labels": [], "loop": False}
lib["img"]["img_lightstar"] = pic(28, 28, "#f0d020", "")
lib["img"]["img_blackstar"] = pic(24, 24, "#404040", "")
lib["mc"]["mc_lib_lightstar"] = {"children": [child("img_lightstar", "img", 0, 0, "")], "frameCount": 1, "labels": [],
                                 "loop": False}
lib["mc"]["mc_lib_blackstar"] = {"children": [child("img_blackstar", "img", 0, 0, "")], "frameCount": 1, "labels": [],
                                 "loop": False}
# The upgrade screen's display-list half.
lib["shape"]["shape_levelup_top"] = [["rect", 0, 0, 960, 80, 0x2A3A50, 0.9]]
lib["shape"]["shape_levelup_bottom"] = [["rect", 272, 556, 688, 84, 0x2A3A50, 0.9]]
lib["img"]["img_levelup_nocard"] = pic(360, 60, "#506070", "没有可以消耗的卡牌")
lib["mc"]["mc_lib_levelup_nocard"] = {"children": [child("img_levelup_nocard", "img", 0, 0, "")], "frameCount": 1,
                                      "labels": [], "loop": False}
lib["mc"]["mc_lib_levelup_part1"] = {"children": [
    child("shape_levelup_top", "shape", 0, 0, ""),
    child("shape_levelup_bottom", "shape", 0, 0, ""),
    child(button(lib, "levelup_close", 60, 48, "#a03030", "X"), "btn", 890, 16, "closeButton"),
    child(button(lib, "levelup_all", 120, 56, "#a0a030", "全选"), "btn", 320, 12, "allButton"),
    child(button(lib, "levelup_lazy", 120, 56, "#30a0a0", "自动选择"), "btn", 450, 12, "lazyBtn"),
    child(button(lib, "levelup_sort", 120, 56, "#3070b0", "排序"), "btn", 40, 12, "sortButton"),
    child(button(lib, "levelup_filter", 120, 56, "#3090a0", "筛选"), "btn", 180, 12, "filterButton"),
    text("userCoin", 640, 24, 200, 32, 24, 0xF0C040, ""),
    text("selectTxt", 290, 586, 160, 32, 24, WHITE, ""),
    text("coin", 470, 586, 200, 32, 24, 0xF0C040, ""),
    child(button(lib, "levelup_upgrade", 180, 64, "#30a050", "升级"), "btn", 760, 566, "upgradeButton"),
    child("mc_lib_levelup_nocard", "mc", 495, 287, "nocardMC")], "frameCount": 1, "labels": [], "loop": False}
# The decomposition screen's first panel (stage coordinates).
lib["linkage"]["card.lib.decompose.part1"] = "mc_lib_decompose_part1"
# Only a top bar and a bottom bar are drawn: the GPU list (272, 88, 807 x 458) shows between them and the
# second panel stands left of it.
lib["shape"]["shape_decompose_top"] = [["rect", 0, 0, 960, 80, 0x20283A, 0.95]]
lib["shape"]["shape_decompose_bottom"] = [["rect", 272, 556, 688, 84, 0x20283A, 0.95]]
lib["shape"]["shape_decompose_rule"] = [["rect", 0, 0, 520, 340, 0x182030, 1], ["rect", 0, 0, 520, 48, 0x30506A, 1]]
lib["img"]["img_decompose_rule_text"] = pic(480, 220, "#24344a", "分解四星和五星卡牌可以获得卡牌碎片")
lib["mc"]["mc_lib_decompose_rule"] = {"children": [
    child("shape_decompose_rule", "shape", 0, 0, ""),
    child("img_decompose_rule_text", "img", 20, 60, ""),
    child(button(lib, "decompose_rule_ok", 140, 50, "#30a050", "确定"), "btn", 190, 282, "okBtn")],
    "frameCount": 1, "labels": [], "loop": False}
lib["img"]["img_decompose_nocards"] = pic(360, 60, "#506070", "没有可以分解的卡牌")
lib["mc"]["mc_lib_decompose_nocards"] = {"children": [
    child("img_decompose_nocards", "img", 0, 0, ""),
    child(button(lib, "decompose_goShop", 160, 56, "#c08020", "去商店"), "btn", 100, 80, "goShopBtn")],
    "frameCount": 1, "labels": [], "loop": False}
lib["mc"]["mc_lib_decompose_part1"] = {"children": [
    child("shape_decompose_top", "shape", 0, 0, ""),
    child("shape_decompose_bottom", "shape", 0, 0, ""),
    child(button(lib, "decompose_filterBtn", 110, 52, "#5070b0", "筛选"), "btn", 300, 14, "filterBtn"),
    text("fragment", 700, 24, 120, 32, 24, 0x60D0F0, "0"),
    child(button(lib, "decompose_closeBtn", 60, 48, "#a03030", "X"), "btn", 890, 16, "closeBtn"),
    child(button(lib, "decompose_decomposeBtn", 180, 64, "#b04080", "分解"), "btn", 760, 566, "decomposeBtn"),
    child("mc_lib_decompose_nocards", "mc", 495, 260, "nocard"),
    child("mc_lib_decompose_rule", "mc", 220, 150, "ruleContent")],
    "frameCount": 1, "labels": [], "loop": False}
# The second panel: the preview of the chosen card left of the list, the fragments it yields and the rules.
lib["linkage"]["card.lib.decompose.part2"] = "mc_lib_decompose_part2"
lib["shape"]["shape_decompose_left"] = [["rect", 0, 80, 272, 560, 0x283448, 1]]
lib["shape"]["shape_decompose_cardpos"] = [["rect", 0, 0, 4, 4, 0x283448, 0]]
lib["mc"]["mc_lib_decompose_cardpos"] = {"children": [child("shape_decompose_cardpos", "shape", 0, 0, "")],
                                         "frameCount": 1, "labels": [], "loop": False}
lib["img"]["img_decompose_nocard"] = pic(200, 280, "#3a4860", "请选择卡牌")
lib["mc"]["mc_lib_decompose_nocard"] = {"children": [child("img_decompose_nocard", "img", 0, 0, "")],
                                        "frameCount": 1, "labels": [], "loop": False}
lib["img"]["img_decompose_fragicon"] = pic(40, 40, "#60d0f0", "碎")
lib["mc"]["mc_lib_decompose_part2"] = {"children": [
    child("shape_decompose_left", "shape", 0, 0, ""),
    child("mc_lib_decompose_cardpos", "mc", 36, 100, "cardPos"),
    child("mc_lib_decompose_nocard", "mc", 36, 110, "nocard"),
    child("img_decompose_fragicon", "img", 60, 500, ""),
    text("fragment", 110, 504, 120, 32, 24, 0x60D0F0, ""),
    child(button(lib, "decompose_ruleBtn", 90, 44, "#607080", "规则"), "btn", 90, 570, "ruleBtn")],
    "frameCount": 1, "labels": [], "loop": False}
# The two-button filter bar of the decomposition screen (placed at (0, 0): stage coordinates).
lib["linkage"]["card.lib.filterbar.lite"] = "mc_lib_filterbar_lite"
lib["shape"]["shape_filterbar_lite"] = [["rect", 290, 80, 340, 70, 0x30405A, 1]]
lib["mc"]["mc_lib_filterbar_lite"] = {"children": [
    child("shape_filterbar_lite", "shape", 0, 0, ""),
    child(button(lib, "lite_filterRaceBtn", 150, 50, "#4060a0", ""), "btn", 300, 90, "filterRaceBtn"),
    text("filterRaceBtnText", 300, 100, 150, 30, 20, WHITE, "种族", "center"),
    child(button(lib, "lite_filterRarityBtn", 150, 50, "#a06040", ""), "btn", 470, 90, "filterRarityBtn"),
    text("filterRarityBtnText", 470, 100, 150, 30, 20, WHITE, "星级", "center")],
    "frameCount": 1, "labels": [], "loop": False}
# The awakening screen: a top bar (sort, coins "userCoin", rules, close) and a bottom bar (the cost "coin", the
# awaken button) around the list area, the empty-list note "nocardMC" and the rules panel "ruleContent".
lib["linkage"]["card.lib.levelup.part3"] = "mc_lib_levelup_part3"
lib["shape"]["shape_awaken_top"] = [["rect", 0, 0, 960, 80, 0x2E2442, 0.95]]
lib["shape"]["shape_awaken_bottom"] = [["rect", 272, 556, 688, 84, 0x2E2442, 0.95]]
lib["shape"]["shape_awaken_rule"] = [["rect", 0, 0, 520, 340, 0x201830, 1], ["rect", 0, 0, 520, 48, 0x5A3A80, 1]]
lib["img"]["img_awaken_rule_text"] = pic(480, 220, "#302444", "消耗一张同种族同星级的卡牌和金币，使卡牌觉醒")
lib["mc"]["mc_lib_awaken_rule"] = {"children": [
    child("shape_awaken_rule", "shape", 0, 0, ""),
    child("img_awaken_rule_text", "img", 20, 60, ""),
    child(button(lib, "awaken_rule_ok", 140, 50, "#30a050", "确定"), "btn", 190, 282, "okBtn")],
    "frameCount": 1, "labels": [], "loop": False}
lib["img"]["img_awaken_nocard"] = pic(360, 60, "#5a5070", "没有可以消耗的卡牌")
lib["mc"]["mc_lib_awaken_nocard"] = {"children": [child("img_awaken_nocard", "img", 0, 0, "")], "frameCount": 1,
                                     "labels": [], "loop": False}
lib["mc"]["mc_lib_levelup_part3"] = {"children": [
    child("shape_awaken_top", "shape", 0, 0, ""),
    child("shape_awaken_bottom", "shape", 0, 0, ""),
    child(button(lib, "awaken_sort", 120, 56, "#3070b0", "排序"), "btn", 300, 12, "sortButton"),
    text("userCoin", 640, 24, 200, 32, 24, 0xF0C040, ""),
    child(button(lib, "awaken_ruleBtn", 90, 48, "#607080", "规则"), "btn", 780, 16, "ruleBtn"),
    child(button(lib, "awaken_close", 60, 48, "#a03030", "X"), "btn", 890, 16, "closeButton"),
    text("coin", 470, 586, 200, 32, 24, 0xF0C040, ""),
    child(button(lib, "awaken_awakenBtn", 180, 64, "#a040c0", "觉醒"), "btn", 760, 566, "awakenButton"),
    child("mc_lib_awaken_nocard", "mc", 495, 287, "nocardMC"),
    child("mc_lib_awaken_rule", "mc", 220, 150, "ruleContent")],
    "frameCount": 1, "labels": [], "loop": False}
# Left of the list: the big card holder "cardPos" and the awakened form's skill "awakenSkill".
lib["linkage"]["card.lib.levelup.part4"] = "mc_lib_levelup_part4"
lib["shape"]["shape_awaken_left"] = [["rect", 0, 80, 272, 560, 0x30284A, 1]]
lib["shape"]["shape_awaken_cardpos"] = [["rect", 0, 0, 4, 4, 0x30284A, 0]]
lib["mc"]["mc_lib_awaken_cardpos"] = {"children": [child("shape_awaken_cardpos", "shape", 0, 0, "")],
                                      "frameCount": 1, "labels": [], "loop": False}
lib["mc"]["mc_lib_levelup_part4"] = {"children": [
    child("shape_awaken_left", "shape", 0, 0, ""),
    child("mc_lib_awaken_cardpos", "mc", 36, 100, "cardPos"),
    text("awakenSkill", 20, 500, 232, 120, 18, 0xE0C0FF, "")],
    "frameCount": 1, "labels": [], "loop": False}
# The special events' card chooser: part 1 (stage coordinates) a top bar (sort, filter, rules, close), the
# start button and the empty-list note "nocardMC" over the list area; part 2 the left column with the
# preview holder "cardPos", the "nothing chosen" note "nocard" and the advice text "advText".
lib["linkage"]["card.lib.event.part1"] = "mc_lib_event_part1"
lib["shape"]["shape_event_top"] = [["rect", 0, 0, 960, 80, 0x3A2A20, 0.95]]
lib["shape"]["shape_event_bottom"] = [["rect", 272, 556, 688, 84, 0x3A2A20, 0.95]]
lib["img"]["img_event_nocard"] = pic(360, 60, "#705040", "没有可以派出的卡牌")
lib["mc"]["mc_lib_event_nocard"] = {"children": [child("img_event_nocard", "img", 0, 0, "")], "frameCount": 1,
                                    "labels": [], "loop": False}
lib["mc"]["mc_lib_event_part1"] = {"children": [
    child("shape_event_top", "shape", 0, 0, ""),
    child("shape_event_bottom", "shape", 0, 0, ""),
    child(button(lib, "event_sort", 120, 56, "#3070b0", "排序"), "btn", 300, 12, "sortButton"),
    child(button(lib, "event_filter", 120, 56, "#3090a0", "筛选"), "btn", 440, 12, "filterButton"),
    child(button(lib, "event_ruleBtn", 90, 48, "#607080", "规则"), "btn", 780, 16, "ruleBtn"),
    child(button(lib, "event_close", 60, 48, "#a03030", "X"), "btn", 890, 16, "closeButton"),
    child(button(lib, "event_start", 180, 64, "#c06020", "出战"), "btn", 760, 566, "startBtn"),
    child("mc_lib_event_nocard", "mc", 495, 287, "nocardMC")], "frameCount": 1, "labels": [], "loop": False}
lib["linkage"]["card.lib.event.part2"] = "mc_lib_event_part2"
lib["shape"]["shape_event_left"] = [["rect", 0, 80, 272, 560, 0x40302A, 1]]
lib["shape"]["shape_event_cardpos"] = [["rect", 0, 0, 4, 4, 0x40302A, 0]]
lib["mc"]["mc_lib_event_cardpos"] = {"children": [child("shape_event_cardpos", "shape", 0, 0, "")],
                                     "frameCount": 1, "labels": [], "loop": False}
lib["img"]["img_event_nocard_pick"] = pic(200, 280, "#503c34", "请选择出战卡牌")
lib["mc"]["mc_lib_event_nocard_pick"] = {"children": [child("img_event_nocard_pick", "img", 0, 0, "")],
                                         "frameCount": 1, "labels": [], "loop": False}
lib["mc"]["mc_lib_event_part2"] = {"children": [
    child("shape_event_left", "shape", 0, 0, ""),
    child("mc_lib_event_cardpos", "mc", 36, 100, "cardPos"),
    child("mc_lib_event_nocard_pick", "mc", 36, 110, "nocard"),
    text("advText", 16, 500, 240, 70, 20, 0xF0C040, "")],
    "frameCount": 1, "labels": [], "loop": False}
write("content/swf/card_lib.json", lib)

# ---- guidepig.swf: the card-upgrade guide picture ------------------------------------------------------
