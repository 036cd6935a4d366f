#!/usr/bin/env python3
"""Writes the hero-card art of the sample display-list libraries.

content/swf/card_hero_edit.json: "card.hero.edit" (960 x 640: the face holder "herocardViewPos" on the
left; on the right the star row's place (lit stars from x 458.95, empty ones from x 462), "closeBtn",
"buyBtn", "diamondText", the experience bar "expbar" with its 382-wide "barMask", "exp_pool_text",
"all_exp_value_text", "resetBtn" with the free-reset badge "viplogo", "editImageBtn", "upgradeBtn",
"powerbarMC" and "leaderbarMC" (nine frames, frame n a bar n x 20 wide in a colour of its own),
"leaderShipValueText", "powerValueText", "upgradeLevelBtn", "upgradeLeaderBtn", "upgradePowerBtn",
"groupNameBtn" with "GroupNameText", "skillNameBtn" with "skillNameText", "groupSkill" and
"awakenSkill"), the star bitmaps "hero.card.lightStar" and "hero.card.emptyStar".

content/swf/card_hero_photo_edit.json: "herocard.photo.editview" (the chooser's panel with "confirm_btn",
"closeBtn", "left_btn" and "right_btn") and "herocard.photo.lock" (the lock bar with
"unlockleveltext").

content/swf/card_hero_upgrade.json: "card.hero.upgrade.view" (960 x 640: "close_btn", "buyBtn", "diamondText",
"exp_pool_text", "all_exp_value_text", the pool bar "expbar" with its 382-wide "barMask", and "skill_view"
with "_SomeTF", the branch bars "redbar", "bluebar" and "purplebar" (each a 640-wide "barMask") and one
node "skill" + id per sample skill (name "_SkillNameTF", star clip "_StarLvMC" with the labels
"lv{max}{level}" and "lvMAX{max}{level}" for maxima 3 and 5)), "heroskill.intro.dialog" ("confirm_btn",
"skill_name", "skill_effect", the state block "indlg_curstate" with "desp", the condition block
"indlg_activecond" with "cond_1" .. "cond_3", and "bg" and "nextLabel" of two frames each) and
"heroskill.upgrade.dialog" ("confirm_btn", "cancel_btn", "skill_name", "need_exp", "next_effect" and
"costLabel").

content/swf/guidepig.json: "guide.card.herocard", the hero editor's first-visit picture (its asset
"cardheroupgrade").

Run from the repository root: python3 tools/make-hero-art.py
"""
import json
from art_records import pic, child, button, rect


def text(name, x, y, w, h, size, colour, value, align="left"):
    return [name, "text", x, y, 1, 1, 0, 0, 1, name, w, h, "fzltdhk", colour, size, align, False, False, value,
            None, None]


def frames(syms, x=0, y=0):
    """A stopped clip showing one image symbol per frame, each at (x, y)."""
    return {"frames": [[[s, "img", x, y, 1, 1, 0, 0, 1, "", 0, None]] for s in syms], "labels": [],
            "objCount": {s: ["img", 1] for s in syms}, "loop": False}


def write(path, lib):
    with open(path, "w") as out:
        json.dump(lib, out, ensure_ascii=False, indent=1)
        out.write("\n")


W = 0xFFFFFF

# ---- card_hero_edit.swf
lib = {"linkage": {"card.hero.edit": "mc_hero_edit", "hero.card.lightStar": "img_lightStar",
                   "hero.card.emptyStar": "img_emptyStar"},
       "img": {}, "shape": {}, "spr": {}, "btn": {}, "mc": {}}
img, shape, mc = lib["img"], lib["shape"], lib["mc"]
img["img_lightStar"] = pic(28, 28, "#ffd000", "")
img["img_emptyStar"] = pic(22, 22, "#606870", "")
shape["shape_bg"] = rect(960, 640, 0x202830)
shape["shape_expbg"] = rect(382, 18, 0x303840, 1, 6)
shape["shape_expfill"] = rect(382, 18, 0x40C0E0, 1, 6)
shape["shape_vip"] = rect(36, 22, 0xE04060, 1, 8)
shape["shape_barbg"] = rect(180, 16, 0x303840, 1, 6)
mc["mc_holder"] = {"children": []}
mc["mc_expfill"] = {"children": [child("shape_expfill", "shape", 0, 0, "")]}
mc["mc_expbar"] = {"children": [child("shape_expbg", "shape", 0, 0, ""), child("mc_expfill", "mc", 0, 0, "barMask")]}
mc["mc_viplogo"] = {"children": [child("shape_vip", "shape", 0, 0, ""),
                                 text("vipText", 0, 1, 36, 20, 14, W, "免费", "center")]}
