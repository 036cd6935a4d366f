#!/usr/bin/env python3
"""Adds the battle table's card and panel art to the sample libraries (run after make-battle-art.py,
which rewrites battle_normal.json): the small card face of content/starlingswf/smallcard.json and the
card overlays of content/art/battle_normal.json, plus the loose race picture content/media/group_s3.json
(race 3 has no library image, so the face falls back to the 94-point loose file). On the display-list
side (content/swf/battle_normal.json): the table clip with its panel placeholders, the player panels (the
own one with the entrust banner), the zoomed card's skill box, the choose-soldier panel, the timer panel
and the chat phrase panel.

Run from the repository root: python3 tools/make-table-art.py
"""
import json
from art_records import child, pressed_colour, race_label


def pic(w, h, colour, label, alpha=1, pivot=False):
    d = {"width": w, "height": h, "color": colour, "alpha": alpha, "label": label}
    if pivot:
        d["pivotX"] = 0
        d["pivotY"] = 0
    return d


def text(name, x, y, w, h, size, colour, value, align="center"):
    return [name, "text", x, y, 1, 1, 0, 0, 1, name, w, h, "Verdana", colour, size, align, False, True, value,
            None, None]


def frame_rec(sym, kind, x, y, name, alpha=1):
    return [sym, kind, x, y, 1, 1, 0, 0, alpha, name, 0, None]


def clip(frames, objects, loop=False):
    return {"frames": frames, "labels": [], "objCount": objects, "loop": loop}


def merge(path, add, compact):
    with open(path) as f:
        lib = json.load(f)
    for kind, table in add.items():
        lib.setdefault(kind, {}).update(table)
    with open(path, "w") as out:
        if compact:
            json.dump(lib, out, ensure_ascii=False, indent=None, separators=(",", ":"))
        else:
            json.dump(lib, out, ensure_ascii=False, indent=1)
        out.write("\n")


# The small card face: 192 x 209, art at (36, 30), icons in the corners, stars and numbers at the foot.
small = {"img": {}, "spr": {}}
i = small["img"]
i["img_smallCardBg"] = pic(192, 209, "#2a2a34", "", pivot=True)
for g, colour in ((1, "#3070c0"), (2, "#30a050")):
    i["img_group_s%d" % g] = pic(86, 30, colour, race_label(g), pivot=True)
i["img_group_sguide"] = pic(86, 30, "#a0a0a0", "G?", pivot=True)
for e, colour in ((1, "#d04030"), (2, "#3080d0"), (3, "#40b040"), (4, "#c0a020")):
    i["img_elemental_s%d" % e] = pic(30, 30, colour, "", pivot=True)
i["img_elemental_sguide"] = pic(30, 30, "#a0a0a0", "", pivot=True)
for r, colour in ((1, "#8a8a8a"), (3, "#3080e0"), (4, "#a040e0"), (5, "#e0a020")):
    i["img_smallCardBorder_%d" % r] = pic(192, 10, colour, "", pivot=True)
i["img_cardstar"] = pic(18, 18, "#ffd000", "", pivot=True)
i["img_cardblankstar"] = pic(18, 18, "#505050", "", pivot=True)
i["img_fullExpBar"] = pic(160, 6, "#e0c020", "", pivot=True)
i["img_normalExpBar"] = pic(160, 6, "#40c0f0", "", pivot=True)
small["spr"]["spr_pos"] = []
small["spr"]["spr_smallcard"] = [
    child("img_smallCardBg", "img", 0, 0, "bg"),
    child("spr_pos", "spr", 36, 30, "cardImagePos"),
    child("spr_pos", "spr", 0, 199, "smallCardBorderPos"),
    child("spr_pos", "spr", 4, 4, "smallCardRacePos"),
    child("spr_pos", "spr", 158, 4, "smallCardAttrPos"),
    child("spr_pos", "spr", -40, 150, "starContainer"),
    text("leadershipLabel", 6, 170, 60, 24, 20, 0xFFFFFF, "0", "left"),
    text("powerLabel", 126, 170, 60, 24, 20, 0xFFFFFF, "0", "right"),
    child("img_fullExpBar", "img", 16, 196, "fullExpBar"),
    child("img_normalExpBar", "img", 16, 196, "normalExpBar"),
]
merge("content/starlingswf/smallcard.json", small, False)

