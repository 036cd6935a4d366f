"""The test server's tower and award-draw routes."""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "testserver"))

import tower_service as ts  # noqa: E402

T = "main.towerHandler."


class Players:
    def __init__(self, players):
        self.players = players

    def get_player(self, uid):
        return self.players.setdefault(str(uid), {})


class Battle:
    def __init__(self):
        import threading
        self.lock = threading.Lock()
        self.single = set()
        self.end_hooks = []
        self.reward_hooks = []
        self.armed = {}

    def arm(self, uid, battle_type, opponent=None, computer=None):
        self.single.add(str(uid))
        self.armed[str(uid)] = (battle_type, computer)


class TowerTest(unittest.TestCase):
    def setUp(self):
        self.players = Players(ts.seed_tower_players())
        self.battle = Battle()
        self.service = ts.TowerService(self.players, battle=self.battle)

    def call(self, route, body=None, uid="2781"):
        return self.service.handle(uid, T + route, body or {})

    def test_the_seeded_climb_and_a_won_floor(self):
        self.assertEqual(ts.tower_floors(3), 10)
        reply = self.call("getTowerProgress", {"towerId": 3})
        self.assertEqual((reply["mapStageId"], reply["progress"], reply["power"], reply["freeReset"]), (3, 4, 50, 1))
        self.assertEqual(len(reply["cardGroup"]), 3)
        for level, code in ((4, 500), (6, 500), (5, 0)):
            self.assertEqual(self.call("challengeLevel", {"chapterId": 3, "levelId": level})["errcode"], code, level)
        self.assertIn("2781", self.battle.single)
        pushes = self.battle.end_hooks[0]("2781", True)
        self.assertEqual(pushes[0]["route"], "towerNewLevel")
        self.assertEqual(pushes[0]["body"]["data"], {"progress": 5, "mapStageId": 3})
        self.assertEqual(self.call("getTowerProgress", {"towerId": 3})["progress"], 5)
        self.assertEqual(self.call("getTowerProgress", {"towerId": 9})["errcode"], 500)

    def test_energy_and_resets(self):
        self.players.get_player("2781")["story"]["energy"] = 5
        self.assertEqual(self.call("challengeLevel", {"chapterId": 3, "levelId": 5})["errcode"], 2003)
        self.assertEqual(self.call("towerResetCost"), {"errcode": 0, "cost": 0, "left": 1})
        self.assertEqual(self.call("resetOneTowerByDaimand", {"mapStageId": 3}), {"errcode": 0})
        self.assertEqual(self.call("getTowerProgress", {"towerId": 3})["progress"], 0)
        self.assertEqual(self.call("towerResetCost"), {"errcode": 0, "cost": 50, "left": 0})
        self.assertEqual(self.call("resetOneTowerByDaimand", {"mapStageId": 3}), {"errcode": 0})
        self.assertEqual(self.players.get_player("2781")["diamond"], 50)
        self.players.get_player("2781")["diamond"] = 10
        self.assertEqual(self.call("resetOneTowerByDaimand", {"mapStageId": 3})["errcode"], 2002)
        self.call("checkReset2")
        self.call("checkReset2")
        self.assertEqual(self.players.get_player("2781")["towerChecks"], 2)
        self.assertEqual(self.call("getTowerProgress", {}, uid=None)["errcode"], 1)
        self.assertIsNone(self.service.handle("2781", "main.storyHandler.getProgress", {}))

    def test_the_award_draw(self):
        self.assertFalse(self.call("hasAward")["hasAward"])
        self.service.set_award("2781")
        self.assertTrue(self.call("hasAward")["hasAward"])
        first = self.call("getAward2", {"index": 2})
        self.assertEqual((first["errcode"], first["diamond"], first["cards"][0]), (0, 20, 10041))
        self.assertEqual(self.call("getAward2", {"index": 2})["errcode"], 500)  # drawn already
        self.assertEqual(self.call("getAward2", {"index": 0})["errcode"], 500)
        second = self.call("getAward2", {"index": 1})
        self.assertEqual((second["diamond"], self.players.get_player("2781")["diamond"]), (40, 80))
        self.assertEqual(self.call("getAwardGetted")["cards"], [1011, 10041, 0])
        self.players.get_player("2781")["diamond"] = 30
        self.assertEqual(self.call("getAward2", {"index": 3})["errcode"], 2002)
        self.call("completeTowerCardAward")
        self.assertFalse(self.call("hasAward")["hasAward"])
        self.assertEqual(self.call("getAwardGetted")["cards"], [0, 0, 0])

    def test_every_third_floor_grants_a_draw(self):
        self.players.get_player("2781")["tower"]["3"]["progress"] = 5
        self.call("challengeLevel", {"chapterId": 3, "levelId": 6})
        self.assertEqual(self.battle.reward_hooks[0]("2781", False), {})
        self.assertEqual(self.battle.reward_hooks[0]("2781", True), {"drawCard": 1})
        self.battle.end_hooks[0]("2781", True)
        self.assertTrue(self.call("hasAward")["hasAward"])
        # The seventh floor's duel carries no draw.
        self.call("challengeLevel", {"chapterId": 3, "levelId": 7})
        self.assertEqual(self.battle.reward_hooks[0]("2781", True), {})


class TowerControlTest(unittest.TestCase):
    def setUp(self):
        self.players = Players(ts.seed_tower_players())
        self.service = ts.TowerService(self.players)

    def control(self, method, path, body=None):
        import json
        import urllib.parse
        raw = json.dumps(body).encode("utf-8") if body is not None else b""
        return self.service.control(method, urllib.parse.urlparse(path), raw)

    def test_set_and_read_a_tower_and_a_pending_award(self):
        self.assertIsNone(self.control("GET", "/__guides?uid=2781"))
        self.assertEqual(self.control("POST", "/__tower", {"uid": "2781", "chapter": 3, "progress": 9, "power": 120}),
                         (200, {"ok": True}))
        status, value = self.control("GET", "/__tower?uid=2781")
        self.assertEqual((status, value["tower"]["3"]), (200, {"progress": 9, "power": 120, "resetNum": 0}))
        self.assertEqual(self.control("POST", "/__award", {"uid": "2781"}), (200, {"ok": True}))
        self.assertTrue(self.service.handle("2781", T + "hasAward", {})["hasAward"])
        for bad in ({"chapter": 3}, {"uid": "2781", "chapter": 9}, {"uid": "2781", "chapter": 3, "progress": "x"}):
            self.assertEqual(self.control("POST", "/__tower", bad)[0], 400, bad)
        self.assertEqual(self.control("GET", "/__tower")[0], 400)


if __name__ == "__main__":
    unittest.main()
