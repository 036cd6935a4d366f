#!/usr/bin/env python3
"""Writes the profile's sample symbol libraries: content/swf/player_info.json (the profile "player.info" with
every child: the 204-wide bright "maskMC" of "exeBar", "sexMC" and "sexBG" of two frames, the head chooser
"changeHeadPicMC" with its "backBtn", the badge holder "flagContainer"; and the chooser's row
"vux.game.view.head.Item" with the cells "cardMC1".."cardMC4", each holding "headContainer"),
content/swf/sig_edit.json (the editors "nickname.edit" and "signature.edit") and the head picture
card_head_1031 in content/media (card_head_0000, the empty cell, is the handbook's). Run
from the checkout."""
import json


def img(w, h, c, label): return {"width": w, "height": h, "color": c, "label": label}
def ch(sym, kind, x, y, name="", sx=1, sy=1): return [sym, kind, x, y, sx, sy, 0, 0, 1, name, None, None]
def txt(name, x, y, w, h, size=22, color=0xFFFFFF, align="left", text=""):
    return [name, "text", x, y, 1, 1, 0, 0, 1, name, w, h, "fzltdhk", color, size, align, False, False, text, None, None]


def frames(syms, kind="shape"):
    """A stopped clip showing one symbol per frame."""
    return {"frames": [[[sym, kind, 0, 0, 1, 1, 0, 0, 1, "", 0, None]] for sym in syms], "labels": [],
            "objCount": {sym: [kind, 1] for sym in syms}, "loop": False}


def new_lib():
    return {"linkage": {}, "img": {}, "shape": {}, "spr": {}, "btn": {}, "mc": {}}


def write(path, lib):
    with open(path, "w") as out:
        json.dump(lib, out, ensure_ascii=False, indent=1)
        out.write("\n")


def button(lib, prefix, name, w, h, color, label):
    lib["img"]["img_%s_%s" % (prefix, name)] = img(w, h, color, label)
    lib["btn"]["btn_%s_%s" % (prefix, name)] = [ch("img_%s_%s" % (prefix, name), "img", 0, 0)]
    return "btn_%s_%s" % (prefix, name)


# ---- player_info.swf
p = new_lib()
S, M = p["shape"], p["mc"]
p["linkage"]["player.info"] = "mc_player_info"
p["linkage"]["vux.game.view.head.Item"] = "mc_head_item"
S["shape_pi_bg"] = [["rect", 0, 0, 960, 640, 0x1E2A3C, 0.97]]
S["shape_pi_card"] = [["rect", 0, 0, 185, 277, 0x102030, 1]]
S["shape_pi_head"] = [["rect", 0, 0, 118, 118, 0x101820, 1]]
S["shape_pi_track"] = [["rect", 0, 0, 204, 16, 0x202020, 1]]
S["shape_pi_fill"] = [["rect", 0, 0, 204, 16, 0x50E070, 1]]
S["shape_pi_male"] = [["rect", 0, 0, 26, 26, 0x4080F0, 1]]
S["shape_pi_female"] = [["rect", 0, 0, 26, 26, 0xF060A0, 1]]
S["shape_pi_malebg"] = [["rect", 0, 0, 200, 30, 0x203860, 1]]
S["shape_pi_femalebg"] = [["rect", 0, 0, 200, 30, 0x602040, 1]]
S["shape_pi_flag"] = [["rect", 0, 0, 60, 60, 0x181818, 1]]
S["shape_pi_chooser"] = [["rect", 0, 0, 620, 640, 0x283848, 0.98]]
S["shape_pi_cell"] = [["rect", 0, 0, 118, 118, 0x304050, 1]]
S["shape_pi_hc"] = [["rect", 0, 0, 4, 4, 0x304050, 0]]
M["mc_pi_card"] = {"children": [ch("shape_pi_card", "shape", 0, 0)]}
M["mc_pi_head"] = {"children": [ch("shape_pi_head", "shape", 0, 0)]}
M["mc_pi_mask"] = {"children": [ch("shape_pi_fill", "shape", 0, 0)]}
M["mc_pi_bar"] = {"children": [ch("shape_pi_track", "shape", 0, 0), ch("mc_pi_mask", "mc", 0, 0, "maskMC")]}
M["mc_pi_sex"] = frames(["shape_pi_male", "shape_pi_female"])
M["mc_pi_sexbg"] = frames(["shape_pi_malebg", "shape_pi_femalebg"])
M["mc_pi_flag"] = {"children": [ch("shape_pi_flag", "shape", 0, 0)]}
M["mc_pi_chooser"] = {"children": [
    ch("shape_pi_chooser", "shape", 0, 0),
    ch(button(p, "pi", "back", 80, 50, "#A05030", "返回"), "btn", 20, 12, "backBtn")]}
