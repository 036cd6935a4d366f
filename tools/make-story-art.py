#!/usr/bin/env python3
"""Writes the story mode's sample display-list libraries under content/swf/.

worldmap.json: "vux.game.view.story.WorldMap", drawn around its centre (the view moves it by half the
960 x 640 stage): a background, eight chapter markers "stageMC1".."stageMC8" (each its own colour) with
their names "stageTxt1".."8" and percentage texts "progressTxt1".."8" below them, the prologue button
"guideBtn", the close button "closeBtn", a decoration layer "guideLayerMC" and the hero "heroMC": 140
frames, the figure at chapter n's marker on frames 1, 28, 56, 96 and 133 (chapters 1..5) and moving
between them, so that every frame puts it somewhere else.

Run from the repository root: python3 tools/make-story-art.py
"""
import json


def pic(w, h, colour, label, alpha=1):
    return {"width": w, "height": h, "color": colour, "alpha": alpha, "label": label}


def child(sym, kind, x, y, name, alpha=1):
    return [sym, kind, x, y, 1, 1, 0, 0, alpha, name, None, None]


def text(name, x, y, w, h, size, colour, value, align="center"):
    return [name, "text", x, y, 1, 1, 0, 0, 1, name, w, h, "Verdana", colour, size, align, False, True, value,
            None, None]


def frame_rec(sym, kind, x, y, name, alpha=1):
    return [sym, kind, x, y, 1, 1, 0, 0, alpha, name, 0, None]


def write(name, lib):
    with open("content/swf/%s.json" % name, "w") as out:
        json.dump(lib, out, ensure_ascii=False, indent=1)
        out.write("\n")


# ---- worldmap.swf ----
MARKERS = [(-420, -250), (-200, -250), (20, -250), (240, -250), (-420, 30), (-200, 30), (20, 30), (240, 30)]
MARKER_COLOURS = ["#e05040", "#e0a040", "#c0d040", "#40c060", "#40c0c0", "#4070e0", "#8050e0", "#d050b0"]
HERO_KEYS = [(1, 0), (28, 1), (56, 2), (96, 3), (133, 4)]
HERO_FRAMES = 140


def hero_place(frame):
    """Where the hero stands on a frame (1-based): at marker k on its key frame, in between otherwise."""
    def spot(k):
        x, y = MARKERS[k]
        return x + 30, y - 42
    for (f0, k0), (f1, k1) in zip(HERO_KEYS, HERO_KEYS[1:]):
        if f0 <= frame <= f1:
            (x0, y0), (x1, y1) = spot(k0), spot(k1)
            t = (frame - f0) / (f1 - f0)
            return round(x0 + (x1 - x0) * t, 2), round(y0 + (y1 - y0) * t, 2)
    x, y = spot(4)
    return x + 4 * (frame - 133), y


world = {"linkage": {"vux.game.view.story.WorldMap": "mc_worldmap"}, "img": {}, "btn": {}, "mc": {}}
wi = world["img"]
wi["img_world_bg"] = pic(960, 640, "#203048", "")
wi["img_world_hero"] = pic(30, 40, "#ff2020", "H")
wi["img_world_guideBtn"] = pic(130, 50, "#30a0e0", "序章")
wi["img_world_closeBtn"] = pic(60, 48, "#c03030", "X")
wi["img_world_deco"] = pic(200, 30, "#ffffff", "", 0.2)
world["btn"]["btn_world_guideBtn"] = [child("img_world_guideBtn", "img", 0, 0, "")]
world["btn"]["btn_world_closeBtn"] = [child("img_world_closeBtn", "img", 0, 0, "")]
for n, colour in enumerate(MARKER_COLOURS, start=1):
    wi["img_world_stage%d" % n] = pic(90, 60, colour, "C%d" % n)
    world["mc"]["mc_world_stage%d" % n] = {"children": [child("img_world_stage%d" % n, "img", 0, 0, "")],
                                           "frameCount": 1, "loop": False}
world["mc"]["mc_world_hero"] = {
    "frames": [[frame_rec("img_world_hero", "img", *hero_place(f), "hero")] for f in range(1, HERO_FRAMES + 1)],
    "labels": [], "objCount": {"img_world_hero": ["img", 1]}, "loop": False}
world["mc"]["mc_world_deco"] = {"children": [child("img_world_deco", "img", -100, 280, "")], "frameCount": 1,
                                "loop": False}
parts = [child("img_world_bg", "img", -480, -320, "bg")]
for n, (x, y) in enumerate(MARKERS, start=1):
    parts.append(child("mc_world_stage%d" % n, "mc", x, y, "stageMC%d" % n))
    parts.append(text("stageTxt%d" % n, x - 10, y + 64, 110, 24, 16, 0xFFFFFF, "第%d章" % n))
    parts.append(text("progressTxt%d" % n, x - 10, y + 92, 110, 26, 18, 0xFFFFFF, "0%"))
parts.append(child("mc_world_deco", "mc", 0, 0, "guideLayerMC"))
parts.append(child("mc_world_hero", "mc", 0, 0, "heroMC"))
parts.append(child("btn_world_guideBtn", "btn", -460, 250, "guideBtn"))
parts.append(child("btn_world_closeBtn", "btn", 410, -310, "closeBtn"))
world["mc"]["mc_worldmap"] = {"children": parts, "frameCount": 1, "loop": False}
write("worldmap", world)