# The card overlays of the table.
normal = {"img": {}, "spr": {}, "mc": {}}
n = normal["img"]
n["img_cardSelectedBg"] = pic(248, 260, "#f0d040", "", alpha=0.7)
n["img_cardSelectedBg_oppo"] = pic(248, 260, "#f04040", "", alpha=0.7)
n["img_card_groupTip"] = pic(120, 24, "#606060", "NO GROUP")
n["img_card_restrict"] = pic(73, 73, "#30b040", "+", alpha=0.8)
n["img_card_berestrict"] = pic(73, 73, "#d03030", "-", alpha=0.8)
n["img_nameTip_bg"] = pic(150, 24, "#101018", "", alpha=0.8)
n["img_cardwin"] = pic(120, 60, "#f0c020", "WIN")
n["img_cardlose"] = pic(120, 60, "#707080", "LOSE")
normal["spr"]["spr_nameTip"] = [child("img_nameTip_bg", "img", 21, -26, "bg"),
                                text("nameText", 21, -26, 150, 24, 16, 0xFFFFFF, "", "center")]
for name, image in (("mc_cardwin", "img_cardwin"), ("mc_cardlose", "img_cardlose")):
    normal["mc"][name] = clip([[frame_rec(image, "img", 36, 74, "label", alpha=min(1, 0.2 + 0.1 * f))]
                               for f in range(10)], {image: ["img", 1]})
merge("content/art/battle_normal.json", normal, True)

with open("content/media/group_s3.json", "w") as out:
    json.dump({"width": 94, "height": 30, "color": "#c06020", "alpha": 1, "label": race_label(3)}, out, indent=1)
    out.write("\n")

# The zoomed card's skill box ("battle.bigcard.skillTip") and the elemental tips of the display list.
flash_normal = {"linkage": {"battle.bigcard.skillTip": "mc_bigcard_skillTip"}, "img": {}, "spr": {}, "mc": {}}
flash_normal["img"]["img_skillTip_bg"] = pic(250, 160, "#1c1c28", "", alpha=0.9)
flash_normal["img"]["img_noGroup_bg"] = pic(230, 50, "#3a3030", "")
flash_normal["spr"]["spr_noGroupTip"] = [child("img_noGroup_bg", "img", 0, 0, "bg"),
                                         text("noGroupTipText", 0, 12, 230, 26, 14, 0xC0C0C0, "没有同族卡牌")]
flash_normal["mc"]["mc_bigcard_skillTip"] = {"children": [
    child("img_skillTip_bg", "img", 0, 0, "bg"),
    text("personalSkillText", 10, 10, 230, 60, 14, 0xFFFFFF, "", "left"),
    text("groupSkillText", 10, 90, 230, 60, 14, 0x80D0FF, "", "left"),
    child("spr_noGroupTip", "spr", 10, 95, "noGourpSkillTip"),
], "frameCount": 1, "loop": False}
merge("content/swf/battle_normal.json", flash_normal, False)

flash_skill = {"linkage": {}, "img": {}, "mc": {}}
for e, colour in ((1, "#d04030"), (2, "#3080d0"), (3, "#40b040")):
    flash_skill["img"]["img_elementalTip_%d" % e] = pic(140, 36, colour, "克制 %d" % e)
    flash_skill["mc"]["mc_elementalTip_%d" % e] = {"children": [child("img_elementalTip_%d" % e, "img", 0, 0, "tip")],
                                                   "frameCount": 1, "loop": False}
    flash_skill["linkage"]["battle.elementalTip_%d" % e] = "mc_elementalTip_%d" % e
merge("content/swf/battle_skill.json", flash_skill, False)

# Player panels. Display list: "battle.playerpanel.myself" / ".oppo" with the chat bubble (the
# opponent's without a chat button). GPU: "spr_player_myself" / "spr_player_oppo" with head, name,
# numbers, bars and turn marks, and the change-number clips "mc_cardAdd"/"mc_cardSub" + Life/Soldier.
# The own panel also holds the entrust banner "entrustTip" (its picture is made with the table below).
panels = {"linkage": {}, "img": {}, "spr": {}, "mc": {}}
panels["img"]["img_chatBar_bg"] = pic(220, 40, "#f0f0e0", "")
panels["img"]["img_chatButton"] = pic(40, 40, "#4090d0", "chat")
panels["spr"]["spr_chatBar"] = [child("img_chatBar_bg", "img", 0, 0, "bg"),
                                text("chatText", 6, 8, 208, 24, 14, 0x202020, "", "left")]
