"""The PvP hall's routes: the queues of the three modes and the free-battle counts, and the seeded PvP
players.

Session routes (answered when no script answers them; the player is the one whose token the connection
entered with):
  hall.hallHandler.joinFreeBattle, joinLadderBattle, joinArenaBattle
        {} -> {"errcode": 0}; the player waits in that mode's queue, and the next outcome set for it
        (below; "found" when none is set) decides what follows
  hall.hallHandler.leaveFreeBattle, leaveLadderBattle, leaveArenaBattle
        {} -> {"errcode": 0}; the player leaves the queue
  main.battleHandler.getFreeBattleTimes
        {} -> {"errcode": 0, "num", "total"} from the record's "free" entry ({"num": 0, "total": 5}
        without one)

Outcomes of a join:
  "found"         (the default) the pairing: when another player waits in the same mode's queue, the two
                  are matched against each other: both are armed for one duel of two of the mode's battle
                  type (Free 2, Ladder 3, Arena 8; computed once and pushed to both when both hold a deck),
                  the waiting one's "onOpponentFound" goes out at once, the joining one's 300 ms after its
                  reply. Else the player waits, and "onOpponentFound" {} follows 1500 ms after the reply:
                  matched by then, it goes out as it is; still waiting, a stand-in player of the world is
                  the opponent (the player of the store with a deck of four cards, not waiting itself, whose level is
                  nearest, the lower uid first: its name, level, head and deck from its record; the
                  built-in stand-in when no player holds a deck); left by then, nothing goes out.
                  A free match counts one more free battle and pushes "hall.freeIntroChange" {"times":
                  {"num", "total"}} 1000 ms after the opponent; a leave before the opponent takes the
                  count (and the ladder's 20) back, and that push is not sent
  "found-before"  "onOpponentFound" goes out before the reply (the reply waits 300 ms), against a stand-in
                  player of the world
  "timeout"       the reply, then "onHallTimeout" {} 2000 ms later
  "never"         the reply only: the player waits with no stand-in ever; another player joining the same
                  queue is matched with it as above (the free battle or the ladder's 20 counted then, its
                  push going out with the opponent's)
  "refused"       {"errcode": 500, "errmsg"} (the text given, else "匹配服务繁忙"), the queue unchanged

Ladder routes (the record's "ladder" entry: score, rank, times, badge, day text, claimed reward ids):
  main.ladderHandler.getTopPlayers       {"num"} -> the board's first num rows (20 without num), best first:
                                         {uid, rank, score, nickname, headpic, viplevel}; the player holds
                                         its own rank on the board
  main.ladderHandler.getMyNeighbours     {} -> the board's rows from 10 above the player's rank to 10 below;
                                         {"errcode": 1, "errmsg"} without a rank
  main.ladderHandler.getMyScore          {"errcode": 0, "score", "rank", "times", "ladderBadge"}
  main.ladderHandler.getDenyGroup        {"errcode": 0, "groupid"} with "dayText" when the record has one
  main.ladderHandler.getUserScoreReward  {"errcode": 0, "rewardList": entries 100/300/600/1000 with "id",
                                         "score", "accepted", "tips": the intro picture and two card spots}
  main.ladderHandler.acceptUserScoreReward {"rewardid"} -> a reached, unclaimed entry: {"errcode": 0,
                                         "rewardList", "rewardPopInfo"}; else {"errcode": 1, "errmsg"}
  main.ladderHandler.getSeasonRewards    {} -> the season's entries in the order ranks 2, 1, 3, 10, 9, 4, 5, 6
                                         ({"rank", "diamond" or "coin"}, the first rank with "cardid")
A ladder match found adds 20 to the score and pushes "hall.ladderIntroChange" {"score", "rank"} 1000 ms
after the opponent.

Arena routes (the record's "arena" entry: state, pt, px, win, lose, type, drawlist, score, monthwin, claimed;
a failure is a reply with "errcode"):
  main.arenaHandler.queryUserState       {"info", "p1" 500, "p2" 20, "myScore" {score, monthwin, hiscore},
                                         "topPlayerList" (3 rows), "scoreRewardList" (5/10/20/30 wins),
                                         "rewardTips"}
  main.arenaHandler.buyMortal, buyElite  in state 0 with 500 coins / 20 diamonds: pays, state -3, {"status": 200};
                                         short of them {"errcode": 2002, "errmsg"}; another state {"errcode": 1}
  main.arenaHandler.abort                in -3, -2 or -1: state 0 (1 when the day's entries are used) -> {"state"}
  main.arenaHandler.acceptUserScoreReward {"rewardid"} -> a reached, unclaimed box: {"errcode": 0,
                                         "rewardList", "rewardPopInfo"}; else {"errcode": 1, "errmsg"}
  main.arenaHandler.getSeasonRewards     the season's rows (ranks 1 to 3 with diamonds, the first with a card)
Every change pushes "onArenaUserDataChanged" {} 300 ms after its reply.

Control route (HTTP side):
  GET  /__hall              {"queues": {uid: mode}, "outcomes": {uid: outcome}, "matches": {uid: opponent uid}
                            (the last match of each player)}
  POST /__hall {"uid", "outcome", "errmsg"}   sets the outcome of that player's next join (once)
  POST /__arena {"uid", "state", "pt", "px", "monthwin", ...}   sets those keys of the player's arena entry
        and pushes "onArenaUserDataChanged" to the player's connections

Seeded players: "pvp-veteran" (uid 2441, level 30, every mode and its home pointer done, ladder score
200 at rank 3, arena month wins 7, 1500 coins, 20 diamonds, free battles 3 of 5) and "pvp-novice"
(uid 2442, level 5: only the free battle open, by its guide flag; the home's fight button leads to the
hall).
"""

