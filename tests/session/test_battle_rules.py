"""The test server's computed duels (testserver/battle_rules.py, battle_service.py): every kind of round
operation from some pair of sample cards, a weak deck losing to a strong stage, a seed giving the same duel
again, the end's reward credited with the battle's record."""

import json
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "testserver"))

import battle_rules as br  # noqa: E402
import battle_service as bs  # noqa: E402

# Seeds whose first draw is above the crit chance (0.844...) and below it (0.134...).
NO_CRIT, CRIT = 0, 1
FILLER = 99999  # a card id the card table lacks: no skill, no group, no element


def side(name, card, life=100, soldiers=10, others=(FILLER, FILLER, FILLER)):
    cards = [{"cardid": c, "cardorderid": 0, "used": False, "power": 0, "leadership": 0} for c in others]
    return {"name": name, "life": life, "remainSoldierNum": soldiers, "cardList": [dict(br.duel_card(card))] + cards}


def play(card1, card2, soldiers=(2, 2), seed=NO_CRIT, others1=(FILLER,) * 3, life=100):
    """One round: card1 (side player1, choosing first) against card2, both at index 0."""
    players = {"player1": side("player1", card1, life, others=others1), "player2": side("player2", card2, life)}
    for name, n in zip(("player1", "player2"), soldiers):
        players[name]["remainSoldierNum"] -= n  # spent at the choice
    duel = br.DuelRules(seed, players)
    ops, result = duel.resolve("player1", {"player1": (0, soldiers[0]), "player2": (0, soldiers[1])})
    return ops, result, players


def contains(ops, wanted):
    """Whether the operations hold wanted in that order (others may come between)."""
    i = 0
    for op in ops:
        if i < len(wanted) and op == wanted[i]:
            i += 1
    return i == len(wanted)


def trig(code, source, target, **more):
    return dict({"step": "trigger", "type": code, "source": source, "target": target}, **more)


def end(code, source):
    return {"step": "end", "type": code, "source": source}


def change(**target):
    return {"step": "resolve", "type": 1, "target": [target]}


class OperationKindsTest(unittest.TestCase):
    # (what, player1's card, player2's card, extra arguments, the operations wanted in order)
    CASES = [
        ("strength shown, power raised, element light, card broken, player struck, experience",
         10051, 10091, {}, [
             {"step": "calStrength"},
             trig(6, "card1_0", "card1_0"), change(name="card1_0", power=115, dir=1), end(6, "card1_0"),
             # water (3) over earth... 3 restricts 1: 3 x 3 soldiers x 1.2 = 10.8
             trig(39, ["card1_0"], ["card1_0"]), change(name="card1_0", strength=11, dir=1), end(39, ["card1_0"]),
             trig(37, "card1_0", "card2_0"), end(37, "card1_0"),
             trig(28, "card1_0", "player2", bigShake=False), change(name="player2", life=89, dir=0), end(28, "card1_0"),
             {"step": "resolve", "type": 4, "target": [{"name": "card1_0", "exp": 10}]}]),
        ("power cut", 10011, 10041, {}, [
            trig(7, "card1_0", "card2_0"), change(name="card2_0", power=94, dir=0), end(7, "card1_0")]),
        ("life cut", 10131, 10041, {}, [
            trig(24, "card1_0", "player2", subtarget="life"), change(name="player2", life=92, dir=0),
            end(24, "card1_0")]),
        ("soldiers cut", 10021, 10041, {}, [
            trig(34, "card1_0", "player2", subtarget="soldier"), change(name="player2", soldier=7, dir=0),
            end(34, "card1_0")]),
        ("soldiers added", 10121, 10041, {}, [
            trig(33, "card1_0", "player1", subtarget="soldier"), change(name="player1", soldier=9, dir=1),
            end(33, "card1_0")]),
        ("a lasting life loss: its mark, its bite, its end", 10101, 10041, {}, [
            trig(25, "card1_0", "player2", subtarget="life"),
            {"step": "resolve", "type": 2, "target": [{"name": "player2", "contEffectType": 2, "subtarget": "life"}]},
            end(25, "card1_0"),
            trig(24, [], "player2", subtarget="life"), change(name="player2", life=90, dir=0), end(24, []),
            {"step": "resolve", "type": 3, "target": [{"name": "player2", "contEffectType": 2}]}]),
        ("a lasting life gain", 10151, 10041, {}, [
            trig(23, "card1_0", "player1", subtarget="life"),
            {"step": "resolve", "type": 2, "target": [{"name": "player1", "contEffectType": 1, "subtarget": "life"}]},
            end(23, "card1_0"),
            trig(20, [], "player1", subtarget="life"), change(name="player1", life=103, dir=1), end(20, []),
            {"step": "resolve", "type": 3, "target": [{"name": "player1", "contEffectType": 1}]}]),
        ("a stronger card's power copied", 10031, 50111, {}, [
            trig(16, "card1_0", "card2_0", copyMove=True), change(name="card1_0", power=500, dir=1),
            end(16, "card1_0")]),
        ("nothing worth copying", 10031, 30011, {}, [trig(3, "card1_0", "card1_0"), end(3, "card1_0")]),
        ("a comrade of the group leads one better", 10041, 10091, {"others1": (10043, FILLER, FILLER)}, [
            trig(1, "card1_0", "card1_0"), change(name="card1_0", leadership=4, dir=1), end(1, "card1_0")]),
        ("a critical strike: the crit, the card broken, a big shake, twice the damage", 10041, 40071,
         {"seed": CRIT, "soldiers": (3, 1)}, [
             trig(40, "card1_0", "global"), change(name="card1_0", strength=18, dir=1),
             trig(37, "card1_0", "card2_0"), end(37, "card1_0"),
             trig(28, "card1_0", "player2", bigShake=True), change(name="player2", life=80, dir=0)]),
        ("player 2's card wins: it breaks player 1's", 30011, 10041, {}, [
            trig(37, "card2_0", "card1_0"), end(37, "card2_0"),
            trig(28, "card2_0", "player1", bigShake=False), change(name="player1", life=90, dir=0)]),
    ]

    def test_every_operation_kind_comes_from_some_pair_of_sample_cards(self):
        for what, card1, card2, extra, wanted in self.CASES:
            with self.subTest(what):
                ops, _, _ = play(card1, card2, **extra)
                self.assertTrue(contains(ops, wanted), json.dumps(ops, indent=0))

    def test_every_element_of_the_sample_cards_breaks_a_card(self):
        # Attackers of water, fire, thunder and wind against a weak card (strength 2 x 2).
        for card, element in ((10091, 1), (10041, 2), (50101, 3), (20002, 4)):
            with self.subTest(element=element):
                self.assertEqual(br.tables().row(card)["elementalid"], element)
                ops, result, _ = play(card, 30011, soldiers=(3, 1))
                self.assertEqual(result["winner"], "player1")
                self.assertTrue(contains(ops, [trig(37, "card1_0", "card2_0")]))

    def test_equal_strength_is_a_drawn_round_and_equal_life_a_drawn_duel(self):
        ops, result, players = play(10041, 10041)
        self.assertEqual(result["winner"], "")
        self.assertTrue(result["draw"])
        self.assertEqual([op for op in ops if op["step"] == "trigger" and op["type"] in (28, 37)], [])
        self.assertEqual(players["player1"]["life"], 100)
        duel = br.DuelRules(0, players)
        self.assertIsNone(duel.outcome(False))
        self.assertEqual(duel.outcome(True), "")
        players["player2"]["life"] = 0
        self.assertEqual(duel.outcome(False), "player1", "a side whose life is gone loses at once")

    def test_bad_choices_are_played_as_the_first_unused_card_and_the_soldiers_left(self):
        players = {"player1": side("player1", 10041, soldiers=3), "player2": side("player2", 10041)}
        players["player1"]["cardList"][0]["used"] = True
        duel = br.DuelRules(0, players)
        for index in (0, -1, 4, "x", None):
            self.assertEqual(duel.valid_choice("player1", index, 7), (1, 3))
        self.assertEqual(duel.valid_choice("player1", 2, "x"), (2, 0))


