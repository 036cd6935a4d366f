"""The tower climb and the award-card draw over the player record's "tower" and "award" entries.

A player's "tower" entry: {chapter id as text: {"progress", "power", "resetNum"}, ...}, and "towerChecks"
the count of daily reset checks; "freeReset" is 1 for every player. Floors per tower: the rows "C_0_N" of
the story table. A player's "award" entry: {"pending": bool, "drawn": [3 entries, 0 where none], "draws":
count of this award's draws}. Energy is the story entry's (story_service.py), diamonds the record's.

Session routes (a refusal is {"errcode", "errmsg"}):
  main.towerHandler.getTowerProgress      {towerId}: {"errcode": 0, "mapStageId", "progress", "power",
                                          "freeReset", "resetNum", "cardGroup": [1, 2, 3]}
  main.towerHandler.challengeLevel        {chapterId, levelId}: levelId must be progress + 1 within the
                                          tower (else errcode 500); 6 energy (else 2003); arms the battle
                                          side (a Tower duel, type 5, against the floor's computer side of
                                          battle_rules.tower_opponent; the fixed duel for a player without a
                                          deck); its win earns the chapter's income; a won tower duel
                                          adds the floor and pushes "towerNewLevel" {"data": {"progress",
                                          "mapStageId"}}; every third floor sets a pending award draw
                                          and its duel's reward carries "drawCard"
  main.towerHandler.resetOneTowerByDaimand {mapStageId}: free while resetNum < freeReset (resetNum + 1),
                                          else 50 diamonds (2002 when short); progress 0
  main.towerHandler.towerResetCost        {"errcode": 0, "cost", "left"}
  main.towerHandler.checkReset2           {"errcode": 0}; counted
  main.towerHandler.getAward2             {index 1..3}: the first draw of an award is free, then 20, 40, ...
                                          diamonds (2002 when short); {"errcode": 0, "diamond": the next
                                          price, "cards": [drawn, other, other]} from a fixed sequence that
                                          holds a rarity-4 card and an award text
  main.towerHandler.getAwardGetted        {"errcode": 0, "cards": the drawn entries by position}
  main.towerHandler.completeTowerCardAward the award ends; {"errcode": 0}
  main.towerHandler.hasAward              {"errcode": 0, "hasAward": whether an award is pending}

Control routes (kestrove_server.py):
  GET  /__tower?uid=U   {"tower", "award", "towerChecks", "diamond"} of the player
  POST /__tower {"uid", "chapter", "progress"?, "power"?, "resetNum"?} sets the tower's whole numbers
  POST /__award {"uid"} makes an award draw pending, as a "storyAward" push does

Seeded player (uid 2781): "side-modes", story past stage 9 of chapter 3, tower 3 at floor 4 of 10 with
power 50, energy 30, 100 diamonds, level 20, a deck that wins chapter 3's sixth floor
(battle_rules.LEVEL_20_DECK), chapter 3's
first digger finished and not collected (dig_service.py).
"""

import json
import os
import threading
import urllib.parse

import balances
import battle_rules
from dig_service import seed_dig
from values import whole

TABLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "json")
ROUTES = tuple("main.towerHandler." + r for r in (
    "getTowerProgress", "challengeLevel", "resetOneTowerByDaimand", "towerResetCost", "checkReset2",
    "getAward2", "getAwardGetted", "completeTowerCardAward", "hasAward"))
FREE_RESET = 1
RESET_PRICE = 50
CHALLENGE_ENERGY = 6
NO_ENERGY = 2003
NO_MONEY = 2002
DRAW_STEP = 20
SEQUENCE = [10041, 1011, "coin:100", 1012, 1013, 10042]
CARD_GROUPS = [1, 2, 3]
TOWER_BATTLE = 5


def tower_floors(chapter):
    """The floor count of a chapter's tower: the story rows "C_0_N"."""
    with open(os.path.join(TABLES, "story.json"), encoding="utf-8") as f:
        rows = json.load(f)
    prefix = "%d_0_" % chapter
    return sum(1 for r in rows if str(r.get("id", "")).startswith(prefix))