M["mc_pi_hc"] = {"children": [ch("shape_pi_hc", "shape", 0, 0)]}
M["mc_pi_cell"] = {"children": [ch("shape_pi_cell", "shape", 0, 0), ch("mc_pi_hc", "mc", 0, 0, "headContainer")]}
M["mc_head_item"] = {"children": [ch("mc_pi_cell", "mc", 10 + 134 * i, 0, "cardMC%d" % (i + 1)) for i in range(4)]}
M["mc_player_info"] = {"children": [
    ch("shape_pi_bg", "shape", 0, 0),
    ch("mc_pi_card", "mc", 60, 150, "favoritePos"),
    ch("mc_pi_head", "mc", 300, 60, "head_photo_position"),
    txt("rank", 440, 60, 220, 30, 20, 0xFFD040), txt("player_name", 440, 96, 220, 30, 24),
    ch(button(p, "pi", "name", 90, 34, "#3070C0", "改名"), "btn", 670, 94, "changeName"),
    txt("level", 440, 132, 80, 30, 22, 0x80D0FF), txt("exp", 530, 132, 220, 30, 18, 0xC0E0C0),
    ch("mc_pi_bar", "mc", 440, 170, "exeBar"),
    txt("victory_ratio_value", 440, 196, 120, 30, 22, 0xFFE0A0),
    ch("mc_pi_sexbg", "mc", 440, 232, "sexBG"), ch("mc_pi_sex", "mc", 440, 234, "sexMC"),
    txt("serverName", 440, 270, 300, 30, 18, 0xD0D0F0), txt("scoreTxt", 440, 306, 160, 30, 20),
    txt("rankTxt", 610, 306, 260, 30, 18), ch("mc_pi_flag", "mc", 300, 200, "flagContainer"),
    txt("signature_content", 300, 380, 520, 60, 18, 0xE0E0E0),
    ch(button(p, "pi", "sig", 90, 34, "#30A060", "签名"), "btn", 830, 390, "editSigBtn"),
    ch(button(p, "pi", "head", 118, 34, "#9050C0", "换头像"), "btn", 300, 180, "editHeadBtn"),
    ch(button(p, "pi", "title", 90, 34, "#C08030", "称号"), "btn", 670, 58, "changeTitleBtn"),
    ch(button(p, "pi", "close", 60, 60, "#A03030", "X"), "btn", 880, 20, "close_button"),
    ch("mc_pi_chooser", "mc", 0, 0, "changeHeadPicMC")]}
write("content/swf/player_info.json", p)

