"""The test server's mailbox: listing, writing to friends, deletion, claims, feedback and the badges."""

import calendar
import json
import os
import sys
import time
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "testserver"))

import mail_service as ms  # noqa: E402
from guide_service import MemoryPlayers  # noqa: E402

M = "main.mailHandler."
# 2026-12-18 01:00 UTC.
NOW = 1797555600000


class Conn:
    def __init__(self, uid):
        self.uid, self.pushes = uid, []

    def push(self, route, body):
        self.pushes.append((route, body))


class Session:
    def __init__(self, conns):
        self.conns = conns

    def open_connections(self):
        return self.conns


class MailServiceTest(unittest.TestCase):
    def setUp(self):
        self.players = MemoryPlayers()
        self.players.players.update(json.loads(json.dumps(ms.seed_mail_players())))
        self.players.players["2602"] = {"uid": "2602", "friends": ["2601"], "role": {"nickname": "friend-bot"}}
        self.bot = Conn("2602")
        self.mail = ms.MailService(self.players, clock=lambda: NOW, session_state=Session([self.bot]))

    def call(self, uid, method, body=None):
        return self.mail.handle(uid, M + method, body or {})

    def in_zone(self, name):
        """Runs the rest of the test with the machine's (the client's) time zone set to name."""
        zone = os.environ.get("TZ")

        def restore():
            if zone is None:
                os.environ.pop("TZ", None)
            else:
                os.environ["TZ"] = zone
            time.tzset()

        self.addCleanup(restore)
        os.environ["TZ"] = name
        time.tzset()

    def test_the_seeded_mailbox_and_badges(self):
        self.in_zone("Asia/Shanghai")
        mails = self.call("2601", "getAllMail")["allMail"]
        self.assertEqual([m["orderid"] for m in mails], [1, 2, 3, 4])
        # Yesterday 23:30 and today 00:10 in the local zone (UTC+8 here), written in UTC.
        self.assertEqual(mails[1]["ctime"], "2026-12-17T15:30:00.000Z")
        self.assertEqual(mails[2]["ctime"], "2026-12-17T16:10:00.000Z")
        self.assertEqual(mails[3]["ctime"], "2015-03-03T02:00:00Z")
        self.assertNotIn("at", mails[0])
        self.assertEqual(self.call("2601", "checkAward"), {"awardNum": 2})
        self.assertEqual(self.call("2601", "checkMail"), {"count": 3})
        self.assertEqual(self.call("2609", "getAllMail"), {"errcode": 0, "allMail": []})
        # Players without a mailbox leave the badges to the home service.
        self.assertIsNone(self.call("2001", "checkAward"))

    def test_sample_mails_are_dated_in_the_local_zone_the_client_reads_them_in(self):
        # The "today" mail (00:10) and the "yesterday" one (23:30) keep their days whatever the zone.
        for name in ("UTC", "Asia/Shanghai", "America/Los_Angeles"):
            with self.subTest(zone=name):
                self.in_zone(name)
                today = time.localtime(NOW / 1000.0)
                mails = self.call("2601", "getAllMail")["allMail"]
                shown = {}
                for m in mails:
                    utc = calendar.timegm(time.strptime(m["ctime"][:19], "%Y-%m-%dT%H:%M:%S"))
                    local = time.localtime(utc)
                    shown[(local.tm_hour, local.tm_min)] = (local.tm_year, local.tm_yday)
                self.assertEqual(shown[(0, 10)], (today.tm_year, today.tm_yday))
                yesterday = time.localtime(time.mktime((today.tm_year, today.tm_mon, today.tm_mday - 1, 12, 0, 0, 0, 0, -1)))
                self.assertEqual(shown[(23, 30)], (yesterday.tm_year, yesterday.tm_yday))

    def test_writing_needs_a_friend_and_bounded_content_and_takes_the_sender_from_the_session(self):
        refused = [("2603", "hi"), ("2601", "hi"), ("2602", ""), ("2602", " \t\n"), ("2602", "x" * 201),
                   ("2602", 7)]
        for peer, content in refused:
            reply = self.call("2601", "writeMail", {"recieveerId": peer, "content": content})
            self.assertEqual(reply["errcode"], 1, (peer, content))
            self.assertTrue(reply["errmsg"])
        self.assertEqual(self.players.players["2602"].get("mails", []), [])
        reply = self.call("2601", "writeMail", {"recieveerId": "2602", "content": "  hello", "type": 1,
                                                 "sender_name": "forged"})
        self.assertEqual(reply, {"errcode": 0})
        got = self.call("2602", "getAllMail")["allMail"]
        self.assertEqual(len(got), 1)
        self.assertEqual((got[0]["type"], got[0]["content"], got[0]["sender_uid"], got[0]["sender_name"]),
                         (0, "  hello", 2601, "friends-main"))
        self.assertEqual(self.bot.pushes, [("newMail", {})])

    def test_deleting_and_claiming_touch_only_own_mails(self):
        self.players.players["2602"]["mails"] = [{"orderid": 9, "type": 1, "content": '{"coin": 1}'}]
        reply = self.call("2601", "deleteMails", {"orderidList": [3, 9, 77]})
        self.assertEqual(reply, {"status": 200, "deleteMails": [3]})
        self.assertEqual(len(self.players.players["2602"]["mails"]), 1)
        # Others' orders, common mails and zero awards give nothing to claim beyond the due ones.
        self.assertEqual(self.call("2601", "getAwards", {"orderLists": [9, 1]})["status"], 500)
        reply = self.call("2601", "getAwards", {"orderLists": [2, 4]})
        self.assertEqual(reply, {"status": 200, "awards": {"coin": 100, "fragment": 2, "card": {"1011": 3}}})
        me = self.players.players["2601"]
        self.assertEqual(me.get("coin"), 100)
        self.assertEqual([(m["status_read"], m["status_award"]) for m in me["mails"] if m["type"] == 1],
                         [(1, 1), (1, 1)])
        self.assertEqual(self.call("2601", "getAwards", {"orderLists": [2]})["status"], 500)
        # A red packet's order is the friend service's.
        self.assertIsNone(self.call("2601", "getAwards", {"orderLists": ["hb-2602-1"]}))

    def test_feedback_keeps_the_session_name_and_the_control_route_reads_and_adds(self):
        self.assertEqual(self.call("2601", "feedback", {"name": "someone", "content": "bug"}), {"errcode": 0})
        self.assertEqual(self.call("2601", "feedback", {"name": "x", "content": "y" * 201})["errcode"], 1)
        status, box = self.mail.control("GET", urllib.parse.urlparse("/__mail?uid=2609"), b"")
        self.assertEqual((status, box["mails"]), (200, []))
        self.assertEqual(box["feedback"], [{"uid": "2601", "name": "friends-main", "content": "bug"}])
        status, added = self.mail.control("POST", urllib.parse.urlparse("/__mail"),
                                          json.dumps({"uid": "2609", "mail": {"content": "c", "type": 0}}).encode())
        self.assertEqual((status, added["orderid"]), (200, 1))
        self.assertEqual(self.mail.control("POST", urllib.parse.urlparse("/__mail"), b"{")[0], 400)
        self.assertIsNone(self.mail.control("GET", urllib.parse.urlparse("/__other"), b""))


if __name__ == "__main__":
    unittest.main()
