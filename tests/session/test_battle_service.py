"""The test server's battle side: the single duel and the friend request it answers beside the duel."""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "testserver"))

import battle_service as bs  # noqa: E402


class BattleServiceTest(unittest.TestCase):
    def test_a_single_duel_opens_the_next_duel_and_is_refused_while_one_runs(self):
        service = bs.BattleService(clock=lambda: 0)
        self.assertEqual(service.handle("1001", "battle.battleHandler.getDuel", {}), {})
        self.assertEqual(service.handle("1001", "main.battleHandler.createSingleDuel", {}), {})
        self.assertIn("duel", service.handle("1001", "battle.battleHandler.getDuel", {}))
        refused = service.handle("1001", "main.battleHandler.createSingleDuel", {})
        self.assertEqual(refused["errcode"], 1)
        self.assertTrue(refused["errmsg"])
        self.assertEqual(service.handle("1001", "battle.battleHandler.getDuel", {}), {}, "one duel per request")

    def test_a_friend_request_is_taken_once_per_target(self):
        service = bs.BattleService(clock=lambda: 0)
        ask = "main.friendHandler.requestBeFriend"
        self.assertEqual(service.handle("1001", ask, {"targetId": "3001"}), {"status": 200})
        again = service.handle("1001", ask, {"targetId": "3001"})
        self.assertEqual(again["status"], 500)
        self.assertTrue(again["err_msg"])
        self.assertEqual(service.handle("1001", ask, {"targetId": "3002"}), {"status": 200})
        self.assertEqual(service.handle("1002", ask, {"targetId": "3001"}), {"status": 200})

    def test_reward_hooks_add_to_the_end_reward_before_the_end_hooks_run(self):
        service = bs.BattleService(clock=lambda: 0)
        seen = []
        service.reward_hooks.append(lambda uid, win: seen.append(("reward", uid, win)) or {"drawCard": 1})
        service.end_hooks.append(lambda uid, win: seen.append(("end", uid, win)) or [])
        service.handle("1001", "main.battleHandler.createSingleDuel", {})
        service.handle("1001", "battle.battleHandler.getDuel", {})
        service.handle("1001", "battle.battleHandler.readyDuel", {})
        ends = []
        for _ in range(bs.ROUNDS):
            pushes = service.handle("1001", "battle.battleHandler.chooseCardFight", {"cardIndex": 0, "soldierNum": 1})
            ends += [p["body"]["duelEnd"] for p in pushes["__push"] if p["body"].get("subroute") == "onDuelEnd"]
        self.assertEqual(ends, [{"win": True, "reward": {"coin": 100, "drawCard": 1}}])
        self.assertEqual(seen, [("reward", "1001", True), ("end", "1001", True)])


if __name__ == "__main__":
    unittest.main()
