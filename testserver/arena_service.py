"""The arena draft's routes, on the player's "arena" entry (the one the hall's arena routes keep).

The entry's keys used here: "state" (-3 while picks remain, -2 once twelve are made), "type" (0 coins,
else elite), "pt" (the run's number, which seeds its offers), "drawlist" (JSON text of the picked ids)
and "offer" (the three ids dealt in the current round, until one of them is picked).

Session routes (the player is the one whose token the connection entered with; a failure is a reply with
"errcode"):
  main.arenaHandler.queryCardList, queryCardListElite
        in state -3: {"cardlist": the round's three ids, "progress": the picks made, "drawList": the picked
        ids}; the round's offer stays the same until a pick of it is accepted; in another state
        {"errcode": 1, "errmsg"}
  main.arenaHandler.draw {"cardid"}
        one of the current round's three ids, in state -3: the id joins the picks, the round ends (a second
        pick of it is refused) and after the twelfth pick the state is -2: {"status": 200}; anything
        else {"status": 500}

Offers are seeded per run: the run's number picks where the fixed list of sets starts; some sets hold
rarities 5 and 4.

Seeded players: "arena-drafting" (uid 2791, state -3, five picks: two cards of race 3 and three of race 1)
and "arena-drafted" (uid 2792, twelve picks, state -2); both have every home and hall guide done.
"""

import copy
import json
import threading

QUERY = "main.arenaHandler.queryCardList"
QUERY_ELITE = "main.arenaHandler.queryCardListElite"
DRAW = "main.arenaHandler.draw"
ROUTES = (QUERY, QUERY_ELITE, DRAW)
MAX_PICKS = 12
# The sets dealt in turn (rarities in the sample card table): 3, 4, 2; 5, 5, 5; then plainer sets.
OFFERS = [[10031, 10041, 10071], [10051, 10052, 10053], [10032, 10072, 10012], [10101, 10121, 10131],
          [10033, 10073, 10013], [10122, 10132, 10152], [10042, 10081, 10061], [10123, 10133, 10153],
          [10102, 10124, 10062], [10082, 10022, 10011], [10125, 10103, 10143], [10083, 10021, 10163]]
DRAFTING_PICKS = [10031, 10032, 10011, 10012, 10013]
DRAFTED_PICKS = [10031, 10032, 10033, 10071, 10072, 10011, 10012, 10013, 10121, 10122, 10101, 10102]


def _picks(arena):
    """The picked ids of the entry (its JSON text read with a bound); [] for anything unreadable."""
    raw = arena.get("drawlist")
    if isinstance(raw, list):
        ids = raw
    elif isinstance(raw, str) and len(raw) <= 4096:
        try:
            ids = json.loads(raw)
        except ValueError:
            return []
    else:
        return []
    if not isinstance(ids, list):
        return []
    return [i for i in ids[:MAX_PICKS] if isinstance(i, int) and not isinstance(i, bool)]


def _card_id(v):
    """A card id as sent: a whole non-negative number (not a Boolean); None for anything else."""
    if isinstance(v, bool) or not isinstance(v, (int, float)):
        return None
    if v != v or v < 0 or v != int(v):
        return None
    return int(v)


def seed_arena_players():
    """The records of the seeded arena players (uid -> record)."""
    from hall_service import seed_pvp_players
    done = copy.deepcopy(seed_pvp_players()["2441"]["guides"])

    def player(uid, key, nickname, arena):
        return {"uid": uid, "keys": ["mobile:" + key], "tokens": [],
                "role": {"nickname": nickname, "gender": 0, "signature": "", "code": ""},
                "guides": copy.deepcopy(done), "home": {"level": 30}, "level": 30, "coin": 1500, "diamond": 40,
                "arena": dict({"pt": 1, "px": 5, "score": 80, "monthwin": 3, "win": 0, "lose": 0, "type": 0},
                              **arena)}

    return {
        "2791": player("2791", "arena-drafting", "选牌中", {"state": -3, "drawlist": json.dumps(DRAFTING_PICKS)}),
        "2792": player("2792", "arena-drafted", "选牌完毕", {"state": -2, "drawlist": json.dumps(DRAFTED_PICKS)}),
    }


class ArenaService:
    def __init__(self, players):
        self.players = players
        self.lock = threading.Lock()

    def _changed(self):
        if hasattr(self.players, "save"):
            self.players.save()

    def _offer(self, arena, picks):
        offer = arena.get("offer")
        if isinstance(offer, list) and len(offer) == 3:
            return offer
        run = arena.get("pt", 0)
        run = run if isinstance(run, int) and not isinstance(run, bool) else 0
        offer = list(OFFERS[(run + len(picks)) % len(OFFERS)])
        arena["offer"] = offer
        self._changed()
        return offer

    def handle(self, uid, route, body):
        if route not in ROUTES:
            return None
        if uid is None:
            return {"errcode": 1, "errmsg": "not entered"}
        with self.lock:
            arena = self.players.get_player(uid).setdefault("arena", {"state": 0, "pt": 0, "px": 5})
            picks = _picks(arena)
            if route in (QUERY, QUERY_ELITE):
                if arena.get("state") != -3:
                    return {"errcode": 1, "errmsg": "现在不能选牌"}
                return {"cardlist": list(self._offer(arena, picks)), "progress": len(picks), "drawList": picks}
            cardid = _card_id(body.get("cardid") if isinstance(body, dict) else None)
            offer = arena.get("offer")
            if (arena.get("state") != -3 or len(picks) >= MAX_PICKS or not isinstance(offer, list)
                    or cardid is None or cardid not in offer):
                return {"status": 500}
            picks.append(cardid)
            arena["drawlist"] = json.dumps(picks)
            arena.pop("offer", None)
            if len(picks) >= MAX_PICKS:
                arena["state"] = -2
            self._changed()
            return {"status": 200}
