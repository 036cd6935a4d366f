"""The seeded players of the world against the tables their screens and battles read: every level they
hold is a row of the level table, the player the hall picks as a stand-in has a full duel deck, every
seeded player keeps a default deck of its own cards that the deck save takes at its level, and every
player README.md offers to `scripts/run.sh --player` plays a computed battle (operations in every round)."""

import json
import os
import random
import re
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(TOP, "testserver"))

import battle_service as bs  # noqa: E402
import hall_service as hs  # noqa: E402
import player_store as ps  # noqa: E402
import card_service as cs  # noqa: E402

sys.path.insert(0, HERE)
from test_world_restarts import B, Client  # noqa: E402
from test_world_store import Server  # noqa: E402

# The seeded players whose default deck is short on purpose: the deck, upgrade and awakening guides
# have the player fill it.
SHORT_ON_PURPOSE = {"2003", "2437", "2432", "2511", "2512", "2513", "2514", "2701"}


def readme_players():
    """The seeded players README.md names for `scripts/run.sh --player NAME`."""
    with open(os.path.join(TOP, "README.md"), encoding="utf-8") as f:
        text = f.read()
    start = text.index("`scripts/run.sh --player NAME`")
    return re.findall(r'"([^"]+)"', text[start:text.index("(testserver/README.md", start)])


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

    def test_every_seeded_player_keeps_a_default_deck_of_four_of_its_own_cards_that_fits_its_level(self):
        for uid, record in sorted(self.players.items()):
            if uid in SHORT_ON_PURPOSE:
                continue
            with self.subTest(uid=uid, device=record["keys"][0]):
                decks = [d for d in record.get("decks") or [] if d.get("isdefault")]
                self.assertEqual(len(decks), 1, "one default deck")
                content = decks[0]["deckcontent"]
                content = json.loads(content) if isinstance(content, str) else content
                owned = {c["cardorderid"] for c in record["cards"]}
                self.assertTrue(set(content) <= owned, "of its own cards")
                # The deck save's own check: owned, one card a type, the levels within the level's cost.
                saved = cs.CardService.set_deck(json.loads(json.dumps(record)), {"deckid": decks[0]["deckid"],
                                                                                  "deckcontent": content})
                self.assertEqual(saved["status"], "ok", saved.get("reason"))
                self.assertEqual(len(bs._deck_cards(record)), bs.rules.DUEL_CARDS)


