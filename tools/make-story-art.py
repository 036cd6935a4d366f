#!/usr/bin/env python3
"""Writes the story mode's sample display-list libraries under content/swf/.

worldmap.json: "vux.game.view.story.WorldMap", drawn around its centre (the view moves it by half the
960 x 640 stage): a background, eight chapter markers "stageMC1".."stageMC8" (each its own colour) with
their names "stageTxt1".."8" and percentage texts "progressTxt1".."8" below them, the prologue button
"guideBtn", the close button "closeBtn", a decoration layer "guideLayerMC" and the hero "heroMC": 140
frames, the figure at chapter n's marker on frames 1, 28, 56, 96 and 133 (chapters 1..5) and moving
between them, so that every frame puts it somewhere else.

worldmapchapter1.json .. 3: "vux.game.view.story.ChapterView" c, a 1920-wide map of 18, 17 and 17 stages:
"map_bg_layer" (the background's place "chapterMapImagePos", the path "pathLineMC" drawn further frame by
frame, the stage clips "stageonelevel" n with "levelNum", "flagMC", "bossFlag" and "star1".."star3" of 15
frames, 15 full), the hero "moveHero" standing at stage n on frame 10 n, "towerBtnContainer" with
"towerBtn", and "digBtn" (in chapter 2 a clip pressed through "hitareaMC"). Also writes
content/json/stagelevelconfig.json: stage n's herostartfps 10 (n - 1) (1 for stage 1) and herostopfps 10 n.

Run from the repository root: python3 tools/make-story-art.py
"""
import json
from art_records import pic, child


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
# The markers lie on a path from the lower left up and round to the upper left. Chapter 1's marker is
# centred on the middle of the rectangle the world map's pointing step puts the guide hand on (x 180 to
# 240 and y 310 to 710 of the 960 x 640 stage, the map's centre at the stage's): (210, 510) on the stage.
MARKERS = [(-315, 160), (-130, 100), (60, 160), (250, 80), (330, -110), (120, -60), (-90, -170), (-330, -220)]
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
wi["img_world_plate"] = pic(110, 26, "#0c1420", "")
wi["img_world_guideBtn"] = pic(130, 50, "#30a0e0", "序章")
wi["img_world_closeBtn"] = pic(60, 48, "#c03030", "X")
# The decoration layer is the map's name plate (an empty pale box read as a missing part).
wi["img_world_deco"] = pic(200, 30, "#101828", "世界地图", 0.9)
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
    # The percentage lies on a dark plate: the current chapter's red reads there as the white does.
    parts.append(child("img_world_plate", "img", x - 10, y + 92, ""))
    parts.append(text("progressTxt%d" % n, x - 10, y + 92, 110, 26, 18, 0xFFFFFF, "0%"))
parts.append(child("mc_world_deco", "mc", 0, 0, "guideLayerMC"))
parts.append(child("mc_world_hero", "mc", 0, 0, "heroMC"))
parts.append(child("btn_world_guideBtn", "btn", -460, 250, "guideBtn"))
parts.append(child("btn_world_closeBtn", "btn", 410, -310, "closeBtn"))
world["mc"]["mc_worldmap"] = {"children": parts, "frameCount": 1, "loop": False}
write("worldmap", world)


# ---- worldmapchapter1..3.swf and the table "stagelevelconfig" ----
# Chapter c has STAGES[c] stage clips along a 1920-wide map; stage n's hero and path frames end at
# STEP * n (its herostopfps) and start at STEP * (n - 1) (its herostartfps, 1 for stage 1).
STAGES = {1: 18, 2: 17, 3: 17}
STEP = 10
MAP_WIDTH = 1920
STAGE_COLOURS = {1: "#50a050", 2: "#a05050", 3: "#5060b0"}


# In chapter 1 the chapter map's stage pointer puts the guide hand on a fixed rectangle of the map for each
# of stages 1 to 5 (x, y, width, height in the map's own coordinates); the stage's marker is centred on
# the middle of that rectangle, so that a press where the hand points lands on the stage it points at.
CHAPTER1_POINTERS = [(60, 100, 50, 160), (60, 115, 180, 380), (-10, 290, 180, 380), (250, 200, 180, 380),
                     (400, -60, 180, 380)]
STAGE_SIZE = 80


