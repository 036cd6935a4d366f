"""Two new players in one world, each on a session of its own: a friend request from one reaches the
other (pushed, listed with the sender's role name), and so does a chat line; the friends' lists show
each other's chosen names."""

import json
import os
import socket
import struct
import subprocess
import sys
import unittest
import urllib.parse
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

from test_route_coverage import Session  # noqa: E402

F = "main.friendHandler."
B = "battle.battleHandler."
bs_push = "battle.onBattleCommand"


class TwoPlayersTest(unittest.TestCase):
    def setUp(self):
        self.server = subprocess.Popen([sys.executable, os.path.join(TOP, "testserver", "kestrove_server.py"),
                                        "--no-https"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                       stderr=subprocess.DEVNULL, text=True)
        self.addCleanup(self.stop)
        ports = json.loads(self.server.stdout.readline())
        self.http, self.session_port = ports["http"], ports["session"]

    def stop(self):
        self.server.stdin.close()
        self.server.wait(timeout=10)
        self.server.stdout.close()

    def player(self, device, name):
        form = urllib.parse.urlencode({"macaddr": device}).encode()
        url = "http://127.0.0.1:%d/auth/getTokenByMobile" % self.http
        with urllib.request.urlopen(urllib.request.Request(url, data=form), timeout=10) as r:
            token = json.loads(r.read())["token"]
        session = Session(self.session_port)
        self.addCleanup(session.close)
        session.uid = session.request("connector.entryHandler.enter", {"token": token})["uid"]
        self.assertEqual(session.request("main.roleInitHandler.complete", {"nickname": name, "gender": 1})["status"], 200)
        return session

    def test_a_friend_request_and_a_chat_line_reach_the_other_player(self):
        a, b = self.player("device-a", "青山"), self.player("device-b", "晚晴")
        self.assertEqual(a.request(F + "requestBeFriend", {"targetId": b.uid}), {"status": 200})
        self.assertEqual(b.wait_push("requestFriend"), {})
        self.assertEqual(b.request(F + "checkHaveUnhandleRequest", {})["res"], True)
        requests = b.request(F + "getRequestList", {})["list"]
        self.assertEqual(list(requests), [a.uid])
        self.assertEqual(requests[a.uid]["nickname"], "青山")
        self.assertEqual(b.request(F + "agreeAddFriend", {"targetId": a.uid}), {"errcode": 0})
        self.assertEqual(a.request(F + "getFriends2", {})["list"][b.uid]["nickname"], "晚晴")
        self.assertEqual(b.request(F + "getFriends2", {})["list"][a.uid]["nickname"], "青山")

        self.assertNotIn("errcode", a.request("main.chatHandler.sendMsg", {"msgTxt": "你好"}))
        line = b.wait_push("onRomoteChatMessage")
        self.assertEqual((line["uid"], line["nickname"], line["msgTxt"]), (a.uid, "青山", "你好"))

    def befriend(self, a, b):
        self.assertEqual(a.request(F + "requestBeFriend", {"targetId": b.uid}), {"status": 200})
        self.assertEqual(b.request(F + "agreeAddFriend", {"targetId": a.uid}), {"errcode": 0})

    def record(self, uid):
        with urllib.request.urlopen("http://127.0.0.1:%d/__world?uid=%s" % (self.http, uid), timeout=10) as r:
            return json.loads(r.read())

    def test_a_red_packet_is_credited_to_its_collector_and_pushed(self):
        a, b = self.player("device-p", "长风"), self.player("device-q", "紫烟")
        self.befriend(a, b)
        before = {s.uid: {k: self.record(s.uid)[k] for k in ("coin", "diamond")} for s in (a, b)}
        self.assertEqual(a.request("main.hongbaoHandler.sendHongbao", {"reciver_uid": b.uid})["status"], 200)
        order = b.request(F + "getFriends2", {})["list"][a.uid]["myHongBaoId"]
        self.assertTrue(order)
        reply = b.request("main.mailHandler.getAwards", {"orderLists": [order]})
        self.assertEqual(reply, {"status": 200, "awards": {"coin": 100, "diamond": 5}})
        gained = {"coin": before[b.uid]["coin"] + 100, "diamond": before[b.uid]["diamond"] + 5}
        pushed = b.wait_push("onRemoteUserAccountChanged")["accountInfo"]
        self.assertEqual({k: pushed[k] for k in gained}, gained)
        self.assertEqual({k: self.record(b.uid)[k] for k in gained}, gained)
        self.assertEqual({k: self.record(a.uid)[k] for k in ("coin", "diamond")}, before[a.uid], "the sender's as it was")
        # Collected once.
        self.assertEqual(b.request("main.mailHandler.getAwards", {"orderLists": [order]})["status"], 500)
        self.assertEqual({k: self.record(b.uid)[k] for k in gained}, gained)

    def restart(self, device, session):
        """The client killed (its connection cut without a goodbye) and started again: a new login."""
        session.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        session.close()
        form = urllib.parse.urlencode({"macaddr": device}).encode()
        url = "http://127.0.0.1:%d/auth/getTokenByMobile" % self.http
        with urllib.request.urlopen(urllib.request.Request(url, data=form), timeout=10) as r:
            token = json.loads(r.read())["token"]
        again = Session(self.session_port)
        self.addCleanup(again.close)
        again.uid = again.request("connector.entryHandler.enter", {"token": token})["uid"]
        self.assertEqual(again.uid, session.uid)
        return again

    def test_a_friendly_duel_survives_either_clients_restart_and_both_see_its_end(self):
        devices = {"device-e": "东岭", "device-w": "西川"}
        a, b = (self.player(d, n) for d, n in devices.items())
        self.befriend(a, b)
        self.assertEqual(a.request(F + "requestFight", {"fuid": b.uid}), {"status": 200})
        self.assertEqual(b.wait_push("requestFright")["data"], 0)
        self.assertEqual(b.request(F + "agreeReuqestFight", {"fuid": a.uid}), {"status": 200})
        first, second = a.request(B + "getDuel", {})["duel"], b.request(B + "getDuel", {})["duel"]
        self.assertEqual(first["duelid"], second["duelid"])
        sides = {a.uid: first["myPlayerName"], b.uid: second["myPlayerName"]}
        self.assertEqual(set(sides.values()), {"player1", "player2"})
        for s in (a, b):
            s.request(B + "readyDuel", {})
        # Each side in turn: killed, restarted, its duel found again and reloaded.
        sessions = {"device-e": a, "device-w": b}
        for device in ("device-e", "device-w"):
            with self.subTest(restarted=device):
                old = sessions[device]
                new = sessions[device] = self.restart(device, old)
                duel = new.request(B + "getDuel", {})["duel"]
                self.assertEqual((duel["duelid"], duel["myPlayerName"]), (first["duelid"], sides[new.uid]))
                reload = new.request(B + "reloadDuel", {})
                self.assertEqual((reload["errcode"], reload["duel"]["duelid"]), (0, first["duelid"]))
        # One escapes; both are told the end, each its own.
        a, b = sessions["device-e"], sessions["device-w"]
        a.request(B + "escapeDuel", {})
        ends = {}
        for s in (a, b):
            while s.uid not in ends:
                body = s.wait_push(bs_push)
                self.assertIsNotNone(body, "no end for %s" % s.uid)
                if body.get("subroute") == "onDuelEnd":
                    ends[s.uid] = body["duelEnd"]
        self.assertEqual((ends[a.uid]["win"], ends[b.uid]["win"]), (False, True))
        self.assertEqual({u: self.record(u)["battles"][-1]["opponent"] for u in ends}, {a.uid: b.uid, b.uid: a.uid})

    def test_a_request_to_a_player_the_world_does_not_hold_is_refused(self):
        a = self.player("device-c", "孤鸿")
        reply = a.request(F + "requestBeFriend", {"targetId": "999999"})
        self.assertNotEqual(reply.get("status"), 200)
        self.assertEqual(a.request("main.userAccountHandler.getUserInfo", {"uid": "999999"})["errcode"], 1)


if __name__ == "__main__":
    unittest.main()
