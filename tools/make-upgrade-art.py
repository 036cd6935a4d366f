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
- The upgrade result (stage coordinates): "spr_upgrade_animP1" with the clip "expbar_animation" (10
  frames; its sprite "body" holds the bar "bar" of 496 x 20, the light "beamhead", the full-bar clip
  "expfull" and the sprite "exp" with the counter text "exp"), the texts "hint" and "finalMsg", and the
  card's entry clip "cardview_animation" (20 frames; the face goes into its sprite "cardviewpos");
  "spr_upgrade_animP2" with the beam clip "beam" and a glow clip; the level label "mc_label_animation"
  (12 frames) and the flying star "mc_star_animation" (10 frames); the sounds "upgrade_1" (a bar starts)
  and "upgrade_2" (a level is reached).
- The awakening result (stage coordinates): "spr_awaken_animP1" with the entry clips "card_left" (16
  frames; the faces go into its sprite "cardViewPos") and "card_right" (16 frames; the consumed card goes
  into "cardviewPos"), the sprite "laser_group" with the clips "laser" (30 frames, running down the left
  card) and "frame" (a border round it), and the ray clip "awaken_ray"; the closing label
  "mc_label2_animation" (12 frames); the sounds "awaken_2" (the reveal), "awaken_3" (the card has grown)
  and "awaken_4" (the label).

Every part has its own colour so that pictures of the screen can be checked by pixels.

