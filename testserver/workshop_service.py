"""The card workshop's decomposition and fragment routes.

Session routes (the player is the one whose token the connection entered with):
  main.cardHandler.getUserFragmentInfo {}: {"fragmentInfo": the player's "fragment" count (0 when unset)}.
A player's "cardScenario" "fragments-fail" answers it {"errcode": 1, "errmsg"}.
  main.cardHandler.decompose {cardOid}: an owned card that is no hero, VIP or boss card, of rarity above 3
and in no deck leaves the player, who gains the "decompose" row's fragments of its rarity: {"status": 200}.
Refusals: {"status": 500, "err_msg"}. Scenario "decompose-errcode0": {"errcode": 0, "status": 200}, nothing
changes.
  main.cardHandler.getUserFragmentAndCombineInfo {}: {"fragmentInfo", "cardlist" and "vip" (JSON texts of
card ids), "leftTime" (ms until the offer ends)}. Scenarios "fragment-expiring" (leftTime 3000) and
"bad-cardlist" (cardlist "[1,").
  main.cardHandler.refreshCombineInfo {}: with diamonds at least the "xdata" row "fragDiamond"'s cost, the
next seeded offer: {"status": 200, "cardlist", "vip"} and the account push of the diamonds; else
{"status": 500}.
  main.cardHandler.combineFragment {id}: the "fragment" row of that id, on offer (rows -1 and -2 always are;
VIP rows only for a VIP), rarity 5 only from the player level of the "xdata" row "fragS"; coins and fragments
are paid and a card joins the player: the row's card, or for -1 and -2 a card of rarity 5 or 4 drawn in
turn. {"status": 200, "cardid"} and the account push of the coins; refusals {"status": 500, "err_msg"}.
  main.cardHandler.tryAwakenCard {cardOid, costCardOid}: two distinct owned cards of the same race and
rarity, the target not awakened and of a type with an awakened row, the cost card in no deck, coins at
least the "cardLevelup" row's "awakencoin" of the target's rarity: the cost card leaves, the coins are
paid and the target becomes the type's first awakened row (level, rarity, race and awaken copied): {} and
the account push of the coins. Refusals {"errcode", "errmsg"}.
"""

import json
import os
import threading
import time

from values import keep_card_order_top, next_card_order, whole

FRAGMENT_INFO = "main.cardHandler.getUserFragmentInfo"
DECOMPOSE = "main.cardHandler.decompose"
COMBINE_INFO = "main.cardHandler.getUserFragmentAndCombineInfo"
REFRESH = "main.cardHandler.refreshCombineInfo"
COMBINE = "main.cardHandler.combineFragment"
AWAKEN = "main.cardHandler.tryAwakenCard"
ROUTES = (FRAGMENT_INFO, DECOMPOSE, COMBINE_INFO, REFRESH, COMBINE, AWAKEN)
ACCOUNT_PUSH = "onRemoteUserAccountChanged"
HERO_TYPE = 101
OFFER_MS = 2 * 3600 * 1000
TABLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "json")
# The offers handed out in turn: (cardlist, vip).
OFFERS = [([10041, 10091, 10141], [10051]), ([10101, 5013], [50111]), ([10092, 10142], [])]


def _count(v):
    """v as a non-negative int count; 0 for anything else."""
    if isinstance(v, bool) or not isinstance(v, (int, float)) or v != v or v in (float("inf"), float("-inf")):
        return 0
    return max(0, int(v))


def _load(name):
    try:
        with open(os.path.join(TABLES, name + ".json"), encoding="utf-8") as f:
            rows = json.load(f)
    except (OSError, ValueError):
        return []
    return rows if isinstance(rows, list) else []


