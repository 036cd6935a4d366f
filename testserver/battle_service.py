"""The battle side of the session: the duels the server drives, for the battle routes.

One duel per player (the one whose token the connection entered with), made by getDuel and kept until
the next getDuel. The world keeps every duel (player_store.py's "duels" table: the duel as it stands after
each battle route or timed turn, the duel armed for a player, a createSingleDuel asked): a restarted server
goes on with them where they stood (a running choosing period's time-out timed again for what is left of
it), so that a reconnecting client's getDuel and reloadDuel find its duel, and a stake taken for it
(the story's energy) pays for the duel played. A duel's end is written in the transaction that credits
it, marked credited per person; an ended duel a person's credit was not kept for is credited when the
server starts. The player is side "player1"; four rounds, the side choosing first alternating (player1
in odd rounds); the opponent chooses right after the round start when it chooses first, else right after
the player's choice. Every command goes out as the push "battle.onBattleCommand" {"subroute", "msgIndex"
(1, 2, ... per duel), "duelid", ...}.

A player whose record (players, player_store.py) holds a deck plays a computed duel (battle_rules.py,
docs/battle-rules.md): its default deck's first four cards against the opponent's (a story stage's
computer side for a stage armed with stage=(chapter, stage, hardType), the armed opponent's deck when that
player has one, else a stand-in of the player's level), each round's operations computed from the two
choices with the duel's own seeded random (the seed is logged), won, lost or drawn by the life left. Its
end credits the reward (coins and experience by the chapter-income and VIP tables, the ladder score for a
Ladder duel, a story stage's card chest, the level the experience reaches by the level table) and the
battle's record to the player in one change of the store, and pushes "onRemoteUserAccountChanged" with the
new balances and level after onDuelEnd ("onUserCardOverMaxNumber" after it when a granted card passes the
card capacity). A player without a deck plays the fixed duel: the opponent chooses card r - 1 with 2
soldiers in round r, no operations, and the player wins.

Session routes (answered when no script answers them):
  battle.battleHandler.getDuel           {} (no duel is open) by default; with --duel {"duel": the duel record},
                                         a new duel each time; a person of a running duel (either side of
                                         a duel of two; without --duel the player of a duel against the
                                         computer too) that has no new duel armed gets that duel, its own
                                         side, which its reloadDuel continues (a restarted client)
  main.towerHandler.hasAward             {"hasAward": false}
  battle.battleHandler.readyDuel         {}; pushes onDuelStart and the first onRoundStart (in a computed
                                         duel each later onRoundStart's duel carries both players, the
                                         cards played marked used with their round's win)
  battle.battleHandler.readyRound        {}; in a computed duel the person's choosing period starts once it is
                                         its turn: pushes "onChooseTimeout" {"chooseStartTime",
                                         "chooseTotalTime"}; a period run out (timers by later(ms, fn))
                                         plays the time-out's default (docs/battle-rules.md)
  battle.battleHandler.chooseCardFight   {"cardIndex", "soldierNum"}: {}; pushes the echo of the choice,
                                         the opponent's choice when it is still due, onRoundEnd, then the
                                         next onRoundStart or, after round 4, onDuelEnd (win true)
  battle.battleHandler.escapeDuel        {}; pushes onDuelEnd (win false)
  battle.battleHandler.autoBattle        {}; marks the duel autoBattle; a computed duel of a type the player
                                         may skip (SKIPPED: tower, special events, world boss) is played
                                         out at once by the time-out's default for the player: pushes
                                         onBroadcastDuel (the player's record marked jumpBattle), then
                                         onDuelEnd, no round of the rest
  battle.battleHandler.reloadDuel        {"errcode": 0, "subroute": "onReloadDuel", "msgIndex", "duelid",
                                         "startTime", "round", "chooseStartTime", "chooseTotalTime", "duel"}
A route before getDuel answers {"errcode": 1, "errmsg": "no duel"}.
  main.battleHandler.createSingleDuel    {}: the next getDuel makes the built-in duel; while a duel of the
                                         player is still running {"errcode": 1, "errmsg"}
Other services arm a duel with arm(uid, battle_type, opponent): the next getDuel of uid makes the built-in
duel with that "battleType" and that player2 ({"uid", "nickname", "level"}), e.g. a friendly fight (4), and
as many rounds as asked (four by default; the prologue's guided fights have two); with computer= a
computer side of battle_rules (the tower's floor, the world boss, a prologue level) that a player with a
deck meets; with guided=True a duel whose rounds the client's guide walks through: no choosing period
runs in it (no "onChooseTimeout", no chooseStartTime, no time-out's default), so a player reading the
guide's tips never loses a round to the clock. Two
players with decks armed against each other with the same type of PAIRED (a friendly fight, a hall
match) play one duel of two: made by the first getDuel of either, that one side player1, the other
player2, each command pushed to both as each sees it.
  main.friendHandler.requestBeFriend     {"targetId"}: {"status": 200} the first time for a target, then
                                         {"status": 500, "err_msg"}

When a duel ends (its last round or an escape) each of reward_hooks (uid, win) may add fields to the reward of
onDuelEnd (e.g. the tower's "drawCard"), then each of end_hooks (uid, win) may add pushes after it.

A reply that carries pushes keeps them under "__push" ([{"route", "body", "delay"}]); the session side
sends them after the reply as it does a script's "push".
"""

import contextlib
import json
import random
import sys
import threading
import time

import balances
import battle_rules as rules
from values import next_card_order

ROUTES = ("battle.battleHandler.getDuel", "battle.battleHandler.readyDuel", "battle.battleHandler.readyRound",
          "battle.battleHandler.chooseCardFight", "battle.battleHandler.escapeDuel",
          "battle.battleHandler.autoBattle", "battle.battleHandler.reloadDuel")
ROUTES += ("main.battleHandler.createSingleDuel", "main.friendHandler.requestBeFriend")
PUSH = "battle.onBattleCommand"
ROUNDS = 4
CHOOSE_TIME = 30000  # a choosing period, ms
TIMEOUT_GRACE = 2000  # the wait past a period for a choice on its way
PLAYBACK_ALLOWANCE = 180000  # a person's period starts this long after its turn at the latest, ready or not
MY_CARDS = [10011, 10021, 10031, 10041]
THEIR_CARDS = [10051, 10061, 1012, 1013]
STORY, LADDER, FRIEND, TOWER, WORLD_BOSS = 1, 3, 4, 5, 11
# The battle types two persons play as one duel when each is armed against the other (a friendly duel,
# and the hall's free, ladder and arena matches).
PAIRED = (2, LADDER, FRIEND, 8)
SKIPPED = (TOWER, 9, 10, WORLD_BOSS)  # the types whose battles the player may skip (autoBattle)
BATTLE_RECORDS = 50  # the battles a player's record keeps, the latest last
WIN_LADDER, LOSE_LADDER = 15, -10
CARD_CHEST = 3  # the story row's chest ("box") that holds a card
CARD_CAP = 200  # the card library's capacity when the record keeps none
OVER_CAPACITY_PUSH = "onUserCardOverMaxNumber"


