#!/usr/bin/env python3
"""Writes the shop screen's sample symbol library content/swf/shop.json: the screen
"vux.game.view.shop.Container" (backdrop panel, title "titleMC" of 4 frames (recharge, packages,
after-buy, VIP), close button "closeBtn", background "bgMC", the recharge and VIP background
"rechargeBG", luck bar "luckMC" ("luckTxt", "infoBtn", "infoBtn2", "bg1", "bg2"), bottom bar "bMC"
("rechargBtn", "continueBtn", "freediamondBtn", "goldTxt", "diamondTxt", "ticketTxt"), "vipbtn",
"vipDescBtn", the pay-type tabs "alipayBtn" ("bgMC", "labelMC", 2 frames each) and "appPayBtn"
("bgMC"), their backgrounds "rbg1" and "rbg2", "rebateTip" ("rebateText"), "paybackTip", and the page
holders "cards", "chargeMC" and "vipMC", each with a "listContainer"); the package cell "vux.game.view.shop.CardPackage" (description "tipsTxt",
currency icon "moneyMC" of 3 frames (coin, diamond, ticket), price "moneyTxt", buy buttons "buyBtn",
"buyBtn2", "buyBtn3", multi-open "tenbtn", badge "discountMC" with "txt" and "txt2", picture holder
"picContainer"), the free package's face "vux.game.view.shop.CardPackage2" ("getBtn", "buyBtn") and the
entry row's "vux.game.view.shop.LockPanel" ("labelTxt"). Every part has its own colour. It also writes the
recharge row "vux.game.view.shop.RechargePackage" ("diamandTxt", "diamondMC", "priceTxt", "moneyMC" of 3
frames, "buyBtn", "freeBtn", badge "rebateMC" with "rebateTxt", "picContainer") and the VIP row
"vux.game.view.shop.VIPPackage" (the same without the diamond parts). It also writes the
shop's pictures under content/media: "shopbg.png" (the after-buy strip's background) and the package
pictures "cardPackage1.png" to "cardPackage7.png". Run from the checkout: python3 tools/make-shop-art.py"""
import json

d = {"linkage": {}, "img": {}, "shape": {}, "spr": {}, "btn": {}, "mc": {}}
L, I, S, B, M = d["linkage"], d["img"], d["shape"], d["btn"], d["mc"]


def img(w, h, c, label): return {"width": w, "height": h, "color": c, "label": label}
def ch(sym, kind, x, y, name=""): return [sym, kind, x, y, 1, 1, 0, 0, 1, name, None, None]
def txt(name, x, y, w, h, size=22, color=0xFFFFFF, align="center", text=""):
    return [name, "text", x, y, 1, 1, 0, 0, 1, name, w, h, "fzltdhk", color, size, align, False, False, text, None, None]


def frec(child, idx):
    """The frame record of a child record (as kestrove-pack expands the shorthand)."""
    c = list(child) + [None] * 21
    return c[:10] + [idx] + [c[11]]


def button(name, w, h, color, label):
    I["img_shop_" + name] = img(w, h, color, label)
    B["btn_shop_" + name] = [ch("img_shop_" + name, "img", 0, 0)]
    return "btn_shop_" + name


# The screen.
L["vux.game.view.shop.Container"] = "mc_shop_container"
# The top bar only: the after-buy page shows the GPU strip through the middle.
S["shape_shop_panel"] = [["rect", 0, 0, 960, 70, 0x1E2A3C, 1]]
TITLES = [(0xC89632, "充值"), (0x3C78C8, "卡包"), (0x3CA070, "开包结果"), (0xB43C8C, "VIP")]
for f, (color, label) in enumerate(TITLES):
    I["img_shop_title%d" % f] = img(200, 50, "#%06x" % color, label)
M["mc_shop_title"] = {"frames": [[frec(ch("img_shop_title%d" % f, "img", 0, 0), 0)] for f in range(4)],
                      "labels": [], "objCount": {"img_shop_title%d" % f: ["img", 1] for f in range(4)},
                      "loop": False}
# The pages' backgrounds reach the stage's foot: the VIP page hides the bottom bar (bMC) and shows them
# alone below the pages.
S["shape_shop_bg"] = [["rect", 0, 70, 960, 570, 0x22344E, 1]]
S["shape_shop_recharge_bg"] = [["rect", 0, 70, 960, 570, 0x3A2A1E, 1]]
S["shape_shop_bbar"] = [["rect", 0, 0, 960, 70, 0x14202E, 1]]
M["mc_shop_bg"] = {"children": [ch("shape_shop_bg", "shape", 0, 0)]}
M["mc_shop_recharge_bg"] = {"children": [ch("shape_shop_recharge_bg", "shape", 0, 0)]}


