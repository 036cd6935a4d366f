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
            ({"steps": [{"notify": True, "push": {}}]}, "step 1: notify is true, on a step with a route"),
            ({"steps": [{"route": "a", "notify": 1}]}, "step 1: notify is true"),
            ({"steps": [{"route": "a", "notify": True, "reply": {}, "kick": True}]},
             "step 1: a notify step has no answer (reply, kick)"),
            ({"steps": [{"route": "a", "notify": True, "n": 0}]}, "step 1: n"),
        ]:
            with self.assertRaises(battle_log.LogError) as caught:
                battle_log.normalise(log)
            self.assertIn(words, str(caught.exception))

    def test_each_step_answers_the_next_request_of_its_route_unless_numbered(self):
        steps = battle_log.normalise({"steps": [{"route": "a"}, {"route": "b"}, {"route": "a"}, {"route": "a", "n": 7},
                                                {"kick": True}]})
        self.assertEqual([s.get("n") for s in steps], [1, 1, 2, 7, None])

    def test_notifies_are_numbered_apart_from_requests(self):
        steps = battle_log.normalise({"steps": [{"route": "a"}, {"route": "a", "notify": True}, {"route": "a"},
                                                {"route": "a", "notify": True}]})
        self.assertEqual([s["n"] for s in steps], [1, 1, 2, 2])

    def test_request_texts_copy_the_anchoring_request(self):
        request = {"cardIndex": 2, "nested": {"list": [5, 6]}}
        self.assertEqual(battle_log.substitute({"a": "$request.cardIndex", "b": ["$request.nested.list.1"],
                                                "c": "$request.missing", "d": "$requests", "e": "$request"}, request),
                         {"a": 2, "b": [6], "c": None, "d": "$requests", "e": request})

    @staticmethod
    def nested(levels, inner):
        """An object nesting levels deep, alternating objects and lists, with inner at the bottom."""
        value = inner
        for i in range(levels):
            value = {"k": value} if i % 2 else [value, i]
        return value

    def test_deeply_nested_bodies_are_copied_whole(self):
        # A push body nested 490 levels, with the request copied at its bottom and a "$now" beside it.
        body = self.nested(490, {"c": "$request.cardIndex", "t": "$now"})
        got = battle_log.substitute({"push": [{"body": body}]}, {"cardIndex": 3}, 7)
        expected = self.nested(490, {"c": 3, "t": 7})
        self.assertEqual(got, {"push": [{"body": expected}]})
        steps = battle_log.normalise({"steps": [{"push": {"body": body}}]})
        self.assertEqual(len(steps), 1)
        # The request copied in whole, however deep it nests.
        deep = self.nested(600, 1)
        self.assertEqual(battle_log.substitute(["$request"], deep), [self.nested(600, 1)])

    def test_a_log_nested_beyond_what_the_session_side_writes_is_refused_when_loaded(self):
        log = {"steps": [{"route": CHOOSE}, {"push": {"body": self.nested(5000, 0)}}]}
        with self.assertRaisesRegex(battle_log.LogError, "step 2: nests deeper than 800 levels"):
            battle_log.normalise(log)

    def test_now_texts_take_the_clock_when_the_step_goes_out(self):
        self.assertEqual(battle_log.substitute({"t": ["$now"], "u": "$now+1", "v": "$request.now"}, {"now": 3},
                                               1767225600250.0), {"t": [1767225600250], "u": "$now+1", "v": 3})
        self.assertEqual(battle_log.substitute("$now", {}), "$now")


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


CHAT = "battle.battleHandler.sendChat"
CHAT_ECHO = {"steps": [
    {"route": CHAT, "notify": True, "n": 2,
     "push": [{"route": "battle.onChat", "body": {"playerName": "player1", "chatid": "$request.chatID", "at": "$now"}}]},
    {"push": {"body": {"subroute": "after"}}, "delay": 20},
    {"route": CHAT, "notify": True, "delay": 5,
     "push": [{"route": "battle.onChat", "body": {"chatid": "$request.chatID"}}]},
]}