def _wall_ms():
    return time.time() * 1000


def _plain(value):
    """value as JSON holds it, its sets and tuples marked so that _unplain gives them back."""
    if isinstance(value, (set, frozenset)):
        return {"__set": sorted(_plain(v) for v in value)}
    if isinstance(value, tuple):
        return {"__tuple": [_plain(v) for v in value]}
    if isinstance(value, dict):
        return {str(k): _plain(v) for k, v in value.items()}
    if isinstance(value, list):
        return [_plain(v) for v in value]
    return value


def _unplain(value):
    if isinstance(value, dict):
        if set(value) == {"__set"}:
            return set(_unplain(v) for v in value["__set"])
        if set(value) == {"__tuple"}:
            return tuple(_unplain(v) for v in value["__tuple"])
        return {k: _unplain(v) for k, v in value.items()}
    if isinstance(value, list):
        return [_unplain(v) for v in value]
    return value


# What a kept duel needs to be played on, as JSON types: a restarted server times its turns and counts
# its commands from these (a bool is not taken for a number).
_KEPT_FIELDS = {"duelid": str, "rounds": int, "round_num": int, "msg_index": int, "msg_index2": int, "state": int,
                "turns": int, "battle_type": int, "first": str, "over": bool, "sides": dict, "humans": dict}
_KEPT_SIDE_FIELDS = {"uid": str, "life": int, "remainSoldierNum": int, "cardList": list}


def _of_type(value, kind):
    return isinstance(value, kind) and (kind is bool or not isinstance(value, bool))


def kept_row_problem(text):
    """What keeps a duels row of the world (its state as JSON text) from being played on: (the duel's name
    or None when even that does not read, the problem), or None when it reads."""
    try:
        row = json.loads(text)
    except (TypeError, ValueError) as e:
        return None, "not JSON: %s" % e
    if not isinstance(row, dict):
        return None, "not an object but %s" % type(row).__name__
    duel = row.get("duel")
    if duel is None:
        return (None, "its armed duel is not an object") if not isinstance(row.get("armed", {}), dict) else None
    if not isinstance(duel, dict):
        return None, "its duel is not an object but %s" % type(duel).__name__
    name = duel.get("duelid") if isinstance(duel.get("duelid"), str) else None
    for key, kind in _KEPT_FIELDS.items():
        if not _of_type(duel.get(key), kind):
            return name, "%s is %s, not %s" % (key, json.dumps(duel.get(key)), kind.__name__)
    for side in ("player1", "player2"):
        them = duel["sides"].get(side)
        if not isinstance(them, dict):
            return name, "its side %s is not an object" % side
        for key, kind in _KEPT_SIDE_FIELDS.items():
            if not _of_type(them.get(key), kind):
                return name, "%s of side %s is %s, not %s" % (key, side, json.dumps(them.get(key)), kind.__name__)
    if not duel["humans"] or not all(k in ("player1", "player2") and isinstance(v, str)
                                     for k, v in duel["humans"].items()):
        return name, "its persons are not sides and uids"
    if duel.get("rules") is not None and not (isinstance(duel["rules"], dict)
                                              and isinstance(_unplain(duel["rules"].get("rng")), tuple)):
        return name, "its rules hold no random state"
    try:
        Duel.from_saved(duel)
    except (KeyError, TypeError, ValueError, AttributeError) as e:
        return name, "it does not read: %s" % e
    return None