def frames_clip(name, frames):
    """A clip of one image a frame: frames lists (image name, width, height, colour, label)."""
    for (iname, w, h, color, label) in frames:
        I[iname] = img(w, h, "#%06x" % color, label)
    M[name] = {"frames": [[frec(ch(f[0], "img", 0, 0), 0)] for f in frames], "labels": [],
               "objCount": {f[0]: ["img", 1] for f in frames}, "loop": False}
    return name


def panel(name, w, h, color, children=()):
    S["shape_shop_" + name] = [["rect", 0, 0, w, h, color, 1]]
    M["mc_shop_" + name] = {"children": [ch("shape_shop_" + name, "shape", 0, 0)] + list(children)}
    return "mc_shop_" + name


M["mc_shop_luck"] = {"children": [
    ch(panel("luckbg1", 220, 40, 0x503070), "mc", 0, 0, "bg1"), ch(panel("luckbg2", 220, 40, 0x307050), "mc", 0, 0, "bg2"),
    txt("luckTxt", 10, 4, 120, 32, 24, 0xFFFFFF, "left", "0"),
    ch(button("info", 36, 36, "#5090E0", "?"), "btn", 180, 2, "infoBtn"),
    ch(button("info2", 36, 36, "#50E090", "?"), "btn", 180, 2, "infoBtn2")]}
M["mc_shop_bbar"] = {"children": [
    ch("shape_shop_bbar", "shape", 0, 0),
    txt("goldTxt", 20, 18, 150, 34, 24, 0xF0D060, "left", "0"),
    txt("diamondTxt", 190, 18, 150, 34, 24, 0x60D0F0, "left", "0"),
    txt("ticketTxt", 360, 18, 100, 34, 24, 0x90E090, "left", "0"),
    ch(button("recharge", 150, 54, "#E0A020", "充值"), "btn", 620, 8, "rechargBtn"),
    ch(button("continue", 150, 54, "#20B0A0", "继续"), "btn", 780, 8, "continueBtn"),
    ch(button("freediamond", 100, 54, "#808080", "免费"), "btn", 480, 8, "freediamondBtn")]}
M["mc_shop_alipay"] = {"children": [
    ch(frames_clip("mc_shop_alipay_bg", [("img_shop_alipay_bg1", 160, 50, 0x404A60, ""),
                                         ("img_shop_alipay_bg2", 160, 50, 0x2080E0, "")]), "mc", 0, 0, "bgMC"),
    ch(frames_clip("mc_shop_alipay_label", [("img_shop_alipay_label1", 140, 40, 0x1060B0, "网页支付"),
                                            ("img_shop_alipay_label2", 140, 40, 0x10A060, "渠道支付")]), "mc", 10, 5,
       "labelMC")]}
M["mc_shop_apppay"] = {"children": [
    ch(frames_clip("mc_shop_apppay_bg", [("img_shop_apppay_bg1", 160, 50, 0x4A4060, "商店支付"),
                                         ("img_shop_apppay_bg2", 160, 50, 0xA040E0, "商店支付")]), "mc", 0, 0, "bgMC")]}
M["mc_shop_rebate"] = {"children": [ch("shape_shop_rebate", "shape", 0, 0),
                                    txt("rebateText", 5, 5, 290, 36, 22, 0xFFF0A0, "left", "")]}
