"""The test server's hall: the three queues, the outcomes of a join and the free-battle counts."""

import json
import os
import sys
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "testserver"))

import battle_service as bs  # noqa: E402
import hall_service as hs  # noqa: E402
from guide_service import MemoryPlayers  # noqa: E402


class Conn:
    def __init__(self, uid):
        self.uid, self.pushes = uid, []

    def push(self, route, body):
        self.pushes.append(route)


class Session:
    def __init__(self, conns):
        self.conns = conns

    def open_connections(self):
        return self.conns


class HallServiceTest(unittest.TestCase):
    def setUp(self):
        self.players = MemoryPlayers()
        self.battle = bs.BattleService(clock=lambda: 0)
        self.conn = Conn("7")
        self.hall = hs.HallService(self.players, battle=self.battle, session_state=Session([self.conn]))

    def set_outcome(self, outcome, errmsg=None):
        raw = json.dumps({"uid": "7", "outcome": outcome, "errmsg": errmsg}).encode()
        self.assertEqual(self.hall.control("POST", urllib.parse.urlparse("/__hall"), raw)[0], 200)

    def queues(self):
        return self.hall.control("GET", urllib.parse.urlparse("/__hall"), b"")[1]["queues"]

    def test_each_outcome_of_a_join(self):
        found = self.hall.handle("7", "hall.hallHandler.joinLadderBattle", {})
        opponent = found["__push"][0]
        self.assertEqual({k: opponent[k] for k in ("route", "body", "delay")},
                         {"route": "onOpponentFound", "body": {}, "delay": 1500})
        # The duel comes with the opponent: a getDuel while the player waits finds none.
        self.assertEqual(self.battle.handle("7", "battle.battleHandler.getDuel", {}), {})
        opponent["__before"]()
        self.assertIn("duel", self.battle.handle("7", "battle.battleHandler.getDuel", {}), "the battle is armed")
        self.set_outcome("found-before")
        early = self.hall.handle("7", "hall.hallHandler.joinArenaBattle", {})
        self.assertEqual(self.conn.pushes, ["onOpponentFound"])
        self.assertEqual((early["errcode"], early["__delay"], early["__push"]), (0, 300, []))
        self.set_outcome("timeout")
        late = self.hall.handle("7", "hall.hallHandler.joinLadderBattle", {})
        self.assertEqual(late["__push"], [{"route": "onHallTimeout", "body": {}, "delay": 2000}])
        self.set_outcome("never")
        self.assertEqual(self.hall.handle("7", "hall.hallHandler.joinArenaBattle", {}), {"errcode": 0})
        self.assertEqual(self.queues(), {"7": 3})
        self.assertEqual(self.hall.handle("7", "hall.hallHandler.leaveArenaBattle", {}), {"errcode": 0})
        self.assertEqual(self.queues(), {})
        self.set_outcome("refused", "忙")
        self.assertEqual(self.hall.handle("7", "hall.hallHandler.joinFreeBattle", {}), {"errcode": 500, "errmsg": "忙"})
        bad = self.hall.control("POST", urllib.parse.urlparse("/__hall"), b'{"uid": "7", "outcome": "x"}')
        self.assertEqual(bad[0], 400)

    def test_a_free_match_counts_and_pushes_the_new_counts(self):
        self.players.get_player("7")["free"] = {"num": 3, "total": 5}
        self.assertEqual(self.hall.handle("7", hs.FREE_TIMES, {}), {"errcode": 0, "num": 3, "total": 5})
        reply = self.hall.handle("7", "hall.hallHandler.joinFreeBattle", {})
        self.assertEqual([p["route"] for p in reply["__push"]], ["onOpponentFound", "hall.freeIntroChange"])
        self.assertEqual(reply["__push"][1]["body"], {"times": {"num": 4, "total": 5}})
        self.assertEqual(self.hall.handle("8", hs.FREE_TIMES, {}), {"errcode": 0, "num": 0, "total": 5})

    def test_ladder_board_record_and_score_rewards(self):
        self.players.get_player("7")["ladder"] = {"score": 200, "rank": 3}
        top = self.hall.handle("7", "main.ladderHandler.getTopPlayers", {"num": 3})
        self.assertEqual([r["rank"] for r in top], [1, 2, 3])
        self.assertEqual(top[2]["uid"], "7")
        self.assertEqual(len(self.hall.handle("7", "main.ladderHandler.getTopPlayers", {})), 20)
        self.assertEqual(len(self.hall.handle("7", "main.ladderHandler.getTopPlayers", {"num": 100})), 100)
        self.assertEqual(self.hall.handle("7", "main.ladderHandler.getMyScore", {})["score"], 200)
        near = self.hall.handle("7", "main.ladderHandler.getMyNeighbours", {})
        self.assertIn("7", [r["uid"] for r in near])
        self.assertEqual(self.hall.handle("8", "main.ladderHandler.getMyNeighbours", {})["errcode"], 1)
        season = self.hall.handle("7", "main.ladderHandler.getSeasonRewards", {})
        self.assertEqual([e["rank"] for e in season], [2, 1, 3, 10, 9, 4, 5, 6])
        self.assertNotIn("dayText", self.hall.handle("7", "main.ladderHandler.getDenyGroup", {}))
        rewards = self.hall.handle("7", "main.ladderHandler.getUserScoreReward", {})["rewardList"]
        self.assertEqual([e["score"] for e in rewards], [100, 300, 600, 1000])
        claim = "main.ladderHandler.acceptUserScoreReward"
        self.assertEqual(self.hall.handle("7", claim, {"rewardid": 2})["errcode"], 1, "not reached")
        first = self.hall.handle("7", claim, {"rewardid": 1})
        self.assertEqual(first["rewardList"][0]["accepted"], 1)
        self.assertEqual(first["rewardPopInfo"], [{"name": "coin", "value": 100}])
        self.assertEqual(self.hall.handle("7", claim, {"rewardid": 1})["errcode"], 1, "claimed once")
        found = self.hall.handle("7", "hall.hallHandler.joinLadderBattle", {})
        intro = {k: v for k, v in found["__push"][1].items() if k != "__before"}
        self.assertEqual(intro, {"route": "hall.ladderIntroChange", "body": {"score": 220, "rank": 3}, "delay": 2500})

    def test_an_arena_run_buy_abort_and_claims(self):
        player = self.players.get_player("7")
        player.update({"coin": 600, "diamond": 5})
        q = "main.arenaHandler.queryUserState"
        self.assertEqual(self.hall.handle("7", q, {})["info"]["state"], 0)
        self.assertEqual(self.hall.handle("7", "main.arenaHandler.buyElite", {})["errcode"], 2002)
        bought = self.hall.handle("7", "main.arenaHandler.buyMortal", {})
        self.assertEqual((bought["status"], bought["__push"][0]["route"]), (200, "onArenaUserDataChanged"))
        self.assertEqual((player["coin"], self.hall.handle("7", q, {})["info"]["state"]), (100, -3))
        self.assertEqual(self.hall.handle("7", "main.arenaHandler.buyMortal", {})["errcode"], 1)
        self.assertEqual(self.hall.handle("7", "main.arenaHandler.abort", {})["state"], 0)
        raw = json.dumps({"uid": "7", "state": -1, "monthwin": 12}).encode()
        self.assertEqual(self.hall.control("POST", urllib.parse.urlparse("/__arena"), raw)[0], 200)
        self.assertIn("onArenaUserDataChanged", self.conn.pushes)
        claim = "main.arenaHandler.acceptUserScoreReward"
        self.assertEqual(self.hall.handle("7", claim, {"rewardid": 2})["errcode"], 0)
        self.assertEqual(self.hall.handle("7", claim, {"rewardid": 2})["errcode"], 1)
        self.assertEqual(self.hall.handle("7", claim, {"rewardid": 3})["errcode"], 1)

    def test_seeded_players(self):
        players = hs.seed_pvp_players()
        self.assertEqual(players["2441"]["keys"], ["mobile:pvp-veteran"])
        self.assertEqual(players["2442"]["level"], 5)
        self.assertEqual(players["2442"]["guides"]["guide_free_fight"], 1, "the free battle open below its level")


if __name__ == "__main__":
    unittest.main()
