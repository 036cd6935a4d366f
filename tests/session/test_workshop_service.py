"""The test server's decomposition and fragment routes."""

import json
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "testserver"))

import workshop_service as ws  # noqa: E402


class Players:
    def __init__(self, players):
        self.players = players

    def get_player(self, uid):
        return self.players.setdefault(str(uid), {})


class FragmentInfoTest(unittest.TestCase):
    def test_the_count_and_its_refusals(self):
        service = ws.WorkshopService(Players({"1": {"fragment": 30}, "2": {}, "3": {"fragment": "x"},
                                              "4": {"fragment": 5, "cardScenario": "fragments-fail"}}))
        for uid, reply in (("1", {"fragmentInfo": 30}), ("2", {"fragmentInfo": 0}), ("3", {"fragmentInfo": 0})):
            self.assertEqual(service.handle(uid, ws.FRAGMENT_INFO, {}), reply, uid)
        self.assertIn("errcode", service.handle("4", ws.FRAGMENT_INFO, {}))
        self.assertIn("errcode", service.handle(None, ws.FRAGMENT_INFO, {}))
        self.assertIsNone(service.handle("1", "main.cardHandler.getAllCards", {}))


def tables():
    rows = [{"cardid": 4001, "cardtype": 400, "level": 1, "rarity": 4, "awaken": 0},
            {"cardid": 4002, "cardtype": 400, "level": 2, "rarity": 4, "awaken": 0},
            {"cardid": 5001, "cardtype": 500, "level": 1, "rarity": 5, "awaken": 0},
            {"cardid": 5101, "cardtype": 510, "level": 1, "rarity": 5, "awaken": 0},
            {"cardid": 3001, "cardtype": 300, "level": 1, "rarity": 3, "awaken": 0},
            {"cardid": 1011, "cardtype": 101, "level": 1, "rarity": 4, "awaken": 0}]
    return ws.Tables(cardbase=rows, decompose=[{"rarity": 4, "fragment": 10}, {"rarity": 5, "fragment": 20}],
                     fragment=[{"id": 1, "cardid": -1, "coin": 500, "fragment": 30},
                               {"id": 2, "cardid": -2, "coin": 200, "fragment": 15},
                               {"id": 3, "cardid": 10041, "coin": 300, "fragment": 20},
                               {"id": 7, "cardid": 10051, "coin": 600, "fragment": 40}],
                     xdata=[{"id": "fragS", "level": 20}, {"id": "fragDiamond", "cost": 50}])


def card(order, cardid, **extra):
    return dict({"cardorderid": order, "cardid": cardid}, **extra)


class DecomposeTest(unittest.TestCase):
    def test_only_plain_cards_of_rarity_4_and_5_outside_decks_give_their_fragments(self):
        cards = [card(1, 4001), card(2, 5001), card(3, 3001), card(4, 1011), card(5, 4002, vipcard=1),
                 card(6, 4001, bossCard=1), card(7, 4001)]
        player = {"fragment": 5, "cards": cards, "decks": [{"deckcontent": "[7]"}, {"deckcontent": [9]}]}
        service = ws.WorkshopService(Players({"1": player}), tables())
        for order, ok in ((3, False), (4, False), (5, False), (6, False), (7, False), (8, False), ("x", False),
                          (1, True), (1, False), (2, True)):
            reply = service.handle("1", ws.DECOMPOSE, {"cardOid": order})
            self.assertEqual(reply.get("status"), 200 if ok else 500, order)
            self.assertNotIn("errcode", reply)
        self.assertEqual(player["fragment"], 35)
        self.assertEqual([c["cardorderid"] for c in player["cards"]], [3, 4, 5, 6, 7])

    def test_the_errcode_scenario_changes_nothing(self):
        player = {"fragment": 5, "cards": [card(1, 4001)], "cardScenario": "decompose-errcode0"}
        service = ws.WorkshopService(Players({"1": player}), tables())
        self.assertEqual(service.handle("1", ws.DECOMPOSE, {"cardOid": 1}), {"errcode": 0, "status": 200})
        self.assertEqual((player["fragment"], len(player["cards"])), (5, 1))


