"""The sweep's fault scripts as the local server plays them: each of the five kinds answers (or drops)
a request as the fault says, and none changes the player's record on the server."""

import json
import os
import subprocess
import sys
import unittest
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "session"))
sys.path.insert(0, HERE)

import test_route_coverage  # noqa: E402
import faults  # noqa: E402

CHECKIN = "main.checkinHandler.checkin"


class FaultScriptsTest(unittest.TestCase):
    setUpClass = test_route_coverage.RouteCoverageTest.__dict__["setUpClass"]
    tearDownClass = test_route_coverage.RouteCoverageTest.__dict__["tearDownClass"]
    login = test_route_coverage.RouteCoverageTest.login

    def post(self, path, body):
        req = urllib.request.Request("http://127.0.0.1:%d%s" % (self.http, path), data=json.dumps(body).encode())
        with urllib.request.urlopen(req, timeout=10) as r:
            return json.loads(r.read() or b"{}")

    def record(self, uid):
        with urllib.request.urlopen("http://127.0.0.1:%d/__world?uid=%s" % (self.http, uid), timeout=10) as r:
            return json.loads(r.read())

    def test_each_fault_answers_as_named_and_keeps_the_record(self):
        cases = [  # kind, the reply the client gets (None: none)
            ("errcode", {"errcode": 500}),
            ("empty", {}),
            ("noreply", None),
            ("drop", None),
        ]
        for kind, expected in cases:
            with self.subTest(kind=kind):
                session = self.login("demo-returning")
                before = self.record(session.uid)
                self.post("/__session/script", [dict(faults.FAULTS[kind], route=CHECKIN)])
                session.sock.settimeout(2)
                try:
                    got = session.request(CHECKIN, {})
                except (OSError, ConnectionError):
                    got = None
                self.assertEqual(got, expected)
                self.assertEqual(self.record(session.uid), before)
                self.post("/__session/reset", {})

    def new_player(self, device):
        session = self.login(device)
        done = session.request("main.roleInitHandler.complete", {"nickname": "扫除", "gender": 0, "signature": ""})
        self.assertEqual(done.get("status"), 200)
        return session

    def test_wrong_types_keep_the_shape_and_the_record(self):
        # A new player has not checked in today: its check-in succeeds and changes its record.
        session = self.new_player("sweep-types")
        before = self.record(session.uid)
        self.post("/__session/script", [{"route": CHECKIN, "wrongTypes": True}])
        got = session.request(CHECKIN, {})
        self.assertEqual(self.record(session.uid), before)
        self.post("/__session/reset", {})
        # The same request unscripted: the service's own reply, and the record changed by it.
        session = self.login("sweep-types")
        real = session.request(CHECKIN, {})
        self.assertNotEqual(self.record(session.uid), before)
        self.assertEqual(sorted(got), sorted(k for k in real if not k.startswith("__")))
        self.assertTrue(any(isinstance(v, (int, float, list, dict)) and k != "errcode" for k, v in real.items()), real)
        for key, value in real.items():
            if key in ("errcode", "code", "status"):
                self.assertEqual(got[key], value)
            elif isinstance(value, (int, float)):
                self.assertIsInstance(got[key], str, key)
            elif isinstance(value, (list, dict)):
                self.assertIsInstance(got[key], int, key)
            elif isinstance(value, str):
                self.assertIsNone(got[key], key)

    def test_a_screens_scripts_name_each_of_its_routes_once(self):
        scripts = faults.fault_scripts("dig", "types")
        self.assertEqual([s["route"] for s in scripts], ["main.digHandler.getDigInfo", "main.digHandler.doDig",
                                                         "main.digHandler.speedup", "main.digHandler.acceptDig"])
        self.assertTrue(all(s["wrongTypes"] for s in scripts))

    def test_the_session_drops_once_then_the_route_answers_again(self):
        session = self.login("demo-returning")
        self.post("/__session/script", [dict(faults.FAULTS["drop"], route=CHECKIN)])
        session.sock.settimeout(2)
        with self.assertRaises((OSError, ConnectionError)):
            session.request(CHECKIN, {})
        again = self.login("demo-returning")
        self.assertIsInstance(again.request(CHECKIN, {}), dict)

    def test_a_drop_once_screen_drops_the_first_route_asked_and_the_others_answer(self):
        scripts = faults.scripts_for([CHECKIN, "main.mailHandler.checkMail"], "drop", "home")
        self.post("/__session/script", scripts)
        session = self.login("demo-returning")
        session.sock.settimeout(2)
        with self.assertRaises((OSError, ConnectionError)):
            session.request("main.mailHandler.checkMail", {})
        again = self.login("demo-returning")
        again.sock.settimeout(2)
        self.assertIsInstance(again.request(CHECKIN, {}), dict)
        self.post("/__session/reset", {})
        # Any other screen's drop stays once per route.
        self.assertTrue(all("group" not in s for s in faults.scripts_for([CHECKIN], "drop", "dig")))


if __name__ == "__main__":
    unittest.main()