def starter(uid, cards=(10011, 10021, 10031, 10041)):
    owned = [{"uid": uid, "cardorderid": 500 + i, "cardid": c} for i, c in enumerate(cards)]
    return {"uid": uid, "role": {"nickname": "新人", "gender": 1}, "level": 1, "coin": 1000, "cards": owned,
            "decks": [{"deckid": 1, "isdefault": 1, "deckcontent": [500, 501, 502, 503]}]}


class Store:
    """The player store's reading and changing functions over plain records; counts the changes."""

    def __init__(self, records):
        self.records = records
        self.changes = 0

    def player(self, uid):
        rec = self.records.get(str(uid))
        return json.loads(json.dumps(rec)) if rec else None

    def get_player(self, uid):
        return self.records.setdefault(str(uid), {"uid": str(uid)})

    def change(self, uid, fn):
        self.changes += 1
        return fn(self.get_player(uid))


class ComputedDuelTest(unittest.TestCase):
    def service(self, seed=3, records=None):
        self.lines = []
        self.store = Store(records or {"9": starter("9")})
        return bs.BattleService(clock=lambda: 1000, players=self.store, seed=seed, log=self.lines.append)

    def play(self, service, stage=(1, 1, 1), uid="9"):
        """Plays an armed story duel to its end, the player choosing its first unused card and an even share
        of its soldiers; answers every push in order."""
        service.arm(uid, 2, stage=stage)
        duel = service.handle(uid, "battle.battleHandler.getDuel", {})["duel"]
        self.assertEqual(duel["battleType"], 1)
        pushes = service.handle(uid, "battle.battleHandler.readyDuel", {})["__push"]
        for round_num in range(1, 5):
            me = service.duels[uid].sides["player1"]
            index = next(i for i, c in enumerate(me["cardList"]) if not c["used"])
            share = me["remainSoldierNum"] // (5 - round_num)
            pushes += service.handle(uid, "battle.battleHandler.chooseCardFight",
                                     {"cardIndex": index, "soldierNum": share})["__push"]
            if service.duels[uid].over:
                break
        return pushes

    @staticmethod
    def end_of(pushes):
        return next(p["body"] for p in pushes if p["body"].get("subroute") == "onDuelEnd")

    def test_the_duel_is_made_from_the_decks_and_the_stage_of_the_story_table(self):
        service = self.service()
        service.arm("9", 2, stage=(1, 1, 1))
        duel = service.handle("9", "battle.battleHandler.getDuel", {})["duel"]
        me, them = duel["player1"], duel["player2"]
        self.assertEqual((me["nickname"], me["gender"], me["level"], me["life"], me["remainSoldierNum"]),
                         ("新人", 1, 1, 100, 10))
        self.assertEqual([(c["cardid"], c["cardorderid"], c["power"], c["leadership"]) for c in me["cardList"]],
                         [(10011, 500, 101, 3), (10021, 501, 102, 3), (10031, 502, 103, 3), (10041, 503, 104, 3)])
        self.assertEqual(them["headpic"], "card_head_1007.png")  # stage 1-1's row
        self.assertEqual(len(them["cardList"]), 4)
        self.assertEqual(self.lines, ["[battle] duel duel-9-1 (type 1, stage 1-1-1): seed %d" % service.duels["9"].seed])

    def test_a_weak_deck_beats_the_first_stage_and_loses_to_a_strong_one(self):
        won = self.end_of(self.play(self.service()))
        self.assertEqual((won["duelEnd"]["win"], won["duelEnd"]["star"]), (True, 1))
        # Chapter 1's income, half of level 1's 100 experience, and stage 1-1's card chest (box 3): the card
        # the stage's side led with.
        self.assertEqual(won["duelEnd"]["reward"], {"coin": 50, "exp": 50, "passed": True,
                                                    "cardid": won["duel"]["player2"]["cardList"][0]["cardid"]})
        lost = self.end_of(self.play(self.service(), stage=(1, 18, 1)))
        self.assertEqual((lost["duelEnd"]["win"], lost["duelEnd"]["winner"]), (False, "player2"))
        self.assertEqual(lost["duel"]["player1"]["life"], 0)
        self.assertEqual(lost["duelEnd"]["reward"], {"coin": 0, "exp": 0})

    def test_the_reward_and_the_battle_are_credited_in_one_change_and_pushed(self):
        service = self.service()
        pushes = self.play(service)
        self.assertEqual(self.store.changes, 1)
        record = self.store.records["9"]
        self.assertEqual((record["coin"], record["exp"]), (1050, 50))
        self.assertEqual([(b["duelid"], b["winner"], b["stage"], b["reward"]["coin"]) for b in record["battles"]],
                         [("duel-9-1", "player1", [1, 1, 1], 50)])
        routes = [p["route"] for p in pushes]
        self.assertEqual(routes[-1], "onRemoteUserAccountChanged")
        self.assertEqual(pushes[-1]["body"], {"accountInfo": {"uid": "9", "coin": 1050, "exp": 50, "level": 1}})
        self.assertEqual(pushes[-2]["body"]["subroute"], "onDuelEnd")

    def test_an_escape_loses_and_is_recorded(self):
        service = self.service()
        service.arm("9", 2, stage=(1, 1, 1))
        service.handle("9", "battle.battleHandler.getDuel", {})
        service.handle("9", "battle.battleHandler.readyDuel", {})
        pushes = service.handle("9", "battle.battleHandler.escapeDuel", {})["__push"]
        end_ = self.end_of(pushes)["duelEnd"]
        self.assertEqual((end_["win"], end_["winner"], end_["reward"]), (False, "player2", {"coin": 0, "exp": 0}))
        self.assertEqual(self.store.records["9"]["battles"][0]["winner"], "player2")
        self.assertEqual(service.handle("9", "battle.battleHandler.escapeDuel", {}), {}, "over already")

    def test_each_round_start_after_the_first_marks_the_cards_played_before_used_with_their_outcome(self):
        service = self.service()
        service.arm("9", 2, stage=(1, 1, 1))
        service.handle("9", "battle.battleHandler.getDuel", {})
        pushes = service.handle("9", "battle.battleHandler.readyDuel", {})["__push"]
        played = {"player1": [], "player2": []}  # per side: (card index, won its round)
        for index in (2, 0, 3):
            pushes += service.handle("9", "battle.battleHandler.chooseCardFight",
                                     {"cardIndex": index, "soldierNum": 1})["__push"]
        bodies = [p["body"] for p in pushes if p["route"] == bs.PUSH]
        starts = [b for b in bodies if b["subroute"] == "onRoundStart"]
        self.assertEqual([b["round"]["roundNum"] for b in starts], [1, 2, 3, 4])
        self.assertNotIn("player1", starts[0]["duel"], "round 1: the duel's own records")
        round_num = 0
        for b in bodies:
            if b["subroute"] == "onRoundStart":
                round_num = b["round"]["roundNum"]
                if round_num == 1:
                    continue
                duel = b["duel"]
                self.assertEqual(duel["currentRound"], round_num)
                for name, cards in played.items():
                    shown = duel[name]["cardList"]
                    self.assertEqual([i for i, c in enumerate(shown) if c["used"]], sorted(i for i, _ in cards),
                                     (round_num, name))
                    self.assertEqual([(i, shown[i]["win"]) for i, _ in cards], cards, (round_num, name))
                    self.assertEqual([c for c in shown if not c["used"] and "win" in c], [])
            elif b["subroute"] == "onRoundEnd":
                winner = b["round"]["result"]["winner"]
                for name in played:
                    index = b["round"][name + "Choose"]["cardIndex"]
                    played[name].append((index, winner == name))
        self.assertEqual([i for i, _ in played["player1"]], [2, 0, 3])
        self.assertEqual(len({i for i, _ in played["player2"]}), 3)

    def test_the_same_seed_gives_the_same_duel(self):
        first, again = self.play(self.service(seed=11)), self.play(self.service(seed=11))
        self.assertEqual(json.dumps(first), json.dumps(again))
        ops = [op for p in first if p["body"].get("subroute") == "onRoundEnd" for op in p["body"]["round"]["operations"]]
        self.assertGreater(len(ops), 20)

    def test_a_player_without_a_deck_plays_the_fixed_duel_and_a_tutorial_fight_with_one_is_computed(self):
        service = self.service(records={"9": {"uid": "9"}, "8": starter("8")})
        service.arm("9", 2, stage=(1, 1, 1))
        self.assertEqual(service.handle("9", "battle.battleHandler.getDuel", {})["duel"]["player1"]["nickname"],
                         "player 9")
        self.assertIsNone(service.duels["9"].rules)
        service.arm("8", 7, rounds=2, computer=br.prelude_opponent(1))
        self.assertIsNone(service.duels.get("8"))
        duel = service.handle("8", "battle.battleHandler.getDuel", {})["duel"]
        self.assertIsNotNone(service.duels["8"].rules)
        self.assertEqual((duel["battleType"], duel["player1"]["nickname"], duel["player2"]["nickname"]),
                         (7, "新人", "山贼头目"))
        self.assertEqual(self.store.changes, 0)


