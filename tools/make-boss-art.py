#!/usr/bin/env python3
"""Writes the world boss's sample symbol library content/swf/boss.json: the screen "vuxt.game.ui.boss" with
its six buttons (card, rule, rank, close, reset, fight), the award card holder "cardPos", the hit points,
own damage and rank, the top three names and damages (spellings as the art has them: "playName3",
"PlayerD1"), their head holders "headMC1".."headMC3", the fight cool-down texts and the boss countdown
held by "bossTimeMC". Run from the checkout."""
import json


def img(w, h, c, label): return {"width": w, "height": h, "color": c, "label": label}
def ch(sym, kind, x, y, name="", sx=1, sy=1): return [sym, kind, x, y, sx, sy, 0, 0, 1, name, None, None]
def txt(name, x, y, w, h, size=22, color=0xFFFFFF, align="center", text=""):
    return [name, "text", x, y, 1, 1, 0, 0, 1, name, w, h, "fzltdhk", color, size, align, False, False, text, None, None]


d = {"linkage": {}, "img": {}, "shape": {}, "spr": {}, "btn": {}, "mc": {}}
L = d["linkage"]; I = d["img"]; S = d["shape"]; B = d["btn"]; M = d["mc"]


def button(name, w, h, color, label):
    I["img_boss_" + name] = img(w, h, color, label)
    B["btn_boss_" + name] = [ch("img_boss_" + name, "img", 0, 0)]
    return "btn_boss_" + name


L["vuxt.game.ui.boss"] = "mc_boss_main"
S["shape_boss_bg"] = [["roundRect", 0, 0, 900, 580, 30, 30, 0x301818, 0.97]]
S["shape_boss_holder"] = [["rect", 0, 0, 93, 93, 0x101018, 1]]
# The award card's holder keeps its size but draws nothing: the card shows its own face, and a boss
# without an award card leaves no empty box.
S["shape_boss_card"] = [["rect", 0, 0, 120, 170, 0x202030, 0]]
S["shape_boss_time"] = [["rect", 0, 0, 200, 40, 0x602020, 1]]
M["mc_boss_holder"] = {"children": [ch("shape_boss_holder", "shape", 0, 0)]}
M["mc_boss_card"] = {"children": [ch("shape_boss_card", "shape", 0, 0)]}
M["mc_boss_time"] = {"children": [
    ch("shape_boss_time", "shape", 0, 0),
    txt("bhourTxt", 0, 4, 50, 32, 24), txt("bs1", 50, 4, 20, 32, 24, text=":"),
    txt("bminutTxt", 70, 4, 50, 32, 24), txt("bs2", 120, 4, 20, 32, 24, text=":"),
    txt("bsecondTxt", 140, 4, 50, 32, 24)]}
# The panel dims the home under it: what lies there is out of sight and out of reach.
S["shape_boss_dim"] = [["rect", 0, 0, 960, 640, 0x000000, 0.6]]
children = [
    ch("shape_boss_dim", "shape", 0, 0),
    ch("shape_boss_bg", "shape", 30, 30),
    txt("bossHPTxt", 300, 60, 360, 40, 30, 0xFF6060),
    ch("mc_boss_time", "mc", 380, 110, "bossTimeMC"),
    txt("myDamageTxt", 80, 470, 200, 32, 22, 0xFFE080, "left"),
    txt("myRankTxt", 80, 510, 200, 32, 22, 0xFFE080, "left"),
    ch("mc_boss_card", "mc", 720, 90, "cardPos"),
    txt("hourTxt", 420, 470, 40, 32, 22), txt("s1", 460, 470, 16, 32, 22, text=":"),
    txt("minutTxt", 476, 470, 40, 32, 22), txt("s2", 516, 470, 16, 32, 22, text=":"),
    txt("secondTxt", 532, 470, 40, 32, 22),
]
for i, (nameTxt, dTxt) in enumerate((("playerName1", "PlayerD1"), ("playerName2", "playerD2"),
                                     ("playName3", "playerD3"))):
    y = 180 + i * 100
    children += [ch("mc_boss_holder", "mc", 80, y, "headMC%d" % (i + 1)),
                 txt(nameTxt, 190, y + 10, 200, 32, 22, 0xFFFFFF, "left"),
                 txt(dTxt, 190, y + 50, 200, 32, 20, 0xC0C0FF, "left")]
children += [
    ch(button("card", 120, 50, "#3070C0", "卡组"), "btn", 440, 530, "cardBtn"),
    ch(button("rule", 120, 50, "#609030", "规则"), "btn", 720, 300, "ruleBtn"),
    ch(button("rank", 120, 50, "#9050C0", "奖励"), "btn", 720, 370, "rankBtn"),
    ch(button("reset", 100, 40, "#C08030", "重置"), "btn", 590, 466, "resetBtn"),
    ch(button("fight", 180, 60, "#C03030", "挑战"), "btn", 620, 520, "fightBtn"),
    ch(button("close", 60, 60, "#A03030", "X"), "btn", 880, 20, "closeBtn")]
