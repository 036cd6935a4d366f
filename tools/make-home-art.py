#!/usr/bin/env python3
"""Writes the home screen's sample art sources: content/art/mainSceneStarling.json (night),
content/art/mainSceneStarling_day.json (day) and content/art/mainSceneStarlingCommon.json (both looks).

The look libraries hold the background "img_ms_bg" (480 x 320: the clouds' layer carries the rest of the
sky, as atlas pictures are at most 512 wide), the clouds "spr_ms_yun1210", the mountain layer
"spr_ms_bgMounce" and the globe "spr_ms_bgEarth" (each with its turning child "ui"; the globe carries a
marker "img_ms_marker" that shows its turn), and the globe's button skins. Day and night differ in every
colour of the scenery; each button has one flat colour. The common library holds the star group, the
header "spr_ms_userInfo" (head holder, texts, add buttons, energy bar, the 16-frame VIP badge "vipMC"
and the 2-frame head frame "mcVipKuang"), the ticker, chat entry (text background "img_ms_chat2", 6-frame
bubble "mc_ms_chat1", text "content"), the top row's skins (each a 78 x 83
self-named picture with "light", and "newflag", "czfl" or "leftTimeTxt") with the dig chest "mc_ms_dig",
the menu switch "spr_ms_menubtn" and buttons "spr_ms_menu_yj/rw/kz/cd" (each with "main": the mail's a
2-frame clip, common and award picture; and "newflag", "light" or "reddot"), the special-event button
and the world-boss button skin "spr_ms_eventb". Every badge child has a colour of its own. Skins with a hit-area row carry an empty "touchmc" over their picture; every skin
carries its badges ("reddot", "gestrue", "labelmc" with "label"; the fight button "spr_battle" with
"label"). The button pictures carry no words and the badges no letters; the guide gesture is a pointing
hand. No clip plays by itself (clips stand at a frame until told).

Run from the repository root: python3 tools/make-home-art.py
"""
import json
import math

# Hit-area sizes of the skins with "touchmc", by the name the globe gives the skin.
HIT = {"spr_ms_hd": (260, 260), "spr_ms_friend": (180, 150), "spr_ms_hero": (160, 180), "spr_ms_shop": (240, 120),
       "spr_ms_xs": (210, 230), "spr_ms_sp": (160, 190), "spr_event": (240, 240)}


def luminance(colour):
    def lin(c):
        v = c / 255
        return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b)


DARK_INK = "#202020"


def img(w, h, colour, label="", alpha=1):
    """A picture; its label white, or dark where dark words read better on its colour (white on a pale or
    bright box falls below 3:1 once its thin strokes are smoothed)."""
    d = {"width": w, "height": h, "color": colour, "alpha": alpha, "label": label}
    box = luminance(colour) + 0.05
    if label and box / (luminance(DARK_INK) + 0.05) > 1.05 / box:
        d["labelColor"] = DARK_INK
    return d


def child(sym, kind, x, y, name, alpha=1, sx=1, sy=1):
    return [sym, kind, x, y, sx, sy, 0, 0, alpha, name, None, None]


# Pictures are at most 512 wide in an atlas: the large flat areas are a nine-slice of a small square
# (its border stays thin) stretched over the area, turned by deg degrees about its top-left corner.
FLAT = 64


def flat_slice(colour):
    return dict(img(FLAT, FLAT, colour), grid=[4, 4, FLAT - 8, FLAT - 8])


def flat(sym, x, y, w, h, name, deg=0):
    return [sym, "s9", x, y, 1, 1, deg, deg, 1, name, w, h, None, None]


def disc(sym, cx, cy, side, name, first_deg):
    """A round area of three turned squares about (cx, cy)."""
    out = []
    for i in range(3):
        deg = first_deg + 30 * i
        t = math.radians(deg)
        x = cx - side / 2 * (math.cos(t) - math.sin(t))
        y = cy - side / 2 * (math.sin(t) + math.cos(t))
        out.append(flat(sym, x, y, side, side, "%s%d" % (name, i), deg))
    return out


def text(name, x, y, w, h, size, colour, value):
    return [name, "text", x, y, 1, 1, 0, 0, 1, name, w, h, "Verdana", colour, size, "left", False, True, value,
            None, None]


def clip_one(records):
    # A clip's frame records carry their instance index (0 upwards) where a sprite's carry none.
    frame = [r[:10] + [i] + r[11:] for i, r in enumerate(records)]
    counts = {}
    for r in frame:
        counts[r[0]] = [r[1], counts.get(r[0], [r[1], 0])[1] + 1]
    return {"frames": [frame], "labels": [], "objCount": counts, "loop": False}


