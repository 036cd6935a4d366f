"""The card workshop's upgrade route, and the seeded workshop players.

Session routes (the player is the one whose token the connection entered with):
  main.cardHandler.tryUpgradeCard {"cardOid", "costCardsOid"}: checked again whatever the client checked:
      the target is owned; the costs are 1 to 500 owned order ids, no id twice, not the target, in no
      deck, not the hero (card type 101) and not VIP cards; the target is below its type's top level;
      the player's "coin" covers the cost. The experience each cost gives and the new card follow the
      content tables as the client computes them:
        - a card whose race ("groupid" of its "cardbase" row) is 0 gives the sum of "expAdd" of the
          "xdata" rows whose "id" is its card id;
        - any other gives int(exp) + the level requirements of its rarity ("cardLevelup" "level" + i)
          for i below its level + that rarity's "gain";
        - the cost is trunc(experience x "coincoeff" of the target's rarity); all the experience counts
          for the cost, but the target climbs through the next-level rows of its type (awaken 0) only up
          to the type's top level, where its experience is the last requirement (a full bar); a missing
          next-level row stops it where it is, the same way.
      Success: the costs are removed, the coins deducted, the target takes the new card id, level,
      experience, leadership and power; the reply {"cardIdNew", "expNew", "cardLevelNew"} (no errcode),
      then the account push "onRemoteUserAccountChanged" {"accountInfo": {"coin"}}. Refusals:
      {"errcode", "errmsg"}, nothing changed.
  main.cardHandler.getAllCards: answered here only under the scenario "allcards-fails" ({"errcode": 1,
      "errmsg"}); the card service answers it otherwise.
A player's "cardScenario" (scenarios/upgrade-refused.json, allcards-fails.json set it for "workshop")
changes these: "upgrade-refused" answers every upgrade {"errcode": 0, "errmsg"} and changes nothing;
"allcards-fails" refuses the owned-card list.

Seeded players: "workshop" (uid 2511; 50 000 coins; the upgrade buttons unlocked, its tutorial done),
"workshop-tutorial" (2512: the same cards and the tutorial's card 2001, the upgrade tutorial not started),
"workshop-poor" (2513: the same cards, 5 coins) and "upgrade-first" (2514: as "workshop-tutorial", with the
card button open, as a new player meets the upgrade guides from the deck overview on). Their cards:
second level-1 copies of types of rarity 1 to 3, a levelled card with experience, cards of rarity 4 and 5,
a VIP card, the hero, two cards in the default deck, and a card at the top level of a type without an
awakened row.
"""

import json
import os
import threading

from values import keep_card_order_top, whole

UPGRADE = "main.cardHandler.tryUpgradeCard"
ALL_CARDS = "main.cardHandler.getAllCards"
ACCOUNT_PUSH = "onRemoteUserAccountChanged"
HERO_TYPE = 101
MAX_COSTS = 500
TABLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "json")


def _load(name):
    with open(os.path.join(TABLES, name + ".json"), encoding="utf-8") as f:
        return json.load(f)


def lead_int(v):
    """The leading integer of the value's text (an optional sign and decimal digits); 0 without one."""
    if isinstance(v, bool) or v is None:
        return 0
    if isinstance(v, (int, float)):
        return int(v) if v == v and abs(v) != float("inf") else 0
    text = str(v).lstrip()
    sign, i = 1, 0
    if text[:1] in ("+", "-"):
        sign, i = (-1 if text[0] == "-" else 1), 1
    digits = ""
    while i < len(text) and text[i].isdigit():
        digits += text[i]
        i += 1
    return sign * int(digits) if digits else 0


