#!/usr/bin/env python3
"""Writes the sample GPU art library of the arena draft, content/art/arena.json.

- "spr_hintItem" (a row of the group summary, 150 x 60): the background "bg", the holders "groupPos"
  (the group icon, at 0..60) and "starPos" (the level star, at 70..100), the texts "sText" (the pick
  count) and "levelText" (the level total).

- "spr_main" (the draft screen, 960 x 640): the holder "bg" (the dimmed backdrop goes in it), the
  buttons "closeBtn", "hintBtn" and "selectBtn1"-"selectBtn3" (under the three slots), the texts
  "progress" and "totalLevel", the clip "hintPanel" (20 frames: its child "mc" slides in over frames
  0-10 and out over 10-19; "mc" holds "closeHintBtn" and the list holder "listPos") and the holders
  "cardPos1"-"cardPos3", each with a slot clip "slide" of 46 frames whose child "card" holds the effect
  clips "fireS" and "fireA" (10 frames each). Slot i (d = 13, 17, 21) comes up from below over frames
  0 to d - 1 (d - 1, its rare frame, shows it in place), stands at d, rises and grows on its pick run
  d to d + 18, and falls away from d + 18 to 45.
- the sound "card_draw".

Every part has its own colour so that pictures of the screen can be checked by pixels.

Run from the repository root: python3 tools/make-arena-art.py
"""
import json
from art_records import button, child


def pic(w, h, colour, label, alpha=1, pivot=None):
    p = {"width": w, "height": h, "color": colour, "alpha": alpha, "label": label}
    if pivot:
        p["pivotX"], p["pivotY"] = pivot
    return p


def text(name, x, y, w, h, size, colour, value, align="left"):
    return ["text_" + name, "text", x, y, 1, 1, 0, 0, 1, name, w, h, "fzltdhk", colour, size, align, False, False,
            value, None, None]


def build():
    lib = {"img": {}, "s9": {}, "shapeImg": {}, "spr": {}, "mc": {}, "btn": {}}
    img = lib["img"]
    img["img_hint_item_bg"] = pic(150, 60, "#2a2440", "")
    lib["spr"]["spr_arena_holder"] = []
    lib["spr"]["spr_hintItem"] = [
        child("img_hint_item_bg", "img", 0, 0, "bg"),
        child("spr_arena_holder", "spr", 2, 1, "groupPos"),
        text("sText", 62, 4, 86, 24, 16, 0xFFFFFF, ""),
        child("spr_arena_holder", "spr", 66, 32, "starPos"),
        text("levelText", 96, 32, 52, 24, 16, 0xFFD040, ""),
    ]
    lib["sounds"] = {"card_draw": {"notes": [[660, 80, 0.6], [990, 80, 0.6], [1320, 200, 0.6]]}}
    build_main(lib)
    return lib


def frame_at(sym, kind, x, y, name, scale=1, alpha=1):
    return [sym, kind, x, y, scale, scale, 0, 0, alpha, name, 0, None]


def clip(frames, objs, loop=False):
    return {"frames": frames, "labels": [], "objCount": {k: [v, 1] for k, v in objs.items()}, "loop": loop}


SLOT_FRAMES = 46


def slot_frame(d, f):
    """The card's place in frame f of a slot whose card is dealt at frame d: (y, scale, alpha)."""
    if f < d - 1:
        return 400 * (d - 1 - f) / (d - 1), 1, 0.4 + 0.6 * f / (d - 1)
    if f <= d:
        return 0, 1, 1
    if f <= d + 18:
        return -2 * (f - d), 1 + 0.01 * (f - d), 1
    return -36 + 30 * (f - d - 18), 1.18, max(0, 1 - (f - d - 18) / 8)


def build_main(lib):
    img = lib["img"]
    img["img_fire_s"] = pic(250, 380, "#ff40c0", "S", alpha=0.7)
    img["img_fire_a"] = pic(250, 380, "#ffa020", "A", alpha=0.7)
    lib["mc"]["mc_fireS"] = clip([[frame_at("img_fire_s", "img", -7, -10, "", alpha=1 - f / 10)] for f in range(10)],
                                 {"img_fire_s": "img"})
    lib["mc"]["mc_fireA"] = clip([[frame_at("img_fire_a", "img", -7, -10, "", alpha=1 - f / 10)] for f in range(10)],
                                 {"img_fire_a": "img"})
    lib["spr"]["spr_slot_card"] = [child("mc_fireS", "mc", 0, 0, "fireS"), child("mc_fireA", "mc", 0, 0, "fireA")]
    for i, d in enumerate((13, 17, 21), 1):
        frames = []
        for f in range(SLOT_FRAMES):
            y, scale, alpha = slot_frame(d, f)
            frames.append([frame_at("spr_slot_card", "spr", 0, y, "card", scale=scale, alpha=alpha)])
        lib["mc"]["mc_slide%d" % i] = clip(frames, {"spr_slot_card": "spr"})
        lib["spr"]["spr_cardPos%d" % i] = [child("mc_slide%d" % i, "mc", 0, 0, "slide")]
    img["img_hint_panel_bg"] = pic(200, 640, "#181430", "", alpha=0.9)
    close_hint = button(lib, "closeHint", 40, 40, "#c04040", "X")
    lib["spr"]["spr_hint_mc"] = [
        child("img_hint_panel_bg", "img", 0, 0, "panelBg"),
        child(close_hint, "btn", 155, 5, "closeHintBtn"),
        child("spr_arena_holder", "spr", 0, 50, "listPos"),
    ]
    lib["mc"]["mc_hintPanel"] = clip(
        [[frame_at("spr_hint_mc", "spr", -200 + 20 * min(f, 10) - 20 * max(0, f - 10), 0, "mc")] for f in range(20)],
        {"spr_hint_mc": "spr"})
    img["img_draw_top"] = pic(960, 50, "#302850", "")
    close = button(lib, "drawClose", 60, 40, "#d04040", "关闭")
    hint = button(lib, "drawHint", 100, 40, "#4080d0", "统计")
    lib["spr"]["spr_main"] = [
        child("spr_arena_holder", "spr", 0, 0, "bg"),
        child("img_draw_top", "img", 0, 0, "top"),
        child(close, "btn", 890, 5, "closeBtn"),
        child(hint, "btn", 10, 5, "hintBtn"),
        text("progress", 380, 10, 100, 30, 22, 0xFFFFFF, "0 / 12", "center"),
        text("totalLevel", 520, 10, 80, 30, 22, 0xFFD040, "0", "center"),
    ]
    for i, x in enumerate((90, 362, 634), 1):
        sel = button(lib, "select%d" % i, 236, 44, "#40a060", "选择")
        lib["spr"]["spr_main"].append(child("spr_cardPos%d" % i, "spr", x, 60, "cardPos%d" % i))
        lib["spr"]["spr_main"].append(child(sel, "btn", x, 448, "selectBtn%d" % i))
    lib["spr"]["spr_main"].append(child("mc_hintPanel", "mc", 0, 0, "hintPanel"))


def main():
    with open("content/art/arena.json", "w") as out:
        json.dump(build(), out, ensure_ascii=False, indent=1)
        out.write("\n")


if __name__ == "__main__":
    main()
