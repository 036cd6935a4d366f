"""The world boss over the player store, on the server's clock.

The boss itself (shared by every player) is kept by the service: {"hp", "endsAt" (ms), "damage": {uid: total}}.
A player's record keeps "bossNextFight" (ms; 0 when no cool-down runs) and "bossScenario" ("rank-unknown":
the next two getMyRank answer rank -1, then the value). The award card is "bossAwardCard" of the record
(null when absent). Diamonds are the record's "diamond". A seeded record's "bossDamage" (a number) is the
damage it has dealt already, taken into the boss at the first boss request.

Session routes (two answer arrays read by position; fight and reset refuse by a "msg" text):
  main.bossHandler.getBossProgress     [hp, top ranking (best first, at most 10 entries {uid, nickname, headpic,
                                       score}), [0, next fight (ISO text, or -1), server time (ISO text)],
                                       seconds left, reset price, own damage, own rank from 0 (null without
                                       damage), award card type or null]
  main.bossHandler.getMyRank           {"score", "rank"}
  main.bossHandler.bossFight           {"msg"} while cooling, else [next fight, now] (cool-down 60 s); arms the
                                       battle side (type 11, against the boss's side of
                                       battle_rules.boss_opponent, its life the hit points left up to 400;
                                       the fixed duel for a player without a deck); the ended duel adds
                                       its damage (the life the duel took from the boss, 1200 for the fixed
                                       duel), lowers the hit points, and pushes "onBossRankMessage"
                                       {"rank": {"rank", "bossHP"}} to every open connection
  main.bossHandler.bossCDResetRequest  {"cost"}
  main.bossHandler.bossCDReset         clears the cool-down for the price, else {"msg", "errcode": 2002, "errmsg"}
"""

import datetime
import threading

import battle_rules
from values import whole

ROUTES = tuple("main.bossHandler." + r for r in (
    "getBossProgress", "getMyRank", "bossFight", "bossCDResetRequest", "bossCDReset"))
BOSS_HP = 100000
BOSS_SECONDS = 3 * 3600
COOL_DOWN_MS = 60000
RESET_PRICE = 20
FIGHT_DAMAGE = 1200
NO_MONEY = 2002
BATTLE_TYPE = 11


def iso(ms):
    """The server's time text of a date in ms."""
    t = datetime.datetime.fromtimestamp(ms / 1000, tz=datetime.timezone.utc)
    return t.strftime("%Y-%m-%dT%H:%M:%S.") + "%03dZ" % (int(ms) % 1000)


