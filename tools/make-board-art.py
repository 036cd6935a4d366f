#!/usr/bin/env python3
"""Writes the sample art of the notice board, content/swf/board.json.

- "board.banner" (960 x 640): a background, "closeButton" at the top right, the tab buttons "checkinBtn",
  "activityBtn", "missionBtn", "announceBtn" in a row at y 40, their covers (focused looks, brighter) at
  the same places, the badges "iconNew1" .. "iconNew4" (red discs at each tab's corner) and "sysBg" (the
  announcement list's frame, a border open in the middle).
- "board.checkin": the month title "month" and the final card's holder "cardPos" (right half).
- "board.checkin.item" (537 x 125): reward clips "coin", "diamond", "ticket", "card", icons "iconCoin",
  "iconDiamond", "iconTicket", "iconCard" (each kind its own colour), the mark "iconChecked" and the texts
  "details" and "value".
- "board.activity.item" (945 x 276): a frame open in the middle (the picture shows through);
  "board.loading": a grey placeholder.
- "board.system.item" (699 x 111): the texts "date" and "title" and the mark "newMsg";
  "board.system.details": a panel with "title", a 300-high body field "text" and "closeButton".
- "board.mission.tab": "tabButton1" .. "tabButton5", "tabCover1" .. "tabCover5", "iconNew1" .. "iconNew5"
  (the view hides buttons 3 to 5 and badge 4 as it builds the strip); "board.mission.versus" ("freeView"
  with "fbProgress" and "fbButton", "leagueView" with "lbProgress" and "lbButton"); "board.mission.invite"
  ("pplCount", "inviteCode", "ruleTxt", "cardPos", "inviteBtn"); "board.mission.share" ("text",
  "nickname", "avatar", "vipframe", "vipMC" with a frame per VIP level 0..15, "sendWeiboBtn",
  "sendWXBtn"); "board.mission.youmi" ("showBtn"); "board.mission.comment" ("msgTxt", "commentBtn").

Run from the repository root: python3 tools/make-board-art.py
"""
import json
from art_records import child, button, rect


def text(name, x, y, w, h, size, colour, value="", align="left"):
    return [name, "text", x, y, 1, 1, 0, 0, 1, name, w, h, "fzltdhk", colour, size, align, False, False, value,
            None, None]


lib = {"linkage": {}, "img": {}, "shape": {}, "spr": {}, "btn": {}, "mc": {}}
shape, mc = lib["shape"], lib["mc"]


def symbol(linkage, children):
    name = "mc_" + linkage.replace(".", "_")
    lib["linkage"][linkage] = name
    mc[name] = {"children": children}
    return name


def box(name, w, h, colour, alpha=1, r=0):
    shape["shape_" + name] = rect(w, h, colour, alpha, r)
    mc["mc_" + name] = {"children": [child("shape_" + name, "shape", 0, 0, "")]}
    return "mc_" + name


def border(name, w, h, colour, t=6):
    for side, (x, y, bw, bh) in {"t": (0, 0, w, t), "b": (0, h - t, w, t), "l": (0, 0, t, h),
                                 "r": (w - t, 0, t, h)}.items():
        shape["shape_%s_%s" % (name, side)] = rect(bw, bh, colour)
    mc["mc_" + name] = {"children": [child("shape_%s_%s" % (name, s), "shape", x, y, "")
                                     for s, (x, y) in {"t": (0, 0), "b": (0, h - t), "l": (0, 0),
                                                       "r": (w - t, 0)}.items()]}
    return "mc_" + name


shape["shape_badge"] = [["circle", 10, 10, 10, 0xFF2020, 1]]
mc["mc_badge"] = {"children": [child("shape_badge", "shape", 0, 0, "")]}

# The banner.
shape["shape_banner_bg"] = rect(960, 640, 0x1E2A3A)
banner = [child("shape_banner_bg", "shape", 0, 0, ""),
          child(border("sys_bg", 720, 540, 0x5A7090, 10), "mc", 0, 100, "sysBg"),
          child(button(lib, "board_close", 60, 50, "#c04040", "X"), "btn", 890, 10, "closeButton")]
tabs = [("checkin", "签到", "#4a7a4a", "#80e080"), ("activity", "活动", "#4a4a7a", "#8080e0"),
        ("mission", "任务", "#7a4a4a", "#e08080"), ("announce", "公告", "#7a7a4a", "#e0e080")]
for i, (name, label, colour, focused) in enumerate(tabs):
    x = 40 + 180 * i
    banner.append(child(box("%s_cover" % name, 160, 50, int(focused[1:], 16), 1, 6), "mc", x, 40, name + "Cover"))
    banner.append(child(button(lib, name + "_tab", 160, 50, colour, label), "btn", x, 40, name + "Btn"))
    banner.append(child("mc_badge", "mc", x + 145, 32, "iconNew%d" % (i + 1)))
symbol("board.banner", banner)

# The check-in tab.
mc["mc_holder"] = {"children": []}
symbol("board.checkin", [text("month", 40, 110, 200, 40, 28, 0xFFE080),
                         child("mc_holder", "mc", 600, 170, "cardPos")])
item = [child(box("checkin_item_bg", 537, 120, 0x2C3E50, 1, 8), "mc", 0, 0, "")]
for i, (kind, colour) in enumerate((("coin", 0xF0C020), ("diamond", 0x40C0F0), ("ticket", 0xF060A0),
                                    ("card", 0x60E060))):
    item.append(child(box("reward_" + kind, 80, 80, colour, 1, 10), "mc", 20, 20, kind))
    item.append(child(box("icon_" + kind, 30, 30, colour, 1, 15), "mc", 300, 45, "icon" + kind.capitalize()))