panels["spr"]["spr_chatButton"] = [child("img_chatButton", "img", 0, 0, "bg")]
for side, y, button in (("myself", -50, True), ("oppo", 70, False)):
    kids = [child("spr_chatBar", "spr", 250, y, "chatBar")]
    if button:
        kids.append(child("spr_chatButton", "spr", 250, 10, "chatButton"))
        kids.append(child("spr_entrustTip", "spr", 300, 14, "entrustTip"))
    panels["mc"]["mc_playerpanel_" + side] = {"children": kids, "frameCount": 1, "loop": False}
    panels["linkage"]["battle.playerpanel." + side] = "mc_playerpanel_" + side
merge("content/swf/battle_normal.json", panels, False)

gpu_panels = {"img": {}, "spr": {}, "mc": {}}
gi = gpu_panels["img"]
gi["img_player_bg_myself"] = pic(246, 62, "#283848", "")
gi["img_player_bg_oppo"] = pic(246, 62, "#482828", "")
gi["img_lifeBar"] = pic(120, 8, "#e04040", "")
gi["img_soldierBar"] = pic(120, 8, "#40a0e0", "")
gi["img_firstPlayer"] = pic(24, 24, "#f0d040", "1")
gi["img_secondPlayer"] = pic(24, 24, "#a0a0a0", "2")
gpu_panels["spr"]["spr_headpos"] = []
for side in ("myself", "oppo"):
    gpu_panels["spr"]["spr_player_" + side] = [
        child("img_player_bg_" + side, "img", 0, 0, "bg"),
        child("spr_headpos", "spr", 9, 9, "headpic_position"),
        text("nameLabel", 60, 4, 180, 20, 14, 0xFFFFFF, "", "left"),
        text("lifeLabel", 60, 24, 50, 20, 16, 0xFFFFFF, "0", "left"),
        text("remainSoldierLabel", 120, 24, 50, 20, 16, 0xFFFFFF, "0", "left"),
        child("img_lifeBar", "img", 60, 46, "lifeBar"),
        child("img_soldierBar", "img", 60, 54, "soldierBar"),
        child("img_firstPlayer", "img", 218, 4, "firstPlayerImage"),
        child("img_secondPlayer", "img", 218, 4, "secondPlayerImage"),
    ]
gpu_panels["spr"]["spr_changeNum"] = [text("changeNumText", 0, 0, 80, 30, 22, 0xFFFFFF, "", "center")]
for kind, colour in (("Add", 0x40E040), ("Sub", 0xE04040)):
    for what in ("Life", "Soldier"):
        frames = [[frame_rec("spr_changeNum", "spr", 0, -2 * f, "changeNumMC", alpha=1 - 0.06 * f)] for f in range(12)]
        gpu_panels["mc"]["mc_card%s%s" % (kind, what)] = clip(frames, {"spr_changeNum": ["spr", 1]})
merge("content/art/battle_normal.json", gpu_panels, True)

# Skill clips of the sample battle's codes (73 included) and their continuous effects: a few frames
# that differ visibly (colour and size).
skills = {"linkage": {}, "img": {}, "mc": {}}
for code, colour in ((1, "#e08020"), (2, "#20a0e0"), (73, "#c040c0")):
    frames = []
    objects = {}
    for f in range(6):
        name = "img_skill_%d_%d" % (code, f)
        skills["img"][name] = pic(60 + 10 * f, 60 + 10 * f, colour, "", alpha=1 - 0.1 * f)
        objects[name] = ["img", 1]
        frames.append([[name, "img", -5 * f, -5 * f, 1, 1, 0, 0, 1, "", 0, None]])
    skills["mc"]["mc_skill_%d" % code] = {"frames": frames, "labels": [], "objCount": objects, "loop": False}
    skills["linkage"]["battle.skill_%d" % code] = "mc_skill_%d" % code
    cont = "img_skill_cont_%d" % code
    skills["img"][cont] = pic(40, 40, colour, "", alpha=0.6)
    skills["mc"]["mc_skill_cont_%d" % code] = {
        "frames": [[[cont, "img", 0, 2 * f, 1, 1, 0, 0, 1, "", 0, None]] for f in range(4)],
        "labels": [], "objCount": {cont: ["img", 1]}, "loop": True}
    skills["linkage"]["battle.skill_cont_%d" % code] = "mc_skill_cont_%d" % code
merge("content/swf/battle_skill.json", skills, False)