def finish(service, uid):
    """Plays the armed duel of uid to its end, choosing the first unused card and an even share of the
    soldiers; answers every push in order."""
    service.handle(uid, "battle.battleHandler.getDuel", {})
    pushes = service.handle(uid, "battle.battleHandler.readyDuel", {})["__push"]
    for round_num in range(1, 5):
        me = service.duels[uid].sides["player1"]
        index = next(i for i, c in enumerate(me["cardList"]) if not c["used"])
        share = me["remainSoldierNum"] // (5 - round_num)
        pushes += service.handle(uid, "battle.battleHandler.chooseCardFight",
                                 {"cardIndex": index, "soldierNum": share})["__push"]
        if service.duels[uid].over:
            break
    return pushes


def duel_end(pushes):
    return next(p["body"] for p in pushes if p["body"].get("subroute") == "onDuelEnd")


STRONG = (10175, 10176, 10105, 10106)  # level-5 cards of leadership 8, 8, 7, 7


class RewardsTest(unittest.TestCase):
    """Card chests, level-ups and the ladder score, credited with the battle's record in one change."""

    def service(self, records):
        self.store = Store(records)
        return bs.BattleService(clock=lambda: 1000, players=self.store, seed=3, log=lambda line: None)

    def test_a_first_win_of_a_card_chest_stage_grants_its_card_once(self):
        service = self.service({"9": starter("9")})
        service.arm("9", 2, stage=(1, 1, 1))
        pushes = finish(service, "9")
        end_ = duel_end(pushes)
        led = end_["duel"]["player2"]["cardList"][0]["cardid"]
        self.assertEqual(end_["duelEnd"]["reward"]["cardid"], led)
        record = self.store.records["9"]
        self.assertEqual(self.store.changes, 1)
        self.assertEqual([(c["cardorderid"], c["cardid"]) for c in record["cards"]],
                         [(500, 10011), (501, 10021), (502, 10031), (503, 10041), (504, led)])
        self.assertEqual(record["cards"][4]["level"], 1)  # the card table's level of a level-1 family card
        self.assertNotIn("onUserCardOverMaxNumber", [p["route"] for p in pushes], "200 cards fit")
        # Passed already at that difficulty: no chest again.
        record["story"] = {"progress": [{"mapStageId": 1, "stageLevelId": 1, "passHardType": 1}]}
        service.arm("9", 2, stage=(1, 1, 1))
        again = duel_end(finish(service, "9"))
        self.assertTrue(again["duelEnd"]["win"])
        self.assertNotIn("cardid", again["duelEnd"]["reward"])
        self.assertEqual(len(record["cards"]), 5)
        # Stage 1-8 holds chest 1: coins and experience only.
        service.arm("9", 2, stage=(1, 8, 1))
        self.assertNotIn("cardid", duel_end(finish(service, "9"))["duelEnd"]["reward"])

    def test_a_card_past_the_capacity_pushes_the_over_capacity_message(self):
        record = starter("9")
        record["cardcap"] = 4
        service = self.service({"9": record})
        service.arm("9", 2, stage=(1, 1, 1))
        pushes = finish(service, "9")
        routes = [p["route"] for p in pushes]
        self.assertEqual(routes[-2:], ["onRemoteUserAccountChanged", "onUserCardOverMaxNumber"])
        self.assertEqual(len(self.store.records["9"]["cards"]), 5)

    def test_experience_past_a_level_total_raises_the_level_in_the_account_push(self):
        # The level table's totals: level 1 ends at 100, level 2 at 400, level 3 at 900. A win of chapter 1's
        # stage 8 earns 50 coins and half the experience of the player's level: 50 at level 1, 150 at level
        # 2, 250 at level 3.
        for level, exp, gained, want in ((1, 40, 50, 1), (1, 50, 50, 2), (1, 350, 50, 3), (2, 249, 150, 2),
                                         (2, 250, 150, 3), (3, 650, 250, 4)):
            with self.subTest(level=level, exp=exp):
                record = starter("9")
                record.update(level=level, exp=exp)
                service = self.service({"9": record})
                service.arm("9", 2, stage=(1, 8, 1))
                pushes = finish(service, "9")
                self.assertTrue(duel_end(pushes)["duelEnd"]["win"])
                self.assertEqual(duel_end(pushes)["duelEnd"]["reward"]["exp"], gained)
                account = next(p["body"]["accountInfo"] for p in pushes if p["route"] == "onRemoteUserAccountChanged")
                self.assertEqual((account["exp"], account["level"]), (exp + gained, want))
                self.assertEqual(self.store.records["9"]["level"], want)
                self.assertEqual(self.store.changes, 1)

    def test_a_level_reached_fills_the_energy_up_and_pushes_it(self):
        # A level-1 player with 50 experience reaches level 2 with stage 1-8's 50; with 40 it stays at level
        # 1. Energy kept in the shop's entry (a new player) or the story's (seeded players); energy bought
        # above the top (62) stays.
        for exp, where, energy, want_level, want_energy in ((50, "shop", 2, 2, 50), (50, "story", 0, 2, 50),
                                                            (50, "shop", 62, 2, 62), (40, "shop", 2, 1, 2)):
            with self.subTest(exp=exp, where=where, energy=energy):
                record = starter("9")
                record.update(level=1, exp=exp)
                record[where] = {"energy": energy}
                service = self.service({"9": record})
                service.arm("9", 2, stage=(1, 8, 1))
                pushes = finish(service, "9")
                account = next(p["body"]["accountInfo"] for p in pushes if p["route"] == "onRemoteUserAccountChanged")
                self.assertEqual(account["level"], want_level)
                self.assertEqual(record[where]["energy"], want_energy)
                if want_level > 1:
                    self.assertEqual(account["energy"], want_energy)
                else:
                    self.assertNotIn("energy", account, "no level reached: the energy is not the battle's to push")

    def test_a_new_player_winning_chapter_1_in_order_reaches_level_10_near_its_end(self):
        # The prologue leaves a new player at level 1 with 50 experience. Each win of chapter 1's stages 1
        # to 18 (easy) is pushed with the experience and the level after it: (experience, level) after
        # each win, from the level table's totals (100, 400, 900, 1600, 2500, 3600, 4900, 6400, 8100,
        # 10000 for levels 1 to 10).
        wanted = [(100, 2), (250, 2), (400, 3), (650, 3), (900, 4), (1250, 4), (1600, 5), (2050, 5),
                  (2500, 6), (3050, 6), (3600, 7), (4250, 7), (4900, 8), (5650, 8), (6400, 9), (7250, 9),
                  (8100, 10), (9050, 10)]
        record = dict(br.seeded_deck("9", br.LEVEL_20_DECK), uid="9", role={"nickname": "新人", "gender": 1},
                      level=1, exp=50, coin=1000)
        service = self.service({"9": record})
        got = []
        for stage in range(1, 19):
            service.arm("9", 2, stage=(1, stage, 1))
            pushes = finish(service, "9")
            self.assertTrue(duel_end(pushes)["duelEnd"]["win"], "stage 1-%d" % stage)
            accounts = [p["body"]["accountInfo"] for p in pushes if p["route"] == "onRemoteUserAccountChanged"]
            self.assertEqual(len(accounts), 1, "stage 1-%d" % stage)
            got.append((accounts[0]["exp"], accounts[0]["level"]))
            self.assertEqual((self.store.records["9"]["exp"], self.store.records["9"]["level"]), got[-1])
        self.assertEqual(got, wanted)

    def test_a_ladder_duel_writes_the_score_with_its_bonus_where_the_ladder_lobby_reads_it(self):
        import hall_service
        strong = starter("9", STRONG)
        strong.update(viplevel=2, ladder={"score": 200, "rank": 3})
        weak = starter("8")
        service = self.service({"9": strong, "8": weak})
        hall = hall_service.HallService(self.store, battle=service)
        service.arm("9", bs.LADDER, {"uid": "8", "nickname": "新人", "level": 1})
        end_ = duel_end(finish(service, "9"))
        self.assertEqual(end_["duel"]["battleType"], 3)
        self.assertTrue(end_["duelEnd"]["win"])
        # 15 for the win and VIP 2's rate (0.1 of the VIP table) of it: 1.5, rounded to 2.
        self.assertEqual((end_["duelEnd"]["reward"]["ladderScore"], end_["duelEnd"]["reward"]["bonusScore"]), (17, 0.1))
        self.assertEqual(hall.handle("9", "main.ladderHandler.getMyScore", {})["score"], 217)
        self.assertEqual(self.store.records["9"]["battles"][-1]["reward"]["ladderScore"], 17)
        # An escape loses 10.
        service.arm("9", bs.LADDER, {"uid": "8"})
        service.handle("9", "battle.battleHandler.getDuel", {})
        service.handle("9", "battle.battleHandler.readyDuel", {})
        lost = duel_end(service.handle("9", "battle.battleHandler.escapeDuel", {})["__push"])
        self.assertEqual(lost["duelEnd"]["reward"]["ladderScore"], -10)
        self.assertEqual(hall.handle("9", "main.ladderHandler.getMyScore", {})["score"], 207)