class Tables:
    """The tables these routes read: "cardbase", "decompose", "fragment" and "xdata"."""

    def __init__(self, cardbase=None, decompose=None, fragment=None, xdata=None, levelup=None):
        rows = [r for r in (cardbase if cardbase is not None else _load("cardbase")) if isinstance(r, dict)]
        self.cards = {whole(r.get("cardid"), texts=True): r for r in rows}
        # The first awakened row of each card type, in table order.
        self.awakened = {}
        for r in rows:
            if whole(r.get("awaken"), texts=True):
                self.awakened.setdefault(whole(r.get("cardtype"), texts=True), r)
        self.levelup = {whole(r.get("rarity"), texts=True): r
                        for r in (levelup if levelup is not None else _load("cardLevelup")) if isinstance(r, dict)}
        self.decompose = {whole(r.get("rarity"), texts=True): r
                          for r in (decompose if decompose is not None else _load("decompose")) if isinstance(r, dict)}
        self.fragment = {whole(r.get("id"), texts=True): r
                         for r in (fragment if fragment is not None else _load("fragment")) if isinstance(r, dict)}
        self.xdata = [r for r in (xdata if xdata is not None else _load("xdata")) if isinstance(r, dict)]

    def xdata_value(self, row_id, key, default):
        for r in self.xdata:
            if r.get("id") == row_id:
                v = whole(r.get(key), texts=True)
                return default if v is None else v
        return default

    def rarity(self, card):
        row = self.cards.get(whole(card.get("cardid"), texts=True)) or {}
        r = whole(row.get("rarity"), texts=True)
        return r if r is not None else (whole(card.get("rarity"), texts=True) or 0)

    def cardtype(self, cardid):
        return whole((self.cards.get(cardid) or {}).get("cardtype"), texts=True)

    def draw_pool(self, rarity):
        """The plain level-1 cards of a rarity, in card-id order."""
        return sorted(cid for cid, r in self.cards.items()
                      if cid is not None and whole(r.get("rarity"), texts=True) == rarity
                      and whole(r.get("level"), texts=True) == 1 and not whole(r.get("awaken"), texts=True)
                      and whole(r.get("cardtype"), texts=True) != HERO_TYPE)


