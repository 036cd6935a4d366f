"""VIP levels, their daily claims and the VIP status over the player store.

A player record's optional "vip" entry: {"cards": {"card_b_vip1": [cardid, ...], ... (the card gifts
per class and level)}, "claims": {claim name: the server day it was last taken}, "leftIn" (ms of VIP
left, turned into the record's "vipExpires" on first use)}; the level is the record's "viplevel" and
its end "vipExpires" (server ms), both also set by a VIP product credited by the shop service. A
player is VIP while "viplevel" is 1 to 3 and the server's clock is before "vipExpires".

Session routes (answered for players with a "vip" entry or a "vipExpires"):
  main.vipHandler.isUserVip         {"status": 200, "viplevel", "deltaNext" (the time left, at most an
                                    hour)} or {"status": -1}
  main.vipHandler.queryUserVipInfo  {"status": 200 or -1, "lefttime", "vipcardlist", "diamond",
                                    "energy", "hamburg", "bcardId", "acardId", "scardId"}
  main.vipHandler.getVip{Diamond,Energy,CardHamburg,CardB,CardA,CardS}
                                    -1 not VIP, -2 taken today, -3 the level lacks it; 200: diamonds and
                                    energy credited and the account pushed, a card claim answers
                                    {"status": 200, "cardlist"} with the first card of the highest
                                    level up to the player's that gives one, added to the player's cards
A "deltaNext" of 0 and other odd answers come from /__session/script like any reply.
"""

import json
import os
import threading

from values import next_card_order

DAY_MS = 86400000
HOUR_MS = 3600000
TABLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "json")
CLAIMS = {
    "main.vipHandler.getVipDiamond": "diamond",
    "main.vipHandler.getVipEnergy": "energy",
    "main.vipHandler.getVipCardHamburg": "hamburg",
    "main.vipHandler.getVipCardB": "b",
    "main.vipHandler.getVipCardA": "a",
    "main.vipHandler.getVipCardS": "s",
}
ROUTES = ("main.vipHandler.isUserVip", "main.vipHandler.queryUserVipInfo") + tuple(CLAIMS)
HAMBURG_CARD = 2001


def seed_vip_players():
    """The seeded VIP players: "vip-none" (uid 2502, not VIP, 100 diamonds) and "vip-2" (uid 2503, level
    2 with 5 days 3 hours left, today's claims open, B cards at levels 1 and 3); both with full energy
    (their accounts answered by the shop service) and past the home screen's pointer tutorials."""
    def player(uid, device, vip, **extra):
        p = {"uid": uid, "keys": ["mobile:" + device], "tokens": [],
             "role": {"nickname": device, "gender": 0, "signature": "", "code": ""},
             "guides": {"first_in": 1, "guide0": 1, "guide_ladder_fight": 1, "guide_arena_fight": 1,
                        "guide_fragment": 1},
             "diamond": 100, "shop": {"energy": 50}, "vip": vip}
        p.update(extra)
        return p
    return {
        "2502": player("2502", "vip-none", {"cards": {"card_b_vip1": [10061]}, "claims": {}}, viplevel=0),
        "2503": player("2503", "vip-2", {"cards": {"card_b_vip1": [10061], "card_b_vip3": [10011]}, "claims": {},
                                         "leftIn": 5 * DAY_MS + 3 * HOUR_MS}, viplevel=2),
    }


def _privilege(key, level):
    with open(os.path.join(TABLES, "vip.json"), encoding="utf-8") as f:
        for row in json.load(f):
            if row.get("id") == "%s_vip%d" % (key, level):
                return row.get("value")
    return 0


class VipService:
    def __init__(self, players, session_state=None, clock=None, shop=None):
        self.players = players
        self.session_state = session_state
        self.clock = clock or (lambda: 0)
        self.shop = shop
        self.lock = threading.Lock()

    def _state(self, record):
        """(level, ms left) of a player; level 0 when not VIP."""
        vip = record.get("vip")
        now = self.clock()
        if isinstance(vip, dict) and "leftIn" in vip:
            record["vipExpires"] = now + int(vip.pop("leftIn"))
        level = record.get("viplevel", 0)
        expires = record.get("vipExpires")
        if not isinstance(level, int) or not 1 <= level <= 3 or not isinstance(expires, (int, float)) or now >= expires:
            return 0, 0
        return level, int(expires - now)

    def _taken(self, vip, name):
        return (vip.get("claims") or {}).get(name) == self.clock() // DAY_MS

    def handle(self, uid, route, body):
        if route not in ROUTES or uid is None:
            return None
        record = self.players.get_player(uid)
        if not isinstance(record, dict) or not (isinstance(record.get("vip"), dict) or "vipExpires" in record):
            return None
        with self.lock:
            vip = record.setdefault("vip", {})
            level, left = self._state(record)
            if route == "main.vipHandler.isUserVip":
                if not level:
                    return {"status": -1}
                return {"status": 200, "viplevel": level, "deltaNext": min(left, HOUR_MS)}
            if route == "main.vipHandler.queryUserVipInfo":
                reply = {"status": 200 if level else -1, "vipcardlist": dict(vip.get("cards") or {})}
                if level:
                    reply["lefttime"] = left
                for name in ("diamond", "energy", "hamburg"):
                    reply[name] = self._taken(vip, name)
                for x in ("b", "a", "s"):
                    taken = vip.get("taken_" + x)
                    reply[x + "cardId"] = taken if self._taken(vip, x) and taken else 0
                return reply
            return self._claim(uid, record, vip, level, CLAIMS[route])

    def _claim(self, uid, record, vip, level, name):
        if not level:
            return {"status": -1}
        if self._taken(vip, name):
            return {"status": -2}
        if name in ("b", "a", "s"):
            gifts = [(vip.get("cards") or {}).get("card_%s_vip%d" % (name, at)) for at in range(level, 0, -1)]
            gift = next((g for g in gifts if isinstance(g, list) and g), None)
            if gift is None:
                return {"status": -3}
            card = int(gift[0])
            vip.setdefault("claims", {})[name] = self.clock() // DAY_MS
            vip["taken_" + name] = card
            self._add_card(record, card)
            self.players.save()
            return {"status": 200, "cardlist": [card]}
        amount = int(_privilege({"diamond": "diamond", "energy": "energy", "hamburg": "hamburg"}[name], level) or 0)
        if amount <= 0:
            return {"status": -3}
        vip.setdefault("claims", {})[name] = self.clock() // DAY_MS
        if name == "diamond":
            record["diamond"] = record.get("diamond", 100) + amount
        elif name == "energy" and isinstance(record.get("shop"), dict):
            record["shop"]["energy"] = record["shop"].get("energy", 0) + amount
        elif name == "hamburg":
            for _ in range(amount):
                self._add_card(record, HAMBURG_CARD)
        self.players.save()
        reply = {"status": 200}
        if self.shop is not None and name in ("diamond", "energy"):
            reply["__push"] = [{"route": "onRemoteUserAccountChanged", "body": self.shop.account(uid, record)}]
        return reply

    @staticmethod
    def _add_card(record, cardid):
        cards = record.get("cards")
        if not isinstance(cards, list):
            return
        order = next_card_order(record)
        cards.append({"uid": int(record.get("uid", 0)), "cardorderid": order, "cardid": cardid, "exp": 0})