Run from the repository root: python3 tools/make-upgrade-art.py
"""
import json
from art_records import child


def pic(w, h, colour, label, alpha=1, pivot=None):
    p = {"width": w, "height": h, "color": colour, "alpha": alpha, "label": label}
    if pivot:
        p["pivotX"], p["pivotY"] = pivot
    return p


def s9child(sym, x, y, w, h, name):
    return [sym, "s9", x, y, 1, 1, 0, 0, 1, name, w, h, None, None]


def frame_rec(sym, kind, x, y, name):
    return [sym, kind, x, y, 1, 1, 0, 0, 1, name, 0, None]


def frame_at(sym, kind, x, y, name, scale=1, alpha=1):
    return [sym, kind, x, y, scale, scale, 0, 0, alpha, name, 0, None]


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
        img["img_elemental_sx%d" % i] = pic(28, 28, colour, "", pivot=(14, 14))
    for i, colour in enumerate(["#a0a0a0", "#50b0ff", "#b050ff", "#ffa020", "#ff3070"], 1):
        img["img_rarity_small_%d" % i] = pic(40, 20, colour, "")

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
    img["img_item_label_normal"] = pic(150, 20, "#405060", "")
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
        # Light colours: the column behind them is the screen's dark background.
        text("exp", 16, 490, 240, 24, 16, 0xFFFFFF, ""),
        text("leader", 16, 520, 110, 26, 18, 0xFFC040, "", "center"),
        text("power", 16, 556, 110, 26, 18, 0xFF8080, "", "center"),
        text("newLeader", 146, 520, 110, 26, 18, 0x70E070, ""),
        text("newPower", 146, 556, 110, 26, 18, 0x70E070, ""),
    ]

    # The upgrade result.
    img["img_anim_barbg"] = pic(500, 24, "#181828", "")
    img["img_anim_bar"] = pic(496, 20, "#20f070", "")
    img["img_anim_beamhead"] = pic(16, 40, "#ffffff", "", pivot=(8, 20))
    img["img_anim_expfull"] = pic(500, 24, "#f0f0a0", "", alpha=0.8)
    img["img_anim_card_glow"] = pic(260, 380, "#4060c0", "", alpha=0.5)
    img["img_anim_beam"] = pic(120, 440, "#a0e0ff", "", alpha=0.6)
    img["img_anim_beam_glow"] = pic(200, 40, "#80c0ff", "", alpha=0.6)
    img["img_anim_levelup"] = pic(240, 60, "#ff9020", "LEVEL UP", pivot=(120, 30))
    img["img_anim_star"] = pic(30, 30, "#fff060", "", pivot=(15, 15))
    lib["spr"]["spr_anim_exp"] = [text("exp", 0, 0, 500, 26, 18, 0xFFFFFF, "", "center")]
    lib["mc"]["mc_anim_expfull"] = {
        "frames": [[frame_at("img_anim_expfull", "img", 0, 0, "", alpha=a)] for a in (1, 0.7, 0.4, 0.7, 1, 0.5)],
        "labels": [], "objCount": {"img_anim_expfull": ["img", 1]}, "loop": False}
    lib["spr"]["spr_anim_body"] = [
        child("img_anim_barbg", "img", 0, 0, "barBg"),
        child("img_anim_bar", "img", 2, 2, "bar"),
        child("img_anim_beamhead", "img", 2, 12, "beamhead"),
        child("mc_anim_expfull", "mc", 0, 0, "expfull"),
        child("spr_anim_exp", "spr", 0, 28, "exp"),
    ]
    lib["mc"]["mc_anim_expbar"] = {
        # Below the card's face (20 to 530): over it the bar hid the card's name and values.
        "frames": [[frame_at("spr_anim_body", "spr", 230, 548 - 2 * f, "body", alpha=0.1 + 0.1 * f)]
                   for f in range(10)],
        "labels": [], "objCount": {"spr_anim_body": ["spr", 1]}, "loop": False}
    lib["mc"]["mc_anim_cardview"] = {
        "frames": [[frame_at("img_anim_card_glow", "img", 340, 0, "", alpha=0.05 * (f + 1)),
                    frame_at("spr_item_holder", "spr", 370, 20, "cardviewpos")] for f in range(20)],
        "labels": [], "objCount": {"img_anim_card_glow": ["img", 1], "spr_item_holder": ["spr", 1]}, "loop": False}
    lib["spr"]["spr_upgrade_animP1"] = [
        child("mc_anim_cardview", "mc", 0, 0, "cardview_animation"),
        child("mc_anim_expbar", "mc", 0, 0, "expbar_animation"),
        text("hint", 330, 600, 300, 26, 18, 0xC0C0C0, "点击任意处继续", "center"),
        text("finalMsg", 230, 460, 500, 30, 22, 0xFFE080, "", "center"),
    ]
    lib["mc"]["mc_anim_beam"] = {
        "frames": [[frame_at("img_anim_beam", "img", 0, 0, "", alpha=a)] for a in (1, 0.6, 0.3, 0.6)],
        "labels": [], "objCount": {"img_anim_beam": ["img", 1]}, "loop": True}
    lib["mc"]["mc_anim_beam_glow"] = {
        "frames": [[frame_at("img_anim_beam_glow", "img", 0, 0, "", scale=s)] for s in (1, 1.1, 1.2)],
        "labels": [], "objCount": {"img_anim_beam_glow": ["img", 1]}, "loop": True}
    lib["spr"]["spr_upgrade_animP2"] = [
        child("mc_anim_beam", "mc", 440, 60, "beam"),
        child("mc_anim_beam_glow", "mc", 400, 500, "glow"),
    ]
    lib["mc"]["mc_label_animation"] = {
        "frames": [[frame_at("img_anim_levelup", "img", 480, 40, "", scale=0.5 + 0.05 * f)] for f in range(12)],
        "labels": [], "objCount": {"img_anim_levelup": ["img", 1]}, "loop": False}
    lib["mc"]["mc_star_animation"] = {
        "frames": [[frame_at("img_anim_star", "img", 0, 0, "", scale=2 - 0.1 * f)] for f in range(10)],
        "labels": [], "objCount": {"img_anim_star": ["img", 1]}, "loop": False}

    # The awakening result. The left card stands at (190, 70), the right one at (560, 110); the awakened
    # face (388 x 583 in its own coordinates, 0.82 of it on the stage) lies over the left one.
    img["img_awaken_glow_left"] = pic(340, 500, "#6040a0", "", alpha=0.5)
    img["img_awaken_glow_right"] = pic(260, 380, "#40a060", "", alpha=0.5)
    img["img_awaken_laser"] = pic(340, 8, "#ff30c0", "")
    img["img_awaken_frame"] = pic(340, 500, "#ffd0f0", "", alpha=0.3)
    img["img_awaken_ray"] = pic(60, 640, "#fff0a0", "", alpha=0.6, pivot=(30, 0))
    img["img_awaken_label"] = pic(280, 70, "#ff50e0", "AWAKEN", pivot=(140, 35))
    lib["mc"]["mc_awaken_card_left"] = {
        "frames": [[frame_at("img_awaken_glow_left", "img", 170, 50, "", alpha=0.03 * (f + 1)),
                    frame_at("spr_item_holder", "spr", 190 - 10 * (15 - f), 70, "cardViewPos")] for f in range(16)],
        "labels": [], "objCount": {"img_awaken_glow_left": ["img", 1], "spr_item_holder": ["spr", 1]},
        "loop": False}
    lib["mc"]["mc_awaken_card_right"] = {
        "frames": [[frame_at("img_awaken_glow_right", "img", 540, 90, "", alpha=0.03 * (f + 1)),
                    frame_at("spr_item_holder", "spr", 560 + 10 * (15 - f), 110, "cardviewPos")] for f in range(16)],
        "labels": [], "objCount": {"img_awaken_glow_right": ["img", 1], "spr_item_holder": ["spr", 1]},
        "loop": False}
    lib["mc"]["mc_awaken_laser"] = {
        "frames": [[frame_at("img_awaken_laser", "img", 0, 16 * f, "")] for f in range(30)],
        "labels": [], "objCount": {"img_awaken_laser": ["img", 1]}, "loop": False}
    lib["mc"]["mc_awaken_frame"] = {
        "frames": [[frame_at("img_awaken_frame", "img", 0, 0, "", alpha=a)] for a in (0.2, 0.5, 0.8, 0.5)],
        "labels": [], "objCount": {"img_awaken_frame": ["img", 1]}, "loop": False}
    lib["spr"]["spr_awaken_laser_group"] = [
        child("mc_awaken_laser", "mc", 0, 0, "laser"),
        child("mc_awaken_frame", "mc", 0, 0, "frame"),
    ]
    lib["mc"]["mc_awaken_ray"] = {
        "frames": [[frame_at("img_awaken_ray", "img", 0, 0, "", alpha=0.1 * (f + 1))] for f in range(10)],
        "labels": [], "objCount": {"img_awaken_ray": ["img", 1]}, "loop": False}
    lib["spr"]["spr_awaken_animP1"] = [
        child("mc_awaken_card_left", "mc", 0, 0, "card_left"),
        child("mc_awaken_card_right", "mc", 0, 0, "card_right"),
        child("spr_awaken_laser_group", "spr", 190, 70, "laser_group"),
        child("mc_awaken_ray", "mc", 349, 0, "awaken_ray"),
    ]
    lib["mc"]["mc_label2_animation"] = {
        "frames": [[frame_at("img_awaken_label", "img", 480, 600, "", scale=0.5 + 0.05 * f)] for f in range(12)],
        "labels": [], "objCount": {"img_awaken_label": ["img", 1]}, "loop": False}
    lib["sounds"] = {"upgrade_1": {"notes": [[660, 90, 0.5], [880, 90, 0.5]]},
                     "upgrade_2": {"notes": [[880, 80, 0.6], [1100, 80, 0.6], [1320, 160, 0.6]]},
                     "awaken_2": {"notes": [[440, 120, 0.5], [660, 240, 0.5]]},
                     "awaken_3": {"notes": [[520, 100, 0.5]]},
                     "awaken_4": {"notes": [[990, 90, 0.6], [1320, 90, 0.6], [1760, 200, 0.6]]}}
    return lib


def main():
    with open("content/art/card_upgrade_item.json", "w") as out:
        json.dump(build(), out, ensure_ascii=False, indent=1)
        out.write("\n")


if __name__ == "__main__":
    main()