def clip_frames(frames):
    """A clip of several frames, each a list of records (instance indices counted per frame)."""
    out, counts = [], {}
    for records in frames:
        frame = [r[:10] + [i] + r[11:] for i, r in enumerate(records)]
        out.append(frame)
        for r in frame:
            counts[r[0]] = [r[1], max(counts.get(r[0], [r[1], 0])[1], sum(1 for q in frame if q[0] == r[0]))]
    return {"frames": out, "labels": [], "objCount": counts, "loop": False}


def library():
    return {"img": {}, "s9": {}, "shapeImg": {}, "spr": {}, "mc": {}, "btn": {}}


def add_badges(lib, prefix):
    """The badge pictures shared by the skins of a library."""
    lib["img"][prefix + "_reddot"] = img(24, 24, "#ff2020", "!")
    lib["img"][prefix + "_gestrue"] = dict(img(40, 40, "#ffffff", "", 0.8), art="pointer")
    lib["img"][prefix + "_label"] = img(70, 22, "#202020", "NEW")
    lib["mc"][prefix + "_labelmc"] = clip_one([child(prefix + "_label", "img", 0, 0, "label")])


# The skins that carry a red dot, a guide gesture, a guide label (the boss button's own label too).
DOT = ("spr_ms_friendb", "spr_ms_xsb", "spr_ms_shopb")
GESTURE = ("spr_ms_hdb", "spr_ms_herob", "spr_ms_spb", "spr_ms_battleb")


def add_skin(lib, prefix, symbol, ui_name, colour, size=120, battle=False):
    """A button skin: a self-named picture sprite with its badges, and "touchmc" when it has a hit row. Its
    picture carries no words: the button is told by its colour and its place."""
    ui_sym = symbol + "_ui"
    lib["img"][symbol + "_face"] = img(size, size, colour)
    ui = [child(symbol + "_face", "img", 0, 0, "face"),
          child(prefix + "_labelmc", "mc", (size - 70) / 2, -26, "labelmc")]
    if symbol in DOT:
        ui.append(child(prefix + "_reddot", "img", size - 20, -4, "reddot"))
    if symbol == "spr_ms_eventb":
        ui.append(child(prefix + "_label", "img", (size - 70) / 2, size + 2, "label"))
    if battle:
        lib["spr"][symbol + "_battle"] = [child(prefix + "_label", "img", 0, 0, "label")]
    lib["spr"][ui_sym] = ui
    records = [child(ui_sym, "spr", 0, 0, ui_name or "ui_" + symbol)]
    if symbol in GESTURE:
        records.append(child(prefix + "_gestrue", "img", size / 2 - 20, size / 2 - 20, "gestrue"))
    if ui_name in HIT:
        w, h = HIT[ui_name]
        lib["spr"]["spr_ms_touchmc"] = []
        # The hit area is centred on the picture, but where two neighbours' areas would overlap (the task
        # button 130 px left of the shop's) each reaches away from the other: the task's ends at its
        # picture's right edge, the shop's starts at its left edge. The story button's large area reaches
        # from its picture's top towards the globe's centre, away from the screen's top and its header.
        x, y = {"spr_ms_xs": (size - w, size / 2 - h / 2), "spr_ms_shop": (0, size / 2 - h / 2),
                "spr_ms_hd": (size / 2 - w / 2, 0)}.get(ui_name, (size / 2 - w / 2, size / 2 - h / 2))
        records.append(child("spr_ms_touchmc", "spr", x, y, "touchmc"))
    if battle:
        # The fight skin is its own UI: its battle label lies on the skin's picture, on its lower edge.
        records.append(child(symbol + "_battle", "spr", (size - 70) / 2, size - 20, "spr_battle"))
    lib["spr"][symbol] = records


