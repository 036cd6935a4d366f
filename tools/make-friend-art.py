#!/usr/bin/env python3
"""Writes the friends art of the sample display-list libraries.

content/swf/friend.json: "vux.game.view.friend.FriendContainer" (960 x 640: the three panels
"FriendListPanel", "friendRequestPanel" and "addFriendPanel", each 960 x 640 with its title and
"closeBtn"; the list panel with "listContainer" 916 x 470, "friendNum", "addFriendBtn",
"requestFriendBtn", "newRequestMC" and "noFriendTxt") and the red-packet controls
"vux.game.view.friend.SendHongBaoBtn" (red), "SendHongBaoBtn2" (grey), "GetHongBaoBtn" (yellow),
"GetHongBaoBtn2" (dark grey) and "HongBaoGetted" (teal); the search panel's "listContainer",
"searchTxt", "searchBtn", "reflashBtn" and "tipTxt" (with "contentTxt"), the request panel's
"listContainer", "noTxt" and "addFriendBtn"; the row buttons "vux.game.view.friend.FriendRequestBtn",
"FriendRequestAgreeBtn" and "FriendRequestRefuseBtn"; the player card
"vux.game.view.friend.FriendInfoView" (760 x 560 at (100, 40): "headMC" 118 x 118, "sexMC" and
"sexBG" 2 frames, "statusMc" 3 frames, "stateLabelMC", the texts "nameTxt", "levelTxt", "forceTxt",
"winRateTxt", "serverName", "heroExpText", "rankTxt", "scoreTxt", "signatureTxt", "exeBar" with its
204-wide "maskMC", "flagContainer", "favoritePos" 191 x 289, "fightBtn", "mailBtn", "deleteBtn",
"addFriendBtn" and "closeBtn").

The friends library also holds the waiting dialog "vux.game.view.friend.FightComfirm" ("cancelBtn").

content/swf/fight_request.json: "vux.game.view.friend.RequestFightUI" (the challenger's "headMC",
"sexMC" 2 frames, "nameTxt", "levelTxt", "forceTxt", "winRateTxt", "rankTxt", "scoreTxt",
"flagContainer", "okBtn" and "cancelBtn").

content/media/head/2601.json to 2608.json: the head pictures of the test server's seeded friend players
(118 x 118, one colour each).

content/swf/friendItemBase.json: "vux.game.view.friend.FriendItemBase", the player row (916 x 128:
"headMC" 107 x 107, "onlineMC" 3 frames, "sexMC" and "sexBG" 2 frames, distinct colours, "nameTxt",
"levelTxt", "forceTxt", "winRateTxt", "flagContainer").

Run from the repository root: python3 tools/make-friend-art.py
"""
import json
from art_records import pic, child, button, rect


def text(name, x, y, w, h, size, colour, value, align="left"):
    return [name, "text", x, y, 1, 1, 0, 0, 1, name, w, h, "fzltdhk", colour, size, align, False, False, value,
            None, None]


def write(path, lib):
    with open(path, "w") as out:
        json.dump(lib, out, ensure_ascii=False, indent=1)
        out.write("\n")


def new_lib(linkage):
    return {"linkage": linkage, "img": {}, "shape": {}, "spr": {}, "btn": {}, "mc": {}}


W = 0xFFFFFF


def frames(syms, kind="shape"):
    """A stopped clip showing one symbol per frame."""
    return {"frames": [[[sym, kind, 0, 0, 1, 1, 0, 0, 1, "", 0, None]] for sym in syms], "labels": [],
            "objCount": {sym: [kind, 1] for sym in syms}, "loop": False}


# ---- friend.swf
lib = new_lib({"vux.game.view.friend.FriendContainer": "mc_container",
               "vux.game.view.friend.SendHongBaoBtn": "btn_sendhb",
               "vux.game.view.friend.SendHongBaoBtn2": "btn_sendhb2",
               "vux.game.view.friend.GetHongBaoBtn": "btn_gethb",
               "vux.game.view.friend.GetHongBaoBtn2": "btn_gethb2",
               "vux.game.view.friend.HongBaoGetted": "mc_hbgetted"})
shape, mc = lib["shape"], lib["mc"]
close = button(lib, "close", 64, 64, "#a04040", "X")
# The red-packet controls: distinct colours, so a picture tells them apart.
button(lib, "sendhb", 110, 60, "#e03030", "送红包")
button(lib, "sendhb2", 110, 60, "#808080", "已赠送")
button(lib, "gethb", 110, 60, "#f0c020", "领红包")
button(lib, "gethb2", 110, 60, "#606060", "无红包")
shape["shape_hbgetted"] = rect(110, 40, 0x30A0A0, 1, 8)
mc["mc_hbgetted"] = {"children": [child("shape_hbgetted", "shape", 0, 0, ""),
                                  text("gettedTxt", 0, 6, 110, 30, 18, W, "已领取", "center")]}
