#!/usr/bin/env python3
"""Writes the share dialog's sample symbol library content/swf/share_weibo.json: "share.weibo", a stopped
clip of three frames, one per dialog style, each in its own colour: frame 1 (an invitation: "text",
"nickname", "avatar", "sendWeiboBtn", "sendWXBtn"), frame 2 (one picture, one target: "thumb", "text",
"shareWeiboBtn", "shareWXBtn"), frame 3 (a picture, both targets: "thumb", "text", "sendWeiboBtn",
"sendWXBtn"); "closeBtn" on every frame. Run from the checkout."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from art_records import button, rect  # noqa: E402


def rec(sym, kind, x, y, name=""):
    return [sym, kind, x, y, 1, 1, 0, 0, 1, name, 0, None]


def text(name, x, y, w, h, size, colour):
    return [name, "text", x, y, 1, 1, 0, 0, 1, name, 0, w, h, "fzltdhk", colour, size, "left", False, False, "",
            None]


lib = {"linkage": {"share.weibo": "mc_share"}, "img": {}, "shape": {}, "spr": {}, "btn": {}, "mc": {}}
shape, mc = lib["shape"], lib["mc"]
# The three frames' backgrounds and the places children go into.
backgrounds = [("shape_share_bg1", 0x3A5A8C), ("shape_share_bg2", 0x5A8C3A), ("shape_share_bg3", 0x8C3A6A)]
for name, colour in backgrounds:
    shape[name] = rect(640, 400, colour, 0.98, 12)
# The dialog dims the whole stage: what lies under it is out of sight and out of reach.
shape["shape_share_dim"] = rect(960, 640, 0x000000, 0.75)
shape["shape_share_field"] = rect(400, 120, 0x101820)
mc["mc_share_avatar"] = {"children": []}
mc["mc_share_thumb"] = {"children": []}
close = button(lib, "share_close", 60, 60, "#A03030", "X")
send_weibo = button(lib, "share_send_weibo", 160, 50, "#D04040", "微博")
send_wx = button(lib, "share_send_wx", 160, 50, "#30A040", "微信")
share_weibo = button(lib, "share_weibo", 160, 50, "#E06030", "分享到微博")
share_wx = button(lib, "share_wx", 160, 50, "#40C060", "分享到微信")

X, Y = 160, 120  # the dialog's place on the 960 x 640 stage
W = 0xFFFFFF
frame1 = [rec("shape_share_dim", "shape", 0, 0), rec("shape_share_bg1", "shape", X, Y),
          rec("shape_share_field", "shape", X + 200, Y + 80), text("text", X + 200, Y + 80, 400, 120, 18, W),
          text("nickname", X + 40, Y + 210, 140, 30, 18, W), rec("mc_share_avatar", "mc", X + 40, Y + 80, "avatar"),
          rec(send_weibo, "btn", X + 120, Y + 320, "sendWeiboBtn"), rec(send_wx, "btn", X + 360, Y + 320, "sendWXBtn"),
          rec(close, "btn", X + 570, Y + 10, "closeBtn")]
frame2 = [rec("shape_share_dim", "shape", 0, 0), rec("shape_share_bg2", "shape", X, Y),
          rec("mc_share_thumb", "mc", X + 30, Y + 80, "thumb"),
          rec("shape_share_field", "shape", X + 230, Y + 80), text("text", X + 230, Y + 80, 400, 120, 18, W),
          rec(share_weibo, "btn", X + 240, Y + 320, "shareWeiboBtn"), rec(share_wx, "btn", X + 240, Y + 320, "shareWXBtn"),
          rec(close, "btn", X + 570, Y + 10, "closeBtn")]
frame3 = [rec("shape_share_dim", "shape", 0, 0), rec("shape_share_bg3", "shape", X, Y),
          rec("mc_share_thumb", "mc", X + 30, Y + 80, "thumb"),
          rec("shape_share_field", "shape", X + 230, Y + 80), text("text", X + 230, Y + 80, 400, 120, 18, W),
          rec(send_weibo, "btn", X + 120, Y + 320, "sendWeiboBtn"), rec(send_wx, "btn", X + 360, Y + 320, "sendWXBtn"),
          rec(close, "btn", X + 570, Y + 10, "closeBtn")]
count = {}
for frame in (frame1, frame2, frame3):
    for r in frame:
        count[r[0]] = [r[1], 1]
mc["mc_share"] = {"frames": [frame1, frame2, frame3], "labels": [], "objCount": count, "loop": False}

with open("content/swf/share_weibo.json", "w", encoding="utf-8") as f:
    json.dump(lib, f, ensure_ascii=False, indent=1)