def seed_tower_players():
    guides = {name: 9 for name in ("first_in", "guide0", "guide1", "guide2", "guide3", "guide4", "guide5",
                                   "guide6", "guide_prelude_7_0", "guide_home_fight_btn", "guide_home_hero_btn",
                                   "guide_home_frag_btn", "guide_home_shop_btn", "gudie_shop", "guide_tower",
                                   "guide_home_card_btn", "gcard_deck_edit", "gcard_upgrade",
                                   "gudie_card_up_unlock", "guide_ladder_fight", "guide_arena_fight",
                                   "guide_fragment")}
    progress = [{"mapStageId": c, "stageLevelId": s, "passHardType": 3, "isFirstLoad": 1}
                for c, n in ((1, 18), (2, 17)) for s in range(1, n + 1)]
    progress += [{"mapStageId": 3, "stageLevelId": s, "passHardType": 3 if s < 10 else 0, "isFirstLoad": 1}
                 for s in range(1, 11)]
    return {"2781": seed_dig({"uid": "2781", "keys": ["mobile:side-modes"], "tokens": [],
                     "role": {"nickname": "side-modes", "gender": 0, "signature": "", "code": ""},
                     "guides": guides, "level": 20, "home": {"level": 20}, "diamond": 100,
                     "story": {"progress": progress, "energy": 30},
                     "tower": {"3": {"progress": 4, "power": 50, "resetNum": 0}},
                     **battle_rules.seeded_deck(2781, battle_rules.LEVEL_20_DECK)})}