class BattleMovieTest(unittest.TestCase):
    """The battle movie (the soldiers' fight) opens on a card's hit on a card (AttackCard, 37, or a Crit, 40,
    before it) with the animation setting on: every computed duel of chapter 1 brings one."""

    def rounds_of(self, stage, seed=3):
        store = Store({"9": starter("9")})
        service = bs.BattleService(clock=lambda: 1000, players=store, seed=seed, log=lambda line: None)
        service.arm("9", 2, stage=(1, stage, 1))
        pushes = finish(service, "9")
        return duel_end(pushes)["duel"], [p["body"]["round"] for p in pushes if p["body"].get("subroute") == "onRoundEnd"]

    def test_every_stage_of_chapter_one_opens_the_movie_from_a_card_hitting_a_card(self):
        crits = 0
        for stage in range(1, 19):
            with self.subTest(stage=stage):
                duel, rounds = self.rounds_of(stage)
                hits = 0
                for r in rounds:
                    ops = r["operations"]
                    for i, op in enumerate(ops):
                        if op["step"] != "trigger" or op["type"] not in (37, 40):
                            continue
                        # The movie's attacker is the round's winning card, its defender the other side's
                        # card of the round, both on the table (the card views "cardS_I" of the choices).
                        winner = r["result"]["winner"]
                        mine = "card%s_%d" % (winner[-1], r[winner + "Choose"]["cardIndex"])
                        loser = "player1" if winner == "player2" else "player2"
                        theirs = "card%s_%d" % (loser[-1], r[loser + "Choose"]["cardIndex"])
                        self.assertEqual(op["source"], mine)
                        if op["type"] == 37:
                            hits += 1
                            self.assertEqual(op["target"], theirs)
                        else:
                            crits += 1
                            self.assertIn({"step": "trigger", "type": 37, "source": mine, "target": theirs}, ops[i:],
                                          "a Crit is followed by the hit the movie plays")
                self.assertGreaterEqual(hits, 1)
        self.assertGreaterEqual(crits, 1, "and some movie opens with a critical strike")