class Tables:
    """The content tables the upgrade reads: "cardbase", "cardLevelup" and "xdata"."""

    def __init__(self, cardbase=None, levelup=None, xdata=None):
        self.cardbase = cardbase if cardbase is not None else _load("cardbase")
        self.levelup = levelup if levelup is not None else _load("cardLevelup")
        self.xdata = xdata if xdata is not None else _load("xdata")

    def row(self, cardid):
        return next((r for r in self.cardbase if lead_int(r.get("cardid")) == cardid), None)

    def levelup_row(self, rarity):
        return next((r for r in self.levelup if lead_int(r.get("rarity")) == rarity), None) or {}

    def top_level(self, cardtype):
        levels = [lead_int(r.get("level")) for r in self.cardbase if lead_int(r.get("cardtype")) == cardtype]
        return max(levels) if levels else 0

    def next_level(self, cardid):
        """The row of the same type, not awakened, one level above; None when the table has none."""
        row = self.row(cardid)
        if row is None:
            return None
        kind, level = lead_int(row.get("cardtype")), lead_int(row.get("level"))
        return next((r for r in self.cardbase if lead_int(r.get("cardtype")) == kind
                     and lead_int(r.get("awaken")) == 0 and lead_int(r.get("level")) == level + 1), None)

    def requirement(self, cardid, level):
        """The experience a card of that id's rarity needs to leave that level."""
        row = self.row(cardid) or {}
        return lead_int(self.levelup_row(lead_int(row.get("rarity"))).get("level%d" % level))

    def exp_value(self, card):
        """The experience a consumed card gives."""
        cardid = lead_int(card.get("cardid"))
        row = self.row(cardid) or {}
        if lead_int(row.get("groupid")) == 0:
            return sum(lead_int(x.get("expAdd")) for x in self.xdata if x.get("id") == cardid and "expAdd" in x)
        levels = self.levelup_row(lead_int(row.get("rarity")))
        level = lead_int(row.get("level"))
        return (lead_int(card.get("exp")) + sum(lead_int(levels.get("level%d" % i)) for i in range(1, level))
                + lead_int(levels.get("gain")))

    def coin_coeff(self, cardid):
        row = self.row(cardid) or {}
        coeff = self.levelup_row(lead_int(row.get("rarity"))).get("coincoeff")
        try:
            return float(coeff)
        except (TypeError, ValueError):
            return 0.0

    def climb(self, cardid, level, exp):
        """(card id, level, experience) after adding experience to a card below its top level."""
        cap = self.top_level(lead_int((self.row(cardid) or {}).get("cardtype")))
        need = self.requirement(cardid, level)
        if exp < need:
            return cardid, level, exp
        lvl = level + 1
        while True:
            nxt = self.next_level(cardid)
            if nxt is None:  # a gap in the table: the level reached counts as the top
                return cardid, lvl - 1, need
            cardid = lead_int(nxt.get("cardid"))
            if cap < lvl + 1:
                return cardid, lvl, need
            exp -= need
            need = self.requirement(cardid, lvl)
            if exp >= need:
                lvl += 1
                continue
            return cardid, lvl, exp