import copy
import json
import threading
import urllib.parse

import battle_service

MODES = {"Free": 1, "Ladder": 2, "Arena": 3}
JOIN = {"hall.hallHandler.join%sBattle" % name: mode for name, mode in MODES.items()}
LEAVE = {"hall.hallHandler.leave%sBattle" % name: mode for name, mode in MODES.items()}
FREE_TIMES = "main.battleHandler.getFreeBattleTimes"
LADDER = ("main.ladderHandler.getTopPlayers", "main.ladderHandler.getMyScore", "main.ladderHandler.getDenyGroup",
          "main.ladderHandler.getUserScoreReward", "main.ladderHandler.acceptUserScoreReward",
          "main.ladderHandler.getMyNeighbours", "main.ladderHandler.getSeasonRewards")
SEASON_REWARDS = [{"rank": 2, "diamond": 200}, {"rank": 1, "diamond": 500, "cardid": 1012}, {"rank": 3, "diamond": 100},
                  {"rank": 10, "coin": 1000}, {"rank": 9, "coin": 1200}, {"rank": 4, "coin": 3000},
                  {"rank": 5, "coin": 2500}, {"rank": 6, "coin": 2000}]
ROUTES = tuple(JOIN) + tuple(LEAVE) + (FREE_TIMES,) + LADDER
SCORE_REWARDS = ((1, 100, [{"name": "coin", "value": 100}]), (2, 300, [{"name": "diamond", "value": 5}]),
                 (3, 600, [{"name": "coin", "value": 300}, {"name": "diamond", "value": 10}]),
                 (4, 1000, [{"name": "cardid", "value": 1012}]))
REWARD_TIPS = {"pic": "score_reward_intro.png", "x": 180, "y": 140,
               "cardTips": [{"x": 40, "y": 60, "weight": 120, "height": 160, "cardid": 1012},
                            {"x": 200, "y": 60, "weight": 120, "height": 160, "cardid": 1013}]}
BOARD_SIZE = 120
ARENA = ("main.arenaHandler.queryUserState", "main.arenaHandler.buyMortal", "main.arenaHandler.buyElite",
         "main.arenaHandler.abort", "main.arenaHandler.acceptUserScoreReward", "main.arenaHandler.getSeasonRewards")
