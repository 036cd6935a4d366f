"""The battle side of the session: a small duel that the server drives, for the battle routes.

One duel per player (the one whose token the connection entered with), made by getDuel and kept until
the next getDuel. The player is side "player1" and always wins: four rounds, the side choosing first
alternating (player1 in odd rounds); the opponent chooses card r - 1 with 2 soldiers in round r, right
after the round start when it chooses first, else right after the player's choice. Every command goes
out as the push "battle.onBattleCommand" {"subroute", "msgIndex" (1, 2, ... per duel), "duelid", ...}.

Session routes (answered when no script answers them):
  battle.battleHandler.getDuel           {} (no duel is open) by default; with --duel {"duel": the duel record},
                                         a new duel each time
  main.towerHandler.hasAward             {"hasAward": false}
  battle.battleHandler.readyDuel         {}; pushes onDuelStart and the first onRoundStart
  battle.battleHandler.readyRound        {}
  battle.battleHandler.chooseCardFight   {"cardIndex", "soldierNum"}: {}; pushes the echo of the choice,
                                         the opponent's choice when it is still due, onRoundEnd, then the
                                         next onRoundStart or, after round 4, onDuelEnd (win true)
  battle.battleHandler.escapeDuel        {}; pushes onDuelEnd (win false)
  battle.battleHandler.autoBattle        {}; marks the duel autoBattle
  battle.battleHandler.reloadDuel        {"errcode": 0, "subroute": "onReloadDuel", "msgIndex", "duelid",
                                         "startTime", "round", "chooseStartTime", "chooseTotalTime", "duel"}
A route before getDuel answers {"errcode": 1, "errmsg": "no duel"}.
  main.battleHandler.createSingleDuel    {}: the next getDuel makes the built-in duel; while a duel of the
                                         player is still running {"errcode": 1, "errmsg"}
Other services arm a duel with arm(uid, battle_type, opponent): the next getDuel of uid makes the built-in
duel with that "battleType" and that player2 ({"uid", "nickname", "level"}), e.g. a friendly fight (4), and
as many rounds as asked (four by default; the prologue's guided fights have two).
  main.friendHandler.requestBeFriend     {"targetId"}: {"status": 200} the first time for a target, then
                                         {"status": 500, "err_msg"}

When a duel ends (its last round or an escape) each of reward_hooks (uid, win) may add fields to the reward of
onDuelEnd (e.g. the tower's "drawCard"), then each of end_hooks (uid, win) may add pushes after it.

A reply that carries pushes keeps them under "__push" ([{"route", "body", "delay"}]); the session side
sends them after the reply as it does a script's "push".
"""

import threading
import time

ROUTES = ("battle.battleHandler.getDuel", "battle.battleHandler.readyDuel", "battle.battleHandler.readyRound",
          "battle.battleHandler.chooseCardFight", "battle.battleHandler.escapeDuel",
          "battle.battleHandler.autoBattle", "battle.battleHandler.reloadDuel")
ROUTES += ("main.battleHandler.createSingleDuel", "main.friendHandler.requestBeFriend")
PUSH = "battle.onBattleCommand"
ROUNDS = 4
CHOOSE_TIME = 30000
MY_CARDS = [10011, 10021, 10031, 10041]
THEIR_CARDS = [10051, 10061, 1012, 1013]


def _wall_ms():
    return time.time() * 1000


