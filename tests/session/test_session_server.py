"""The test server's session side, driven over a loopback socket with the server's own codec."""

import json
import os
import socket
import sys
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "testserver"))

import session_codec as sc  # noqa: E402
import session_service as ss  # noqa: E402


class SessionServerTest(unittest.TestCase):
    def setUp(self):
        self.state = ss.SessionState()
        self.server = ss.make_session_server(self.state)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.addCleanup(self.server.server_close)
        self.addCleanup(self.server.shutdown)
        self.addCleanup(self.state.reset)
        self.logged = []
        self.state.log = self.logged.append

    def connect(self, handshake):
        self.state.set_handshake(handshake)
        s = socket.create_connection(self.server.server_address, timeout=5)
        self.addCleanup(s.close)
        self.reader = sc.PackageReader()
        self.pending = []
        s.sendall(sc.pack(sc.HANDSHAKE, json.dumps({"sys": {}, "user": None}).encode()))
        kind, body = self.next(s)
        self.assertEqual(kind, sc.HANDSHAKE)
        reply = json.loads(body)
        sys_part = reply.get("sys") or {}
        self.codec = sc.Codec(sys_part.get("dict"), sys_part.get("protos"))
        s.sendall(sc.pack(sc.HANDSHAKE_ACK))
        return s

    def next(self, s):
        while not self.pending:
            data = s.recv(65536)
            if not data:
                return None
            self.pending += self.reader.feed(data)
        return self.pending.pop(0)

    def request(self, s, msg_id, route, body):
        s.sendall(sc.pack(sc.DATA, self.codec.encode(sc.REQUEST, msg_id, route, body)))

    def test_heartbeats_and_a_silent_client_is_closed(self):
        s = self.connect({"code": 200, "heartbeat": 1, "grace": 0.3})
        self.assertEqual(self.next(s), (sc.HEARTBEAT, b""))
        # Taken before the send: the server's wait starts when it reads the heartbeat, so a test thread held
        # up after its send cannot shorten what it measures.
        started = time.monotonic()
        s.sendall(sc.pack(sc.HEARTBEAT))
        self.assertEqual(self.next(s), (sc.HEARTBEAT, b""), "answered after one interval")
        self.assertGreaterEqual(time.monotonic() - started, 0.9)
        self.assertIsNone(self.next(s), "closed after 2 * heartbeat + grace of silence")
        self.assertGreaterEqual(time.monotonic() - started, 2.2)

    def test_the_default_handshake_declares_a_heartbeat_and_sends_the_first_one(self):
        self.state.reset()
        s = socket.create_connection(self.server.server_address, timeout=5)
        self.addCleanup(s.close)
        self.reader, self.pending = sc.PackageReader(), []
        s.sendall(sc.pack(sc.HANDSHAKE, json.dumps({"sys": {}, "user": None}).encode()))
        kind, body = self.next(s)
        self.assertEqual((kind, json.loads(body)), (sc.HANDSHAKE, {"code": 200, "sys": {"heartbeat": 10}}))
        s.sendall(sc.pack(sc.HANDSHAKE_ACK))
        self.assertEqual(self.next(s), (sc.HEARTBEAT, b""))
        # A lockstep server's clock moves only when the test moves it: it declares none by default.
        self.assertEqual(ss.SessionState(ss.SessionClock(lockstep=True)).handshake["heartbeat"], 0)

    def test_scripted_routes(self):
        s = self.connect({"code": 200, "dict": {"a.push": 7}})
        self.state.add_scripts([{"route": "a.b", "reply": {"v": 1}, "times": 1,
                                 "push": [{"route": "a.push", "body": {"p": 1}}]},
                                {"route": "a.b", "raw": sc.pack(sc.HEARTBEAT).hex()}])
        self.request(s, 1, "a.b", {})
        kind, body = self.next(s)
        self.assertEqual(self.codec.decode(body, lambda i: "a.b")["body"], {"v": 1})
        kind, body = self.next(s)
        self.assertEqual(self.codec.decode(body), {"type": sc.PUSH, "id": 0, "route": "a.push", "code": 7,
                                                   "body": {"p": 1}})
        self.request(s, 2, "a.b", {})
        self.assertEqual(self.next(s), (sc.HEARTBEAT, b""))
        records = [r for r in self.state.records() if r["type"] == "data"]
        self.assertEqual([(r["id"], r["route"], r["msg"]) for r in records], [(1, "a.b", {}), (2, "a.b", {})])

    def test_a_service_push_to_all_reaches_every_entered_connection_only(self):
        class Everyone:
            def handle(self, uid, route, body):
                return {"__pushAll": [{"route": "all.push", "body": {"n": 1}}]} if route == "x.all" else None

        self.state.services.append(Everyone())
        self.state.tokens["tok-1002"] = "1002"
        # One connection that only shook hands, one that never finished its handshake, two entered.
        bare = self.connect({"code": 200})
        bare_reader, bare_pending = self.reader, self.pending
        half = socket.create_connection(self.server.server_address, timeout=5)
        self.addCleanup(half.close)
        half.sendall(sc.pack(sc.HANDSHAKE, json.dumps({"sys": {}, "user": None}).encode()))
        half_reader = sc.PackageReader()
        got = []
        while not got:
            got = half_reader.feed(half.recv(65536))
        self.assertEqual(got[0][0], sc.HANDSHAKE)  # answered, never acknowledged
        a = self.connect({"code": 200})
        a_reader, a_pending = self.reader, self.pending
        self.request(a, 1, "connector.entryHandler.enter", {"token": "tok-1002"})
        self.assertEqual(self.codec.decode(self.next(a)[1], lambda i: "")["body"], {"uid": "1002"})
        b = self.connect({"code": 200})
        self.request(b, 1, "connector.entryHandler.enter", {"token": "tok-1001"})
        self.next(b)
        self.request(b, 2, "x.all", {})
        kind, body = self.next(b)
        self.assertEqual(self.codec.decode(body, lambda i: "x.all")["body"], {})
        kind, body = self.next(b)
        self.assertEqual(self.codec.decode(body)["body"], {"n": 1})
        self.reader, self.pending = a_reader, a_pending
        kind, body = self.next(a)
        self.assertEqual(self.codec.decode(body)["route"], "all.push")
        # The pushes went out (the counts are taken once every package is answered): none to the others.
        counts = self.state.counts()
        sent = {c["conn"]: c["sent"] for c in counts["connections"]}
        self.assertEqual(sent[1], 1, "the bare connection got its handshake reply only")
        self.assertEqual(sent[2], 1, "the unacknowledged one too")
        self.reader, self.pending = bare_reader, bare_pending
        bare.settimeout(0.3)
        with self.assertRaises(socket.timeout):
            self.next(bare)

    def test_a_route_nothing_answers_gets_an_error_and_is_logged(self):
        s = self.connect({"code": 200})
        self.request(s, 1, "no.such.route", {"x": 1})
        kind, body = self.next(s)
        reply = self.codec.decode(body, lambda i: "no.such.route")["body"]
        self.assertEqual(reply["errcode"], 404)
        self.assertIn("no.such.route", reply["errmsg"])
        self.assertEqual(len(self.logged), 1)
        self.assertIn("no.such.route", self.logged[0])

    def test_the_routes_on_the_way_in_are_answered_without_an_error(self):
        s = self.connect({"code": 200})
        for msg_id, route in enumerate(ss.ROAD_REPLIES, 1):
            self.request(s, msg_id, route, {})
            kind, body = self.next(s)
            self.assertEqual(self.codec.decode(body, lambda i: route)["body"], ss.ROAD_REPLIES[route], route)
        self.assertEqual(self.logged, [])

    def test_a_kick_closes_the_connection(self):
        for how in ("script", "control"):
            with self.subTest(how):
                s = self.connect({"code": 200})
                if how == "script":
                    self.state.add_scripts({"route": "a.k", "kick": True, "times": 1})
                    self.request(s, 1, "a.k", {})
                else:
                    ss.control(self.state, "POST", "/__session/kick", b"")
                self.assertEqual(self.next(s), (sc.KICK, b""))
                self.assertIsNone(self.next(s))

    def enter(self, token):
        s = self.connect({"code": 200})
        self.request(s, 1, "connector.entryHandler.enter", {"token": token})
        kind, body = self.next(s)
        self.assertEqual(kind, sc.DATA)
        return s

    def test_a_close_for_one_player_closes_its_connections_only(self):
        ss.control(self.state, "POST", "/__session/tokens", b'{"tok-7": "7"}')
        first, second = self.enter("tok-1001"), self.enter("tok-7")
        ss.control(self.state, "POST", "/__session/close", b'{"uid": "7"}')
        self.assertIsNone(self.next(second))
        self.assertEqual([c.uid for c in self.state.open_connections()], ["1001"])
        ss.control(self.state, "POST", "/__session/close", b"")
        self.assertIsNone(self.next(first))
        self.assertEqual(self.state.open_connections(), [])

    def test_a_service_push_whose_hook_answers_false_is_dropped(self):
        s = self.enter("tok-1001")
        conn = self.state.open_connections()[0]
        ran = []
        conn.push_after_hook({"route": "p.dropped", "body": {}, "__before": lambda: ran.append(1) or False})
        conn.push_after_hook({"route": "p.sent", "body": {}, "__before": lambda: ran.append(2)})
        kind, body = self.next(s)
        self.assertEqual(ran, [1, 2])
        self.assertEqual(self.codec.decode(body)["route"], "p.sent")

    def test_a_handshake_code_counts_as_200_as_the_client_compares_it(self):
        for code, route in ((200, "a.b"), ("200", "a.b"), (" 2e2 ", "a.b"), ("201", None), (True, None)):
            with self.subTest(code=code):
                self.state.reset()
                s = self.connect({"code": code, "dict": {"a.b": 5}})
                self.request(s, 1, "a.b", {})
                self.assertEqual(self.received_routes(), [route])

    def test_the_route_codes_of_the_last_accepted_reply_hold_on_later_connections(self):
        first = self.connect({"code": 200, "dict": {"a.b": 5}})
        first.close()
        for handshake in ({"code": 200, "sys": None}, {"code": 500, "dict": {"c.d": 5}}):
            with self.subTest(handshake=handshake):
                s = self.connect(handshake)
                self.codec = sc.Codec({"a.b": 5})
                self.request(s, 1, "a.b", {})
                self.assertEqual(self.received_routes()[-1], "a.b")
                s.close()

    def test_requests_before_the_handshake_reply_use_the_previous_codes(self):
        self.connect({"code": 200, "dict": {"a.b": 5}}).close()
        self.state.set_handshake({"code": 200, "dict": {"c.d": 5}, "delay": 200})
        s = socket.create_connection(self.server.server_address, timeout=5)
        self.addCleanup(s.close)
        self.reader, self.pending = sc.PackageReader(), []
        early = sc.Codec({"a.b": 5}).encode(sc.REQUEST, 1, "a.b", {})
        s.sendall(sc.pack(sc.HANDSHAKE, b'{"sys": {}, "user": null}') + sc.pack(sc.DATA, early))
        self.assertEqual(self.next(s)[0], sc.DATA, "the early request is answered before the reply")
        self.assertEqual(self.next(s)[0], sc.HANDSHAKE)
        s.sendall(sc.pack(sc.DATA, sc.Codec({"c.d": 5}).encode(sc.REQUEST, 2, "c.d", {})))
        self.next(s)
        self.assertEqual(self.received_routes()[-2:], ["a.b", "c.d"])

    def test_a_heartbeat_setting_is_read_as_a_whole_number_of_seconds(self):
        cases = [("1.5", 1), (2.9, 2), (" 3 ", 3), ("0x2", 2), ("abc", 0), (None, 0), (-4, 0), ([], 0), ("", 0)]
        for value, seconds in cases:
            self.assertEqual(ss.heartbeat_seconds({"heartbeat": value}), seconds, value)
        s = self.connect({"code": 200, "heartbeat": "1.5", "grace": 5})
        self.assertEqual(self.next(s), (sc.HEARTBEAT, b""))
        s.sendall(sc.pack(sc.HEARTBEAT))
        self.assertEqual(self.next(s), (sc.HEARTBEAT, b""), "answered")

    def received_routes(self):
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            routes = [r.get("route") for r in self.state.records() if r["type"] == "data"]
            if routes and self.state.records()[-1]["type"] == "data":
                return routes
            time.sleep(0.01)
        return [r.get("route") for r in self.state.records() if r["type"] == "data"]

    def test_close_instead_of_an_answer(self):
        s = self.connect({"code": 200})
        self.state.add_scripts({"route": "a.c", "close": True})
        self.request(s, 1, "a.c", {})
        self.assertIsNone(self.next(s))


if __name__ == "__main__":
    unittest.main()
