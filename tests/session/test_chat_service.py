"""The test server's chat routes."""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "testserver"))

import chat_service as cs  # noqa: E402


class Players:
    def __init__(self, records):
        self.records = records

    def get_player(self, uid):
        return self.records.get(uid)


class ChatServiceTest(unittest.TestCase):
    def setUp(self):
        self.players = Players({"2004": {"uid": "2004", "role": {"nickname": "满级玩家"}, "home": {"viplevel": 2}},
                                "2005": {"uid": "2005", "role": {"nickname": "新手玩家"},
                                         "chat": {"history": [{"uid": 1, "nickname": "a", "msgTxt": "x"}]}}})
        self.service = cs.ChatService(self.players, word_filter=cs.load_filter())

    def test_the_sample_history_holds_vip_and_uidless_lines_and_none_of_the_players_own(self):
        msg = self.service.handle("2004", "main.chatHandler.queryOldMsg", {})["msg"]
        self.assertEqual(msg[0]["viplevel"], 3)
        self.assertNotIn("uid", msg[1])
        self.assertEqual(len(self.service.handle("2005", "main.chatHandler.queryOldMsg", {})["msg"]), 1)
        # A seeded player's own history may hold its own line, its uid as text.
        self.assertEqual(cs.sample_history("2004", "满级玩家")[0]["uid"], "2004")

    def test_no_player_of_the_world_sees_a_seeded_line_as_its_own(self):
        import player_store
        store = player_store.PlayerStore()
        service = cs.ChatService(store, word_filter=cs.load_filter())
        uid, _ = store.login("mobile", "brand-new-device")
        self.assertEqual(uid, "3001")  # the world's first new player
        store.role_reply(uid, "main.roleInitHandler.complete", {"nickname": "新人"})
        seeded = service.handle(uid, "main.chatHandler.queryOldMsg", {})["msg"]
        self.assertTrue(seeded)
        holders = set(store.uids())
        for line in seeded:
            self.assertNotEqual(str(line.get("uid")), uid, line)
            self.assertNotIn(str(line.get("uid")), holders - {"2004", "2853"}, line)
        # The seeded players whose history holds their own line hold only their own.
        for owner in ("2004", "2853"):
            with self.subTest(owner=owner):
                lines = service.handle(owner, "main.chatHandler.queryOldMsg", {})["msg"]
                self.assertEqual({str(m["uid"]) for m in lines if "uid" in m} & holders, {owner})

    def test_a_send_is_filtered_and_pushed_under_the_connections_identity(self):
        reply = self.service.handle("2004", "main.chatHandler.sendMsg",
                                    {"msgTxt": "你是笨蛋", "uid": "9999", "nickname": "冒名"})
        push = reply["__pushAll"][0]
        self.assertEqual(push["route"], "onRomoteChatMessage")
        self.assertEqual(push["body"]["uid"], "2004")
        self.assertEqual(push["body"]["nickname"], "满级玩家")
        self.assertEqual(push["body"]["msgTxt"], "你是**")
        self.assertEqual(push["body"]["viplevel"], 2)
        history = self.service.handle("2005", "main.chatHandler.queryOldMsg", {})["msg"]
        self.assertEqual(history[-1]["msgTxt"], "你是**")

    def test_refusals(self):
        for text in ("", "   ", None, "a" * 41, "a" * 39 + "\U0001F600"):
            with self.subTest(text=text):
                reply = self.service.handle("2004", "main.chatHandler.sendMsg", {"msgTxt": text})
                self.assertIn("errcode", reply)
        ok = self.service.handle("2004", "main.chatHandler.sendMsg", {"msgTxt": "a" * 38 + "\U0001F600"})
        self.assertIn("__pushAll", ok)
        self.assertIsNone(self.service.handle(None, "main.chatHandler.sendMsg", {"msgTxt": "x"}))


if __name__ == "__main__":
    unittest.main()
