"""The handbook route, answered from the player record, and the seeded collector.

Session route (answered when no script answers it; the player is the one whose token the connection
entered with):
  main.handbookHandler.getUserHandbook  {"errcode": 0, "cards": JSON text of {card type (text): [card
                                        ids]}}: every card id the player ever owned (the record's
                                        "handbook" list when it keeps one, else the ids of its "cards"),
                                        grouped by card type (id // 10), in the order met; {"errcode": 1,
                                        "errmsg"} before the entry

Scenario files: "handbook-error.json" (errcode 500 with errmsg) and "handbook-bad-cards.json" (a "cards"
text that is no JSON) script the route's reply.

The seeded player "collector" (uid "2009", device "collector") has a role, every guide done, level 20,
and once owned half the handbook's sample card types (1001, 1003 awakened, 1005, 1007, 1010 at level 3,
1012 at its top level, 1014) and the hero card 1011; it keeps those cards.
"""

import json

ROUTES = ("main.handbookHandler.getUserHandbook",)
COLLECTOR_IDS = (1011, 10011, 10033, 10051, 10071, 10103, 10125, 10141)
DONE = ("first_in", "guide0", "guide1", "guide2", "guide3", "guide4", "guide5", "guide_prelude_7_0",
        "guide_home_fight_btn", "guide_home_hero_btn", "guide_home_frag_btn", "guide_home_shop_btn", "gudie_shop",
        "gcard_deck_edit", "gcard_upgrade", "gudie_card_up_unlock")


def collector_cards(uid):
    cards = []
    for order, cardid in enumerate(COLLECTOR_IDS, start=300):
        cards.append({"uid": int(uid), "cardorderid": order, "cardid": cardid, "exp": 10, "level": cardid % 10,
                      "awaken": 1 if cardid == 10033 else 0})
    return cards


def seed_handbook_players():
    """The record of the seeded collector (uid -> record)."""
    return {
        "2009": {"uid": "2009", "keys": ["mobile:collector"], "tokens": [],
                 "role": {"nickname": "收藏家", "gender": 0, "signature": "", "code": ""},
                 "guides": {name: 9 for name in DONE}, "cards": collector_cards("2009"), "cardcap": 200,
                 "home": {"level": 20}, "level": 20},
    }


def handbook_reply(record):
    ids = record.get("handbook")
    if not isinstance(ids, list):
        ids = [c.get("cardid") for c in record.get("cards") or [] if isinstance(c, dict)]
    groups = {}
    for cardid in ids:
        if isinstance(cardid, bool) or not isinstance(cardid, int):
            continue
        owned = groups.setdefault(str(cardid // 10), [])
        if cardid not in owned:
            owned.append(cardid)
    return {"errcode": 0, "cards": json.dumps(groups)}


class HandbookService:
    def __init__(self, players):
        # players: get_player(uid) -> the record (player_store.PlayerStore or guide_service.MemoryPlayers).
        self.players = players

    def handle(self, uid, route, body):
        if route not in ROUTES:
            return None
        if uid is None:
            return {"errcode": 1, "errmsg": "not entered"}
        return handbook_reply(self.players.get_player(uid))
