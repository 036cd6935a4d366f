"""Two new players in one world, each on a session of its own: a friend request from one reaches the
other (pushed, listed with the sender's role name), and so does a chat line; the friends' lists show
each other's chosen names."""

import json
import os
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

    def test_a_request_to_a_player_the_world_does_not_hold_is_refused(self):
        a = self.player("device-c", "孤鸿")
        reply = a.request(F + "requestBeFriend", {"targetId": "999999"})
        self.assertNotEqual(reply.get("status"), 200)
        self.assertEqual(a.request("main.userAccountHandler.getUserInfo", {"uid": "999999"})["errcode"], 1)


if __name__ == "__main__":
    unittest.main()