# Bar frames: frame n is n x 20 wide; power in reds, leadership in greens, each frame a colour of its own.
for kind, base in (("power", (0xC0, 0x30, 0x30)), ("leader", (0x30, 0xB0, 0x40))):
    for n in range(1, 10):
        colour = "#%02x%02x%02x" % (base[0], base[1], min(255, base[2] + n * 20))
        img["img_%sbar%d" % (kind, n)] = pic(n * 20, 16, colour, "")
    mc["mc_%sbar" % kind] = frames(["img_%sbar%d" % (kind, n) for n in range(1, 10)])
close = button(lib, "close", 60, 48, "#a03030", "X")
buy = button(lib, "buy", 44, 36, "#d0a020", "+")
reset = button(lib, "reset", 110, 44, "#806040", "重置")
photo = button(lib, "photo", 110, 44, "#406080", "头像")
upgrade = button(lib, "skilltree", 140, 50, "#30a090", "技能树")
star = button(lib, "starcut", 90, 40, "#a08030", "减星")
plus = button(lib, "plus", 44, 36, "#3070c0", "+")
plus2 = button(lib, "plus2", 44, 36, "#3070c0", "+")
group = button(lib, "group", 200, 44, "#405070", "")
skill = button(lib, "skill", 200, 44, "#504070", "")
mc["mc_hero_edit"] = {"children": [
    child("shape_bg", "shape", 0, 0, "background"),
    child("mc_holder", "mc", 40, 60, "herocardViewPos"),
    text("title", 440, 14, 300, 40, 28, W, "英雄卡", "left"),
    child(close, "btn", 884, 12, "closeBtn"),
    text("diamondText", 700, 20, 120, 30, 20, W, "0", "right"),
    child(buy, "btn", 826, 16, "buyBtn"),
    child(star, "btn", 790, 112, "upgradeLevelBtn"),
    text("leaderLabel", 440, 170, 80, 28, 20, W, "统率", "left"),
    child("shape_barbg", "shape", 520, 176, ""),
    child("mc_leaderbar", "mc", 520, 176, "leaderbarMC"),
    text("leaderShipValueText", 710, 170, 50, 28, 20, W, "", "left"),
    child(plus, "btn", 770, 166, "upgradeLeaderBtn"),
    text("powerLabel", 440, 220, 80, 28, 20, W, "战力", "left"),
    child("shape_barbg", "shape", 520, 226, ""),
    child("mc_powerbar", "mc", 520, 226, "powerbarMC"),
    text("powerValueText", 710, 220, 50, 28, 20, W, "", "left"),
    child(plus2, "btn", 770, 216, "upgradePowerBtn"),
    child(group, "btn", 440, 270, "groupNameBtn"),
    text("GroupNameText", 440, 278, 200, 30, 22, W, "", "center"),
    text("groupSkill", 660, 270, 280, 60, 16, 0xC0D0FF, ""),
    child(skill, "btn", 440, 340, "skillNameBtn"),
    # Wider than its button, so that a long name can be measured against the button and shrunk.
    text("skillNameText", 390, 348, 300, 30, 22, W, "", "center"),
    text("awakenSkill", 660, 340, 280, 60, 16, 0xFFD080, ""),
    child("mc_expbar", "mc", 440, 430, "expbar"),
    text("exp_pool_text", 440, 456, 190, 28, 20, W, "", "right"),
    text("all_exp_value_text", 632, 456, 190, 28, 20, 0xB0B0B0, "", "left"),
    child(reset, "btn", 440, 520, "resetBtn"),
    child("mc_viplogo", "mc", 530, 512, "viplogo"),
    child(photo, "btn", 570, 520, "editImageBtn"),
    child(upgrade, "btn", 740, 516, "upgradeBtn"),
]}
write("content/swf/card_hero_edit.json", lib)

# ---- card_hero_photo_edit.swf
ph = {"linkage": {"herocard.photo.editview": "mc_photo_edit", "herocard.photo.lock": "mc_photo_lock"},
      "img": {}, "shape": {}, "spr": {}, "btn": {}, "mc": {}}
