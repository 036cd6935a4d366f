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
  clips "fireS" and "fireA" (10 frames each). Slot i (d = 13, 17, 21) grows in its place from 0.8 of
  its size and fades in over frames 0 to d - 1 (d - 1, its rare frame, shows it whole), so that it never
  passes under the row of picked cards below; it stands at d, rises and grows on its pick run d to
  d + 18, and falls away from d + 18 to 45.
- the sound "card_draw".

It also writes the reward screen's library, content/art/arena_reward.json:

- "spr_main" (960 x 640): the button "closeBtn", the golden shine clip "shineMC" (10 frames), the item
  clips "item1" and "item2" (an icon and the text "valueTF"; frames labelled "1", "2", "3", "coin",
  "diamond", "ticket" and "fragment"), the pack-kind label "labelMC" (2 frames), the clip "openBtnMC"
  (8 frames, its button "openBtn" grows in) and the opening clip "mcX" (10 frames: its pack area
  "cardMC" rises and fades). "cardMC" has 9 frames: frame N - 1 places N packs "card0".. in a row
  (N = 1..4), frame N + 4 places N packs on the left and the special package "cardsp" on the right
  (N = 1..4). Each pack clip (10 frames, it drops in) has the holder "card" for its picture.
- the clips "mc_openBtn" (as "openBtnMC") and "mc_shine" (as "shineMC");
- the special package's picture, content/media/cardPackSP.json (the normal packs' pictures are the
  shop's "cardPackage1.png" and "cardPackage2.png").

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


# The slot card's size (its flare's), about whose centre it grows in.
CARD_W, CARD_H = 250, 380


def slot_frame(d, f):
    """The card's place in frame f of a slot whose card is dealt at frame d: (x, y, scale, alpha)."""
    if f < d - 1:
        scale = 0.8 + 0.2 * f / (d - 1)
        return CARD_W * (1 - scale) / 2, CARD_H * (1 - scale) / 2, scale, 0.4 + 0.6 * f / (d - 1)
    if f <= d:
        return 0, 0, 1, 1
    if f <= d + 18:
        return 0, -2 * (f - d), 1 + 0.01 * (f - d), 1
    return 0, -36 + 30 * (f - d - 18), 1.18, max(0, 1 - (f - d - 18) / 8)


def build_main(lib):
    img = lib["img"]
    img["img_fire_s"] = pic(250, 380, "#ff40c0", "", alpha=0.7)
    img["img_fire_a"] = pic(250, 380, "#ffa020", "", alpha=0.7)
    lib["mc"]["mc_fireS"] = clip([[frame_at("img_fire_s", "img", -7, -10, "", alpha=1 - f / 10)] for f in range(10)],
                                 {"img_fire_s": "img"})
    lib["mc"]["mc_fireA"] = clip([[frame_at("img_fire_a", "img", -7, -10, "", alpha=1 - f / 10)] for f in range(10)],
                                 {"img_fire_a": "img"})
    lib["spr"]["spr_slot_card"] = [child("mc_fireS", "mc", 0, 0, "fireS"), child("mc_fireA", "mc", 0, 0, "fireA")]
    for i, d in enumerate((13, 17, 21), 1):
        frames = []
        for f in range(SLOT_FRAMES):
            x, y, scale, alpha = slot_frame(d, f)
            frames.append([frame_at("spr_slot_card", "spr", x, y, "card", scale=scale, alpha=alpha)])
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


PACK_ROWS = {1: [475], 2: [345, 605], 3: [260, 475, 690], 4: [190, 380, 570, 760]}
PACK_ROWS_SP = {1: [311], 2: [230, 392], 3: [170, 311, 452], 4: [110, 230, 350, 470]}
SP_X = 671
PACK_Y = 330