class FragmentComposeTest(unittest.TestCase):
    def player(self, **extra):
        return dict({"uid": "1", "fragment": 100, "coin": 1000, "diamond": 60, "level": 20, "cards": []}, **extra)

    def test_the_offer_as_json_texts_with_its_time_left(self):
        now = [1000000.0]
        players = Players({"1": self.player(), "2": self.player(cardScenario="fragment-expiring"),
                           "3": self.player(cardScenario="bad-cardlist")})
        service = ws.WorkshopService(players, tables(), clock=lambda: now[0])
        reply = service.handle("1", ws.COMBINE_INFO, {})
        self.assertEqual(json.loads(reply["cardlist"]), ws.OFFERS[0][0])
        self.assertEqual(json.loads(reply["vip"]), ws.OFFERS[0][1])
        self.assertEqual((reply["fragmentInfo"], reply["leftTime"]), (100, ws.OFFER_MS))
        now[0] += 5000
        self.assertEqual(service.handle("1", ws.COMBINE_INFO, {})["leftTime"], ws.OFFER_MS - 5000)
        self.assertEqual(service.handle("2", ws.COMBINE_INFO, {})["leftTime"], 3000)
        self.assertEqual(service.handle("3", ws.COMBINE_INFO, {})["cardlist"], "[1,")

    def test_a_renewal_costs_the_diamonds_and_brings_the_next_offer(self):
        player = self.player()
        service = ws.WorkshopService(Players({"1": player}), tables())
        reply = service.handle("1", ws.REFRESH, {})
        self.assertEqual(reply["status"], 200)
        self.assertEqual(json.loads(reply["cardlist"]), ws.OFFERS[1][0])
        self.assertEqual(reply["__push"][0]["body"], {"accountInfo": {"diamond": 10}})
        self.assertEqual(service.handle("1", ws.REFRESH, {}), {"status": 500, "err_msg": "not enough diamonds"})

    def test_a_compose_checks_the_offer_level_coins_and_fragments(self):
        cases = [({}, 3, 200), ({}, 99, 500), ({}, 7, 500),            # unknown row; a VIP row for no VIP
                 ({"viplevel": 1}, 7, 200), ({"level": 12}, 1, 500),  # S composing locked below level 20
                 ({"level": 12}, 2, 200), ({"coin": 100}, 2, 500), ({"fragment": 10}, 2, 500)]
        for extra, row_id, status in cases:
            player = self.player(**extra)
            service = ws.WorkshopService(Players({"1": player}), tables())
            reply = service.handle("1", ws.COMBINE, {"id": row_id})
            self.assertEqual(reply["status"], status, (extra, row_id))
            self.assertEqual(len(player["cards"]), 1 if status == 200 else 0)
        player = self.player(coin=2000)
        service = ws.WorkshopService(Players({"1": player}), tables())
        drawn = [service.handle("1", ws.COMBINE, {"id": 1})["cardid"] for _ in range(3)]
        self.assertEqual(drawn, [5001, 5101, 5001])  # rarity 5 drawn in turn
        self.assertEqual((player["coin"], player["fragment"]), (500, 10))
        self.assertEqual([c["cardorderid"] for c in player["cards"]], [1, 2, 3])
        self.assertEqual(service.handle("1", ws.COMBINE, {"id": 1})["status"], 500)  # fragments spent


class AwakenTest(unittest.TestCase):
    def test_the_target_becomes_its_awakened_card_for_a_matching_cost_card_and_coins(self):
        rows = [{"cardid": 4001, "cardtype": 400, "level": 1, "rarity": 4, "groupid": 1, "awaken": 0},
                {"cardid": 4003, "cardtype": 400, "level": 3, "rarity": 4, "groupid": 1, "awaken": 0},
                {"cardid": 4004, "cardtype": 400, "level": 3, "rarity": 4, "groupid": 1, "awaken": 1},
                {"cardid": 4101, "cardtype": 410, "level": 1, "rarity": 4, "groupid": 2, "awaken": 0},
                {"cardid": 5001, "cardtype": 500, "level": 1, "rarity": 5, "groupid": 1, "awaken": 0},
                {"cardid": 6001, "cardtype": 600, "level": 1, "rarity": 4, "groupid": 1, "awaken": 0}]
        tables = ws.Tables(cardbase=rows, decompose=[], fragment=[], xdata=[],
                           levelup=[{"rarity": 4, "awakencoin": 4000}])

        def player(coin=5000):
            return {"coin": coin, "decks": [{"deckcontent": [6]}],
                    "cards": [card(1, 4003), card(2, 4001), card(3, 4101), card(4, 5001), card(5, 4004),
                              card(6, 4001), card(7, 6001)]}
        cases = [({"cardOid": 1, "costCardOid": 1}, 5000, 2), ({"cardOid": 1, "costCardOid": 9}, 5000, 2),
                 ({"cardOid": 1, "costCardOid": 3}, 5000, 4),   # another race
                 ({"cardOid": 1, "costCardOid": 4}, 5000, 4),   # another rarity
                 ({"cardOid": 5, "costCardOid": 2}, 5000, 5),   # already awakened
                 ({"cardOid": 7, "costCardOid": 2}, 5000, 5),   # a type without an awakened row
                 ({"cardOid": 1, "costCardOid": 6}, 5000, 6),   # the cost card in a deck
                 ({"cardOid": 1, "costCardOid": 2}, 3999, 7)]
        for body, coin, code in cases:
            p = player(coin)
            reply = ws.WorkshopService(Players({"1": p}), tables).handle("1", ws.AWAKEN, body)
            self.assertEqual(reply.get("errcode"), code, body)
            self.assertEqual(len(p["cards"]), 7)
        p = player()
        reply = ws.WorkshopService(Players({"1": p}), tables).handle("1", ws.AWAKEN, {"cardOid": 1, "costCardOid": 2})
        self.assertNotIn("errcode", reply)
        self.assertEqual(reply["__push"][0]["body"], {"accountInfo": {"coin": 1000}})
        target = p["cards"][0]
        self.assertEqual((target["cardid"], target["level"], target["awaken"]), (4004, 3, 1))
        self.assertEqual([c["cardorderid"] for c in p["cards"]], [1, 3, 4, 5, 6, 7])


class SeededAwakeningTest(unittest.TestCase):
    def test_the_awaken_player_awakens_both_top_level_cards_with_the_sample_tables(self):
        import player_store as ps
        store = ps.PlayerStore()
        service = ws.WorkshopService(store, ws.Tables())
        player = store.get_player("2701")
        for target, cost, awakened, coin in ((950, 951, 10106, 16000), (953, 954, 10176, 11000)):
            reply = service.handle("2701", ws.AWAKEN, {"cardOid": target, "costCardOid": cost})
            self.assertNotIn("errcode", reply, target)
            card = [c for c in player["cards"] if c["cardorderid"] == target][0]
            self.assertEqual((card["cardid"], card["level"], card["awaken"]), (awakened, 5, 1))
            self.assertNotIn(cost, [c["cardorderid"] for c in player["cards"]])
            self.assertEqual(player["coin"], coin)
        self.assertIn("errcode", service.handle("2701", ws.AWAKEN, {"cardOid": 950, "costCardOid": 952}))


if __name__ == "__main__":
    unittest.main()
