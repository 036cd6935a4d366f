"""Owned cards and decks kept per player, for the session side's card and deck routes.

A player record may keep "cards" (server card objects), "cardcap" (the card-library capacity) and
"decks" (server deck objects). The seeded player "2001" keeps the sample collection (player_store.py:
most cards with "awaken", two without, one of an id the card table lacks, the hero 1011 with its skill,
race and pictures, a two-race card, "deckRowId" on the deck cards) and cardcap 200; its four decks name
those ids (deck 2 as JSON text, with an id it does not own and one id twice). Other players keep none.

Session routes (answered when no script answers them; the player is the one whose token the connection
entered with):
  main.cardHandler.getAllCards  {"cardcap", "allcards"} (no errcode); {"errcode": 1, "errmsg"} before
                                the entry
  main.deckHandler.getAllDecks  {"alldecks"} for a player who keeps decks; others get the road reply
  main.deckHandler.setDeck      {"deckid", "deckcontent"}: checked again whatever the client checked: a
                                deck id 1 to 4, at most 64 ids, each a card order id the player owns, no
                                id twice, no two cards of one card type (card id // 10), and the levels'
                                sum less the VIP allowance ("cost_vipN" of the vip table, the player's
                                "viplevel") within the cost of the player's "level" (playerLevelup table);
                                else {"status": "fail", "reason"}. Stores the deck (a new slot is made
                                when the player kept none) and answers {"status": "ok", "alldecks"}.

  main.deckHandler.setDefaultDeck {"defaultDeckid"}: a deck id 1 to 4 whose deck the player keeps with at
                                least one card; {"status": "update ok"} when the default changes (the
                                chosen deck becomes the only default), {"status": "ok"} when it already
                                was; else {"status": "fail", "reason"}
  main.cardHandler.sellUserCards {"sellCards"}: at most 500 ids, each owned once, none the hero (card type
                                101), a card of a deck or a VIP card; the coin by rarity (500, 1000,
                                1500, 3000, 5000) is added to the player's "coin" (5000 at first); answers
                                {"status": "ok"}, then the account push "onRemoteUserAccountChanged"
                                {"accountInfo": {"coin"}}; else {"status": "fail", "reason"}
  main.cardHandler.enhanceCardCapacity {}: with at least 100 of the player's "diamond" (100 at first) and a
                                capacity below 500: capacity + 50, diamonds - 100, {"cap"} (no errcode),
                                then the account push {"accountInfo": {"diamond"}}; else {"errcode": 1,
                                "errmsg"}
A player's "cardScenario" changes these: "default-refused" ({"status": "fail"} to every default choice),
"sell-refused" ({"status": "fail"} to every sale), "enhance-errcode-zero" (the expansion's success reply
carries "errcode": 0).

Control (HTTP side, JSON bodies):
  GET  /__cards?uid=U   {"cardcap", "count"}
  POST /__cards {"uid", "scenario", "count", "cardcap", "push"}, each optional but the uid:
                        scenario "over-capacity": cardcap 150 and 160 cards; count N: the cards cut to N,
                        or filled up with level-1 cards of new order ids; cardcap C: the capacity (a
                        number); push true: "onUserCardOverMaxNumber" {} to the player's open connections
A scenario file's "cards" object is applied at start as a POST /__cards body.

Seeded deck players (player_store.py): "deck-veteran" (uid 2002: VIP 2, level 15, the deck guide done,
20 cards, default deck 2 of eight), "deck-tutorial" (uid 2003: the deck guide at step 1, card 50111,
one card in the default deck 1) and "deck-tutorial-copy" (uid 2437: the deck guide at step 1, no 50111,
the default deck's 10021 and a second copy of it listed first).
"""

import json
import os
import threading
import urllib.parse

from values import keep_card_order_top, whole

ROUTES = ("main.cardHandler.getAllCards", "main.deckHandler.getAllDecks", "main.deckHandler.setDeck",
          "main.deckHandler.setDefaultDeck", "main.cardHandler.sellUserCards", "main.cardHandler.enhanceCardCapacity")