def build_reward():
    lib = {"img": {}, "s9": {}, "shapeImg": {}, "spr": {}, "mc": {}, "btn": {}}
    img = lib["img"]
    lib["spr"]["spr_reward_holder"] = []
    img["img_reward_shine"] = pic(300, 400, "#ffffff", "", alpha=0.5)
    lib["mc"]["mc_shine"] = clip([[frame_at("img_reward_shine", "img", -150, -200, "", scale=1 + 0.02 * f)]
                                  for f in range(10)], {"img_reward_shine": "img"}, loop=True)
    close = button(lib, "rewardClose", 60, 40, "#c83c3c", "关闭")
    open_btn = button(lib, "rewardOpen", 160, 50, "#30b050", "打开")
    lib["mc"]["mc_openBtn"] = clip([[frame_at(open_btn, "btn", 80 - 80 * (f + 1) / 8, 0, "openBtn",
                                              scale=(f + 1) / 8)] for f in range(8)], {open_btn: "btn"})
    # The item clip: one icon per kind, the amount beside it.
    kinds = [("1", "#e0c040"), ("2", "#40c0e0"), ("3", "#c060e0"), ("coin", "#e0c040"), ("diamond", "#40c0e0"),
             ("ticket", "#c060e0"), ("fragment", "#60e080")]
    frames, labels, objs = [], [], {}
    for f, (kind, colour) in enumerate(kinds):
        img["img_item_" + kind] = pic(40, 40, colour, kind[:2])
        objs["img_item_" + kind] = "img"
        value = text("valueTF", 46, 6, 100, 30, 20, 0xFFFFFF, "")
        frames.append([frame_at("img_item_" + kind, "img", 0, 0, ""), value[:10] + [0] + value[10:]])
        labels.append([kind, f, f])
    objs["text_valueTF"] = "text"
    lib["mc"]["mc_item"] = {"frames": frames, "labels": labels, "objCount": {k: [v, 1] for k, v in objs.items()},
                            "loop": False}
    img["img_label_1"] = pic(160, 40, "#b08030", "金币包")
    img["img_label_2"] = pic(160, 40, "#3080d0", "钻石包")
    lib["mc"]["mc_label"] = clip([[frame_at("img_label_%d" % k, "img", 0, 0, "")] for k in (1, 2)],
                                 {"img_label_1": "img", "img_label_2": "img"})
    # A pack drops in over ten frames; its holder "card" takes the picture (pivoted at its centre).
    lib["mc"]["mc_pack"] = clip([[frame_at("spr_reward_holder", "spr", 0, -60 + 6 * (f + 1), "card",
                                           alpha=(f + 1) / 10)] for f in range(10)], {"spr_reward_holder": "spr"})
    frames = []
    for f in range(9):
        row = []
        if f < 4:
            xs, sp = PACK_ROWS[f + 1], False
        elif f == 4:
            xs, sp = [], False
        else:
            xs, sp = PACK_ROWS_SP[f - 4], True
        for i, x in enumerate(xs):
            row.append(frame_at("mc_pack", "mc", x, PACK_Y, "card%d" % i)[:10] + [i, None])
        if sp:
            row.append(frame_at("mc_pack", "mc", SP_X, PACK_Y, "cardsp")[:10] + [4, None])
        frames.append(row)
    lib["mc"]["mc_cardMC"] = {"frames": frames, "labels": [], "objCount": {"mc_pack": ["mc", 5]}, "loop": False}
    lib["mc"]["mc_mcX"] = clip([[frame_at("mc_cardMC", "mc", 0, -8 * f, "cardMC", alpha=1 - f / 12)]
                                for f in range(10)], {"mc_cardMC": "mc"})
    img["img_reward_top"] = pic(960, 140, "#3a2050", "", alpha=0.9)
    lib["spr"]["spr_main"] = [
        child("img_reward_top", "img", 0, 0, "top"),
        child("mc_shine", "mc", 475, 330, "shineMC"),
        child("mc_mcX", "mc", 0, 0, "mcX"),
        child("mc_label", "mc", 230, 70, "labelMC"),
        child("mc_item", "mc", 420, 70, "item1"),
        child("mc_item", "mc", 600, 70, "item2"),
        child("mc_openBtn", "mc", 395, 559, "openBtnMC"),
        child(close, "btn", 890, 5, "closeBtn"),
    ]
    return lib


def main():
    with open("content/art/arena.json", "w") as out:
        json.dump(build(), out, ensure_ascii=False, indent=1)
        out.write("\n")
    with open("content/art/arena_reward.json", "w") as out:
        json.dump(build_reward(), out, ensure_ascii=False, indent=1)
        out.write("\n")
    with open("content/media/cardPackSP.json", "w") as out:
        json.dump({"width": 278, "height": 370, "color": "#8020c0", "alpha": 1, "label": "神秘包"}, out,
                  ensure_ascii=False)


if __name__ == "__main__":
    main()
