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
  main.storyHandler.challenge       {chapterId, levelId, hardType}: a stage the player has reached, at a
                                    difficulty 1..3 no higher than its passHardType + 1 (else errcode 1),
                                    with at least 6 energy (else {"errcode": 2003, "errmsg"}): takes the 6,
                                    pushes "onRemoteUserAccountChanged" {"accountInfo": {"energy"}}, arms
                                    the battle side with the stage (the next getDuel makes its duel, the
                                    stage's computer side against the player's deck) and answers
                                    {"errcode": 0}. The stages the client guides through their rounds
                                    (GUIDED_STAGES at easy: 1-1 to 1-5, and 1-7 while the guide
                                    "battle1-7-1" is below step 1) are armed guided: no choosing period
                                    runs out while the player reads the guide. When that duel ends won, the stage's
                                    passHardType rises to the difficulty, the next stage (or the next
                                    chapter's first) is opened when it had no row, and "storyNewLevel"
                                    {"data": row} goes out after onDuelEnd for the passed stage, then for
                                    the opened one (isNew "1"); the first pass of a chapter's last stage
                                    earns an award-card draw: the draw is made pending (tower_service.py)
                                    and "storyAward" {"mapStageId", "stageLevelId"} follows

  main.storyHandler.challengeGuide  {levelId}: a prologue level 1..6 whose previous level's end guide
                                    ("guide_prelude_<N-1>_1") is done (else errcode 1), at no energy
                                    (a tutorial's battle): arms the battle side with a guided
                                    duel of battleType 7 and two rounds against the level's computer side
                                    (battle_rules.prelude_opponent: the prologue table's name and head,
                                    weak enough that following the guide wins) and answers
                                    {"errcode": 0}. When that duel ends won, "storyGuideNewLevel"
                                    {"data": {"levelid"}} goes out after onDuelEnd (the client advances
                                    the level's end guide)

Control (HTTP side, JSON bodies):
  GET  /__story?uid=U               the player's {"progress", "energy"}
  POST /__story {"uid", "progress"?, "energy"?}  replaces what is given

Seeded players (uids 2433 to 2435, every guide done, level 10 but story-ch3's 25 with a deck that wins its
stage 17): "story-mid" (chapter 1 up to stage 9, mixed stars, stage 9 not visited yet, energy 30),
"story-ch2" (chapter 1 done, chapter 2 up to stage 9) and "story-ch3" (chapters 1 and 2 done, chapter 3 up
to stage 17).

Tutorial players (uids 2731 to 2733, level 1): "story-fresh" (only stage 1-1, past the opening guides
"guide0" and "guide1" but no story, prologue or first-visit guide done), "story-ch1-tutorial" (chapter 1 at stage 3, the prologue and world-map tutorial
done, "guide5" at 1, "guide7_a" and every guide that would end the chapter map's guide pass earlier done)
and "prologue-5" (only stage 1-1, the introduction and prologue levels 1 to 5 done, "guide3" at 1, and
the two tutorial battles that follow the prologue, "battle0-1" and "battle0-2", already played).

The road's players of chapter 1's second part (uids 2734 to 2737, seed_chapter_one_players): each stands as the
new player's road leaves it just before one of the guides met from stage 1-7 to level 10, those guides and
everything after them not begun: "road-1-7", "road-1-8", "road-1-10" and "road-level-10".
"""

import json
import threading
import urllib.parse

import balances
import battle_rules
from values import whole

ROUTES = ("main.storyHandler.getProgress", "main.storyHandler.firstLoadOver", "main.storyHandler.challenge",
          "main.storyHandler.challengeGuide")
GUIDE_LEVELS = 6
GUIDE_BATTLE_TYPE = 7
# The prologue's guided fights are short: each round's choice is walked through by the guide.
GUIDE_ROUNDS = 2
# The story stages (chapter, stage) whose easy battle the client's guide walks through, and the one whose
# guide stops once its guide step is recorded.
GUIDED_STAGES = ((1, 1), (1, 2), (1, 3), (1, 4), (1, 5))
ONCE_GUIDED_STAGE, ONCE_GUIDE = (1, 7), "battle1-7-1"
GUIDE_LEVEL_PUSH = "storyGuideNewLevel"
DEFAULT_ENERGY = 30
CHALLENGE_ENERGY = 6
NO_ENERGY = 2003
NEW_LEVEL_PUSH = "storyNewLevel"
AWARD_PUSH = "storyAward"
CHAPTER_STAGES = {1: 18, 2: 17, 3: 17}
GUIDES_DONE = ("first_in", "guide0", "guide1", "guide2", "guide3", "guide4", "guide5", "guide6",
               "guide_prelude_7_0", "guide_home_fight_btn", "guide_home_hero_btn", "guide_home_frag_btn",
               "guide_home_shop_btn", "gudie_shop", "guide_tower", "guide_home_card_btn", "gcard_deck_edit",
               "gcard_upgrade", "gudie_card_up_unlock",
               # The chapter map's tutorial.
               "chapt_intro_1", "chapt_intro_2", "chapt_intro_3", "chapt_intro_4", "guide_card", "guide_dig",
               "guide_free_fight", "guide_card_up_first_in", "guide_card_edit_unlock", "guide_first_card",
               "guide7_a", "guide7_b", "guide7_c", "guide_eight_unlocked")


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
        "2435": _chapter3_player(_story_player("2435", "story-ch3", ch3)),
    }


# Where story-ch3 stands (chapter 3's stage 17, the chapter's last) a player is about level 25, with a
# deck like LEVEL_20_DECK's: with it the stage is won whatever the duel's seed and the entrusted picks.
CHAPTER3_LEVEL = 25


def _chapter3_player(record):
    record["level"] = CHAPTER3_LEVEL
    record["home"] = {"level": CHAPTER3_LEVEL}
    record.update(battle_rules.seeded_deck(record["uid"], battle_rules.LEVEL_20_DECK))
    return record


def _tutorial_player(uid, device, progress, guides):
    record = _story_player(uid, device, progress)
    record["guides"] = dict(guides)
    record["level"] = 1
    record["home"] = {"level": 1}
    return record


PROLOGUE_DONE = {"guide_prelude_0_0": 1, **{"guide_prelude_%d_1" % n: 1 for n in range(1, 7)}, "guide_prelude_7_0": 1}


def seed_tutorial_players():
    """The records of the story tutorial's players (uid -> record)."""
    ch1 = {"first_in": 1, "guide0": 9, "guide1": 9, "guide2": 9, "guide3": 1, **PROLOGUE_DONE, "chapt_intro_1": 1,
           "guide_card": 1, "gudie_card_up_unlock": 2, "guide_card_up_first_in": 1, "guide_card_edit_unlock": 1,
           "guide7_a": 1, "guide5": 1, "guide_home_card_btn": 3, "gcard_deck_edit": 1, "gcard_upgrade": 1,
           "guide_first_card": 1}
    five = {"guide0": 9, "guide1": 9, "guide_prelude_0_0": 1, **{"guide_prelude_%d_1" % n: 1 for n in range(1, 6)},
            "guide3": 1, "battle0-1": 1, "battle0-2": 1}
    return {
        "2731": _tutorial_player("2731", "story-fresh", [_row(1, 1, 0, 0)], {"guide0": 9, "guide1": 9}),
        "2732": _tutorial_player("2732", "story-ch1-tutorial", [_row(1, 1, 1), _row(1, 2, 1), _row(1, 3, 0)], ch1),
        "2733": _tutorial_player("2733", "prologue-5", [_row(1, 1, 0, 0)], five),
    }


# The guides a player meets from stage 1-7 to level 10, in the order they come, and where each begins:
# battle1-7-1 and guide_eight_unlocked at stage 1-7, guide_free_fight and guide_home_fight_btn once 1-7
# is won (the free hall, then home's fight button), guide_tower once 1-9 is won, guide_ladder_fight on
# reaching level 8 (home, under the chapter map, puts up its ladder pointer as the level's box closes),
# guide_home_frag_btn on reaching level 10.
CHAPTER_ONE_GUIDES = ("battle1-7-1", "guide_eight_unlocked", "guide_free_fight", "guide_home_fight_btn",
                      "guide_tower", "guide_ladder_fight", "guide_home_frag_btn")


def _road_player(uid, device, passed, level, exp, open_guides):
    """A player as the new player's road leaves it: chapter 1 passed on easy up to stage passed, the next
    stage open and not yet visited, at that level and experience, every guide met before done but the
    open_guides (a guide that has begun is at its step there); the starter cards and deck (the deck
    tutorial's card moved in), the coins the shop's tutorial leaves, the day's check-in made."""
    from player_store import fresh_state
    guides = {name: 9 for name in GUIDES_DONE}
    guides.update({"battle1-%d-1" % s: 1 for s in range(1, 5)}, **PROLOGUE_DONE, **{"battle0-1": 1, "battle0-2": 1})
    for name in CHAPTER_ONE_GUIDES:
        guides.pop(name, None)
    guides.update(open_guides)
    record = fresh_state(uid, {"level": level, "exp": exp, "guides": guides, "coin": 10000})
    # The day's check-in made when the road first came home.
    record["checkin"].update(days=1, first=record["checkin"]["date"], last=record["checkin"]["date"])
    deck = record["decks"][0]["deckcontent"]
    deck.append(next(c["cardorderid"] for c in record["cards"] if c["cardid"] == 50111))
    record.update({"uid": uid, "keys": ["mobile:" + device], "tokens": [],
                   "role": {"nickname": "行者", "gender": 0, "signature": "", "code": ""},
                   "home": {"level": level},
                   "story": {"progress": [_row(1, s, 1) for s in range(1, passed + 1)] + [_row(1, passed + 1, 0, 0)],
                             "energy": DEFAULT_ENERGY}})
    return record


def seed_chapter_one_players():
    """The road's players just before the guides of chapter 1's second part (uids 2734 to 2737): "road-1-7"
    (stage 1-7 open, level 4, battle1-7-1 and every later guide not begun), "road-1-8" (1-7 won, level 5,
    the eight-card and 1-7 battle guides done and the free-battle guide at its first step, the chapter
    map's clip into the free hall: home's fight button not yet pressed), "road-1-10" (1-9 won, level 6,
    the free hall's guides done too) and "road-level-10" (1-15 won, just at level 10, every guide before
    done, the ladder's home pointer of level 8 too; home's fragment button and its pointer not yet met)."""
    before_tower = {"battle1-7-1": 9, "guide_eight_unlocked": 9, "guide_free_fight": 9, "guide_home_fight_btn": 9}
    return {
        "2734": _road_player("2734", "road-1-7", 6, 4, 1250, {}),
        "2735": _road_player("2735", "road-1-8", 7, 5, 1600,
                             {"battle1-7-1": 1, "guide_eight_unlocked": 2, "guide_free_fight": 1}),
        "2736": _road_player("2736", "road-1-10", 9, 6, 2500, before_tower),
        "2737": _road_player("2737", "road-level-10", 15, 10, 8100,
                             dict(before_tower, guide_tower=9, guide_ladder_fight=9)),
    }


class StoryService:
    def __init__(self, players, battle=None):
        # players: get_player(uid) -> the record (player_store.PlayerStore or guide_service.MemoryPlayers);
        # battle: the battle side armed by a challenge (its "single" set and "end_hooks").
        self.players = players
        self.lock = threading.Lock()
        self.battle = battle
        self.pending = {}  # uid -> (chapter, stage, hardType) of the armed story battle
        self.pending_guide = {}  # uid -> the prologue level of the armed guided battle
        # Called as hook(uid) after a story stage's duel is won (the activity tasks count it).
        self.won_hooks = []
        # Called as hook(uid) when a won story duel earns an award-card draw (the tower side keeps it).
        self.award_hooks = []
        if battle is not None:
            battle.end_hooks.append(self._duel_ended)

    def story(self, uid):
        player = self.players.get_player(uid)
        with self.lock:
            story = player.get("story")
            if not isinstance(story, dict):
                story = player["story"] = {}
            if not isinstance(story.get("progress"), list):
                story["progress"] = [_row(1, 1, 0, 0)]
            if whole(story.get("energy"), texts=True) is None:
                story["energy"] = DEFAULT_ENERGY
            return story

    def handle(self, uid, route, body):
        if route not in ROUTES:
            return None
        if uid is None:
            return {"errcode": 1, "errmsg": "not entered"}
        story = self.story(uid)
        body = body if isinstance(body, dict) else {}
        if route == "main.storyHandler.challenge":
            return self._challenge(str(uid), story, body)
        if route == "main.storyHandler.challengeGuide":
            return self._challenge_guide(str(uid), story, body)
        with self.lock:
            if route == "main.storyHandler.getProgress":
                rows = sorted(story["progress"], key=lambda r: (whole(r.get("mapStageId"), texts=True) or 0,
                                                                 whole(r.get("stageLevelId"), texts=True) or 0))
                return {"errcode": 0, "progress": json.loads(json.dumps(rows))}
            chapter, stage = whole(body.get("chapterId"), texts=True), whole(body.get("levelId"), texts=True)
            row = self._row(story, chapter, stage)
            if row is None:
                return {"errcode": 1, "errmsg": "关卡尚未开放"}
            row["isFirstLoad"] = 1
        self._saved()
        return {"errcode": 0}

    def _challenge(self, uid, story, body):
        chapter, stage, hard = (whole(body.get(k), texts=True) for k in ("chapterId", "levelId", "hardType"))
        with self.lock:
            row = self._row(story, chapter, stage)
            if row is None:
                return {"errcode": 1, "errmsg": "关卡尚未开放"}
            if hard is None or not 1 <= hard <= 3 or hard > (whole(row.get("passHardType"), texts=True) or 0) + 1:
                return {"errcode": 1, "errmsg": "难度尚未开放"}
            player = self.players.get_player(uid)
            energy = balances.energy(player, story["energy"])
            if energy < CHALLENGE_ENERGY:
                return {"errcode": NO_ENERGY, "errmsg": "体力不足"}
            energy -= CHALLENGE_ENERGY
            balances.set_energy(player, energy)
            self.pending[uid] = (chapter, stage, hard)
            self.pending_guide.pop(uid, None)
        # The battle's lock is taken after the story's is let go (a duel's end takes them the other way).
        if self.battle is not None:
            self.battle.arm(uid, 2, stage=(chapter, stage, hard), guided=self._guided(uid, chapter, stage, hard))
        self._saved()
        return {"errcode": 0, "__push": [{"route": "onRemoteUserAccountChanged",
                                          "body": {"accountInfo": {"uid": uid, "energy": energy}}, "delay": 0}]}

    def _challenge_guide(self, uid, story, body):
        level = whole(body.get("levelId"), texts=True)
        guides = self.players.get_player(uid).get("guides") or {}
        with self.lock:
            if level is None or not 1 <= level <= GUIDE_LEVELS:
                return {"errcode": 1, "errmsg": "关卡尚未开放"}
            if level > 1 and (whole(guides.get("guide_prelude_%d_1" % (level - 1)), texts=True) or 0) < 1:
                return {"errcode": 1, "errmsg": "关卡尚未开放"}
            # The prologue's guided levels cost no energy: a new player reaches chapter 1 with all of it.
            self.pending_guide[uid] = level
            self.pending.pop(uid, None)
        if self.battle is not None:
            self.battle.arm(uid, GUIDE_BATTLE_TYPE, rounds=GUIDE_ROUNDS,
                            computer=battle_rules.prelude_opponent(level), guided=True)
        self._saved()
        return {"errcode": 0}

    def _guided(self, uid, chapter, stage, hard):
        """Whether the client guides the stage's battle at that difficulty."""
        if hard != 1:
            return False
        if (chapter, stage) in GUIDED_STAGES:
            return True
        guides = self.players.get_player(uid).get("guides") or {}
        return (chapter, stage) == ONCE_GUIDED_STAGE and (whole(guides.get(ONCE_GUIDE), texts=True) or 0) < 1

    def _duel_ended(self, uid, win):
        """The pushes after a story duel's end: the passed stage's row, then the opened one's; after a
        prologue duel the level."""
        with self.lock:
            level = self.pending_guide.pop(str(uid), None)
            if level is not None:
                return [{"route": GUIDE_LEVEL_PUSH, "body": {"data": {"levelid": level}}, "delay": 0}] if win else []
        with self.lock:
            armed = self.pending.pop(str(uid), None)
            if armed is None or not win:
                return []
            chapter, stage, hard = armed
            story = self.players.get_player(uid).get("story") or {}
            row = self._row(story, chapter, stage)
            if row is None:
                return []
            first_pass = not (whole(row.get("passHardType"), texts=True) or 0)
            row["passHardType"] = max(whole(row.get("passHardType"), texts=True) or 0, hard)
            out = [json.loads(json.dumps(row))]
            # The first pass of a chapter's last stage earns an award-card draw.
            award = first_pass and stage == CHAPTER_STAGES.get(chapter)
            following = (chapter, stage + 1) if stage < CHAPTER_STAGES.get(chapter, 0) else (chapter + 1, 1)
            if following[0] in CHAPTER_STAGES and self._row(story, *following) is None:
                opened = _row(following[0], following[1], 0, 0)
                story["progress"].append(opened)
                out.append(dict(opened, isNew="1"))
        self._saved()
        for hook in self.won_hooks:
            hook(uid)
        pushes = [{"route": NEW_LEVEL_PUSH, "body": {"data": r}, "delay": 0} for r in out]
        if award:
            for hook in self.award_hooks:
                hook(uid)
            pushes.append({"route": AWARD_PUSH, "body": {"mapStageId": chapter, "stageLevelId": stage}, "delay": 0})
        return pushes

    @staticmethod
    def _row(story, chapter, stage):
        for row in story["progress"]:
            if (whole(row.get("mapStageId"), texts=True) == chapter
                    and whole(row.get("stageLevelId"), texts=True) == stage):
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
        if energy is not None and (whole(energy, texts=True) is None or whole(energy, texts=True) < 0):
            return 400, {"error": "energy is a whole number >= 0"}
        story = self.story(body["uid"])
        with self.lock:
            if progress is not None:
                story["progress"] = progress
            if energy is not None:
                story["energy"] = whole(energy, texts=True)
                balances.set_energy(self.players.get_player(body["uid"]), whole(energy, texts=True))
        self._saved()
        return 200, {"ok": True}

    def _saved(self):
        save = getattr(self.players, "save", None)
        if save:
            save()
