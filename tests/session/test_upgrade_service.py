"""The test server's card upgrade route: the checks, the experience and coins as the client counts them,
the climb through the levels, the seeded workshop players and the scenarios."""

import json
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "testserver"))

import player_store as ps  # noqa: E402
import upgrade_service as us  # noqa: E402

UPGRADE = "main.cardHandler.tryUpgradeCard"
ROOT = os.path.dirname(os.path.dirname(HERE))

# A type of four levels (rarity 2), a type of two levels, a race-less type, the hero.
CARDBASE = [
    {"cardid": 201, "cardtype": 20, "level": 1, "rarity": 2, "groupid": 1, "awaken": 0, "leadership": 3, "power": 100},
    {"cardid": 202, "cardtype": 20, "level": 2, "rarity": 2, "groupid": 1, "awaken": 0, "leadership": 4, "power": 200},
    {"cardid": 203, "cardtype": 20, "level": "3", "rarity": 2, "groupid": 1, "awaken": "0", "leadership": 5, "power": 300},
    {"cardid": 209, "cardtype": 20, "level": 3, "rarity": 2, "groupid": 1, "awaken": 1, "leadership": 9, "power": 900},
    {"cardid": 204, "cardtype": 20, "level": 4, "rarity": 2, "groupid": 1, "awaken": 0, "leadership": 6, "power": 400},
    {"cardid": 301, "cardtype": 30, "level": 1, "rarity": 5, "groupid": 2, "awaken": 0, "leadership": 7, "power": 500},
    {"cardid": 302, "cardtype": 30, "level": 2, "rarity": 5, "groupid": 2, "awaken": 0, "leadership": 8, "power": 600},
    {"cardid": 401, "cardtype": 40, "level": 1, "rarity": 1, "groupid": 0, "awaken": 0},
    {"cardid": 403, "cardtype": 40, "level": 3, "rarity": 1, "groupid": 0, "awaken": 0},
    {"cardid": 1011, "cardtype": 101, "level": 1, "rarity": 3, "groupid": 1, "awaken": 0},
]
LEVELUP = [{"rarity": 1, "level1": 10, "level2": 10, "gain": 5, "coincoeff": 1},
           {"rarity": 2, "level1": "100", "level2": 150, "level3": 200, "gain": 30, "coincoeff": 1.2},
           {"rarity": 5, "level1": 300, "level2": 400, "gain": 50, "coincoeff": 1.5}]
XDATA = [{"id": 401, "expAdd": 7}, {"id": 401, "expAdd": "5"}, {"id": "cardUpUnlock", "level": 3}]


def owned(order, cardid, level=1, exp=0, **extra):
    return dict({"cardorderid": order, "cardid": cardid, "level": level, "exp": exp, "vipcard": 0}, **extra)


class FakePlayers:
    def __init__(self, record):
        self.record = record
        self.saves = 0

    def get_player(self, _uid):
        return self.record

    def save(self):
        self.saves += 1