add = button(lib, "addfriend", 150, 56, "#3080d0", "添加好友")
requests = button(lib, "requests", 150, 56, "#8050c0", "好友请求")
shape["shape_newflag"] = rect(24, 24, 0xFF2020, 1, 12)
mc["mc_newflag"] = {"children": [child("shape_newflag", "shape", 0, 0, "")]}
shape["shape_listcontainer"] = rect(916, 470, 0x142028)
mc["mc_listcontainer"] = {"children": [child("shape_listcontainer", "shape", 0, 0, "")]}
mc["mc_nofriend"] = {"children": [text("noFriendLabel", 0, 0, 400, 40, 24, 0xC0C0C0, "你还没有好友，快去添加吧", "center")]}
panels = [("FriendListPanel", "mc_listpanel", 0x1E3040, "好友"),
          ("friendRequestPanel", "mc_requestpanel", 0x2A2440, "好友请求"),
          ("addFriendPanel", "mc_addpanel", 0x1E4030, "添加好友")]
for name, sym, colour, title in panels:
    shape["shape_" + sym] = rect(960, 640, colour)
    mc[sym] = {"children": [child("shape_" + sym, "shape", 0, 0, "background"),
                            text("titleTxt", 20, 14, 400, 44, 30, W, title),
                            child(close, "btn", 886, 10, "closeBtn")]}
mc["mc_listpanel"]["children"] += [
    child("mc_listcontainer", "mc", 22, 80, "listContainer"),
    text("friendNum", 420, 20, 200, 36, 24, W, "0/0"),
    child(add, "btn", 640, 12, "addFriendBtn"),
    child(requests, "btn", 260, 572, "requestFriendBtn"),
    child("mc_newflag", "mc", 398, 566, "newRequestMC"),
    child("mc_nofriend", "mc", 280, 290, "noFriendTxt"),
]
search = button(lib, "search", 120, 56, "#3080d0", "搜索")
refresh = button(lib, "refresh", 120, 56, "#30a060", "换一批")
button(lib, "friendrequest", 150, 60, "#3090e0", "加为好友")
button(lib, "agree", 110, 60, "#30b050", "同意")
button(lib, "refuse", 110, 60, "#c04040", "拒绝")
lib["linkage"].update({"vux.game.view.friend.FriendRequestBtn": "btn_friendrequest",
                       "vux.game.view.friend.FriendRequestAgreeBtn": "btn_agree",
                       "vux.game.view.friend.FriendRequestRefuseBtn": "btn_refuse"})
shape["shape_searchbg"] = rect(420, 50, 0xF0F0F0, 1, 6)
mc["mc_tip"] = {"children": [text("contentTxt", 0, 0, 600, 40, 24, 0xFFE080, "", "center")]}
mc["mc_norequest"] = {"children": [text("noLabel", 0, 0, 400, 40, 24, 0xC0C0C0, "暂时没有好友请求", "center")]}
mc["mc_addpanel"]["children"] += [
    child("mc_listcontainer", "mc", 22, 140, "listContainer"),
    child("shape_searchbg", "shape", 180, 74, "searchBg"),
    text("searchTxt", 190, 80, 400, 40, 24, 0x202020, ""),
    child(search, "btn", 610, 70, "searchBtn"),
    child(refresh, "btn", 740, 70, "reflashBtn"),
    child("mc_tip", "mc", 180, 300, "tipTxt"),
]
mc["mc_requestpanel"]["children"] += [
    child("mc_listcontainer", "mc", 22, 80, "listContainer"),
    child("mc_norequest", "mc", 280, 260, "noTxt"),
    child(add, "btn", 405, 330, "addFriendBtn"),
]
# The player card.
lib["linkage"]["vux.game.view.friend.FriendInfoView"] = "mc_info"
fight = button(lib, "fight", 120, 56, "#d06020", "切磋")
mail = button(lib, "mail", 120, 56, "#3080d0", "邮件")
delete = button(lib, "delete", 120, 56, "#a03030", "删除")
addfriend2 = button(lib, "addfriend2", 150, 56, "#30a060", "加为好友")
shape["shape_info"] = rect(760, 560, 0x202838, 1, 16)
shape["shape_infohead"] = rect(118, 118, 0x101820)
shape["shape_favorite"] = rect(191, 289, 0x303848)
shape["shape_expbg"] = rect(204, 16, 0x303030, 1, 6)
shape["shape_expfill"] = rect(204, 16, 0x40C060, 1, 6)
for i, colour in enumerate([0x707070, 0x30D030, 0xE08020]):
    shape["shape_state%d" % i] = rect(28, 28, colour, 1, 14)
