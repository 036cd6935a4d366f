"""Card packages of the shop screen over the player store.

A player record's optional "packages" entry: {"luck" (int), "recharged" (bool), "giftTaken" (bool),
"opened" (the count of openings so far, the seed of the next cards)}; coins, diamonds and tickets are
the record's "coin" (5000), "diamond" (100) and "ticket" (0) when absent; its "level" (30) gates
nothing here (the second shop's unlock levels are the client's).

Session routes (answered for players with a "packages" entry):
  main.shopHandler.getCardPackages  {} the main shop's packages: 1001 coin (the first-purchase
                                    tutorial's), 1002 diamond (discount 0.85, ten at once), 1003 ticket,
                                    1004 the free first-recharge gift (until taken), 1013 the second
                                    shop's entry row; {"type": 2} the second shop's 10131 and 10132;
                                    as {"status": 200, "data"}
  main.shopHandler.openCardPackage  {"packType", "numOpen" (1 to 10)}: the price times numOpen in the
                                    package's currency, else {"errcode": 2002}; 1004 only after a
                                    recharge (else 11002) and once (then 11003); the cards come from a
                                    sequence seeded by the player and the count of openings, over
                                    rarities 1 to 5; cards added, currency taken, luck +5 (diamond) or
                                    +2, the account pushed; {"showLuck", "data", "coin" (150 for 1001),
                                    "packtype" as text}; each paid opening is one purchase
                                    of the activity task "在商店购买N次" (bought_hooks)
A list failure ({"status": 500, "err_msg"}) comes from /__session/script like any reply.
"""

import json
import os
import random
import threading

from values import next_card_order

TABLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "json")
ROUTES = ("main.shopHandler.getCardPackages", "main.shopHandler.openCardPackage")
PACKAGES = [
    {"id": 1001, "price": 100, "cost": "coin", "desc": "金币卡包", "descColor": 0xFFE080,
     "pic": "cardPackage1.png", "discount": 1, "numOpen": 1, "coin": 150},
    {"id": 1002, "price": 50, "cost": "diamond", "desc": "晶钻卡包", "descColor": 0x80E0FF,
     "pic": "cardPackage2.png", "discount": 0.85, "numOpen": 10},
    {"id": 1003, "price": 1, "cost": "ticket", "desc": "门票卡包", "descColor": 0xC0FF80,
     "pic": "cardPackage3.png", "discount": 1, "numOpen": 1},
    {"id": 1004, "price": 0, "cost": "diamond", "desc": "首充礼包", "descColor": 0xFF80C0,
     "pic": "cardPackage5.png", "discount": 1, "numOpen": 1},
    # The second shop's entry row is a priced row (the client draws a free one as the first-recharge gift,
    # with its recharge button): its face shows "点击进入" in the price's place, and opening it buys nothing.
    {"id": 1013, "price": 1, "cost": "diamond", "desc": "进阶卡包", "descColor": 0xFFFFFF,
     "pic": "cardPackage4.png", "discount": 1, "numOpen": 1},
]
SECOND_SHOP = [
    {"id": 10131, "price": 30, "cost": "diamond", "desc": "新手礼包", "descColor": 0xFFC080,
     "pic": "cardPackage6.png", "discount": 1, "numOpen": 1},
    {"id": 10132, "price": 80, "cost": "diamond", "desc": "进阶礼包", "descColor": 0xC080FF,
     "pic": "cardPackage7.png", "discount": 1, "numOpen": 1},
]
DEFAULTS = {"coin": 5000, "diamond": 100, "ticket": 0}
MAX_OPEN = 10


def seed_package_players():
    """The seeded shop players: "shopper" (uid 2521, level 20, 20000 coins, 500 diamonds, 3 tickets,
    luck 25, recharged, guides past), "shop-tutorial" (2522, the shop unlocked on home, its tutorial not
    begun) and "shop-new" (2523, never recharged, level 12)."""
    # The shop's tutorial played to its end: its last tap takes the coin-package guide to 2 (at 1 the
    # packages would still show its last tip).
    past = {"first_in": 1, "guide0": 1, "guide_ladder_fight": 1, "guide_arena_fight": 1, "guide_fragment": 1,
            "guide_first_in_shop": 3, "guide_first_buy_coin_package": 2}

    def player(uid, device, level, guides, packages, **extra):
        p = {"uid": uid, "keys": ["mobile:" + device], "tokens": [],
             "role": {"nickname": device, "gender": 0, "signature": "", "code": ""},
             "guides": guides, "level": level, "shop": {"energy": 50}, "packages": packages}
        p.update(extra)
        return p
    # The home's shop button is there (the story's shop box seen, the home's pointer at it taken): the
    # player comes to the shop by it, as the road does, and its tutorial begins there.
    tutorial = dict(past, gudie_shop=2, guide_home_shop_btn=1, guide_first_in_shop=0, guide_first_buy_coin_package=0)
    return {
        "2521": player("2521", "shopper", 20, past, {"luck": 25, "recharged": True},
                       coin=20000, diamond=500, ticket=3),
        "2522": player("2522", "shop-tutorial", 20, tutorial, {"luck": 0, "recharged": False}, coin=20000),
        "2523": player("2523", "shop-new", 12, past, {"luck": 0, "recharged": False}),
    }