class TowerAndBossOpponentsTest(unittest.TestCase):
    """The tower's floors and the world boss field sides of their own."""

    def setUp(self):
        import boss_service
        import tower_service
        self.boss_service = boss_service
        records = tower_service.seed_tower_players()
        records["2781"].update({k: v for k, v in starter("2781", STRONG).items() if k in ("cards", "decks")})
        records["2781"]["coin"] = 1000
        self.store = Store(records)
        self.battle = bs.BattleService(clock=lambda: 1000, players=self.store, seed=5, log=lambda line: None)
        self.tower = tower_service.TowerService(self.store, battle=self.battle)
        self.now = 1_700_000_000_000
        self.boss = boss_service.BossService(self.store, battle=self.battle, clock=lambda: self.now)

    def test_a_tower_floor_is_a_tower_duel_against_the_floor_side(self):
        reply = self.tower.handle("2781", "main.towerHandler.challengeLevel", {"chapterId": 3, "levelId": 5})
        self.assertEqual(reply["errcode"], 0)
        duel = self.battle.handle("2781", "battle.battleHandler.getDuel", {})["duel"]
        them = duel["player2"]
        self.assertEqual((duel["battleType"], them["nickname"], them["uid"]), (5, "试炼塔 第5层", "10000"))
        # Chapter 3, floor 5: tier 2 x 18 + 9 + 5 = 50: life 40 + 6 x 50, soldiers 3 + 50 / 3, each card its
        # family's best (level 5 at most).
        self.assertEqual((them["life"], them["remainSoldierNum"]), (340, 19))
        self.assertTrue(all(family_best(c["cardid"]) for c in them["cardList"]), them["cardList"])
        self.assertNotEqual([c["cardid"] for c in them["cardList"]],
                            [c["cardid"] for c in br.tower_opponent(3, 6)["cards"]], "each floor its own side")
        # Played to its end: a win earns chapter 3's income (70) and the floor.
        self.battle.duels.pop("2781")
        self.tower.handle("2781", "main.towerHandler.challengeLevel", {"chapterId": 3, "levelId": 5})
        pushes = finish(self.battle, "2781")
        end_ = duel_end(pushes)
        self.assertEqual(end_["duelEnd"], {"win": True, "winner": "player1", "reward": {"coin": 70, "exp": 14}})
        self.assertIn("towerNewLevel", [p["route"] for p in pushes])
        self.assertEqual(self.store.records["2781"]["coin"], 1070)
        self.assertEqual(self.store.records["2781"]["battles"][-1]["battleType"], 5)

    def test_the_world_boss_fields_its_side_and_takes_the_duel_life_as_damage(self):
        self.assertIsInstance(self.boss.handle("2781", "main.bossHandler.bossFight", {}), list)
        duel = self.battle.handle("2781", "battle.battleHandler.getDuel", {})["duel"]
        them = duel["player2"]
        self.assertEqual((duel["battleType"], them["nickname"], them["life"], them["remainSoldierNum"]),
                         (11, "世界BOSS", 400, 20))
        self.assertTrue(all(family_best(c["cardid"]) for c in them["cardList"]), them["cardList"])
        self.battle.duels.pop("2781")
        self.store.records["2781"]["bossNextFight"] = 0
        self.boss.handle("2781", "main.bossHandler.bossFight", {})
        end_ = duel_end(finish(self.battle, "2781"))
        taken = 400 - end_["duel"]["player2"]["life"]
        self.assertGreater(taken, 0)
        self.assertEqual(self.boss.boss["damage"]["2781"], taken)
        self.assertEqual(self.boss.boss["hp"], self.boss_service.BOSS_HP - taken)
        # A boss nearly beaten brings only the life it has left.
        self.assertEqual(br.boss_opponent(37)["life"], 37)
        self.assertEqual(br.boss_opponent(0)["life"], 1)