def look(night):
    lib = library()
    p = "ms_n" if night else "ms_d"
    sky = "#101a3c" if night else "#78c0f0"
    earth = "#1e4a2c" if night else "#48b050"
    mount = "#2a2a48" if night else "#8a7a60"
    cloud = "#5a6078" if night else "#f4f8ff"
    lib["s9"][p + "_sky"] = flat_slice(sky)
    lib["img"]["img_ms_bg"] = img(480, 320, sky)
    lib["img"][p + "_cloud"] = img(200, 60, cloud, "", 0.8)
    # The background picture is at most 512 wide: the clouds' layer (at the globe's place, -274.15, 3.1)
    # carries the rest of the sky behind its clouds.
    lib["spr"]["spr_ms_yun1210"] = [flat(p + "_sky", 274.15 + 480, -3.1, 480, 640, "sky1"),
                                    flat(p + "_sky", 274.15, -3.1 + 320, 480, 320, "sky2"),
                                    child(p + "_cloud", "img", 320, 40, "cloud1"),
                                    child(p + "_cloud", "img", 760, 90, "cloud2"),
                                    child(p + "_cloud", "img", 1040, 30, "cloud3")]
    # The layers turn about (744, 862) of their "ui".
    lib["s9"][p + "_mount"] = flat_slice(mount)
    lib["spr"][p + "_mount_ui"] = disc(p + "_mount", 744, 862, 1150, "mount", 15)
    lib["spr"]["spr_ms_bgMounce"] = [child(p + "_mount_ui", "spr", 0, 0, "ui")]
    lib["s9"][p + "_earth"] = flat_slice(earth)
    lib["img"]["img_ms_marker"] = img(60, 60, "#ff00ff")
    add_badges(lib, p)
    buttons = [("spr_ms_storyb", "", "#c08040"), ("spr_ms_hdb", "spr_ms_hd", "#e0a020"),
               ("spr_ms_enstrongb", "", "#808080"), ("spr_ms_unionb", "", "#606060"),
               ("spr_ms_friendb", "spr_ms_friend", "#40a0e0"), ("spr_ms_herob", "spr_ms_hero", "#c04040"),
               ("spr_ms_shopb", "spr_ms_shop", "#e0c040"), ("spr_ms_xsb", "spr_ms_xs", "#a040c0"),
               ("spr_ms_spb", "spr_ms_sp", "#40c0a0"), ("spr_ms_battleb", "", "#e04080")]
    for symbol, ui_name, colour in buttons:
        add_skin(lib, p, symbol, ui_name, colour, battle=symbol == "spr_ms_battleb")
    lib["spr"][p + "_earth_ui"] = disc(p + "_earth", 744, 862, 970, "earth", 0) + [
                                   child("img_ms_marker", "img", 714, 400, "marker")]
    lib["spr"]["spr_ms_bgEarth"] = [child(p + "_earth_ui", "spr", 0, 0, "ui")]
    return lib


def common():
    lib = library()
    p = "ms_c"
    add_badges(lib, p)
    lib["img"][p + "_star"] = img(8, 8, "#fff8a0", "")
    lib["spr"]["spr_ms_stargroup"] = [child(p + "_star", "img", x, y, "star%d" % i)
                                      for i, (x, y) in enumerate([(0, 0), (60, -40), (130, 10), (-80, 30),
                                                                  (-150, -60), (200, -80), (-220, 0)])]
    lib["img"][p + "_ticker"] = img(600, 34, "#000000", "", 0.5)
    # The label rests at y 0 of "content", whose band (664 x 28 from its origin) the ticker clips to.
    lib["spr"][p + "_ticker_content"] = [text("remoteMessageLabel", 10, 0, 580, 26, 18, 0xFFFFFF, "")]
    lib["spr"]["spr_ms_remoteMSG"] = [child(p + "_ticker", "img", 0, 0, "bg"),
                                      child(p + "_ticker_content", "spr", 0, 4, "content")]
    lib["img"][p + "_chat"] = img(420, 76, "#203040", "", 0.8)
    add_chat_entry(lib, p)
    colours = ["#e08040", "#40c040", "#4080e0", "#c040c0", "#e0e040"]
    names = ["notice", "gift", "checkin", "vip", "cz"]
    for colour, name in zip(colours, names):
        lib["img"][p + "_top_" + name] = img(78, 83, colour)
    lib["spr"]["spr_ms_topButtons"] = [child(p + "_top_" + name, "img", x, 17, name)
                                       for name, x in zip(names, [870, 777, 684, 591, 498])]
    lib["img"][p + "_menu"] = img(78, 83, "#d0d0d0")
    lib["img"][p + "_menulight"] = img(90, 90, "#ffffa0", "", 0.4)
    lib["spr"][p + "_menu_ui"] = [child(p + "_menu", "img", 0, 0, "face")]
    lib["mc"][p + "_menulight"] = clip_one([child(p + "_menulight", "img", -6, -4, "glow")])
    lib["spr"]["spr_ms_menubtn"] = [child(p + "_menulight", "mc", 0, 0, "menulight"),
                                    child(p + "_menu_ui", "spr", 0, 0, "spr_ms_menu")]
    lib["img"][p + "_special"] = img(90, 90, "#ff8000")
    lib["btn"]["btn_ms_specialEvent"] = [child(p + "_special", "img", 0, 0, "")]
    add_skin(lib, p, "spr_ms_eventb", "spr_event", "#b02020")
    add_header(lib, p)
    add_top_row(lib, p)
    add_menu(lib, p)
    return lib