class UpgradeServiceTest(unittest.TestCase):
    def setUp(self):
        self.tables = us.Tables(CARDBASE, LEVELUP, XDATA)

    def service(self, cards, coin=100000, decks=None, **extra):
        self.player = dict({"uid": "1", "cards": cards, "coin": coin, "decks": decks or []}, **extra)
        self.players = FakePlayers(self.player)
        return us.UpgradeService(self.players, self.tables)

    def test_experience_of_a_cost_card(self):
        cases = [("level 3 with 40", owned(1, 203, 3, 40), 40 + 100 + 150 + 30),
                 ("level 1", owned(1, 201), 30),
                 ("experience as text", owned(1, 201, exp="12"), 42),
                 ("race-less at level 3: the xdata rows only", owned(1, 403, 3, 99), 0),
                 ("race-less of the listed id", owned(1, 401, 1, 99), 12)]
        for what, card, value in cases:
            self.assertEqual(self.tables.exp_value(card), value, what)

    def test_climbing(self):
        cases = [("within the level", (201, 1, 99), (201, 1, 99)),
                 ("one level, the rest kept", (201, 1, 120), (202, 2, 20)),
                 ("two levels", (201, 1, 260), (203, 3, 10)),
                 ("past the top: full at the top", (201, 1, 100000), (204, 4, 200)),
                 ("the awakened row is no level", (202, 2, 150), (203, 3, 0))]
        for what, start, end in cases:
            self.assertEqual(self.tables.climb(*start), end, what)
        gap = us.Tables([r for r in CARDBASE if r["cardid"] != 203], LEVELUP, XDATA)
        self.assertEqual(gap.climb(201, 1, 100000), (202, 2, 150), "a gap stops the climb where it is")

    def test_an_upgrade_consumes_the_costs_and_charges_the_whole_experience(self):
        service = self.service([owned(1, 301), owned(2, 201), owned(3, 201), owned(4, 202, 2, 5)], coin=1000)
        # 30 + 30 + (5 + 100 + 30) = 195 experience; x 1.5 = 292.5 -> 292 coins; 300 needed: level 1 stays.
        reply = service.handle("1", UPGRADE, {"cardOid": 1, "costCardsOid": [2, 3, 4]})
        self.assertEqual({k: v for k, v in reply.items() if k != "__push"},
                         {"cardIdNew": 301, "expNew": 195, "cardLevelNew": 1})
        self.assertEqual(reply["__push"], [{"route": us.ACCOUNT_PUSH, "body": {"accountInfo": {"coin": 708}}}])
        self.assertEqual([c["cardorderid"] for c in self.player["cards"]], [1])
        self.assertEqual(self.players.saves, 1)
        # Past the top: the card stops there with a full bar, and every point is paid for.
        service = self.service([owned(1, 201), owned(2, 302, 2, 1000)], coin=10000)
        reply = service.handle("1", UPGRADE, {"cardOid": 1, "costCardsOid": [2]})
        self.assertEqual((reply["cardIdNew"], reply["cardLevelNew"], reply["expNew"]), (204, 4, 200))
        self.assertEqual(self.player["coin"], 10000 - int((1000 + 300 + 50) * 1.2))
        self.assertEqual((self.player["cards"][0]["leadership"], self.player["cards"][0]["power"]), (6, 400))

    def test_refusals_change_nothing(self):
        cards = [owned(1, 201), owned(2, 201), owned(3, 1011), owned(4, 201, vipcard=1), owned(5, 201),
                 owned(6, 204, 4), owned(7, 301)]
        decks = [{"deckid": 1, "deckcontent": "[5]"}]
        cases = [("no body", None),
                 ("a target not owned", {"cardOid": 99, "costCardsOid": [2]}),
                 ("no costs", {"cardOid": 1, "costCardsOid": []}),
                 ("costs that are no list", {"cardOid": 1, "costCardsOid": "2"}),
                 ("a cost not owned", {"cardOid": 1, "costCardsOid": [98]}),
                 ("a cost twice", {"cardOid": 1, "costCardsOid": [2, 2]}),
                 ("the target as a cost", {"cardOid": 1, "costCardsOid": [1]}),
                 ("the hero", {"cardOid": 1, "costCardsOid": [3]}),
                 ("a VIP card", {"cardOid": 1, "costCardsOid": [4]}),
                 ("a deck card", {"cardOid": 1, "costCardsOid": [5]}),
                 ("a target at its top level", {"cardOid": 6, "costCardsOid": [2]}),
                 ("an order id that is no whole number", {"cardOid": 1, "costCardsOid": [2.5]}),
                 ("too many", {"cardOid": 1, "costCardsOid": list(range(100, 602))})]
        for what, body in cases:
            service = self.service(json.loads(json.dumps(cards)), decks=decks)
            before = json.dumps(self.player, sort_keys=True)
            reply = service.handle("1", UPGRADE, body)
            self.assertIn("errcode", reply, what)
            self.assertIn("errmsg", reply, what)
            self.assertEqual(json.dumps(self.player, sort_keys=True), before, what)
            self.assertEqual(self.players.saves, 0, what)
        # Coins short by one.
        service = self.service([owned(1, 201), owned(2, 301)], coin=int(50 * 1.2) - 1)
        self.assertIn("errcode", service.handle("1", UPGRADE, {"cardOid": 1, "costCardsOid": [2]}))
        self.assertEqual(len(self.player["cards"]), 2)

    def test_scenarios_and_other_routes(self):
        service = self.service([owned(1, 201), owned(2, 201)], cardScenario="upgrade-refused")
        self.assertEqual(service.handle("1", UPGRADE, {"cardOid": 1, "costCardsOid": [2]})["errcode"], 0)
        self.assertEqual(len(self.player["cards"]), 2)
        self.assertIsNone(service.handle("1", "main.cardHandler.getAllCards", {}))
        self.player["cardScenario"] = "allcards-fails"
        self.assertEqual(service.handle("1", "main.cardHandler.getAllCards", {})["errcode"], 1)
        self.assertIsNone(service.handle("1", "main.other", {}))
        self.assertEqual(service.handle(None, UPGRADE, {})["errcode"], 1)
        for name in ("upgrade-refused", "allcards-fails"):
            with open(os.path.join(ROOT, "testserver", "scenarios", name + ".json"), encoding="utf-8") as f:
                self.assertEqual(json.load(f)["cards"], {"uid": "2511", "cardScenario": name})

    def test_the_seeded_workshop_players_with_the_content_tables(self):
        store = ps.PlayerStore()
        service = us.UpgradeService(store)
        for uid, device, coin, step in (("2511", "workshop", 50000, 2), ("2512", "workshop-tutorial", 50000, 0),
                                        ("2513", "workshop-poor", 5, 2), ("2514", "upgrade-first", 50000, 0)):
            p = store.player(uid)
            self.assertEqual(p["keys"], ["mobile:" + device])
            self.assertEqual(p["coin"], coin)
            self.assertEqual((p["guides"]["gcard_upgrade"], p["guides"]["gudie_card_up_unlock"]), (step, 1))
        # The player of the guides from the deck overview on: the card button open, the tutorial's card owned.
        first = store.player("2514")
        self.assertEqual(first["guides"]["guide_card"], 1)
        # Both players of the upgrade tutorial own the card it feeds.
        for uid in ("2512", "2514"):
            self.assertIn(2001, [c["cardid"] for c in store.player(uid)["cards"]], uid)
        # Two level-1 copies of type 1001 (rarity 1) upgrade within the content tables.
        reply = service.handle("2511", UPGRADE, {"cardOid": 902, "costCardsOid": [903]})
        self.assertNotIn("errcode", reply)
        self.assertEqual(reply["cardIdNew"], 10011)
        self.assertNotIn(903, [c["cardorderid"] for c in store.player("2511")["cards"]])
        self.assertIn("errcode", service.handle("2513", UPGRADE, {"cardOid": 902, "costCardsOid": [903, 904, 905]}))
        for refused in ([900], [911], [899]):  # a deck card, the VIP card, the hero
            self.assertIn("errcode", service.handle("2511", UPGRADE, {"cardOid": 906, "costCardsOid": refused}))
        self.assertIn("errcode", service.handle("2511", UPGRADE, {"cardOid": 912, "costCardsOid": [914]}))


