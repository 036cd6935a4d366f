"""The test server's player store: the token routes, the role routes and the state file."""

import json
import os
import sys
import tempfile
import threading
import unittest
import urllib.parse
import urllib.request
from http.server import ThreadingHTTPServer

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "testserver"))

import http_service  # noqa: E402
import player_store as ps  # noqa: E402


class PlayerStoreTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.path = os.path.join(self.dir.name, "players.json")
        self.store = ps.PlayerStore(self.path)

    def test_token_routes_name_one_player_per_key_and_issue_a_new_token_per_login(self):
        cases = [("/auth/getTokenByMobile", {"macaddr": "aa:bb"}), ("/auth/getTokenByQQ", {"code": "q1"}),
                 ("/auth/getTokenByWeiboCode", {"code": "w1"})]
        uids = set()
        for path, form in cases:
            first = self.store.token_reply(path, form)
            second = self.store.token_reply(path, form)
            self.assertNotIn("errcode", first, path)
            self.assertEqual(first["uid"], second["uid"], path)
            self.assertNotEqual(first["token"], second["token"], path)
            self.assertEqual(self.store.uid_for_token(first["token"]), first["uid"])
            uids.add(first["uid"])
        self.assertEqual(len(uids), 3)

    def test_a_bad_or_missing_key_is_refused(self):
        for path, form in [("/auth/getTokenByMobile", {"macaddr": "bad"}), ("/auth/getTokenByQQ", {"code": ""}),
                           ("/auth/getTokenByWeiboCode", {}), ("/auth/getTokenByMobile", None)]:
            reply = self.store.token_reply(path, form)
            self.assertIn("errcode", reply, (path, form))
            self.assertIn("errmsg", reply)

    def test_the_returning_player_is_seeded_with_a_role_and_its_first_guide(self):
        reply = self.store.token_reply("/auth/getTokenByMobile", {"macaddr": "demo-returning"})
        player = self.store.player(reply["uid"])
        self.assertIsNotNone(player["role"])
        self.assertEqual(player["guides"], {"guide0": 1})
        self.assertEqual(self.store.role_reply(reply["uid"], "main.roleInitHandler.getInitState", {}),
                         {"status": 200, "inited": True})

    def test_completion_refuses_an_empty_or_long_name_and_a_second_role(self):
        uid = self.store.token_reply("/auth/getTokenByMobile", {"macaddr": "new-device"})["uid"]
        complete = "main.roleInitHandler.complete"
        cases = [("", 500), ("七个字的名字啊", 500), (None, 500), ("六个字的名字", 200), ("again", 500)]
        for name, status in cases:
            reply = self.store.role_reply(uid, complete, {"nickname": name, "gender": 1, "signature": "s", "code": ""})
            self.assertEqual(reply["status"], status, name)
            if status != 200:
                self.assertTrue(reply["err_msg"])
        self.assertEqual(self.store.player(uid)["role"]["nickname"], "六个字的名字")
        self.assertEqual(self.store.player(uid)["role"]["gender"], 1)

    def test_role_routes_need_an_entered_player(self):
        for route in ps.ROLE_ROUTES:
            self.assertEqual(self.store.role_reply(None, route, {})["status"], 401, route)

    def test_random_names_follow_the_gender(self):
        uid = self.store.token_reply("/auth/getTokenByQQ", {"code": "c"})["uid"]
        for gender in (0, 1):
            reply = self.store.role_reply(uid, "main.userAccountHandler.getRandomName", {"gender": gender})
            self.assertEqual(reply["status"], 200)
            self.assertIn(reply["name"], ps.NAMES[gender])

    def test_the_state_file_keeps_players_tokens_and_roles_across_runs(self):
        reply = self.store.token_reply("/auth/getTokenByMobile", {"macaddr": "kept"})
        self.store.role_reply(reply["uid"], "main.roleInitHandler.complete", {"nickname": "名", "gender": 0})
        again = ps.PlayerStore(self.path)
        self.assertEqual(again.uid_for_token(reply["token"]), reply["uid"])
        self.assertEqual(again.player(reply["uid"])["role"]["nickname"], "名")
        self.assertEqual(again.token_reply("/auth/getTokenByMobile", {"macaddr": "kept"})["uid"], reply["uid"])

    def test_tokens_expire_are_dropped_and_never_pile_up(self):
        now = [1_000_000.0]
        store = ps.PlayerStore(os.path.join(self.dir.name, "tokens.db"), token_days=1, clock=lambda: now[0])
        first = store.token_reply("/auth/getTokenByMobile", {"macaddr": "ttl"})
        now[0] += 86400 - 1
        self.assertEqual(store.uid_for_token(first["token"]), first["uid"], "within its day")
        now[0] += 1
        self.assertIsNone(store.uid_for_token(first["token"]), "a day old: refused")
        self.assertEqual(store.player(first["uid"])["tokens"], [], "and dropped")
        # Many logins keep only the newest tokens; each new one is accepted.
        issued = [store.token_reply("/auth/getTokenByMobile", {"macaddr": "ttl"})["token"] for _ in range(20)]
        self.assertEqual(store.player(first["uid"])["tokens"], issued[-ps.MAX_TOKENS:])
        self.assertEqual(store.uid_for_token(issued[-1]), first["uid"])
        self.assertIsNone(store.uid_for_token(issued[0]))
        # A later run keeps the issue times: the day still counts from the issue.
        now[0] += 86400
        again = ps.PlayerStore(os.path.join(self.dir.name, "tokens.db"), token_days=1, clock=lambda: now[0])
        self.assertIsNone(again.uid_for_token(issued[-1]))

    def test_the_control_route_of_a_player_shows_no_token(self):
        import world_service
        reply = self.store.token_reply("/auth/getTokenByMobile", {"macaddr": "shown"})
        world = world_service.WorldService(self.store, [])
        for method, raw in (("GET", b""), ("POST", b'{"note": 1}')):
            with self.subTest(method=method):
                status, record = world.control(method, urllib.parse.urlparse("/__world?uid=" + reply["uid"]), raw)
                self.assertEqual(status, 200)
                self.assertNotIn(reply["token"], json.dumps(record))

    def test_a_new_role_gets_the_fresh_world_state_once_and_keeps_it(self):
        uid = self.store.token_reply("/auth/getTokenByMobile", {"macaddr": "fresh"})["uid"]
        self.assertNotIn("cards", self.store.player(uid), "no world state before the role")
        self.store.role_reply(uid, "main.roleInitHandler.complete", {"nickname": "墨白", "gender": 0})
        fresh = self.store.player(uid)
        self.assertEqual((fresh["level"], fresh["coin"], fresh["diamond"], fresh["shop"]["energy"]), (1, 1000, 50, 50))
        self.assertEqual(fresh["guides"], {})
        self.assertEqual(fresh["mails"], [])
        # The upgrade tutorial's card comes with the step that opens the card upgrade (guide_service.py).
        self.assertEqual([c["cardid"] for c in fresh["cards"]], [1011, 10011, 10021, 10061, 10071, 50111])
        # The starter cards carry the card table's values (10021: rarity 2, element 3).
        c10021 = next(c for c in fresh["cards"] if c["cardid"] == 10021)
        self.assertEqual((c10021["rarity"], c10021["elementalid"], c10021["level"]), (2, 3, 1))
        default = [d for d in fresh["decks"] if d["isdefault"] == 1]
        self.assertEqual([d["deckcontent"] for d in default], [[2, 3, 4, 5]])
        for entry in ("checkin", "board", "vip", "packages", "achievements", "hero"):
            self.assertIn(entry, fresh)
        # A change is kept, and the state is not made again.
        self.store.get_player(uid)["coin"] = 1234
        self.store.save()
        again = ps.PlayerStore(self.path)
        self.assertEqual(again.player(uid)["coin"], 1234)
        self.assertEqual(again.role_reply(uid, "main.roleInitHandler.complete", {"nickname": "x"})["status"], 500)
        self.assertEqual(again.player(uid)["coin"], 1234)

    def test_a_scenario_sets_the_balances_of_new_players_and_of_scripted_tokens_players(self):
        self.store.new_player = {"level": 5, "coin": 3000, "diamond": 50, "energy": 20, "guides": {"guide0": 9}}
        uid = self.store.token_reply("/auth/getTokenByMobile", {"macaddr": "five"})["uid"]
        self.store.role_reply(uid, "main.roleInitHandler.complete", {"nickname": "五级"})
        record = self.store.player(uid)
        self.assertEqual((record["level"], record["coin"], record["shop"]["energy"]), (5, 3000, 20))
        self.assertEqual(record["guides"], {"guide0": 9})
        scripted = self.store.get_player("1001")
        self.assertEqual((scripted["level"], scripted["coin"], scripted["shop"]["energy"]), (5, 3000, 20))
        self.assertIsNone(self.store.player("1001"), "a scripted token's player is not kept")

    def test_a_scenarios_new_player_past_the_first_tutorial_battle_holds_its_big_card(self):
        # The big card 80003 the hero editor's tutorial works with is credited as the first tutorial
        # battle ends; a new player seeded past that battle holds it, one short of it does not. Cases:
        # (the scenario's guides, whether the player holds the card).
        cases = [
            (None, False),
            ({"guide0": 9, "guide_prelude_1_1": 1}, False),
            ({"guide2": 1}, False),
            ({"guide_prelude_7_0": 1, "battle0-1": 1}, True),
            ({"guide2": 2}, True),
            ({"first_in": 9, "guide2": 9, "guide3": 9}, True),
        ]
        for n, (guides, holds) in enumerate(cases):
            with self.subTest(guides=guides):
                self.store.new_player = {"guides": guides} if guides else {}
                uid = self.store.token_reply("/auth/getTokenByMobile", {"macaddr": "seeded-%d" % n})["uid"]
                self.store.role_reply(uid, "main.roleInitHandler.complete", {"nickname": "新人%d" % n})
                cards = self.store.player(uid)["cards"]
                self.assertEqual([c["cardid"] for c in cards].count(80003), 1 if holds else 0, cards)
                self.assertEqual(len({c["cardorderid"] for c in cards}), len(cards), "order ids stay unique")
                if holds:
                    big = next(c for c in cards if c["cardid"] == 80003)
                    self.assertEqual((big["level"], big["rarity"]), (1, 4))
                    self.assertFalse(any(big["cardorderid"] in d["deckcontent"] for d in self.store.player(uid)["decks"]))

    def test_the_http_side_serves_the_token_routes_from_the_store(self):
        state = http_service.HttpState()
        state.store = self.store
        server = ThreadingHTTPServer(("127.0.0.1", 0), http_service.make_handler(state))
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        url = "http://127.0.0.1:%d/auth/getTokenByMobile" % server.server_address[1]
        body = urllib.parse.urlencode({"macaddr": "demo-returning", "ifa": "", "version": "1.0.0"}).encode()
        with urllib.request.urlopen(urllib.request.Request(url, data=body), timeout=5) as r:
            reply = json.loads(r.read())
        self.assertEqual(reply["uid"], "2001")
        self.assertEqual(self.store.uid_for_token(reply["token"]), "2001")


if __name__ == "__main__":
    unittest.main()