class BossService:
    def __init__(self, players, battle=None, clock=None, session_state=None):
        self.players = players
        self.battle = battle
        self.clock = clock or (lambda: 0)
        self.session_state = session_state
        self.lock = threading.Lock()
        self.boss = {"hp": BOSS_HP, "endsAt": None, "damage": {}}
        self.fighting = set()  # uids whose armed battle is a boss fight
        self.seeded = False
        if battle is not None:
            battle.end_hooks.append(self._duel_ended)

    def _ends_at(self):
        if self.boss["endsAt"] is None:
            self.boss["endsAt"] = int(self.clock()) + BOSS_SECONDS * 1000
        return self.boss["endsAt"]

    def _seed_damage(self):
        """The seeded players' earlier damage, once."""
        if self.seeded:
            return
        self.seeded = True
        store = getattr(self.players, "data", None)
        records = store["players"].values() if isinstance(store, dict) else getattr(self.players, "players", {}).values()
        for record in list(records):
            damage = record.get("bossDamage") if isinstance(record, dict) else None
            if isinstance(damage, int) and not isinstance(damage, bool) and damage > 0 and record.get("uid"):
                self.boss["damage"][str(record["uid"])] = damage
                self.boss["hp"] = max(0, self.boss["hp"] - damage)

    def _ranking(self):
        order = sorted(self.boss["damage"].items(), key=lambda kv: (-kv[1], kv[0]))
        out = []
        for uid, score in order[:10]:
            record = self.players.get_player(uid)
            out.append({"uid": int(uid) if uid.isdigit() else uid, "nickname": record.get("nickname", ""),
                        "headpic": record.get("headpic", ""), "score": score})
        return out

    def _rank_of(self, uid):
        order = sorted(self.boss["damage"].items(), key=lambda kv: (-kv[1], kv[0]))
        for i, (u, _) in enumerate(order):
            if u == uid:
                return i
        return None

    def handle(self, uid, route, body):
        if route not in ROUTES or uid is None:
            return None
        uid = str(uid)
        record = self.players.get_player(uid)
        now = int(self.clock())
        with self.lock:
            self._seed_damage()
            if route.endswith("getBossProgress"):
                next_fight = whole(record.get("bossNextFight"), 0, cut=True)
                left = max(0, (self._ends_at() - now) // 1000)
                return [self.boss["hp"], self._ranking(), [0, iso(next_fight) if next_fight > now else -1, iso(now)],
                        left, RESET_PRICE, self.boss["damage"].get(uid, 0), self._rank_of(uid),
                        record.get("bossAwardCard")]
            if route.endswith("getMyRank"):
                if record.get("bossScenario") == "rank-unknown" and whole(record.get("bossUnknownLeft"), 2, cut=True) > 0:
                    record["bossUnknownLeft"] = whole(record.get("bossUnknownLeft"), 2, cut=True) - 1
                    return {"score": self.boss["damage"].get(uid, 0), "rank": -1}
                rank = self._rank_of(uid)
                return {"score": self.boss["damage"].get(uid, 0), "rank": -1 if rank is None else rank}
            if route.endswith("bossFight"):
                if whole(record.get("bossNextFight"), 0, cut=True) > now:
                    return {"msg": "挑战冷却中，请稍后再来"}
                record["bossNextFight"] = now + COOL_DOWN_MS
                self.fighting.add(uid)
                if self.battle is not None:
                    self.battle.arm(uid, BATTLE_TYPE, computer=battle_rules.boss_opponent(self.boss["hp"]))
                return [iso(record["bossNextFight"]), iso(now)]
            if route.endswith("bossCDResetRequest"):
                return {"cost": RESET_PRICE}
            if route.endswith("bossCDReset"):
                diamonds = whole(record.get("diamond"), 0, cut=True)
                if diamonds < RESET_PRICE:
                    return {"msg": "晶钻不足", "errcode": NO_MONEY, "errmsg": "晶钻不足"}
                record["diamond"] = diamonds - RESET_PRICE
                record["bossNextFight"] = 0
                return {}
        return None

    def _duel_ended(self, uid, win):
        """A boss fight's duel adds its damage and tells every open connection."""
        uid = str(uid)
        with self.lock:
            if uid not in self.fighting:
                return []
            self.fighting.discard(uid)
            damage = self._damage(uid)
            self.boss["damage"][uid] = self.boss["damage"].get(uid, 0) + damage
            self.boss["hp"] = max(0, self.boss["hp"] - damage)
            body = {"rank": {"rank": self._ranking(), "bossHP": self.boss["hp"]}}
        self.push_all("onBossRankMessage", body)
        return []

    def _damage(self, uid):
        """The damage of a boss fight: the life the computed duel took from the boss's side, else (the fixed
        duel of a player without a deck) FIGHT_DAMAGE."""
        duel = (getattr(self.battle, "duels", None) or {}).get(uid)
        if duel is None or getattr(duel, "rules", None) is None or duel.battle_type != BATTLE_TYPE:
            return FIGHT_DAMAGE
        boss = duel.sides["player2"]
        return max(0, whole(boss.get("lifeStart"), 0, cut=True) - whole(boss.get("life"), 0, cut=True))

    def push_all(self, route, body):
        if self.session_state is None:
            return
        for c in self.session_state.open_connections():
            if c.uid is not None:
                c.push(route, body)
