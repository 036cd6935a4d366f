"""The hall's pairing: two players waiting in one mode's queue meet each other in one duel of two; a
player nobody joins within the wait meets a stand-in player of the world with a deck; a leave within the
wait takes everything back. Time is a fake clock: the session's delayed pushes run when it is moved on."""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "testserver"))

import battle_service as bs  # noqa: E402
import hall_service as hs  # noqa: E402
from guide_service import MemoryPlayers  # noqa: E402

JOIN = {1: "hall.hallHandler.joinFreeBattle", 2: "hall.hallHandler.joinLadderBattle",
        3: "hall.hallHandler.joinArenaBattle"}
LEAVE_FREE = "hall.hallHandler.leaveFreeBattle"


class Conn:
    def __init__(self, uid, world):
        self.uid, self.world = uid, world

    def push(self, route, body):
        self.world.received.append((self.world.now, self.uid, route, body))


class World:
    """The open connections and the session's timers on a fake clock: a reply's pushes run at their delay
    (their "__before" first, dropped when it answers False), as the session side runs them."""

    def __init__(self, players, uids):
        self.now = 0
        self.received = []  # (time, uid, route, body)
        self.timers = []  # (due, order, uid, push)
        self.conns = [Conn(u, self) for u in uids]
        self.battle = bs.BattleService(clock=lambda: self.now, players=players, seed=5, log=lambda line: None)
        self.battle.session_state = self
        self.hall = hs.HallService(players, battle=self.battle, session_state=self)

    def open_connections(self):
        return self.conns

    def ask(self, service, uid, route, body=None):
        reply = service.handle(uid, route, body or {})
        for push in (reply or {}).pop("__push", []):
            self.timers.append((self.now + push.get("delay", 0), len(self.timers), uid, push))
        return reply

    def advance(self, ms):
        end = self.now + ms
        while True:
            due = sorted(t for t in self.timers if t[0] <= end)
            if not due:
                break
            first = due[0]
            self.timers.remove(first)
            self.now = first[0]
            push = first[3]
            if callable(push.get("__before")) and push["__before"]() is False:
                continue
            self.received.append((self.now, first[2], push["route"], push.get("body")))
        self.now = end

    def routes(self, uid):
        return [r for _, u, r, _ in self.received if u == uid]


def player(uid, nickname, level, cards=None, headpic=""):
    record = {"uid": uid, "role": {"nickname": nickname, "gender": 0}, "level": level, "headpic": headpic}
    if cards:
        base = 100 * int(uid)
        record["cards"] = [{"cardorderid": base + i, "cardid": c, "level": 1} for i, c in enumerate(cards)]
        record["decks"] = [{"deckid": 1, "isdefault": 1, "deckcontent": [base + i for i in range(len(cards))]}]
    return record


EAST = [10011, 10021, 10031, 10041]
WEST = [10052, 10062, 10072, 10082]


