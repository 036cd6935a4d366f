"""The test server's VIP routes: status, info, the daily claims and the seeded VIP players."""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "testserver"))

import vip_service as vs  # noqa: E402

DAY, HOUR = vs.DAY_MS, vs.HOUR_MS


class Players:
    def __init__(self, records):
        self.records = records

    def get_player(self, uid):
        return self.records.get(uid)

    def save(self):
        pass


class VipServiceTest(unittest.TestCase):
    def setUp(self):
        self.now = 10 * DAY + 5 * HOUR
        self.records = vs.seed_vip_players()
        self.records["2503"]["cards"] = []
        self.service = vs.VipService(Players(self.records), clock=lambda: self.now)

    def ask(self, uid, route):
        return self.service.handle(uid, route, {})

    def test_status_and_info_follow_level_and_expiry(self):
        self.assertEqual(self.ask("2502", "main.vipHandler.isUserVip"), {"status": -1})
        self.assertEqual(self.ask("2503", "main.vipHandler.isUserVip"),
                         {"status": 200, "viplevel": 2, "deltaNext": HOUR})
        info = self.ask("2503", "main.vipHandler.queryUserVipInfo")
        self.assertEqual(info["status"], 200)
        self.assertEqual(info["lefttime"], 5 * DAY + 3 * HOUR)
        self.assertEqual(info["vipcardlist"], {"card_b_vip1": [10061], "card_b_vip3": [10011]})
        self.assertEqual([info[k] for k in ("diamond", "energy", "hamburg", "bcardId")], [False, False, False, 0])
        self.now += 5 * DAY + 3 * HOUR
        self.assertEqual(self.ask("2503", "main.vipHandler.isUserVip"), {"status": -1})
        self.assertEqual(self.ask("2503", "main.vipHandler.queryUserVipInfo")["status"], -1)

    def test_claims_credit_once_a_day_and_refuse_what_the_level_lacks(self):
        cases = [("2502", "main.vipHandler.getVipDiamond", -1),
                 ("2503", "main.vipHandler.getVipDiamond", 200),
                 ("2503", "main.vipHandler.getVipDiamond", -2),
                 ("2503", "main.vipHandler.getVipCardA", -3),
                 ("2503", "main.vipHandler.getVipCardB", 200),
                 ("2503", "main.vipHandler.getVipCardB", -2)]
        for uid, route, status in cases:
            with self.subTest(uid=uid, route=route):
                self.assertEqual(self.ask(uid, route)["status"], status)
        self.assertEqual(self.records["2503"]["diamond"], 110)
        info = self.ask("2503", "main.vipHandler.queryUserVipInfo")
        self.assertTrue(info["diamond"])
        self.assertEqual(info["bcardId"], 10061)
        self.assertEqual([c["cardid"] for c in self.records["2503"]["cards"]], [10061])
        self.now += DAY
        self.assertEqual(self.ask("2503", "main.vipHandler.getVipCardB"), {"status": 200, "cardlist": [10061]})

    def test_routes_of_other_players_fall_through(self):
        self.records["3001"] = {"uid": "3001"}
        self.assertIsNone(self.ask("3001", "main.vipHandler.isUserVip"))
        self.assertIsNone(self.ask("2503", "main.shopHandler.getCardPackages"))


if __name__ == "__main__":
    unittest.main()