class UpgradeService:
    def __init__(self, players, tables=None):
        self.players = players
        self.tables = tables
        self.lock = threading.Lock()

    def _tables(self):
        if self.tables is None:
            self.tables = Tables()
        return self.tables

    def handle(self, uid, route, body):
        if route not in (UPGRADE, ALL_CARDS):
            return None
        if uid is None:
            return {"errcode": 1, "errmsg": "not entered"} if route == UPGRADE else None
        player = self.players.get_player(uid)
        if route == ALL_CARDS:
            if player.get("cardScenario") == "allcards-fails":
                return {"errcode": 1, "errmsg": "refused by the scenario"}
            return None
        with self.lock:
            answer = self.upgrade(player, body)
        save = getattr(self.players, "save", None)
        if save and "errcode" not in answer:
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
                if whole(v) is not None:
                    ids.add(whole(v))
        return ids

    def upgrade(self, player, body):
        """The upgrade (see the module text). Called under the lock."""
        def fail(code, reason):
            return {"errcode": code, "errmsg": reason}
        if player.get("cardScenario") == "upgrade-refused":
            return fail(0, "refused by the scenario")
        if not isinstance(body, dict):
            return fail(1, "no upgrade")
        tables = self._tables()
        cards = player.get("cards") or []
        owned = {}
        for c in cards:
            order = whole(c.get("cardorderid")) if isinstance(c, dict) else None
            if order is not None:
                owned.setdefault(order, c)
        target_id = whole(body.get("cardOid"))
        target = owned.get(target_id) if target_id is not None else None
        if target is None:
            return fail(2, "a target the player does not own")
        costs = body.get("costCardsOid")
        if not isinstance(costs, list) or not costs or len(costs) > MAX_COSTS:
            return fail(3, "costCardsOid is a list of 1 to %d ids" % MAX_COSTS)
        in_decks = self._deck_ids(player)
        orders, exp_add = [], 0
        for v in costs:
            order = whole(v)
            if order is None or order not in owned or order in orders or order == target_id:
                return fail(4, "a cost the player does not own, one twice, or the target")
            card = owned[order]
            cardid = lead_int(card.get("cardid"))
            row = tables.row(cardid) or {}
            if (order in in_decks or card.get("vipcard") or cardid // 10 == HERO_TYPE
                    or lead_int(row.get("cardtype")) == HERO_TYPE):
                return fail(5, "a cost that cannot be consumed")
            exp_add += tables.exp_value(card)
            orders.append(order)
        target_card = lead_int(target.get("cardid"))
        target_row = tables.row(target_card)
        if target_row is None:
            return fail(6, "a target of an unknown card")
        level = lead_int(target.get("level")) or lead_int(target_row.get("level"))
        if level >= tables.top_level(lead_int(target_row.get("cardtype"))):
            return fail(7, "the target is at its top level")
        cost = int(exp_add * tables.coin_coeff(target_card))
        coin = whole(player.get("coin"))
        coin = 5000 if coin is None else coin
        if coin < cost:
            return fail(8, "not enough coins")
        new_id, new_level, new_exp = tables.climb(target_card, level, lead_int(target.get("exp")) + exp_add)
        new_row = tables.row(new_id) or {}
        keep_card_order_top(player)
        player["cards"] = [c for c in cards if not (isinstance(c, dict) and whole(c.get("cardorderid")) in orders)]
        player["coin"] = coin - cost
        target.update({"cardid": new_id, "level": new_level, "exp": new_exp})
        for key in ("leadership", "power", "rarity", "groupid", "elementalid", "awaken"):
            if key in new_row:
                target[key] = new_row[key]
        return {"cardIdNew": new_id, "expNew": new_exp, "cardLevelNew": new_level,
                "__push": [{"route": ACCOUNT_PUSH, "body": {"accountInfo": {"coin": player["coin"]}}}]}


def workshop_cards(uid):
    """The workshop players' cards (order ids 900 to 914) and decks (900 and 901 in the default deck)."""
    def card(order, cardid, level, rarity, groupid=1, exp=0, **extra):
        c = {"uid": int(uid), "cardorderid": order, "cardid": cardid, "exp": exp, "level": level,
             "groupid": groupid, "elementalid": 1 + order % 3, "rarity": rarity, "leadership": 3 + level,
             "power": 100 * level + order % 100, "awaken": 0, "vipcard": 0, "bossCard": 0}
        c.update(extra)
        return c
    cards = [
        {"uid": int(uid), "cardorderid": 899, "cardid": 1011, "exp": 0, "level": 1, "cardmaxlevel": 3,
         "groupid": 1, "elementalid": 1, "rarity": 3, "leadership": 6, "power": 300, "awaken": 0, "vipcard": 0},
        card(900, 10091, 1, 4, 2),          # in the deck
        card(901, 10022, 2, 2, 2),          # in the deck
        card(902, 10011, 1, 1), card(903, 10011, 1, 1),
        card(904, 10021, 1, 2, 2), card(905, 10021, 1, 2, 2),
        card(906, 10031, 1, 3, 3), card(907, 10031, 1, 3, 3),
        card(908, 10012, 2, 1, exp=20),     # levelled, with experience
        card(909, 10041, 1, 4, 4),          # rarity 4
        card(910, 10051, 1, 5),             # rarity 5
        card(911, 10081, 1, 3, 4, vipcard=1),
        card(912, 10063, 3, 1, 2),          # top level, no awakened row of its type
        card(913, 10101, 1, 4),             # a type of five levels
        card(914, 10061, 1, 1, 2),
    ]
    decks = [{"uid": int(uid), "deckid": 1, "isdefault": 1, "deckcontent": [900, 901]},
             {"uid": int(uid), "deckid": 2, "isdefault": 0, "deckcontent": []},
             {"uid": int(uid), "deckid": 3, "isdefault": 0, "deckcontent": []},
             {"uid": int(uid), "deckid": 4, "isdefault": 0, "deckcontent": []}]
    return cards, decks


