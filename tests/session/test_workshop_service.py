"""The test server's decomposition and fragment routes."""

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


if __name__ == "__main__":
    unittest.main()