# ---- sig_edit.swf: two editors, each an input line with OK and cancel.
s = new_lib()
s["linkage"]["nickname.edit"] = "mc_nick_edit"
s["linkage"]["signature.edit"] = "mc_sig_edit"
# Each dims the whole stage first (the editor lies at the stage's origin): the profile's texts under its
# panel are out of sight, not half seen through it.
s["shape"]["shape_edit_dim"] = [["rect", 0, 0, 960, 640, 0x000000, 0.75]]
for key, sym, colour, w in (("nick", "mc_nick_edit", 0x3A2A50, 300), ("sig", "mc_sig_edit", 0x2A3A50, 560)):
    s["shape"]["shape_%s_bg" % key] = [["rect", 0, 0, w + 60, 200, colour, 0.98]]
    s["shape"]["shape_%s_field" % key] = [["rect", 0, 0, w, 40, 0x101010, 1]]
    s["mc"][sym] = {"children": [
        ch("shape_edit_dim", "shape", 0, 0), ch("shape_%s_bg" % key, "shape", 0, 0),
        ch("shape_%s_field" % key, "shape", 30, 40), txt("inputText", 30, 40, w, 40, 22),
        ch(button(s, key, "ok", 100, 44, "#30A060", "确定"), "btn", 30, 120, "okBtn"),
        ch(button(s, key, "cancel", 100, 44, "#A05030", "取消"), "btn", w - 70, 120, "cancelBtn")]}
write("content/swf/sig_edit.json", s)

# ---- head pictures the chooser offers besides the card table's.
for name, colour in (("card_head_1031", "#c0a0e0"),):
    write("content/media/%s.json" % name, {"width": 118, "height": 118, "color": colour, "label": "", "art": "figure",
                                           "format": "png"})

# ---- menu.swf: the in-game menu "menu.main" (every button and the achievement badge "achNewIcon"), the
# settings panel "menu.system" (the three switch pairs of the battle settings panel, each with its label,
# "closeBtn", the bind
# buttons and texts), the tutorial list "menu.tutorial" ("bg", "einstein", "closeBtn"), its row
# "menu.tutorial.item" ("title", "barBtn") and page "menu.tutorial.details" ("title", a 600 x 300 "text",
# "closeBtn").
m = new_lib()
MS, MM = m["shape"], m["mc"]
m["linkage"].update({"menu.main": "mc_menu_main", "menu.system": "mc_menu_system", "menu.tutorial": "mc_menu_tutorial",
                     "menu.tutorial.item": "mc_menu_tutorial_item", "menu.tutorial.details": "mc_menu_tutorial_details"})
MS["shape_menu_bg"] = [["rect", 0, 0, 960, 640, 0x2C2040, 1]]
MS["shape_menu_badge"] = [["rect", 0, 0, 20, 20, 0xF03030, 1]]
MM["mc_menu_badge"] = {"children": [ch("shape_menu_badge", "shape", 0, 0)]}
buttons = [("systemBtn", "系统设置", "#3070C0"), ("galleryBtn", "卡牌图鉴", "#30A060"), ("achievementBtn", "成就", "#C08030"),
           ("tutorialBtn", "教程", "#9050C0"), ("dhmBtn", "兑换码", "#308090"), ("sbmBtn", "我的邀请码", "#806030"),
           ("moreAppsBtn", "更多游戏", "#505050"), ("weiboBtn", "官方微博", "#C04060"), ("quitBtn", "退出登录", "#A03030")]