# The opponent-card pop-up and the round banner ("img_round1" to "_3"; round 4 has no number picture).
popup = {"img": {}, "spr": {}, "btn": {}}
popup["img"]["img_selectCardDialog_bg"] = pic(360, 400, "#202838", "")
popup["img"]["img_confirm_up"] = pic(120, 40, "#30a040", "OK")
popup["btn"]["btn_confirm"] = [child("img_confirm_up", "img", 0, 0, "")]
popup["spr"]["spr_smallCardPos"] = []
popup["spr"]["spr_selectCardDialog"] = [
    child("img_selectCardDialog_bg", "img", 300, 120, "bg"),
    text("cardNameText", 300, 130, 360, 30, 22, 0xFFFFFF, ""),
    child("spr_smallCardPos", "spr", 384, 170, "smallCardPos"),
    child("btn_confirm", "btn", 420, 470, "confirmButton"),
]
popup["img"]["img_roundtip"] = pic(240, 60, "#603020", "ROUND")
for r, colour in ((1, "#f0e040"), (2, "#f0a040"), (3, "#f06040")):
    popup["img"]["img_round%d" % r] = pic(60, 70, colour, str(r))
merge("content/art/battle_normal.json", popup, True)

# The table clip "battle.normal" with the panel placeholders, the own panel's entrust banner, the
# choose-soldier panel "battle.chooseNumPanel", the timer panel "battle.timerpanel" and the chat phrase
# panel "battle.chat.choosePanel" (display list). Every button look has a colour and label of its own.
table = {"linkage": {}, "img": {}, "spr": {}, "btn": {}, "mc": {}}
ti = table["img"]
table["spr"]["spr_panelPos"] = []
table["mc"]["mc_battle_table"] = {"children": [
    # No bottom bar: the display list draws over the GPU tree, where the own panel's numbers lie.
    ["img_table_area", "img", 0, 0, 1, 1, 0, 0, 1, "area", None, None],
    child("spr_panelPos", "spr", 20, 576, "myPlayerPanel_pos"),
    child("spr_panelPos", "spr", 300, 6, "oppoPlayerPanel_pos"),
], "frameCount": 1, "loop": False}
table["linkage"]["battle.normal"] = "mc_battle_table"

ti["img_entrustTip_bg"] = pic(240, 36, "#2f8f4f", "", alpha=0.9)
table["spr"]["spr_entrustTip"] = [child("img_entrustTip_bg", "img", 0, 0, "bg"),
                                  text("entrustTipLabel", 0, 8, 240, 24, 16, 0xFFFFFF, "托管中……")]


def button(name, w, h, colour, label, down=None):
    """A button symbol: the up and over looks in colour, the down look in `down` (a darker shade)."""
    up_img, down_img = "img_%s_up" % name, "img_%s_down" % name
    ti[up_img] = pic(w, h, colour, label)
    ti[down_img] = pic(w, h, down or colour, label)
    table["btn"]["btn_" + name] = {"up": [child(up_img, "img", 0, 0, "")],
                                   "over": [child(up_img, "img", 0, 0, "")],
                                   "down": [child(down_img, "img", 0, 0, "")],
                                   "hit": [child(up_img, "img", 0, 0, "")]}
    return "btn_" + name


# The choose panel, 600 x 190 at (278, 229.6) of the table: the knob travels x 63 .. 514 over the bar.
ti["img_choosePanel_bg"] = pic(600, 190, "#202838", "", alpha=0.92)
ti["img_soldierBar_bg"] = pic(451, 16, "#404858", "")
ti["img_soldierBar_fill"] = pic(451, 16, "#40a0e0", "")
table["mc"]["mc_soldierBarMask"] = {"children": [child("img_soldierBar_fill", "img", 0, 0, "fill")],
                                    "frameCount": 1, "loop": False}
table["mc"]["mc_soldierBar"] = {"children": [child("img_soldierBar_bg", "img", 0, 0, "bg"),
                                             child("mc_soldierBarMask", "mc", 0, 0, "soldierBarMask")],
                                "frameCount": 1, "loop": False}
ti["img_slideKnob"] = pic(30, 36, "#f0f0f0", "||")
ti["img_slideKnob_down"] = pic(30, 36, "#b0b0b0", "||")
table["btn"]["btn_slideKnob"] = {"up": [child("img_slideKnob", "img", -15, 0, "")],
                                 "over": [child("img_slideKnob", "img", -15, 0, "")],
                                 "down": [child("img_slideKnob_down", "img", -15, 0, "")],
                                 "hit": [child("img_slideKnob", "img", -15, 0, "")]}