M["mc_boss_main"] = {"children": children}


def frec(child, idx):
    """The frame record of a child record (as kestrove-pack expands the shorthand)."""
    c = list(child) + [None] * 21
    tail = [10, 11, 12, 13, 14, 15, 16, 17, 18, 20] if child[1] == "text" else [11]
    return c[:10] + [idx] + [c[i] for i in tail]


def frames(name, w, h, colors):
    """A stopped clip of one coloured rectangle per frame."""
    for f, color in enumerate(colors):
        S["shape_%s%d" % (name, f)] = [["rect", 0, 0, w, h, color, 1]]
    M["mc_" + name] = {"frames": [[frec(ch("shape_%s%d" % (name, f), "shape", 0, 0), 0)] for f in range(len(colors))],
                       "labels": [], "objCount": {"shape_%s%d" % (name, f): ["shape", 1] for f in range(len(colors))},
                       "loop": False}
    return "mc_" + name


# The award table "vux.game.ui.boss.rankView" (card holder, close button, the list's area "prizeList") and
# its row "vuxt.game.ui.boss.prizeItem": the prize kind icon "iconMC" (4 frames), the band "rankMC" (10),
# the row background "bgMC" (3), the prize picture "prizeMC" (4), all in distinct colours, and "prizeTxt".
L["vux.game.ui.boss.rankView"] = "mc_boss_rank_view"
L["vuxt.game.ui.boss.prizeItem"] = "mc_boss_prize_item"
S["shape_rank_bg"] = [["roundRect", 0, 0, 860, 560, 30, 30, 0x283040, 0.97]]
S["shape_prize_area"] = [["rect", 0, 0, 494, 440, 0x181C28, 1]]
M["mc_prize_area"] = {"children": [ch("shape_prize_area", "shape", 0, 0)]}
M["mc_boss_rank_view"] = {"children": [
    ch("shape_rank_bg", "shape", 50, 40), ch("mc_boss_card", "mc", 100, 120, "cardPos"),
    ch("mc_prize_area", "mc", 360, 100, "prizeList"),
    ch(button("rank_close", 60, 60, "#A03030", "X"), "btn", 860, 30, "closeBtn")]}
M["mc_boss_prize_item"] = {"children": [
    ch(frames("prize_bg", 494, 83, [0x604020, 0x505050, 0x303848]), "mc", 0, 0, "bgMC"),
    ch(frames("prize_rank", 120, 60, [0xFFD700, 0xC0C0C0, 0xCD7F32, 0x40A040, 0x4080C0, 0x8040C0, 0xC04080,
                                      0x40C0C0, 0xC0C040, 0x808080]), "mc", 10, 11, "rankMC"),
    ch(frames("prize_icon", 40, 40, [0xE06020, 0x40A0E0, 0xA040E0, 0xE0C020]), "mc", 160, 21, "iconMC"),
    ch(frames("prize_pic", 60, 60, [0xF08040, 0x60C0F0, 0xF0E060, 0xC060F0]), "mc", 220, 11, "prizeMC"),
    txt("prizeTxt", 300, 25, 180, 32, 24, 0xFFFFFF, "left")]}

json.dump(d, open("content/swf/boss.json", "w"), ensure_ascii=False, indent=1)

# The rules box content/swf/bossRule.json: "vux.game.ui.rule" with a dark full-stage "bgMC" (a click on it
# closes the box) and the text "ruleTxt".
r = {"linkage": {"vux.game.ui.rule": "mc_boss_rule"}, "img": {}, "shape": {}, "spr": {}, "btn": {}, "mc": {}}
r["shape"]["shape_rule_bg"] = [["rect", 0, 0, 960, 640, 0x000000, 0.6]]
r["shape"]["shape_rule_panel"] = [["roundRect", 0, 0, 600, 400, 20, 20, 0x304060, 1]]
r["mc"]["mc_rule_bg"] = {"children": [ch("shape_rule_bg", "shape", 0, 0)]}
r["mc"]["mc_boss_rule"] = {"children": [
    ch("mc_rule_bg", "mc", 0, 0, "bgMC"), ch("shape_rule_panel", "shape", 180, 120),
    txt("ruleTxt", 200, 140, 560, 360, 20, 0xFFFFFF, "left")]}
json.dump(r, open("content/swf/bossRule.json", "w"), ensure_ascii=False, indent=1)