shape["shape_checked"] = [["circle", 25, 25, 25, 0x20D020, 1]]
mc["mc_checked"] = {"children": [child("shape_checked", "shape", 0, 0, "")]}
item += [child("mc_checked", "mc", 470, 35, "iconChecked"),
         text("details", 110, 15, 300, 30, 20, 0xFFFFFF),
         text("value", 340, 45, 120, 30, 20, 0xFFE080)]
symbol("board.checkin.item", item)

# The activity rows.
symbol("board.activity.item", [child(border("activity_frame", 945, 276, 0xC0A040), "mc", 0, 0, "")])
symbol("board.loading", [child(box("loading_box", 913, 266, 0x707070), "mc", 0, 0, ""),
                         text("label", 380, 120, 200, 30, 20, 0xFFFFFF, "Loading", "center")])

# The announcements.
symbol("board.system.item", [child(box("system_item_bg", 699, 111, 0x34495E, 1, 8), "mc", 0, 0, ""),
                             text("date", 20, 15, 160, 30, 18, 0xA0C0FF),
                             text("title", 20, 55, 500, 36, 24, 0xFFFFFF),
                             child(box("new_msg", 60, 30, 0xFF4040, 1, 6), "mc", 620, 10, "newMsg")])
symbol("board.system.details", [child(box("details_bg", 960, 640, 0x101820, 0.9), "mc", 0, 0, ""),
                                text("title", 40, 120, 880, 50, 30, 0xFFE080),
                                text("text", 10, 200, 860, 300, 22, 0xFFFFFF),
                                child(button(lib, "details_close", 60, 50, "#c04040", "X"), "btn", 880, 110,
                                      "closeButton")])

# The missions strip and its tabs.
strip = []
strip_tabs = [("versus", "对战", "#506070"), ("invite", "邀请", "#507060"), ("share", "分享", "#705060"),
              ("youmi", "钻石", "#606050"), ("comment", "评论", "#505070")]
for i, (name, label, colour) in enumerate(strip_tabs):
    n = i + 1
    x = 40 + 170 * i
    strip.append(child(box("strip_cover%d" % n, 150, 44, 0xE0E0E0 - 0x202020 * i, 1, 6), "mc", x, 110,
                       "tabCover%d" % n))
    strip.append(child(button(lib, "strip_" + name, 150, 44, colour, label), "btn", x, 110, "tabButton%d" % n))
    strip.append(child("mc_badge", "mc", x + 135, 102, "iconNew%d" % n))
symbol("board.mission.tab", strip)

mc["mc_free_view"] = {"children": [child(box("free_bg", 400, 300, 0x406080, 1, 10), "mc", 0, 0, ""),
                                   text("fbProgress", 100, 60, 200, 40, 28, 0xFFFFFF),
                                   child(button(lib, "fb", 160, 50, "#40a040", "自由战"), "btn", 120, 200,
                                         "fbButton")]}
mc["mc_league_view"] = {"children": [child(box("league_bg", 400, 300, 0x806040, 1, 10), "mc", 0, 0, ""),
                                     text("lbProgress", 100, 60, 200, 40, 28, 0xFFFFFF),
                                     child(button(lib, "lb", 160, 50, "#a04040", "天梯"), "btn", 120, 200,
                                           "lbButton")]}
symbol("board.mission.versus", [child("mc_free_view", "mc", 60, 200, "freeView"),
                                child("mc_league_view", "mc", 500, 200, "leagueView")])
symbol("board.mission.invite", [text("pplCount", 60, 200, 200, 40, 28, 0xFFE080),
                                text("inviteCode", 60, 260, 300, 40, 32, 0x80FF80),
                                text("ruleTxt", 60, 330, 500, 80, 18, 0xFFFFFF),
                                child("mc_holder", "mc", 700, 220, "cardPos"),
                                child(button(lib, "invite", 160, 50, "#4080c0", "邀请"), "btn", 60, 450,
                                      "inviteBtn")])
vip_frames, vip_objs = [], {}
for level in range(16):
    shape["shape_vip_%d" % level] = rect(40 + 4 * level, 20, 0xC0A000 + level * 0x000008)
    vip_frames.append([["shape_vip_%d" % level, "shape", 0, 0, 1, 1, 0, 0, 1, "", 0, None]])
    vip_objs["shape_vip_%d" % level] = ["shape", 1]
mc["mc_vip"] = {"frames": vip_frames, "labels": [], "objCount": vip_objs, "loop": False}
symbol("board.mission.share", [text("text", 60, 190, 520, 120, 20, 0xFFFFFF),
                               text("nickname", 640, 330, 200, 30, 20, 0xFFE080),
                               child("mc_holder", "mc", 680, 200, "avatar"),
                               child(border("vip_frame", 120, 120, 0xFFD700, 8), "mc", 670, 190, "vipframe"),
                               child("mc_vip", "mc", 680, 370, "vipMC"),
                               child(button(lib, "send_weibo", 160, 50, "#e06020", "微博"), "btn", 60, 450,
                                     "sendWeiboBtn"),
                               child(button(lib, "send_wx", 160, 50, "#20c040", "微信"), "btn", 260, 450,
                                     "sendWXBtn")])
symbol("board.mission.youmi", [child(button(lib, "youmi_show", 200, 60, "#8060c0", "钻石"), "btn", 380, 300,
                                     "showBtn")])
symbol("board.mission.comment", [text("msgTxt", 60, 200, 600, 100, 22, 0xFFFFFF),
                                 child(button(lib, "comment", 160, 50, "#c0a020", "评论"), "btn", 60, 400,
                                       "commentBtn")])

with open("content/swf/board.json", "w") as out:
    json.dump(lib, out, ensure_ascii=False, indent=1)