kids = [ch("shape_menu_bg", "shape", 0, 0)]
for i, (name, label, colour) in enumerate(buttons):
    kids.append(ch(button(m, "menu", name, 240, 70, colour, label), "btn", 100 + (i % 3) * 260, 120 + (i // 3) * 120, name))
kids.append(ch("mc_menu_badge", "mc", 330, 250, "achNewIcon"))
kids.append(ch(button(m, "menu", "close", 60, 60, "#A03030", "X"), "btn", 880, 20, "closeBtn"))
MM["mc_menu_main"] = {"children": kids}

# The panels over the menu dim the whole stage (from their own place: the panel lies at the stage's
# origin), so the menu's buttons under them are out of sight and out of reach.
MS["shape_menu_dim"] = [["rect", 0, 0, 960, 640, 0x000000, 0.75]]
MS["shape_sys_bg"] = [["rect", 0, 0, 700, 520, 0x203040, 0.98]]
skids = [ch("shape_menu_dim", "shape", 0, 0), ch("shape_sys_bg", "shape", 0, 0)]
# A switch shows "OnBtn" and "OffBtn" while its setting is on, "OnBtn2" and "OffBtn2" while it is off: the
# chosen one of the two ("OnBtn", "OffBtn2") is bright with dark words on every row, the other dim grey, so
# the player sees which is chosen (bright green and red while on, dark green and red while off did not tell).
CHOSEN, CHOSEN_INK, OTHER, OTHER_INK = "#e0b030", "#202020", "#4a5060", "#a0a8b0"
for row, (key, label) in enumerate((("music", "音乐"), ("sfx", "音效"), ("animate", "战斗动画"))):
    y = 60 + row * 80
    skids.append(txt(key + "Label", 140, y + 10, 140, 30, 22, 0xFFFFFF, "left", label))
    for suffix, x, look, ink, word in (("On", 300, CHOSEN, CHOSEN_INK, "开"), ("On2", 300, OTHER, OTHER_INK, "开"),
                                       ("Off", 420, OTHER, OTHER_INK, "关"), ("Off2", 420, CHOSEN, CHOSEN_INK, "关")):
        sym = button(m, "sys", key + suffix, 100, 50, look, word)
        m["img"]["img_sys_" + key + suffix]["labelColor"] = ink
        skids.append(ch(sym, "btn", x, y, key + suffix.replace("2", "") + "Btn" + ("2" if "2" in suffix else "")))
skids += [ch(button(m, "sys", "bindWeibo", 140, 50, "#C04060", "绑定微博"), "btn", 300, 320, "bindWeiboBtn"),
          txt("weibotxt", 300, 320, 360, 60, 18),
          ch(button(m, "sys", "bindQQ", 140, 50, "#3070C0", "绑定QQ"), "btn", 300, 410, "bindQQBtn"),
          txt("qqtxt", 300, 410, 360, 60, 18),
          ch(button(m, "sys", "close", 50, 50, "#A03030", "X"), "btn", 640, 10, "closeBtn")]
MM["mc_menu_system"] = {"children": skids}

MS["shape_tut_bg"] = [["rect", 0, 0, 800, 640, 0x283828, 0.98]]
# The mascot stands in the band above the list (which starts at y 95), clear of its rows.
MS["shape_tut_einstein"] = [["rect", 0, 0, 70, 84, 0xE0C080, 1]]
MM["mc_tut_bg"] = {"children": [ch("shape_menu_dim", "shape", 0, 0), ch("shape_tut_bg", "shape", 0, 0)]}
MM["mc_tut_einstein"] = {"children": [ch("shape_tut_einstein", "shape", 0, 0)]}
MM["mc_menu_tutorial"] = {"children": [
    ch("mc_tut_bg", "mc", 0, 0, "bg"), ch("mc_tut_einstein", "mc", 640, 6, "einstein"),
    ch(button(m, "tut", "close", 60, 60, "#A03030", "X"), "btn", 730, 10, "closeBtn")]}
MS["shape_tut_row"] = [["rect", 0, 0, 800, 115, 0x304830, 1]]
m["btn"]["btn_tut_bar"] = [ch("shape_tut_row", "shape", 0, 0)]
MM["mc_menu_tutorial_item"] = {"children": [ch("btn_tut_bar", "btn", 0, 0, "barBtn"), txt("title", 40, 35, 600, 40, 26)]}
MS["shape_tut_page"] = [["rect", 0, 0, 760, 560, 0x1E2E3E, 1]]
MM["mc_menu_tutorial_details"] = {"children": [
    ch("shape_menu_dim", "shape", 0, 0), ch("shape_tut_page", "shape", 0, 0),
    txt("title", 40, 40, 600, 50, 30, 0xFFE080), txt("text", 40, 120, 600, 300, 22, 0xE0E0E0),
    ch(button(m, "tutpage", "close", 60, 60, "#A03030", "X"), "btn", 690, 10, "closeBtn")]}
write("content/swf/menu.json", m)