table["mc"]["mc_chooseNumPanel"] = {"children": [
    child("img_choosePanel_bg", "img", 0, 0, "bg"),
    text("chooseNumLabel", 200, 12, 140, 30, 22, 0xFFFFFF, "0/0"),
    text("strengthText", 380, 12, 150, 30, 22, 0xF0D040, "0"),
    child(button("chooseClose", 40, 40, "#a03030", "X", "#702020"), "btn", 556, 4, "closeButton"),
    child(button("chooseMinus", 40, 40, "#606878", "-", "#404858"), "btn", 6, 68, "minusButton"),
    child(button("choosePlus", 40, 40, "#606878", "+", "#404858"), "btn", 554, 68, "plusButton"),
    child("mc_soldierBar", "mc", 63, 80, "soldierBar"),
    child("btn_slideKnob", "btn", 63, 70, "slideButton"),
    child(button("inspire", 130, 44, "#707070", "鼓舞", "#505050"), "btn", 20, 132, "inspireButton"),
    child(button("inspireSelected", 130, 44, "#e0b030", "[鼓舞]", "#b08020"), "btn", 20, 132, "inspireSelectedButton"),
    child(button("abuse", 130, 44, "#707070", "狂暴", "#505050"), "btn", 170, 132, "abuseButton"),
    child(button("abuseSelected", 130, 44, "#d04040", "[狂暴]", "#a02020"), "btn", 170, 132, "abuseSelectedButton"),
    child(button("startFight", 150, 50, "#30a040", "出战", "#207030"), "btn", 430, 128, "startFightButton"),
], "frameCount": 1, "loop": False}
table["linkage"]["battle.chooseNumPanel"] = "mc_chooseNumPanel"

# The timer panel, 250 wide at (355.45, 308.5): the turn label and the bar (its fill "barmask" is
# sized against "barbg").
ti["img_timer_bg"] = pic(250, 50, "#101820", "", alpha=0.8)
ti["img_timer_barbg"] = pic(240, 10, "#404040", "")
ti["img_timer_barmask"] = pic(240, 10, "#40d060", "")
table["mc"]["mc_timerBar"] = {"children": [child("img_timer_barbg", "img", 0, 0, "barbg"),
                                           child("img_timer_barmask", "img", 0, 0, "barmask")],
                              "frameCount": 1, "loop": False}
table["mc"]["mc_timerpanel"] = {"children": [
    child("img_timer_bg", "img", 0, 0, "bg"),
    text("timerTipLabel", 0, 4, 250, 24, 16, 0xFFFFFF, ""),
    child("mc_timerBar", "mc", 5, 34, "bar"),
], "frameCount": 1, "loop": False}
table["linkage"]["battle.timerpanel"] = "mc_timerpanel"

# The chat phrase panel: a background over the whole table (a tap on it closes the panel) and the six
# phrase buttons in a column above the own panel's chat button, each darker while pressed.
ti["img_chatPanel_bg"] = pic(960, 640, "#000000", "", alpha=0.3)
table["spr"]["spr_chatPanel_bg"] = [child("img_chatPanel_bg", "img", 0, 0, "")]
PHRASES = [("你好！", "#4070c0"), ("打得不错！", "#40a060"), ("快点吧！", "#c08030"),
           ("谢谢！", "#a050b0"), ("哎呀！", "#c04040"), ("再见！", "#40a0a0")]
chat_kids = [child("spr_chatPanel_bg", "spr", 0, 0, "bg")]
for n, (phrase, colour) in enumerate(PHRASES, 1):
    phrase_button = button("chatChoose%d" % n, 200, 40, colour, phrase, pressed_colour(colour))
    chat_kids.append(child(phrase_button, "btn", 280, 296 + 46 * (n - 1), "chatChooseButton%d" % n))
table["mc"]["mc_chatChoosePanel"] = {"children": chat_kids, "frameCount": 1, "loop": False}
table["linkage"]["battle.chat.choosePanel"] = "mc_chatChoosePanel"
merge("content/swf/battle_normal.json", table, False)

# Round playback. Display list ("battle_skill.swf"): a clip for every trigger code of the table, a badge
# of a colour each (4 to 10 frames, growing), the critical hit's two table-wide variants "battle.skill_40_1"
# / "_2" (a wide scene across the middle of the table, its sky the variant's colour) and the
# continuous-effect icons of codes 18, 19, 20 and 24.
SKILL_CODES = (3, 4, 6, 7, 9, 11, 12, 16, 17, 18, 19, 20, 23, 24, 25, 28, 33, 34, 37, 39)
round_skills = {"linkage": {}, "img": {}, "mc": {}}