class NewPlayerTutorialCardsTest(unittest.TestCase):
    """A brand-new role holds what the deck tutorial works with, gets the upgrade tutorial's card when the
    chapter opens the card upgrade, and their saves are taken; the upgrade tutorial's end gives its card
    again, under an order id of its own."""

    def test_the_deck_tutorial_moves_50111_in_and_the_upgrade_tutorial_feeds_2001(self):
        import card_service as cs
        import guide_service as gs
        store = ps.PlayerStore(None)
        uid = store.token_reply("/auth/getTokenByMobile", {"macaddr": "brand-new"})["uid"]
        store.role_reply(uid, "main.roleInitHandler.complete", {"nickname": "新手", "gender": 0})
        guides = gs.GuideService(store)
        self.assertNotIn(2001, [c["cardid"] for c in store.player(uid)["cards"]])
        guides.handle(uid, "main.guideHandler.overGuide", {"guide": "gudie_card_up_unlock"})
        record = store.player(uid)
        by_card = {c["cardid"]: c["cardorderid"] for c in record["cards"]}
        in_decks = {o for d in record["decks"] for o in d["deckcontent"]}
        for cardid in (50111, 2001):
            self.assertIn(cardid, by_card)
            self.assertNotIn(by_card[cardid], in_decks, "a card the tutorial takes from the owned list")
        # The deck tutorial appends the owned list's first card (50111, swapped to the front) to deck 1.
        deck = next(d for d in record["decks"] if d["isdefault"] == 1)
        saved = cs.CardService(store).handle(uid, "main.deckHandler.setDeck",
                                             {"deckid": deck["deckid"], "deckcontent": deck["deckcontent"] + [by_card[50111]]})
        self.assertEqual(saved["status"], "ok", saved)
        # The upgrade tutorial selects 2001 (swapped to the front of the candidates) for a deck card.
        target = by_card[10011]
        reply = us.UpgradeService(store).handle(uid, UPGRADE, {"cardOid": target, "costCardsOid": [by_card[2001]]})
        self.assertNotIn("errcode", reply, reply)
        after = store.player(uid)
        self.assertNotIn(2001, [c["cardid"] for c in after["cards"]])
        self.assertLess(after["coin"], record["coin"])
        for _ in range(3):
            guides.handle(uid, "main.guideHandler.overGuide", {"guide": "gcard_upgrade"})
        rewarded = [c["cardorderid"] for c in store.player(uid)["cards"] if c["cardid"] == 2001]
        self.assertEqual(len(rewarded), 1)
        self.assertGreater(rewarded[0], by_card[2001], "the reward takes no order id a card left with")


if __name__ == "__main__":
    unittest.main()
