#!/usr/bin/env python3
"""Writes the mailbox art of the sample display-list libraries.

content/swf/mail.json:
- "vux.game.view.mail.MailContainer" (960 x 640): "girlMC" (a figure in the bottom band), "bottomBarMC"
  (the bottom band, 70 high) and the four panels (backgrounds 960 x 570, above the band; their buttons
  stand in the band), each with its "closeBtn":
  - "mailListView": "mailListContainer" (placeholder 950 x 455), "writeMailBtn", "selectAllBtn",
    "deleteBtn", "getAwardBtn" (yellow), "recieveGrey" (grey), "awardFlagMc" (2 frames: red dot, none),
    "noMailTxt", "shensuBtn";
  - "mailContentView": "contentTxt", "contentMask" (760 x 415 at y 33.6, over a light paper),
    "fromerTxt", "fromerTxt2",
    "timeTxt", "awardBtn", "deleteBtn", "replyBtn", "recieveGrey";
  - "sendMailView": "writeNameTxt", "searchFriendBtn", "mailContentTxt", "sendBtn", "fromName",
    "noContentTxt";
  - "mailFriendList": "listContainer", "noFriendTxt", "addFriendBtn".
- "vux.game.view.mail.MailItem" (946 x 111): "mailCheckBoxMC" 2 frames (ticked green, empty grey),
  "mailBGMC" 2 frames (dark blue, light blue), "mailStateMC" 3 frames (unread orange, read grey, read
  award purple), "titleTxt", "mailTypeTxt", "mailDateTxt", "awardContainer" with "mc1"-"mc4", each an
  icon with "awardMC" 5 frames (coin gold, diamond cyan, ticket pink, card violet, fragment green) and
  "awardTxt".
- "vux.game.view.mail.SelectFriendBtn": the picker row's select button.

Run from the repository root: python3 tools/make-mail-art.py
"""
import json
from art_records import pic, child, button, rect


def text(name, x, y, w, h, size, colour, value, align="left"):
    return [name, "text", x, y, 1, 1, 0, 0, 1, name, w, h, "fzltdhk", colour, size, align, False, False, value,
            None, None]


def frames(syms, kind="shape"):
    """A stopped clip showing one symbol per frame."""
    return {"frames": [[[sym, kind, 0, 0, 1, 1, 0, 0, 1, "", 0, None]] for sym in syms], "labels": [],
            "objCount": {sym: [kind, 1] for sym in syms}, "loop": False}


W = 0xFFFFFF
lib = {"linkage": {"vux.game.view.mail.MailContainer": "mc_container",
                   "vux.game.view.mail.MailItem": "mc_item",
                   "vux.game.view.mail.SelectFriendBtn": "btn_selectfriend"},
       "img": {}, "shape": {}, "spr": {}, "btn": {}, "mc": {}}
shape, mc = lib["shape"], lib["mc"]

close = button(lib, "close", 64, 64, "#a04040", "X")
button(lib, "selectfriend", 150, 60, "#30a0d0", "选择")

# ---- the list panel
write = button(lib, "write", 130, 56, "#3080d0", "写邮件")
selectall = button(lib, "selectall", 130, 56, "#6060a0", "全选")
delete = button(lib, "delete", 130, 56, "#a03030", "删除")
getaward = button(lib, "getaward", 150, 56, "#e0b020", "一键领取")
grey = button(lib, "grey", 150, 56, "#707070", "已领取")
shensu = button(lib, "shensu", 130, 56, "#30a080", "客服")
shape["shape_listpanel"] = rect(960, 570, 0x1A2A3A)
shape["shape_listholder"] = rect(950, 455, 0x10202C)
shape["shape_flag_on"] = rect(26, 26, 0xFF3030, 1, 13)
shape["shape_flag_off"] = rect(26, 26, 0x000000, 0)
mc["mc_listholder"] = {"children": [child("shape_listholder", "shape", 0, 0, "")]}
mc["mc_awardflag"] = frames(["shape_flag_on", "shape_flag_off"])
mc["mc_nomail"] = {"children": [text("noMailLabel", 0, 0, 400, 40, 26, 0xC0C0C0, "暂时没有邮件", "center")]}
mc["mc_listpanel"] = {"children": [
    child("shape_listpanel", "shape", 0, 0, "background"),
    text("titleTxt", 20, 14, 300, 44, 30, W, "邮件"),
    child(close, "btn", 886, 10, "closeBtn"),
    child("mc_listholder", "mc", 5, 80, "mailListContainer"),
    child(write, "btn", 20, 568, "writeMailBtn"),
    child(selectall, "btn", 170, 568, "selectAllBtn"),
    child(delete, "btn", 320, 568, "deleteBtn"),
    child(shensu, "btn", 470, 568, "shensuBtn"),
    child(getaward, "btn", 780, 568, "getAwardBtn"),
    child(grey, "btn", 780, 568, "recieveGrey"),
    child("mc_awardflag", "mc", 916, 560, "awardFlagMc"),
    child("mc_nomail", "mc", 280, 280, "noMailTxt"),
]}