def family_best(cardid):
    """Whether the card is the highest level of its family (cardtype) in the card table (levels 1 to 5)."""
    with open(os.path.join(os.path.dirname(os.path.dirname(HERE)), "content", "json", "cardbase.json"),
              encoding="utf-8") as f:
        rows = json.load(f)
    mine = next(r for r in rows if r["cardid"] == cardid)
    return all(int(r["level"]) <= int(mine["level"]) for r in rows if r["cardtype"] == mine["cardtype"])


class Connection:
    def __init__(self, uid):
        self.uid = uid
        self.pushed = []

    def push(self, route, body):
        self.pushed.append({"route": route, "body": body})


class Connections:
    def __init__(self, *conns):
        self.conns = conns

    def open_connections(self):
        return list(self.conns)


class FakeClock:
    """A clock the test moves; later(ms, fn) runs fn when the clock passes its time (no sleeps)."""

    def __init__(self, now=1000):
        self.now = now
        self.timers = []

    def ms(self):
        return self.now

    def later(self, ms, fn):
        self.timers.append((self.now + ms, len(self.timers), fn))

    def advance(self, ms):
        end = self.now + ms
        while True:
            due = sorted(t for t in self.timers if t[0] <= end)
            if not due:
                break
            self.timers.remove(due[0])
            self.now = due[0][0]
            due[0][2]()
        self.now = end


def subroutes(pushes):
    return [p["body"].get("subroute", p["route"]) for p in pushes]