SET_DECK = "main.deckHandler.setDeck"
SET_DEFAULT = "main.deckHandler.setDefaultDeck"
SELL = "main.cardHandler.sellUserCards"
ENHANCE = "main.cardHandler.enhanceCardCapacity"
ACCOUNT_PUSH = "onRemoteUserAccountChanged"
SELL_PRICE = {1: 500, 2: 1000, 3: 1500, 4: 3000, 5: 5000}
MAX_CAP = 500
MAX_SELL_IDS = 500
MAX_DECK_IDS = 64
TABLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "json")
_tables = {}


def _table(name):
    """A content table (content/json/NAME.json), read once."""
    if name not in _tables:
        with open(os.path.join(TABLES, name + ".json"), encoding="utf-8") as f:
            _tables[name] = json.load(f)
    return _tables[name]


def _card_level(card):
    level = whole(card.get("level"))
    if level is not None:
        return level
    for row in _table("cardbase"):
        if row.get("cardid") == card.get("cardid"):
            return whole(row.get("level")) or 0
    return 0


def _allowance(viplevel):
    if not viplevel:
        return 0
    for row in _table("vip"):
        if row.get("id") == "cost_vip%d" % viplevel:
            return whole(row.get("value")) or 0
    return 0


def _cost(level):
    for row in _table("playerLevelup"):
        if row.get("level") == level:
            return whole(row.get("cost")) or 0
    return 99
PUSH = "onUserCardOverMaxNumber"
DEFAULT_CAP = 200
SCENARIOS = {"over-capacity": {"cardcap": 150, "count": 160}, "default-refused": {"cardScenario": "default-refused"},
             "sell-refused": {"cardScenario": "sell-refused"}, "enhance-errcode-zero": {"cardScenario": "enhance-errcode-zero"}}
FILLER_IDS = (10011, 10021, 10031, 10041, 10051, 10061, 10071, 10081, 10091)


def sample_cards(uid):
    """The seeded collection: order ids 100 to 112."""
    def card(order, cardid, level, groupid, elementalid, rarity, leadership, power, **extra):
        c = {"uid": int(uid), "cardorderid": order, "cardid": cardid, "exp": 0, "level": level,
             "groupid": groupid, "elementalid": elementalid, "rarity": rarity, "leadership": leadership,
             "power": power, "awaken": 0, "vipcard": 0, "bossCard": 0}
        c.update(extra)
        return c
    cards = [
        {"uid": int(uid), "cardorderid": 100, "cardid": 1011, "exp": 40, "level": 5, "cardmaxlevel": 30,
         "groupid": 2, "elementalid": 1, "rarity": 3, "leadership": 6, "power": 300, "skilleffecttype": 1,
         "skillcond_1": 1, "skillcond_2": 0, "skilleffectvalue_1": 10, "skilleffectvalue_2": 2,
         "originpic": "card_1011.png", "thumbnail": "card_thumb_1011.png", "headpic": "card_head_101.png",
         "deckRowId": 0},
        card(101, 10012, 2, 1, 2, 1, 4, 201, deckRowId=0),
        card(102, 10022, 2, 2, 3, 2, 4, 202, deckRowId=0),
        card(103, 10033, 3, 3, 1, 3, 5, 303, groupid2=4, awaken=1, deckRowId=0),
        card(104, 10043, 3, 4, 2, 4, 5, 304, deckRowId=1),
        card(105, 10052, 2, 1, 3, 5, 4, 205, deckRowId=1),
        card(106, 10061, 1, 2, 1, 1, 3, 106, deckRowId=3),
        card(107, 10071, 1, 3, 2, 2, 3, 107),
        card(108, 10082, 2, 4, 3, 3, 4, 208, vipcard=1),
        card(109, 10093, 3, 2, 1, 4, 5, 309, awaken=1),
        {"uid": int(uid), "cardorderid": 110, "cardid": 10031, "exp": 0},
        {"uid": int(uid), "cardorderid": 111, "cardid": 10042, "exp": 5},
        {"uid": int(uid), "cardorderid": 112, "cardid": 99991, "exp": 0},
    ]
    return cards


