"""Battle logs on the test server's session side (testserver/battle_log.py): checked on loading, played
step by step on the lockstep clock, and a run recorded as a log that plays the same way again."""

import json
import os
import socket
import sys
import tempfile
import threading
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TESTSERVER = os.path.join(os.path.dirname(os.path.dirname(HERE)), "testserver")
sys.path.insert(0, TESTSERVER)

import battle_log  # noqa: E402
import session_codec as sc  # noqa: E402
import session_service as ss  # noqa: E402

CHOOSE = "battle.battleHandler.chooseCardFight"
ECHO = {"steps": [
    {"route": CHOOSE, "reply": {"ok": 1}},
    {"push": {"body": {"subroute": "onPlayerChoosed", "choose": {"cardIndex": "$request.cardIndex"}}}, "delay": 100},
    {"push": [{"route": "battle.onChat", "body": {"t": "$request"}}], "delay": 50},
    {"route": CHOOSE, "reply": {"ok": 2}, "delay": 10},
]}


class BattleLogFormatTest(unittest.TestCase):
    def test_bad_logs_are_refused_with_the_step_named(self):
        for log, words in [
            ([], "steps"),
            ({"steps": [{"delay": 5}]}, "step 1: route, push, kick or close"),
            ({"steps": [{"route": "a", "delay": -1}]}, "step 1 delay"),
            ({"steps": [{"route": "a"}, {"route": "a", "n": 0}]}, "step 2: n"),
            ({"steps": [{"push": [3]}]}, "step 1: push"),
            ({"steps": [{"route": "a", "raw": "zz"}]}, "step 1: raw"),
            ({"steps": [{}] * (battle_log.MAX_STEPS + 1)}, "at most"),
        ]:
            with self.assertRaises(battle_log.LogError) as caught:
                battle_log.normalise(log)
            self.assertIn(words, str(caught.exception))

    def test_each_step_answers_the_next_request_of_its_route_unless_numbered(self):
        steps = battle_log.normalise({"steps": [{"route": "a"}, {"route": "b"}, {"route": "a"}, {"route": "a", "n": 7},
                                                {"kick": True}]})
        self.assertEqual([s.get("n") for s in steps], [1, 1, 2, 7, None])

    def test_request_texts_copy_the_anchoring_request(self):
        request = {"cardIndex": 2, "nested": {"list": [5, 6]}}
        self.assertEqual(battle_log.substitute({"a": "$request.cardIndex", "b": ["$request.nested.list.1"],
                                                "c": "$request.missing", "d": "$requests", "e": "$request"}, request),
                         {"a": 2, "b": [6], "c": None, "d": "$requests", "e": request})


class LockstepLogTest(unittest.TestCase):
    def start(self, recorder_path=None):
        self.state = ss.SessionState(ss.SessionClock(lockstep=True))
        self.state.log = lambda line: None
        if recorder_path:
            self.state.recorder = battle_log.Recorder(recorder_path, self.state.clock)
        server = ss.make_session_server(self.state)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        self.addCleanup(self.state.reset)
        s = socket.create_connection(server.server_address, timeout=5)
        self.addCleanup(s.close)
        self.reader, self.pending = sc.PackageReader(), []
        s.sendall(sc.pack(sc.HANDSHAKE, json.dumps({"sys": {}}).encode()))
        self.assertEqual(self.next(s)[0], sc.HANDSHAKE)
        self.codec = sc.Codec()
        return s

    def next(self, s):
        while not self.pending:
            data = s.recv(65536)
            if not data:
                return None
            self.pending += self.reader.feed(data)
        return self.pending.pop(0)

    def wait_received(self, n):
        for _ in range(500):
            if self.state.counts()["received"] >= n:
                return
            threading.Event().wait(0.01)
        self.fail("the server did not get %d packages" % n)

    def play(self, log, recorder_path=None):
        """Plays a log against two choices and a readyRound, moving the clock by hand; answers what the
        client got, each with the clock at which it came."""
        s = self.start(recorder_path)
        self.state.play_log(log)
        routes = {1: CHOOSE, 2: "battle.battleHandler.readyRound", 3: CHOOSE}
        for msg_id, body in ((1, {"cardIndex": 3}), (2, {}), (3, {"cardIndex": 1})):
            s.sendall(sc.pack(sc.DATA, self.codec.encode(sc.REQUEST, msg_id, routes[msg_id], body)))
        self.wait_received(4)
        got = []
        for now in (0, 99, 100, 150, 159, 160):
            with self.state.busy:
                self.state.clock.set(now)
            sent = self.state.counts()["sent"]
            while len(got) < sent - 1:  # the handshake reply was read already
                kind, body = self.next(s)
                got.append((now, self.codec.decode(body, routes.get)))
        return got

    def test_steps_go_out_in_order_at_their_times_with_the_request_copied(self):
        got = self.play(ECHO)
        self.assertEqual([(t, m["route"] if m["type"] == sc.PUSH else m["id"], m["body"]) for t, m in got], [
            (0, 1, {"ok": 1}),
            (0, 2, {}),  # readyRound: no step answers it, the default
            (100, "battle.onBattleCommand", {"subroute": "onPlayerChoosed", "choose": {"cardIndex": 3}}),
            (150, "battle.onChat", {"t": {"cardIndex": 3}}),
            (160, 3, {"ok": 2}),
        ])
        unscripted = [r for r in self.state.records() if r.get("unscripted")]
        self.assertEqual([r["route"] for r in unscripted], ["battle.battleHandler.readyRound"])

    def test_a_recorded_run_plays_the_same_again(self):
        path = os.path.join(tempfile.mkdtemp(), "run.json")
        self.addCleanup(os.rmdir, os.path.dirname(path))
        self.addCleanup(os.remove, path)
        first = self.play(ECHO, recorder_path=path)
        with open(path, encoding="utf-8") as f:
            recorded = json.load(f)
        self.assertTrue(any(step.get("default") for step in recorded["steps"]), "readyRound is marked")
        self.assertNotIn("$request", json.dumps(recorded))
        self.assertEqual(self.play(recorded), first)


if __name__ == "__main__":
    unittest.main()
