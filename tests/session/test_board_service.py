"""The test server's notice board routes and its seeded reader."""

import json
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "testserver"))

import board_service as bs  # noqa: E402
import player_store as ps  # noqa: E402


class Players:
    def __init__(self, players):
        self.players = players

        self.saves = 0

    def get_player(self, uid):
        return self.players.setdefault(str(uid), {})

    def save(self):
        self.saves += 1


class BoardServiceTest(unittest.TestCase):
    def setUp(self):
        self.players = Players(json.loads(json.dumps(bs.seed_board_players())))
        self.service = bs.BoardService(self.players)
        self.service.http_base = "http://127.0.0.1:9"

    def call(self, route, uid="2871", body=None):
        return self.service.handle(uid, route, body or {})

    def test_badges_follow_reads_fetches_and_the_mission_guide(self):
        flags = "main.guideHandler.hasBoardNewEvent"
        self.assertEqual(self.call(flags), {"hasNewActivity": True, "hasNewMission": True, "hasNewSysAnnounce": True})
        acts = self.call("main.mediaHandler.getActivityMediaInfo")
        self.assertEqual(acts["all"][0], {"name": "activity_1.png", "url": "http://127.0.0.1:9/activity/1.html"})
        self.assertNotIn("errcode", acts)
        news = self.call("main.mediaHandler.getSystemAnnounceInfo")
        self.assertEqual([a["id"] for a in news["all"]], [3, 10, 7])
        self.assertEqual(news["read"], [7])
        for wanted in (3, "10"):
            self.assertEqual(self.call("main.mediaHandler.updateUserSysAnnounceInfo", body={"id": wanted}),
                             {"status": 0})
        self.assertEqual(self.call("main.mediaHandler.updateUserSysAnnounceInfo", body={"id": "x" * 999})["errcode"], 2)
        self.players.get_player("2871")["guides"][bs.MISSION_GUIDE] = 1
        self.assertEqual(self.call(flags), {"hasNewActivity": False, "hasNewMission": False, "hasNewSysAnnounce": False})

    def test_mission_counts_invites_comments_and_other_players(self):
        self.assertEqual(self.call("main.battleHandler.getMissionBattleTimes"),
                         {"freeBattle": {"num": 2, "total": 5}, "ladderBattle": {"num": 1, "total": 3}})
        self.assertEqual(self.call("main.xdataHandler.getUserInviteTimes"), {"times": 3})
        self.assertEqual(self.call("main.shareHandler.queryCommentReward"), {"status": 0})
        self.assertEqual(self.players.get_player("2871")["board"]["comments"], [1])
        self.assertEqual(self.players.saves, 1)
        self.assertIsNone(self.call("main.xdataHandler.getUserInviteTimes", uid="2001"))
        self.assertEqual(self.call("main.xdataHandler.getUserInviteTimes", uid=None)["errcode"], 1)
        self.assertIsNone(self.call("main.other.route"))

    def test_activity_pages_and_the_seeded_reader(self):
        self.assertIn("活动 1", self.service.http_reply("/activity/1.html", {"method": "GET"})["body"])
        self.assertEqual(self.service.http_reply("/activity/../x.html", {"method": "GET"})["status"], 404)
        self.assertIsNone(self.service.http_reply("/other", {"method": "GET"}))
        seeded = ps._seed()["players"]["2871"]
        self.assertIn("qq:qq-page-code", seeded["keys"])
        self.assertEqual(seeded["checkin"]["first"], "2016-03-10")


if __name__ == "__main__":
    unittest.main()