class ChoosingPeriodTest(unittest.TestCase):
    """Choosing periods with the server's time-outs, on a fake clock."""

    def setUp(self):
        self.clock = FakeClock()
        self.store = Store({"9": starter("9"), "8": starter("8", (10051, 10061, 10121, 10131))})
        self.lines = []
        self.service = bs.BattleService(clock=self.clock.ms, players=self.store, seed=3, log=self.lines.append,
                                        later=self.clock.later)
        self.conn9, self.conn8 = Connection("9"), Connection("8")
        self.service.session_state = Connections(self.conn9, self.conn8)

    def ask(self, uid, route, body=None):
        return self.service.handle(uid, "battle.battleHandler." + route, body or {})

    def start_stage(self):
        self.service.arm("9", 2, stage=(1, 1, 1))
        self.ask("9", "getDuel")
        return self.ask("9", "readyDuel")["__push"]

    def test_the_period_starts_when_the_person_is_ready_and_runs_out_into_the_default(self):
        started = self.start_stage()
        self.assertEqual(subroutes(started), ["onDuelStart", "onRoundStart"], "no period before the playback ends")
        self.assertNotIn("chooseStartTime", started[1]["body"]["round"])
        self.clock.advance(5000)
        ready = self.ask("9", "readyRound")["__push"]
        self.assertEqual([(p["body"]["subroute"], p["body"]["chooseStartTime"], p["body"]["chooseTotalTime"])
                          for p in ready], [("onChooseTimeout", 6000, 30000)])
        self.assertEqual(self.ask("9", "readyRound"), {}, "said once")
        self.clock.advance(31999)  # the period and all but 1 ms of the grace of 2 s
        self.assertEqual(self.conn9.pushed, [])
        self.clock.advance(1)
        pushed = self.conn9.pushed
        # Then round 2, the computer choosing first.
        self.assertEqual(subroutes(pushed), ["onPlayerChoosed", "onPlayerChoosed", "onRoundEnd", "onRoundStart",
                                             "onPlayerChoosed"])
        # The default: the unused card of the highest leadership (all four lead 3: the first) and a quarter
        # of the 10 soldiers.
        self.assertEqual(pushed[0]["body"]["choose"], {"playerName": "player1", "cardIndex": 0, "soldierNum": 2,
                                                        "abuse": False, "inspire": False})
        self.assertEqual([p["body"]["msgIndex"] for p in pushed], [4, 5, 6, 7, 8], "counted on from the replies")
        self.assertEqual(self.lines[-1], "[battle] duel-9-1: player1 chose nothing in round 1: the default is played")
        # Its own choice after the time-out is refused: the round went on without it.
        self.assertEqual(self.ask("9", "chooseCardFight", {"cardIndex": 1, "soldierNum": 1})["errcode"], 2)

    def test_a_choice_in_time_stops_the_time_out(self):
        self.start_stage()
        self.ask("9", "readyRound")
        self.clock.advance(29000)
        pushes = self.ask("9", "chooseCardFight", {"cardIndex": 1, "soldierNum": 3})["__push"]
        self.assertEqual(pushes[0]["body"]["choose"]["cardIndex"], 1)
        self.assertNotIn("chooseStartTime", pushes[0]["body"]["round"], "no period runs once chosen")
        self.clock.advance(10000)
        self.assertEqual(self.conn9.pushed, [], "the time-out of round 1 is void")

    def test_a_person_never_ready_gets_its_period_after_the_playback_allowance(self):
        self.start_stage()
        self.clock.advance(bs.PLAYBACK_ALLOWANCE - 1)
        self.assertEqual(self.conn9.pushed, [])
        self.clock.advance(1)
        self.assertEqual([(p["body"]["subroute"], p["body"]["chooseStartTime"]) for p in self.conn9.pushed],
                         [("onChooseTimeout", 1000 + bs.PLAYBACK_ALLOWANCE)])
        self.assertEqual(self.ask("9", "reloadDuel")["chooseStartTime"], 1000 + bs.PLAYBACK_ALLOWANCE,
                         "a reload tells the running period")

    def test_a_duel_nobody_plays_ends_by_time_outs_and_is_credited(self):
        self.start_stage()
        for _ in range(4):
            self.clock.advance(bs.PLAYBACK_ALLOWANCE + bs.CHOOSE_TIME + bs.TIMEOUT_GRACE)
        ends = [p for p in self.conn9.pushed if p["body"].get("subroute") == "onDuelEnd"]
        self.assertEqual(len(ends), 1)
        self.assertTrue(self.service.duels["9"].over)
        self.assertEqual(self.store.changes, 1)
        self.assertEqual(len(self.store.records["9"]["battles"]), 1)
        self.assertIn("onRemoteUserAccountChanged", [p["route"] for p in self.conn9.pushed])
        self.clock.advance(10 * bs.PLAYBACK_ALLOWANCE)
        self.assertEqual(len([p for p in self.conn9.pushed if p["body"].get("subroute") == "onDuelEnd"]), 1)

    def test_in_a_duel_of_two_the_second_period_starts_at_the_first_choice_and_both_see_its_default(self):
        self.service.arm("9", 4, {"uid": "8", "nickname": "老友", "level": 1})
        self.service.arm("8", 4, {"uid": "9", "nickname": "新人", "level": 1})
        self.ask("9", "getDuel")
        self.ask("8", "getDuel")
        self.ask("9", "readyDuel")
        self.ask("8", "readyDuel")
        self.conn9.pushed.clear()
        self.conn8.pushed.clear()
        self.ask("8", "readyRound")
        mine = self.ask("9", "readyRound")["__push"]
        self.assertEqual(subroutes(mine), ["onChooseTimeout"])
        self.assertEqual(subroutes(self.conn8.pushed), ["onChooseTimeout"], "the other sees the period too")
        self.clock.advance(1000)
        chose = self.ask("9", "chooseCardFight", {"cardIndex": 0, "soldierNum": 2})["__push"]
        self.assertEqual([(p["body"]["subroute"], p["body"].get("chooseStartTime")) for p in chose],
                         [("onPlayerChoosed", None), ("onChooseTimeout", 2000)], "player2's period from the choice")
        self.assertEqual(self.conn8.pushed[-1]["body"]["chooseStartTime"], 2000)
        self.conn9.pushed.clear()
        self.conn8.pushed.clear()
        self.clock.advance(bs.CHOOSE_TIME + bs.TIMEOUT_GRACE)
        for conn, side in ((self.conn9, "player1"), (self.conn8, "player2")):
            self.assertEqual(subroutes(conn.pushed)[:2], ["onPlayerChoosed", "onRoundEnd"], side)
            self.assertEqual(conn.pushed[0]["body"]["choose"]["playerName"], "player2")
            self.assertEqual(conn.pushed[1]["body"]["round"]["myPlayerName"], side)