# ---- the reader panel
award = button(lib, "award", 150, 56, "#e0b020", "领取")
reply = button(lib, "reply", 130, 56, "#3080d0", "回复")
cdelete = button(lib, "cdelete", 130, 56, "#a03030", "删除")
shape["shape_contentpanel"] = rect(960, 570, 0x22303E)
shape["shape_mask"] = rect(760, 415, 0x182430)
shape["shape_paper"] = rect(760, 415, 0xF0E8D0, 1, 6)
mc["mc_mask"] = {"children": [child("shape_mask", "shape", 0, 0, "")]}
mc["mc_contentpanel"] = {"children": [
    child("shape_contentpanel", "shape", 0, 0, "background"),
    child("shape_paper", "shape", 20, 33.6, "paper"),
    child("mc_mask", "mc", 20, 33.6, "contentMask"),
    text("contentTxt", 20, 33.6, 740, 40, 20, 0x231700, ""),
    text("fromerTxt", 0, 0, 360, 32, 20, 0x604020, ""),
    text("timeTxt", 0, 0, 360, 32, 20, 0x806040, ""),
    text("fromerTxt2", 790, 160, 160, 32, 22, W, ""),
    child(close, "btn", 886, 570, "closeBtn"),
    child(award, "btn", 20, 570, "awardBtn"),
    child(grey, "btn", 20, 570, "recieveGrey"),
    child(reply, "btn", 190, 570, "replyBtn"),
    child(cdelete, "btn", 340, 570, "deleteBtn"),
]}

# ---- the writer panel and its bottom bar
search = button(lib, "search", 130, 56, "#30a0d0", "选择好友")
send = button(lib, "send", 130, 56, "#30b050", "发送")
shape["shape_sendpanel"] = rect(960, 570, 0x243428)
shape["shape_writebg"] = rect(700, 360, 0xF0ECD8, 1, 8)
shape["shape_bottombar"] = rect(960, 70, 0x303A30)
mc["mc_bottombar"] = {"children": [child("shape_bottombar", "shape", 0, 0, "")]}
mc["mc_sendpanel"] = {"children": [
    child("shape_sendpanel", "shape", 0, 0, "background"),
    text("fromLabel", 160, 30, 80, 36, 24, 0xC0C0C0, "发件人"),
    text("fromName", 250, 30, 300, 36, 24, W, ""),
    text("toLabel", 160, 280, 80, 36, 24, 0xC0C0C0, "收件人"),
    text("writeNameTxt", 250, 280, 300, 36, 24, W, "??????"),
    child(search, "btn", 560, 270, "searchFriendBtn"),
    child("shape_writebg", "shape", 200, 330, "writeBg"),
    text("mailContentTxt", 210, 340, 680, 220, 22, 0x231700, ""),
    text("noContentTxt", 210, 340, 680, 40, 22, 0x6E6656, "点此输入邮件内容"),
    child(send, "btn", 780, 570, "sendBtn"),
    child(close, "btn", 886, 10, "closeBtn"),
]}

