#!/usr/bin/env python3
"""Writes the sample art of the achievement screen.

content/swf/achievement.json (display list):
- "achievement.tab" (stage coordinates, y 110..170): the five tabs, tab n at x 20 + 180 n: the focused
  look "tabCover<n>" (a bright plate) with its label "tabCover<n>Label", and the button "tabButton<n>"
  (a dark plate) that is shown while the tab is not focused.
- "achievement.banner" (stage coordinates, y 0..100): the close button "closeButton" (top right), the
  text "ratioText" and the bar "progressbar" (400 x 24) whose child "barMask" (the filled part, 400
  wide in the art) is cut to the ratio.

content/art/ach_item.json (GPU art library "ach_item"):
- "spr_item" (one list row, 940 x 105): the backgrounds "greyBg" (grey) and "shineBg" (gold), the title
  bars "titlebar" (red) and "titlebarGrey" (dark grey), the title-reward image "title", the texts
  "achDesc", "rewardItem1" (the currency amount) and "rewardItem2" (the title name), the small icons
  "iconCoin", "iconTicket", "iconDiamond", the movie "bigIcon" holding the big icons "bigIconCoin",
  "bigIconTicket", "bigIconDiamond" and their grey looks "bigIcon...Grey", the claim button
  "rewardBtn" and the state marks "iconComplete" and "iconUndone".

Every part has its own colour so that pictures of the screen can be checked by pixels.

Run from the repository root: python3 tools/make-achievement-art.py
"""
import json
from art_records import pic, child, button, rect


def text(name, x, y, w, h, size, colour, value, align="left"):
    return ["text_" + name, "text", x, y, 1, 1, 0, 0, 1, name, w, h, "fzltdhk", colour, size, align, False, False,
            value, None, None]


def flash_library():
    lib = {"linkage": {"achievement.tab": "mc_tab", "achievement.banner": "mc_banner"},
           "img": {}, "shape": {}, "spr": {}, "btn": {}, "mc": {}}
    shape, mc = lib["shape"], lib["mc"]
    names = ["全部", "成长", "卡牌", "战斗", "社交"]
    tab = []
    for n, name in enumerate(names):
        shape["shape_cover%d" % n] = rect(170, 56, 0xF0C040, 1, 10)
        mc["mc_cover%d" % n] = {"children": [child("shape_cover%d" % n, "shape", 0, 0, "")]}
        mc["mc_cover%d_label" % n] = {"children": [text("label%d" % n, 0, 0, 170, 40, 24, 0x402000, name, "center")]}
        btn = button(lib, "tab%d" % n, 170, 56, "#405070", name)
        x = 20 + 180 * n
        tab += [child(btn, "btn", x, 110, "tabButton%d" % n),
                child("mc_cover%d" % n, "mc", x, 110, "tabCover%d" % n),
                child("mc_cover%d_label" % n, "mc", x, 118, "tabCover%dLabel" % n)]
    mc["mc_tab"] = {"children": tab}

    close = button(lib, "ach_close", 64, 64, "#a04040", "X")
    shape["shape_banner"] = rect(960, 100, 0x2A1E14)
    shape["shape_bar_bg"] = rect(404, 28, 0x101010)
    shape["shape_bar_fill"] = rect(400, 24, 0x40D060)
    mc["mc_bar_mask"] = {"children": [child("shape_bar_fill", "shape", 0, 0, "")]}
    mc["mc_progressbar"] = {"children": [child("shape_bar_bg", "shape", -2, -2, ""),
                                         child("mc_bar_mask", "mc", 0, 0, "barMask")]}
    mc["mc_banner"] = {"children": [
        child("shape_banner", "shape", 0, 0, ""),
        text("title", 20, 20, 200, 50, 32, 0xFFE0A0, "成就"),
        child("mc_progressbar", "mc", 260, 36, "progressbar"),
        text("ratioText", 680, 32, 160, 36, 24, 0xFFFFFF, "", "center"),
        child(close, "btn", 886, 10, "closeButton"),
    ]}
    return lib