S["shape_shop_rebate"] = [["rect", 0, 0, 300, 46, 0x803020, 1]]
I["img_shop_payback"] = img(200, 40, "#C03070", "返利")
M["mc_shop_payback"] = {"children": [ch("img_shop_payback", "img", 0, 0)]}
M["mc_shop_container"] = {"children": [
    ch("shape_shop_panel", "shape", 0, 0),
    ch("mc_shop_recharge_bg", "mc", 0, 0, "rechargeBG"),
    ch(panel("rbg1", 700, 420, 0x1E3A5E), "mc", 130, 130, "rbg1"),
    ch(panel("rbg2", 700, 420, 0x3E1E5E), "mc", 130, 130, "rbg2"),
    ch("mc_shop_bg", "mc", 0, 0, "bgMC"),
    ch("mc_shop_page", "mc", 10, 100, "cards"),
    ch("mc_shop_page", "mc", 10, 140, "chargeMC"),
    ch("mc_shop_page", "mc", 10, 100, "vipMC"),
    ch("mc_shop_title", "mc", 380, 10, "titleMC"),
    ch("mc_shop_luck", "mc", 20, 20, "luckMC"),
    ch("mc_shop_bbar", "mc", 0, 570, "bMC"),
    ch(button("vip", 110, 50, "#E0C030", "VIP"), "btn", 640, 15, "vipbtn"),
    ch(button("vipdesc", 110, 50, "#C0A0E0", "特权"), "btn", 640, 15, "vipDescBtn"),
    ch("mc_shop_apppay", "mc", 20, 70, "appPayBtn"),
    ch("mc_shop_alipay", "mc", 190, 70, "alipayBtn"),
    ch("mc_shop_rebate", "mc", 620, 70, "rebateTip"),
    ch("mc_shop_payback", "mc", 250, 20, "paybackTip"),
    ch(button("close", 60, 60, "#C83C3C", "X"), "btn", 890, 10, "closeBtn")]}

# The package cell (331 x 431 in the grid; the face sits 21.5 lower).
L["vux.game.view.shop.CardPackage"] = "mc_shop_package"
S["shape_shop_package"] = [["roundRect", 0, 0, 321, 400, 20, 20, 0x2E4A6E, 1]]
ICONS = [(0xF0C030, "金"), (0x40C0F0, "钻"), (0x70D070, "票")]
for f, (color, label) in enumerate(ICONS):
    I["img_shop_icon%d" % f] = img(36, 36, "#%06x" % color, label)
M["mc_shop_money"] = {"frames": [[frec(ch("img_shop_icon%d" % f, "img", 0, 0), 0)] for f in range(3)],
                      "labels": [], "objCount": {"img_shop_icon%d" % f: ["img", 1] for f in range(3)},
                      "loop": False}
M["mc_shop_empty"] = {"children": []}
M["mc_shop_page"] = {"children": [ch("mc_shop_empty", "mc", 0, 0, "listContainer")]}
# The badge is wide enough for a discount with its unit ("8.5折").
S["shape_shop_discount"] = [["rect", 0, 0, 150, 110, 0xE03030, 1]]
M["mc_shop_discount"] = {"children": [ch("shape_shop_discount", "shape", 0, 0),
                                      txt("txt", 0, 4, 150, 40, 32, 0xFFFFFF), txt("txt2", 0, 44, 150, 60, 50, 0xFFF060)]}
# The buy buttons lie under the currency icon and the price, which are written on them in the buttons'
# label colour (white); the buttons' colours are dark enough for it.
M["mc_shop_package"] = {"children": [
    ch("shape_shop_package", "shape", 5, 0), ch("mc_shop_empty", "mc", 40, 20, "picContainer"),
    txt("tipsTxt", 20, 290, 291, 40, 20, 0xFFFFFF),
    ch(button("buy1", 200, 56, "#A06418", ""), "btn", 65, 345, "buyBtn"),
    ch(button("buy2", 200, 56, "#2A6CB0", ""), "btn", 65, 345, "buyBtn2"),
    ch(button("buy3", 200, 56, "#2E7A46", ""), "btn", 65, 345, "buyBtn3"),
    ch("mc_shop_money", "mc", 100, 352, "moneyMC"),
    txt("moneyTxt", 140, 352, 120, 36, 26, 0xFFFFFF, "left", "0"),
    ch(button("ten", 90, 50, "#A040C0", "十连"), "btn", 225, 230, "tenbtn"),
    ch("mc_shop_discount", "mc", 176, 0, "discountMC")]}

L["vux.game.view.shop.CardPackage2"] = "mc_shop_package2"
S["shape_shop_package2"] = [["roundRect", 0, 0, 321, 400, 20, 20, 0x6E2E5A, 1]]
M["mc_shop_package2"] = {"children": [
    ch("shape_shop_package2", "shape", 5, 0), txt("title", 20, 150, 291, 50, 30, 0xFFE0F0, "center", "首充礼包"),
    ch(button("get", 200, 56, "#E05090", "领取"), "btn", 65, 345, "getBtn"),
    ch(button("free_buy", 200, 56, "#9050E0", "去充值"), "btn", 65, 345, "buyBtn")]}

