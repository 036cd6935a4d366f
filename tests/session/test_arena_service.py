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
        self.assertEqual(sorted(seeded), ["2791", "2792"])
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


if __name__ == "__main__":
    unittest.main()