def add_chat_entry(lib, p):
    """The chat strip: its frame, the text background "img_ms_chat2", the 6-frame speech bubble
    "mc_ms_chat1" (it grows frame by frame; the last frame is its own resting picture) and "content"."""
    lib["img"][p + "_chat_textbg"] = img(300, 30, "#000000", "", 0.6)
    frames = []
    for i in range(5):
        side = 16 + 4 * i
        lib["img"][p + "_chat_bubble%d" % i] = img(side, side, "#ffffff", "", 0.5 + 0.1 * i)
        frames.append([child(p + "_chat_bubble%d" % i, "img", 30 - side / 2, 38 - side / 2, "b")])
    lib["img"][p + "_chat_bubble_rest"] = img(40, 32, "#60c0ff", "...")
    frames.append([child(p + "_chat_bubble_rest", "img", 10, 22, "b")])
    lib["mc"][p + "_chat_bubble"] = clip_frames(frames)
    lib["spr"]["spr_ms_chatEntery"] = [child(p + "_chat", "img", 0, 0, "bg"),
                                       child(p + "_chat_textbg", "img", 56, 24, "img_ms_chat2"),
                                       child(p + "_chat_bubble", "mc", 0, 0, "mc_ms_chat1"),
                                       text("content", 60, 26, 292, 26, 16, 0xFFFFFF, "")]


def add_header(lib, p):
    """The player header: head holder, texts, add buttons, energy bar, VIP badge (16 frames) and frame (2)."""
    lib["img"][p + "_hd_bg"] = img(420, 120, "#30305a", "")
    lib["img"][p + "_hd_headbg"] = img(40, 40, "#202040")
    lib["spr"][p + "_hd_headPos"] = [child(p + "_hd_headbg", "img", 48, 48, "placeholder")]
    lib["img"][p + "_hd_bar"] = img(198, 14, "#40e040", "")
    lib["spr"][p + "_hd_energyBar"] = [child(p + "_hd_bar", "img", 0, 0, "bar")]
    lib["img"][p + "_hd_add_e"] = img(30, 30, "#40e0e0", "+")
    lib["img"][p + "_hd_add_d"] = img(30, 30, "#e040e0", "+")
    lib["btn"][p + "_hd_addEnergyBtn"] = [child(p + "_hd_add_e", "img", 0, 0, "")]
    lib["btn"][p + "_hd_addDiamondBtn"] = [child(p + "_hd_add_d", "img", 0, 0, "")]
    frames = []
    for level in range(16):
        shade = 0x30 + level * 12
        lib["img"][p + "_hd_vip%d" % level] = img(40, 24, "#%02x%02x20" % (shade, 0xff - shade), "V%d" % level)
        frames.append([child(p + "_hd_vip%d" % level, "img", 0, 0, "v")])
    lib["mc"][p + "_hd_vipMC"] = clip_frames(frames)
    lib["img"][p + "_hd_kuang0"] = img(111, 111, "#a0a0a0", "", 0.6)
    lib["img"][p + "_hd_kuang1"] = img(111, 111, "#ffd020", "", 0.8)
    lib["mc"][p + "_hd_kuang"] = clip_frames([[child(p + "_hd_kuang0", "img", 0, 0, "k")],
                                                [child(p + "_hd_kuang1", "img", 0, 0, "k")]])
    lib["spr"]["spr_ms_userInfo"] = [
        child(p + "_hd_bg", "img", 0, 0, "bg"),
        child(p + "_hd_kuang", "mc", 6, 6, "mcVipKuang"),
        child(p + "_hd_headPos", "spr", 10, 10, "headPos"),
        text("nameTxt", 125, 8, 160, 24, 18, 0xFFFFFF, ""),
        text("lvTxt", 290, 8, 60, 24, 18, 0xFFFF80, ""),
        text("coinTxt", 125, 40, 110, 22, 16, 0xFFD040, ""),
        text("diamondTxt", 250, 40, 100, 22, 16, 0x80E0FF, ""),
        child(p + "_hd_energyBar", "spr", 125, 76, "energyBar"),
        text("energyTxt", 125, 92, 100, 22, 16, 0xFFFFFF, ""),
        child(p + "_hd_addEnergyBtn", "btn", 330, 72, "addEnergyBtn"),
        child(p + "_hd_addDiamondBtn", "btn", 385, 30, "addDiamondBtn"),
        child(p + "_hd_vipMC", "mc", 10, 90, "vipMC"),
    ]


