"""The test server's world boss routes."""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "testserver"))

import boss_service as bs  # noqa: E402

B = "main.bossHandler."


class Players:
    def __init__(self):
        self.players = {}

    def get_player(self, uid):
        return self.players.setdefault(str(uid), {})


class Battle:
    def __init__(self):
        self.end_hooks = []
        self.armed = {}
        self.computers = {}

    def arm(self, uid, battle_type, opponent=None, computer=None):
        self.armed[str(uid)] = battle_type
        self.computers[str(uid)] = computer


class Conn:
    def __init__(self, uid):
        self.uid = uid
        self.pushes = []

    def push(self, route, body):
        self.pushes.append((route, body))


class Session:
    def __init__(self, conns):
        self.conns = conns

    def open_connections(self):
        return list(self.conns)


class BossTest(unittest.TestCase):
    def setUp(self):
        self.now = 1_700_000_000_000
        self.players = Players()
        self.battle = Battle()
        self.conns = [Conn("2871"), Conn("2872")]
        self.service = bs.BossService(self.players, battle=self.battle, clock=lambda: self.now,
                                      session_state=Session(self.conns))
        self.players.get_player("2871").update({"nickname": "co-op", "diamond": 100})

    def call(self, route, uid="2871"):
        return self.service.handle(uid, B + route, {})

    def test_progress_fight_damage_and_cool_down(self):
        p = self.call("getBossProgress")
        self.assertEqual((p[0], p[1], p[2][1], p[3], p[4], p[5], p[6], p[7]),
                         (bs.BOSS_HP, [], -1, bs.BOSS_SECONDS, bs.RESET_PRICE, 0, None, None))
        fight = self.call("bossFight")
        self.assertEqual(fight, [bs.iso(self.now + 60000), bs.iso(self.now)])
        self.assertEqual(self.battle.armed["2871"], 11)
        self.assertIn("msg", self.call("bossFight"))
        self.battle.end_hooks[0]("2871", True)
        for c in self.conns:
            self.assertEqual(c.pushes[0][0], "onBossRankMessage")
            self.assertEqual(c.pushes[0][1]["rank"]["bossHP"], bs.BOSS_HP - bs.FIGHT_DAMAGE)
        p = self.call("getBossProgress")
        self.assertEqual((p[1][0]["nickname"], p[5], p[6], p[2][1]), ("co-op", bs.FIGHT_DAMAGE, 0, bs.iso(self.now + 60000)))
        self.assertEqual(self.call("getMyRank"), {"score": bs.FIGHT_DAMAGE, "rank": 0})
        self.now += 60000
        self.assertIsInstance(self.call("bossFight"), list)

    def test_reset_charges_or_refuses(self):
        self.call("bossFight")
        self.assertEqual(self.call("bossCDResetRequest"), {"cost": bs.RESET_PRICE})
        self.assertEqual(self.call("bossCDReset"), {})
        self.assertEqual(self.players.get_player("2871")["diamond"], 100 - bs.RESET_PRICE)
        self.assertIsInstance(self.call("bossFight"), list)
        self.players.get_player("2871")["diamond"] = 5
        self.assertEqual(self.call("bossCDReset")["errcode"], 2002)

    def test_rank_unknown_twice_then_the_value(self):
        self.players.get_player("2871")["bossScenario"] = "rank-unknown"
        self.assertEqual([self.call("getMyRank")["rank"] for _ in range(3)], [-1, -1, -1])
        self.call("bossFight")
        self.battle.end_hooks[0]("2871", True)
        self.players.get_player("2871")["bossUnknownLeft"] = 2
        self.assertEqual([self.call("getMyRank")["rank"] for _ in range(3)], [-1, -1, 0])

    def test_seeded_damage_ranks_its_players_once(self):
        self.players.get_player("2846").update({"uid": "2846", "nickname": "b", "headpic": "h.png", "bossDamage": 3000})
        self.players.get_player("2847").update({"uid": "2847", "bossDamage": "9"})  # not a number: ignored
        p = self.call("getBossProgress")
        self.assertEqual((p[0], [(r["uid"], r["score"], r["headpic"]) for r in p[1]]),
                         (bs.BOSS_HP - 3000, [(2846, 3000, "h.png")]))
        self.assertEqual(self.call("getBossProgress")[0], bs.BOSS_HP - 3000)

    def test_other_routes_are_not_answered(self):
        self.assertIsNone(self.service.handle("2871", "main.towerHandler.hasAward", {}))


if __name__ == "__main__":
    unittest.main()
