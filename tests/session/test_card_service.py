"""The test server's cards and decks: the session routes per entered player and the control route."""

import json
import os
import sys
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "testserver"))

import card_service as cs  # noqa: E402
import player_store as ps  # noqa: E402

CARDS = "main.cardHandler.getAllCards"
DECKS = "main.deckHandler.getAllDecks"


def control(service, method, path, body=None):
    raw = json.dumps(body).encode() if body is not None else b""
    return service.control(method, urllib.parse.urlsplit(path), raw)


class CardServiceTest(unittest.TestCase):
    def setUp(self):
        self.service = cs.CardService(ps.PlayerStore())

    def test_the_seeded_player_keeps_the_sample_cards_and_decks(self):
        reply = self.service.handle("2001", CARDS, {})
        self.assertNotIn("errcode", reply)
        self.assertEqual(reply["cardcap"], 200)
        cards = reply["allcards"]
        self.assertEqual(len(cards), 13)
        self.assertEqual(sum(1 for c in cards if "awaken" not in c), 4)  # two known, the unknown id, the hero
        hero = [c for c in cards if c["cardid"] == 1011][0]
        for key in ("skilleffecttype", "groupid", "originpic", "headpic", "cardmaxlevel"):
            self.assertIn(key, hero)
        self.assertTrue(any(c.get("groupid2") for c in cards))
        owned = {c["cardorderid"] for c in cards}
        decks = self.service.handle("2001", DECKS, {})["alldecks"]
        self.assertEqual([d["deckid"] for d in decks], [1, 2, 3, 4])
        second = json.loads(decks[1]["deckcontent"])
        self.assertEqual(len(second), len(set(second)) + 1)
        self.assertEqual([i for i in second if i not in owned], [999])
        for i in decks[0]["deckcontent"]:
            self.assertEqual([c.get("deckRowId") for c in cards if c["cardorderid"] == i], [0])

    def test_other_players_and_strangers(self):
        self.assertEqual(self.service.handle("1001", CARDS, {}), {"cardcap": 200, "allcards": []})
        self.assertIsNone(self.service.handle("1001", DECKS, {}))  # the road reply answers
        self.assertEqual(self.service.handle(None, CARDS, {})["errcode"], 1)
        self.assertIsNone(self.service.handle("2001", "main.other", {}))

    def test_control_sets_count_and_capacity(self):
        self.assertEqual(control(self.service, "POST", "/__cards", {"uid": "2001", "scenario": "over-capacity"}),
                         (200, {"cardcap": 150, "count": 160}))
        cards = self.service.handle("2001", CARDS, {})["allcards"]
        self.assertEqual(len({c["cardorderid"] for c in cards}), 160)
        self.assertEqual(control(self.service, "POST", "/__cards", {"uid": "2001", "count": 3, "cardcap": 2}),
                         (200, {"cardcap": 2, "count": 3}))
        self.assertEqual(control(self.service, "GET", "/__cards?uid=2001"), (200, {"cardcap": 2, "count": 3}))
        for bad in ({"count": 1}, {"uid": "2001", "count": -1}, {"uid": "2001", "cardcap": "x"},
                    {"uid": "2001", "scenario": "none"}):
            self.assertEqual(control(self.service, "POST", "/__cards", bad)[0], 400, bad)
        self.assertIsNone(control(self.service, "GET", "/__other"))


class LibraryRoutesTest(unittest.TestCase):
    """The default-deck choice, the sale and the capacity expansion, each checked by the server."""

    def setUp(self):
        self.service = cs.CardService(ps.PlayerStore())

    def call(self, route, body, uid="2431"):
        return self.service.handle(uid, route, body)

    def test_library_over_is_seeded(self):
        cards = self.call(CARDS, {})
        self.assertEqual((len(cards["allcards"]), cards["cardcap"]), (205, 200))
        self.assertEqual({c.get("rarity") for c in cards["allcards"]}, {1, 2, 3, 4, 5})
        self.assertEqual(len([d for d in self.call(DECKS, {})["alldecks"] if len(d["deckcontent"]) == 8]), 3)

    def test_set_default(self):
        route = "main.deckHandler.setDefaultDeck"
        self.assertEqual(self.call(route, {"defaultDeckid": 1}), {"status": "ok"})
        self.assertEqual(self.call(route, {"defaultDeckid": 3}), {"status": "update ok"})
        self.assertEqual([d["isdefault"] for d in self.call(DECKS, {})["alldecks"]], [0, 0, 1, 0])
        for bad in ({"defaultDeckid": 4}, {"defaultDeckid": 5}, {"defaultDeckid": "x"}, {}, None):
            self.assertEqual(self.call(route, bad)["status"], "fail", bad)
        control(self.service, "POST", "/__cards", {"uid": "2431", "scenario": "default-refused"})
        self.assertEqual(self.call(route, {"defaultDeckid": 1})["status"], "fail")

    def test_sell(self):
        route = "main.cardHandler.sellUserCards"
        # The hero (500), the VIP card (501), a deck card (502), an unknown id, an id twice.
        for bad in ([500], [501], [502], [99999], [530, 530], [], "530", None):
            self.assertEqual(self.call(route, {"sellCards": bad})["status"], "fail", bad)
        reply = self.call(route, {"sellCards": [530, 531, 532]})
        self.assertEqual(reply["status"], "ok")
        self.assertEqual(reply["__push"][0]["route"], "onRemoteUserAccountChanged")
        rarity = {c["cardorderid"]: c["rarity"] for c in ps.PlayerStore().get_player("2431")["cards"]}
        price = sum(cs.SELL_PRICE[rarity[i]] for i in (530, 531, 532))
        self.assertEqual(reply["__push"][0]["body"]["accountInfo"]["coin"], 5000 + price)
        self.assertEqual(len(self.call(CARDS, {})["allcards"]), 202)
        control(self.service, "POST", "/__cards", {"uid": "2431", "scenario": "sell-refused"})
        self.assertEqual(self.call(route, {"sellCards": [533]})["status"], "fail")

    def test_enhance(self):
        route = "main.cardHandler.enhanceCardCapacity"
        reply = self.call(route, {})
        self.assertEqual((reply["cap"], "errcode" in reply), (250, False))
        self.assertEqual(reply["__push"][0]["body"]["accountInfo"]["diamond"], 50)
        self.assertEqual(self.call(route, {})["errcode"], 1)  # 50 diamonds left
        player = self.service.players.get_player("2431")
        player["diamond"], player["cardcap"] = 1000, 500
        self.assertEqual(self.call(route, {})["errcode"], 2)  # at the top
        player["cardcap"] = 300
        control(self.service, "POST", "/__cards", {"uid": "2431", "scenario": "enhance-errcode-zero"})
        reply = self.call(route, {})
        self.assertEqual((reply["cap"], reply["errcode"]), (350, 0))


if __name__ == "__main__":
    unittest.main()