def sample_decks(uid):
    return [
        {"uid": int(uid), "deckid": 1, "isdefault": 1, "deckcontent": [100, 101, 102, 103]},
        {"uid": int(uid), "deckid": 2, "isdefault": 0, "deckcontent": "[104, 105, 999, 104]"},
        {"uid": int(uid), "deckid": 3, "isdefault": 0, "deckcontent": []},
        {"uid": int(uid), "deckid": 4, "isdefault": 0, "deckcontent": [106]},
    ]


class CardService:
    def __init__(self, players, session_state=None):
        self.players = players
        self.session_state = session_state
        self.lock = threading.Lock()

    def handle(self, uid, route, body):
        """The reply to a card or deck route, or None when the route is not one of them (or, for the
        decks, when the player keeps none)."""
        if route not in ROUTES:
            return None
        if uid is None:
            return {"errcode": 1, "errmsg": "not entered"}
        player = self.players.get_player(uid)
        if route == SET_DECK:
            with self.lock:
                answer = self.set_deck(player, body)
            save = getattr(self.players, "save", None)
            if save and answer.get("status") == "ok":
                save()
            return answer
        if route in (SET_DEFAULT, SELL, ENHANCE):
            with self.lock:
                answer = {SET_DEFAULT: self.set_default, SELL: self.sell, ENHANCE: self.enhance}[route](player, body)
            save = getattr(self.players, "save", None)
            if save:
                save()
            return answer
        with self.lock:
            if route == "main.deckHandler.getAllDecks":
                decks = player.get("decks")
                return {"alldecks": json.loads(json.dumps(decks))} if isinstance(decks, list) else None
            return {"cardcap": player.get("cardcap", DEFAULT_CAP),
                    "allcards": json.loads(json.dumps(player.get("cards") or []))}

    @staticmethod
    def set_deck(player, body):
        """Checks and stores a deck; the reply (see the module text). Called under the lock."""
        def fail(reason):
            return {"status": "fail", "reason": reason}
        if not isinstance(body, dict):
            return fail("no deck")
        deckid = whole(body.get("deckid"))
        if deckid is None or not 1 <= deckid <= 4:
            return fail("no such deck slot")
        content = body.get("deckcontent")
        if not isinstance(content, list) or len(content) > MAX_DECK_IDS:
            return fail("deckcontent is a list of at most %d ids" % MAX_DECK_IDS)
        owned = {}
        for c in player.get("cards") or []:
            order = whole(c.get("cardorderid")) if isinstance(c, dict) else None
            if order is not None:
                owned.setdefault(order, c)
        ids, types, levels = [], set(), 0
        for v in content:
            order = whole(v)
            if order is None or order not in owned:
                return fail("a card the player does not own")
            if order in ids:
                return fail("a card twice")
            card = owned[order]
            cardtype = (whole(card.get("cardid")) or 0) // 10
            if cardtype in types:
                return fail("two cards of one type")
            types.add(cardtype)
            levels += _card_level(card)
            ids.append(order)
        viplevel = whole(player.get("viplevel")) or 0
        if levels - _allowance(viplevel) > _cost(whole(player.get("level")) or 1):
            return fail("over the cost")
        decks = player.setdefault("decks", [])
        for deck in decks:
            if whole(deck.get("deckid")) == deckid:
                deck["deckcontent"] = ids
                break
        else:
            decks.append({"uid": player.get("uid"), "deckid": deckid, "isdefault": 0, "deckcontent": ids})
            decks.sort(key=lambda d: whole(d.get("deckid")) or 0)
        return {"status": "ok", "alldecks": json.loads(json.dumps(decks))}

    @staticmethod
    def set_default(player, body):
        """The default-deck choice (see the module text). Called under the lock."""
        if player.get("cardScenario") == "default-refused":
            return {"status": "fail", "reason": "refused by the scenario"}
        deckid = whole(body.get("defaultDeckid")) if isinstance(body, dict) else None
        if deckid is None or not 1 <= deckid <= 4:
            return {"status": "fail", "reason": "no such deck slot"}
        decks = player.get("decks") or []
        chosen = next((d for d in decks if whole(d.get("deckid")) == deckid), None)
        content = chosen.get("deckcontent") if chosen else None
        if isinstance(content, str):
            try:
                content = json.loads(content)
            except ValueError:
                content = None
        if not isinstance(content, list) or not content:
            return {"status": "fail", "reason": "an empty deck"}
        changed = not chosen.get("isdefault")
        for d in decks:
            d["isdefault"] = 1 if d is chosen else 0
        return {"status": "update ok" if changed else "ok"}

    @staticmethod
    def _deck_ids(player):
        ids = set()
        for d in player.get("decks") or []:
            content = d.get("deckcontent")
            if isinstance(content, str):
                try:
                    content = json.loads(content)
                except ValueError:
                    content = []
            for v in content if isinstance(content, list) else []:
                if whole(v) is not None:
                    ids.add(whole(v))
        return ids

    def sell(self, player, body):
        """The sale (see the module text). Called under the lock."""
        def fail(reason):
            return {"status": "fail", "reason": reason}
        if player.get("cardScenario") == "sell-refused":
            return fail("refused by the scenario")
        ids = body.get("sellCards") if isinstance(body, dict) else None
        if not isinstance(ids, list) or not ids or len(ids) > MAX_SELL_IDS:
            return fail("sellCards is a list of 1 to %d ids" % MAX_SELL_IDS)
        cards = player.get("cards") or []
        owned = {}
        for c in cards:
            order = whole(c.get("cardorderid")) if isinstance(c, dict) else None
            if order is not None:
                owned.setdefault(order, c)
        in_decks = self._deck_ids(player)
        orders, coin = [], 0
        for v in ids:
            order = whole(v)
            if order is None or order not in owned or order in orders:
                return fail("a card the player does not own, or one twice")
            card = owned[order]
            if (whole(card.get("cardid")) or 0) // 10 == 101 or order in in_decks or card.get("vipcard"):
                return fail("a card that cannot be sold")
            coin += SELL_PRICE.get(whole(card.get("rarity")) or 0, 0)
            orders.append(order)
        keep_card_order_top(player)
        player["cards"] = [c for c in cards if not (isinstance(c, dict) and whole(c.get("cardorderid")) in orders)]
        player["coin"] = (whole(player.get("coin")) if whole(player.get("coin")) is not None else 5000) + coin
        return {"status": "ok", "__push": [{"route": ACCOUNT_PUSH, "body": {"accountInfo": {"coin": player["coin"]}}}]}

    @staticmethod
    def enhance(player, _body):
        """The capacity expansion (see the module text). Called under the lock."""
        diamond = whole(player.get("diamond"))
        diamond = 100 if diamond is None else diamond
        cap = whole(player.get("cardcap"))
        cap = DEFAULT_CAP if cap is None else cap
        if diamond < 100:
            return {"errcode": 1, "errmsg": "晶钻不足"}
        if cap >= MAX_CAP:
            return {"errcode": 2, "errmsg": "牌库容量已达上限"}
        player["diamond"] = diamond - 100
        player["cardcap"] = cap + 50
        reply = {"cap": player["cardcap"],
                 "__push": [{"route": ACCOUNT_PUSH, "body": {"accountInfo": {"diamond": player["diamond"]}}}]}
        if player.get("cardScenario") == "enhance-errcode-zero":
            reply["errcode"] = 0
        return reply

    def apply(self, body):
        """Applies a control body (see the module text); answers (status, value)."""
        if not isinstance(body, dict) or body.get("uid") is None:
            return 400, {"error": "{uid, ...} needed"}
        settings = {}
        if body.get("scenario") is not None:
            if body["scenario"] not in SCENARIOS:
                return 400, {"error": "no such card scenario: %r" % body["scenario"]}
            settings.update(SCENARIOS[body["scenario"]])
        for key in ("count", "cardcap", "cardScenario"):
            if key in body:
                settings[key] = body[key]
        count = settings.get("count")
        if count is not None and (not isinstance(count, int) or isinstance(count, bool) or not 0 <= count <= 10000):
            return 400, {"error": "count is a whole number from 0 to 10000"}
        cap = settings.get("cardcap")
        if "cardcap" in settings and (isinstance(cap, bool) or not isinstance(cap, (int, float))):
            return 400, {"error": "cardcap is a number"}
        uid = str(body["uid"])
        player = self.players.get_player(uid)
        with self.lock:
            cards = player.setdefault("cards", [])
            if count is not None:
                del cards[count:]
                next_id = max([c.get("cardorderid", 0) for c in cards] + [1000]) + 1
                while len(cards) < count:
                    cards.append({"uid": int(uid) if uid.isdigit() else uid, "cardorderid": next_id,
                                  "cardid": FILLER_IDS[next_id % len(FILLER_IDS)], "exp": 0, "level": 1,
                                  "groupid": 1, "elementalid": 1, "rarity": 1, "leadership": 3, "power": 100,
                                  "awaken": 0})
                    next_id += 1
            if "cardcap" in settings:
                player["cardcap"] = cap
            if "cardScenario" in settings:
                player["cardScenario"] = settings["cardScenario"]
            answer = {"cardcap": player.get("cardcap", DEFAULT_CAP), "count": len(cards)}
        save = getattr(self.players, "save", None)
        if save:
            save()
        if body.get("push") and self.session_state is not None:
            sent = 0
            for c in self.session_state.open_connections():
                if c.uid == uid:
                    c.push(PUSH, {})
                    sent += 1
            answer["pushed"] = sent
        return 200, answer

    def control(self, method, url, raw):
        """Answers (status, value) for /__cards, or None when the path is another."""
        if url.path != "/__cards":
            return None
        if method == "GET":
            uid = urllib.parse.parse_qs(url.query).get("uid", [None])[0]
            if uid is None:
                return 400, {"error": "uid needed"}
            player = self.players.get_player(uid)
            with self.lock:
                return 200, {"cardcap": player.get("cardcap", DEFAULT_CAP), "count": len(player.get("cards") or [])}
        if method != "POST":
            return 404, {"error": "no such control route: " + url.path}
        try:
            body = json.loads(raw.decode("utf-8")) if raw else None
        except ValueError:
            return 400, {"error": "a JSON body needed"}
        return self.apply(body)