ph["shape"]["shape_panel"] = rect(960, 640, 0x101418, 0.85)
ph["shape"]["shape_frame"] = rect(299, 438, 0x485868, 1, 12)
ph["shape"]["shape_lock"] = rect(279, 50, 0x000000, 0.7)
confirm = button(ph, "confirm", 140, 50, "#40a050", "确定")
pclose = button(ph, "close", 60, 48, "#a03030", "X")
left = button(ph, "left", 60, 90, "#6080a0", "<")
right = button(ph, "right", 60, 90, "#6080a0", ">")
ph["mc"]["mc_photo_edit"] = {"children": [
    child("shape_panel", "shape", 0, 0, "background"),
    child("shape_frame", "shape", 323, 71, "frame"),
    child(pclose, "btn", 884, 12, "closeBtn"),
    child(left, "btn", 240, 245, "left_btn"),
    child(right, "btn", 660, 245, "right_btn"),
    child(confirm, "btn", 410, 540, "confirm_btn"),
]}
ph["mc"]["mc_photo_lock"] = {"children": [
    child("shape_lock", "shape", 0, 0, ""),
    text("lockLabel", 20, 10, 150, 30, 20, W, "解锁等级", "left"),
    text("unlockleveltext", 170, 10, 80, 30, 20, 0xFFD000, "", "left"),
]}
write("content/swf/card_hero_photo_edit.json", ph)

# ---- card_hero_upgrade.swf
up = {"linkage": {"card.hero.upgrade.view": "mc_upgrade_view", "heroskill.intro.dialog": "mc_intro",
                  "heroskill.upgrade.dialog": "mc_question"},
      "img": {}, "shape": {}, "spr": {}, "btn": {}, "mc": {}}
ui, us, um = up["img"], up["shape"], up["mc"]
us["shape_bg"] = rect(960, 640, 0x1C2228)
us["shape_expbg"] = rect(382, 18, 0x303840, 1, 6)
us["shape_expfill"] = rect(382, 18, 0x40C0E0, 1, 6)
us["shape_branchbg"] = rect(640, 10, 0x303840, 1, 4)
us["shape_node"] = rect(64, 64, 0x485868, 1, 10)
us["shape_dialog"] = rect(420, 300, 0x283848, 1, 14)
for colour, name in ((0xD04040, "red"), (0x4070E0, "blue"), (0xA050D0, "purple")):
    us["shape_%sfill" % name] = rect(640, 10, colour, 1, 4)
    um["mc_%sfill" % name] = {"children": [child("shape_%sfill" % name, "shape", 0, 0, "")]}
    um["mc_%sbar" % name] = {"children": [child("shape_branchbg", "shape", 0, 0, ""),
                                          child("mc_%sfill" % name, "mc", 0, 0, "barMask")]}
um["mc_expfill"] = {"children": [child("shape_expfill", "shape", 0, 0, "")]}
um["mc_expbar"] = {"children": [child("shape_expbg", "shape", 0, 0, ""), child("mc_expfill", "mc", 0, 0, "barMask")]}
# The star clip: one frame per prefix, maximum and level, a bar of level x 10 points (at least 2).
star_frames, star_labels = [], []
for prefix in ("lv", "lvMAX"):
    for top in (3, 5):
        for level in range(top + 1):
            sym = "img_star_%s_%d_%d" % (prefix, top, level)
            ui[sym] = pic(max(2, level * 10), 8, "#ffd000" if prefix == "lv" else "#ff8000", "")
            star_labels.append(["%s%d%d" % (prefix, top, level), len(star_frames), len(star_frames)])
            star_frames.append([[sym, "img", 0, 0, 1, 1, 0, 0, 1, "", 0, None]])
um["mc_star"] = {"frames": star_frames, "labels": star_labels,
                 "objCount": {f[0][0]: ["img", 1] for f in star_frames}, "loop": False}
um["mc_node"] = {"children": [child("shape_node", "shape", 0, 0, ""),
                              text("_SkillNameTF", -8, 66, 80, 22, 14, W, "", "center"),
                              child("mc_star", "mc", 6, 52, "_StarLvMC")]}
with open("content/json/heroCardSkillActive.json") as f:
    skill_ids = sorted((row["id"] for row in json.load(f)), key=str)
tree = [child("mc_%sbar" % name, "mc", 40, 60 + 120 * i, "%sbar" % name)
        for i, name in enumerate(("red", "blue", "purple"))]