class WorkshopService:
    def __init__(self, players, tables=None, clock=None):
        self.players = players
        self.tables = tables
        self.clock = clock or (lambda: time.time() * 1000)
        self.lock = threading.Lock()

    def _tables(self):
        if self.tables is None:
            self.tables = Tables()
        return self.tables

    def handle(self, uid, route, body):
        if route not in ROUTES:
            return None
        if uid is None:
            return {"errcode": 1, "errmsg": "not entered"}
        player = self.players.get_player(uid)
        scenario = player.get("cardScenario")
        if route == FRAGMENT_INFO:
            if scenario == "fragments-fail":
                return {"errcode": 1, "errmsg": "refused by the scenario"}
            return {"fragmentInfo": _count(player.get("fragment"))}
        with self.lock:
            if route == DECOMPOSE:
                answer = self.decompose(player, body)
            elif route == COMBINE_INFO:
                answer = self.combine_info(player)
            elif route == REFRESH:
                answer = self.refresh(player)
            elif route == AWAKEN:
                answer = self.awaken(player, body)
            else:
                answer = self.combine(player, body)
        save = getattr(self.players, "save", None)
        if save and "errcode" not in answer and (route == AWAKEN or answer.get("status") == 200):
            save()
        return answer

    @staticmethod
    def _deck_ids(player):
        ids = set()
        for d in player.get("decks") or []:
            content = d.get("deckcontent") if isinstance(d, dict) else None
            if isinstance(content, str):
                try:
                    content = json.loads(content)
                except ValueError:
                    content = []
            for v in content if isinstance(content, list) else []:
                if whole(v, texts=True) is not None:
                    ids.add(whole(v, texts=True))
        return ids

    def decompose(self, player, body):
        def fail(reason):
            return {"status": 500, "err_msg": reason}
        if player.get("cardScenario") == "decompose-errcode0":
            return {"errcode": 0, "status": 200}
        order = whole(body.get("cardOid"), texts=True) if isinstance(body, dict) else None
        cards = player.get("cards") or []
        card = next((c for c in cards
                     if isinstance(c, dict) and whole(c.get("cardorderid"), texts=True) == order), None)
        if order is None or card is None:
            return fail("a card the player does not own")
        tables = self._tables()
        cardid = whole(card.get("cardid"), texts=True) or 0
        if (tables.cardtype(cardid) == HERO_TYPE or cardid // 10 == HERO_TYPE or card.get("vipcard")
                or card.get("bossCard")):
            return fail("a card that cannot be decomposed")
        rarity = tables.rarity(card)
        if rarity <= 3:
            return fail("only rarities 4 and 5 decompose")
        if order in self._deck_ids(player):
            return fail("a card in a deck")
        row = tables.decompose.get(rarity)
        if row is None:
            return fail("no decompose row for rarity %d" % rarity)
        keep_card_order_top(player)
        player["cards"] = [c for c in cards if c is not card]
        player["fragment"] = _count(player.get("fragment")) + _count(row.get("fragment"))
        return {"status": 200}

    def _offer(self, player):
        offer = player.get("fragmentOffer")
        if not isinstance(offer, dict):
            cardlist, vip = OFFERS[0]
            offer = {"index": 0, "cardlist": cardlist, "vip": vip, "ends": self.clock() + OFFER_MS}
            player["fragmentOffer"] = offer
        return offer

    def combine_info(self, player):
        offer = self._offer(player)
        scenario = player.get("cardScenario")
        left = max(0, int(offer.get("ends", 0) - self.clock()))
        if scenario == "fragment-expiring":
            left = 3000
        return {"fragmentInfo": _count(player.get("fragment")),
                "cardlist": "[1," if scenario == "bad-cardlist" else json.dumps(offer.get("cardlist") or []),
                "vip": json.dumps(offer.get("vip") or []), "leftTime": left}

    def refresh(self, player):
        cost = self._tables().xdata_value("fragDiamond", "cost", 0)
        diamond = _count(player.get("diamond"))
        if diamond < cost:
            return {"status": 500, "err_msg": "not enough diamonds"}
        offer = self._offer(player)
        index = (_count(offer.get("index")) + 1) % len(OFFERS)
        cardlist, vip = OFFERS[index]
        offer.update({"index": index, "cardlist": cardlist, "vip": vip})
        player["diamond"] = diamond - cost
        return {"status": 200, "cardlist": json.dumps(cardlist), "vip": json.dumps(vip),
                "__push": [{"route": ACCOUNT_PUSH, "body": {"accountInfo": {"diamond": player["diamond"]}}}]}

    def combine(self, player, body):
        def fail(reason):
            return {"status": 500, "err_msg": reason}
        tables = self._tables()
        row_id = whole(body.get("id"), texts=True) if isinstance(body, dict) else None
        row = tables.fragment.get(row_id) if row_id is not None else None
        if row is None:
            return fail("no such fragment row")
        cardid = whole(row.get("cardid"), texts=True)
        offer = self._offer(player)
        vip = cardid in (offer.get("vip") or [])
        if cardid not in (-1, -2) and cardid not in (offer.get("cardlist") or []) and not vip:
            return fail("not on offer")
        if vip and not _count(player.get("viplevel")):
            return fail("a VIP entry for a player without VIP")
        rarity = 5 if cardid == -1 else 4 if cardid == -2 else tables.rarity({"cardid": cardid})
        if rarity == 5 and not vip and _count(player.get("level")) < tables.xdata_value("fragS", "level", 20):
            return fail("rarity 5 composing is not open yet")
        coin, fragment = _count(player.get("coin")), _count(player.get("fragment"))
        if coin < _count(row.get("coin")):
            return fail("not enough coins")
        if fragment < _count(row.get("fragment")):
            return fail("not enough fragments")
        if cardid in (-1, -2):
            pool = tables.draw_pool(rarity)
            if not pool:
                return fail("nothing to draw")
            drawn = _count(player.get("fragmentDraws"))
            player["fragmentDraws"] = drawn + 1
            cardid = pool[drawn % len(pool)]
        base = tables.cards.get(cardid) or {}
        cards = player.setdefault("cards", [])
        order = next_card_order(player)
        cards.append({"uid": whole(player.get("uid"), texts=True) or 0, "cardorderid": order, "cardid": cardid,
                      "exp": 0,
                      "level": whole(base.get("level"), texts=True) or 1, "rarity": rarity,
                      "groupid": whole(base.get("groupid"), texts=True) or 0,
                      "elementalid": whole(base.get("elementalid"), texts=True) or 1,
                      "leadership": whole(base.get("leadership"), texts=True) or 0,
                      "power": whole(base.get("power"), texts=True) or 0,
                      "awaken": 0, "vipcard": 0, "bossCard": 0})
        player["coin"] = coin - _count(row.get("coin"))
        player["fragment"] = fragment - _count(row.get("fragment"))
        return {"status": 200, "cardid": cardid,
                "__push": [{"route": ACCOUNT_PUSH, "body": {"accountInfo": {"coin": player["coin"]}}}]}


    def awaken(self, player, body):
        def fail(code, reason):
            return {"errcode": code, "errmsg": reason}
        if not isinstance(body, dict):
            return fail(1, "no awakening")
        target_id, cost_id = whole(body.get("cardOid"), texts=True), whole(body.get("costCardOid"), texts=True)
        cards = player.get("cards") or []
        owned = {}
        for c in cards:
            order = whole(c.get("cardorderid"), texts=True) if isinstance(c, dict) else None
            if order is not None:
                owned.setdefault(order, c)
        target, cost = owned.get(target_id), owned.get(cost_id)
        if target is None or cost is None or target_id == cost_id:
            return fail(2, "two distinct cards the player owns are needed")
        tables = self._tables()
        target_row = tables.cards.get(whole(target.get("cardid"), texts=True)) or {}
        cost_row = tables.cards.get(whole(cost.get("cardid"), texts=True)) or {}
        if not target_row or not cost_row:
            return fail(3, "a card of no known type")
        if (whole(target_row.get("groupid"), texts=True) != whole(cost_row.get("groupid"), texts=True)
                or whole(target_row.get("rarity"), texts=True) != whole(cost_row.get("rarity"), texts=True)):
            return fail(4, "the cost card differs in race or rarity")
        awakened = tables.awakened.get(whole(target_row.get("cardtype"), texts=True))
        if whole(target_row.get("awaken"), texts=True) or awakened is None:
            return fail(5, "no awakened form")
        if cost_id in self._deck_ids(player):
            return fail(6, "the cost card stands in a deck")
        price = _count((tables.levelup.get(whole(target_row.get("rarity"), texts=True)) or {}).get("awakencoin"))
        coin = _count(player.get("coin"))
        if coin < price:
            return fail(7, "not enough coins")
        keep_card_order_top(player)
        player["cards"] = [c for c in cards if c is not cost]
        player["coin"] = coin - price
        target["cardid"] = whole(awakened.get("cardid"), texts=True)
        for key in ("level", "rarity", "groupid", "awaken"):
            if key in awakened:
                target[key] = whole(awakened.get(key), texts=True)
        return {"__push": [{"route": ACCOUNT_PUSH, "body": {"accountInfo": {"coin": player["coin"]}}}]}