def seed_workshop_players():
    def player(uid, device, coin, upgrade_step):
        cards, decks = workshop_cards(uid)
        return {"uid": uid, "keys": ["mobile:" + device], "tokens": [],
                "role": {"nickname": device, "gender": 0, "signature": "", "code": ""},
                "guides": {"first_in": 1, "guide0": 1, "guide_ladder_fight": 1, "guide_arena_fight": 1,
                           "guide_fragment": 1, "gcard_deck_edit": 3, "guide5": 2, "guide6": 1,
                           "gudie_card_up_unlock": 1, "gcard_upgrade": upgrade_step},
                "cards": cards, "cardcap": 200, "decks": decks, "viplevel": 0, "level": 15, "coin": coin,
                "home": {"level": 20}}
    def tutorial_card(uid):
        # The card the upgrade tutorial points at and feeds, which every new role is given.
        return {"uid": int(uid), "cardorderid": 915, "cardid": 2001, "exp": 0, "level": 1, "groupid": 1,
                "elementalid": 1, "rarity": 1, "leadership": 1, "power": 100, "awaken": 0, "vipcard": 0,
                "bossCard": 0}
    # "workshop-tutorial": the upgrade tutorial not begun, with its card 2001.
    tutorial = player("2512", "workshop-tutorial", 50000, 0)
    tutorial["cards"].append(tutorial_card("2512"))
    # "upgrade-first": as a new player stands when chapter 1 has opened the card button and the card
    # upgrade: the deck overview's upgrade guide not begun, and the tutorial's card 2001 owned.
    first = player("2514", "upgrade-first", 50000, 0)
    first["guides"]["guide_card"] = 1
    first["cards"].append(tutorial_card("2514"))
    return {"2511": player("2511", "workshop", 50000, 2),
            "2512": tutorial,
            "2513": player("2513", "workshop-poor", 5, 2),
            "2514": first}


def seed_awaken_players():
    """"awaken" (2701): top-level cards of a rarity-4 and a rarity-5 type with awakened forms, each with cost
    cards of its race and rarity outside the decks (order ids 950 to 955), and coins for both awakenings."""
    def card(order, cardid, level, rarity):
        return {"uid": 2701, "cardorderid": order, "cardid": cardid, "exp": 0, "level": level, "groupid": 1,
                "elementalid": 2, "rarity": rarity, "leadership": 3 + level, "power": 100 * level, "awaken": 0,
                "vipcard": 0, "bossCard": 0}
    cards = [card(950, 10105, 5, 4), card(951, 10101, 1, 4), card(952, 10101, 1, 4),
             card(953, 10175, 5, 5), card(954, 10171, 1, 5), card(955, 10011, 1, 1)]
    decks = [{"uid": 2701, "deckid": 1, "isdefault": 1, "deckcontent": [955]},
             {"uid": 2701, "deckid": 2, "isdefault": 0, "deckcontent": []},
             {"uid": 2701, "deckid": 3, "isdefault": 0, "deckcontent": []},
             {"uid": 2701, "deckid": 4, "isdefault": 0, "deckcontent": []}]
    return {"2701": {"uid": "2701", "keys": ["mobile:awaken"], "tokens": [],
                     "role": {"nickname": "awaken", "gender": 0, "signature": "", "code": ""},
                     "guides": {"first_in": 1, "guide0": 1, "guide_ladder_fight": 1, "guide_arena_fight": 1,
                                "guide_fragment": 1, "gcard_deck_edit": 3, "guide5": 2, "guide6": 1,
                                "gudie_card_up_unlock": 1, "gcard_upgrade": 2},
                     "cards": cards, "cardcap": 200, "decks": decks, "viplevel": 0, "level": 15, "coin": 20000,
                     "home": {"level": 20}}}