def hue(n):
    """A distinct colour for n (the golden-angle walk over the hue circle)."""
    import colorsys
    r, g, b = colorsys.hsv_to_rgb((n * 0.618034) % 1, 0.75, 0.9)
    return "#%02x%02x%02x" % (int(r * 255), int(g * 255), int(b * 255))


def skill_clip(name, colour, count, w, h, x, y, grow, art):
    """A clip of count frames of made-up art (art: the pack tool's style) growing by grow each frame."""
    frames, objects = [], {}
    for f in range(count):
        img = "img_%s_%d" % (name, f)
        round_skills["img"][img] = dict(pic(w + grow * f, h + grow * f, colour, ""), art=art)
        objects[img] = ["img", 1]
        frames.append([[img, "img", x - grow * f / 2, y - grow * f / 2, 1, 1, 0, 0, 1, "", 0, None]])
    round_skills["mc"]["mc_" + name] = {"frames": frames, "labels": [], "objCount": objects, "loop": False}


for n, code in enumerate(SKILL_CODES):
    # A skill's burst: a badge of its colour over the card.
    skill_clip("skill_%d" % code, hue(code), 4 + n % 7, 80, 80, 0, 0, 8, "emblem")
    round_skills["linkage"]["battle.skill_%d" % code] = "mc_skill_%d" % code
for variant, colour in ((1, "#ff2020"), (2, "#20ff20")):
    # The critical hit's band across the table: a wide scene whose sky is its colour.
    skill_clip("skill_40_%d" % variant, colour, 8, 600, 160, 180, 160, 4, "scene")
    round_skills["linkage"]["battle.skill_40_%d" % variant] = "mc_skill_40_%d" % variant
for code in (18, 19, 20, 24):
    cont = "img_skill_cont_%d" % code
    round_skills["img"][cont] = pic(40, 40, hue(code + 100), "~%d" % code, alpha=0.8)
    round_skills["mc"]["mc_skill_cont_%d" % code] = {
        "frames": [[[cont, "img", 0, 2 * f, 1, 1, 0, 0, 1, "", 0, None]] for f in range(4)],
        "labels": [], "objCount": {cont: ["img", 1]}, "loop": True}
    round_skills["linkage"]["battle.skill_cont_%d" % code] = "mc_skill_cont_%d" % code
merge("content/swf/battle_skill.json", round_skills, False)

# GPU ("battle_normal"): the card's change numbers for leadership, power and strength, the experience and
# elemental-light clips, the strength tip and the two strength expressions (the rows of marching soldiers
# are added to them in code) with their three backgrounds, and the hero and soldier jumps of both sides.
card_anim = {"img": {}, "spr": {}, "mc": {}}
ca = card_anim["img"]
for kind in ("Add", "Sub"):
    for what in ("Leadership", "Power", "Strength"):
        frames = [[frame_rec("spr_changeNum", "spr", 0, -2 * f, "changeNumMC", alpha=1 - 0.06 * f)] for f in range(12)]
        card_anim["mc"]["mc_card%s%s" % (kind, what)] = clip(frames, {"spr_changeNum": ["spr", 1]})
card_anim["spr"]["spr_addExp"] = [text("addExpText", 0, 0, 160, 30, 20, 0xF0E040, "", "center")]
card_anim["mc"]["mc_cardaddexp"] = clip(
    [[frame_rec("spr_addExp", "spr", 16, 80 - 4 * f, "addExpSpr", alpha=1 - 0.05 * f)] for f in range(10)],
    {"spr_addExp": ["spr", 1]})
ca["img_elemlight_glow"] = pic(50, 50, "#fff080", "", alpha=0.5)
card_anim["spr"]["spr_elemContainer"] = []
card_anim["mc"]["mc_cardelemlight"] = clip(
    [[frame_rec("img_elemlight_glow", "img", -8 + f, -8 + f, "", alpha=0.5 - 0.05 * f),
      frame_rec("spr_elemContainer", "spr", 0, 0, "container")] for f in range(8)],
    {"img_elemlight_glow": ["img", 1], "spr_elemContainer": ["spr", 1]})
