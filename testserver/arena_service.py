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
  main.arenaHandler.queryUserStateEx
        {"type", "reset"} (the run's kind and the price of a redraw: REDRAW_PRICES by kind)
  main.arenaHandler.setUserArenaDeck {"cardlist"}
        a list of whole ids, at least 8, taken from the picks (each pick once), levels summing to at most
        28, in state -2 or -1: the deck is kept as JSON text in "cardlist", the state -1: {"status": 200}
        and the push "onArenaUserDataChanged"; else {"errcode": 1, "errmsg"}
  main.arenaHandler.redraw
        in state -3, -2 or -1 with no win and no loss, paying "reset" coins (kind 0) or diamonds (else):
        a new run in state -3, no picks, no deck: {"status": 200}; too poor {"errcode": 2002, "errmsg"};
        else {"errcode": 1, "errmsg"}
  main.arenaHandler.getUserArenaDeck
        {"cardlist": the saved deck's JSON text (left out when none), "score", "monthWin", "win",
        "lose", "type", "reset"}
  main.arenaHandler.queryReward
        a finished run (state 2) once: {"cardlist": the reward's card ids, "sp": its special package
        (an object, {} for none)}, the state then 0 (or 1 once the day's runs are used); else
        {"errcode": 1, "errmsg"}

Offers are seeded per run: the run's number picks where the fixed list of sets starts; some sets hold
rarities 5 and 4.

Seeded players: "arena-drafting" (uid 2791, state -3, five picks: two cards of race 3 and three of race 1),
"arena-drafted" (uid 2792, twelve picks, state -2), "arena-finished" (uid 2793, an elite run of 7 wins
ended, its reward three cards and a package {"ticket": 2}) and "arena-poor" (uid 2794, a saved deck, no
coins and no diamonds); all have every home and hall guide done.
"""

import copy
import json
import os
import threading

from values import whole

QUERY = "main.arenaHandler.queryCardList"
QUERY_ELITE = "main.arenaHandler.queryCardListElite"
DRAW = "main.arenaHandler.draw"
STATE_EX = "main.arenaHandler.queryUserStateEx"
SAVE_DECK = "main.arenaHandler.setUserArenaDeck"
REDRAW = "main.arenaHandler.redraw"
GET_DECK = "main.arenaHandler.getUserArenaDeck"
QUERY_REWARD = "main.arenaHandler.queryReward"
ROUTES = (QUERY, QUERY_ELITE, DRAW, STATE_EX, SAVE_DECK, REDRAW, GET_DECK, QUERY_REWARD)
DECK_MIN = 8
LEVEL_LIMIT = 28
REDRAW_PRICES = (100, 10)  # coins for kind 0, diamonds for the elite run
FINISHED_REWARD = {"cardlist": [10051, 10032, 10041], "sp": {"ticket": 2}}
DEFAULT_REWARD = {"cardlist": [10031, 10071], "sp": {}}
# The lobby's refresh, pushed once a deck is saved.
DATA_CHANGED = {"route": "onArenaUserDataChanged", "body": {}, "delay": 300}
MAX_PICKS = 12
# The sets dealt in turn (rarities in the sample card table): 3, 4, 2; 5, 5, 5; then plainer sets.
OFFERS = [[10031, 10041, 10071], [10051, 10052, 10053], [10032, 10072, 10012], [10101, 10121, 10131],
          [10033, 10073, 10013], [10122, 10132, 10152], [10042, 10081, 10061], [10123, 10133, 10153],
          [10102, 10124, 10062], [10082, 10022, 10011], [10125, 10103, 10143], [10083, 10021, 10163]]
DRAFTING_PICKS = [10031, 10032, 10011, 10012, 10013]
DRAFTED_PICKS = [10031, 10032, 10033, 10071, 10072, 10011, 10012, 10013, 10121, 10122, 10101, 10102]
POOR_DECK = [10031, 10032, 10033, 10071, 10072, 10011, 10012, 10013]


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
    n = whole(v)
    return n if n is not None and n >= 0 else None


def _levels():
    """The card table's levels by id (read once)."""
    global _LEVELS
    if _LEVELS is None:
        path = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "content", "json",
                            "cardbase.json")
        with open(path, encoding="utf-8") as f:
            _LEVELS = {int(r["cardid"]): int(r.get("level", 0) or 0) for r in json.load(f)}
    return _LEVELS


_LEVELS = None


def seed_arena_players():
    """The records of the seeded arena players (uid -> record)."""
    from hall_service import seed_pvp_players
    done = copy.deepcopy(seed_pvp_players()["2441"]["guides"])

    def player(uid, key, nickname, arena, **purse):
        return {"uid": uid, "keys": ["mobile:" + key], "tokens": [],
                "role": {"nickname": nickname, "gender": 0, "signature": "", "code": ""},
                "guides": copy.deepcopy(done), "home": {"level": 30}, "level": 30,
                "coin": purse.get("coin", 1500), "diamond": purse.get("diamond", 40),
                "arena": dict({"pt": 1, "px": 5, "score": 80, "monthwin": 3, "win": 0, "lose": 0, "type": 0},
                              **arena)}

    return {
        "2791": player("2791", "arena-drafting", "选牌中", {"state": -3, "drawlist": json.dumps(DRAFTING_PICKS)}),
        "2792": player("2792", "arena-drafted", "选牌完毕", {"state": -2, "drawlist": json.dumps(DRAFTED_PICKS)}),
        "2793": player("2793", "arena-finished", "竞技结束",
                       {"state": 2, "type": 1, "win": 7, "lose": 3, "drawlist": json.dumps(DRAFTED_PICKS),
                        "cardlist": json.dumps(POOR_DECK), "reward": copy.deepcopy(FINISHED_REWARD)}),
        "2794": player("2794", "arena-poor", "囊中羞涩",
                       {"state": -1, "drawlist": json.dumps(DRAFTED_PICKS), "cardlist": json.dumps(POOR_DECK)},
                       coin=0, diamond=0),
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

    def _deck_refusal(self, arena, picks, body):
        """Why a deck may not be saved (None when it may)."""
        if arena.get("state") not in (-2, -1):
            return "现在不能保存卡组"
        ids = body.get("cardlist") if isinstance(body, dict) else None
        if not isinstance(ids, list) or not all(isinstance(i, int) and _card_id(i) is not None for i in ids) or len(ids) > MAX_PICKS:
            return "卡组格式不对"
        if len(ids) < DECK_MIN:
            return "卡组至少需要%d张卡牌" % DECK_MIN
        left = list(picks)
        for i in ids:
            if i not in left:
                return "卡组里有没有选到的卡牌"
            left.remove(i)
        levels = _levels()
        if sum(levels.get(i, 0) for i in ids) > LEVEL_LIMIT:
            return "卡组等级总和超过了上限"
        return None

    def _reset_price(self, arena):
        kind = arena.get("type", 0)
        return REDRAW_PRICES[0] if kind == 0 else REDRAW_PRICES[1]

    def _handle_run(self, uid, route, body, arena, picks):
        player = self.players.get_player(uid)
        if route == STATE_EX:
            return {"type": arena.get("type", 0), "reset": self._reset_price(arena)}
        if route == GET_DECK:
            out = {"score": arena.get("score", 0), "monthWin": arena.get("monthwin", 0), "win": arena.get("win", 0),
                   "lose": arena.get("lose", 0), "type": arena.get("type", 0), "reset": self._reset_price(arena)}
            if isinstance(arena.get("cardlist"), str):
                out["cardlist"] = arena["cardlist"]
            return out
        if route == SAVE_DECK:
            why = self._deck_refusal(arena, picks, body)
            if why:
                return {"errcode": 1, "errmsg": why}
            arena["cardlist"] = json.dumps(body["cardlist"])
            arena["state"] = -1
            self._changed()
            return {"status": 200, "__push": [dict(DATA_CHANGED)]}
        if route == REDRAW:
            if arena.get("state") not in (-3, -2, -1) or arena.get("win", 0) or arena.get("lose", 0):
                return {"errcode": 1, "errmsg": "现在不能重新选牌"}
            purse = "coin" if arena.get("type", 0) == 0 else "diamond"
            price = self._reset_price(arena)
            if int(player.get(purse, 0)) < price:
                return {"errcode": 2002, "errmsg": "余额不足"}
            player[purse] = int(player.get(purse, 0)) - price
            arena.update({"state": -3, "drawlist": "[]", "pt": int(arena.get("pt", 0)) + 1})
            for key in ("offer", "cardlist"):
                arena.pop(key, None)
            self._changed()
            return {"status": 200}
        # The reward of a finished run, once.
        if arena.get("state") != 2:
            return {"errcode": 1, "errmsg": "奖励已经领取过了"}
        reward = arena.pop("reward", None) or copy.deepcopy(DEFAULT_REWARD)
        arena["state"] = 1 if int(arena.get("pt", 0)) >= int(arena.get("px", 5)) else 0
        self._changed()
        return {"cardlist": list(reward.get("cardlist", [])), "sp": copy.deepcopy(reward.get("sp", {}))}

    def handle(self, uid, route, body):
        if route not in ROUTES:
            return None
        if uid is None:
            return {"errcode": 1, "errmsg": "not entered"}
        with self.lock:
            arena = self.players.get_player(uid).setdefault("arena", {"state": 0, "pt": 0, "px": 5})
            picks = _picks(arena)
            if route not in (QUERY, QUERY_ELITE, DRAW):
                return self._handle_run(uid, route, body, arena, picks)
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