def _cards_by_rarity():
    with open(os.path.join(TABLES, "cardbase.json"), encoding="utf-8") as f:
        rows = json.load(f)
    out = {}
    for r in rows:
        if r.get("tutorial") or r.get("package") == 0:
            continue  # the tutorial battles' own cards, and cards a row keeps out ("package": 0), are in no package
        try:
            out.setdefault(int(r.get("rarity")), []).append(int(r["cardid"]))
        except (TypeError, ValueError, KeyError):
            continue
    return out


class ShopPackagesService:
    def __init__(self, players, shop=None):
        self.players = players
        self.shop = shop
        self.lock = threading.Lock()
        self.cards = _cards_by_rarity()
        # Called as hook(uid) after each paid opening (the activity tasks count the shop's purchases).
        self.bought_hooks = []

    def handle(self, uid, route, body):
        if route not in ROUTES or uid is None:
            return None
        record = self.players.get_player(uid)
        if not isinstance(record, dict) or not isinstance(record.get("packages"), dict):
            return None
        body = body if isinstance(body, dict) else {}
        if route == "main.shopHandler.getCardPackages":
            return {"status": 200, "data": self.list(record, body.get("type"))}
        with self.lock:
            reply = self.open(record, body.get("packType"), body.get("numOpen"))
        if "errcode" in reply:
            return reply
        self.players.save()
        if reply.pop("__paid", False):
            for hook in self.bought_hooks:
                hook(uid)
        if self.shop is not None:
            reply["__push"] = [{"route": "onRemoteUserAccountChanged", "body": self.shop.account(uid, record)}]
        return reply

    @staticmethod
    def list(record, kind):
        packages = record["packages"]
        if kind == 2:
            return [dict(p) for p in SECOND_SHOP]
        out = []
        for p in PACKAGES:
            if p["id"] == 1004 and packages.get("giftTaken"):
                continue
            row = {k: v for k, v in p.items() if k != "coin"}
            if p["id"] == 1004:
                row["isRecharged"] = bool(packages.get("recharged"))
            out.append(row)
        return out

    def _draw(self, record, count):
        packages = record["packages"]
        rng = random.Random("%s:%d" % (record.get("uid"), packages.get("opened", 0)))
        packages["opened"] = packages.get("opened", 0) + 1
        rarities = sorted(self.cards)
        weights = [40, 30, 18, 9, 3][:len(rarities)]
        return [rng.choice(self.cards[rng.choices(rarities, weights)[0]]) for _ in range(count)]

    def open(self, record, pack_type, num_open):
        try:
            pack_id = int(str(pack_type))
            count = int(num_open) if num_open is not None else 1
        except (TypeError, ValueError):
            return {"errcode": 1, "errmsg": "参数错误"}
        count = max(1, min(MAX_OPEN, count))
        package = next((p for p in PACKAGES + SECOND_SHOP if p["id"] == pack_id), None)
        if package is None or pack_id == 1013:
            return {"errcode": 1, "errmsg": "没有这个卡包"}
        packages = record["packages"]
        if pack_id == 1004:
            if not packages.get("recharged"):
                return {"errcode": 11002, "errmsg": "没有充值过"}
            if packages.get("giftTaken"):
                return {"errcode": 11003, "errmsg": "已经领取过了"}
            count = 1
        cost = package["cost"]
        price = int(round(package["price"] * package.get("discount", 1) * count))
        have = record.get(cost, DEFAULTS[cost])
        if price > have:
            return {"errcode": 2002, "errmsg": "货币不足"}
        record[cost] = have - price
        if pack_id == 1004:
            packages["giftTaken"] = True
        cards = self._draw(record, count * (3 if pack_id == 1004 else 1))
        for c in cards:
            self._add_card(record, c)
        packages["luck"] = packages.get("luck", 0) + (5 if cost == "diamond" else 2)
        coin = package.get("coin", 0)
        if coin:
            record["coin"] = record.get("coin", DEFAULTS["coin"]) + coin
        return {"showLuck": cost == "diamond", "data": cards, "coin": coin, "packtype": str(pack_id),
                "__paid": price > 0}

    @staticmethod
    def _add_card(record, cardid):
        cards = record.setdefault("cards", [])
        if not isinstance(cards, list):
            return
        order = next_card_order(record)
        cards.append({"uid": int(record.get("uid", 0)), "cardorderid": order, "cardid": cardid, "exp": 0})
