#!/usr/bin/env python3
"""Writes the sample GPU art library of the card workshop, content/art/card_upgrade_item.json.

- "spr_item" (a list row, 680 x 126): backgrounds "bg" and "selectedBg", the portrait holder "avatar"
  (0..140), the name plates "nameS", "nameA", "nameBCD", the texts "cardName", "groupName",
  "leadership", "power", the holders "element" and "rarityPos", the value labels "valueLabel" (frame 0
  normal, frame 1 awakened), the bars "starbar" and "starbarmax", the art's first star "star1" and the
  stars "greystar2".."greystar5" and "lightstar2".."lightstar5" (star k at x 420 + 30 (k - 1)), the
  marks "awakenIcon" and "vipLogo".
- "spr_upgrade_part2" (stage coordinates, the left column beside the list): the face holder "cardPos",
  the bars "bar" (confirmed) and "bar2" (preview) of 240 x 14, the texts "exp", "leader", "power",
  "newLeader", "newPower".
- The element pictures "img_elemental_sx1".."3" and the rarity pictures "img_rarity_small_1".."5".

Every part has its own colour so that pictures of the screen can be checked by pixels.

Run from the repository root: python3 tools/make-upgrade-art.py
"""
import json


def pic(w, h, colour, label, alpha=1, pivot=None):
    p = {"width": w, "height": h, "color": colour, "alpha": alpha, "label": label}
    if pivot:
        p["pivotX"], p["pivotY"] = pivot
    return p


def child(sym, kind, x, y, name, alpha=1):
    return [sym, kind, x, y, 1, 1, 0, 0, alpha, name, None, None]


def s9child(sym, x, y, w, h, name):
    return [sym, "s9", x, y, 1, 1, 0, 0, 1, name, w, h, None, None]


def frame_rec(sym, kind, x, y, name):
    return [sym, kind, x, y, 1, 1, 0, 0, 1, name, 0, None]


def text(name, x, y, w, h, size, colour, value, align="left"):
    return ["text_" + name, "text", x, y, 1, 1, 0, 0, 1, name, w, h, "fzltdhk", colour, size, align, False, False,
            value, None, None]


STAR_X = 420
STAR_Y = 62
STAR_DIST = 30


def build():
    lib = {"img": {}, "s9": {}, "shapeImg": {}, "spr": {}, "mc": {}}
    img = lib["img"]
    for i, colour in enumerate(["#e04030", "#30a0e0", "#40c050"], 1):
        img["img_elemental_sx%d" % i] = pic(28, 28, colour, str(i), pivot=(14, 14))
    for i, colour in enumerate(["#a0a0a0", "#50b0ff", "#b050ff", "#ffa020", "#ff3070"], 1):
        img["img_rarity_small_%d" % i] = pic(40, 20, colour, "R%d" % i)

    # The row.
    lib["s9"]["s9_item_bg"] = dict(pic(30, 30, "#28304a", ""), grid=[10, 10, 10, 10])
    lib["s9"]["s9_item_selected"] = dict(pic(30, 30, "#3c7a3c", ""), grid=[10, 10, 10, 10])
    img["img_item_avatar_frame"] = pic(120, 120, "#101018", "")
    img["img_item_name_s"] = pic(200, 30, "#c03060", "")
    img["img_item_name_a"] = pic(200, 30, "#c08020", "")
    img["img_item_name_bcd"] = pic(200, 30, "#506080", "")
    img["img_item_starbar"] = pic(200, 12, "#40d0f0", "")
    img["img_item_starbarmax"] = pic(200, 12, "#f0d040", "")
    img["img_item_star_lit"] = pic(22, 22, "#ffe040", "")
    img["img_item_star_grey"] = pic(22, 22, "#707070", "")
    img["img_item_awaken"] = pic(40, 40, "#ff60ff", "AW")
    img["img_item_vip"] = pic(40, 24, "#e0c000", "VIP")
    img["img_item_label_normal"] = pic(150, 20, "#405060", "LP")
    img["img_item_label_awaken"] = pic(150, 20, "#806040", "LP*")
    lib["mc"]["mc_item_valuelabel"] = {
        "frames": [[frame_rec("img_item_label_normal", "img", 0, 0, "label")],
                   [frame_rec("img_item_label_awaken", "img", 0, 0, "label")]],
        "labels": [], "objCount": {"img_item_label_normal": ["img", 1], "img_item_label_awaken": ["img", 1]},
        "loop": False}
    lib["spr"]["spr_item_holder"] = []
    row = [
        s9child("s9_item_bg", 0, 0, 680, 126, "bg"),
        s9child("s9_item_selected", 0, 0, 680, 126, "selectedBg"),
        child("img_item_avatar_frame", "img", 10, 3, "avatarFrame"),
        child("spr_item_holder", "spr", 12, 5, "avatar"),
        child("img_item_name_s", "img", 150, 8, "nameS"),
        child("img_item_name_a", "img", 150, 8, "nameA"),
        child("img_item_name_bcd", "img", 150, 8, "nameBCD"),
        text("cardName", 156, 10, 190, 26, 18, 0xFFFFFF, ""),
        text("groupName", 360, 10, 150, 24, 16, 0xD0E0FF, ""),
        child("spr_item_holder", "spr", 170, 60, "element"),
        child("spr_item_holder", "spr", 200, 50, "rarityPos"),
        child("mc_item_valuelabel", "mc", 250, 50, "valueLabel"),
        text("leadership", 250, 74, 70, 24, 16, 0xFFFFFF, ""),
        text("power", 330, 74, 70, 24, 16, 0xFFFFFF, ""),
        child("img_item_starbar", "img", STAR_X, 100, "starbar"),
        child("img_item_starbarmax", "img", STAR_X, 100, "starbarmax"),
        child("img_item_star_lit", "img", STAR_X, STAR_Y, "star1"),
    ]
    for k in range(2, 6):
        row.append(child("img_item_star_grey", "img", STAR_X + STAR_DIST * (k - 1), STAR_Y, "greystar%d" % k))
    for k in range(2, 6):
        row.append(child("img_item_star_lit", "img", STAR_X + STAR_DIST * (k - 1), STAR_Y, "lightstar%d" % k))
    row += [child("img_item_awaken", "img", 620, 8, "awakenIcon"), child("img_item_vip", "img", 620, 60, "vipLogo")]
    lib["spr"]["spr_item"] = row

    # The left column of the upgrade screen.
    img["img_part2_bar"] = pic(240, 14, "#30e060", "")
    img["img_part2_bar2"] = pic(240, 14, "#e0e030", "")
    img["img_part2_barbg"] = pic(244, 18, "#202020", "")
    lib["spr"]["spr_upgrade_part2"] = [
        child("spr_item_holder", "spr", 8, 86, "cardPos"),
        child("img_part2_barbg", "img", 14, 468, "barBg"),
        child("img_part2_bar2", "img", 16, 470, "bar2"),
        child("img_part2_bar", "img", 16, 470, "bar"),
        text("exp", 16, 490, 240, 24, 16, 0xFFFFFF, ""),
        text("leader", 16, 520, 110, 26, 18, 0xFFD080, "", "center"),
        text("power", 16, 556, 110, 26, 18, 0xFF8080, "", "center"),
        text("newLeader", 146, 520, 110, 26, 18, 0x80FF80, ""),
        text("newPower", 146, 556, 110, 26, 18, 0x80FF80, ""),
    ]
    return lib


def main():
    with open("content/art/card_upgrade_item.json", "w") as out:
        json.dump(build(), out, ensure_ascii=False, indent=1)
        out.write("\n")


if __name__ == "__main__":
    main()