class FriendlyDuelTest(unittest.TestCase):
    """A friendly duel of two persons: computed once, each pushed its own side's commands."""

    def setUp(self):
        self.store = Store({"9": starter("9"), "8": starter("8", (10051, 10061, 10121, 10131))})
        self.store.records["8"]["role"]["nickname"] = "老友"
        self.service = bs.BattleService(clock=lambda: 1000, players=self.store, seed=4, log=lambda line: None)
        self.conn9, self.conn8 = Connection("9"), Connection("8")
        self.service.session_state = Connections(self.conn9, self.conn8)
        # As the friend service arms an accepted friendly fight: each against the other.
        self.service.arm("9", 4, {"uid": "8", "nickname": "老友", "level": 1})
        self.service.arm("8", 4, {"uid": "9", "nickname": "新人", "level": 1})

    def ask(self, uid, route, body=None):
        return self.service.handle(uid, "battle.battleHandler." + route, body or {})

    def test_one_duel_each_its_own_side_to_the_end_on_both(self):
        nine, eight = self.ask("9", "getDuel")["duel"], self.ask("8", "getDuel")["duel"]
        self.assertEqual((nine["duelid"], nine["myPlayerName"]), ("duel-9-1", "player1"))
        self.assertEqual((eight["duelid"], eight["myPlayerName"]), ("duel-9-1", "player2"))
        self.assertEqual((eight["player1"]["nickname"], eight["player2"]["nickname"]), ("新人", "老友"))
        self.assertEqual([c["cardid"] for c in eight["player2"]["cardList"]], [10051, 10061, 10121, 10131])
        got = {"9": [], "8": []}
        got["9"] += self.ask("9", "readyDuel")["__push"]
        self.assertEqual([p["body"]["subroute"] for p in got["9"]], ["onDuelStart"], "round 1 waits for both")
        got["8"] += self.ask("8", "readyDuel")["__push"]
        for rnd in range(1, 5):
            first = "9" if rnd % 2 else "8"
            for uid in (first, "8" if first == "9" else "9"):
                duel = self.service.duels[uid]
                side = duel.side_of(uid)
                index = next(i for i, c in enumerate(duel.sides[side]["cardList"]) if not c["used"])
                other = "8" if uid == "9" else "9"
                self.assertEqual(self.ask(other, "chooseCardFight", {"cardIndex": 0})["errcode"], 2, "not its turn")
                got[uid] += self.ask(uid, "chooseCardFight", {"cardIndex": index, "soldierNum": 2})["__push"]
            if self.service.duels["9"].over:
                break
        got["9"] += self.conn9.pushed
        got["8"] += self.conn8.pushed
        commands = {u: sorted((p for p in got[u] if p["route"] == bs.PUSH), key=lambda p: p["body"]["msgIndex"])
                    for u in got}
        for uid, side in (("9", "player1"), ("8", "player2")):
            indexes = [p["body"]["msgIndex"] for p in commands[uid]]
            self.assertEqual(indexes, list(range(1, len(indexes) + 1)), "each person counts its own commands")
            rounds = [p["body"]["round"] for p in commands[uid] if "round" in p["body"]]
            self.assertTrue(rounds and all(r["myPlayerName"] == side for r in rounds))
        # The same rounds computed once: both see the same operations.
        ops = {u: [p["body"]["round"]["operations"] for p in commands[u] if p["body"]["subroute"] == "onRoundEnd"]
               for u in commands}
        self.assertEqual(ops["9"], ops["8"])
        ends = {u: commands[u][-1]["body"] for u in commands}
        self.assertEqual(ends["9"]["subroute"], "onDuelEnd")
        self.assertEqual(ends["8"]["subroute"], "onDuelEnd")
        winner = ends["9"]["duelEnd"]["winner"]
        self.assertEqual(ends["8"]["duelEnd"]["winner"], winner)
        self.assertEqual(ends["9"]["duelEnd"]["win"], winner == "player1")
        self.assertEqual(ends["8"]["duelEnd"]["win"], winner == "player2")
        # Each credited once, with the battle's record.
        self.assertEqual(self.store.changes, 2)
        for uid in ("9", "8"):
            self.assertEqual(len(self.store.records[uid]["battles"]), 1)
            self.assertIn("onRemoteUserAccountChanged", [p["route"] for p in got[uid]])

    def test_an_escape_loses_for_the_one_who_escapes(self):
        self.ask("9", "getDuel")
        self.ask("8", "getDuel")
        mine = self.ask("8", "escapeDuel")["__push"]
        end8 = next(p["body"]["duelEnd"] for p in mine if p["body"].get("subroute") == "onDuelEnd")
        end9 = next(p["body"]["duelEnd"] for p in self.conn9.pushed if p["body"].get("subroute") == "onDuelEnd")
        self.assertEqual((end8["win"], end8["winner"]), (False, "player1"))
        self.assertEqual((end9["win"], end9["winner"]), (True, "player1"))

    def test_a_reconnection_reloads_the_duel_from_the_server_for_each_side(self):
        self.ask("9", "getDuel")
        self.ask("8", "getDuel")
        self.ask("9", "readyDuel")
        self.ask("8", "readyDuel")
        self.ask("9", "chooseCardFight", {"cardIndex": 2, "soldierNum": 3})
        reload = self.ask("8", "reloadDuel")
        self.assertEqual((reload["errcode"], reload["subroute"]), (0, "onReloadDuel"))
        self.assertEqual(reload["duel"]["myPlayerName"], "player2")
        self.assertEqual(reload["round"]["myPlayerName"], "player2")
        self.assertEqual(reload["round"]["player1Choose"], {"cardIndex": 2, "soldierNum": 3})
        self.assertEqual(reload["duel"]["player1"]["remainSoldierNum"], 7)
        self.assertTrue(reload["duel"]["player1"]["cardList"][2]["used"])


if __name__ == "__main__":
    unittest.main()
