"""The test server's achievement routes."""

import json
import os
import sys
import unittest
from urllib.parse import urlparse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "testserver"))

import achievement_service as acs  # noqa: E402

H = "main.userAchievementHandler."


class Players:
    def __init__(self, players):
        self.players = players

    def get_player(self, uid):
        return self.players.setdefault(str(uid), {})


class AchievementTest(unittest.TestCase):
    def setUp(self):
        self.players = Players(json.loads(json.dumps(acs.seed_achievement_players())))
        self.pushed = []
        self.service = acs.AchievementService(self.players, push=lambda *a: self.pushed.append(a))

    def call(self, route, uid="2823", body=None):
        return self.service.handle(uid, H + route, body or {})

    def test_a_claim_only_for_a_completed_unclaimed_one(self):
        self.assertEqual(self.call("getUserAchievementInfo2"),
                         {"achData": [{"aid": 101, "dispatched": 0}, {"aid": 181, "dispatched": 1}]})
        self.assertEqual(self.call("getUserAchProgressInfo")["maxProgress"]["102"], 2)
        for aid in (181, 102, "x", 999):
            self.assertEqual(self.call("getAchReward", body={"aid": aid})["errcode"], 1, aid)
        self.assertEqual(self.call("getAchReward", body={"aid": 101}), {"hasNewAch": False})
        record = self.players.get_player("2823")
        self.assertEqual((record["coin"], record["diamond"]), (1100, 110))
        self.assertEqual(self.call("getAchReward", body={"aid": 101})["errcode"], 1)

    def test_completion_pushes_and_players_without_the_entry_are_left_to_others(self):
        status, value = self.service.control("POST", urlparse("/__achievements"), b'{"uid": "2823", "aid": 102}')
        self.assertEqual(status, 200)
        self.assertEqual(self.pushed, [("2823", "onAchievementUnlocked", {"achievementId": 102})])
        self.assertEqual(self.call("getAchReward", body={"aid": 102}), {"hasNewAch": True})  # 101 waits
        self.assertIsNone(self.call("getUserAchievementInfo2", uid="1"))
        self.assertEqual(self.service.control("POST", urlparse("/__achievements"), b'{"uid": "1", "aid": 7}')[0], 400)
        self.assertIsNone(self.service.control("POST", urlparse("/__other"), b""))


if __name__ == "__main__":
    unittest.main()