class NotifyAnchorTest(LockstepLogTest):
    def send_chats(self, s, ids):
        for chat_id in ids:
            s.sendall(sc.pack(sc.DATA, self.codec.encode(sc.NOTIFY, 0, CHAT, {"chatID": chat_id})))

    def play_chats(self, log, recorder_path=None):
        """Chat notifies 4 and 5 at 0, 6 at 24, the clock moved by hand: what the client got, with the
        clock."""
        s = self.start(recorder_path)
        self.state.play_log(log)
        self.send_chats(s, (4, 5))
        self.wait_received(3)
        got = []
        for now in (0, 19, 20, 24):
            with self.state.busy:
                self.state.clock.set(now)
            self.collect(s, got, now)
        self.send_chats(s, (6,))
        self.wait_received(4)
        for now in (28, 29):
            with self.state.busy:
                self.state.clock.set(now)
            self.collect(s, got, now)
        return got

    def collect(self, s, got, now):
        sent = self.state.counts()["sent"]
        while len(got) < sent - 1:
            kind, body = self.next(s)
            m = self.codec.decode(body)
            got.append((now, m["route"], m["body"]))

    def test_a_step_anchors_on_the_nth_notify_and_copies_it(self):
        got = self.play_chats(CHAT_ECHO)
        # The first notify is no step's; the third came at 24, after the step before (20): its delay
        # counts from its arrival.
        self.assertEqual(got, [
            (0, "battle.onChat", {"playerName": "player1", "chatid": 5, "at": 0}),
            (20, "battle.onBattleCommand", {"subroute": "after"}),
            (29, "battle.onChat", {"chatid": 6}),
        ])
        self.assertFalse([r for r in self.state.records() if r.get("unscripted")])

    def test_a_recorded_chat_plays_the_same_again(self):
        path = os.path.join(tempfile.mkdtemp(), "chat.json")
        self.addCleanup(os.rmdir, os.path.dirname(path))
        self.addCleanup(os.remove, path)
        first = self.play_chats(CHAT_ECHO, recorder_path=path)
        with open(path, encoding="utf-8") as f:
            recorded = json.load(f)
        self.assertEqual([s.get("notify") for s in recorded["steps"] if s.get("route") == CHAT], [True, True, True])
        self.assertEqual(self.play_chats(recorded), first)


SCENARIOS = os.path.join(TESTSERVER, "scenarios", "battles")


def scenario(name):
    with open(os.path.join(SCENARIOS, name + ".json"), encoding="utf-8") as f:
        return json.load(f)