ROUTES += ARENA
ARENA_PRICES = (500, 20)
ARENA_REWARDS = ((1, 5, [{"name": "coin", "value": 200}]), (2, 10, [{"name": "diamond", "value": 5}]),
                 (3, 20, [{"name": "coin", "value": 800}]), (4, 30, [{"name": "diamond", "value": 30}]))
ARENA_SEASON = [{"rank": 1, "diamond": 300, "cardid": 1013}, {"rank": 2, "diamond": 200}, {"rank": 3, "diamond": 100}]
ARENA_PUSH = {"route": "onArenaUserDataChanged", "body": {}, "delay": 300}
OUTCOMES = ("found", "found-before", "timeout", "never", "refused")
FOUND_DELAY_MS = 1500
PAIRED_DELAY_MS = 300
# The battle type a mode's match arms.
BATTLE_TYPES = {MODES["Free"]: 2, MODES["Ladder"]: 3, MODES["Arena"]: 8}
LADDER_FOUND = 20
TIMEOUT_DELAY_MS = 2000
FREE_PUSH_DELAY_MS = 1000


def seed_pvp_players():
    """The records of the seeded PvP players (uid -> record)."""
    done = {name: 9 for name in ("first_in", "guide0", "guide1", "guide2", "guide3", "guide4", "guide5",
                                 "guide_prelude_7_0", "guide_home_fight_btn", "guide_home_hero_btn",
                                 "guide_home_frag_btn", "guide_home_shop_btn", "gudie_shop", "guide_ladder_fight",
                                 "guide_arena_fight", "guide_fragment", "guide_free_fight", "gcard_deck_edit",
                                 "gcard_upgrade")}
    return {
        "2441": {"uid": "2441", "keys": ["mobile:pvp-veteran"], "tokens": [],
                 "role": {"nickname": "竞技老手", "gender": 0, "signature": "", "code": ""}, "guides": done,
                 "home": {"level": 30}, "level": 30, "coin": 1500, "diamond": 20,
                 "free": {"num": 3, "total": 5},
                 "ladder": {"score": 200, "rank": 3, "times": {"num": 2, "total": 10}, "ladderBadge": 43,
                            "dayText": "今日禁用兽族"},
                 "arena": {"state": 0, "pt": 0, "px": 5, "score": 120, "monthwin": 7,
                           "hiscore": [{"win": 9, "lose": 2}]}},
        "2442": {"uid": "2442", "keys": ["mobile:pvp-novice"], "tokens": [],
                 "role": {"nickname": "竞技新手", "gender": 1, "signature": "", "code": ""},
                 "guides": {"first_in": 1, "guide0": 1, "guide_free_fight": 1}, "home": {"level": 5}, "level": 5},
    }


