"""Story mode's session routes over the player record's "story" entry.

A player's "story" entry: {"progress": [{"mapStageId", "stageLevelId", "passHardType", "isFirstLoad"}, ...],
"energy"}. A player without one starts at chapter 1 stage 1 (nothing passed, first visit pending) with
30 energy.

Session routes (answered when no script answers them; the player is the one whose token the connection
entered with; a refusal is {"errcode", "errmsg"}):
  main.storyHandler.getProgress     {"errcode": 0, "progress"}: the rows in chapter order, then stage order
  main.storyHandler.firstLoadOver   {chapterId, levelId}: the stage's first visit is over
                                    (isFirstLoad 1); {"errcode": 0}; a stage the player has not reached
                                    is refused (errcode 1)

Control (HTTP side, JSON bodies):
  GET  /__story?uid=U               the player's {"progress", "energy"}
  POST /__story {"uid", "progress"?, "energy"?}  replaces what is given

Seeded players (uids 2433 to 2435, every guide done, level 10): "story-mid" (chapter 1 up to stage 9,
mixed stars, stage 9 not visited yet, energy 30), "story-ch2" (chapter 1 done, chapter 2 up to stage 9)
and "story-ch3" (chapters 1 and 2 done, chapter 3 up to stage 17).
"""

import json
import threading
import urllib.parse

ROUTES = ("main.storyHandler.getProgress", "main.storyHandler.firstLoadOver")
DEFAULT_ENERGY = 30
CHAPTER_STAGES = {1: 18, 2: 17, 3: 17}
GUIDES_DONE = ("first_in", "guide0", "guide1", "guide2", "guide3", "guide4", "guide5", "guide6",
               "guide_prelude_7_0", "guide_home_fight_btn", "guide_home_hero_btn", "guide_home_frag_btn",
               "guide_home_shop_btn", "gudie_shop", "guide_tower", "guide_home_card_btn", "gcard_deck_edit",
               "gcard_upgrade", "gudie_card_up_unlock")


def _row(chapter, stage, stars, first_load=1):
    return {"mapStageId": chapter, "stageLevelId": stage, "passHardType": stars, "isFirstLoad": first_load}


def _done_chapter(chapter):
    return [_row(chapter, s, 3) for s in range(1, CHAPTER_STAGES[chapter] + 1)]


def _story_player(uid, device, progress):
    return {"uid": uid, "keys": ["mobile:" + device], "tokens": [],
            "role": {"nickname": device, "gender": 0, "signature": "", "code": ""},
            "guides": {name: 9 for name in GUIDES_DONE}, "level": 10, "home": {"level": 10},
            "story": {"progress": progress, "energy": DEFAULT_ENERGY}}


def seed_story_players():
    """The records of the seeded story players (uid -> record)."""
    mid = [_row(1, s, stars) for s, stars in zip(range(1, 9), (3, 2, 1, 3, 2, 1, 3, 1))] + [_row(1, 9, 0, 0)]
    ch2 = _done_chapter(1) + [_row(2, s, 2) for s in range(1, 9)] + [_row(2, 9, 0)]
    ch3 = _done_chapter(1) + _done_chapter(2) + [_row(3, s, 1) for s in range(1, 17)] + [_row(3, 17, 0)]
    return {
        "2433": _story_player("2433", "story-mid", mid),
        "2434": _story_player("2434", "story-ch2", ch2),
        "2435": _story_player("2435", "story-ch3", ch3),
    }


def _whole(value):
    if isinstance(value, bool):
        return None
    if isinstance(value, int):
        return value
    if isinstance(value, str) and value.strip().lstrip("-").isdigit():
        return int(value)
    return None


class StoryService:
    def __init__(self, players):
        # players: get_player(uid) -> the record (player_store.PlayerStore or guide_service.MemoryPlayers).
        self.players = players
        self.lock = threading.Lock()

    def story(self, uid):
        player = self.players.get_player(uid)
        with self.lock:
            story = player.get("story")
            if not isinstance(story, dict):
                story = player["story"] = {}
            if not isinstance(story.get("progress"), list):
                story["progress"] = [_row(1, 1, 0, 0)]
            if _whole(story.get("energy")) is None:
                story["energy"] = DEFAULT_ENERGY
            return story

    def handle(self, uid, route, body):
        if route not in ROUTES:
            return None
        if uid is None:
            return {"errcode": 1, "errmsg": "not entered"}
        story = self.story(uid)
        body = body if isinstance(body, dict) else {}
        with self.lock:
            if route == "main.storyHandler.getProgress":
                rows = sorted(story["progress"], key=lambda r: (_whole(r.get("mapStageId")) or 0,
                                                                 _whole(r.get("stageLevelId")) or 0))
                return {"errcode": 0, "progress": json.loads(json.dumps(rows))}
            chapter, stage = _whole(body.get("chapterId")), _whole(body.get("levelId"))
            row = self._row(story, chapter, stage)
            if row is None:
                return {"errcode": 1, "errmsg": "关卡尚未开放"}
            row["isFirstLoad"] = 1
        self._saved()
        return {"errcode": 0}

    @staticmethod
    def _row(story, chapter, stage):
        for row in story["progress"]:
            if _whole(row.get("mapStageId")) == chapter and _whole(row.get("stageLevelId")) == stage:
                return row
        return None

    def control(self, method, url, raw):
        """Answers (status, value) for /__story, or None when the path is another."""
        if url.path != "/__story":
            return None
        if method == "GET":
            uid = urllib.parse.parse_qs(url.query).get("uid", [None])[0]
            if uid is None:
                return 400, {"error": "uid needed"}
            story = self.story(uid)
            with self.lock:
                return 200, json.loads(json.dumps(story))
        if method != "POST":
            return 404, {"error": "no such control route: " + url.path}
        body = json.loads(raw.decode("utf-8")) if raw else None
        if not isinstance(body, dict) or body.get("uid") is None:
            return 400, {"error": "{uid, progress?, energy?} needed"}
        progress, energy = body.get("progress"), body.get("energy")
        if progress is not None and not (isinstance(progress, list) and all(isinstance(r, dict) for r in progress)):
            return 400, {"error": "progress is a list of rows"}
        if energy is not None and (_whole(energy) is None or _whole(energy) < 0):
            return 400, {"error": "energy is a whole number >= 0"}
        story = self.story(body["uid"])
        with self.lock:
            if progress is not None:
                story["progress"] = progress
            if energy is not None:
                story["energy"] = _whole(energy)
        self._saved()
        return 200, {"ok": True}

    def _saved(self):
        save = getattr(self.players, "save", None)
        if save:
            save()
