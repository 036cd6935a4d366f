"""The seeded players of the world against the tables their screens and battles read: every level they
hold is a row of the level table, and the player the hall picks as a stand-in has a full duel deck."""

import json
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(TOP, "testserver"))

import battle_service as bs  # noqa: E402
import hall_service as hs  # noqa: E402
import player_store as ps  # noqa: E402


def level_rows():
    with open(os.path.join(TOP, "content", "json", "playerLevelup.json"), encoding="utf-8") as f:
        return {row["level"]: row["exptotal"] for row in json.load(f)}


class WorldSeedsTest(unittest.TestCase):
    def setUp(self):
        self.players = ps._seed()["players"]

    def test_every_seeded_level_has_a_row_of_the_level_table(self):
        rows = level_rows()
        for uid, record in self.players.items():
            for where, level in (("record", record.get("level")), ("home", (record.get("home") or {}).get("level"))):
                if isinstance(level, int) and level > 0:
                    self.assertIn(level, rows, "%s's %s level" % (uid, where))

    def test_the_tours_experience_lies_within_its_level(self):
        rows, tour = level_rows(), self.players["2853"]
        self.assertEqual(tour["level"], 35)
        self.assertLess(rows[34], tour["exp"])
        self.assertLess(tour["exp"], rows[35])

    def test_the_halls_stand_in_for_a_player_of_any_seeded_level_has_four_duel_cards(self):
        # The seeded world holds players whose decks are short on purpose (the deck guides'): the hall
        # never picks one, whatever the level of the player waiting. (It picked the fragments player of
        # three cards: a duel of four against three.)
        store = ps.PlayerStore()
        hall = hs.HallService(store)
        levels = sorted({r.get("level") for r in self.players.values() if isinstance(r.get("level"), int)})
        for uid in ("2853", "2441", "2901"):
            for level in levels:
                with self.subTest(uid=uid, level=level):
                    store.get_player(uid)["level"] = level
                    them = hall._stand_in(uid)
                    self.assertIsNotNone(them)
                    self.assertEqual(len(bs._deck_cards(store.player(them["uid"]))), bs.rules.DUEL_CARDS, them["uid"])
        self.assertEqual(len(bs._deck_cards(self.players["2711"])), bs.rules.DUEL_CARDS, "the fragments player")

if __name__ == "__main__":
    unittest.main()