class HallService:
    def __init__(self, players, battle=None, session_state=None):
        # players: get_player(uid) -> the record; battle: the battle side armed on a found match (its
        # "single" set); session_state: the open connections, for a push ahead of a reply.
        self.players = players
        self.battle = battle
        self.session_state = session_state
        self.lock = threading.Lock()
        self.queues = {}  # uid -> mode of the players waiting
        self.waiting = {}  # uid -> the ticket of its wait
        # ticket -> {"uid", "mode", "state": "waiting", "matched", "pushed" (its opponent pushed at the
        # match), "left"; "undo": what the join counted}
        self.waits = {}
        self.joins = 0
        self.matches = {}  # uid -> the opponent's uid of its last match ("" for the built-in stand-in)
        self.outcomes = {}

    def _arm_battle(self, uid, mode=MODES["Free"], opponent=None):
        """Arms the player's next duel: of the mode's battle type, against opponent ({"uid", "nickname",
        "level"}, None for the built-in stand-in)."""
        self.matches[str(uid)] = str((opponent or {}).get("uid", ""))
        if self.battle is not None:
            self.battle.arm(str(uid), BATTLE_TYPES.get(mode, 2), opponent)

    def _records(self):
        """(uid, record copy) of every player of the store, in uid order."""
        uids = self.players.uids() if hasattr(self.players, "uids") else list(getattr(self.players, "players", {}))
        read = getattr(self.players, "player", None) or self.players.get_player
        out = []
        for uid in sorted(str(u) for u in uids):
            record = read(uid)
            if isinstance(record, dict):
                out.append((uid, record))
        return out

    @staticmethod
    def _opponent(uid, record):
        role = record.get("role") if isinstance(record.get("role"), dict) else {}
        home = record.get("home") if isinstance(record.get("home"), dict) else {}
        level = record.get("level", home.get("level", 1))
        return {"uid": str(uid), "nickname": str(role.get("nickname", "")),
                "level": level if isinstance(level, int) and not isinstance(level, bool) else 1}

    def _level(self, uid):
        record = self.players.get_player(uid)
        level = record.get("level", (record.get("home") or {}).get("level", 1))
        return level if isinstance(level, int) and not isinstance(level, bool) else 1

    def _stand_in(self, uid):
        """The stand-in player of the world for uid (see the outcomes above), or None."""
        level = self._level(uid)
        best = None
        for other, record in self._records():
            # A duel has four cards a side: a player whose deck holds fewer is no stand-in.
            if (other == str(uid) or other in self.queues
                    or len(battle_service._deck_cards(record)) != battle_service.rules.DUEL_CARDS):
                continue
            theirs = self._opponent(other, record)
            key = (abs(theirs["level"] - level), int(other) if other.isdigit() else 0, other)
            if best is None or key < best[0]:
                best = (key, theirs)
        return best[1] if best else None

    def _waited(self, ticket):
        """Runs when the 1500 ms of a wait are over, right before its "onOpponentFound": False (the push
        dropped) when the player left or its opponent was pushed already; a player still waiting meets a
        stand-in of the world."""
        with self.lock:
            wait = self.waits[ticket]
            if wait["state"] == "waiting":
                self._end_wait(wait["uid"])
                wait["state"] = "matched"
                self._arm_battle(wait["uid"], wait["mode"], self._stand_in(wait["uid"]))
            return wait["state"] == "matched"

    def _matched(self, ticket):
        """Right before a push that follows the opponent: False (dropped) when that wait was left."""
        with self.lock:
            return self.waits[ticket]["state"] in ("matched", "pushed")

    def _end_wait(self, uid):
        self.queues.pop(uid, None)
        self.waiting.pop(uid, None)

    def _push_now(self, uid, route, body):
        if self.session_state is None:
            return
        for c in self.session_state.open_connections():
            if str(c.uid) == str(uid):
                c.push(route, body)

    def _count_free(self, uid):
        player = self.players.get_player(uid)
        free = player.setdefault("free", {"num": 0, "total": 5})
        free["num"] = int(free.get("num", 0)) + 1
        if hasattr(self.players, "save"):
            self.players.save()
        return {"num": free["num"], "total": free.get("total", 5)}

    def _ladder(self, uid):
        return self.players.get_player(uid).setdefault("ladder", {"score": 0, "rank": 0})

    def _board(self, uid):
        """The ladder board: BOARD_SIZE rows, the player at its own rank (when it has one)."""
        mine = self._ladder(uid)
        rows = []
        for i in range(BOARD_SIZE):
            rows.append({"uid": str(5000 + i), "score": 2000 - 10 * i, "nickname": "天梯%d" % (i + 1),
                         "headpic": "h1.png", "viplevel": i % 4})
        rank = int(mine.get("rank") or 0)
        if 1 <= rank <= BOARD_SIZE:
            player = self.players.get_player(uid)
            rows.insert(rank - 1, {"uid": str(uid), "score": mine.get("score", 0),
                                   "nickname": (player.get("role") or {}).get("nickname", ""), "headpic": "h1.png",
                                   "viplevel": 0})
        for i, row in enumerate(rows):
            row["rank"] = i + 1
        return rows[:BOARD_SIZE]

    def _reward_list(self, uid):
        claimed = self._ladder(uid).get("claimed") or []
        return [{"id": rid, "score": score, "accepted": 1 if rid in claimed else 0} for rid, score, _ in SCORE_REWARDS]

    def _handle_ladder(self, uid, route, body):
        mine = self._ladder(uid)
        if route == "main.ladderHandler.getTopPlayers":
            num = body.get("num") if isinstance(body, dict) else None
            num = num if isinstance(num, int) and not isinstance(num, bool) and num > 0 else 20
            return self._board(uid)[:num]
        if route == "main.ladderHandler.getSeasonRewards":
            return copy.deepcopy(SEASON_REWARDS)
        if route == "main.ladderHandler.getMyNeighbours":
            rank = int(mine.get("rank") or 0)
            if rank <= 0:
                return {"errcode": 1, "errmsg": "你还没有排名"}
            return self._board(uid)[max(0, rank - 11):rank + 10]
        if route == "main.ladderHandler.getMyScore":
            return {"errcode": 0, "score": mine.get("score", 0), "rank": mine.get("rank", 0),
                    "times": mine.get("times", {"num": 0, "total": 10}), "ladderBadge": mine.get("ladderBadge", 11)}
        if route == "main.ladderHandler.getDenyGroup":
            reply = {"errcode": 0, "groupid": 2}
            if mine.get("dayText"):
                reply["dayText"] = mine["dayText"]
            return reply
        if route == "main.ladderHandler.getUserScoreReward":
            return {"errcode": 0, "rewardList": self._reward_list(uid), "tips": copy.deepcopy(REWARD_TIPS)}
        rid = body.get("rewardid") if isinstance(body, dict) else None
        entry = next((e for e in SCORE_REWARDS if e[0] == rid), None)
        claimed = mine.setdefault("claimed", [])
        if entry is None or rid in claimed or int(mine.get("score", 0)) < entry[1]:
            return {"errcode": 1, "errmsg": "这个宝箱还不能领取" if rid not in claimed else "已经领取过了"}
        claimed.append(rid)
        if hasattr(self.players, "save"):
            self.players.save()
        return {"errcode": 0, "rewardList": self._reward_list(uid), "rewardPopInfo": copy.deepcopy(entry[2])}

    def _arena(self, uid):
        return self.players.get_player(uid).setdefault("arena", {"state": 0, "pt": 0, "px": 5, "monthwin": 0})

    def _arena_rewards(self, uid):
        claimed = self._arena(uid).get("claimed") or []
        return [{"id": rid, "score": wins, "accepted": 1 if rid in claimed else 0} for rid, wins, _ in ARENA_REWARDS]

    def _changed(self):
        if hasattr(self.players, "save"):
            self.players.save()

    def _handle_arena(self, uid, route, body):
        player = self.players.get_player(uid)
        arena = self._arena(uid)
        if route == "main.arenaHandler.queryUserState":
            info = {k: arena[k] for k in ("state", "pt", "px", "win", "lose", "type", "drawlist") if k in arena}
            top = [{"uid": str(6000 + i), "score": 900 - 50 * i, "nickname": "竞技%d" % (i + 1), "headpic": "h1.png",
                    "viplevel": i} for i in range(3)]
            return {"info": info, "p1": ARENA_PRICES[0], "p2": ARENA_PRICES[1],
                    "myScore": {"score": arena.get("score", 0), "monthwin": arena.get("monthwin", 0),
                                "hiscore": copy.deepcopy(arena.get("hiscore", []))},
                    "topPlayerList": top, "scoreRewardList": self._arena_rewards(uid),
                    "rewardTips": copy.deepcopy(REWARD_TIPS)}
        if route == "main.arenaHandler.getSeasonRewards":
            return copy.deepcopy(ARENA_SEASON)
        if route in ("main.arenaHandler.buyMortal", "main.arenaHandler.buyElite"):
            elite = route.endswith("Elite")
            if arena.get("state") != 0:
                return {"errcode": 1, "errmsg": "现在不能参赛"}
            purse, price = ("diamond", ARENA_PRICES[1]) if elite else ("coin", ARENA_PRICES[0])
            if int(player.get(purse, 0)) < price:
                return {"errcode": 2002, "errmsg": "余额不足"}
            player[purse] = int(player.get(purse, 0)) - price
            arena.update({"state": -3, "type": 1 if elite else 0, "win": 0, "lose": 0,
                          "pt": int(arena.get("pt", 0)) + 1})
            self._changed()
            return {"status": 200, "__push": [dict(ARENA_PUSH)]}
        if route == "main.arenaHandler.abort":
            if arena.get("state") in (-3, -2, -1):
                arena["state"] = 1 if int(arena.get("pt", 0)) >= int(arena.get("px", 5)) else 0
                self._changed()
            return {"state": arena.get("state", 0), "__push": [dict(ARENA_PUSH)]}
        rid = body.get("rewardid") if isinstance(body, dict) else None
        entry = next((e for e in ARENA_REWARDS if e[0] == rid), None)
        claimed = arena.setdefault("claimed", [])
        if entry is None or rid in claimed or int(arena.get("monthwin", 0)) < entry[1]:
            return {"errcode": 1, "errmsg": "已经领取过了" if rid in claimed else "这个宝箱还不能领取"}
        claimed.append(rid)
        self._changed()
        return {"errcode": 0, "rewardList": self._arena_rewards(uid), "rewardPopInfo": copy.deepcopy(entry[2]),
                "__push": [dict(ARENA_PUSH)]}

    def handle(self, uid, route, body):
        if route not in ROUTES:
            return None
        if uid is None:
            return {"errcode": 1, "errmsg": "not entered"}
        key = str(uid)
        if route in LADDER:
            return self._handle_ladder(uid, route, body)
        if route in ARENA:
            return self._handle_arena(uid, route, body)
        if route == FREE_TIMES:
            free = self.players.get_player(uid).get("free") or {"num": 0, "total": 5}
            return {"errcode": 0, "num": free.get("num", 0), "total": free.get("total", 5)}
        with self.lock:
            if route in LEAVE:
                self._leave(key)
                return {"errcode": 0}
            mode = JOIN[route]
            outcome = (self.outcomes.pop(key, None) or {"outcome": "found"})
            if outcome["outcome"] == "refused":
                return {"errcode": 500, "errmsg": outcome.get("errmsg") or "匹配服务繁忙"}
            # A join while waiting starts a new wait: the old one is left.
            self._leave(key)
            self.queues[key] = mode
            if outcome["outcome"] == "never":
                self.joins += 1
                self.waits[self.joins] = {"uid": key, "mode": mode, "state": "waiting", "undo": None, "never": True}
                self.waiting[key] = self.joins
                return {"errcode": 0}
            if outcome["outcome"] == "timeout":
                self.queues.pop(key, None)
                return {"errcode": 0, "__push": [{"route": "onHallTimeout", "body": {}, "delay": TIMEOUT_DELAY_MS}]}
            self.joins += 1
            ticket = self.joins
            intro, undo = self._count(key, mode)
            wait = self.waits[ticket] = {"uid": key, "mode": mode, "state": "waiting", "undo": undo}
            if outcome["outcome"] == "found-before":
                wait["state"] = "matched"
                self._end_wait(key)
                self._arm_battle(key, mode, self._stand_in(key))
                self._push_now(key, "onOpponentFound", {})
                return {"errcode": 0, "__delay": 300,
                        "__push": [dict(intro, delay=FREE_PUSH_DELAY_MS)] if intro else []}
            partner = next((u for u, m in sorted(self.queues.items()) if m == mode and u != key and u in self.waiting),
                           None)
            if partner is not None:
                # Two players of the world meet: one duel of two, armed for both.
                theirs = self.waits[self.waiting[partner]]
                theirs["state"] = "pushed"
                self._end_wait(partner)
                self._end_wait(key)
                wait["state"] = "matched"
                self._arm_battle(partner, mode, self._opponent(key, self.players.get_player(key)))
                self._arm_battle(key, mode, self._opponent(partner, self.players.get_player(partner)))
                self._push_now(partner, "onOpponentFound", {})
                if theirs.get("never"):
                    counted, theirs["undo"] = self._count(partner, mode)
                    if counted:
                        self._push_now(partner, counted["route"], counted["body"])
                found = {"route": "onOpponentFound", "body": {}, "delay": PAIRED_DELAY_MS}
            else:
                self.waiting[key] = ticket
                # The duel exists from the opponent on: a getDuel while the player still waits (the
                # home's recovery check) finds none.
                found = {"route": "onOpponentFound", "body": {}, "delay": FOUND_DELAY_MS,
                         "__before": lambda: self._waited(ticket)}
            pushes = [found]
            if intro:
                pushes.append(dict(intro, delay=FREE_PUSH_DELAY_MS + found["delay"],
                                   __before=lambda: self._matched(ticket)))
            return {"errcode": 0, "__push": pushes}

    def _count(self, key, mode):
        """What a match counts from its join on: one more free battle, or the ladder's 20; answers the push
        that shows it (without its delay) and what a leave takes back."""
        if mode == MODES["Free"]:
            return {"route": "hall.freeIntroChange", "body": {"times": self._count_free(key)}}, ("free", 1)
        if mode == MODES["Ladder"]:
            mine = self._ladder(key)
            mine["score"] = int(mine.get("score", 0)) + LADDER_FOUND
            self._changed()
            return {"route": "hall.ladderIntroChange", "body": {"score": mine["score"], "rank": mine.get("rank", 0)}}, \
                ("ladder", LADDER_FOUND)
        return None, None

    def _leave(self, key):
        """The player leaves its queue; a wait not yet matched is left, its counts taken back."""
        ticket = self.waiting.get(key)
        self._end_wait(key)
        if ticket is None:
            return
        wait = self.waits[ticket]
        wait["state"] = "left"
        kind, amount = wait.get("undo") or (None, 0)
        if kind == "free":
            free = self.players.get_player(key).setdefault("free", {"num": 0, "total": 5})
            free["num"] = max(0, int(free.get("num", 0)) - amount)
        elif kind == "ladder":
            mine = self._ladder(key)
            mine["score"] = max(0, int(mine.get("score", 0)) - amount)
        if kind:
            self._changed()

    def control(self, method, url, raw):
        """Answers (status, value) for /__hall and /__arena, or None when the path is another."""
        if url.path == "/__arena" and method == "POST":
            try:
                body = json.loads(raw.decode("utf-8")) if raw else None
            except ValueError:
                return 400, {"error": "a JSON body needed"}
            if not isinstance(body, dict) or body.get("uid") is None:
                return 400, {"error": "uid needed"}
            uid = str(body["uid"])
            arena = self._arena(uid)
            arena.update({k: v for k, v in body.items() if k != "uid"})
            self._changed()
            self._push_now(uid, "onArenaUserDataChanged", {})
            return 200, {"ok": True}
        if url.path != "/__hall":
            return None
        if method == "GET":
            with self.lock:
                return 200, {"queues": dict(self.queues), "outcomes": {k: v["outcome"] for k, v in self.outcomes.items()},
                             "matches": dict(self.matches)}
        if method != "POST":
            return 404, {"error": "no such control route: " + url.path}
        try:
            body = json.loads(raw.decode("utf-8")) if raw else None
        except ValueError:
            return 400, {"error": "a JSON body needed"}
        if not isinstance(body, dict) or body.get("outcome") not in OUTCOMES or body.get("uid") is None:
            return 400, {"error": "uid and an outcome of %s needed" % ", ".join(OUTCOMES)}
        with self.lock:
            self.outcomes[str(body["uid"])] = {"outcome": body["outcome"], "errmsg": body.get("errmsg")}
        return 200, {"ok": True}