L["vux.game.view.shop.LockPanel"] = "mc_shop_lock"
S["shape_shop_lock"] = [["rect", 0, 0, 321, 400, 0x000000, 0.6]]
M["mc_shop_lock"] = {"children": [ch("shape_shop_lock", "shape", 5, 0),
                                  txt("labelTxt", 20, 180, 291, 44, 30, 0xFFD040, "center", "")]}

# The recharge and VIP rows.
M["mc_shop_rmb"] = {"frames": [[frec(ch("img_shop_rmb%d" % f, "img", 0, 0), 0)] for f in range(3)],
                    "labels": [], "objCount": {"img_shop_rmb%d" % f: ["img", 1] for f in range(3)}, "loop": False}
for f, (color, label) in enumerate([(0xE0E040, "¥"), (0x40E0E0, "¥"), (0xE040E0, "¥")]):
    I["img_shop_rmb%d" % f] = img(30, 36, "#%06x" % color, label)
S["shape_shop_rebate_badge"] = [["rect", 0, 0, 150, 40, 0xD02050, 1]]
M["mc_shop_rebate_badge"] = {"children": [ch("shape_shop_rebate_badge", "shape", 0, 0),
                                          txt("rebateTxt", 0, 4, 150, 32, 20, 0xFFFFFF)]}
I["img_shop_diamond_icon"] = img(40, 40, "#30A0F0", "钻")
M["mc_shop_diamond_icon"] = {"children": [ch("img_shop_diamond_icon", "img", 0, 0)]}


def offer_row(name, w, h, color, diamonds):
    S["shape_shop_" + name] = [["roundRect", 0, 0, w - 10, h - 10, 20, 20, color, 1]]
    kids = [ch("shape_shop_" + name, "shape", 5, 0), ch("mc_shop_empty", "mc", 30, 20, "picContainer")]
    if diamonds:
        kids += [ch("mc_shop_diamond_icon", "mc", 30, h - 130, "diamondMC"),
                 txt("diamandTxt", 75, h - 130, 150, 40, 28, 0x80E0FF, "left", "")]
    kids += [ch(button(name + "_buy", w - 90, 56, "#A85418", ""), "btn", 40, h - 80, "buyBtn"),  # dark: white price
             ch(button(name + "_free", w - 90, 56, "#40C080", "免费领取"), "btn", 40, h - 80, "freeBtn"),
             ch("mc_shop_rmb", "mc", 60, h - 72, "moneyMC"),
             txt("priceTxt", 90, h - 74, 100, 40, 28, 0xFFFFFF, "left", ""),
             ch("mc_shop_rebate_badge", "mc", w - 160, 0, "rebateMC")]
    M["mc_shop_" + name] = {"children": kids}


L["vux.game.view.shop.RechargePackage"] = "mc_shop_recharge"
offer_row("recharge", 274, 360, 0x3E5A2E, True)
L["vux.game.view.shop.VIPPackage"] = "mc_shop_vippackage"
offer_row("vippackage", 306, 417, 0x5A2E5A, False)

# The pictures: descriptors that the packer draws (a coloured panel with its label).
PICTURES = {"shopbg": (970, 500, 0x18283A, "")}
for n, (color, label) in enumerate([(0xC08030, "金币包"), (0x3090E0, "钻石包"), (0x40B070, "点券包"),
                                    (0xA050C0, "势力包"), (0xE04060, "首充礼包"), (0x60A0A0, "势力包一"),
                                    (0x909040, "势力包二")], start=1):
    PICTURES["cardPackage%d" % n] = (240, 240, color, label)
for n, color in enumerate([0x2070C0, 0x20A0C0, 0x20C0A0, 0x40C060], start=1):
    PICTURES["rechargePackage%d" % n] = (200, 200, color, "钻石%d" % n)
for n, color in enumerate([0xB06A30, 0xA8B8C8, 0xE8B020], start=1):
    PICTURES["vipPackage%d" % n] = (220, 220, color, "VIP%d礼包" % n)
for name, (w, h, color, label) in PICTURES.items():
    with open("content/media/%s.json" % name, "w") as out:
        json.dump({"width": w, "height": h, "color": "#%06X" % color, "label": label}, out, ensure_ascii=False)
        out.write("\n")

with open("content/swf/shop.json", "w") as out:
    json.dump(d, out, ensure_ascii=False, indent=1)
    out.write("\n")