def stage_place(chapter, n):
    if chapter == 1 and n <= len(CHAPTER1_POINTERS):
        x, y, w, h = CHAPTER1_POINTERS[n - 1]
        return x + w / 2 - STAGE_SIZE / 2, y + h / 2 - STAGE_SIZE / 2
    count = STAGES[chapter]
    x = 100 + (n - 1) * (MAP_WIDTH - 260) / (count - 1)
    y = 230 if n % 2 else 400
    return round(x, 2), y


# Round a stage marker (STAGE_SIZE square, its stars below it): the stage's head picture (93 x 93) stands at
# its right ("flagMC"), the hero at its left, so that neither covers a marker, a star row or the chapter
# map's header at the top left, nor one of the next stage's (chapter 1's first five lie close together).
HEAD_PLACE = (STAGE_SIZE + 4, -6)
HERO_OFFSET = (-36, 18)


HERO_SIZE = (32, 44)
BOSS_PLACE = (22, -24, 36, 24)


def stage_parts(chapter):
    """The rectangles (x, y, w, h) of every stage's marker, star row, card and boss flag on the chapter map."""
    parts = []
    for n in range(1, STAGES[chapter] + 1):
        x, y = stage_place(chapter, n)
        parts += [(x, y, STAGE_SIZE, STAGE_SIZE), (x + 2, y + STAGE_SIZE + 4, 76, 22),
                  (x + HEAD_PLACE[0], y + HEAD_PLACE[1], 93, 93),
                  (x + BOSS_PLACE[0], y + BOSS_PLACE[1], BOSS_PLACE[2], BOSS_PLACE[3])]
    return parts


def hero_clear(parts, x, y):
    """Whether the hero standing with its corner at (x, y) covers none of the parts."""
    w, h = HERO_SIZE
    return all(not (x < px + pw and px < x + w and y < py + ph and py < y + h) for px, py, pw, ph in parts)


ROUTE_GRID, ROUTE_MARGIN, ROUTE_TURN = 8, 160, 6
_routes = {}


