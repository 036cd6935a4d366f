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
        s.sendall(sc.pack(sc.HEARTBEAT))
        started = time.monotonic()
        self.assertEqual(self.next(s), (sc.HEARTBEAT, b""), "answered after one interval")
        self.assertGreaterEqual(time.monotonic() - started, 0.9)
        self.assertIsNone(self.next(s), "closed after 2 * heartbeat + grace of silence")
        self.assertGreaterEqual(time.monotonic() - started, 2.2)

    def test_scripted_routes(self):
        s = self.connect({"code": 200, "dict": {"a.push": 7}})
        self.state.add_scripts([{"route": "a.b", "reply": {"v": 1}, "times": 1,
                                 "push": [{"route": "a.push", "body": {"p": 1}}]},
                                {"route": "a.b", "raw": sc.pack(sc.HEARTBEAT).hex()},
                                {"route": "a.k", "kick": True}])
        self.request(s, 1, "a.b", {})
        kind, body = self.next(s)
        self.assertEqual(self.codec.decode(body, lambda i: "a.b")["body"], {"v": 1})
        kind, body = self.next(s)
        self.assertEqual(self.codec.decode(body), {"type": sc.PUSH, "id": 0, "route": "a.push", "code": 7,
                                                   "body": {"p": 1}})
        self.request(s, 2, "a.b", {})
        self.assertEqual(self.next(s), (sc.HEARTBEAT, b""))
        self.request(s, 3, "a.k", {})
        self.assertEqual(self.next(s), (sc.KICK, b""))
        self.request(s, 4, "nothing", {"x": 1})
        kind, body = self.next(s)
        self.assertEqual(self.codec.decode(body, lambda i: "nothing")["body"], {"code": 404, "route": "nothing"})
        records = [r for r in self.state.records() if r["type"] == "data"]
        self.assertEqual([(r["id"], r["route"], r["msg"]) for r in records],
                         [(1, "a.b", {}), (2, "a.b", {}), (3, "a.k", {}), (4, "nothing", {"x": 1})])

    def test_close_instead_of_an_answer(self):
        s = self.connect({"code": 200})
        self.state.add_scripts({"route": "a.c", "close": True})
        self.request(s, 1, "a.c", {})
        self.assertIsNone(self.next(s))


if __name__ == "__main__":
    unittest.main()
