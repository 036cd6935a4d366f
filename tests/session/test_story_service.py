"""The test server's story routes per entered player, the control route and the seeded story players."""

import json
import os
import sys
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "testserver"))

import battle_service as bs  # noqa: E402
import guide_service as gs  # noqa: E402
import player_store  # noqa: E402
import story_service as st  # noqa: E402

PROGRESS = "main.storyHandler.getProgress"
FIRST = "main.storyHandler.firstLoadOver"
CHALLENGE = "main.storyHandler.challenge"
GUIDED = "main.storyHandler.challengeGuide"


def control(service, method, path, body=None):
    raw = json.dumps(body).encode() if body is not None else b""
    return service.control(method, urllib.parse.urlsplit(path), raw)


class StoryServiceTest(unittest.TestCase):
    def test_progress_comes_in_chapter_order_and_first_visits_end(self):
        service = st.StoryService(gs.MemoryPlayers())
        self.assertEqual(service.handle(None, PROGRESS, {}), {"errcode": 1, "errmsg": "not entered"})
        self.assertEqual(service.handle("7", PROGRESS, {})["progress"],
                         [{"mapStageId": 1, "stageLevelId": 1, "passHardType": 0, "isFirstLoad": 0}])
        rows = [st._row(2, 1, 0, 0), st._row(1, 10, 3), st._row(1, 2, 1, 0)]
        self.assertEqual(control(service, "POST", "/__story", {"uid": "7", "progress": rows, "energy": 4}),
                         (200, {"ok": True}))
        got = service.handle("7", PROGRESS, {})["progress"]
        self.assertEqual([(r["mapStageId"], r["stageLevelId"]) for r in got], [(1, 2), (1, 10), (2, 1)])
        cases = [  # (body, reply)
            ({"chapterId": 1, "levelId": 2}, {"errcode": 0}),
            ({"chapterId": "1", "levelId": "10"}, {"errcode": 0}),
            ({"chapterId": 3, "levelId": 1}, {"errcode": 1, "errmsg": "关卡尚未开放"}),
            ({}, {"errcode": 1, "errmsg": "关卡尚未开放"}),
        ]
        for body, reply in cases:
            self.assertEqual(service.handle("7", FIRST, body), reply, body)
        status, story = control(service, "GET", "/__story?uid=7")
        self.assertEqual(status, 200)
        self.assertEqual(story["energy"], 4)
        self.assertEqual([r["isFirstLoad"] for r in story["progress"]], [0, 1, 1])
        self.assertIsNone(service.handle("7", "main.other", {}))

    def test_control_refuses_bad_bodies(self):
        service = st.StoryService(gs.MemoryPlayers())
        for body in ({}, {"uid": "1", "progress": "x"}, {"uid": "1", "energy": -1}, {"uid": "1", "energy": True}):
            self.assertEqual(control(service, "POST", "/__story", body)[0], 400, body)
        self.assertEqual(control(service, "GET", "/__story")[0], 400)
        self.assertIsNone(control(service, "GET", "/__other"))

    def test_seeded_players(self):
        seeded = st.seed_story_players()
        mid = seeded["2433"]
        self.assertEqual(mid["keys"], ["mobile:story-mid"])
        self.assertEqual(mid["story"]["energy"], 30)
        self.assertEqual(mid["level"], 10)
        rows = mid["story"]["progress"]
        self.assertEqual([r["stageLevelId"] for r in rows], list(range(1, 10)))
        self.assertEqual(rows[-1]["isFirstLoad"], 0)
        self.assertGreater(len({r["passHardType"] for r in rows}), 2)
        ch2, ch3 = seeded["2434"]["story"]["progress"], seeded["2435"]["story"]["progress"]
        self.assertEqual((ch2[-1]["mapStageId"], ch2[-1]["stageLevelId"]), (2, 9))
        self.assertEqual((ch3[-1]["mapStageId"], ch3[-1]["stageLevelId"]), (3, 17))

    def test_challenges_check_the_stage_the_difficulty_and_the_energy(self):
        battle = bs.BattleService(clock=lambda: 0)
        service = st.StoryService(gs.MemoryPlayers(), battle=battle)
        rows = [st._row(1, 1, 3), st._row(1, 2, 1), st._row(1, 3, 0, 0)]
        control(service, "POST", "/__story", {"uid": "7", "progress": rows, "energy": 13})
        refused = [  # (body, errcode)
            ({"chapterId": 1, "levelId": 4, "hardType": 1}, 1),
            ({"chapterId": 1, "levelId": 2, "hardType": 3}, 1),
            ({"chapterId": 1, "levelId": 3, "hardType": 2}, 1),
            ({"chapterId": 1, "levelId": 1, "hardType": 4}, 1),
            ({"chapterId": 1, "levelId": 1, "hardType": 0}, 1),
            ({"chapterId": 1, "levelId": 1}, 1),
        ]
        for body, code in refused:
            self.assertEqual(service.handle("7", CHALLENGE, body)["errcode"], code, body)
        self.assertEqual(battle.single, set())
        self.assertEqual(service.handle(None, CHALLENGE, {})["errcode"], 1)
        reply = service.handle("7", CHALLENGE, {"chapterId": 1, "levelId": 2, "hardType": "2"})
        self.assertEqual(reply["errcode"], 0)
        self.assertEqual(reply["__push"], [{"route": "onRemoteUserAccountChanged",
                                            "body": {"accountInfo": {"uid": "7", "energy": 7}}, "delay": 0}])
        self.assertEqual(battle.single, {"7"})
        self.assertEqual(service.handle("7", CHALLENGE, {"chapterId": 1, "levelId": 3, "hardType": 1})["errcode"], 0)
        self.assertEqual(service.handle("7", CHALLENGE, {"chapterId": 1, "levelId": 1, "hardType": 1}),
                         {"errcode": 2003, "errmsg": "体力不足"})
        self.assertEqual(control(service, "GET", "/__story?uid=7")[1]["energy"], 1)

    def play_duel(self, battle, uid, escape=False):
        """Plays the armed duel to its end; answers the pushes after onDuelEnd."""
        self.assertEqual(battle.handle(uid, "battle.battleHandler.getDuel", {})["duel"]["player1"]["uid"], uid)
        battle.handle(uid, "battle.battleHandler.readyDuel", {})
        pushes = []
        if escape:
            pushes = battle.handle(uid, "battle.battleHandler.escapeDuel", {})["__push"]
        else:
            for _ in range(bs.ROUNDS):
                pushes = battle.handle(uid, "battle.battleHandler.chooseCardFight", {"cardIndex": 0, "soldierNum": 1})
                pushes = pushes["__push"]
                if any(p["body"].get("subroute") == "onDuelEnd" for p in pushes):
                    break
        ends = [i for i, p in enumerate(pushes) if p["body"].get("subroute") == "onDuelEnd"]
        self.assertEqual(len(ends), 1)
        return pushes[ends[0] + 1:]

    def test_a_won_story_duel_passes_the_stage_and_opens_the_next(self):
        battle = bs.BattleService(clock=lambda: 0)
        service = st.StoryService(gs.MemoryPlayers(), battle=battle)
        awarded = []
        service.award_hooks.append(awarded.append)
        cases = [  # (rows, challenge (chapter, stage, hard), escape, pushed rows, progress after, award draw)
            ([st._row(1, 8, 3), st._row(1, 9, 0)], (1, 9, 1), False,
             [st._row(1, 9, 1), dict(st._row(1, 10, 0, 0), isNew="1")],
             [(1, 8, 3), (1, 9, 1), (1, 10, 0)], False),
            # A stage passed again at a lower difficulty keeps its stars; nothing new opens.
            ([st._row(1, 9, 2), st._row(1, 10, 0)], (1, 9, 1), False, [st._row(1, 9, 2)], [(1, 9, 2), (1, 10, 0)],
             False),
            # The chapter's last stage opens the next chapter; its first pass earns an award-card draw.
            ([st._row(1, 18, 0)], (1, 18, 1), False, [st._row(1, 18, 1), dict(st._row(2, 1, 0, 0), isNew="1")],
             [(1, 18, 1), (2, 1, 0)], True),
            ([st._row(3, 17, 0)], (3, 17, 1), False, [st._row(3, 17, 1)], [(3, 17, 1)], True),
            # Passed again, at a higher difficulty: no second draw.
            ([st._row(1, 18, 1), st._row(2, 1, 0)], (1, 18, 2), False, [st._row(1, 18, 2)], [(1, 18, 2), (2, 1, 0)],
             False),
            ([st._row(1, 18, 0)], (1, 18, 1), True, [], [(1, 18, 0)], False),
            ([st._row(1, 9, 0)], (1, 9, 1), True, [], [(1, 9, 0)], False),
        ]
        for rows, (chapter, stage, hard), escape, pushed, after, award in cases:
            del awarded[:]
            control(service, "POST", "/__story", {"uid": "7", "progress": rows, "energy": 30})
            reply = service.handle("7", CHALLENGE, {"chapterId": chapter, "levelId": stage, "hardType": hard})
            self.assertEqual(reply["errcode"], 0)
            got = self.play_duel(battle, "7", escape)
            expected = [{"route": "storyNewLevel", "body": {"data": r}, "delay": 0} for r in pushed]
            if award:
                expected.append({"route": "storyAward", "body": {"mapStageId": chapter, "stageLevelId": stage},
                                 "delay": 0})
            self.assertEqual(got, expected, (chapter, stage, hard))
            self.assertEqual(awarded, ["7"] if award else [], (chapter, stage, hard))
            progress = control(service, "GET", "/__story?uid=7")[1]["progress"]
            self.assertEqual([(r["mapStageId"], r["stageLevelId"], r["passHardType"]) for r in progress], after)
        # A duel that no challenge armed pushes nothing of the story.
        battle.single.add("7")
        self.assertEqual(self.play_duel(battle, "7"), [])

    def test_guided_challenges_check_the_level_then_push_it_after_a_won_type_7_duel(self):
        battle = bs.BattleService(clock=lambda: 0)
        players = gs.MemoryPlayers()
        service = st.StoryService(players, battle=battle)
        players.get_player("7")["guides"] = {"guide_prelude_1_1": 1, "guide_prelude_2_1": 1}
        control(service, "POST", "/__story", {"uid": "7", "energy": 12})
        for body in ({"levelId": 4}, {"levelId": 0}, {"levelId": 7}, {"levelId": "x"}, {}):
            self.assertEqual(service.handle("7", GUIDED, body), {"errcode": 1, "errmsg": "关卡尚未开放"}, body)
        self.assertEqual(battle.single, set())
        cases = [  # (level, escape, pushes after onDuelEnd)
            (3, False, [{"route": "storyGuideNewLevel", "body": {"data": {"levelid": 3}}, "delay": 0}]),
            ("1", True, []),
        ]
        for level, escape, pushed in cases:
            self.assertEqual(service.handle("7", GUIDED, {"levelId": level}), {"errcode": 0})
            armed = battle.armed["7"]
            self.assertEqual((armed["battle_type"], armed["rounds"], armed["guided"]), (7, st.GUIDE_ROUNDS, True))
            # The level's opponent, named and faced by the prologue table.
            self.assertEqual((armed["computer"]["nickname"], armed["computer"]["headpic"]),
                             {3: ("暗影刺客", "card_head_8013_1.png"), 1: ("山贼头目", "card_head_8010_1.png")}[int(level)])
            duel = battle.handle("7", "battle.battleHandler.getDuel", {})["duel"]
            self.assertEqual(duel["battleType"], 7)
            self.assertEqual(battle.duels["7"].rounds, st.GUIDE_ROUNDS, "a short fight")
            battle.single.add("7")  # play_duel asks for the duel again
            self.assertEqual(self.play_duel(battle, "7", escape), pushed)
        # The tutorial's battles cost no energy: the player keeps all of it for chapter 1.
        self.assertEqual(service.handle("7", GUIDED, {"levelId": 1}), {"errcode": 0})
        self.assertEqual(control(service, "GET", "/__story?uid=7")[1]["energy"], 12)
        battle.single.add("7")
        self.play_duel(battle, "7", True)
        # The next story duel is a plain one again.
        battle.single.add("7")
        self.assertEqual(battle.handle("7", "battle.battleHandler.getDuel", {})["duel"]["battleType"], 2)

    def test_tutorial_players(self):
        seeded = st.seed_tutorial_players()
        self.assertEqual(sorted(seeded), ["2731", "2732", "2733"])
        fresh, ch1, five = seeded["2731"], seeded["2732"], seeded["2733"]
        self.assertEqual(fresh["keys"], ["mobile:story-fresh"])
        self.assertEqual(fresh["guides"], {"guide0": 9, "guide1": 9})
        self.assertEqual([(r["mapStageId"], r["stageLevelId"]) for r in fresh["story"]["progress"]], [(1, 1)])
        self.assertEqual(ch1["story"]["progress"][-1]["stageLevelId"], 3)
        self.assertEqual((ch1["guides"]["guide5"], ch1["guides"]["guide7_a"]), (1, 1))
        self.assertEqual(five["guides"].get("guide_prelude_5_1"), 1)
        self.assertNotIn("guide_prelude_6_1", five["guides"])
        self.assertEqual(five["guides"]["guide3"], 1)


