"""The account reply ("main.userAccountHandler.getMyAccountAndEx") of the shop, home and hero services
carries the role's gender, which picks the default portrait of a player without a head picture."""

import os
import sys
import types
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "testserver"))

import hero_service  # noqa: E402
import home_service  # noqa: E402
import shop_service  # noqa: E402

ACCOUNT = "main.userAccountHandler.getMyAccountAndEx"


def players(records):
    # The store as the services use it: the live record by uid, and a save that keeps nothing.
    return types.SimpleNamespace(get_player=records.get, save=lambda: None)


def hero_player():
    return {"hero": 1011, "level": 35,
            "cards": [{"uid": 7, "cardorderid": 700, "cardid": 1011, "exp": 0, "level": 3, "cardmaxlevel": 5}]}


# Each service with the record entry it answers the account for.
SERVICES = (
    ("shop", shop_service.ShopService, lambda: {"shop": {"energy": 30}}),
    ("home", home_service.HomeService, lambda: {"home": {"level": 1}}),
    ("hero", hero_service.HeroService, hero_player),
)


class AccountReplyGenderTest(unittest.TestCase):
    def account(self, make_service, entry, role):
        record = entry()
        if role is not None:
            record["role"] = role
        reply = make_service(players({"7": record})).handle("7", ACCOUNT, {})
        self.assertIsNotNone(reply, "the service does not answer the account")
        return reply["accountInfo"]

    def test_the_reply_says_the_role_gender(self):
        for name, make_service, entry in SERVICES:
            for gender, nickname in ((0, "小林"), (1, "小雪")):
                with self.subTest(service=name, gender=gender):
                    info = self.account(make_service, entry,
                                        {"nickname": nickname, "gender": gender, "signature": "", "code": ""})
                    self.assertEqual(info["gender"], gender)
                    self.assertEqual(info["nickname"], nickname)

    def test_a_record_without_a_sound_role_says_gender_0(self):
        # A record before the role is made, or one whose role holds a bad gender, still gets an answer.
        roles = (None, {"nickname": "甲"}, {"nickname": "乙", "gender": "1"}, {"nickname": "丙", "gender": 2},
                 {"nickname": "丁", "gender": True}, "not a role")
        for name, make_service, entry in SERVICES:
            for role in roles:
                with self.subTest(service=name, role=role):
                    info = self.account(make_service, entry, role)
                    self.assertEqual(info["gender"], 0)
                    self.assertIsInstance(info["nickname"], str)


if __name__ == "__main__":
    unittest.main()
