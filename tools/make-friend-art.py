#!/usr/bin/env python3
"""Writes the friends art of the sample display-list libraries.

content/swf/friend.json: "vux.game.view.friend.FriendContainer" (960 x 640: the three panels
"FriendListPanel", "friendRequestPanel" and "addFriendPanel", each 960 x 640 with its title and
"closeBtn").

content/swf/friendItemBase.json: "vux.game.view.friend.FriendItemBase", the player row (916 x 128).

Run from the repository root: python3 tools/make-friend-art.py
"""
import json


def pic(w, h, colour, label, alpha=1):
    return {"width": w, "height": h, "color": colour, "alpha": alpha, "label": label}


def child(sym, kind, x, y, name, alpha=1, scale=1):
    return [sym, kind, x, y, scale, scale, 0, 0, alpha, name, None, None]


def text(name, x, y, w, h, size, colour, value, align="left"):
    return [name, "text", x, y, 1, 1, 0, 0, 1, name, w, h, "fzltdhk", colour, size, align, False, False, value,
            None, None]


def rect(w, h, colour, alpha=1, r=0):
    return [["roundRect", 0, 0, w, h, r, r, colour, alpha]]


def write(path, lib):
    with open(path, "w") as out:
        json.dump(lib, out, ensure_ascii=False, indent=1)
        out.write("\n")


def button(lib, name, w, h, colour, label):
    lib["img"]["img_" + name] = pic(w, h, colour, label)
    lib["btn"]["btn_" + name] = [child("img_" + name, "img", 0, 0, "")]
    return "btn_" + name


def new_lib(linkage):
    return {"linkage": linkage, "img": {}, "shape": {}, "spr": {}, "btn": {}, "mc": {}}


W = 0xFFFFFF

# ---- friend.swf
lib = new_lib({"vux.game.view.friend.FriendContainer": "mc_container"})
shape, mc = lib["shape"], lib["mc"]
close = button(lib, "close", 64, 64, "#a04040", "X")
panels = [("FriendListPanel", "mc_listpanel", 0x1E3040, "好友"),
          ("friendRequestPanel", "mc_requestpanel", 0x2A2440, "好友请求"),
          ("addFriendPanel", "mc_addpanel", 0x1E4030, "添加好友")]
for name, sym, colour, title in panels:
    shape["shape_" + sym] = rect(960, 640, colour)
    mc[sym] = {"children": [child("shape_" + sym, "shape", 0, 0, "background"),
                            text("titleTxt", 20, 14, 400, 44, 30, W, title),
                            child(close, "btn", 886, 10, "closeBtn")]}
mc["mc_container"] = {"children": [child(sym, "mc", 0, 0, name) for name, sym, _, _ in panels]}
write("content/swf/friend.json", lib)

# ---- friendItemBase.swf
lib = new_lib({"vux.game.view.friend.FriendItemBase": "mc_item"})
lib["shape"]["shape_item"] = rect(916, 128, 0x283848, 1, 10)
lib["mc"]["mc_item"] = {"children": [child("shape_item", "shape", 0, 0, "background"),
                                     text("nameTxt", 150, 16, 260, 36, 24, W, "")]}
write("content/swf/friendItemBase.json", lib)