TOP = [("spr_ms_cz2", "spr_ms_cz22", "#e0e040"), ("spr_ms_vip", "spr_ms_vip1", "#c040c0"),
       ("spr_ms_notice", "spr_ms_notice1", "#e08040"), ("spr_ms_cz", "spr_ms_cz1", "#40c0e0"),
       ("spr_ms_gift", "spr_ms_gift1", "#40c040")]


def add_top_row(lib, p):
    """The top row's skins (78 x 83 self-named pictures) with their badges, and the dig chest."""
    lib["img"][p + "_top_light"] = img(18, 18, "#ffff60")
    lib["mc"][p + "_top_light"] = clip_one([child(p + "_top_light", "img", 0, 0, "glow")])
    lib["img"][p + "_top_newflag"] = img(30, 16, "#ff4040")
    lib["img"][p + "_top_czfl"] = img(36, 16, "#ff8000")
    lib["img"][p + "_top_timeplate"] = img(78, 20, "#0a1a0a")
    for symbol, ui, colour in TOP:
        lib["img"][ui + "_face"] = img(78, 83, colour)
        lib["spr"][ui + "_ui"] = [child(ui + "_face", "img", 0, 0, "face")]
        records = [child(ui + "_ui", "spr", 0, 0, ui), child(p + "_top_light", "mc", -6, -6, "light")]
        if symbol == "spr_ms_notice":
            records.append(child(p + "_top_newflag", "img", 48, 0, "newflag"))
        if symbol == "spr_ms_cz2":
            records.append(child(p + "_top_czfl", "img", 42, 0, "czfl"))
        if symbol == "spr_ms_gift":
            # The red countdown lies on a dark plate at the picture's foot.
            records.append(child(p + "_top_timeplate", "img", 0, 62, "timePlate"))
            records.append(text("leftTimeTxt", 0, 62, 78, 20, 12, 0xFF0000, ""))
        lib["spr"][symbol] = records
    lib["img"][p + "_dig"] = img(90, 70, "#c08020")
    lib["mc"]["mc_ms_dig"] = clip_one([child(p + "_dig", "img", 0, 0, "chest")])


MENU = [("spr_ms_menu_yj", "#80a0ff"), ("spr_ms_menu_rw", "#80ff80"), ("spr_ms_menu_kz", "#ff8080"),
        ("spr_ms_menu_cd", "#c0c0c0")]


def add_menu(lib, p):
    """The menu buttons: "main" (mail: frame 0 common, frame 1 award) and their badges."""
    lib["img"][p + "_mn_newflag"] = img(24, 24, "#ff2020", "!")
    lib["img"][p + "_mn_light"] = img(86, 86, "#ffffa0", "", 0.4)
    lib["mc"][p + "_mn_light"] = clip_one([child(p + "_mn_light", "img", 0, 0, "glow")])
    for symbol, colour in MENU:
        lib["img"][symbol + "_face"] = img(78, 78, colour)
        records = []
        if symbol == "spr_ms_menu_yj":
            lib["img"][symbol + "_award"] = img(78, 78, "#ffd040")
            lib["mc"][symbol + "_main"] = clip_frames([[child(symbol + "_face", "img", 0, 0, "pic")],
                                                       [child(symbol + "_award", "img", 0, 0, "pic")]])
            records.append(child(symbol + "_main", "mc", 0, 0, "main"))
        else:
            lib["spr"][symbol + "_main"] = [child(symbol + "_face", "img", 0, 0, "pic")]
            records.append(child(symbol + "_main", "spr", 0, 0, "main"))
        if symbol in ("spr_ms_menu_yj", "spr_ms_menu_rw"):
            records.append(child(p + "_mn_newflag", "img", 58, -4, "newflag"))
        if symbol == "spr_ms_menu_kz":
            records.append(child(p + "_mn_light", "mc", -4, -4, "light"))
        if symbol == "spr_ms_menu_cd":
            records.append(child(p + "_mn_newflag", "img", 58, -4, "reddot"))
        lib["spr"][symbol] = records


def write(name, lib):
    with open("content/art/%s.json" % name, "w") as f:
        json.dump(lib, f, separators=(",", ":"))
        f.write("\n")


write("mainSceneStarling", look(True))
write("mainSceneStarling_day", look(False))
write("mainSceneStarlingCommon", common())