def deck_player_cards(uid, specs):
    """Card records of a seeded deck player: specs are (order id, card id, level, rarity)."""
    return [{"uid": int(uid), "cardorderid": order, "cardid": cardid, "exp": 0, "level": level,
             "groupid": 1 + order % 4, "elementalid": 1 + order % 3, "rarity": rarity, "leadership": 3 + level,
             "power": 100 * level + order % 100, "awaken": 0, "vipcard": 0, "bossCard": 0}
            for order, cardid, level, rarity in specs]


def deck_veteran(uid):
    """20 cards: default deck 2 holds eight of types 1001 to 1008 at level 2; the others include a
    level-3 rarity-5 card of type 1009 and card 50111 (rarity 5)."""
    deck2 = [(300 + i, 10001 + 10 * i, 2, 1 + i % 4) for i in range(1, 9)]
    others = [(310, 10093, 3, 5), (311, 50111, 1, 5), (312, 5011, 1, 2), (313, 10012, 2, 2),
              (314, 10022, 2, 3), (315, 10032, 2, 4), (316, 10042, 2, 1), (317, 10052, 2, 2),
              (318, 10062, 2, 3), (319, 10072, 2, 4), (320, 10082, 2, 1), (321, 10092, 2, 2)]
    cards = deck_player_cards(uid, deck2 + others)
    decks = [{"uid": int(uid), "deckid": 1, "isdefault": 0, "deckcontent": [310, 311]},
             {"uid": int(uid), "deckid": 2, "isdefault": 1, "deckcontent": [o for o, _, _, _ in deck2]},
             {"uid": int(uid), "deckid": 3, "isdefault": 0, "deckcontent": []},
             {"uid": int(uid), "deckid": 4, "isdefault": 0, "deckcontent": []}]
    return cards, decks


