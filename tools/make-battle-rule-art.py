#!/usr/bin/env python3
"""Writes the battle rule tip's sample library content/swf/battle_ruleTip.json: the clip "battle.ruleTip"
with 51 numbered frames, each a picture labelled with its frame number in its own shade.

Run from the repository root: python3 tools/make-battle-rule-art.py
"""
import json

FRAMES = 51
lib = {"linkage": {"battle.ruleTip": "mc_rule_tip"}, "img": {}, "shape": {}, "spr": {}, "btn": {}, "mc": {}}
frames = []
for n in range(1, FRAMES + 1):
    name = "img_rule_tip_%d" % n
    shade = 0x30 + (n * 3) % 0xa0
    lib["img"][name] = {"width": 320, "height": 60, "color": "#%02x%02x40" % (shade, 0xd0 - shade // 2),
                        "label": "TIP %d" % n}
    frames.append([[name, "img", 320, 250, 1, 1, 0, 0, 1, "tip", 0, None]])
lib["mc"]["mc_rule_tip"] = {"frames": frames, "labels": [],
                            "objCount": {"img_rule_tip_%d" % n: ["img", 1] for n in range(1, FRAMES + 1)},
                            "loop": False}

with open("content/swf/battle_ruleTip.json", "w") as out:
    json.dump(lib, out, ensure_ascii=False, indent=None, separators=(",", ":"))
    out.write("\n")