for i, colour in enumerate([0x3070E0, 0xE050A0]):
    shape["shape_isex%d" % i] = rect(24, 24, colour, 1, 12)
    shape["shape_isexbg%d" % i] = rect(40, 40, colour, 0.4, 8)
mc["mc_state"] = frames(["shape_state%d" % i for i in range(3)])
mc["mc_isex"] = frames(["shape_isex%d" % i for i in range(2)])
mc["mc_isexbg"] = frames(["shape_isexbg%d" % i for i in range(2)])
mc["mc_infohead"] = {"children": [child("shape_infohead", "shape", 0, 0, "")]}
mc["mc_favorite"] = {"children": [child("shape_favorite", "shape", 0, 0, "")]}
mc["mc_expfill"] = {"children": [child("shape_expfill", "shape", 0, 0, "")]}
mc["mc_expbar"] = {"children": [child("shape_expbg", "shape", 0, 0, ""), child("mc_expfill", "mc", 0, 0, "maskMC")]}
mc["mc_statelabel"] = {"children": [text("stateLabel", 0, 0, 60, 28, 18, 0xC0C0C0, "状态")]}
mc["mc_infoflag"] = {"children": []}
# The card dims the whole stage: the list under it is out of sight and out of reach.
shape["shape_info_dim"] = rect(960, 640, 0x000000, 0.75)
mc["mc_info"] = {"children": [
    child("shape_info_dim", "shape", 0, 0, ""),
    child("shape_info", "shape", 100, 40, "background"),
    child(close, "btn", 796, 50, "closeBtn"),
    child("mc_infohead", "mc", 130, 70, "headMC"),
    child("mc_isexbg", "mc", 260, 70, "sexBG"),
    child("mc_isex", "mc", 268, 78, "sexMC"),
    text("nameTxt", 310, 70, 260, 36, 26, W, ""),
    text("levelTxt", 310, 112, 100, 30, 20, 0xC0D0FF, ""),
    text("forceTxt", 420, 112, 160, 30, 20, 0xFFD080, ""),
    text("winRateTxt", 310, 146, 120, 30, 20, 0xA0FFA0, ""),
    child("mc_statelabel", "mc", 440, 146, "stateLabelMC"),
    child("mc_state", "mc", 500, 146, "statusMc"),
    text("serverName", 130, 200, 440, 30, 20, W, ""),
    text("heroExpText", 130, 236, 300, 30, 20, W, ""),
    child("mc_expbar", "mc", 130, 272, "exeBar"),
    text("rankTxt", 130, 300, 440, 30, 20, W, ""),
    text("scoreTxt", 130, 336, 200, 30, 20, W, ""),
    text("signatureTxt", 130, 372, 440, 60, 18, 0xD0D0D0, ""),
    child("mc_infoflag", "mc", 480, 300, "flagContainer"),
    child("mc_favorite", "mc", 620, 110, "favoritePos"),
    child(fight, "btn", 130, 500, "fightBtn"),
    child(mail, "btn", 270, 500, "mailBtn"),
    child(delete, "btn", 410, 500, "deleteBtn"),
    child(addfriend2, "btn", 130, 500, "addFriendBtn"),
]}
# The challenger's waiting dialog.
lib["linkage"]["vux.game.view.friend.FightComfirm"] = "mc_fightwait"
cancel = button(lib, "fightcancel", 140, 56, "#a04040", "取消")
shape["shape_fightwait"] = rect(480, 240, 0x283040, 0.95, 16)
# The dialog dims the whole stage: the friend's card under it is out of sight and out of reach.
shape["shape_fightwait_dim"] = rect(960, 640, 0x000000, 0.75)
mc["mc_fightwait"] = {"children": [child("shape_fightwait_dim", "shape", 0, 0, ""),
                                   child("shape_fightwait", "shape", 240, 200, "background"),
                                   text("waitTxt", 260, 240, 440, 40, 24, W, "等待对方回应切磋请求…", "center"),
                                   child(cancel, "btn", 410, 350, "cancelBtn")]}