def deck_tutorial_copy(uid):
    """As a new player may stand at the deck guide: a second copy of the deck's 10021 (a chest card), listed
    first, and no card 50111; the default deck 1 holds the first copy."""
    cards = deck_player_cards(uid, [(410, 10021, 1, 2), (411, 10011, 1, 1), (412, 10031, 1, 3), (413, 10021, 1, 2)])
    decks = [{"uid": int(uid), "deckid": 1, "isdefault": 1, "deckcontent": [410]},
             {"uid": int(uid), "deckid": 2, "isdefault": 0, "deckcontent": []},
             {"uid": int(uid), "deckid": 3, "isdefault": 0, "deckcontent": []},
             {"uid": int(uid), "deckid": 4, "isdefault": 0, "deckcontent": []}]
    return cards, decks


def deck_tutorial(uid):
    """Four cards, card 50111 among them; the default deck 1 holds one."""
    cards = deck_player_cards(uid, [(400, 10011, 1, 1), (401, 10021, 1, 2), (402, 50111, 1, 5),
                                    (403, 10031, 1, 3)])
    decks = [{"uid": int(uid), "deckid": 1, "isdefault": 1, "deckcontent": [400]},
             {"uid": int(uid), "deckid": 2, "isdefault": 0, "deckcontent": []},
             {"uid": int(uid), "deckid": 3, "isdefault": 0, "deckcontent": []},
             {"uid": int(uid), "deckid": 4, "isdefault": 0, "deckcontent": []}]
    return cards, decks