ca["img_strengthTip_bg"] = pic(120, 44, "#202020", "", alpha=0.85)
card_anim["spr"]["spr_strengthLabel"] = [
    child("img_strengthTip_bg", "img", 0, 0, "bg"),
    text("strengthTip", 0, 0, 120, 16, 12, 0xC0C0C0, "战力"),
    text("strengthLabel", 0, 14, 120, 30, 22, 0xFFE060, "0"),
]
# The tip opens on its own card's picture (the clip stands at -262.65, -335.4 of the card: the box rises
# from 72 to 64 below the card's top, 36 from its left), below the card's id and above its numbers, so
# that it covers neither the other card nor the buttons and panels at the table's edges.
card_anim["mc"]["mc_strengthTip"] = clip(
    [[frame_rec("spr_strengthLabel", "spr", 298.65, 407.4 - 2 * f, "strengthLabelMC", alpha=0.4 + 0.15 * f)]
     for f in range(5)], {"spr_strengthLabel": ["spr", 1]})
for rarity, colour in (("purple", "#7030a0"), ("red", "#a03030"), ("blue", "#3050a0")):
    ca["img_strength_%sBg" % rarity] = pic(240, 160, colour, "", alpha=0.9)
card_anim["spr"]["spr_strengthBg"] = []
card_anim["spr"]["spr_strengthExpression"] = [
    text("leadershipText", 0, 0, 60, 30, 22, 0xFFFFFF, "0", "left"),
    text("expressionText", 60, 0, 160, 30, 22, 0xFFE060, "", "left"),
]
# The opponent's expression (2) stands just below the top player panel (which ends 68 pixels down the
# stage), not under it: its card may lie anywhere along the panel's width.
for variant, bg, expr in ((1, (575.0, 443.4), (455.95, 300.0)), (2, (411.8, 207.45), (292.9, 78.0))):
    card_anim["mc"]["mc_strengthExp_%d" % variant] = clip(
        [[frame_rec("spr_strengthBg", "spr", bg[0], bg[1], "strengthBg", alpha=0.3 + 0.1 * f),
          frame_rec("spr_strengthExpression", "spr", expr[0], expr[1], "strengthExpressionMC")] for f in range(8)],
        {"spr_strengthBg": ["spr", 1], "spr_strengthExpression": ["spr", 1]})
for side, hero, soldier in (("my", "#40a0f0", "#60c0ff"), ("oppo", "#f06040", "#ff8060")):
    for who, colour, size in (("Hero", hero, 40), ("Soldier", soldier, 30)):
        name = "mc_%s%sJump" % (side, who)
        frames, objects = [], {}
        for f in range(4):
            img = "img_%s%sJump_%d" % (side, who, f)
            ca[img] = pic(size, size, colour, "")
            objects[img] = ["img", 1]
            frames.append([frame_rec(img, "img", 0, 12 - 4 * f, "")])
        card_anim["mc"][name] = clip(frames, objects)
merge("content/art/battle_normal.json", card_anim, True)

# The skills' sounds (named by the table "skillanim") and the marching soldier: short note lists.
TONES = {"s_skill_addleadership": [[523, 90, 0.5], [659, 120, 0.5]], "s_skill_addpower": [[392, 90, 0.5], [523, 120, 0.5]],
         "s_skill_copy": [[440, 60, 0.4], [440, 60, 0.4]], "s_skill_sublife": [[330, 160, 0.5], [220, 160, 0.5]],
         "s_skill_sublife_old": [[300, 200, 0.4]], "s_skill_attack": [[110, 120, 0.7], [90, 160, 0.6]],
         "s_skill_attackcard": [[150, 100, 0.7], [120, 140, 0.6]], "s_soldier": [[880, 40, 0.3]]}
import os
for name, notes in TONES.items():
    if os.path.exists("content/tones/%s.json" % name):
        continue  # a tone made by hand stays
    with open("content/tones/%s.json" % name, "w") as out:
        json.dump({"notes": notes}, out)
        out.write("\n")

# Attack effects. Display list ("battle_skill.swf"): the elemental hit clips "battle.skill_hitcard_*", a
# colour and a frame count (6 to 12) each. GPU ("smallcard"): the flying water image and the thunder,
# wind and dark clips. GPU ("battle_normal"): the shatter "mc_cardsplit", four quarter pieces of the card
# (each a clip whose sprite "piecespr" holds a triangle fan first) flying apart over 10 frames. Sounds of
# the hits, the crash and the shatter.
hit_skills = {"linkage": {}, "img": {}, "mc": {}}
HIT_CLIPS = [("shui_1", "#2060ff", 8), ("shui_2", "#40c0ff", 10), ("huo", "#ff4010", 9), ("lei", "#f0f020", 6),
             ("feng", "#60ff90", 7), ("tu", "#a06020", 12), ("guang_1", "#fff0b0", 6), ("guang_2", "#ffffff", 8),
             ("an", "#6010a0", 11)]