class ReadmePlayersBattleTest(unittest.TestCase):
    """Each player README.md offers plays the battle a person would start: the story stage it reached
    (the last of its progress) when the story takes it, else the hall's free battle against a stand-in."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.server = Server(os.path.join(self.dir.name, "world.db"), extra=("--battle-seed", "11"))
        self.addCleanup(self.server.stop)

    def start_battle(self, client):
        rows = client.request("main.storyHandler.getProgress").get("progress") or []
        if rows:
            last = rows[-1]
            reply = client.request("main.storyHandler.challenge", {"chapterId": last["mapStageId"],
                                                                   "levelId": last["stageLevelId"], "hardType": 1})
            if reply.get("errcode") == 0:
                return "story %d-%d" % (last["mapStageId"], last["stageLevelId"])
        self.assertEqual(client.request("hall.hallHandler.joinFreeBattle").get("errcode"), 0)
        self.assertIsNotNone(client.session.wait_push("onOpponentFound", timeout=10), "no opponent found")
        return "free"

    def test_every_readme_player_plays_a_battle_whose_rounds_carry_operations(self):
        names = readme_players()
        self.assertIn("tour", names)
        for name in names:
            with self.subTest(player=name):
                client = Client(self.server, name, self.addCleanup)
                battle = self.start_battle(client)
                duel = client.request(B + "getDuel")["duel"]
                self.assertEqual(duel["player1"]["uid"], client.uid, battle)
                client.request(B + "readyDuel")
                client.commands_until("onRoundStart")
                rounds = []
                for number in range(1, 9):
                    client.request(B + "readyRound")
                    left = duel["player1"]["remainSoldierNum"]
                    client.request(B + "chooseCardFight", {"cardIndex": number - 1, "soldierNum": max(1, left // 4)})
                    seen = client.commands_until("onRoundStart", "onDuelEnd")
                    rounds += [c["round"] for c in seen if c["subroute"] == "onRoundEnd"]
                    if seen[-1]["subroute"] == "onDuelEnd":
                        break
                self.assertTrue(rounds, battle)
                self.assertEqual([r["roundNum"] for r in rounds if not r.get("operations")], [],
                                 "%s: rounds without operations" % battle)


class WonBattlesTest(unittest.TestCase):
    """The seeded players whose process runs go on from a won battle win it whatever the duel's seed and,
    where the run's client entrusts its turns to its own picks, whatever card and share of soldiers it
    picks: story-mid's stage 1-9 and story-ch3's stage 3-17 (StoryRunTest), friends-main's friendly fight
    against friend-bot (FriendsRunTest), co-op's help fight (EventsRunTest), and, played out by the
    time-out's default once skipped, side-modes' sixth floor of chapter 3's tower (SideModesRunTest) and
    event-owner's event fight (EventsRunTest)."""

    SEEDS = range(40)

    def setUp(self):
        self.store = ps.PlayerStore()

    def play(self, uid, arm, entrusted, seed):
        """The duel arm(battle) makes for uid, under that duel seed, to its end: the client's entrusted picks
        (a random unused card, an even share of the soldiers give or take one, all of them in the last
        round) or, for a battle the player may skip, autoBattle. Answers the end's win."""
        live = self.store.get_player(uid)
        kept = json.loads(json.dumps(live))
        battle = bs.BattleService(clock=lambda: 1000, players=self.store, seed=seed, log=lambda line: None)
        arm(battle)
        battle.handle(uid, "battle.battleHandler.getDuel", {})
        pushes = battle.handle(uid, "battle.battleHandler.readyDuel", {})["__push"]
        picks = random.Random(seed)
        if not entrusted:
            pushes += battle.handle(uid, "battle.battleHandler.autoBattle", {}).get("__push", [])
        for round_num in range(1, 5):
            duel = battle.duels[uid]
            if duel.over:
                break
            me = duel.sides["player1"]
            unused = [i for i, c in enumerate(me["cardList"]) if not c["used"]]
            left, rounds_left = me["remainSoldierNum"], 4 - round_num + 1
            share = left if round_num == 4 else max(0, min(left, int(left / rounds_left + picks.uniform(-1, 1) + 0.5)))
            pushes += battle.handle(uid, "battle.battleHandler.chooseCardFight",
                                    {"cardIndex": picks.choice(unused), "soldierNum": share})["__push"]
        live.clear()
        live.update(kept)
        end = next(p["body"] for p in pushes if p["body"].get("subroute") == "onDuelEnd")
        return end["duelEnd"]["win"]

    def test_the_battles_the_process_runs_go_on_from_are_won_whatever_the_seed(self):
        import special_event_service
        cases = [
            ("story-mid, stage 1-9", "2433", True, lambda b: b.arm("2433", bs.STORY, stage=(1, 9, 1))),
            ("story-ch3, stage 3-17", "2435", True, lambda b: b.arm("2435", bs.STORY, stage=(3, 17, 1))),
            ("friends-main against friend-bot", "2601", True,
             lambda b: b.arm("2601", bs.FRIEND, {"uid": "2602", "nickname": "friend-bot", "level": 14})),
            ("side-modes, tower 3 floor 6", "2781", False,
             lambda b: b.arm("2781", bs.TOWER, computer=dict(bs.rules.tower_opponent(3, 6), chapter=3))),
            ("event-owner, an event fight", "2841", False,
             lambda b: b.arm("2841", special_event_service.EVENT_BATTLE)),
            ("co-op, a help fight", "2844", True, lambda b: b.arm("2844", special_event_service.EVENT_BATTLE)),
        ]
        for name, uid, entrusted, arm in cases:
            with self.subTest(name):
                lost = [seed for seed in self.SEEDS if not self.play(uid, arm, entrusted, seed)]
                self.assertEqual(lost, [], "the seeds it loses under")


if __name__ == "__main__":
    unittest.main()
