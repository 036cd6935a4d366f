"""The test server's battle side: the single duel and the friend request it answers beside the duel."""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "testserver"))

import battle_rules as rules  # noqa: E402
import battle_service as bs  # noqa: E402
import guide_service as gs  # noqa: E402


class BattleServiceTest(unittest.TestCase):
    def test_a_single_duel_opens_the_next_duel_and_is_refused_while_one_runs(self):
        service = bs.BattleService(clock=lambda: 0)
        self.assertEqual(service.handle("1001", "battle.battleHandler.getDuel", {}), {})
        self.assertEqual(service.handle("1001", "main.battleHandler.createSingleDuel", {}), {})
        made = service.handle("1001", "battle.battleHandler.getDuel", {})["duel"]
        refused = service.handle("1001", "main.battleHandler.createSingleDuel", {})
        self.assertEqual(refused["errcode"], 1)
        self.assertTrue(refused["errmsg"])
        # One duel per request: asked again while it runs (a restarted client), the same duel, not a new one.
        again = service.handle("1001", "battle.battleHandler.getDuel", {})["duel"]
        self.assertEqual((again["duelid"], again["myPlayerName"]), (made["duelid"], "player1"))
        service.handle("1001", "battle.battleHandler.escapeDuel", {})
        self.assertEqual(service.handle("1001", "battle.battleHandler.getDuel", {}), {}, "none once it ended")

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

    def test_a_skipped_battle_ends_at_once_and_other_types_are_not_skipped(self):
        # A player with a deck (a computed duel) against a tower floor's computer side; the skip is asked
        # in the first round, before any choice.
        for battle_type, skipped in ((bs.TOWER, True), (bs.WORLD_BOSS, True), (2, False), (bs.STORY, False)):
            players = gs.MemoryPlayers()
            players.players["2901"] = bs.seed_battle_players()["2901"]
            service = bs.BattleService(clock=lambda: 0, players=players, seed=7, log=lambda line: None)
            ended = []
            service.end_hooks.append(lambda uid, win: ended.append((uid, win)) or [])
            service.arm("2901", battle_type, computer=dict(rules.tower_opponent(1, 1), chapter=1))
            service.handle("2901", "battle.battleHandler.getDuel", {})
            service.handle("2901", "battle.battleHandler.readyDuel", {})
            reply = service.handle("2901", "battle.battleHandler.autoBattle", {})
            subroutes = [p["body"].get("subroute") for p in reply.get("__push", []) if p["route"] == bs.PUSH]
            if not skipped:
                self.assertEqual(subroutes, [], battle_type)
                self.assertEqual(ended, [], battle_type)
                continue
            # The player's record marked as skipping, then the end: no round of the rest is played out.
            self.assertEqual(subroutes, ["onBroadcastDuel", "onDuelEnd"], battle_type)
            pushes = reply["__push"]
            self.assertIs(pushes[0]["body"]["duel"]["player1"]["jumpBattle"], True)
            self.assertIs(pushes[0]["body"]["duel"]["autoBattle"], True)
            end = pushes[1]["body"]
            self.assertGreater(end["duel"]["currentRound"], 0)
            self.assertEqual(len(ended), 1, battle_type)
            self.assertEqual(end["duelEnd"]["win"], ended[0][1])
            # The battle is credited as played to its end, and a late choice is refused.
            self.assertEqual(len(players.players["2901"]["battles"]), 1)
            late = service.handle("2901", "battle.battleHandler.chooseCardFight", {"cardIndex": 0, "soldierNum": 1})
            self.assertEqual(late["errcode"], 2)


if __name__ == "__main__":
    unittest.main()