class TowerService:
    def __init__(self, players, battle=None):
        self.players = players
        self.battle = battle
        self.lock = threading.Lock()
        self.pending = {}  # uid -> (chapter, floor) of the armed tower battle
        if battle is not None:
            battle.reward_hooks.append(self._duel_reward)
            battle.end_hooks.append(self._duel_ended)

    def _tower(self, record, chapter):
        towers = record.setdefault("tower", {})
        t = towers.setdefault(str(chapter), {})
        for key, default in (("progress", 0), ("power", 0), ("resetNum", 0)):
            if whole(t.get(key), texts=True) is None:
                t[key] = default
        return t

    @staticmethod
    def _award(record):
        award = record.get("award")
        if not isinstance(award, dict):
            award = record["award"] = {}
        if not isinstance(award.get("drawn"), list) or len(award["drawn"]) != 3:
            award["drawn"] = [0, 0, 0]
        if whole(award.get("draws"), texts=True) is None:
            award["draws"] = 0
        return award

    def set_award(self, uid):
        """Makes an award draw pending for the player (a "storyAward" push or a test)."""
        record = self.players.get_player(uid)
        with self.lock:
            award = self._award(record)
            award.update(pending=True, drawn=[0, 0, 0], draws=0)

    def control(self, method, url, raw):
        """Answers (status, value) for /__tower and /__award, or None when the path is another."""
        if url.path not in ("/__tower", "/__award"):
            return None
        if method == "GET" and url.path == "/__tower":
            uid = urllib.parse.parse_qs(url.query).get("uid", [None])[0]
            if uid is None:
                return 400, {"error": "uid needed"}
            record = self.players.get_player(uid)
            with self.lock:
                return 200, json.loads(json.dumps({key: record.get(key) for key in
                                                   ("tower", "award", "towerChecks", "diamond")}))
        if method != "POST":
            return 404, {"error": "no such control route: " + url.path}
        try:
            body = json.loads(raw.decode("utf-8")) if raw else None
        except ValueError:
            body = None
        if not isinstance(body, dict) or body.get("uid") is None:
            return 400, {"error": "{uid, ...} needed"}
        uid = str(body["uid"])
        if url.path == "/__award":
            self.set_award(uid)
        else:
            chapter = whole(body.get("chapter"), texts=True)
            if chapter is None or tower_floors(chapter) == 0:
                return 400, {"error": "a chapter with a tower needed"}
            values = {key: whole(body[key], texts=True) for key in ("progress", "power", "resetNum") if key in body}
            if any(v is None for v in values.values()):
                return 400, {"error": "progress, power and resetNum are whole numbers"}
            record = self.players.get_player(uid)
            with self.lock:
                self._tower(record, chapter).update(values)
        save = getattr(self.players, "save", None)
        if save:
            save()
        return 200, {"ok": True}

    def handle(self, uid, route, body):
        if route not in ROUTES:
            return None
        if uid is None:
            return {"errcode": 1, "errmsg": "not entered"}
        record = self.players.get_player(uid)
        body = body if isinstance(body, dict) else {}
        name = route.rsplit(".", 1)[1]
        if name == "challengeLevel":
            return self._challenge(str(uid), record, body)
        with self.lock:
            if name == "getTowerProgress":
                chapter = whole(body.get("towerId"), texts=True)
                if chapter is None or tower_floors(chapter) == 0:
                    return {"errcode": 500, "errmsg": "没有这座塔"}
                t = self._tower(record, chapter)
                return {"errcode": 0, "mapStageId": chapter, "progress": t["progress"], "power": t["power"],
                        "freeReset": FREE_RESET, "resetNum": t["resetNum"], "cardGroup": list(CARD_GROUPS)}
            if name == "resetOneTowerByDaimand":
                chapter = whole(body.get("mapStageId"), texts=True)
                if chapter is None or tower_floors(chapter) == 0:
                    return {"errcode": 500, "errmsg": "没有这座塔"}
                t = self._tower(record, chapter)
                if t["resetNum"] < FREE_RESET:
                    t["resetNum"] += 1
                else:
                    diamond = whole(record.get("diamond"), texts=True) or 0
                    if diamond < RESET_PRICE:
                        return {"errcode": NO_MONEY, "errmsg": "晶钻不足"}
                    record["diamond"] = diamond - RESET_PRICE
                t["progress"] = 0
                return {"errcode": 0}
            if name == "towerResetCost":
                towers = record.get("tower") if isinstance(record.get("tower"), dict) else {}
                used = max([whole(t.get("resetNum"), texts=True) or 0
                            for t in towers.values() if isinstance(t, dict)] + [0])
                left = max(0, FREE_RESET - used)
                return {"errcode": 0, "cost": 0 if left else RESET_PRICE, "left": left}
            if name == "checkReset2":
                record["towerChecks"] = (whole(record.get("towerChecks"), texts=True) or 0) + 1
                return {"errcode": 0}
            award = self._award(record)
            if name == "hasAward":
                return {"errcode": 0, "hasAward": bool(award.get("pending"))}
            if name == "getAwardGetted":
                return {"errcode": 0, "cards": list(award["drawn"])}
            if name == "completeTowerCardAward":
                award.update(pending=False, drawn=[0, 0, 0], draws=0)
                return {"errcode": 0}
            return self._draw(record, award, body)

    def _draw(self, record, award, body):
        index = whole(body.get("index"), texts=True)
        if index is None or not 1 <= index <= 3 or award["drawn"][index - 1]:
            return {"errcode": 500, "errmsg": "无法翻这张牌"}
        price = DRAW_STEP * award["draws"]
        diamond = whole(record.get("diamond"), texts=True) or 0
        if diamond < price:
            return {"errcode": NO_MONEY, "errmsg": "晶钻不足"}
        record["diamond"] = diamond - price
        start = award["draws"] % len(SEQUENCE)
        cards = [SEQUENCE[(start + k) % len(SEQUENCE)] for k in range(3)]
        award["drawn"][index - 1] = cards[0]
        award["draws"] += 1
        return {"errcode": 0, "diamond": DRAW_STEP * award["draws"], "cards": cards}

    def _challenge(self, uid, record, body):
        chapter, level = whole(body.get("chapterId"), texts=True), whole(body.get("levelId"), texts=True)
        with self.lock:
            floors = tower_floors(chapter) if chapter is not None else 0
            t = self._tower(record, chapter) if floors else None
            if t is None or level != t["progress"] + 1 or level > floors:
                return {"errcode": 500, "errmsg": "无法挑战这一层"}
            energy = balances.energy(record)
            if energy < CHALLENGE_ENERGY:
                return {"errcode": NO_ENERGY, "errmsg": "体力不足"}
            balances.set_energy(record, energy - CHALLENGE_ENERGY)
            self.pending[uid] = (chapter, level)
        if self.battle is not None:
            # The floor's own computer side (a player with a deck meets it; one without plays the fixed duel).
            self.battle.arm(uid, TOWER_BATTLE, computer=dict(battle_rules.tower_opponent(chapter, level), chapter=chapter))
        return {"errcode": 0, "__push": [
            {"route": "onRemoteUserAccountChanged", "body": {"accountInfo": {"uid": uid, "energy": balances.energy(record)}},
             "delay": 0},
            {"route": "tower_power_add", "body": {"data": {"delta": "3"}}, "delay": 0}]}

    def _duel_reward(self, uid, win):
        """A won tower duel on every third floor carries the award draw in its reward."""
        with self.lock:
            armed = self.pending.get(str(uid))
        return {"drawCard": 1} if win and armed is not None and armed[1] % 3 == 0 else {}

    def _duel_ended(self, uid, win):
        """After a won tower duel: the floor is added and announced; every third floor grants a draw."""
        with self.lock:
            armed = self.pending.pop(str(uid), None)
            if armed is None or not win:
                return []
            chapter, level = armed
            record = self.players.get_player(uid)
            t = self._tower(record, chapter)
            t["progress"] = max(t["progress"], level)
            t["power"] += 3
            if level % 3 == 0:
                award = self._award(record)
                award.update(pending=True, drawn=[0, 0, 0], draws=0)
        return [{"route": "towerNewLevel", "body": {"data": {"progress": level, "mapStageId": chapter}},
                 "delay": 0}]