class Duel:
    def __init__(self, number, uid, battle_type=2, opponent=None, rounds=ROUNDS, sides=None, seed=None, stage=None,
                 guided=False):
        """sides: the two player records of a computed duel ("player1", "player2"), else the fixed duel's;
        seed: the computed duel's random seed; stage: (chapter, stage, hardType) of a story stage; guided:
        the client's guide walks the player through the rounds (no choosing periods)."""
        self.rounds = rounds
        self.guided = guided
        self.duelid = "duel-%s-%d" % (uid, number)
        self.msg_index = 0
        self.round_num = 0
        self.state = 0
        self.first = "player1"
        self.over = False
        self.auto = False
        self.stage = stage
        self.chapter = stage[0] if stage else 1  # the chapter whose income a win earns
        self.seed = seed
        self.winner = None
        self.sides = sides or {
            "player1": {"name": "player1", "uid": str(uid), "nickname": "player " + str(uid), "life": 100,
                        "lifeStart": 100, "remainSoldierNum": 10, "soldierStart": 10, "level": 1,
                        "cardList": [{"cardid": c, "cardorderid": 100 + i, "used": False}
                                     for i, c in enumerate(MY_CARDS)]},
            "player2": {"name": "player2", "uid": "10000", "nickname": "computer", "life": 100, "lifeStart": 100,
                        "remainSoldierNum": 10, "soldierStart": 10, "level": 1,
                        "cardList": [{"cardid": c, "cardorderid": 0, "used": False} for c in THEIR_CARDS]},
        }
        self.rules = rules.DuelRules(seed, self.sides) if sides else None
        # The sides a person plays ({side: uid}); a friendly duel of two has both, each seeing its own side.
        self.humans = {"player1": str(uid)}
        self.ready = set()
        self.msg_index2 = 0  # the command count of side player2's person
        self.ends = {}  # side -> the duelEnd of that side's person
        self.chosen = {}
        # The running choosing period of a computed duel ({"side", "start", "total"}), the count of turns
        # begun (a timer of an earlier turn finds it changed) and the round each person said ready for.
        self.period = None
        self.turns = 0
        self.ready_round = {}
        self.battle_type = battle_type
        self.credited = []  # the sides whose end the store has credited
        for key in ("uid", "nickname", "level"):
            if opponent and key in opponent and not sides:
                self.sides["player2"][key] = opponent[key]

    def saved(self):
        """The whole duel as JSON holds it (the world keeps it: a restarted server goes on with it)."""
        out = {k: _plain(v) for k, v in self.__dict__.items() if k != "rules"}
        if self.rules is not None:
            kept = {k: _plain(v) for k, v in self.rules.__dict__.items() if k not in ("players", "rng")}
            out["rules"] = dict(kept, rng=_plain(self.rules.rng.getstate()))
        return out

    @classmethod
    def from_saved(cls, state):
        """The duel that saved() gave, its random where it stood."""
        duel = cls.__new__(cls)
        duel.__dict__.update({k: _unplain(v) for k, v in state.items() if k != "rules"})
        duel.__dict__.setdefault("credited", [])
        duel.rules = None
        if isinstance(state.get("rules"), dict):
            kept = {k: _unplain(v) for k, v in state["rules"].items() if k != "rng"}
            duel.rules = rules.DuelRules(kept.get("seed"), duel.sides)
            duel.rules.__dict__.update(kept)
            duel.rules.rng.setstate(_unplain(state["rules"]["rng"]))
        return duel

    def side_of(self, uid):
        return next((side for side, who in self.humans.items() if who == str(uid)), "player1")

    def for_viewer(self, push, side):
        """A command as the person of side sees it: its own count of commands, its own side named."""
        if side == "player1" or push["route"] != PUSH:
            return push
        body = json.loads(json.dumps(push["body"]))
        self.msg_index2 += 1
        body["msgIndex"] = self.msg_index2
        for part in ("round", "duel"):
            if isinstance(body.get(part), dict) and "myPlayerName" in body[part]:
                body[part]["myPlayerName"] = side
        if body.get("subroute") == "onDuelEnd" and side in self.ends:
            body["duelEnd"] = self.ends[side]
        return dict(push, body=body)

    def command_for(self, side, subroute, **payload):
        """A command for the person of side only."""
        if side == "player1":
            return self.command(subroute, **payload)
        self.msg_index2 += 1
        body = {"subroute": subroute, "msgIndex": self.msg_index2, "duelid": self.duelid}
        body.update(payload)
        return {"route": PUSH, "body": body, "delay": 0}

    def record_for(self, side):
        return dict(self.record(), myPlayerName=side)

    def record(self):
        return {"duelid": self.duelid, "myPlayerName": "player1", "currentRound": self.round_num,
                "battleType": self.battle_type,
                "autoBattle": self.auto, "player1": self.sides["player1"], "player2": self.sides["player2"]}

    def round(self):
        r = {"roundNum": self.round_num, "state": self.state, "myPlayerName": "player1",
             "firstPlayerName": self.first, "operations": []}
        for side, choose in self.chosen.items():
            r[side + "Choose"] = choose
        if self.period:
            r["chooseStartTime"], r["chooseTotalTime"] = self.period["start"], self.period["total"]
        return r

    def stale(self, side):
        """Whether a choice of side's person is one of an earlier round: a person that says ready for its
        rounds (readyRound) chooses only in a round it said ready for (a late choice after the time-out's
        default is not taken for the next round)."""
        return bool(self.ready_round.get(side)) and self.ready_round[side] != self.round_num

    def turn(self):
        """The side whose choice the round waits for, None when it waits for none."""
        if self.over or self.state not in (1, 2):
            return None
        return self.first if self.state == 1 else rules.other(self.first)

    def command(self, subroute, **payload):
        self.msg_index += 1
        body = {"subroute": subroute, "msgIndex": self.msg_index, "duelid": self.duelid}
        body.update(payload)
        return {"route": PUSH, "body": body, "delay": 0}

    def choose(self, side, card_index, soldiers):
        self.period = None
        self.turns += 1
        player = self.sides[side]
        if self.rules is not None:
            card_index, soldiers = self.rules.valid_choice(side, card_index, soldiers)
        soldiers = max(0, min(int(soldiers), player["remainSoldierNum"]))
        player["remainSoldierNum"] -= soldiers
        if 0 <= card_index < len(player["cardList"]):
            player["cardList"][card_index]["used"] = True
        self.chosen[side] = {"cardIndex": card_index, "soldierNum": soldiers}
        self.state = 2 if self.state == 1 else 3
        return self.command("onPlayerChoosed", round=self.round(),
                            choose={"playerName": side, "cardIndex": card_index, "soldierNum": soldiers,
                                    "abuse": False, "inspire": False})

    def start_round(self):
        self.round_num += 1
        self.state = 1
        self.chosen = {}
        self.first = "player1" if self.round_num % 2 == 1 else "player2"
        duel = {"currentRound": self.round_num}
        if self.rules is not None and self.round_num > 1:
            # Both players as they stand: the cards played before marked used, with their round's outcome.
            duel.update(json.loads(json.dumps({side: self.sides[side] for side in rules.SIDES})))
        out = [self.command("onRoundStart", round=self.round(), duel=duel)]
        if self.first == "player2" and "player2" not in self.humans:
            out.append(self.opponent_choice())
        return out

    def opponent_choice(self):
        if self.rules is not None:
            return self.choose("player2", *self.rules.computer_choice("player2", self.round_num, self.rounds))
        return self.choose("player2", self.round_num - 1, 2)

    def end_round(self):
        self.state = 4
        if self.rules is None:
            self.sides["player2"]["life"] = max(0, self.sides["player2"]["life"] - 100 // self.rounds)
            out = [self.command("onRoundEnd", round=dict(self.round(), result={"winner": "player1"}))]
            if self.round_num >= self.rounds:
                out.append(self.end(True))
            else:
                out.extend(self.start_round())
            return out
        chosen = {side: (c["cardIndex"], c["soldierNum"]) for side, c in self.chosen.items()}
        operations, result = self.rules.resolve(self.first, chosen)
        for side, (index, _) in chosen.items():
            self.sides[side]["cardList"][index]["win"] = result.get("winner") == side
        out = [self.command("onRoundEnd", round=dict(self.round(), result=result, operations=operations))]
        winner = self.rules.outcome(self.round_num >= self.rounds)
        if winner is None:
            out.extend(self.start_round())
        else:
            out.append(self.end(winner == "player1", winner))
        return out

    def end(self, win, winner=None):
        """The end command; winner: the winning side ("" for a draw) of a computed duel."""
        self.over = True
        self.winner = winner if winner is not None else ("player1" if win else "player2")
        if self.rules is None:
            return self.command("onDuelEnd", duel=self.record(),
                                duelEnd={"win": win, "reward": {"coin": 100 if win else 0}})
        end = {"win": win, "winner": self.winner, "reward": {}}
        if self.winner == "":
            end["draw"] = True
        if self.stage and win:
            end["star"] = self.stage[2]
        return self.command("onDuelEnd", duel=self.record(), duelEnd=end)


def seed_battle_players():
    """The seeded battle players (uid -> record): "battle-rookie" (uid 2901, level 2 with 100 experience (where
    level 2 starts), every guide done, 1000 coins, a starter deck of four level-1 cards, chapter 1 passed up to stage 7 (the guided tutorial
    stages behind it), stage 8 open and visited)."""
    from story_service import DEFAULT_ENERGY, GUIDES_DONE
    cards = [{"uid": 2901, "cardorderid": 900 + i, "cardid": c, "level": 1, "exp": 0} for i, c in enumerate(MY_CARDS)]
    return {"2901": {"uid": "2901", "keys": ["mobile:battle-rookie"], "tokens": [],
                     "role": {"nickname": "新兵", "gender": 0, "signature": "", "code": ""},
                     "guides": dict({name: 9 for name in GUIDES_DONE}, **{"battle1-7-1": 1}), "level": 2,
                     "exp": 100, "home": {"level": 2}, "coin": 1000,
                     "cards": cards, "cardcap": 200,
                     "decks": [{"uid": 2901, "deckid": 1, "isdefault": 1, "deckcontent": [900, 901, 902, 903]},
                               {"uid": 2901, "deckid": 2, "isdefault": 0, "deckcontent": []}],
                     "story": {"progress": [{"mapStageId": 1, "stageLevelId": s, "passHardType": 1 if s < 8 else 0,
                                             "isFirstLoad": 1} for s in range(1, 9)],
                               "energy": DEFAULT_ENERGY}}}


def _nickname(record):
    role = record.get("role") if isinstance(record.get("role"), dict) else {}
    return str(role.get("nickname") or record.get("nickname") or "")


def _level(record):
    home = record.get("home") if isinstance(record.get("home"), dict) else {}
    return max(1, rules.whole(record.get("level"), rules.whole(home.get("level"), 1)))


def _deck_cards(record):
    """The duel cards of a player record's default deck (the first deck holding cards when none is the
    default): its first four owned cards the card table knows; [] without one."""
    owned = {rules.whole(c.get("cardorderid")): c for c in record.get("cards") or [] if isinstance(c, dict)}
    decks = [d for d in record.get("decks") or [] if isinstance(d, dict)]
    decks.sort(key=lambda d: 0 if d.get("isdefault") else 1)
    for deck in decks:
        content = deck.get("deckcontent")
        if isinstance(content, str):
            try:
                content = json.loads(content)
            except ValueError:
                content = []
        cards = []
        for orderid in content if isinstance(content, list) else []:
            card = owned.get(rules.whole(orderid, -1))
            made = rules.duel_card(card) if card else None
            if made is not None and all(c["cardorderid"] != made["cardorderid"] for c in cards):
                cards.append(made)
            if len(cards) == rules.DUEL_CARDS:
                break
        if cards:
            return cards
    return []


def _side(name, profile, cards, life, soldiers):
    return {"name": name, "uid": str(profile.get("uid", "")), "nickname": profile.get("nickname", ""),
            "level": profile.get("level", 1), "headpic": profile.get("headpic", ""),
            "titleid": profile.get("titleid", 0), "viplevel": profile.get("viplevel", 0),
            "gender": profile.get("gender", 0), "life": life, "lifeStart": life,
            "remainSoldierNum": soldiers, "soldierStart": soldiers, "cardList": cards}


def _profile(uid, record):
    home = record.get("home") if isinstance(record.get("home"), dict) else {}
    role = record.get("role") if isinstance(record.get("role"), dict) else {}
    return {"uid": str(uid), "nickname": _nickname(record), "level": _level(record),
            "headpic": str(home.get("headpic") or record.get("headpic") or ""),
            "titleid": rules.whole(record.get("titleid")), "viplevel": rules.whole(record.get("viplevel")),
            "gender": rules.whole(role.get("gender"))}


class BattleService:
    def __init__(self, clock=_wall_ms, open_duels=False, players=None, seed=None, log=None, later=None):
        """clock: the session side's time in ms (the lockstep clock with --lockstep); open_duels: getDuel
        makes the built-in duel (--duel) rather than answering that none is open; players: the player
        store (player_store.PlayerStore: player(uid), change(uid, fn)) the computed duels read and credit;
        seed: the seed of the duel seeds (None: a fresh one per run); log: where a line goes; later:
        later(ms, fn) runs fn ms from now on the session's clock (the choosing periods' time-outs; None:
        periods are told but never run out)."""
        self.later = later
        self.open_duels = open_duels
        self.players = players
        self.seeds = random.Random(seed) if seed is not None else random.SystemRandom()
        self.log = log or (lambda line: print(line, file=sys.stderr, flush=True))
        self.session_state = None  # the open connections (session_service.SessionState), for a duel of two
        self.lock = threading.Lock()
        self.duels = {}
        self.made = 0
        self.clock = clock
        self.single = set()  # players whose next getDuel makes a duel (createSingleDuel)
        self.armed = {}  # uid -> {"battle_type", "opponent"} of the duel its next getDuel makes (arm)
        self.friend_requests = set()  # (uid, targetId) asked already
        # Called as hook(uid, win) when a duel ends; each answers pushes sent after onDuelEnd.
        self.end_hooks = []
        # Called as hook(uid, win) when a duel ends, before end_hooks; each answers fields of the reward.
        self.reward_hooks = []
        self._kept = {}  # uid -> the duel state text the world holds for it
        self._resume()

    # ---- the duels the world keeps
    def _keeps(self):
        return self.players is not None and hasattr(self.players, "stage_duels")

    def _row(self, uid):
        """What the world keeps of uid's battles: its duel, the duel armed for it, a createSingleDuel asked."""
        row = {}
        if uid in self.duels:
            row["duel"] = self.duels[uid].saved()
        if uid in self.armed:
            row["armed"] = _plain(self.armed[uid])
        if uid in self.single:
            row["single"] = True
        return row or None

    def _stage(self, uids):
        """Stages the rows of uids (and of the persons of their duels) that changed, for the store's next
        commit; answers whether any did."""
        if not self._keeps():
            return False
        every = set(uids)
        for uid in uids:
            if uid in self.duels:
                every.update(self.duels[uid].humans.values())
        rows = {}
        for uid in sorted(every):
            row = self._row(uid)
            text = json.dumps(row, sort_keys=True) if row is not None else None
            if text != self._kept.get(uid):
                rows[uid] = row
                self._kept[uid] = text
        if rows:
            self.players.stage_duels(rows, made=self.made)
        return bool(rows)

    def _keep(self, *uids):
        """Writes what changed of uids' battles to the world (one transaction); a change the world cannot
        take leaves the duels as the world holds them and goes on up (the request is answered a failure)."""
        try:
            if self._stage(uids):
                self.players.save_duels()
        except Exception:
            self._resume()
            raise

    def _resume(self):
        """The duels, armed duels and asked duels as the world holds them (at start, or after a change the
        world could not take): each running duel goes on where it stood, its choosing period's time-out
        timed again; a duel that ended without its credit kept is credited now."""
        if not self._keeps():
            return
        rows = self.players.duel_rows()
        self.made = max(self.made, self.players.duels_made())
        self.duels, self.armed, self.single, self._kept, made = {}, {}, set(), {}, {}
        for uid, row in rows.items():
            self._kept[uid] = json.dumps(row, sort_keys=True)
            if isinstance(row.get("armed"), dict):
                self.armed[uid] = _unplain(row["armed"])
            if row.get("single"):
                self.single.add(uid)
            if isinstance(row.get("duel"), dict):
                try:
                    state = row["duel"]
                    duel = made.get(state.get("duelid"))
                    if duel is None:
                        duel = made[state.get("duelid")] = Duel.from_saved(state)
                    self.duels[uid] = duel
                except (KeyError, TypeError, ValueError, AttributeError) as e:
                    self.log("[battle] the kept duel of player %s does not read (%s): left out" % (uid, e))
        for duel in made.values():
            key = duel.humans.get("player1")
            if duel.over:
                self._settle(duel)
            elif key is not None and self.duels.get(key) is duel:
                self.log("[battle] %s: resumed in round %d" % (duel.duelid, duel.round_num))
                self._time_again(key, duel)

    def _time_again(self, key, duel):
        """The timer of a resumed duel's turn: its running period's time-out for what is left of it, else
        the period's start as a turn begins."""
        side = duel.turn()
        if duel.rules is None or duel.guided or side is None or side not in duel.humans:
            return
        if duel.period:
            left = duel.period["start"] + duel.period["total"] + TIMEOUT_GRACE - self._now_ms()
            self._schedule(key, duel, max(0, left), lambda: self._time_out(key, duel, side))
        else:
            self._turn_begins(key, duel)

    def _settle(self, duel):
        """Credits the persons of an ended duel whose credit the world does not hold yet."""
        for side, uid in duel.humans.items():
            if side in duel.credited:
                continue
            if "player2" in duel.humans:
                end = duel.ends.get(side)
                reward = end["reward"] if end else (
                    self._reward(uid, duel, duel.winner == side) if duel.rules is not None else {})
            elif duel.rules is not None:
                reward = self._reward(uid, duel, duel.winner == side)
            else:
                continue
            self.log("[battle] %s: its end credited to player %s after the restart" % (duel.duelid, uid))
            self._credit(uid, duel, reward)

    def arm(self, uid, battle_type, opponent=None, rounds=ROUNDS, stage=None, computer=None, guided=False):
        """The next getDuel of uid makes a duel of battle_type against opponent, of that many rounds;
        stage: (chapter, stage, hardType) of a story stage, whose computer side it meets; computer: a
        computer side of battle_rules (the tower's floor, the world boss, a prologue level) the player
        meets instead; guided: the client's guide walks through its rounds, which no period times."""
        with self.lock:
            self.single.add(str(uid))
            self.armed[str(uid)] = {"battle_type": battle_type, "opponent": opponent}
            if guided:
                self.armed[str(uid)]["guided"] = True
            if computer is not None:
                self.armed[str(uid)]["computer"] = computer
            if rounds != ROUNDS:
                self.armed[str(uid)]["rounds"] = max(1, int(rounds))
            if stage is not None:
                self.armed[str(uid)]["stage"] = tuple(stage)
            self._keep(str(uid))

    def _record(self, uid):
        if self.players is None or uid is None:
            return None
        if hasattr(self.players, "player"):
            return self.players.player(uid)
        return self.players.get_player(uid)

    def _make(self, key, armed):
        """A new duel for key as armed: computed when the player's record holds a deck, else fixed."""
        self.made += 1
        battle_type = armed.get("battle_type", 2)
        record = self._record(key)
        cards = _deck_cards(record) if record else []
        if not cards:
            kept = {k: v for k, v in armed.items() if k not in ("stage", "computer")}
            return Duel(self.made, key, **kept)
        me = _profile(key, record)
        stage = armed.get("stage")
        seed = self.seeds.randrange(1 << 32)
        opponent = armed.get("opponent") or {}
        theirs = self._record(opponent.get("uid")) if opponent.get("uid") else None
        their_cards = _deck_cards(theirs) if theirs else []
        other_arm = self.armed.get(str(opponent.get("uid", "")))
        both = (battle_type in PAIRED and their_cards and other_arm and other_arm.get("battle_type") == battle_type
                and str((other_arm.get("opponent") or {}).get("uid", "")) == key)
        if stage:
            them = rules.stage_opponent(*stage)
            battle_type = STORY
        elif armed.get("computer"):
            them = armed["computer"]
        elif their_cards:
            them = dict(_profile(opponent["uid"], theirs), cards=their_cards)
            them["life"], them["soldiers"] = rules.life_for(them["level"]), rules.soldiers_for(them["level"])
        else:
            them = rules.standin_opponent(me["level"], seed)
            them.update({k: opponent[k] for k in ("uid", "nickname", "level") if k in opponent})
        sides = {"player1": _side("player1", me, cards, rules.life_for(me["level"]), rules.soldiers_for(me["level"])),
                 "player2": _side("player2", them, them["cards"], them["life"], them["soldiers"])}
        self.log("[battle] duel duel-%s-%d (type %d%s): seed %d" % (
            key, self.made, battle_type, ", stage %d-%d-%d" % tuple(stage) if stage else "", seed))
        duel = Duel(self.made, key, battle_type=battle_type, rounds=armed.get("rounds", ROUNDS), sides=sides,
                    seed=seed, stage=stage, guided=bool(armed.get("guided")))
        duel.chapter = stage[0] if stage else rules.whole(them.get("chapter"), 1)
        if both:
            # The other person plays side player2 of the same duel.
            friend = str(opponent["uid"])
            duel.humans["player2"] = friend
            self.armed.pop(friend, None)
            self.single.discard(friend)
            self.duels[friend] = duel
        return duel

    def _reward(self, key, duel, win):
        """The reward of a computed duel's end for the player (side player1), by the tables."""
        t = rules.tables()
        record = self._record(key) or {}
        reward = {"coin": 0, "exp": 0}
        if win:
            chapter, hard = (duel.stage[0], duel.stage[2]) if duel.stage else (duel.chapter, 1)
            reward["coin"] = t.income.get(chapter, t.income.get(1, 0)) * max(1, hard)
            # A story stage's experience follows the level table (two wins a level); other battles earn a
            # fifth of their coins.
            reward["exp"] = rules.stage_exp(_level(record), hard) if duel.stage else reward["coin"] // 5
            vip = rules.whole(record.get("viplevel"))
            ratio = t.vip.get(min(vip, max(t.vip))) if vip > 0 and t.vip else 0
            if ratio:
                reward.update({"vipRatio": ratio, "viplevel": vip, "extCoin": int(reward["coin"] * ratio),
                               "extExp": int(reward["exp"] * ratio)})
            if duel.stage:
                reward["passed"] = True
                card = self._chest_card(record, duel)
                if card:
                    reward["cardid"] = card
        if duel.battle_type == LADDER:
            reward["ladderScore"] = WIN_LADDER if win else LOSE_LADDER
            vip = rules.whole(record.get("viplevel"))
            bonus = t.vip.get(min(vip, max(t.vip))) if vip > 0 and t.vip else 0
            if bonus:
                reward["bonusScore"] = bonus
                if win:
                    reward["ladderScore"] += int(round(WIN_LADDER * bonus))
        return reward

    @staticmethod
    def _chest_card(record, duel):
        """The card of a story stage's chest: a stage whose row holds the card chest (box 3), won for the
        first time at that difficulty, grants the card its side led with."""
        chapter, stage, hard = duel.stage
        row = rules.tables().story.get("%d_%d_%d" % (chapter, stage, hard)) or {}
        if rules.whole(row.get("box")) != CARD_CHEST:
            return None
        story = record.get("story") if isinstance(record.get("story"), dict) else {}
        for entry in story.get("progress") or []:
            if (isinstance(entry, dict) and rules.whole(entry.get("mapStageId")) == chapter
                    and rules.whole(entry.get("stageLevelId")) == stage and rules.whole(entry.get("passHardType")) >= hard):
                return None
        cards = duel.sides["player2"]["cardList"]
        return cards[0]["cardid"] if cards else None

    def _credit(self, key, duel, reward):
        """Credits reward and the battle's record to the player in one change of the store; answers the
        account push."""
        entry = {"duelid": duel.duelid, "battleType": duel.battle_type, "seed": duel.seed, "winner": duel.winner,
                 "rounds": duel.round_num, "stage": list(duel.stage) if duel.stage else None,
                 "opponent": duel.sides[rules.other(duel.side_of(key))].get("uid"), "reward": reward,
                 "time": int(self.clock())}

        pushes = []

        def credit(record):
            record["coin"] = rules.whole(record.get("coin"), 5000) + reward.get("coin", 0) + reward.get("extCoin", 0)
            record["exp"] = rules.whole(record.get("exp")) + reward.get("exp", 0) + reward.get("extExp", 0)
            # Experience past a level's total raises the level (the level table).
            level = rules.level_for(_level(record), record["exp"])
            refilled = None
            if level != _level(record):
                record["level"] = level
                if isinstance(record.get("home"), dict) and "level" in record["home"]:
                    record["home"]["level"] = level
                # A level reached fills the energy up to its regeneration's top (energy bought above it
                # stays): a player going on through the stages is never stopped for hours by the
                # ten-minute regeneration alone.
                refilled = max(balances.energy(record, 0), balances.FULL_ENERGY)
                balances.set_energy(record, refilled)
            if reward.get("cardid"):
                cards = record["cards"] if isinstance(record.get("cards"), list) else []
                record["cards"] = cards
                order = next_card_order(record)
                row = rules.tables().row(reward["cardid"]) or {}
                cards.append({"uid": rules.whole(record.get("uid"), rules.whole(key)), "cardorderid": order,
                              "cardid": reward["cardid"], "exp": 0, "level": rules.whole(row.get("level"), 1)})
                cap = rules.whole(record.get("cardcap"), CARD_CAP)
                if len(cards) > cap:
                    pushes.append({"route": OVER_CAPACITY_PUSH, "body": {}, "delay": 0})
            if "ladderScore" in reward:
                ladder = record.setdefault("ladder", {"score": 0, "rank": 0})
                ladder["score"] = max(0, rules.whole(ladder.get("score")) + reward["ladderScore"])
            battles = record.setdefault("battles", [])
            battles.append(entry)
            del battles[:-BATTLE_RECORDS]
            account = {"uid": key, "coin": record["coin"], "exp": record["exp"], "level": _level(record)}
            if refilled is not None:
                account["energy"] = refilled
            return account

        if self.players is None:
            return []
        if hasattr(self.players, "change"):
            side = duel.side_of(key)
            # The duel's end, marked credited for the person, is written in the credit's own transaction.
            with getattr(self.players, "lock", contextlib.nullcontext()):
                duel.credited.append(side)
                try:
                    self._stage(list(duel.humans.values()))
                    account = self.players.change(key, credit)
                except Exception:
                    duel.credited.remove(side)
                    raise
        else:
            duel.credited.append(duel.side_of(key))
            account = credit(self.players.get_player(key))
        return [{"route": "onRemoteUserAccountChanged", "body": {"accountInfo": account}, "delay": 0}] + pushes

    def _finish(self, key, duel, pushes):
        """After a duel's end command among pushes: the reward filled in, credited, the hooks' pushes."""
        win = duel.winner == "player1"
        credited = []
        if duel.rules is not None:
            reward = self._reward(key, duel, win)
            for push in pushes:
                if push["body"].get("subroute") == "onDuelEnd":
                    push["body"]["duelEnd"]["reward"].update(reward)
            credited = self._credit(key, duel, reward)
        self._rewarded(key, win, pushes)
        return pushes + credited + self._ended(key, win)

    def _now_ms(self):
        return int(self.clock())

    def _rewarded(self, key, win, pushes):
        """Adds what reward_hooks answer to the reward of the onDuelEnd push among pushes."""
        extra = {}
        for hook in self.reward_hooks:
            extra.update(hook(key, win) or {})
        for push in pushes:
            if extra and push["body"].get("subroute") == "onDuelEnd":
                push["body"]["duelEnd"]["reward"].update(extra)
        return pushes

    def _ended(self, key, win):
        pushes = []
        for hook in self.end_hooks:
            pushes.extend(hook(key, win) or [])
        return pushes

    # ---- choosing periods
    def _turn_begins(self, key, duel):
        """A turn of a computed duel began: the period of the side it waits for starts now when its person
        has said ready for the round (readyRound, after the round's playback), else PLAYBACK_ALLOWANCE
        later at the latest. Answers the pushes that tell a period started now."""
        side = duel.turn()
        if duel.rules is None or duel.guided or side is None or side not in duel.humans or duel.period:
            return []
        if duel.ready_round.get(side) == duel.round_num:
            return self._start_period(key, duel, side)
        self._schedule(key, duel, PLAYBACK_ALLOWANCE, lambda: self._start_period(key, duel, side))
        return []

    def _start_period(self, key, duel, side):
        """Starts side's choosing period; answers its command "onChooseTimeout" {chooseStartTime,
        chooseTotalTime} (the client's timer runs from them). Run out, the time-out's default is played."""
        duel.turns += 1
        duel.period = {"side": side, "start": self._now_ms(), "total": CHOOSE_TIME}
        self._schedule(key, duel, CHOOSE_TIME + TIMEOUT_GRACE, lambda: self._time_out(key, duel, side))
        return [duel.command("onChooseTimeout", chooseStartTime=duel.period["start"], chooseTotalTime=CHOOSE_TIME)]

    def _schedule(self, key, duel, ms, fn):
        """Runs fn (answering pushes for every person of the duel) ms from now, unless the duel has ended,
        been replaced or gone to another turn by then."""
        if self.later is None:
            return
        turn = duel.turns

        def run():
            # As a package is handled: the session's lock first (the other services' locks come after it).
            busy = getattr(self.session_state, "busy", None)
            with busy if busy is not None else contextlib.nullcontext(), self.lock:
                if self.duels.get(key) is not duel or duel.over or duel.turns != turn:
                    return
                try:
                    pushes = fn()
                    self._keep(*duel.humans.values())
                except Exception as e:
                    self.log("[battle] %s: a timed turn not kept: %s" % (duel.duelid, e))
                    self._resume()
                    return
                if isinstance(pushes, tuple):
                    pushes, extra = pushes
                else:
                    extra = None
                self._deliver(duel, pushes, extra)

        self.later(ms, run)

    def _time_out(self, key, duel, side):
        """side let its period run out: the time-out's default (the computer's rule: its unused card of the
        highest leadership, an even share of its soldiers) is played for it."""
        self.log("[battle] %s: %s chose nothing in round %d: the default is played" % (duel.duelid, side,
                                                                                     duel.round_num))
        index, soldiers = duel.rules.computer_choice(side, duel.round_num, duel.rounds)
        return self._play_choice(key, duel, side, index, soldiers)

    def _play_choice(self, key, duel, side, card_index, soldiers):
        """side's choice and what follows it: the computer's choice when still due, the round's end, the
        next turn or the duel's end. Answers (pushes, extra pushes by side of a duel of two)."""
        pushes = [duel.choose(side, card_index, soldiers)]
        if "player2" in duel.humans:
            if len(duel.chosen) == 2:
                pushes.extend(duel.end_round())
            if duel.over:
                return pushes, self._finish_two(duel, pushes)
            return pushes + self._turn_begins(key, duel), None
        if "player2" not in duel.chosen:
            pushes.append(duel.opponent_choice())
        pushes.extend(duel.end_round())
        if duel.over:
            return self._finish(key, duel, pushes), None
        return pushes + self._turn_begins(key, duel), None

    @staticmethod
    def _skippable(duel):
        return (duel.rules is not None and duel.battle_type in SKIPPED and not duel.over and duel.round_num > 0
                and "player2" not in duel.humans)

    def _skip(self, key, duel):
        """The player skips the rest of its duel: its record marked jumpBattle and told, the rest played out
        here by the time-out's default for the player; answers the broadcast, the end command and what
        follows the end (the rounds between are not sent: the skipping player sees the end at once)."""
        self.log("[battle] %s: skipped in round %d" % (duel.duelid, duel.round_num))
        duel.sides["player1"]["jumpBattle"] = True
        out = [duel.command("onBroadcastDuel", duel=duel.record())]
        pushes = []
        while not duel.over and duel.turn() == "player1":
            index, soldiers = duel.rules.computer_choice("player1", duel.round_num, duel.rounds)
            pushes = self._play_choice(key, duel, "player1", index, soldiers)[0]
        ends = [i for i, p in enumerate(pushes) if p["body"].get("subroute") == "onDuelEnd"]
        return out + (pushes[ends[0]:] if ends else [])

    def _ready(self, key, duel, side):
        """side's person is ready for the round (its playback done): its period starts when it is its turn."""
        if duel.over or duel.round_num == 0:
            return []
        duel.ready_round[side] = duel.round_num
        if duel.rules is None or duel.guided or duel.turn() != side or duel.period:
            return []
        return self._start_period(key, duel, side)

    def _period_times(self, duel):
        """The running period's start and length for a reload; a new period's from now without one (a guided
        duel's has no start: the client's timer stays stopped)."""
        if duel.guided:
            return 0, CHOOSE_TIME
        if duel.period:
            return duel.period["start"], duel.period["total"]
        return self._now_ms(), CHOOSE_TIME

    def _views(self, duel, pushes, extra=None):
        """Each person's own view of pushes ({side: pushes}), with extra pushes by side."""
        extra = extra or {}
        if "player2" not in duel.humans:
            return {"player1": pushes + extra.get("player1", [])}
        return {side: [duel.for_viewer(p, side) for p in pushes] + extra.get(side, []) for side in duel.humans}

    def _deliver(self, duel, pushes, extra=None):
        """Pushes to every person of the duel, each its own view (a timer's pushes: no reply carries them)."""
        for side, pushed in self._views(duel, pushes, extra).items():
            self._send(duel.humans[side], pushed)

    def _send(self, uid, pushes):
        """Pushes to the open connections of uid (the other person of a duel of two)."""
        if self.session_state is None or not pushes:
            return
        for c in self.session_state.open_connections():
            if str(c.uid) == str(uid):
                for p in pushes:
                    c.push(p["route"], p["body"])

    def _both(self, key, duel, pushes, extra=None):
        """Commands for both persons of a duel of two: the asking one's as the reply's pushes, the
        other's pushed to it; extra: further pushes by side."""
        views = self._views(duel, pushes, extra)
        mine = duel.side_of(key)
        for side, uid in duel.humans.items():
            if side != mine:
                self._send(uid, views[side])
        return {"__push": views[mine]}

    def _finish_two(self, duel, pushes):
        """The end of a duel of two: each person's own end, reward and credit; answers extra pushes."""
        extra = {}
        for side, uid in duel.humans.items():
            win = duel.winner == side
            reward = self._reward(uid, duel, win) if duel.rules is not None else {}
            end = {"win": win, "winner": duel.winner, "reward": reward}
            if duel.winner == "":
                end["draw"] = True
            duel.ends[side] = end
            extra[side] = self._credit(uid, duel, reward) + self._ended(uid, win)
        for push in pushes:
            if push["body"].get("subroute") == "onDuelEnd":
                push["body"]["duelEnd"] = duel.ends["player1"]
        return extra

    def _handle_two(self, key, route, body, duel):
        """The battle routes of a friendly duel that two persons play."""
        side = duel.side_of(key)
        if route == "battle.battleHandler.readyDuel":
            mine = [duel.command_for(side, "onDuelStart", duel=duel.record_for(side), startTime=self._now_ms())]
            duel.ready.add(side)
            if len(duel.ready) < 2 or duel.round_num > 0:
                return {"__push": mine}
            started = duel.start_round()
            reply = self._both(key, duel, started + self._turn_begins(key, duel))
            return {"__push": mine + reply["__push"]}
        if route == "battle.battleHandler.chooseCardFight":
            turn = duel.first if duel.state == 1 else rules.other(duel.first)
            if duel.over or duel.state not in (1, 2) or side in duel.chosen or side != turn or duel.stale(side):
                return {"errcode": 2, "errmsg": "not your turn"}
            try:
                card_index, soldiers = int(body.get("cardIndex", 0)), int(body.get("soldierNum", 0))
            except (TypeError, ValueError):
                return {"errcode": 3, "errmsg": "bad choice"}
            pushes, extra = self._play_choice(key, duel, side, card_index, soldiers)
            return self._both(key, duel, pushes, extra)
        if route == "battle.battleHandler.escapeDuel":
            if duel.over:
                return {}
            # An escape loses.
            pushes = [duel.end(side == "player2", rules.other(side))]
            return self._both(key, duel, pushes, self._finish_two(duel, pushes))
        if route == "battle.battleHandler.autoBattle":
            duel.auto = True
            return {}
        if route == "battle.battleHandler.readyRound":
            pushes = self._ready(key, duel, side)
            return self._both(key, duel, pushes) if pushes else {}
        if route == "battle.battleHandler.reloadDuel":
            start, total = self._period_times(duel)
            reload = duel.command_for(side, "onReloadDuel", startTime=self._now_ms(),
                                      round=dict(duel.round(), myPlayerName=side), chooseStartTime=start,
                                      chooseTotalTime=total, duel=duel.record_for(side))["body"]
            return dict(reload, errcode=0)
        return {}

    def handle(self, uid, route, body):
        """The reply to a battle route (pushes under "__push"), or None when the route is not one of them."""
        if route not in ROUTES:
            return None
        body = body if isinstance(body, dict) else {}
        key = str(uid)
        with self.lock:
            try:
                reply = self._handle(key, route, body)
            except Exception:
                self._resume()
                raise
            self._keep(key)
            return reply

    def _handle(self, key, route, body):
        """The reply to a battle route of the player key (under the lock)."""
        if route == "main.friendHandler.requestBeFriend":
            ask = (key, str(body.get("targetId", "")))
            if ask in self.friend_requests:
                return {"status": 500, "err_msg": "已经向对方发送过好友申请"}
            self.friend_requests.add(ask)
            return {"status": 200}
        if route == "main.battleHandler.createSingleDuel":
            running = self.duels.get(key)
            if running is not None and not running.over:
                return {"errcode": 1, "errmsg": "战斗还没有结束"}
            self.single.add(key)
            self.armed.pop(key, None)
            return {}
        if route == "battle.battleHandler.getDuel":
            running = self.duels.get(key)
            if (running is not None and not running.over and key in running.humans.values()
                    and key not in self.single and (not self.open_duels or "player2" in running.humans)):
                # A person of a running duel asks again (its client restarted, on either side): the
                # duel it plays, which its reload then continues.
                return {"duel": running.record_for(running.side_of(key))}
            if not self.open_duels and key not in self.single:
                return {}
            self.single.discard(key)
            self.duels[key] = self._make(key, self.armed.pop(key, {}))
            return {"duel": self.duels[key].record()}
        duel = self.duels.get(key)
        if duel is None:
            return {"errcode": 1, "errmsg": "no duel"}
        if "player2" in duel.humans:
            return self._handle_two(key, route, body, duel)
        if route == "battle.battleHandler.readyDuel":
            pushes = [duel.command("onDuelStart", duel=duel.record(), startTime=self._now_ms())]
            pushes.extend(duel.start_round())
            return {"__push": pushes + self._turn_begins(key, duel)}
        if route == "battle.battleHandler.chooseCardFight":
            if duel.over or duel.state not in (1, 2) or "player1" in duel.chosen or duel.stale("player1"):
                return {"errcode": 2, "errmsg": "not your turn"}
            try:
                card_index, soldiers = int(body.get("cardIndex", 0)), int(body.get("soldierNum", 0))
            except (TypeError, ValueError):
                return {"errcode": 3, "errmsg": "bad choice"}
            return {"__push": self._play_choice(key, duel, "player1", card_index, soldiers)[0]}
        if route == "battle.battleHandler.escapeDuel":
            # An escape loses.
            return {} if duel.over else {"__push": self._finish(key, duel, [duel.end(False, "player2")])}
        if route == "battle.battleHandler.autoBattle":
            duel.auto = True
            return {"__push": self._skip(key, duel)} if self._skippable(duel) else {}
        if route == "battle.battleHandler.readyRound":
            pushes = self._ready(key, duel, "player1")
            return {"__push": pushes} if pushes else {}
        if route == "battle.battleHandler.reloadDuel":
            duel.msg_index += 1
            start, total = self._period_times(duel)
            return {"errcode": 0, "subroute": "onReloadDuel", "msgIndex": duel.msg_index, "duelid": duel.duelid,
                    "startTime": self._now_ms(), "round": duel.round(), "chooseStartTime": start,
                    "chooseTotalTime": total, "duel": duel.record()}
        return {}
