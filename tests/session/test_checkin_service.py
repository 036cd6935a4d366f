"""The test server's check-in routes."""

import json
import os
import sys
import tempfile
import unittest
from urllib.parse import urlparse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "testserver"))

import checkin_service as cs  # noqa: E402
import player_store as ps  # noqa: E402

C = "main.checkinHandler."
APRIL_12 = 1460462400000  # 2016-04-12 12:00 UTC
MARCH_1 = 1456833600000


class Players:
    def __init__(self, players):
        self.players = players

    def get_player(self, uid):
        return self.players.setdefault(str(uid), {})


class CheckinTest(unittest.TestCase):
    def setUp(self):
        self.players = Players(json.loads(json.dumps(cs.seed_checkin_players())))
        self.service = cs.CheckinService(self.players)

    def call(self, route, uid, body=None):
        return self.service.handle(uid, route, body or {})

    def test_a_world_players_check_in_day_is_today_and_a_new_month_starts_over(self):
        import calendar
        import time
        self.players.players["3001"] = {"checkin": {"date": "2016-03-31", "days": 7, "first": "2016-03-01",
                                                    "last": "2016-03-31", "nexttime": 3600000, "follow": True}}
        state = self.call(C + "getUserCheckinState", "3001")
        y, m, d = time.localtime()[:3]
        self.assertEqual(state["checkin"], calendar.timegm((y, m, d, 12, 0, 0)) * 1000)
        self.assertEqual((state["state"], state["days"]), (200, 0))
        self.assertEqual(self.call(C + "checkin", "3001")["days"], 1)
        self.assertEqual(self.call(C + "getUserCheckinState", "3001")["state"], 201)

    def test_a_check_in_is_in_the_world_file_when_its_reply_goes_out(self):
        # A server stopped right after the reply (the client closed at once) lost the check-in and its
        # reward: it was committed only with the next change of any service.
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        path = os.path.join(folder.name, "world.db")
        store = ps.PlayerStore(path)
        uid = store.token_reply("/auth/getTokenByMobile", {"macaddr": "checks-in"})["uid"]
        store.role_reply(uid, "main.roleInitHandler.complete", {"nickname": "签到者"})
        service = cs.CheckinService(store)
        self.assertEqual(service.handle(uid, C + "checkin", {})["days"], 1)
        kept, live = ps.PlayerStore(path).player(uid), store.player(uid)
        self.assertEqual((kept["checkin"]["days"], kept["checkin"]["last"]), (1, kept["checkin"]["date"]))
        self.assertEqual((kept["coin"], kept["diamond"]), (live["coin"], live["diamond"]), "the day's reward kept with it")
        # The day's second check-in is refused and changes nothing.
        self.assertEqual(service.handle(uid, C + "checkin", {})["errcode"], 1)
        self.assertEqual(ps.PlayerStore(path).player(uid)["checkin"]["days"], 1)

    def test_one_check_in_a_day_with_the_row_of_its_count(self):
        state = self.call(C + "getUserCheckinState", "2821")
        self.assertEqual(state, {"state": 200, "checkin": APRIL_12, "firstcheckin": APRIL_12 - 11 * 86400000,
                                 "days": 3, "nexttime": 3600000})
        diamonds = self.players.get_player("2821")["diamond"]
        self.assertEqual(self.call(C + "checkin", "2821"), {"days": 4, "ctimev2": 3600000, "ctimev2n": 7200000})
        self.assertEqual(self.players.get_player("2821")["diamond"], diamonds + 20)  # April 4's row
        self.assertEqual(self.call(C + "checkin", "2821")["errcode"], 1)
        self.assertEqual(self.call(C + "getUserCheckinState", "2821")["state"], 201)
        self.assertEqual(self.call(C + "checkin", None)["errcode"], 1)

    def test_the_first_check_in_of_the_month_and_the_control_route(self):
        self.assertEqual(self.call(C + "getUserCheckinState", "2822")["firstcheckin"], MARCH_1)
        self.call(C + "checkin", "2822")
        self.assertEqual(self.call(C + "getUserCheckinState", "2822")["firstcheckin"], APRIL_12)
        status, value = self.service.control("POST", urlparse("/__checkin"),
                                             json.dumps({"uid": "2822", "date": "2016-04-13"}).encode())
        self.assertEqual(status, 200)
        self.assertEqual(value["checkin"]["days"], 1)
        self.assertEqual(self.call(C + "getUserCheckinState", "2822")["state"], 200)
        # Today's check-in taken, then forgotten by the control ("last" none): it can be taken again.
        self.call(C + "checkin", "2822")
        self.assertEqual(self.call(C + "getUserCheckinState", "2822")["state"], 201)
        self.service.control("POST", urlparse("/__checkin"),
                             json.dumps({"uid": "2822", "date": "2016-04-13", "last": ""}).encode())
        self.assertEqual(self.call(C + "getUserCheckinState", "2822")["state"], 200)
        self.assertEqual(self.service.control("POST", urlparse("/__checkin"), b'{"uid": "1", "date": "x"}')[0], 400)
        self.assertIsNone(self.service.control("GET", urlparse("/__other"), b""))
        # The read: the entry as it stands, none for a player without one, the uid required.
        self.assertEqual(self.service.control("GET", urlparse("/__checkin?uid=2822"), b"")[1]["checkin"]["date"],
                         "2016-04-13")
        self.assertEqual(self.service.control("GET", urlparse("/__checkin?uid=7"), b""), (200, {"checkin": None}))
        self.assertEqual(self.service.control("GET", urlparse("/__checkin"), b"")[0], 400)

    def test_the_new_activity_notice_by_player(self):
        self.assertEqual(self.call("main.mediaHandler.hasUserNewActivity", "2821")["status"], 0)
        self.assertEqual(self.call("main.mediaHandler.hasUserNewActivity", "2822"), {"status": 1})
        # A player without a check-in entry is left to the others.
        self.assertIsNone(self.call(C + "getUserCheckinState", "1"))
        self.assertIsNone(self.call("main.mediaHandler.hasUserNewActivity", "1"))


if __name__ == "__main__":
    unittest.main()