# The card each prologue level's guide points at, by round (None: any; the table's index 0 is the first own
# card); every level but 1, 4 and 5 refuses a start with soldiers left, and those lead with the whole bar.
GUIDED_CARD = {1: {1: 0, 2: 0}, 2: {1: 0, 2: 0}, 3: {}, 4: {1: 0, 2: 0}, 5: {1: 0, 2: 1}, 6: {1: 1}}


class Clock:
    """The session's clock as the battle side sees it; later() only keeps what would run."""

    def __init__(self):
        self.now = 5000
        self.timers = []

    def later(self, ms, fn):
        self.timers.append((ms, fn))


class PrologueAndGuidedStagesTest(unittest.TestCase):
    """The prologue's six fights and the guided story stages, as a brand-new player meets them."""

    def setUp(self):
        self.clock = Clock()
        self.players = gs.MemoryPlayers()
        self.battle = bs.BattleService(clock=lambda: self.clock.now, players=self.players, seed=5,
                                       log=lambda line: None, later=self.clock.later)
        self.story = st.StoryService(self.players, battle=self.battle)
        self.new_player("7", "阿青")

    def new_player(self, uid, name):
        record = self.players.get_player(uid)
        record.update(player_store.fresh_state(uid))
        record["role"] = {"nickname": name, "gender": 0, "signature": "", "code": ""}
        record["guides"] = {"guide_prelude_0_0": 1}
        return record

    def ask(self, route, body=None, uid="7"):
        return self.battle.handle(uid, "battle.battleHandler." + route, body or {})

    def fight_level(self, level, choose):
        """Challenges prologue level (its earlier levels done) and plays it with choose(round, me) ->
        (cardIndex, soldierNum); answers (the duel as it began, every push)."""
        record = self.players.get_player("7")
        record["guides"].update({"guide_prelude_%d_1" % n: 1 for n in range(1, level)})
        record["shop"]["energy"] = 50
        self.assertEqual(self.story.handle("7", GUIDED, {"levelId": level}), {"errcode": 0})
        began = json.loads(json.dumps(self.ask("getDuel")["duel"]))
        pushes = self.ask("readyDuel")["__push"]
        duel = self.battle.duels["7"]
        while not duel.over:
            pushes += self.ask("readyRound").get("__push", [])
            reply = self.ask("chooseCardFight", dict(zip(("cardIndex", "soldierNum"),
                                                          choose(duel.round_num, duel.sides["player1"]))))
            pushes += reply["__push"]
        return began, pushes

    @staticmethod
    def following_the_guide(level):
        def choose(round_num, me):
            pointed = GUIDED_CARD[level].get(round_num)
            unused = [i for i, c in enumerate(me["cardList"]) if not c["used"]]
            return (pointed if pointed in unused else unused[0]), me["remainSoldierNum"]
        return choose

    @staticmethod
    def commands(pushes, subroute):
        return [p["body"] for p in pushes if p["body"].get("subroute") == subroute]

    def test_each_prologue_fight_is_computed_from_the_new_players_deck_and_credits_what_it_shows(self):
        names = ["山贼头目", "铁甲卫士", "暗影刺客", "狂斧蛮王", "烈焰术士", "黑暗领主"]
        for level in range(1, 7):
            with self.subTest(level=level):
                coin = self.players.get_player("7")["coin"]
                began, pushes = self.fight_level(level, self.following_the_guide(level))
                me, them = began["player1"], began["player2"]
                self.assertEqual((me["nickname"], me["life"], me["remainSoldierNum"]), ("阿青", 100, 10))
                self.assertEqual([c["cardid"] for c in me["cardList"]], [10011, 10021, 10061, 10071], "its deck")
                self.assertEqual(them["nickname"], names[level - 1])
                ends = self.commands(pushes, "onRoundEnd")
                self.assertEqual(len(ends), 2)
                first = ends[0]["round"]
                self.assertEqual(first["result"]["winner"], "player1", "all ten soldiers take round 1")
                self.assertIn({"step": "calStrength"}, first["operations"])
                # Life and soldiers move as the rounds go; round 2 shows the cards of round 1 played.
                second_start = self.commands(pushes, "onRoundStart")[1]["duel"]
                self.assertEqual(second_start["player1"]["remainSoldierNum"], 0)
                self.assertLess(second_start["player2"]["life"], them["life"])
                self.assertEqual([c["used"] for c in second_start["player1"]["cardList"]].count(True), 1)
                # Following the guide wins, and the coins the result shows are the player's.
                end_ = self.commands(pushes, "onDuelEnd")[0]["duelEnd"]
                self.assertTrue(end_["win"])
                self.assertGreater(end_["reward"]["coin"], 0)
                self.assertEqual(self.players.get_player("7")["coin"], coin + end_["reward"]["coin"])
                account = [p for p in pushes if p["route"] == "onRemoteUserAccountChanged"]
                self.assertEqual(account[-1]["body"]["accountInfo"]["coin"], coin + end_["reward"]["coin"])
                self.assertEqual(pushes[-1], {"route": "storyGuideNewLevel", "body": {"data": {"levelid": level}},
                                              "delay": 0})

    def test_following_the_guide_wins_every_level_whatever_the_duel_draws(self):
        for seed in range(60):
            self.battle.seeds.seed(seed)
            for level in range(1, 7):
                _, pushes = self.fight_level(level, self.following_the_guide(level))
                self.assertTrue(self.commands(pushes, "onDuelEnd")[0]["duelEnd"]["win"], (seed, level))

    def test_a_round_without_soldiers_against_the_opponents_is_lost_and_costs_life(self):
        _, pushes = self.fight_level(1, lambda round_num, me: (round_num - 1, 0))
        damage = 0
        for end_ in self.commands(pushes, "onRoundEnd"):
            result = end_["round"]["result"]
            self.assertEqual(end_["round"]["player1Choose"]["soldierNum"], 0)
            self.assertGreater(end_["round"]["player2Choose"]["soldierNum"], 0)
            self.assertEqual(result["winner"], "player2", result)
            damage += result["damage"]
        self.assertEqual(self.commands(pushes, "onDuelEnd")[0]["duel"]["player1"]["life"], 100 - damage)

    def test_guided_battles_never_run_a_choosing_period_and_the_others_do(self):
        record = self.players.get_player("7")
        record["story"] = {"progress": [st._row(1, s, 1) for s in range(1, 9)], "energy": 60}
        cases = [  # (what is challenged, the guide "battle1-7-1", guided)
            ((GUIDED, {"levelId": 1}), 0, True),
            ((CHALLENGE, {"chapterId": 1, "levelId": 1, "hardType": 1}), 0, True),
            ((CHALLENGE, {"chapterId": 1, "levelId": 5, "hardType": 1}), 0, True),
            ((CHALLENGE, {"chapterId": 1, "levelId": 1, "hardType": 2}), 0, False),
            ((CHALLENGE, {"chapterId": 1, "levelId": 6, "hardType": 1}), 0, False),
            ((CHALLENGE, {"chapterId": 1, "levelId": 7, "hardType": 1}), 0, True),
            ((CHALLENGE, {"chapterId": 1, "levelId": 7, "hardType": 1}), 1, False),
            ((CHALLENGE, {"chapterId": 1, "levelId": 8, "hardType": 1}), 0, False),
        ]
        for (route, body), step, guided in cases:
            with self.subTest(body=body, step=step):
                record["guides"]["battle1-7-1"] = step
                record["shop"]["energy"] = 50
                self.clock.timers.clear()
                self.assertEqual(self.story.handle("7", route, body)["errcode"], 0)
                self.ask("getDuel")
                started = self.ask("readyDuel")["__push"]
                ready = self.ask("readyRound").get("__push", [])
                reload = self.ask("reloadDuel")
                periods = self.commands(started + ready, "onChooseTimeout")
                if guided:
                    # Nothing times the player: no period told, none in the round, none to run out.
                    self.assertEqual((periods, self.clock.timers), ([], []))
                    self.assertNotIn("chooseStartTime", self.commands(started, "onRoundStart")[0]["round"])
                    self.assertFalse(reload["chooseStartTime"], "a reload keeps the client's timer stopped")
                else:
                    self.assertEqual([p["chooseTotalTime"] for p in periods], [bs.CHOOSE_TIME])
                    self.assertIn(bs.CHOOSE_TIME + bs.TIMEOUT_GRACE, [ms for ms, _ in self.clock.timers], "its time-out")
                    self.assertEqual(reload["chooseStartTime"], periods[0]["chooseStartTime"])
                self.ask("escapeDuel")


if __name__ == "__main__":
    unittest.main()
