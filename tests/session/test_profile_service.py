"""The test server's profile and binding routes."""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "testserver"))

import profile_service as ps  # noqa: E402

U = "main.userAccountHandler."
B = "main.bindHandler."


class Players:
    def __init__(self, players):
        self.players = players

    def get_player(self, uid):
        return self.players.setdefault(str(uid), {"uid": str(uid)})


class ProfileServiceTest(unittest.TestCase):
    def setUp(self):
        self.players = Players(ps.seed_profile_players())
        self.service = ps.ProfileService(self.players)

    def call(self, route, body=None, uid="2851"):
        return self.service.handle(uid, route, body or {})

    def test_titles_and_head_pictures(self):
        self.assertEqual(self.call(U + "getUserTitles"), {"errcode": 0, "titles": [3, 5]})
        self.assertEqual(self.call(U + "updateUserTitle", {"titleid": "5"}), {"errcode": 0, "setInfo": {"titleid": 5}})
        self.assertEqual(self.call(U + "updateUserTitle", {"titleid": 0})["setInfo"], {"titleid": 0})
        self.assertEqual(self.call(U + "updateUserTitle", {"titleid": 7})["errcode"], 1)
        self.assertEqual(self.players.players["2851"]["titleid"], 0)
        self.assertEqual(self.call(U + "updateUserHeadPic", {"headpic": "card_head_1010.png"})["setInfo"],
                         {"headpic": "card_head_1010.png"})
        for bad in ("../x.png", "head/1.png", "card_head_.png", None):
            self.assertEqual(self.call(U + "updateUserHeadPic", {"headpic": bad})["errcode"], 1, bad)
        self.assertEqual(self.players.players["2851"]["headpic"], "card_head_1010.png")

    def test_nickname_rules_and_price(self):
        cases = [("七个字的好昵称", {"status": -2}), ("我是GM", {"status": -2}), ("别人", {"status": -1}),
                 ("新名字", {"errcode": 2002, "errmsg": "晶钻不足"})]
        for name, reply in cases:
            self.assertEqual(self.call(U + "updateUserNickname", {"nickname": name}), reply, name)
        self.players.players["2851"]["diamond"] = 1500
        self.assertEqual(self.call(U + "updateUserNickname", {"nickname": "六个字的昵称"}), {"status": 0})
        self.assertEqual(self.players.players["2851"]["diamond"], 500)
        self.assertEqual(self.players.players["2851"]["role"]["nickname"], "六个字的昵称")

    def test_signature_is_masked(self):
        self.assertEqual(self.call(U + "updateAccountEx", {"signature": "你是傻瓜吗"}), {"errcode": 0})
        self.assertEqual(self.players.players["2851"]["role"]["signature"], "你是**吗")

    def test_binding(self):
        self.assertEqual(self.call(B + "getBindInfo"),
                         {"weiboStatus": 10, "qqStatus": 20, "weiboNickname": "", "qqNickname": ""})
        self.assertEqual(self.call(B + "bindWeibo", {"code": "weibo-page-code"}), {"state": 200})
        self.assertEqual(self.call(B + "bindQQ", {"code": "qq-owner"}), {"state": 120, "nickname": "QQ用户qq-o"})
        self.assertEqual(self.call(B + "bindQQ", {"code": ""})["errcode"], 1)
        self.assertEqual(self.call(B + "bindQQ", {"code": "qq-owner"}, uid="2852"), {"state": 220})
        info = self.call(B + "getBindInfo")
        self.assertEqual((info["qqStatus"], info["qqNickname"], info["weiboStatus"]), (120, "QQ用户qq-o", 10))

    def test_other_routes_are_not_answered(self):
        self.assertIsNone(self.call("main.friendHandler.requestRankAndScore"))
        self.assertEqual(self.service.handle(None, U + "getUserTitles", {})["errcode"], 1)


if __name__ == "__main__":
    unittest.main()
