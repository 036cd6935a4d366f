#!/usr/bin/env python3
"""Writes the battle rules' sample content: the tip library content/swf/battle_ruleTip.json (the clip
"battle.ruleTip" with 51 numbered frames, each a picture labelled with its frame number in its own shade),
the panel library content/swf/battle_rule.json (the clip "battle.rulepanel": background, "closeButton",
"imagePos" and "tabButton1" .. "tabButton6", each tab with its own highlight in the up and over
states, darker while pressed, and a hit area of its own) and the six page pictures content/media/battle_rule_1.json .. _6.json.

Run from the repository root: python3 tools/make-battle-rule-art.py
"""
import json
from art_records import pressed_colour

FRAMES = 51
# What the tips say: the tutorial stages show their normal tip while the player chooses a card, then a
# soldier tip for round 1 and another for the later rounds (dark words on the pale boxes).
# The two tutorial battles show frames 1 and 6 while the player chooses, 2, 7 (round 1) and 9 (round 2)
# once a card is chosen.
NORMAL, ROUND1, LATER = (1, 6, 14, 21, 27, 34, 40, 48), (2, 7, 15, 22, 28, 35, 41, 49), (9, 17, 24, 30, 37, 43, 51)
# Where every tip shows: the table's bottom strip, right of the own player panel and left of the entrust
# button, below the own cards, clear of both card rows, the soldier panel and the guides' pictures.
TIP_X, TIP_Y, TIP_W, TIP_H = 530, 586, 320, 48


def tip_text(n):
    if n in NORMAL:
        return "选择一张卡牌出战"
    if n in ROUND1:
        return "选好派出的士兵数量，点击开始战斗"
    if n in LATER:
        return "没派出的士兵留到之后的回合"
    return "战斗提示：点击卡牌查看详情"


lib = {"linkage": {"battle.ruleTip": "mc_rule_tip"}, "img": {}, "shape": {}, "spr": {}, "btn": {}, "mc": {}}
frames = []
for n in range(1, FRAMES + 1):
    name = "img_rule_tip_%d" % n
    shade = 0x30 + (n * 3) % 0xa0
    lib["img"][name] = {"width": TIP_W, "height": TIP_H, "color": "#%02x%02x40" % (shade, 0xd0 - shade // 2),
                        "label": tip_text(n), "labelColor": "#202020"}
    frames.append([[name, "img", TIP_X, TIP_Y, 1, 1, 0, 0, 1, "tip", 0, None]])
lib["mc"]["mc_rule_tip"] = {"frames": frames, "labels": [],
                            "objCount": {"img_rule_tip_%d" % n: ["img", 1] for n in range(1, FRAMES + 1)},
                            "loop": False}

with open("content/swf/battle_ruleTip.json", "w") as out:
    json.dump(lib, out, ensure_ascii=False, indent=None, separators=(",", ":"))
    out.write("\n")

PAGE_COLOURS = ["#c05050", "#50a050", "#5070c0", "#b0a040", "#9050b0", "#40a0a0"]
panel = {"linkage": {"battle.rulepanel": "mc_rule_panel"}, "img": {}, "shape": {}, "spr": {}, "btn": {}, "mc": {}}
panel["img"]["img_rule_bg"] = {"width": 760, "height": 520, "color": "#283040", "label": ""}
panel["img"]["img_rule_close"] = {"width": 60, "height": 40, "color": "#a03030", "label": "X"}
panel["btn"]["btn_rule_close"] = [["img_rule_close", "img", 0, 0, 1, 1, 0, 0, 1, "", None, None]]
panel["spr"]["spr_rule_imagePos"] = []
children = [["img_rule_bg", "img", 100, 60, 1, 1, 0, 0, 1, "bg", None, None],
            ["btn_rule_close", "btn", 790, 70, 1, 1, 0, 0, 1, "closeButton", None, None],
            ["spr_rule_imagePos", "spr", 260, 100, 1, 1, 0, 0, 1, "imagePos", None, None]]
for n in range(1, 7):
    on, over, hit = "img_rule_tab_on_%d" % n, "img_rule_tab_over_%d" % n, "img_rule_tab_hit"
    down = "img_rule_tab_down_%d" % n
    panel["img"][on] = {"width": 140, "height": 56, "color": PAGE_COLOURS[n - 1], "label": "RULE %d" % n}
    panel["img"][down] = {"width": 140, "height": 56, "color": pressed_colour(PAGE_COLOURS[n - 1]), "label": "RULE %d" % n}
    panel["img"][over] = {"width": 140, "height": 56, "color": "#e0e0e0", "label": "RULE %d" % n}
    panel["img"][hit] = {"width": 140, "height": 56, "color": "#000000", "label": ""}
    panel["btn"]["btn_rule_tab_%d" % n] = {
        "up": [[on, "img", 0, 0, 1, 1, 0, 0, 1, "", None, None]],
        "over": [[over, "img", 0, 0, 1, 1, 0, 0, 1, "", None, None]],
        "down": [[down, "img", 0, 0, 1, 1, 0, 0, 1, "", None, None]],
        "hit": [[hit, "img", 0, 0, 1, 1, 0, 0, 1, "", None, None]]}
    children.append(["btn_rule_tab_%d" % n, "btn", 110, 60 + 70 * n, 1, 1, 0, 0, 1, "tabButton%d" % n, None, None])
panel["mc"]["mc_rule_panel"] = {"children": children, "frameCount": 1, "loop": False}
with open("content/swf/battle_rule.json", "w") as out:
    json.dump(panel, out, ensure_ascii=False, indent=None, separators=(",", ":"))
    out.write("\n")

for n in range(1, 7):
    with open("content/media/battle_rule_%d.json" % n, "w") as out:
        json.dump({"width": 580, "height": 400, "color": PAGE_COLOURS[n - 1], "alpha": 1,
                   "label": "", "art": "scene"}, out, ensure_ascii=False)
        out.write("\n")
