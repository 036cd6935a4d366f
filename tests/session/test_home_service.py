"""The test server's home routes for the seeded home players."""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "testserver"))

import home_service as hs  # noqa: E402
import player_store as ps  # noqa: E402


class HomeServiceTest(unittest.TestCase):
    def setUp(self):
        self.store = ps.PlayerStore()
        self.service = hs.HomeService(self.store)

    def test_the_seeded_players_log_in_by_device(self):
        for key, uid in (("home-full", "2004"), ("home-low", "2005")):
            reply = self.store.token_reply("/auth/getTokenByMobile", {"macaddr": key})
            self.assertEqual(reply["uid"], uid)

    def test_home_full_answers_every_route_without_errcode(self):
        cases = [
            ("main.friendHandler.checkHaveUnhandleRequest", {"status": 200, "res": True}),
            ("main.bossHandler.isBossAlive", {"isBossAlive": True}),
            ("main.bossHandler.getDramaPlayed", {"result": {"played": False}}),
            ("main.bossHandler.setDramaPlayed", {}),
            ("main.bossHandler.getDramaPlayed", {"result": {"played": True}}),
            ("main.energyHandler.checkFirstBuy", {"buyed": True}),
        ]
        for route, expected in cases:
            with self.subTest(route=route):
                self.assertEqual(self.service.handle("2004", route, {}), expected)
        self.assertEqual(self.service.handle("2004", "main.userAccountHandler.getMyAccountAndEx", {})
                         ["accountInfo"]["level"], 35)

    def test_the_login_account_is_the_records(self):
        account = lambda uid: self.service.handle(uid, "main.userAccountHandler.getMyAccountAndEx", {})["accountInfo"]  # noqa: E731
        fields = ("level", "exp", "energy", "coin", "diamond")
        cases = [("2853", (35, 116000, 60, 50000, 5000)),  # tour: story energy 60, experience within level 35
                 ("2441", (30, 0, 30, 1500, 20)),  # pvp-veteran
                 ("2601", (12, 13250, 30, 5000, 100))]  # friends-main: its record's level over the entry's
        for uid, expected in cases:
            with self.subTest(uid=uid):
                self.assertEqual(tuple(account(uid)[k] for k in fields), expected)
        # A change of the record (a battle's credit, energy spent) is what the next login answers.
        record = self.store.get_player("2853")
        record.update(level=36, exp=123000, coin=50100)
        record["story"]["energy"] = 54
        self.store.save()
        self.assertEqual(tuple(account("2853")[k] for k in fields), (36, 123000, 54, 50100, 5000))

    def test_the_event_list_carries_the_pushes_once(self):
        first = self.service.handle("2004", "main.specialEventHandler.getEventList", {})
        self.assertEqual(first["uncompleteNum"], 1)
        routes = [p["route"] for p in first["__push"]]
        self.assertEqual(routes.count("storyAward"), 2)
        self.assertIn({"data": "2"}, [p["body"] for p in first["__push"]])
        again = self.service.handle("2004", "main.specialEventHandler.getEventList", {})
        self.assertNotIn("__push", again)

    def test_home_low_closes_on_the_boss_and_others_are_not_answered(self):
        self.assertEqual(self.service.handle("2005", "main.bossHandler.isBossAlive", {}), {"__close": True})
        self.assertEqual(self.service.handle("2005", "main.userAccountHandler.getMyAccountAndEx", {})
                         ["accountInfo"]["level"], 29)
        self.assertIsNone(self.service.handle("2001", "main.userAccountHandler.getMyAccountAndEx", {}))
        self.assertIsNone(self.service.handle("2004", "main.cardHandler.getAllCards", {}))


    def test_the_new_home_players_log_in_by_device(self):
        for key, uid in (("home-gift", "2006"), ("home-new", "2007"), ("home-ladder", "2008")):
            reply = self.store.token_reply("/auth/getTokenByMobile", {"macaddr": key})
            self.assertEqual(reply["uid"], uid)

    def test_the_gift_player_gets_its_top_row_and_mail(self):
        cases = [
            ("main.userAccountHandler.isNewPlayer", {"isNewPlayer": {"isNew": True, "leftTime": 3723000}}),
            ("main.shopHandler.isFirstCharge", {"isGetFirstChargeAward": False}),
            ("main.mailHandler.checkAward", {"awardNum": 1}),
            ("main.mailHandler.checkMail", {"count": 0}),
            ("main.guideHandler.hasMenuNewEvent", {"hasNewAch": False}),
            ("main.breakFruitHandler.isEatable", {"valid": True, "hasCommented": True}),
        ]
        for route, expected in cases:
            with self.subTest(route=route):
                self.assertEqual(self.service.handle("2006", route, {}), expected)
        # Others keep the default board answer and get no gift.
        self.assertIsNone(self.service.handle("2004", "main.breakFruitHandler.isEatable", {}))
        self.assertFalse(self.service.handle("2004", "main.userAccountHandler.isNewPlayer", {})
                         ["isNewPlayer"]["isNew"])

    def test_the_first_charge_gift_of_a_shop_player_is_the_shops_package(self):
        # "shopper" has recharged and not taken the gift: home offers it until the shop's package is taken.
        self.assertEqual(self.service.handle("2521", "main.shopHandler.isFirstCharge", {}),
                         {"isGetFirstChargeAward": False})
        self.store.get_player("2521")["packages"]["giftTaken"] = True
        self.assertEqual(self.service.handle("2521", "main.shopHandler.isFirstCharge", {}),
                         {"isGetFirstChargeAward": True})

    def test_the_server_time_follows_the_scenario(self):
        day_ms = 1778457600000  # 2026-05-11T00:00:00Z
        noon = hs.HomeService(self.store, clock=lambda: day_ms + 3600000,
                              options={"serverTimeOfDay": "11:59:58", "activeTask": {"isNoonGetted": False},
                                       "pushes": [{"route": "newMail", "body": {}, "delay": 100}]})
        first = noon.handle("2006", "main.activeTaskHandler.checkAward", {})
        self.assertEqual(first["hasFreeEnergy"]["serverTime"], "2026-05-11T03:59:58.000Z")
        self.assertFalse(first["hasFreeEnergy"]["isNoonGetted"])
        self.assertFalse(first["hasFreeEnergy"]["hasNoonChance"])
        self.assertEqual([p["route"] for p in first["__push"]], ["newMail"])
        self.assertNotIn("__push", noon.handle("2006", "main.activeTaskHandler.checkAward", {}))
        offset = hs.HomeService(self.store, clock=lambda: day_ms, options={"serverTimeOffset": 1500})
        self.assertEqual(offset.handle("2004", "main.activeTaskHandler.checkAward", {})["hasFreeEnergy"]["serverTime"],
                         "2026-05-11T00:00:01.500Z")
        swap = hs.HomeService(self.store, options={"swap": True})
        self.assertEqual(swap.handle("2006", "main.userAccountHandler.isNewPlayer", {})["__delay"], 500)
        self.assertNotIn("__delay", swap.handle("2006", "main.shopHandler.isFirstCharge", {}))


if __name__ == "__main__":
    unittest.main()
