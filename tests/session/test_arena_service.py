"""The test server's arena draft: offers, picks and their checks, and the seeded arena players."""

import json
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "testserver"))

import arena_service as ars  # noqa: E402
from guide_service import MemoryPlayers  # noqa: E402


class ArenaServiceTest(unittest.TestCase):
    def setUp(self):
        self.players = MemoryPlayers()
        self.arena = ars.ArenaService(self.players)
        self.entry = self.players.get_player("7").setdefault("arena", {})
        self.entry.update({"state": -3, "pt": 0, "type": 0})

    def query(self, route=ars.QUERY):
        return self.arena.handle("7", route, {})

    def test_a_draft_of_twelve_picks(self):
        first = self.query()
        self.assertEqual(first, {"cardlist": ars.OFFERS[0], "progress": 0, "drawList": []})
        self.assertEqual(self.query(ars.QUERY_ELITE)["cardlist"], first["cardlist"])  # the round stays
        picked = []
        for n in range(ars.MAX_PICKS):
            offer = self.query()["cardlist"]
            self.assertEqual(self.arena.handle("7", ars.DRAW, {"cardid": offer[n % 3]}), {"status": 200})
            picked.append(offer[n % 3])
        self.assertEqual(json.loads(self.entry["drawlist"]), picked)
        self.assertEqual(self.entry["state"], -2)
        self.assertIn("errcode", self.query())
        self.assertEqual(self.arena.handle("7", ars.DRAW, {"cardid": picked[0]}), {"status": 500})

    def test_refused_picks_change_nothing(self):
        offer = self.query()["cardlist"]
        for body in ({"cardid": 99999}, {"cardid": str(offer[0])}, {"cardid": True}, {"cardid": offer[0] + 0.5},
                     {}, None, [offer[0]]):
            self.assertEqual(self.arena.handle("7", ars.DRAW, body), {"status": 500}, body)
        self.assertEqual(self.query()["progress"], 0)
        # One pick per round: the second is refused, whatever id of the round it names.
        self.assertEqual(self.arena.handle("7", ars.DRAW, {"cardid": offer[1]}), {"status": 200})
        self.assertEqual(self.arena.handle("7", ars.DRAW, {"cardid": offer[2]}), {"status": 500})
        after = self.query()
        self.assertEqual((after["progress"], after["drawList"]), (1, [offer[1]]))
        self.assertEqual(after["cardlist"], ars.OFFERS[1])

    def test_runs_are_seeded_by_their_number_and_bad_records_read_as_no_picks(self):
        self.entry.update({"pt": 3})
        self.assertEqual(self.query()["cardlist"], ars.OFFERS[3])
        for raw in ("[1,", "{}", "x" * 5000, 42):
            self.entry.pop("offer", None)
            self.entry["drawlist"] = raw
            self.assertEqual(self.query()["drawList"], [], raw)
        self.entry["drawlist"] = json.dumps(list(range(40)))
        self.assertEqual(len(self.query()["drawList"]), ars.MAX_PICKS)

    def test_outside_a_draft_nothing_is_dealt(self):
        self.entry["state"] = 0
        self.assertIn("errcode", self.query())
        self.assertEqual(self.arena.handle("7", ars.DRAW, {"cardid": ars.OFFERS[0][0]}), {"status": 500})
        self.assertIsNone(self.arena.handle("7", "main.arenaHandler.queryUserState", {}))
        self.assertEqual(self.arena.handle(None, ars.QUERY, {})["errcode"], 1)

    def test_seeded_players(self):
        seeded = ars.seed_arena_players()
        self.assertEqual(sorted(seeded), ["2791", "2792", "2793", "2794"])
        drafting, drafted = seeded["2791"]["arena"], seeded["2792"]["arena"]
        self.assertEqual((drafting["state"], len(json.loads(drafting["drawlist"]))), (-3, 5))
        self.assertEqual((drafted["state"], len(json.loads(drafted["drawlist"]))), (-2, 12))
        tables = os.path.join(os.path.dirname(os.path.dirname(HERE)), "content", "json", "cardbase.json")
        with open(tables, encoding="utf-8") as f:
            groups = {r["cardid"]: int(r["groupid"]) for r in json.load(f)}
        self.assertEqual([groups[i] for i in json.loads(drafting["drawlist"])], [3, 3, 1, 1, 1])
        for offer in ars.OFFERS:
            self.assertTrue(all(i in groups for i in offer), offer)
        self.assertTrue(all(i in groups for i in json.loads(drafted["drawlist"])))

    def test_the_seeded_finished_and_poor_runs(self):
        seeded = ars.seed_arena_players()
        finished, poor = seeded["2793"], seeded["2794"]
        self.assertEqual((finished["arena"]["state"], finished["arena"]["type"], finished["arena"]["win"]), (2, 1, 7))
        self.assertEqual(finished["arena"]["reward"]["sp"], {"ticket": 2})
        self.assertEqual((poor["coin"], poor["diamond"], poor["arena"]["state"]), (0, 0, -1))
        self.assertEqual(len(json.loads(poor["arena"]["cardlist"])), 8)


