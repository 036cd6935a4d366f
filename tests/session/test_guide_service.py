"""The test server's guide progress: the session routes per entered player and the control route."""

import json
import os
import sys
import threading
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "testserver"))
sys.path.insert(0, HERE)

import guide_service as gs  # noqa: E402
import session_codec as sc  # noqa: E402
import session_service as ss  # noqa: E402
from test_session_server import SessionServerTest  # noqa: E402

INFO = "main.guideHandler.getGuideInfo"
OVER = "main.guideHandler.overGuide"


def control(service, method, path, body=None):
    raw = json.dumps(body).encode() if body is not None else b""
    return service.control(method, urllib.parse.urlsplit(path), raw)


class GuideServiceTest(unittest.TestCase):
    def test_routes_per_player(self):
        service = gs.GuideService()
        cases = [  # (uid, route, body, reply)
            (None, INFO, {}, {"errcode": 1, "errmsg": "not entered"}),
            ("1001", INFO, {}, {"guides": []}),
            ("1001", OVER, {"guide": "gudie_shop"}, {}),
            ("1001", OVER, {"guide": "gudie_shop"}, {}),
            ("1001", OVER, {"guide": "guide0"}, {}),
            ("1001", OVER, {}, {"errcode": 1, "errmsg": "no guide"}),
            ("1001", INFO, {}, {"guides": [{"guideName": "gudie_shop", "step": 2},
                                           {"guideName": "guide0", "step": 1}]}),
            ("1002", INFO, {}, {"guides": []}),
            ("1001", "main.other", {}, None),
        ]
        for uid, route, body, reply in cases:
            self.assertEqual(service.handle(uid, route, body), reply, (uid, route, body))

    def test_a_step_whose_box_shows_a_reward_credits_it_once(self):
        cases = [  # (coins held, the guide's step before, guide reported, coins after)
            (20000, None, "guide_first_in_shop", 30000),
            # A record without coins holds the 5000 the shop reads.
            (None, None, "guide_first_in_shop", 15000),
            (20000, 1, "guide_first_in_shop", 20000),  # the box's step reached again: nothing more
            (20000, 2, "guide_first_in_shop", 20000),
            (20000, None, "guide_first_buy_coin_package", 20000),
        ]
        for coins, step, guide, after in cases:
            players = gs.MemoryPlayers()
            record = players.get_player("5")
            if coins is not None:
                record["coin"] = coins
            if step is not None:
                record["guides"] = {guide: step}
            service = gs.GuideService(players)
            self.assertEqual(service.handle("5", OVER, {"guide": guide}), {})
            self.assertEqual(record.get("coin"), after, (coins, step, guide))
        # A step set through the control seeds the player: no reward.
        players = gs.MemoryPlayers()
        players.get_player("6")["coin"] = 100
        seeded = {"uid": "6", "guides": {"guide_first_in_shop": 1}}
        control(gs.GuideService(players), "POST", "/__guides", seeded)
        self.assertEqual(players.get_player("6")["coin"], 100)

    def test_the_upgrade_tutorials_card_is_credited_where_a_box_shows_it(self):
        cases = [  # (the guide's step before, guide reported, the cards held {order id: card id}, the highest
                   # order id given before, the cards after)
            # The card upgrade opened: the deck overview shows 2001 as obtained.
            (None, "gudie_card_up_unlock", {1: 1011}, None, {1: 1011, 2: 2001}),
            (1, "gudie_card_up_unlock", {1: 1011}, None, {1: 1011}),
            # The upgrade tutorial's end: its reward box shows 2001 again. The tutorial fed the first one
            # (order id 2) to the card it upgraded; the new one does not take that order id.
            (2, "gcard_upgrade", {1: 1011}, 2, {1: 1011, 3: 2001}),
            (None, "gcard_upgrade", {1: 1011, 2: 2001}, None, {1: 1011, 2: 2001}),
            (3, "gcard_upgrade", {1: 1011}, None, {1: 1011}),
        ]
        for step, guide, held, top, after in cases:
            with self.subTest(guide=guide, step=step):
                players = gs.MemoryPlayers()
                record = players.get_player("5")
                record["cards"] = [{"uid": 5, "cardorderid": o, "cardid": c} for o, c in held.items()]
                if top is not None:
                    record["cardOrderTop"] = top
                if step is not None:
                    record["guides"] = {guide: step}
                self.assertEqual(gs.GuideService(players).handle("5", OVER, {"guide": guide}), {})
                self.assertEqual({c["cardorderid"]: c["cardid"] for c in record["cards"]}, after)

    def test_control_sets_and_reads_through_the_player_store(self):
        players = gs.MemoryPlayers()
        players.get_player("7")["guides"] = {"guide1": 3}
        service = gs.GuideService(players)
        self.assertEqual(control(service, "POST", "/__guides", {"uid": "7", "guides": {"guide0": 1, "guide1": None}}),
                         (200, {"ok": True}))
        self.assertEqual(players.get_player("7")["guides"], {"guide0": 1})
        self.assertEqual(control(service, "GET", "/__guides?uid=7"), (200, {"guide0": 1}))
        for bad in [{"guides": {}}, {"uid": "7"}, {"uid": "7", "guides": {"g": -1}}, {"uid": "7", "guides": {"g": "1"}}]:
            self.assertEqual(control(service, "POST", "/__guides", bad)[0], 400, bad)
        self.assertIsNone(control(service, "GET", "/__other"))

    def test_hero_routes_offer_keep_and_refuse_by_scenario(self):
        players = gs.MemoryPlayers()
        service = gs.GuideService(players)
        heroes = service.handle("9", "main.guideHandler.getHeroList", {})["heroList"]
        self.assertEqual(len(heroes), 4)
        self.assertTrue(all(set(h) == {"cardid", "desc"} for h in heroes))
        cases = [  # (scenario, cardid sent, reply, hero kept: the offered card id)
            ("", "10011", {"err_msg": ""}, 10011),
            ("", 1011, {"err_msg": ""}, 1011),
            ("", 4242, {"err_msg": "这位英雄暂时无法选择"}, None),
            ("two-heroes", 10021, {"err_msg": "这位英雄暂时无法选择"}, None),
            ("hero-refused", 1011, {"err_msg": "这位英雄暂时无法选择"}, None),
        ]
        for scenario, cardid, reply, kept in cases:
            players.players.clear()
            self.assertEqual(control(service, "POST", "/__hero", {"uid": "9", "scenario": scenario}), (200, {"ok": True}))
            self.assertEqual(service.handle("9", "main.guideHandler.chooseHero", {"cardid": cardid}), reply, scenario)
            self.assertEqual(control(service, "GET", "/__hero?uid=9"), (200, {"hero": kept, "scenario": scenario}))
        control(service, "POST", "/__hero", {"uid": "9", "scenario": "two-heroes"})
        self.assertEqual(len(service.handle("9", "main.guideHandler.getHeroList", {})["heroList"]), 2)
        self.assertEqual(control(service, "POST", "/__hero", {"uid": "9", "scenario": "other"})[0], 400)


class GuideRoutesOverTheSessionTest(SessionServerTest):
    # The session side's own tests run in their own file.
    test_heartbeats_and_a_silent_client_is_closed = None
    test_scripted_routes = None
    test_close_instead_of_an_answer = None

    def setUp(self):
        super().setUp()
        self.guides = gs.GuideService()
        self.state.services.append(self.guides)

    def ask(self, s, msg_id, route, body):
        self.request(s, msg_id, route, body)
        kind, data = self.next(s)
        return self.codec.decode(data, lambda i: route)["body"]

    def test_the_entered_players_guides(self):
        control(self.guides, "POST", "/__guides", {"uid": "1001", "guides": {"guide0": 1}})
        s = self.connect({"code": 200})
        self.assertEqual(self.ask(s, 1, INFO, {})["errcode"], 1)
        self.assertEqual(self.ask(s, 2, "connector.entryHandler.enter", {"token": "tok-1001"}), {"uid": "1001"})
        self.assertEqual(self.ask(s, 3, OVER, {"guide": "guide0"}), {})
        self.assertEqual(self.ask(s, 4, INFO, {}), {"guides": [{"guideName": "guide0", "step": 2}]})


del SessionServerTest  # run by its own file

if __name__ == "__main__":
    unittest.main()
