"""The test server's recharge and VIP offers, redeem and issued codes, and the web-payment stand-in."""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "testserver"))

import shop_offers_service as so  # noqa: E402
import shop_packages_service as sp  # noqa: E402


class Players:
    def __init__(self, records):
        self.records = records

    def get_player(self, uid):
        return self.records.get(uid)

    def save(self):
        pass


class Shop:
    def __init__(self):
        self.pushes = []

    def account(self, uid, record):
        return {"uid": uid, "diamond": record.get("diamond")}

    def push_to(self, uid, route, body):
        self.pushes.append((uid, route, body))


class ShopOffersServiceTest(unittest.TestCase):
    def setUp(self):
        self.records = sp.seed_package_players()
        self.shop = Shop()
        self.service = so.ShopOffersService(Players(self.records), shop=self.shop)

    def test_lists_carry_both_pay_types_and_a_free_row(self):
        for route, key in (("main.shopHandler.getRechargePackage", "diamond"), ("main.shopHandler.getVipPackage", "vip")):
            reply = self.service.handle("2521", route, {})
            self.assertEqual(reply["errcode"], 0)
            self.assertTrue(reply["valid"])
            types = [r["type"] for r in reply["data"]]
            self.assertIn("AppStore", types)
            self.assertIn("alipay", types)
            self.assertTrue(any(r["rmb"] == 0 for r in reply["data"]))
            self.assertTrue(all(key in r for r in reply["data"]))
        recharge = self.service.handle("2521", "main.shopHandler.getRechargePackage", {})
        self.assertEqual((recharge["rebateStr"], recharge["fontSize"]), ("充值返利进行中", 22))
        self.assertIsNone(self.service.handle("9999", "main.shopHandler.getVipPackage", {}))

    def test_redeem_code_once(self):
        before = self.records["2521"]["diamond"]
        self.assertEqual(self.service.handle("2521", "main.dhmHandler.useDHM", {"keyid": "nope"})["errcode"], 12001)
        ok = self.service.handle("2521", "main.dhmHandler.useDHM", {"keyid": so.REDEEM_CODE})
        self.assertEqual(ok["errcode"], 0)
        self.assertEqual(ok["__push"][0]["body"]["diamond"], before + so.REDEEM_DIAMONDS)
        again = self.service.handle("2521", "main.dhmHandler.useDHM", {"keyid": so.REDEEM_CODE})
        self.assertEqual(again["errcode"], 12002)
        self.assertEqual(self.service.handle("2521", "main.dhmHandler.getSBM", {})["sbm"], "KS-2521-7731")

    def test_web_payment_credits_the_player(self):
        before = self.records["2523"]["diamond"] if "diamond" in self.records["2523"] else 100
        reply = self.service.http_reply(so.WEB_PAYMENT_PATH, {"method": "GET", "args": {"eid": "w60", "uid": "2523"}})
        self.assertNotIn("status", reply)
        self.assertEqual(self.records["2523"]["diamond"], before + 60)
        self.assertTrue(self.records["2523"]["packages"]["recharged"])
        self.assertEqual(self.shop.pushes[-1][1], "onRemoteUserAccountChanged")
        vip = self.service.http_reply(so.WEB_PAYMENT_PATH, {"method": "GET", "args": {"eid": "wvip1", "uid": "2521"}})
        self.assertNotIn("status", vip)
        self.assertEqual(self.shop.pushes[-1][1:], ("onUserBuyVipSuccess", {"status": 200, "viplevel": 1}))
        for args in ({"eid": "nope", "uid": "2521"}, {"eid": "w60", "uid": "9999"}, {}):
            self.assertEqual(self.service.http_reply(so.WEB_PAYMENT_PATH, {"method": "GET", "args": args})["status"], 400)
        self.assertIsNone(self.service.http_reply("/other", {"method": "GET", "args": {}}))


if __name__ == "__main__":
    unittest.main()