class HallPairingTest(unittest.TestCase):
    def setUp(self):
        self.players = MemoryPlayers()
        for record in (player("31", "东岭", 10, EAST, "head/31.png"), player("32", "西川", 10, WEST, "head/32.png"),
                       player("33", "南浦", 12, WEST, "head/33.png"), player("34", "北原", 10),
                       player("35", "远客", 30, EAST, "head/35.png"),
                       # Level 10 and the lowest uid, but a deck of three: a duel has four cards a side.
                       player("30", "缺牌", 10, EAST[:3], "head/30.png")):
            self.players.players[record["uid"]] = record
        self.world = World(self.players, ["30", "31", "32", "33", "34", "35"])

    def duel(self, uid):
        return self.world.ask(self.world.battle, uid, "battle.battleHandler.getDuel").get("duel")

    def test_two_players_waiting_in_one_queue_meet_in_one_duel_of_the_modes_type(self):
        for mode, battle_type in ((1, 2), (2, 3), (3, 8)):
            with self.subTest(mode=mode):
                self.setUp()
                w = self.world
                self.assertEqual(w.ask(w.hall, "31", JOIN[mode])["errcode"], 0)
                w.advance(400)
                self.assertEqual(w.routes("31"), [], "still waiting")
                self.assertEqual(w.ask(w.hall, "32", JOIN[mode])["errcode"], 0)
                # The waiting player's opponent at once, the joining one's 300 ms after its reply.
                self.assertEqual(w.routes("31"), ["onOpponentFound"])
                self.assertEqual(w.routes("32"), [])
                w.advance(300)
                self.assertEqual(w.routes("32"), ["onOpponentFound"])
                w.advance(5000)
                # Each finds its opponent once (the first wait's own timer dropped); nobody waits.
                self.assertEqual([r for r in w.routes("31") if r == "onOpponentFound"], ["onOpponentFound"])
                self.assertEqual([r for r in w.routes("32") if r == "onOpponentFound"], ["onOpponentFound"])
                self.assertEqual(w.hall.queues, {})
                self.assertEqual(w.hall.matches, {"31": "32", "32": "31"})
                # One duel for both: the first getDuel makes it, each sees its own side.
                mine, theirs = self.duel("32"), self.duel("31")
                self.assertEqual(w.battle.made, 1)
                self.assertEqual(mine["duelid"], theirs["duelid"])
                self.assertEqual((mine["myPlayerName"], theirs["myPlayerName"]), ("player1", "player2"))
                self.assertEqual(mine["battleType"], battle_type)
                self.assertEqual((mine["player1"]["nickname"], mine["player2"]["nickname"]), ("西川", "东岭"))
                self.assertEqual([c["cardid"] for c in mine["player2"]["cardList"]], EAST)
                self.assertEqual([c["cardid"] for c in mine["player1"]["cardList"]], WEST)

    def test_the_duel_of_a_match_is_computed_once_and_pushed_to_both(self):
        w = self.world
        w.ask(w.hall, "31", JOIN[2])
        w.ask(w.hall, "32", JOIN[2])
        w.advance(3000)
        self.duel("31"), self.duel("32")
        w.received.clear()
        for uid in ("31", "32"):
            w.ask(w.battle, uid, "battle.battleHandler.readyDuel")
        w.advance(0)
        for _ in range(8):
            for uid, side in (("31", "player1"), ("32", "player2")):
                w.ask(w.battle, uid, "battle.battleHandler.chooseCardFight", {"cardIndex": 0, "soldierNum": 1})
            w.advance(0)
            w.ask(w.battle, "32", "battle.battleHandler.chooseCardFight", {"cardIndex": 1, "soldierNum": 1})
            w.ask(w.battle, "31", "battle.battleHandler.chooseCardFight", {"cardIndex": 1, "soldierNum": 1})
            w.advance(0)
        commands = {uid: [b for _, u, r, b in w.received if u == uid and r == bs.PUSH] for uid in ("31", "32")}
        ends = {uid: [c for c in commands[uid] if c["subroute"] == "onDuelEnd"] for uid in commands}
        self.assertEqual([len(ends["31"]), len(ends["32"])], [1, 1])
        # The same rounds' operations reach both; one wins and the other loses, each told its own.
        rounds = {uid: [c["round"]["operations"] for c in commands[uid] if c["subroute"] == "onRoundEnd"]
                  for uid in commands}
        self.assertEqual(rounds["31"], rounds["32"])
        self.assertTrue(rounds["31"])
        first, second = ends["31"][0]["duelEnd"], ends["32"][0]["duelEnd"]
        self.assertEqual(first["winner"], second["winner"])
        if first["winner"]:
            self.assertNotEqual(first["win"], second["win"])
        # The ladder's score of each: its own end.
        winner = "31" if first["win"] else "32"
        loser = "32" if winner == "31" else "31"
        self.assertEqual(self.players.get_player(winner)["battles"][-1]["reward"]["ladderScore"], bs.WIN_LADDER)
        self.assertEqual(self.players.get_player(loser)["battles"][-1]["reward"]["ladderScore"], bs.LOSE_LADDER)
        # Each one's battle history names the other as its opponent.
        self.assertEqual({uid: self.players.get_player(uid)["battles"][-1]["opponent"] for uid in ("31", "32")},
                         {"31": "32", "32": "31"})

    def test_either_side_asking_again_mid_duel_finds_its_own_side_of_the_running_duel(self):
        w = self.world
        w.ask(w.hall, "31", JOIN[1])
        w.ask(w.hall, "32", JOIN[1])
        w.advance(3000)
        made = {"31": self.duel("31"), "32": self.duel("32")}
        for uid in ("31", "32"):
            w.ask(w.battle, uid, "battle.battleHandler.readyDuel")
        w.advance(0)
        # Each side's client restarts (in either order) and asks for its duel, then reloads it.
        for uid in ("31", "32", "32", "31"):
            with self.subTest(uid=uid):
                again = self.duel(uid)
                self.assertEqual((again["duelid"], again["myPlayerName"]),
                                 (made[uid]["duelid"], made[uid]["myPlayerName"]))
                reload = w.ask(w.battle, uid, "battle.battleHandler.reloadDuel")
                self.assertEqual((reload["errcode"], reload["duel"]["duelid"]), (0, made[uid]["duelid"]))
                self.assertEqual(reload["round"]["myPlayerName"], made[uid]["myPlayerName"])
        self.assertEqual(w.battle.made, 1)

    def test_nobody_else_waiting_brings_a_stand_in_player_of_the_world_with_its_deck(self):
        w = self.world
        w.ask(w.hall, "31", JOIN[1])
        w.advance(1499)
        self.assertEqual(w.routes("31"), [])
        self.assertIsNone(self.duel("31"), "no duel while waiting")
        w.advance(1)
        self.assertEqual(w.routes("31"), ["onOpponentFound"])
        # The nearest level among the players with a deck of four: 西川 (10) before 南浦 (12) and 远客 (30);
        # 北原 has no deck, 缺牌 three cards; the player itself is none.
        self.assertEqual(w.hall.matches, {"31": "32"})
        duel = self.duel("31")
        them = duel["player2"]
        self.assertEqual((them["uid"], them["nickname"], them["level"], them["headpic"]), ("32", "西川", 10, "head/32.png"))
        self.assertEqual([c["cardid"] for c in them["cardList"]], WEST)
        self.assertEqual(duel["battleType"], 2)
        # A stand-in is no person of the duel: the stand-in's own getDuel finds nothing of it.
        self.assertIsNone(self.duel("32"))

    def test_a_player_waiting_is_no_stand_in_and_other_modes_do_not_meet(self):
        w = self.world
        w.ask(w.hall, "31", JOIN[1])
        w.ask(w.hall, "32", JOIN[2])
        w.advance(1500)
        # Each met a stand-in; 32 was waiting when 31's wait ended, so 31 met 南浦 (level 12).
        self.assertEqual(w.hall.matches["31"], "33")
        self.assertEqual(w.hall.matches["32"], "31")
        self.assertEqual(self.duel("31")["battleType"], 2)

    def test_a_leave_within_the_wait_sends_nothing_and_takes_the_count_back(self):
        w = self.world
        self.players.get_player("31")["free"] = {"num": 2, "total": 5}
        reply = w.ask(w.hall, "31", JOIN[1])
        self.assertEqual(reply["errcode"], 0)
        self.assertEqual(self.players.get_player("31")["free"]["num"], 3)
        w.advance(1000)
        self.assertEqual(w.ask(w.hall, "31", LEAVE_FREE), {"errcode": 0})
        self.assertEqual(self.players.get_player("31")["free"]["num"], 2)
        w.advance(10000)
        self.assertEqual(w.routes("31"), [], "neither the opponent nor the count")
        self.assertIsNone(self.duel("31"))
        # Someone joining later does not meet the one who left.
        w.ask(w.hall, "32", JOIN[1])
        w.advance(1500)
        self.assertEqual(w.hall.matches["32"], "31", "the one who left is a stand-in of the world now")
        self.assertEqual(w.routes("31"), [])

    def test_a_second_join_while_waiting_starts_a_new_wait(self):
        w = self.world
        w.ask(w.hall, "31", JOIN[1])
        w.advance(1000)
        w.ask(w.hall, "31", JOIN[1])
        w.advance(1000)
        self.assertEqual(w.routes("31"), [], "the first wait's opponent dropped")
        w.advance(500)
        self.assertEqual(w.routes("31"), ["onOpponentFound"])
        self.assertEqual(self.players.get_player("31")["free"]["num"], 1, "one battle counted")
        w.advance(1000)
        self.assertEqual(w.routes("31"), ["onOpponentFound", "hall.freeIntroChange"])

    def test_a_player_the_server_finds_no_stand_in_for_waits_until_another_joins(self):
        w = self.world
        w.hall.outcomes["31"] = {"outcome": "never"}
        self.players.get_player("31")["free"] = {"num": 1, "total": 5}
        self.assertEqual(w.ask(w.hall, "31", JOIN[1]), {"errcode": 0})
        w.advance(60000)
        self.assertEqual(w.routes("31"), [])
        self.assertEqual(self.players.get_player("31")["free"]["num"], 1)
        w.ask(w.hall, "32", JOIN[1])
        # Matched when the other joins: its opponent and its count at once.
        self.assertEqual(w.routes("31"), ["onOpponentFound", "hall.freeIntroChange"])
        self.assertEqual(self.players.get_player("31")["free"]["num"], 2)
        w.advance(2000)
        self.assertEqual(w.routes("32"), ["onOpponentFound", "hall.freeIntroChange"])
        self.assertEqual(self.duel("31")["duelid"], self.duel("32")["duelid"])

    def test_without_any_deck_in_the_world_the_built_in_stand_in_plays(self):
        players = MemoryPlayers()
        players.players["41"] = player("41", "独行", 10, EAST)
        self.world = w = World(players, ["41"])
        w.ask(w.hall, "41", JOIN[1])
        w.advance(1500)
        self.assertEqual(w.hall.matches, {"41": ""})
        self.assertEqual(self.duel("41")["player2"]["nickname"], "路人")


if __name__ == "__main__":
    unittest.main()