# ---- the friend picker
addfriend = button(lib, "addfriend", 150, 56, "#3080d0", "添加好友")
shape["shape_pickerpanel"] = rect(960, 570, 0x2A2640)
shape["shape_pickerholder"] = rect(920, 548, 0x181628)
mc["mc_pickerholder"] = {"children": [child("shape_pickerholder", "shape", 0, 0, "")]}
mc["mc_nofriend"] = {"children": [text("noFriendLabel", 0, 0, 400, 40, 24, 0xC0C0C0, "你还没有好友", "center")]}
mc["mc_pickerpanel"] = {"children": [
    child("shape_pickerpanel", "shape", 0, 0, "background"),
    text("titleTxt", 20, 14, 300, 44, 30, W, "选择好友"),
    child(close, "btn", 886, 10, "closeBtn"),
    child("mc_pickerholder", "mc", 20, 80, "listContainer"),
    child("mc_nofriend", "mc", 280, 280, "noFriendTxt"),
    child(addfriend, "btn", 405, 340, "addFriendBtn"),
]}

# ---- the figure and the container
shape["shape_girl"] = rect(60, 60, 0xD070A0, 1, 20)
mc["mc_girl"] = {"children": [child("shape_girl", "shape", 0, 0, "")]}
mc["mc_container"] = {"children": [
    child("mc_listpanel", "mc", 0, 0, "mailListView"),
    child("mc_contentpanel", "mc", 0, 0, "mailContentView"),
    child("mc_sendpanel", "mc", 0, 0, "sendMailView"),
    child("mc_pickerpanel", "mc", 0, 0, "mailFriendList"),
    child("mc_bottombar", "mc", 0, 570, "bottomBarMC"),
    child("mc_girl", "mc", 620, 575, "girlMC"),
]}

# ---- the row
shape["shape_tick_on"] = rect(40, 40, 0x30C050, 1, 6)
shape["shape_tick_off"] = rect(40, 40, 0x909090, 1, 6)
shape["shape_bg_dark"] = rect(946, 111, 0x203448, 1, 10)
shape["shape_bg_light"] = rect(946, 111, 0x38587A, 1, 10)
shape["shape_state_unread"] = rect(60, 44, 0xF08020, 1, 4)
shape["shape_state_read"] = rect(60, 44, 0xA0A0A0, 1, 4)
shape["shape_state_award"] = rect(60, 44, 0xA040E0, 1, 4)
mc["mc_tick"] = frames(["shape_tick_on", "shape_tick_off"])
mc["mc_rowbg"] = frames(["shape_bg_dark", "shape_bg_light"])
mc["mc_state"] = frames(["shape_state_unread", "shape_state_read", "shape_state_award"])
kinds = [("coin", 0xF0C020), ("diamond", 0x30D0F0), ("ticket", 0xF070B0), ("card", 0x8040E0),
         ("fragment", 0x40C060)]
for kind, colour in kinds:
    shape["shape_icon_" + kind] = rect(40, 40, colour, 1, 8)
mc["mc_iconkind"] = frames(["shape_icon_" + k for k, _ in kinds])
mc["mc_icon"] = {"children": [child("mc_iconkind", "mc", 0, 0, "awardMC"),
                              text("awardTxt", 44, 8, 70, 28, 18, W, "")]}
mc["mc_awards"] = {"children": [child("mc_icon", "mc", 120 * i, 0, "mc%d" % (i + 1)) for i in range(4)]}
mc["mc_item"] = {"children": [
    child("mc_rowbg", "mc", 0, 0, "mailBGMC"),
    child("mc_tick", "mc", 20, 35, "mailCheckBoxMC"),
    child("mc_state", "mc", 80, 33, "mailStateMC"),
    text("titleTxt", 160, 14, 480, 34, 24, W, ""),
    text("mailTypeTxt", 160, 60, 400, 30, 20, 0xD0D0D0, ""),
    text("mailDateTxt", 760, 40, 170, 30, 20, 0xE0E0A0, "", "right"),
    child("mc_awards", "mc", 160, 58, "awardContainer"),
]}

with open("content/swf/mail.json", "w") as out:
    json.dump(lib, out, ensure_ascii=False, indent=1)
    out.write("\n")