for name, colour, count in HIT_CLIPS:
    frames, objects = [], {}
    for f in range(count):
        img = "img_hitcard_%s_%d" % (name, f)
        hit_skills["img"][img] = pic(100 + 6 * f, 100 + 6 * f, colour, "", alpha=0.85)
        objects[img] = ["img", 1]
        frames.append([[img, "img", -3 * f, -3 * f, 1, 1, 0, 0, 1, "", 0, None]])
    hit_skills["mc"]["mc_hitcard_" + name] = {"frames": frames, "labels": [], "objCount": objects, "loop": False}
    hit_skills["linkage"]["battle.skill_hitcard_" + name] = "mc_hitcard_" + name
merge("content/swf/battle_skill.json", hit_skills, False)

hit_gpu = {"img": {}, "mc": {}}
hit_gpu["img"]["img_hitcard_shui"] = pic(80, 30, "#3090ff", "~~")
for name, colour in (("lei", "#ffff40"), ("feng", "#80ffb0"), ("an", "#400080")):
    frames, objects = [], {}
    for f in range(6):
        img = "img_hitcard_fly_%s_%d" % (name, f)
        hit_gpu["img"][img] = pic(60, 60, colour, "", alpha=0.6 + 0.06 * f)
        objects[img] = ["img", 1]
        frames.append([frame_rec(img, "img", -30, -30, "")])
    hit_gpu["mc"]["mc_hitcard_" + name] = clip(frames, objects, loop=True)
merge("content/starlingswf/smallcard.json", hit_gpu, False)

split = {"img": {}, "spr": {}, "mc": {}, "comp": {}}
split["img"]["img_cardpiece_tex"] = pic(4, 4, "#ffffff", "")
split["comp"]["comp_trifan_cardpiece"] = [["img_cardpiece_tex", "img", 0, 0, 1, 1, 0, 0, 1, "piece", None, None]]
PIECES = [(0, 0, -1, -1), (96, 0, 1, -1), (0, 104.5, -1, 1), (96, 104.5, 1, 1)]  # corner, direction
split_frames, split_objects = [], {}
for n, (px, py, _, _) in enumerate(PIECES):
    x1, y1 = px + 96, py + 104.5
    points = [px + 48, py + 52.25, px, py, x1, py, x1, y1, px, y1, px, py]
    split["spr"]["spr_cardpiece_%d" % n] = [["comp_trifan_cardpiece", "comp", 0, 0, 1, 1, 0, 0, 1, "fan",
                                             {"pointList": ",".join("%g" % v for v in points)}, None, None]]
    split["mc"]["mc_cardpiece_%d" % n] = clip([[frame_rec("spr_cardpiece_%d" % n, "spr", 0, 0, "piecespr")]],
                                              {"spr_cardpiece_%d" % n: ["spr", 1]})
    split_objects["mc_cardpiece_%d" % n] = ["mc", 1]
for f in range(10):
    split_frames.append([["mc_cardpiece_%d" % n, "mc", dx * 7 * f, dy * 9 * f, 1, 1, 0, 0, 1 - 0.08 * f, "", 0, None]
                         for n, (_, _, dx, dy) in enumerate(PIECES)])
split["mc"]["mc_cardsplit"] = clip(split_frames, split_objects)
merge("content/art/battle_normal.json", split, True)

HIT_TONES = {"hitcard_shui": [[520, 80, 0.5], [390, 120, 0.5]], "hitcard_huo": [[200, 140, 0.6]],
             "hitcard_lei": [[1200, 40, 0.5], [90, 120, 0.6]], "hitcard_feng": [[700, 60, 0.4], [760, 60, 0.4]],
             "hitcard_tu": [[80, 180, 0.7]], "hitcard_guang": [[1000, 90, 0.4], [1300, 90, 0.4]],
             "hitcard_an": [[60, 200, 0.6]], "hitcard_sui": [[1500, 30, 0.4], [1100, 30, 0.4], [800, 40, 0.4]],
             "hitcard_over6": [[70, 220, 0.8]], "hitcard_qiangli": [[140, 160, 0.7], [100, 160, 0.7]],
             "s_skill_28": [[120, 100, 0.7], [95, 150, 0.6]]}
for name, notes in HIT_TONES.items():
    if os.path.exists("content/tones/%s.json" % name):
        continue
    with open("content/tones/%s.json" % name, "w") as out:
        json.dump({"notes": notes}, out)
        out.write("\n")