class Duel:
    def __init__(self, number, uid, battle_type=2, opponent=None, rounds=ROUNDS):
        self.rounds = rounds
        self.duelid = "duel-%s-%d" % (uid, number)
        self.msg_index = 0
        self.round_num = 0
        self.state = 0
        self.first = "player1"
        self.over = False
        self.auto = False
        self.sides = {
            "player1": {"name": "player1", "uid": str(uid), "nickname": "player " + str(uid), "life": 100,
                        "lifeStart": 100, "remainSoldierNum": 10, "soldierStart": 10, "level": 1,
                        "cardList": [{"cardid": c, "cardorderid": 100 + i, "used": False}
                                     for i, c in enumerate(MY_CARDS)]},
            "player2": {"name": "player2", "uid": "10000", "nickname": "computer", "life": 100, "lifeStart": 100,
                        "remainSoldierNum": 10, "soldierStart": 10, "level": 1,
                        "cardList": [{"cardid": c, "cardorderid": 0, "used": False} for c in THEIR_CARDS]},
        }
        self.chosen = {}
        self.battle_type = battle_type
        for key in ("uid", "nickname", "level"):
            if opponent and key in opponent:
                self.sides["player2"][key] = opponent[key]

    def record(self):
        return {"duelid": self.duelid, "myPlayerName": "player1", "currentRound": self.round_num,
                "battleType": self.battle_type,
                "autoBattle": self.auto, "player1": self.sides["player1"], "player2": self.sides["player2"]}

    def round(self):
        r = {"roundNum": self.round_num, "state": self.state, "myPlayerName": "player1",
             "firstPlayerName": self.first, "operations": []}
        for side, choose in self.chosen.items():
            r[side + "Choose"] = choose
        return r

    def command(self, subroute, **payload):
        self.msg_index += 1
        body = {"subroute": subroute, "msgIndex": self.msg_index, "duelid": self.duelid}
        body.update(payload)
        return {"route": PUSH, "body": body, "delay": 0}

    def choose(self, side, card_index, soldiers):
        player = self.sides[side]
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
        out = [self.command("onRoundStart", round=self.round(), duel={"currentRound": self.round_num})]
        if self.first == "player2":
            out.append(self.opponent_choice())
        return out

    def opponent_choice(self):
        return self.choose("player2", self.round_num - 1, 2)

    def end_round(self):
        self.state = 4
        self.sides["player2"]["life"] = max(0, self.sides["player2"]["life"] - 100 // self.rounds)
        out = [self.command("onRoundEnd", round=dict(self.round(), result={"winner": "player1"}))]
        if self.round_num >= self.rounds:
            out.append(self.end(True))
        else:
            out.extend(self.start_round())
        return out

    def end(self, win):
        self.over = True
        return self.command("onDuelEnd", duel=self.record(), duelEnd={"win": win, "reward": {"coin": 100 if win else 0}})


class BattleService:
    def __init__(self, clock=_wall_ms, open_duels=False):
        """clock: the session side's time in ms (the lockstep clock with --lockstep); open_duels: getDuel
        makes the built-in duel (--duel) rather than answering that none is open."""
        self.open_duels = open_duels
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

    def arm(self, uid, battle_type, opponent=None, rounds=ROUNDS):
        """The next getDuel of uid makes a duel of battle_type against opponent, of that many rounds."""
        with self.lock:
            self.single.add(str(uid))
            self.armed[str(uid)] = {"battle_type": battle_type, "opponent": opponent}
            if rounds != ROUNDS:
                self.armed[str(uid)]["rounds"] = max(1, int(rounds))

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

    def handle(self, uid, route, body):
        """The reply to a battle route (pushes under "__push"), or None when the route is not one of them."""
        if route not in ROUTES:
            return None
        body = body if isinstance(body, dict) else {}
        key = str(uid)
        with self.lock:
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
                if not self.open_duels and key not in self.single:
                    return {}
                self.single.discard(key)
                self.made += 1
                self.duels[key] = Duel(self.made, key, **self.armed.pop(key, {}))
                return {"duel": self.duels[key].record()}
            duel = self.duels.get(key)
            if duel is None:
                return {"errcode": 1, "errmsg": "no duel"}
            if route == "battle.battleHandler.readyDuel":
                pushes = [duel.command("onDuelStart", duel=duel.record(), startTime=self._now_ms())]
                pushes.extend(duel.start_round())
                return {"__push": pushes}
            if route == "battle.battleHandler.chooseCardFight":
                if duel.over or duel.state not in (1, 2) or "player1" in duel.chosen:
                    return {"errcode": 2, "errmsg": "not your turn"}
                try:
                    card_index, soldiers = int(body.get("cardIndex", 0)), int(body.get("soldierNum", 0))
                except (TypeError, ValueError):
                    return {"errcode": 3, "errmsg": "bad choice"}
                pushes = [duel.choose("player1", card_index, soldiers)]
                if "player2" not in duel.chosen:
                    pushes.append(duel.opponent_choice())
                pushes.extend(duel.end_round())
                if duel.over:
                    self._rewarded(key, True, pushes)
                    pushes.extend(self._ended(key, True))
                return {"__push": pushes}
            if route == "battle.battleHandler.escapeDuel":
                return {} if duel.over else {"__push": self._rewarded(key, False, [duel.end(False)]) + self._ended(key, False)}
            if route == "battle.battleHandler.autoBattle":
                duel.auto = True
                return {}
            if route == "battle.battleHandler.reloadDuel":
                duel.msg_index += 1
                return {"errcode": 0, "subroute": "onReloadDuel", "msgIndex": duel.msg_index, "duelid": duel.duelid,
                        "startTime": self._now_ms(), "round": duel.round(), "chooseStartTime": self._now_ms(),
                        "chooseTotalTime": CHOOSE_TIME, "duel": duel.record()}
            return {}