class ArenaRunTest(unittest.TestCase):
    """The routes after the draft: the state, the deck and its checks, the redraw and the reward."""

    PICKS = [10031, 10032, 10033, 10071, 10072, 10011, 10012, 10013, 10105, 10125, 10104, 10124]

    def setUp(self):
        self.players = MemoryPlayers()
        self.arena = ars.ArenaService(self.players)
        self.player = self.players.get_player("7")
        self.player.update({"coin": 150, "diamond": 15})
        self.entry = self.player.setdefault("arena", {})
        self.entry.update({"state": -2, "pt": 1, "px": 5, "type": 0, "win": 0, "lose": 0,
                           "drawlist": json.dumps(self.PICKS)})

    def call(self, route, body=None):
        return self.arena.handle("7", route, body if body is not None else {})

    def test_the_state_names_the_kind_and_the_redraw_price(self):
        self.assertEqual(self.call(ars.STATE_EX), {"type": 0, "reset": 100})
        self.entry["type"] = 2
        self.assertEqual(self.call(ars.STATE_EX), {"type": 2, "reset": 10})

    def test_a_deck_is_checked_before_it_is_kept(self):
        # Levels: 10105 5, 10125 5, 10104 4, 10124 4, 10033 3, 10013 3, 10032 2, 10012 2, 10031 1: 28 for good.
        good = [10105, 10125, 10104, 10124, 10033, 10013, 10032, 10012]
        for bad in (good[:7],                                    # too few
                    good + [10031],                              # 29
                    good[:7] + [10021],                          # not picked
                    good[:7] + [10105],                          # picked once only
                    good[:7] + ["10072"], good[:7] + [True], "x", None):
            reply = self.call(ars.SAVE_DECK, {"cardlist": bad})
            self.assertEqual(reply.get("errcode"), 1, bad)
            self.assertNotIn("status", reply)
        self.assertNotIn("cardlist", self.entry)
        saved = self.call(ars.SAVE_DECK, {"cardlist": good})
        self.assertEqual((saved["status"], saved["__push"][0]["route"]), (200, "onArenaUserDataChanged"))
        self.assertEqual((json.loads(self.entry["cardlist"]), self.entry["state"]), (good, -1))
        deck = self.call(ars.GET_DECK)
        self.assertEqual(json.loads(deck["cardlist"]), good)
        self.assertEqual({k: deck[k] for k in ("win", "lose", "type", "reset")},
                         {"win": 0, "lose": 0, "type": 0, "reset": 100})
        self.entry.pop("cardlist")
        self.assertNotIn("cardlist", self.call(ars.GET_DECK))

    def test_a_redraw_pays_once_and_starts_a_new_run(self):
        self.entry["cardlist"] = json.dumps(self.PICKS[:8])
        self.assertEqual(self.call(ars.REDRAW), {"status": 200})
        self.assertEqual(self.player["coin"], 50)
        self.assertEqual((self.entry["state"], self.entry["drawlist"], self.entry["pt"]), (-3, "[]", 2))
        self.assertNotIn("cardlist", self.entry)
        # Too poor for a second one; an elite run pays diamonds.
        self.assertEqual(self.call(ars.REDRAW)["errcode"], 2002)
        self.entry["type"] = 1
        self.assertEqual(self.call(ars.REDRAW), {"status": 200})
        self.assertEqual((self.player["coin"], self.player["diamond"]), (50, 5))
        # Not after a match.
        self.entry["win"] = 1
        self.assertEqual(self.call(ars.REDRAW)["errcode"], 1)

    def test_the_reward_of_a_finished_run_comes_once(self):
        self.assertEqual(self.call(ars.QUERY_REWARD)["errcode"], 1)
        self.entry.update({"state": 2, "reward": {"cardlist": [10051], "sp": {"ticket": 2}}})
        self.assertEqual(self.call(ars.QUERY_REWARD), {"cardlist": [10051], "sp": {"ticket": 2}})
        self.assertEqual(self.entry["state"], 0)
        self.assertIn("errcode", self.call(ars.QUERY_REWARD))
        self.entry.update({"state": 2, "pt": 5})
        self.assertEqual(self.call(ars.QUERY_REWARD), ars.DEFAULT_REWARD)
        self.assertEqual(self.entry["state"], 1)


if __name__ == "__main__":
    unittest.main()