def fragment_cards(uid):
    """The fragment players' cards (order ids 2700 to 2709) and decks (2700 in the default deck)."""
    def card(order, cardid, level, rarity, groupid=1, exp=0, **extra):
        c = {"uid": int(uid), "cardorderid": order, "cardid": cardid, "exp": exp, "level": level,
             "groupid": groupid, "elementalid": 1 + order % 3, "rarity": rarity, "leadership": 3 + level,
             "power": 100 * level + order % 100, "awaken": 0, "vipcard": 0, "bossCard": 0}
        c.update(extra)
        return c
    cards = [card(2700, 10091, 1, 4, 2),           # in the deck
             card(2701, 10041, 1, 4, 4),           # rarity 4
             card(2702, 10092, 2, 4, 2, exp=5),    # rarity 4, trained
             card(2703, 10051, 1, 5),              # rarity 5
             card(2704, 10141, 1, 5, 1, groupid2=2),  # rarity 5 of two races
             card(2705, 10031, 1, 3, 3),           # rarity 3: kept
             card(2706, 10053, 3, 5, vipcard=1),   # a VIP card: kept
             card(2707, 10011, 1, 1), card(2708, 10021, 1, 2, 2), card(2709, 10061, 1, 1, 2)]
    decks = [{"uid": int(uid), "deckid": 1, "isdefault": 1, "deckcontent": [2700, 2707, 2708, 2709]},
             {"uid": int(uid), "deckid": 2, "isdefault": 0, "deckcontent": []},
             {"uid": int(uid), "deckid": 3, "isdefault": 0, "deckcontent": []},
             {"uid": int(uid), "deckid": 4, "isdefault": 0, "deckcontent": []}]
    return cards, decks


def seed_fragment_players():
    """uids 2711 "fragments" (level 20: rarity 5 composing open) and 2712 "fragments-s-locked" (level 12):
    30 fragments, 300 diamonds, 50000 coins and the cards of fragment_cards. The scenarios
    "fragment-expiring", "decompose-errcode0" and "bad-cardlist" (scenarios/*.json) are set on 2711."""
    def player(uid, device, level):
        cards, decks = fragment_cards(uid)
        return {"uid": uid, "keys": ["mobile:" + device], "tokens": [],
                "role": {"nickname": device, "gender": 0, "signature": "", "code": ""},
                "guides": {"first_in": 1, "guide0": 1, "guide_ladder_fight": 1, "guide_arena_fight": 1,
                           "guide_fragment": 1, "gcard_deck_edit": 3, "guide5": 2, "guide6": 1,
                           "gudie_card_up_unlock": 1, "gcard_upgrade": 2},
                "cards": cards, "cardcap": 200, "decks": decks, "viplevel": 0, "level": level, "coin": 50000,
                "diamond": 300, "fragment": 30, "home": {"level": level}}
    return {"2711": player("2711", "fragments", 20),
            "2712": player("2712", "fragments-s-locked", 12)}