def walk_route(chapter, a, b):
    """The hero's way from a to b (its corner's points, a first, b last) across and up or down in steps of
    ROUTE_GRID that covers none of the stages' parts, with as few turns as it can; None when a or b is
    covered or no such way runs within ROUTE_MARGIN of the two."""
    key = (chapter, a, b)
    if key in _routes:
        return _routes[key]
    import heapq
    import math
    # The grid runs through a, within the map and within ROUTE_MARGIN of a and b.
    lo_x = max(0, min(a[0], b[0]) - ROUTE_MARGIN)
    hi_x = min(MAP_WIDTH - HERO_SIZE[0], max(a[0], b[0]) + ROUTE_MARGIN)
    lo_y, hi_y = max(0, min(a[1], b[1]) - ROUTE_MARGIN), min(640 - HERO_SIZE[1], max(a[1], b[1]) + ROUTE_MARGIN)
    i0, j0 = -int((a[0] - lo_x) // ROUTE_GRID), -int((a[1] - lo_y) // ROUTE_GRID)
    x0, y0 = a[0] + i0 * ROUTE_GRID, a[1] + j0 * ROUTE_GRID
    parts = [r for r in stage_parts(chapter) if r[0] < hi_x + HERO_SIZE[0] and lo_x < r[0] + r[2]]
    cols, rows = int((hi_x - x0) // ROUTE_GRID) + 1, int((hi_y - y0) // ROUTE_GRID) + 1
    clear = [[hero_clear(parts, x0 + i * ROUTE_GRID, y0 + j * ROUTE_GRID) for j in range(rows)] for i in range(cols)]

    def cell(p):
        """The nearest clear grid point of the four round p."""
        fi, fj = (p[0] - x0) / ROUTE_GRID, (p[1] - y0) / ROUTE_GRID
        near = sorted(((i, j) for i in (math.floor(fi), math.ceil(fi)) for j in (math.floor(fj), math.ceil(fj))),
                      key=lambda c: abs(c[0] - fi) + abs(c[1] - fj))
        for i, j in near:
            if 0 <= i < cols and 0 <= j < rows and clear[i][j]:
                return i, j
        return None
    start, goal = cell(a), cell(b)
    route = None
    if hero_clear(parts, *a) and hero_clear(parts, *b) and start and goal:
        steps = ((1, 0), (-1, 0), (0, 1), (0, -1))
        best = {}
        queue = [(0, start, -1, None)]
        came = {}
        while queue:
            cost, c, d, prev = heapq.heappop(queue)
            if (c, d) in best:
                continue
            best[(c, d)] = cost
            came[(c, d)] = prev
            if c == goal:
                chain, state = [], (c, d)
                while state:
                    chain.append(state[0])
                    state = came[state]
                chain.reverse()
                points = [a] + [(round(x0 + i * ROUTE_GRID, 2), round(y0 + j * ROUTE_GRID, 2)) for i, j in chain] + [b]
                # Only the corners are kept.
                route = [points[0]]
                for p, q in zip(points[1:], points[2:]):
                    r0 = route[-1]
                    if not ((r0[0] == p[0] == q[0]) or (r0[1] == p[1] == q[1])):
                        route.append(p)
                route.append(points[-1])
                break
            for k, (di, dj) in enumerate(steps):
                n = (c[0] + di, c[1] + dj)
                if 0 <= n[0] < cols and 0 <= n[1] < rows and clear[n[0]][n[1]] and (n, k) not in best:
                    heapq.heappush(queue, (cost + 1 + (ROUTE_TURN if d not in (-1, k) else 0), n, k, (c, d)))
    _routes[key] = route
    return route


def walk_corner(chapter, a, b):
    """The corner of the hero's walk from a to b (one leg across, one up or down): of the two, the one
    whose walk covers fewer of the stages' parts on the way."""
    parts = stage_parts(chapter)

    def covered(corner):
        n = 0
        for leg in ((a, corner), (corner, b)):
            for i in range(11):
                t = i / 10
                px, py = leg[0][0] + (leg[1][0] - leg[0][0]) * t, leg[0][1] + (leg[1][1] - leg[0][1]) * t
                n += sum(1 for (x, y, w, h) in parts if px < x + w and x < px + 32 and py < y + h and y < py + 44)
        return n
    across, upright = (b[0], a[1]), (a[0], b[1])
    return across if covered(across) <= covered(upright) else upright


def along(route, share):
    """The point a share (0 to 1) of the way along the route's legs."""
    legs = [abs(q[0] - p[0]) + abs(q[1] - p[1]) for p, q in zip(route, route[1:])]
    walked = sum(legs) * share
    for (p, q), length in zip(zip(route, route[1:]), legs):
        if walked <= length and length:
            t = walked / length
            return round(p[0] + (q[0] - p[0]) * t, 2), round(p[1] + (q[1] - p[1]) * t, 2)
        walked -= length
    return route[-1]


ROAD_Y = 340


def hero_stand(chapter, n):
    """Where the hero stands at stage n: at the left of its marker; where that covers another stage's part,
    under its star row or over its boss flag, whichever of them covers nothing and lies nearer the band
    between the map's two rows of stages (ROAD_Y), along which it walks."""
    x, y = stage_place(chapter, n)
    parts = stage_parts(chapter)
    left = (x + HERO_OFFSET[0], y + HERO_OFFSET[1])
    if hero_clear(parts, *left):
        return left
    mid = (STAGE_SIZE - HERO_SIZE[0]) / 2
    places = [(x + mid, y + STAGE_SIZE + 4 + 22), (x + mid, y + BOSS_PLACE[1] - HERO_SIZE[1])]
    places = [p for p in places if hero_clear(parts, *p)]
    if not places:
        return left
    return min(places, key=lambda p: abs(p[1] + HERO_SIZE[1] / 2 - ROAD_Y))


def hero_frames_place(chapter, frame):
    """The hero on a frame (1-based) of chapter art: at stage n on frame STEP * n, in between otherwise
    (along a way across and up or down that covers none of the stages' markers, stars, cards and boss
    flags; where the stages stand too close for one, one leg across and one up or down, round as many of
    them as it can)."""
    n, rest = divmod(frame, STEP)
    if n < 1:
        # The entry: the hero walks in to stage 1 from at most 60 pixels to its left, from the map's left
        # edge where stage 1 lies closer to it (chapter 1's), so that no frame shows it cut there.
        x0, y0 = hero_stand(chapter, 1)
        start = max(0, x0 - 60)
        return round(start + (x0 - start) * frame / STEP, 2), y0
    if n >= STAGES[chapter]:
        x, y = hero_stand(chapter, STAGES[chapter])
        return x + 2 * (frame - STEP * STAGES[chapter]), y
    a, b = hero_stand(chapter, n), hero_stand(chapter, n + 1)
    route = walk_route(chapter, a, b)
    if route:
        return along(route, rest / STEP)
    corner = walk_corner(chapter, a, b)
    first = abs(corner[0] - a[0]) + abs(corner[1] - a[1])
    total = first + abs(b[0] - corner[0]) + abs(b[1] - corner[1])
    walked = total * rest / STEP
    if walked <= first:
        t = walked / first if first else 0
        return round(a[0] + (corner[0] - a[0]) * t, 2), round(a[1] + (corner[1] - a[1]) * t, 2)
    t = (walked - first) / (total - first)
    return round(corner[0] + (b[0] - corner[0]) * t, 2), round(corner[1] + (b[1] - corner[1]) * t, 2)


def chapter_library(chapter):
    lib = {"linkage": {"vux.game.view.story.ChapterView%d" % chapter: "mc_chapter"}, "img": {}, "spr": {}, "btn": {},
           "mc": {}}
    im = lib["img"]
    im["img_stage_bg"] = pic(STAGE_SIZE, STAGE_SIZE, STAGE_COLOURS[chapter], "")
    im["img_stage_boss"] = pic(36, 24, "#ff3030", "BOSS")
    im["img_star_empty"] = pic(22, 22, "#505050", "")
    im["img_star_full"] = pic(22, 22, "#ffd020", "")
    im["img_path"] = pic(1, 8, "#f0e0a0", "")
    im["img_chapter_hero"] = pic(32, 44, "#ff2020", "H")
    im["img_towerBtn"] = pic(90, 70, "#8040c0", "试炼之塔")
    im["img_digBtn"] = pic(90, 70, "#c08040", "挖掘")
    im["img_hitarea"] = pic(120, 100, "#ffffff", "", 0.01)
    lib["spr"]["spr_empty"] = []
    lib["mc"]["mc_star"] = {
        "frames": [[frame_rec("img_star_empty", "img", 0, 0, "s")]] +
                  [[["img_star_full", "img", 11 - 11 * f / 15, 11 - 11 * f / 15, f / 15, f / 15, 0, 0, 1, "s", 0, None]]
                   for f in range(2, 16)],
        "labels": [], "objCount": {"img_star_empty": ["img", 1], "img_star_full": ["img", 1]}, "loop": False}
    lib["mc"]["mc_stage"] = {"children": [
        child("img_stage_bg", "img", 0, 0, "bg"),
        child("spr_empty", "spr", *HEAD_PLACE, "flagMC"),
        text("levelNum", 0, 28, 80, 24, 16, 0xFFFFFF, ""),
        child("img_stage_boss", "img", 22, -24, "bossFlag"),
        child("mc_star", "mc", 2, 84, "star1"),
        child("mc_star", "mc", 29, 84, "star2"),
        child("mc_star", "mc", 56, 84, "star3"),
    ], "frameCount": 1, "loop": False}
    frames = STEP * STAGES[chapter] + STEP
    lib["mc"]["mc_path"] = {
        "frames": [[["img_path", "img", 100, 300, max(1, f * (MAP_WIDTH - 200) / frames), 1, 0, 0, 1, "line", 0, None]]
                   for f in range(1, frames + 1)],
        "labels": [], "objCount": {"img_path": ["img", 1]}, "loop": False}
    lib["mc"]["mc_moveHero"] = {
        "frames": [[frame_rec("img_chapter_hero", "img", *hero_frames_place(chapter, f), "hero")]
                   for f in range(1, frames + 1)],
        "labels": [], "objCount": {"img_chapter_hero": ["img", 1]}, "loop": False}
    layer = [child("spr_empty", "spr", 0, 0, "chapterMapImagePos"), child("mc_path", "mc", 0, 0, "pathLineMC")]
    for n in range(1, STAGES[chapter] + 1):
        layer.append(child("mc_stage", "mc", *stage_place(chapter, n), "stageonelevel%d" % n))
    lib["mc"]["mc_map_layer"] = {"children": layer, "frameCount": 1, "loop": False}
    lib["btn"]["btn_towerBtn"] = [child("img_towerBtn", "img", 0, 0, "")]
    lib["spr"]["spr_towerContainer"] = [child("btn_towerBtn", "btn", 0, 0, "towerBtn")]
    parts = [child("mc_map_layer", "mc", 0, 0, "map_bg_layer"),
             child("mc_moveHero", "mc", 0, 0, "moveHero"),
             child("spr_towerContainer", "spr", 700, 470, "towerBtnContainer")]
    if chapter == 2:
        # The dig button is a clip here, pressed through its larger hit area.
        lib["mc"]["mc_digBtn"] = {"children": [child("img_digBtn", "img", 0, 0, "")], "frameCount": 1, "loop": False}
        lib["mc"]["mc_hitarea"] = {"children": [child("img_hitarea", "img", 0, 0, "")], "frameCount": 1, "loop": False}
        parts.append(child("mc_digBtn", "mc", 820, 470, "digBtn"))
        parts.append(child("mc_hitarea", "mc", 805, 455, "hitareaMC"))
    else:
        lib["btn"]["btn_digBtn"] = [child("img_digBtn", "img", 0, 0, "")]
        parts.append(child("btn_digBtn", "btn", 820, 470, "digBtn"))
    lib["mc"]["mc_chapter"] = {"children": parts, "frameCount": 1, "loop": False}
    lib["linkage"] = {"vux.game.view.story.ChapterView%d" % chapter: "mc_chapter"}
    return lib


for c in STAGES:
    write("worldmapchapter%d" % c, chapter_library(c))

levels = []
for c, count in STAGES.items():
    for n in range(1, count + 1):
        levels.append({"currentstagelevelid": "STAGE_LEVEL_%d_%d" % (c, n), "herostartfps": max(1, STEP * (n - 1)),
                       "herostopfps": STEP * n})
with open("content/json/stagelevelconfig.json", "w") as out:
    out.write("[\n" + ",\n".join("  " + json.dumps(r) for r in levels) + "\n]\n")


# ---- chapterFront.swf ----
# "game.vux.story.view.Froground": the panel over the chapter map: the energy read-out "actionPanel"
# ("actionTxt", the bar "actionImg" > "maskMC" 220 wide, "addEnergyBtn"), "progressTxt", "comeinTxt",
# "closeBtn", "chapterNameMC" (frame c names chapter c, each its own colour), the shop corner
# "myShopContainer" ("container", "shopBtn", the badges "payBackTip" and "discountTip") and the card corner
# "myCardContainer" ("container", "cardBtn").
NAME_COLOURS = ["#c04040", "#c08040", "#a0a040", "#40a040", "#40a0a0", "#4060c0", "#8040c0", "#c040a0"]
front = {"linkage": {"game.vux.story.view.Froground": "mc_front"}, "img": {}, "spr": {}, "btn": {}, "mc": {}}
fi = front["img"]
fi["img_front_actionBg"] = pic(240, 44, "#202020", "", 0.8)
fi["img_front_bar"] = pic(220, 14, "#40c0f0", "")
fi["img_front_addEnergy"] = pic(36, 36, "#40c040", "+")
fi["img_front_close"] = pic(60, 48, "#c03030", "X")
fi["img_front_shop"] = pic(90, 70, "#e0a020", "商店")
fi["img_front_card"] = pic(90, 70, "#2080e0", "卡牌")
fi["img_front_payback"] = pic(26, 26, "#ff4080", "!")
fi["img_front_discount"] = pic(26, 26, "#80ff40", "%")
for n, colour in enumerate(NAME_COLOURS, start=1):
    fi["img_front_name%d" % n] = pic(200, 40, colour, "第%s章" % "一二三四五六七八九十"[n - 1])
front["spr"]["spr_empty"] = []
for b in ("addEnergy", "close", "shop", "card"):
    front["btn"]["btn_front_" + b] = [child("img_front_" + b, "img", 0, 0, "")]
front["mc"]["mc_front_bar"] = {"children": [child("img_front_bar", "img", 0, 0, "")], "frameCount": 1, "loop": False}
front["spr"]["spr_front_actionImg"] = [child("mc_front_bar", "mc", 0, 0, "maskMC")]
front["spr"]["spr_front_action"] = [child("img_front_actionBg", "img", 0, 0, "bg"),
                                    child("spr_front_actionImg", "spr", 10, 26, "actionImg"),
                                    text("actionTxt", 10, 2, 160, 22, 16, 0xFFFFFF, "", "left"),
                                    child("btn_front_addEnergy", "btn", 200, 4, "addEnergyBtn")]
for badge in ("payback", "discount"):
    front["mc"]["mc_front_" + badge] = {"children": [child("img_front_" + badge, "img", 0, 0, "")], "frameCount": 1,
                                        "loop": False}
front["spr"]["spr_front_shop"] = [child("spr_empty", "spr", 0, 0, "container"),
                                  child("btn_front_shop", "btn", 0, 0, "shopBtn"),
                                  child("mc_front_payback", "mc", 70, -6, "payBackTip"),
                                  child("mc_front_discount", "mc", 70, -6, "discountTip")]
front["spr"]["spr_front_card"] = [child("spr_empty", "spr", 0, 0, "container"),
                                  child("btn_front_card", "btn", 0, 0, "cardBtn")]
front["mc"]["mc_front_name"] = {
    "frames": [[frame_rec("img_front_name%d" % n, "img", 0, 0, "name")] for n in range(1, 9)],
    "labels": [], "objCount": {"img_front_name%d" % n: ["img", 1] for n in range(1, 9)}, "loop": False}
front["mc"]["mc_front"] = {"children": [
    child("spr_front_action", "spr", 10, 10, "actionPanel"),
    child("mc_front_name", "mc", 380, 8, "chapterNameMC"),
    text("progressTxt", 10, 590, 140, 26, 18, 0xFFFFFF, "", "left"),
    text("comeinTxt", 160, 590, 160, 26, 18, 0xF0D040, "", "left"),
    child("btn_front_close", "btn", 890, 8, "closeBtn"),
    child("spr_front_shop", "spr", 860, 560, "myShopContainer"),
    child("spr_front_card", "spr", 760, 560, "myCardContainer"),
], "frameCount": 1, "loop": False}
write("chapterFront", front)


# ---- difficultChoosed.swf ----
# "difficultChoose" and, for a boss stage, "difficultChoose2" (a red panel): the title "levelName", the
# energy read-out "actionPanel" ("actionTxt", the bar "actionImg" > "maskMC" 220 wide, "addEnergyBtn"),
# "myCardBtnContainer" > "myCardBtn", "goShopBtnContainer" > "goShopBtn" with the badges "payBackTip" and
# "discountTip", the entries "easyMC", "normalMC", "hardMC" (each a "main" clip with "challengeBtn", the
# chest "boxMC" of four frames, each its own colour, "descTxt" and the lock mark "lockMC"), "closeBtn",
# "dramaBtn" and the hint "hideMsg" > "txt".
BOX_COLOURS = ["#808080", "#c07030", "#c0c0d0", "#f0c020"]
ENTRY_COLOURS = {"easy": "#3a8a3a", "normal": "#3a5a9a", "hard": "#8a3a8a"}
PANEL_COLOURS = {"difficultChoose": "#283848", "difficultChoose2": "#682020"}
choose = {"linkage": {s: "mc_" + s for s in PANEL_COLOURS}, "img": {}, "spr": {}, "btn": {}, "mc": {}}
ci = choose["img"]
ci["img_choose_shade"] = pic(960, 640, "#000000", "", 0.5)
for sym, colour in PANEL_COLOURS.items():
    ci["img_%s_panel" % sym] = pic(720, 500, colour, "")
ci["img_choose_actionBg"] = pic(240, 44, "#202020", "", 0.8)
ci["img_choose_bar"] = pic(220, 14, "#40c0f0", "")
ci["img_choose_addEnergy"] = pic(36, 36, "#40c040", "+")
ci["img_choose_close"] = pic(56, 48, "#c03030", "X")
ci["img_choose_card"] = pic(80, 44, "#2080e0", "卡牌")
ci["img_choose_shop"] = pic(80, 44, "#e0a020", "商店")
ci["img_choose_payback"] = pic(22, 22, "#ff4080", "!")
ci["img_choose_discount"] = pic(22, 22, "#80ff40", "%")
ci["img_choose_drama"] = pic(110, 40, "#6060c0", "剧情")
ci["img_choose_hint"] = pic(420, 40, "#101010", "", 0.7)
ci["img_choose_challenge"] = pic(150, 44, "#f08020", "GO")
ci["img_choose_lock"] = pic(34, 34, "#a020f0", "L")
for n, colour in enumerate(BOX_COLOURS, start=1):
    ci["img_choose_box%d" % n] = pic(60, 48, colour, "")
for d, colour in ENTRY_COLOURS.items():
    ci["img_choose_entry_" + d] = pic(200, 280, colour, "")
choose["spr"]["spr_empty"] = []
for b in ("addEnergy", "close", "card", "shop", "drama", "challenge"):
    choose["btn"]["btn_choose_" + b] = [child("img_choose_" + b, "img", 0, 0, "")]
choose["mc"]["mc_choose_bar"] = {"children": [child("img_choose_bar", "img", 0, 0, "")], "frameCount": 1,
                                 "loop": False}
choose["spr"]["spr_choose_actionImg"] = [child("mc_choose_bar", "mc", 0, 0, "maskMC")]
choose["spr"]["spr_choose_action"] = [child("img_choose_actionBg", "img", 0, 0, "bg"),
                                      child("spr_choose_actionImg", "spr", 10, 26, "actionImg"),
                                      text("actionTxt", 10, 2, 160, 22, 16, 0xFFFFFF, "", "left"),
                                      child("btn_choose_addEnergy", "btn", 200, 4, "addEnergyBtn")]
for badge in ("payback", "discount"):
    choose["mc"]["mc_choose_" + badge] = {"children": [child("img_choose_" + badge, "img", 0, 0, "")],
                                          "frameCount": 1, "loop": False}
choose["spr"]["spr_choose_card"] = [child("btn_choose_card", "btn", 0, 0, "myCardBtn")]
choose["spr"]["spr_choose_shop"] = [child("btn_choose_shop", "btn", 0, 0, "goShopBtn"),
                                    child("mc_choose_payback", "mc", 62, -8, "payBackTip"),
                                    child("mc_choose_discount", "mc", 62, -8, "discountTip")]
choose["mc"]["mc_choose_box"] = {
    "frames": [[frame_rec("img_choose_box%d" % n, "img", 0, 0, "box")] for n in range(1, len(BOX_COLOURS) + 1)],
    "labels": [], "objCount": {"img_choose_box%d" % n: ["img", 1] for n in range(1, len(BOX_COLOURS) + 1)},
    "loop": False}
choose["mc"]["mc_choose_lock"] = {"children": [child("img_choose_lock", "img", 0, 0, "")], "frameCount": 1,
                                  "loop": False}
choose["mc"]["mc_choose_hint"] = {"children": [child("img_choose_hint", "img", 0, 0, "bg"),
                                               text("txt", 10, 8, 400, 24, 16, 0xF0E0A0, "", "left")],
                                  "frameCount": 1, "loop": False}
for d in ENTRY_COLOURS:
    choose["mc"]["mc_choose_main_" + d] = {"children": [
        child("img_choose_entry_" + d, "img", 0, 0, "bg"),
        child("mc_choose_box", "mc", 70, 30, "boxMC"),
        text("descTxt", 10, 100, 180, 80, 14, 0xFFFFFF, ""),
        child("btn_choose_challenge", "btn", 25, 220, "challengeBtn"),
        # Easy is never locked: its mark is there but clear.
        child("mc_choose_lock", "mc", 160, 6, "lockMC", 0 if d == "easy" else 1),
    ], "frameCount": 1, "loop": False}
    choose["mc"]["mc_choose_" + d] = {"children": [child("mc_choose_main_" + d, "mc", 0, 0, "main")],
                                      "frameCount": 1, "loop": False}
for sym in PANEL_COLOURS:
    choose["mc"]["mc_" + sym] = {"children": [
        child("img_choose_shade", "img", 0, 0, "shade"),
        child("img_%s_panel" % sym, "img", 120, 70, "panel"),
        text("levelName", 200, 80, 560, 34, 22, 0xFFFFFF, ""),
        child("spr_choose_action", "spr", 140, 122, "actionPanel"),
        child("spr_choose_shop", "spr", 600, 122, "goShopBtnContainer"),
        child("spr_choose_card", "spr", 700, 122, "myCardBtnContainer"),
        child("mc_choose_easy", "mc", 150, 180, "easyMC"),
        child("mc_choose_normal", "mc", 380, 180, "normalMC"),
        child("mc_choose_hard", "mc", 610, 180, "hardMC"),
        child("btn_choose_close", "btn", 784, 74, "closeBtn"),
        child("btn_choose_drama", "btn", 150, 500, "dramaBtn"),
        child("mc_choose_hint", "mc", 290, 500, "hideMsg"),
    ], "frameCount": 1, "loop": False}
write("difficultChoosed", choose)
