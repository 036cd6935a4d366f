"""The test server's friends: the graph, requests, search, red packets and friendly-fight pushes."""

import json
import os
import sys
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "testserver"))

import battle_service as bs  # noqa: E402
import friend_service as fs  # noqa: E402
from guide_service import MemoryPlayers  # noqa: E402

F = "main.friendHandler."


class Conn:
    def __init__(self, uid):
        self.uid, self.pushes, self.closed = uid, [], False

    def push(self, route, body):
        self.pushes.append((route, body))


class Session:
    def __init__(self, conns):
        self.conns = conns

    def open_connections(self):
        return self.conns


class FriendServiceTest(unittest.TestCase):
    def setUp(self):
        self.players = MemoryPlayers()
        self.players.players.update(json.loads(json.dumps(fs.seed_friend_players())))
        self.main, self.bot = Conn("2601"), Conn("2602")
        self.battle = bs.BattleService(clock=lambda: 0)
        self.friends = fs.FriendService(self.players, battle=self.battle, session_state=Session([self.main, self.bot]))

    def call(self, uid, route, body=None):
        return self.friends.handle(uid, route, body or {})

    def control(self, body):
        return self.friends.control("POST", urllib.parse.urlparse("/__friends"), json.dumps(body).encode())

    def test_the_seeded_friend_list(self):
        reply = self.call("2601", F + "getFriends2")
        self.assertEqual((reply["errcode"], reply["hongbao"]), (0, 2))
        self.assertEqual(list(reply["list"]), ["2602", "2605", "2606", "2607", "2608"])
        rows = reply["list"]
        self.assertEqual([rows[u]["status"] for u in rows], [1, 1, 0, 2, 0])
        self.assertEqual((rows["2602"]["giveYouHongBao"], rows["2602"]["myHongBaoId"]), (True, "hb-2602-1"))
        self.assertEqual((rows["2608"]["giveYouHongBao"], rows["2608"]["myHongBaoId"]), (True, None))
        self.assertFalse(rows["2605"]["giveYouHongBao"])
        # Every seeded player has a head picture of the sample content and experience within its level.
        self.assertEqual([rows[u]["headpic"] for u in rows], ["head/%s.png" % u for u in rows])
        self.assertEqual((rows["2602"]["exp"], rows["2602"]["favoritecard"]), (18250, 10031))
        # Public fields only.
        info = self.call("2601", "main.userAccountHandler.getUserInfo", {"uid": "2602"})["accountInfo"]["2602"]
        self.assertFalse({"keys", "tokens", "guides", "diamond"} & set(info))
        self.assertEqual(self.call("2601", "main.userAccountHandler.getUserInfo", {"uid": "x"})["errcode"], 1)

    def test_search_is_literal_and_bounded(self):
        cases = [("星河", ["2603", "2604"]), ("过客", ["2604"]), (".*", []), ("", []), ("friends-main", []),
                 ("星" * 40, [])]
        for keyword, found in cases:
            self.assertEqual(list(self.call("2601", F + "getStrongerListByKeyWord", {"keyword": keyword})["list"]),
                             found, keyword)
        recommended = self.call("2601", F + "getRecommendFriend")
        self.assertEqual(recommended["errcode"], 0)
        self.assertIn("2603", recommended)
        self.assertNotIn("2602", recommended)

    def test_requests_need_a_pending_one(self):
        self.assertEqual(self.call("2601", F + "agreeAddFriend", {"targetId": "2603"})["errcode"], 1)
        self.assertEqual(self.call("2601", F + "getRequestList")["list"].keys(), {"2604"})
        self.assertEqual(self.call("2601", F + "agreeAddFriend", {"targetId": "2604"}), {"errcode": 0})
        self.assertIn("2604", self.call("2601", F + "getFriends2")["list"])
        self.assertTrue(self.call("2604", F + "checkIsFriend", {"fuid": "2601"})["isFriend"])
        self.assertEqual(self.control({"action": "request", "uid": "2601", "peer": "2603"})[0], 200)
        self.assertEqual(self.main.pushes[-1], ("requestFriend", {}))
        self.assertEqual(self.call("2601", F + "refuseAddFriend", {"targetId": "2603"}), {"status": 200})
        self.assertNotIn("2603", self.call("2601", F + "getFriends2")["list"])
        self.assertEqual(self.call("2601", F + "refuseAddFriend", {"targetId": "2603"})["status"], 500)
        self.assertEqual(self.call("2601", F + "deleteFriend", {"fuid": "2603"})["status"], 500)
        self.assertEqual(self.call("2601", F + "deleteFriend", {"fuid": "2605"}), {"status": 200, "uid": "2605"})
        self.assertFalse(self.call("2605", F + "checkIsFriend", {"fuid": "2601"})["isFriend"])

    def test_friend_requests_reach_their_target(self):
        ask = F + "requestBeFriend"
        self.assertEqual(self.call("2603", ask, {"targetId": "2601"}), {"status": 200})
        self.assertEqual(self.main.pushes[-1], ("requestFriend", {}))
        self.assertEqual(self.call("2603", ask, {"targetId": "2601"})["status"], 500)
        self.assertEqual(self.call("2601", ask, {"targetId": "2602"})["status"], 500)  # a friend
        self.assertEqual(self.call("2601", ask, {"targetId": "2601"})["status"], 500)
        self.assertEqual(set(self.call("2601", F + "getRequestList")["list"]), {"2604", "2603"})
        self.assertTrue(self.call("2601", F + "checkHaveUnhandleRequest")["res"])
        self.assertFalse(self.call("2605", F + "checkHaveUnhandleRequest")["res"])

    def test_red_packets(self):
        send = "main.hongbaoHandler.sendHongbao"
        self.assertEqual(self.call("2601", send, {"reciver_uid": "2603"})["status"], 500)
        self.assertEqual(self.call("2601", send, {"reciver_uid": "2605"}), {"status": 200, "getEnergy": True})
        self.assertEqual(self.call("2601", send, {"reciver_uid": "2605"})["status"], 500)
        self.assertEqual(self.call("2601", send, {"reciver_uid": "2606"})["status"], 200)
        self.assertEqual(self.call("2601", send, {"reciver_uid": "2607"})["err_msg"], "今天的红包已经送完了")
        rows = self.call("2601", F + "getFriends2")
        self.assertEqual(rows["hongbao"], 0)
        self.assertTrue(rows["list"]["2605"]["giveFriendHongBao"])
        order = self.call("2605", F + "getFriends2")["list"]["2601"]["myHongBaoId"]
        # Only the receiver collects, once, and what the box shows is what its balances gain.
        wallet = lambda u: {k: self.players.get_player(u).get(k, 0) for k in ("coin", "diamond")}  # noqa: E731
        receiver, other = wallet("2605"), wallet("2606")
        self.assertEqual(self.call("2606", "main.mailHandler.getAwards", {"orderLists": [order]})["status"], 500)
        self.assertEqual(self.call("2605", "main.mailHandler.getAwards", {"orderLists": [order]}),
                         {"status": 200, "awards": {"coin": 100, "diamond": 5}})
        self.assertEqual(self.call("2605", "main.mailHandler.getAwards", {"orderLists": [order]})["status"], 500)
        self.assertEqual(wallet("2605"), {"coin": receiver["coin"] + 100, "diamond": receiver["diamond"] + 5})
        self.assertEqual(wallet("2606"), other)

    def test_friendly_fights(self):
        self.assertEqual(self.call("2601", F + "requestFight", {"fuid": "2607"})["status"], 500)  # busy
        self.assertEqual(self.call("2601", F + "requestFight", {"fuid": "2603"})["status"], 500)  # no friend
        self.assertEqual(self.call("2601", F + "requestFight", {"fuid": "2602"}), {"status": 200})
        route, body = self.bot.pushes[-1]
        self.assertEqual((route, body["data"], body["friendInfo"]["uid"]), ("requestFright", 0, "2601"))
        self.assertEqual((body["friendInfo"]["rank"], body["friendInfo"]["score"]), (15, 320))
        # Only the challenged answers.
        self.assertEqual(self.call("2601", F + "agreeReuqestFight", {"fuid": "2602"})["status"], 500)
        self.assertEqual(self.call("2602", F + "agreeReuqestFight", {"fuid": "2601"}), {"status": 200})
        self.assertEqual([p[1] for p in self.main.pushes[-1:] + self.bot.pushes[-1:]], [{"data": 2}, {"data": 2}])
        self.assertIn("2601", self.battle.single)
        # Each side's next duel is the friendly fight (battle type 4) against the other.
        for uid, peer, nickname in (("2601", "2602", "friend-bot"), ("2602", "2601", "friends-main")):
            duel = self.battle.handle(uid, "battle.battleHandler.getDuel", {})["duel"]
            self.assertEqual((duel["battleType"], duel["player2"]["uid"], duel["player2"]["nickname"]),
                             (4, peer, nickname))
        # Asked again while it runs (a restarted client), the same duel; none once it has ended.
        self.assertEqual(self.battle.handle("2601", "battle.battleHandler.getDuel", {})["duel"]["duelid"], "duel-2601-1")
        self.battle.handle("2601", "battle.battleHandler.escapeDuel", {})
        self.assertEqual(self.battle.handle("2601", "battle.battleHandler.getDuel", {}), {})
        self.call("2601", F + "requestFight", {"fuid": "2602"})
        self.assertEqual(self.call("2601", F + "cancelaRequestFight", {"fuid": "2602"}), {"status": 200})
        self.assertEqual(self.bot.pushes[-1], ("requestFright", {"data": 3}))
        self.assertEqual(self.call("2602", F + "refuseaRequestFight", {"fuid": "2601"})["status"], 500)
        # The bot through the control route.
        self.call("2601", F + "requestFight", {"fuid": "2602"})
        self.assertEqual(self.control({"action": "refuse", "uid": "2601", "peer": "2602"})[0], 200)
        self.assertEqual(self.main.pushes[-1], ("requestFright", {"data": 1}))
        self.assertEqual(self.control({"action": "agree", "uid": "2601", "peer": "2602"})[0], 409)
        self.assertEqual(self.control({"action": "challenge", "uid": "2601", "peer": "2602"})[0], 200)
        self.assertEqual(self.main.pushes[-1][1]["data"], 0)
        self.assertEqual(self.call("2601", F + "refuseaRequestFight", {"fuid": "2602"}), {"status": 200})
        self.assertEqual(self.control({"action": "bogus", "uid": "1", "peer": "2"})[0], 400)
        graph = self.friends.control("GET", urllib.parse.urlparse("/__friends"), b"")[1]
        self.assertEqual(graph["2601"]["requests"], ["2604"])

    def test_not_entered(self):
        self.assertEqual(self.friends.handle(None, F + "getFriends2", {})["status"], 401)
        self.assertIsNone(self.friends.handle("2601", "main.other", {}))


if __name__ == "__main__":
    unittest.main()
