"""Every request route the client's sources send is answered by the local server, for a brand-new player
and for seeded ones: no 404, no "no such route", no "no such player", and an answer at all.

The routes are collected from the sources under src/ (quoted "<server>.<handler>Handler.<method>" texts),
the push routes the client listens to are counted beside them. The server runs as a process, as the
client meets it: a device login over HTTP, the connector entry, the role, then every route once with a body
that names only the player itself.
"""

import json
import os
import re
import socket
import subprocess
import sys
import unittest
import urllib.parse
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(TOP, "testserver"))

import session_codec as sc  # noqa: E402

REQUEST_ROUTE = re.compile(r'"((?:main|battle|connector|chat|hall|area)\.[a-z][A-Za-z]*Handler\.[A-Za-z0-9_]+)"')
# Pushes: the constants the client registers with the session's event listeners.
PUSH_ROUTE = re.compile(r'"(on[A-Z][A-Za-z]+|(?:hall|battle|chat)\.(?:on[A-Z][A-Za-z]*|[a-z]+IntroChange))"')
PUSH_CONSTANT = re.compile(r'[A-Z_]*PUSH[A-Z_]* *= *"([^"]+)"')
UNANSWERED = ("no such route", "no such player", "没有这个玩家")
SEEDED_DEVICES = ("demo-returning", "tour", "tutorial-new")


def client_sources():
    for folder, _, files in os.walk(os.path.join(TOP, "src")):
        for name in files:
            if name.endswith((".cpp", ".h")):
                with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                    yield f.read()


def client_routes():
    """(request routes, push routes) the client's sources name, each sorted."""
    requests, pushes = set(), set()
    for text in client_sources():
        requests.update(REQUEST_ROUTE.findall(text))
        pushes.update(PUSH_CONSTANT.findall(text))
        if "addEventListener(" in text and "CRemoteCall" in text:
            pushes.update(m for m in PUSH_ROUTE.findall(text) if m not in ("onClick", "onSelect"))
    return sorted(requests), sorted(pushes)


class Session:
    """One connection to the server's session side, speaking as the client does."""

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=10)
        self.reader = sc.PackageReader()
        self.pending = []
        self.pushes = []  # (route, body) of the pushes read so far
        self.next_id = 1
        self.sock.sendall(sc.pack(sc.HANDSHAKE, json.dumps({"sys": {}, "user": None}).encode()))
        kind, body = self._next()
        assert kind == sc.HANDSHAKE, kind
        sys_part = json.loads(body).get("sys") or {}
        self.codec = sc.Codec(sys_part.get("dict"), sys_part.get("protos"))
        self.sock.sendall(sc.pack(sc.HANDSHAKE_ACK))

    def _next(self):
        while not self.pending:
            data = self.sock.recv(65536)
            if not data:
                raise ConnectionError("the server closed the session")
            self.pending += self.reader.feed(data)
        return self.pending.pop(0)

    def request(self, route, body):
        """The reply to one request (pushes that come first are skipped)."""
        msg_id = self.next_id
        self.next_id += 1
        self.sock.sendall(sc.pack(sc.DATA, self.codec.encode(sc.REQUEST, msg_id, route, body)))
        while True:
            kind, data = self._next()
            if kind != sc.DATA:
                continue
            msg = self.codec.decode(data, lambda i: route)
            if msg["type"] == sc.PUSH:
                self.pushes.append((msg["route"], msg["body"]))
            if msg["type"] == sc.RESPONSE and msg["id"] == msg_id:
                return msg["body"]

    def wait_push(self, route, timeout=5.0):
        """The body of the next push of route (read until it comes), or None."""
        self.sock.settimeout(timeout)
        try:
            while True:
                for i, (r, body) in enumerate(self.pushes):
                    if r == route:
                        del self.pushes[:i + 1]
                        return body
                kind, data = self._next()
                if kind == sc.DATA:
                    msg = self.codec.decode(data, lambda i: "")
                    if msg["type"] == sc.PUSH:
                        self.pushes.append((msg["route"], msg["body"]))
        except (socket.timeout, ConnectionError):
            return None
        finally:
            self.sock.settimeout(10)

    def close(self):
        self.sock.close()


class RouteCoverageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = subprocess.Popen([sys.executable, os.path.join(TOP, "testserver", "kestrove_server.py"),
                                       "--no-https"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE, text=True)
        ports = json.loads(cls.server.stdout.readline())
        cls.http, cls.session_port = ports["http"], ports["session"]
        cls.requests, cls.pushes = client_routes()

    @classmethod
    def tearDownClass(cls):
        cls.server.stdin.close()
        cls.server.wait(timeout=10)
        cls.server.stderr.close()
        cls.server.stdout.close()

    def login(self, device):
        body = urllib.parse.urlencode({"macaddr": device, "ifa": "", "version": "1.0.0"}).encode()
        url = "http://127.0.0.1:%d/auth/getTokenByMobile" % self.http
        with urllib.request.urlopen(urllib.request.Request(url, data=body), timeout=10) as r:
            token = json.loads(r.read())["token"]
        session = Session(self.session_port)
        self.addCleanup(session.close)
        entered = session.request("connector.entryHandler.enter", {"token": token})
        self.assertIn("uid", entered, device)
        session.uid = entered["uid"]
        return session

    def unanswered(self, session):
        """The routes answered 404, "no such route", "no such player" or not at all, with their replies."""
        out = {}
        for route in self.requests:
            if route == "connector.entryHandler.enter":
                continue
            try:
                # The player's own uid rides along, for the routes that name a player.
                reply = session.request(route, {"uid": session.uid})
            except (OSError, ConnectionError) as e:
                out[route] = "no answer: %s" % e
                break
            text = json.dumps(reply, ensure_ascii=False)
            code = reply.get("code", reply.get("errcode")) if isinstance(reply, dict) else None
            if code == 404 or any(word in text for word in UNANSWERED):
                out[route] = text[:160]
        return out

    def test_the_sources_name_the_routes_of_every_kind(self):
        # The collection itself: it finds routes of each server and the account push.
        for prefix in ("main.", "battle.", "connector.", "hall."):
            self.assertTrue(any(r.startswith(prefix) for r in self.requests), prefix)
        self.assertGreater(len(self.requests), 150)
        self.assertIn("onRemoteUserAccountChanged", self.pushes)
        print("\nroutes the client sends: %d; push routes it listens to: %d" % (len(self.requests), len(self.pushes)))

    def test_a_brand_new_player_has_every_route_answered(self):
        session = self.login("coverage-new-device")
        self.assertEqual(session.request("main.roleInitHandler.getInitState", {}).get("inited"), False)
        done = session.request("main.roleInitHandler.complete", {"nickname": "新来者", "gender": 0, "signature": ""})
        self.assertEqual(done.get("status"), 200)
        missing = self.unanswered(session)
        print("\nanswered for a fresh player: %d of %d" % (len(self.requests) - 1 - len(missing), len(self.requests) - 1))
        self.assertEqual(missing, {})

    def test_seeded_players_have_every_route_answered(self):
        for device in SEEDED_DEVICES:
            with self.subTest(device=device):
                self.assertEqual(self.unanswered(self.login(device)), {})


if __name__ == "__main__":
    unittest.main()
