"""The achievements of players that keep an "achievements" record entry.

A player's "achievements" entry: {"done": {id as text: 0 or 1 (claimed)}, "progress": {id: count},
"maxProgress": {id: count}}. Rewards are the "achievement" table's rewardcoin, rewardldt (tickets) and
rewarddiamond, credited to the record's "coin", "ticket" and "diamond". Players without the entry are
left to the other services (the hero card reads the same first route in its own form).

Session routes (a connection that has not entered is refused with {"errcode": 1, "errmsg"}):
  main.userAchievementHandler.getUserAchievementInfo2  {"achData": [{"aid", "dispatched"}, ...]}, the
                                          completed ones by id
  main.userAchievementHandler.getUserAchProgressInfo   {"progress", "maxProgress"}
  main.userAchievementHandler.getAchReward  {aid}: completed and not claimed: credited, claimed,
                                          {"hasNewAch": another completed one is unclaimed}; else
                                          {"errcode": 1, "errmsg"}

Control route:
  POST /__achievements {"uid", "aid"}  completes the achievement (unclaimed) and pushes
                                          "onAchievementUnlocked" {"achievementId"}; {"achievements": the entry}

Seeded player: 2823 "ach-collector" (101 completed and unclaimed, 140 claimed, 102 at 1 of 2, the
achievement message unlocked).
"""

import json
import os
import threading

from values import whole

TABLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "json")
H = "main.userAchievementHandler."
ROUTES = (H + "getUserAchievementInfo2", H + "getUserAchProgressInfo", H + "getAchReward")


def _rows():
    with open(os.path.join(TABLES, "achievement.json"), encoding="utf-8") as f:
        return {str(r["achievementid"]): r for r in json.load(f)}


def seed_achievement_players():
    guides = {name: 9 for name in ("first_in", "guide0", "guide1", "guide2", "guide3", "guide4", "guide5",
                                   "guide6", "guide_home_fight_btn", "guide_home_hero_btn", "guide_home_frag_btn",
                                   "guide_home_shop_btn", "guide_home_card_btn", "guide_ladder_fight",
                                   "guide_arena_fight", "guide_fragment", "guide_dig")}
    return {"2823": {"uid": "2823", "keys": ["mobile:ach-collector"], "tokens": [],
                     "role": {"nickname": "ach-collector", "gender": 0, "signature": "", "code": ""},
                     "guides": guides, "level": 20, "home": {"level": 20}, "coin": 1000, "diamond": 100,
                     "achievements": {"done": {"101": 0, "181": 1},
                                      "progress": {"101": 5, "102": 1, "181": 50},
                                      "maxProgress": {"101": 5, "102": 2, "181": 50}}}}


class AchievementService:
    def __init__(self, players, push=None):
        self.players = players
        self.push = push
        self.lock = threading.Lock()
        self.rows = _rows()

    @staticmethod
    def _entry(record):
        entry = record.get("achievements")
        if not isinstance(entry, dict):
            return None
        for key in ("done", "progress", "maxProgress"):
            if not isinstance(entry.get(key), dict):
                entry[key] = {}
        return entry

    def handle(self, uid, route, body):
        if route not in ROUTES:
            return None
        if uid is None:
            return {"errcode": 1, "errmsg": "not entered"}
        record = self.players.get_player(uid)
        with self.lock:
            entry = self._entry(record)
            if entry is None:
                return None
            done = entry["done"]
            if route == H + "getUserAchievementInfo2":
                ids = sorted(done, key=lambda a: whole(a, texts=True) or 0)
                return {"achData": [{"aid": whole(a, texts=True), "dispatched": 1 if done[a] else 0} for a in ids]}
            if route == H + "getUserAchProgressInfo":
                return {"progress": dict(entry["progress"]), "maxProgress": dict(entry["maxProgress"])}
            aid = whole(body.get("aid"), texts=True) if isinstance(body, dict) else None
            key = str(aid)
            if aid is None or key not in done or done[key] or key not in self.rows:
                return {"errcode": 1, "errmsg": "no reward to claim"}
            row = self.rows[key]
            for field, balance in (("rewardcoin", "coin"), ("rewardldt", "ticket"), ("rewarddiamond", "diamond")):
                amount = whole(row.get(field), texts=True) or 0
                if amount > 0:
                    record[balance] = (whole(record.get(balance), texts=True) or 0) + amount
            done[key] = 1
            return {"hasNewAch": any(not v for v in done.values())}

    def control(self, method, url, raw):
        """Answers (status, value) for /__achievements, or None when the path is another."""
        if url.path != "/__achievements":
            return None
        if method != "POST":
            return 405, {"error": "POST only"}
        try:
            body = json.loads(raw or b"{}")
        except ValueError:
            return 400, {"error": "no JSON"}
        aid = whole(body.get("aid"), texts=True) if isinstance(body, dict) else None
        if aid is None or "uid" not in body or str(aid) not in self.rows:
            return 400, {"error": "uid and a known aid needed"}
        uid = str(body["uid"])
        record = self.players.get_player(uid)
        with self.lock:
            entry = record.get("achievements")
            if not isinstance(entry, dict):
                entry = record["achievements"] = {}
            entry = self._entry(record)
            entry["done"].setdefault(str(aid), 0)
            value = {"achievements": json.loads(json.dumps(entry))}
        if self.push:
            self.push(uid, "onAchievementUnlocked", {"achievementId": aid})
        return 200, value