class TableScenarioTest(LockstepLogTest):
    """The battle table's scenarios played by a client that sends what the table would."""

    def run_client(self, name, actions):
        """Plays the scenario: actions are ("request", route, body), ("notify", route, body) or ("clock", ms);
        answers what the client got as (clock, route or request id, body)."""
        s = self.start()
        self.state.play_log(scenario(name))
        routes, got, sent_packages, now = {}, [], 1, 0
        for action in actions:
            if action[0] == "clock":
                now = action[1]
                with self.state.busy:
                    self.state.clock.set(now)
            else:
                kind = sc.REQUEST if action[0] == "request" else sc.NOTIFY
                msg_id = len(routes) + 1 if kind == sc.REQUEST else 0
                if kind == sc.REQUEST:
                    routes[msg_id] = action[1]
                s.sendall(sc.pack(sc.DATA, self.codec.encode(kind, msg_id, action[1], action[2])))
                sent_packages += 1
                self.wait_received(sent_packages)
            sent = self.state.counts()["sent"]
            while len(got) < sent - 1:
                kind, body = self.next(s)
                m = self.codec.decode(body, routes.get)
                got.append((now, m["route"] if m["type"] == sc.PUSH else m["id"], m["body"]))
        return got

    def commands(self, got):
        return [b for _, r, b in got if r == "battle.onBattleCommand"]

    def test_every_scenario_checks_out(self):
        for name in sorted(os.listdir(SCENARIOS)):
            with self.subTest(name=name):
                battle_log.normalise(scenario(name[:-len(".json")]))

    def test_choose_echoes_the_options_and_times_each_turn_from_the_clock(self):
        got = self.run_client("choose", [
            ("request", "battle.battleHandler.getDuel", {}), ("request", "battle.battleHandler.readyDuel", {}),
            ("clock", 1000),
            ("request", CHOOSE, {"cardIndex": 2, "soldierNum": 3, "abuse": False, "inspire": True}),
        ])
        start, round_start, echo, theirs = self.commands(got)[:4]
        self.assertEqual(start["startTime"], 0)
        self.assertEqual((round_start["round"]["chooseStartTime"], round_start["round"]["chooseTotalTime"]), (0, 30000))
        self.assertEqual(echo["choose"], {"playerName": "player1", "cardIndex": 2, "soldierNum": 3, "abuse": False,
                                          "inspire": True})
        self.assertEqual((echo["round"]["chooseStartTime"], echo["round"]["chooseTotalTime"]), (1000, 30000))
        self.assertEqual((theirs["round"]["state"], "chooseStartTime" in theirs["round"]), (3, False))

    def test_waitanim_gives_the_opponents_turns_no_times(self):
        got = self.run_client("waitanim", [
            ("request", "battle.battleHandler.getDuel", {}), ("request", "battle.battleHandler.readyDuel", {}),
            ("request", CHOOSE, {"cardIndex": 0, "soldierNum": 1}),
        ])
        rounds = [(c["round"]["roundNum"], c["round"]["state"], c["round"].get("chooseTotalTime"))
                  for c in self.commands(got) if c["subroute"] in ("onRoundStart", "onPlayerChoosed")]
        # Round 1: the player's turn timed, the opponent's not; round 2 opens on the opponent's turn.
        self.assertEqual(rounds[:5], [(1, 1, 30000), (1, 2, 0), (1, 3, None), (2, 1, 0), (2, 2, 30000)])

    def test_time_up_turns_last_3000_ms(self):
        got = self.run_client("time-up", [
            ("request", "battle.battleHandler.getDuel", {}), ("request", "battle.battleHandler.readyDuel", {})])
        self.assertEqual(self.commands(got)[1]["round"]["chooseTotalTime"], 3000)

    def test_chat_pushes_then_echoes_each_phrase_for_player1(self):
        got = self.run_client("chat", [
            ("request", "battle.battleHandler.getDuel", {}), ("request", "battle.battleHandler.readyDuel", {}),
            ("clock", 3500), ("notify", CHAT, {"chatID": 3}), ("clock", 3600), ("notify", CHAT, {"chatID": 6}),
        ])
        chats = [(t, b.get("duelid"), b["playerName"], b["chatid"]) for t, r, b in got if r == "battle.onChat"]
        self.assertEqual(chats, [
            (3500, "duel-1001-1", "player2", 1), (3500, "duel-1001-9", "player2", 2), (3500, None, "player2", 4),
            (3500, "duel-1001-1", "player3", 3), (3500, "duel-1001-1", "player2", 9),
            (3500, "duel-1001-1", "player2", "../x"),
            (3500, "duel-1001-1", "player1", 3), (3600, "duel-1001-1", "player1", 6)])

    def test_autobattle_refused_and_taken_in_a_tower_battle(self):
        opening = [("request", "battle.battleHandler.getDuel", {}), ("request", "battle.battleHandler.readyDuel", {}),
                   ("request", "battle.battleHandler.autoBattle", {})]
        got = self.run_client("auto-refused", opening)
        self.assertEqual(got[0][2]["duel"]["battleType"], 5)
        self.assertEqual([b for _, r, b in got if r == 3], [{"errcode": 1, "errmsg": "refused"}])
        got = self.run_client("skip", opening + [("clock", 10000)])
        commands = self.commands(got)
        self.assertEqual([c["msgIndex"] for c in commands], list(range(1, 20)))
        self.assertEqual((commands[2]["subroute"], commands[2]["duel"]), ("onBroadcastDuel", {"autoBattle": True}))
        self.assertEqual((commands[-1]["subroute"], commands[-1]["duelEnd"]["win"]), ("onDuelEnd", True))


if __name__ == "__main__":
    unittest.main()
