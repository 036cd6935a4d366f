"""The test server's card-package routes: the two lists, openings and their refusals, the seeded
shop players."""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "testserver"))

import shop_packages_service as sp  # noqa: E402


class Players:
    def __init__(self, records):
        self.records = records

    def get_player(self, uid):
        return self.records.get(uid)

    def save(self):
        pass


class ShopPackagesServiceTest(unittest.TestCase):
    def setUp(self):
        self.records = sp.seed_package_players()
        self.service = sp.ShopPackagesService(Players(self.records))

    def ask(self, uid, route, body):
        return self.service.handle(uid, "main.shopHandler." + route, body)

    def test_lists_of_both_shops(self):
        main = self.ask("2521", "getCardPackages", {})
        self.assertEqual(main["status"], 200)
        self.assertEqual([p["id"] for p in main["data"]], [1001, 1002, 1003, 1004, 1013])
        self.assertEqual(main["data"][1]["discount"], 0.85)
        self.assertEqual(main["data"][1]["numOpen"], 10)
        self.assertTrue(main["data"][3]["isRecharged"])
        self.assertNotIn("coin", main["data"][0])
        second = self.ask("2521", "getCardPackages", {"type": 2})
        self.assertEqual([p["id"] for p in second["data"]], [10131, 10132])
        self.assertIsNone(self.service.handle("9999", "main.shopHandler.getCardPackages", {}))

    def test_openings(self):
        shopper = self.records["2521"]
        reply = self.ask("2521", "openCardPackage", {"packType": 1002, "numOpen": 10})
        self.assertEqual(len(reply["data"]), 10)
        self.assertEqual((reply["packtype"], reply["coin"], reply["showLuck"]), ("1002", 0, True))
        self.assertEqual(shopper["diamond"], 500 - 425)
        self.assertEqual(shopper["packages"]["luck"], 30)
        self.assertEqual(len(shopper["cards"]), 10)
        coin = self.ask("2521", "openCardPackage", {"packType": "1001", "numOpen": 1})
        self.assertEqual((coin["coin"], coin["packtype"]), (150, "1001"))
        self.assertEqual(shopper["coin"], 20000 - 100 + 150)
        # The same player and count give the same cards; the next opening others.
        again = sp.ShopPackagesService(Players(sp.seed_package_players()))
        self.assertEqual(again.handle("2521", "main.shopHandler.openCardPackage",
                                      {"packType": 1002, "numOpen": 10})["data"], reply["data"])

    def test_refusals(self):
        cases = [
            ("2523", 1003, 1, 2002),   # no tickets
            ("2523", 1002, 10, 2002),  # 100 diamonds for 425
            ("2523", 1004, 1, 11002),  # never recharged
            ("2521", 1013, 1, 1),      # the entry row opens nothing
            ("2521", "x", 1, 1),
        ]
        for uid, pack, n, code in cases:
            with self.subTest(uid=uid, pack=pack):
                self.assertEqual(self.ask(uid, "openCardPackage", {"packType": pack, "numOpen": n})["errcode"], code)
        self.assertNotIn("diamond", self.records["2523"])  # a refusal takes nothing
        self.assertNotIn("cards", self.records["2523"])
        gift = self.ask("2521", "openCardPackage", {"packType": 1004, "numOpen": 1})
        self.assertEqual((gift["packtype"], len(gift["data"])), ("1004", 3))
        self.assertEqual(self.ask("2521", "openCardPackage", {"packType": 1004, "numOpen": 1})["errcode"], 11003)
        self.assertNotIn(1004, [p["id"] for p in self.ask("2521", "getCardPackages", {})["data"]])

    def test_the_pushed_account_carries_tickets_and_luck(self):
        import shop_service
        service = sp.ShopPackagesService(Players(self.records), shop_service.ShopService(Players(self.records)))
        reply = service.handle("2521", "main.shopHandler.openCardPackage", {"packType": 1002, "numOpen": 10})
        info = reply["__push"][0]["body"]["accountInfo"]
        self.assertEqual((info["diamond"], info["ldticket"], info["luck_in_shop"]), (75, 3, 30))
        # A player without tickets or package records: neither key.
        bare = shop_service.ShopService(Players({})).account("1", {"shop": {}})["accountInfo"]
        self.assertNotIn("ldticket", bare)
        self.assertNotIn("luck_in_shop", bare)


if __name__ == "__main__":
    unittest.main()