mc["mc_container"] = {"children": [child(sym, "mc", 0, 0, name) for name, sym, _, _ in panels]}
write("content/swf/friend.json", lib)

# ---- friendItemBase.swf
lib = new_lib({"vux.game.view.friend.FriendItemBase": "mc_item"})
shape, mc = lib["shape"], lib["mc"]
shape["shape_item"] = rect(916, 128, 0x283848, 1, 10)
shape["shape_head"] = rect(107, 107, 0x101820)
for i, colour in enumerate([0x707070, 0x30D030, 0xE08020]):
    shape["shape_online%d" % i] = rect(20, 20, colour, 1, 10)
for i, colour in enumerate([0x3070E0, 0xE050A0]):
    shape["shape_sex%d" % i] = rect(24, 24, colour, 1, 12)
    shape["shape_sexbg%d" % i] = rect(40, 40, colour, 0.4, 8)
mc["mc_online"] = frames(["shape_online%d" % i for i in range(3)])
mc["mc_sex"] = frames(["shape_sex%d" % i for i in range(2)])
mc["mc_sexbg"] = frames(["shape_sexbg%d" % i for i in range(2)])
mc["mc_head"] = {"children": [child("shape_head", "shape", 0, 0, "")]}
mc["mc_flag"] = {"children": []}
mc["mc_item"] = {"children": [child("shape_item", "shape", 0, 0, "background"),
                              child("mc_head", "mc", 10, 10, "headMC"),
                              child("mc_online", "mc", 124, 22, "onlineMC"),
                              child("mc_sexbg", "mc", 150, 12, "sexBG"),
                              child("mc_sex", "mc", 158, 20, "sexMC"),
                              text("nameTxt", 200, 16, 220, 36, 24, W, ""),
                              text("levelTxt", 200, 60, 80, 30, 20, 0xC0D0FF, ""),
                              text("forceTxt", 290, 60, 140, 30, 20, 0xFFD080, ""),
                              text("winRateTxt", 430, 60, 70, 30, 20, 0xA0FFA0, ""),
                              child("mc_flag", "mc", 800, 30, "flagContainer")]}
write("content/swf/friendItemBase.json", lib)

# ---- fight_request.swf
lib = new_lib({"vux.game.view.friend.RequestFightUI": "mc_request"})
shape, mc = lib["shape"], lib["mc"]
ok = button(lib, "ok", 140, 56, "#30b050", "接受")
refuse = button(lib, "refuse", 140, 56, "#c04040", "拒绝")
shape["shape_request"] = rect(560, 320, 0x302838, 0.95, 16)
shape["shape_rhead"] = rect(118, 118, 0x101820)
for i, colour in enumerate([0x3070E0, 0xE050A0]):
    shape["shape_rsex%d" % i] = rect(24, 24, colour, 1, 12)
mc["mc_rsex"] = frames(["shape_rsex%d" % i for i in range(2)])
mc["mc_rhead"] = {"children": [child("shape_rhead", "shape", 0, 0, "")]}
mc["mc_rflag"] = {"children": []}
mc["mc_request"] = {"children": [
    child("shape_request", "shape", 200, 160, "background"),
    text("titleTxt", 220, 170, 520, 36, 24, 0xFFE080, "好友向你发起切磋", "center"),
    child("mc_rhead", "mc", 230, 220, "headMC"),
    child("mc_rsex", "mc", 360, 220, "sexMC"),
    text("nameTxt", 392, 216, 240, 34, 24, W, ""),
    text("levelTxt", 360, 254, 100, 30, 20, 0xC0D0FF, ""),
    text("forceTxt", 470, 254, 180, 30, 20, 0xFFD080, ""),
    text("winRateTxt", 360, 288, 120, 30, 20, 0xA0FFA0, ""),
    text("rankTxt", 360, 320, 300, 30, 20, W, ""),
    text("scoreTxt", 660, 320, 80, 30, 20, W, ""),
    child("mc_rflag", "mc", 660, 220, "flagContainer"),
    child(ok, "btn", 290, 400, "okBtn"),
    child(refuse, "btn", 530, 400, "cancelBtn"),
]}
write("content/swf/fight_request.json", lib)

# ---- the seeded friend players' head pictures
HEADS = {"2601": "#c03070", "2602": "#e07010", "2603": "#7040d0", "2604": "#20a0a0", "2605": "#90b020",
         "2606": "#d04040", "2607": "#4060e0", "2608": "#a07040"}
for uid, colour in HEADS.items():
    write("content/media/head/%s.json" % uid, dict(pic(118, 118, colour, ""), art="figure"))