for i, sid in enumerate(skill_ids):
    branch, place = divmod(i, 5)
    x, y = (40 + 150 * place, 80 + 120 * branch) if branch < 3 else (780, 440)
    tree.append(child("mc_node", "mc", x, y, "skill%d" % sid))
tree.append(text("_SomeTF", 40, 20, 300, 28, 18, W, "技能树", "left"))
um["mc_skill_view"] = {"children": tree}
uclose = button(up, "close", 60, 48, "#a03030", "X")
ubuy = button(up, "buy", 44, 36, "#d0a020", "+")
um["mc_upgrade_view"] = {"children": [
    child("shape_bg", "shape", 0, 0, "background"),
    child(uclose, "btn", 884, 12, "close_btn"),
    text("diamondText", 700, 20, 120, 30, 20, W, "0", "right"),
    child(ubuy, "btn", 826, 16, "buyBtn"),
    child("mc_expbar", "mc", 40, 30, "expbar"),
    text("exp_pool_text", 430, 24, 120, 28, 20, W, "", "right"),
    text("all_exp_value_text", 552, 24, 140, 28, 20, 0xB0B0B0, "", "left"),
    child("mc_skill_view", "mc", 0, 60, "skill_view"),
]}
for name, colour in (("bg", "#34485c"), ("next", "#506070")):
    ui["img_%s1" % name] = pic(420 if name == "bg" else 120, 300 if name == "bg" else 24, colour, "")
    ui["img_%s2" % name] = pic(420 if name == "bg" else 120, 300 if name == "bg" else 24, "#3c6048", "")
um["mc_dlgbg"] = frames(["img_bg1", "img_bg2"])
um["mc_nextlabel"] = frames(["img_next1", "img_next2"])
um["mc_curstate"] = {"children": [text("desp", 0, 0, 300, 26, 18, W, "", "left")]}
um["mc_activecond"] = {"children": [text("cond_%d" % n, 0, 30 * (n - 1), 360, 26, 16, 0xC0C0C0, "", "left")
                                    for n in (1, 2, 3)]}
intro_ok = button(up, "introok", 120, 44, "#40a050", "确定")
um["mc_intro"] = {"children": [
    child("mc_dlgbg", "mc", 270, 140, "bg"),
    text("skill_name", 290, 150, 380, 30, 22, W, "", "left"),
    text("skill_effect", 290, 186, 380, 26, 16, 0xE0E0E0, "", "left"),
    child("mc_nextlabel", "mc", 290, 220, "nextLabel"),
    child("mc_curstate", "mc", 290, 250, "indlg_curstate"),
    child("mc_activecond", "mc", 290, 290, "indlg_activecond"),
    child(intro_ok, "btn", 420, 390, "confirm_btn"),
]}
q_ok = button(up, "qok", 120, 44, "#40a050", "升级")
q_cancel = button(up, "qcancel", 120, 44, "#a04040", "取消")
us["shape_costlabel"] = rect(60, 24, 0x605040, 1, 4)
um["mc_costlabel"] = {"children": [child("shape_costlabel", "shape", 0, 0, "")]}
um["mc_question"] = {"children": [
    child("shape_dialog", "shape", 270, 170, ""),
    text("skill_name", 290, 180, 380, 30, 22, W, "", "left"),
    text("next_effect", 290, 220, 380, 26, 16, 0xE0E0E0, "", "left"),
    child("mc_costlabel", "mc", 290, 300, "costLabel"),
    text("need_exp", 360, 300, 200, 26, 18, 0xFFD000, "", "left"),
    child(q_ok, "btn", 300, 400, "confirm_btn"),
    child(q_cancel, "btn", 520, 400, "cancel_btn"),
]}
write("content/swf/card_hero_upgrade.json", up)

# ---- guidepig.swf: the hero editor's first-visit picture
path = "content/swf/guidepig.json"
with open(path) as f:
    gp = json.load(f)
gp["linkage"]["guide.card.herocard"] = "mc_guide_card_herocard"
gp.setdefault("img", {})["img_guide_herocard_1"] = pic(240, 80, "#e0e0a0", "点击技能树")
gp["img"]["img_guide_herocard_2"] = pic(240, 80, "#e0c0a0", "技能树")
# The editor puts the clip at the stage's origin: the tip lies left of the skill tree button (740,516 140x50),
# over the reset and photo buttons the guide holds back.
gp["mc"]["mc_guide_card_herocard"] = frames(["img_guide_herocard_1", "img_guide_herocard_2"], 492, 501)
write(path, gp)
