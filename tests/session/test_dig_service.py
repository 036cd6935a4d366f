"""The test server's dig routes."""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "testserver"))

import dig_service as ds  # noqa: E402

D = "main.digHandler."


class Players:
    def __init__(self, players):
        self.players = players

    def get_player(self, uid):
        return self.players.setdefault(str(uid), {})


class DigTest(unittest.TestCase):
    def setUp(self):
        self.now = 1000000
        self.players = Players({"1": ds.seed_dig({"diamond": 100, "story": {"energy": 30}, "viplevel": 0})})
        self.service = ds.DigService(self.players, clock=lambda: self.now)

    def call(self, route, body=None, uid="1"):
        return self.service.handle(uid, D + route, body or {})

    def test_collect_dig_speed_up_and_collect_again(self):
        info = self.call("getDigInfo")["digInfo"]
        self.assertEqual((info["digid"], info["status"], info["remaintime"], info["costPeriod"]), ("3_1", 1, 0, 600000))
        self.assertEqual(self.call("doDig", {"digid": "3_2"})["errcode"], 500)  # one at a time
        reply = self.call("acceptDig")
        self.assertEqual([r["name"] for r in reply["reward"]], ["exp", "coin"])
        self.assertEqual(reply["digInfo"]["status"], 0)
        self.assertEqual(self.call("acceptDig")["errcode"], 500)
        self.assertEqual(self.call("doDig", {"digid": "3_2"})["digInfo"]["remaintime"], 3600000)
        self.now += 3600000 - 1500000  # 25 minutes left: 6 diamonds
        self.assertEqual(self.call("speedup")["digInfo"]["remaintime"], 0)
        self.assertEqual(self.players.get_player("1")["diamond"], 94)
        self.assertIn("reward", self.call("acceptDig"))

    def test_refusals_vip_and_the_bad_period(self):
        p = self.players.get_player("1")
        p["dig"] = {"digid": "", "status": 0}
        p["story"]["energy"] = 4
        self.assertEqual(self.call("doDig", {"digid": "3_1"})["errcode"], 2003)
        p["story"]["energy"] = 30
        self.assertEqual(self.call("doDig", {"digid": "9_9"})["errcode"], 500)
        p["viplevel"] = 3
        self.assertEqual(self.call("doDig", {"digid": "3_1"})["digInfo"]["remaintime"], 1440000)
        p["diamond"] = 1
        self.assertEqual(self.call("speedup")["errcode"], 2002)
        p["digScenario"] = "dig-bad-period"
        self.assertEqual(self.call("getDigInfo")["digInfo"]["costPeriod"], 0)
        self.assertIsNone(self.service.handle("1", "main.towerHandler.hasAward", {}))


if __name__ == "__main__":
    unittest.main()