def library_over(uid):
    """205 cards (order ids 500 to 704): the hero 1011 (500), a VIP card (501), decks 1 to 3 of eight
    (502 to 525, default deck 1), rarities 1 to 5 in turn, a level-2 common (526); the rest level 1."""
    specs = [(500 + i, (10001 + 10 * (i % 9)) if i % 7 else 50111, 2 if i == 26 else 1, 1 if i == 26 else 1 + i % 5)
             for i in range(1, 205)]
    cards = [{"uid": int(uid), "cardorderid": 500, "cardid": 1011, "exp": 0, "level": 5, "cardmaxlevel": 30,
              "groupid": 2, "elementalid": 1, "rarity": 3, "leadership": 6, "power": 300}]
    cards += deck_player_cards(uid, specs)
    cards[1]["vipcard"] = 1
    decks = [{"uid": int(uid), "deckid": d, "isdefault": 1 if d == 1 else 0,
              "deckcontent": list(range(502 + 8 * (d - 1), 510 + 8 * (d - 1)))} for d in (1, 2, 3)]
    decks.append({"uid": int(uid), "deckid": 4, "isdefault": 0, "deckcontent": []})
    return cards, decks


def deck_guides(uid):
    """Three cards, card 50111 among them; the default deck 1 holds two."""
    cards = deck_player_cards(uid, [(800, 10011, 1, 1), (801, 50111, 1, 5), (802, 10021, 1, 2)])
    decks = [{"uid": int(uid), "deckid": 1, "isdefault": 1, "deckcontent": [800, 802]},
             {"uid": int(uid), "deckid": 2, "isdefault": 0, "deckcontent": []},
             {"uid": int(uid), "deckid": 3, "isdefault": 0, "deckcontent": []},
             {"uid": int(uid), "deckid": 4, "isdefault": 0, "deckcontent": []}]
    return cards, decks