def gpu_library():
    lib = {"img": {}, "s9": {}, "shapeImg": {}, "spr": {}, "mc": {}, "btn": {}}
    img = lib["img"]
    # A row's backgrounds are pictures of half its width shown twice as wide: an atlas picture is at most
    # 512 wide. The done row's gold is dark enough for its white texts.
    img["img_grey_bg"] = pic(470, 105, "#6a6a6a", "")
    img["img_shine_bg"] = pic(470, 105, "#a07818", "")
    img["img_titlebar"] = pic(120, 30, "#c03030", "")
    img["img_titlebar_grey"] = pic(120, 30, "#383838", "")
    img["img_title"] = pic(40, 40, "#c040c0", "T")
    img["img_icon_coin"] = pic(28, 28, "#ffd020", "")
    img["img_icon_ticket"] = pic(28, 28, "#ff60a0", "")
    img["img_icon_diamond"] = pic(28, 28, "#40e0ff", "")
    img["img_big_coin"] = pic(80, 80, "#f0b000", "")
    img["img_big_ticket"] = pic(80, 80, "#e04080", "")
    img["img_big_diamond"] = pic(80, 80, "#20a0e0", "")
    img["img_big_coin_grey"] = pic(80, 80, "#8a8a7a", "")
    img["img_big_ticket_grey"] = pic(80, 80, "#8a7a80", "")
    img["img_big_diamond_grey"] = pic(80, 80, "#7a8490", "")
    img["img_reward_btn"] = pic(120, 56, "#30c040", "领取")
    img["img_complete"] = pic(100, 56, "#2050d0", "OK")
    img["img_undone"] = pic(100, 56, "#505050", "...")
    lib["btn"]["btn_reward"] = [child("img_reward_btn", "img", 0, 0, "")]
    big = []
    for name, sym in (("bigIconCoin", "img_big_coin"), ("bigIconTicket", "img_big_ticket"),
                      ("bigIconDiamond", "img_big_diamond"), ("bigIconCoinGrey", "img_big_coin_grey"),
                      ("bigIconTicketGrey", "img_big_ticket_grey"), ("bigIconDiamondGrey", "img_big_diamond_grey")):
        big.append([sym, "img", 0, 0, 1, 1, 0, 0, 1, name, 0, None])
    lib["mc"]["mc_big_icon"] = {"frames": [big], "labels": [],
                                "objCount": {c[0]: ["img", 1] for c in big}, "loop": False}
    lib["spr"]["spr_item"] = [
        ["img_grey_bg", "img", 0, 0, 2, 1, 0, 0, 1, "greyBg", None, None],
        ["img_shine_bg", "img", 0, 0, 2, 1, 0, 0, 1, "shineBg", None, None],
        child("mc_big_icon", "mc", 12, 12, "bigIcon"),
        child("img_titlebar", "img", 110, 10, "titlebar"),
        child("img_titlebar_grey", "img", 110, 10, "titlebarGrey"),
        text("achDesc", 110, 50, 500, 30, 18, 0xFFFFFF, ""),
        child("img_icon_coin", "img", 620, 20, "iconCoin"),
        child("img_icon_ticket", "img", 620, 20, "iconTicket"),
        child("img_icon_diamond", "img", 620, 20, "iconDiamond"),
        text("rewardItem1", 652, 20, 120, 28, 18, 0xFFFFFF, ""),
        child("img_title", "img", 620, 56, "title"),
        text("rewardItem2", 664, 62, 120, 28, 18, 0xFFFFFF, ""),
        child("btn_reward", "btn", 800, 24, "rewardBtn"),
        child("img_complete", "img", 810, 24, "iconComplete"),
        child("img_undone", "img", 810, 24, "iconUndone"),
    ]
    return lib


json.dump(flash_library(), open("content/swf/achievement.json", "w"), ensure_ascii=False, indent=1)
json.dump(gpu_library(), open("content/art/ach_item.json", "w"), ensure_ascii=False, indent=1)
