"""The rules of the duels the local server computes (docs/battle-rules.md tells them in words).

A duel has two sides, "player1" and "player2", each a player record of the duel (name, life, soldiers,
cards). A round takes one unused card and some soldiers from each side and answers the round's operations,
the steps the client plays, in order, with the records changed to match. Everything random draws from the
duel's own random.Random, seeded once, so that one seed gives the same duel again.

Card values come from the card table (content/json/cardbase.json), under the values an owned card carries.
"""

import json
import math
import os
import random

import values

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.join(os.path.dirname(HERE), "content", "json")

DUEL_CARDS = 4
CRIT_CHANCE = 0.2
CRIT_STRENGTH = 1.5
EXP_PER_WIN = 10
SIDES = ("player1", "player2")

# Trigger codes of the client's skill clips.
ADD_LEADERSHIP, NO_AFFECT, ADD_POWER, SUB_POWER, COPY = 1, 3, 6, 7, 16
ADD_LIFE, ADD_LIFE_CONT, SUB_LIFE, SUB_LIFE_CONT = 20, 23, 24, 25
ATTACK, ADD_SOLDIER, SUB_SOLDIER, ATTACK_CARD, ELEMENTAL_BUFF, CRIT = 28, 33, 34, 37, 39, 40
# Resolve kinds and continuous-effect codes.
VALUE_CHANGE, CONT_EFFECT, CONT_EFFECT_END, ADD_EXP = 1, 2, 3, 4
CONT_ADD_LIFE, CONT_SUB_LIFE = 1, 2
UP, DOWN = 1, 0


def whole(value, default=0):
    """value as a whole number (numbers, their fractions cut, and numeric texts), else default."""
    return values.whole(value, default, texts=True, cut=True)


def half_up(x):
    """x rounded to a whole number, halves up."""
    return int(math.floor(x + 0.5))


class Tables:
    """The sample content's tables the rules read."""

    def __init__(self, folder=CONTENT):
        def load(name):
            with open(os.path.join(folder, name + ".json"), encoding="utf-8") as f:
                return json.load(f)
        self.cards = {whole(r.get("cardid")): r for r in load("cardbase") if isinstance(r, dict)}
        self._families = None
        self.restrict = {}
        for r in load("elemrestrict"):
            a, _, b = str(r.get("restrictid", "")).partition("_")
            if whole(a) and whole(b):
                self.restrict[(whole(a), whole(b))] = float(r.get("rate", 1))
        self.story = {str(r.get("id")): r for r in load("story")}
        self.prelude = {whole(r.get("levelid")): r for r in load("prelude") if isinstance(r, dict)}
        self.levels = {whole(r.get("level")): whole(r.get("exptotal")) for r in load("playerLevelup")}
        self.income = {whole(r.get("chapterid")): whole(r.get("income")) for r in load("chapterIncomeConfig")}
        self.vip = {}
        for r in load("vip"):
            if str(r.get("id", "")).startswith("expcoin_vip"):
                self.vip[whole(str(r["id"])[len("expcoin_vip"):])] = float(r.get("value", 0))

    def row(self, cardid):
        return self.cards.get(whole(cardid))

    def families(self):
        """{card family (a card type 1000-1999): [(level, cardid), ...]}, made on first use."""
        if self._families is None:
            self._families = {}
            for c, r in self.cards.items():
                family = whole(r.get("cardtype"))
                if 1000 <= family < 2000:
                    self._families.setdefault(family, []).append((whole(r.get("level")), c))
        return self._families


_TABLES = None


def tables():
    global _TABLES
    if _TABLES is None:
        _TABLES = Tables()
    return _TABLES


def duel_card(owned, orderid=0):
    """A duel card record from an owned card (or a bare card id): its id, owned id, power and
    leadership (the owned card's, else the table row's); None for an id the card table lacks."""
    owned = owned if isinstance(owned, dict) else {"cardid": owned}
    row = tables().row(owned.get("cardid"))
    if row is None:
        return None
    card = {"cardid": whole(row["cardid"]), "cardorderid": whole(owned.get("cardorderid"), orderid), "used": False}
    for key in ("power", "leadership"):
        card[key] = whole(owned.get(key), whole(row.get(key)))
    return card


def _sprite(side, index):
    return "card%s_%d" % (side[-1], index)


def other(side):
    return "player2" if side == "player1" else "player1"


class DuelRules:
    """The rules over one duel's two player records (the dicts the duel record sends, changed in place)."""

    def __init__(self, seed, players):
        self.seed = seed
        self.rng = random.Random(seed)
        self.players = players  # "player1"/"player2" -> player record with "life", "remainSoldierNum", "cardList"
        self.effects = []  # continuous effects: {"side", "kind", "value", "left"}

    # ---- choices
    def valid_choice(self, side, index, soldiers):
        """The choice as played: an unused card (the first unused one in place of a bad index) and the
        soldiers cut to what the side has left."""
        cards = self.players[side]["cardList"]
        if not (isinstance(index, int) and 0 <= index < len(cards) and not cards[index]["used"]):
            index = next((i for i, c in enumerate(cards) if not c["used"]), 0)
        soldiers = max(0, min(whole(soldiers), self.players[side]["remainSoldierNum"]))
        return index, soldiers

    def computer_choice(self, side, round_num, rounds):
        """The computer's choice: its unused card of the highest leadership, an even share of its soldiers
        (all of them in the last round)."""
        cards = self.players[side]["cardList"]
        unused = [i for i, c in enumerate(cards) if not c["used"]] or [0]
        index = max(unused, key=lambda i: (cards[i]["leadership"], -i))
        left = self.players[side]["remainSoldierNum"]
        share = left if round_num >= rounds else left // max(1, rounds - round_num + 1)
        return index, share

    # ---- a round
    def resolve(self, first, chosen):
        """The operations of a round whose choices are chosen ({side: (cardIndex, soldierNum)}, both valid),
        first the side that chose first; answers (operations, result). The records change to match."""
        ops = [{"step": "calStrength"}]
        order = (first, other(first))
        state = {}
        for side in SIDES:
            index, soldiers = chosen[side]
            card = self.players[side]["cardList"][index]
            card["used"] = True
            state[side] = {"index": index, "card": card, "soldiers": soldiers, "sprite": _sprite(side, index),
                           "row": tables().row(card["cardid"]) or {}}
        for side in order:
            ops += self._skill(side, state)
        for side in order:
            ops += self._group(side, state)
        for side in SIDES:
            s = state[side]
            s["strength"] = s["card"]["leadership"] * (s["soldiers"] + 1)
        for side in order:
            ops += self._element(side, state)
        s1, s2 = state["player1"]["strength"], state["player2"]["strength"]
        result = {"player1Strength": s1, "player2Strength": s2}
        if s1 == s2:
            result["winner"] = ""
            result["draw"] = True
        else:
            winner = "player1" if s1 > s2 else "player2"
            result["winner"] = winner
            ops += self._clash(winner, state, result)
        ops += self._tick()
        return ops, result

    def _skill(self, side, state):
        me, them = state[side], state[other(side)]
        row = me["row"]
        kind, cond1, cond2 = (whole(row.get(k)) for k in ("skilleffecttype", "skillcond_1", "skillcond_2"))
        v1, v2 = whole(row.get("skilleffectvalue_1")), max(1, whole(row.get("skilleffectvalue_2"), 1))
        mine, theirs = self.players[side], self.players[other(side)]

        def skill(code, target, changes, subtarget=None, **extra):
            trigger = {"step": "trigger", "type": code, "source": me["sprite"], "target": target}
            if subtarget:
                trigger["subtarget"] = subtarget
            trigger.update(extra)
            out = [trigger]
            if changes:
                out.append({"step": "resolve", "type": VALUE_CHANGE if "contEffectType" not in changes[0] else CONT_EFFECT,
                            "target": changes})
            out.append({"step": "end", "type": code, "source": me["sprite"]})
            return out

        if kind == 1 and whole(row.get("groupid")) == 3:
            mine["remainSoldierNum"] += v2
            return skill(ADD_SOLDIER, side, [{"name": side, "soldier": mine["remainSoldierNum"], "dir": UP}], "soldier")
        if kind == 1:
            me["card"]["power"] += v1
            return skill(ADD_POWER, me["sprite"], [{"name": me["sprite"], "power": me["card"]["power"], "dir": UP}])
        if kind == 2 and cond1 == 1:
            them["card"]["power"] = max(0, them["card"]["power"] - v1)
            return skill(SUB_POWER, them["sprite"], [{"name": them["sprite"], "power": them["card"]["power"], "dir": DOWN}])
        if kind == 2:
            theirs["life"] = max(0, theirs["life"] - v1)
            return skill(SUB_LIFE, other(side), [{"name": other(side), "life": theirs["life"], "dir": DOWN}], "life")
        if kind == 3 and cond1 == 2:
            theirs["remainSoldierNum"] = max(0, theirs["remainSoldierNum"] - v2)
            return skill(SUB_SOLDIER, other(side),
                         [{"name": other(side), "soldier": theirs["remainSoldierNum"], "dir": DOWN}], "soldier")
        if kind == 3:
            self.effects.append({"side": other(side), "kind": CONT_SUB_LIFE, "value": v1, "left": v2})
            return skill(SUB_LIFE_CONT, other(side), [{"name": other(side), "contEffectType": CONT_SUB_LIFE,
                                                       "subtarget": "life"}], "life")
        if kind == 4 and cond2 == 3:
            if them["card"]["power"] > me["card"]["power"]:
                me["card"]["power"] = them["card"]["power"]
                return skill(COPY, them["sprite"], [{"name": me["sprite"], "power": me["card"]["power"], "dir": UP}],
                             copyMove=True)
            return skill(NO_AFFECT, me["sprite"], [])
        if kind == 4:
            self.effects.append({"side": side, "kind": CONT_ADD_LIFE, "value": v1, "left": v2})
            return skill(ADD_LIFE_CONT, side, [{"name": side, "contEffectType": CONT_ADD_LIFE, "subtarget": "life"}],
                         "life")
        return []

    def _group(self, side, state):
        """A card with a comrade of its group among the side's other duel cards leads one better."""
        me = state[side]
        group = whole(me["row"].get("groupid"))
        comrades = [c for i, c in enumerate(self.players[side]["cardList"])
                    if i != me["index"] and group and whole((tables().row(c["cardid"]) or {}).get("groupid")) == group]
        if not comrades:
            return []
        me["card"]["leadership"] += 1
        return [{"step": "trigger", "type": ADD_LEADERSHIP, "source": me["sprite"], "target": me["sprite"]},
                {"step": "resolve", "type": VALUE_CHANGE,
                 "target": [{"name": me["sprite"], "leadership": me["card"]["leadership"], "dir": UP}]},
                {"step": "end", "type": ADD_LEADERSHIP, "source": me["sprite"]}]

    def _element(self, side, state):
        me, them = state[side], state[other(side)]
        rate = tables().restrict.get((whole(me["row"].get("elementalid")), whole(them["row"].get("elementalid"))))
        if not rate:
            return []
        me["strength"] = half_up(me["strength"] * rate)
        return [{"step": "trigger", "type": ELEMENTAL_BUFF, "source": [me["sprite"]], "target": [me["sprite"]]},
                {"step": "resolve", "type": VALUE_CHANGE,
                 "target": [{"name": me["sprite"], "strength": me["strength"], "dir": UP}]},
                {"step": "end", "type": ELEMENTAL_BUFF, "source": [me["sprite"]]}]

    def _clash(self, winner, state, result):
        """The stronger card breaks the other and strikes its player; a critical strike hits twice as hard."""
        loser = other(winner)
        w, lose = state[winner], state[loser]
        ops = []
        crit = self.rng.random() < CRIT_CHANCE
        if crit:
            w["strength"] = half_up(w["strength"] * CRIT_STRENGTH)
            result[winner + "Strength"] = w["strength"]
            result["crit"] = True
            ops += [{"step": "trigger", "type": CRIT, "source": w["sprite"], "target": "global"},
                    {"step": "resolve", "type": VALUE_CHANGE,
                     "target": [{"name": w["sprite"], "strength": w["strength"], "dir": UP}]}]
        ops += [{"step": "trigger", "type": ATTACK_CARD, "source": w["sprite"], "target": lose["sprite"]},
                {"step": "end", "type": ATTACK_CARD, "source": w["sprite"]}]
        damage = max(1, w["card"]["power"] // 10) * (2 if crit else 1)
        hit = self.players[loser]
        hit["life"] = max(0, hit["life"] - damage)
        result["damage"] = damage
        ops += [{"step": "trigger", "type": ATTACK, "source": w["sprite"], "target": loser, "bigShake": crit},
                {"step": "resolve", "type": VALUE_CHANGE, "target": [{"name": loser, "life": hit["life"], "dir": DOWN}]},
                {"step": "end", "type": ATTACK, "source": w["sprite"]},
                {"step": "resolve", "type": ADD_EXP, "target": [{"name": w["sprite"], "exp": EXP_PER_WIN}]}]
        return ops

    def _tick(self):
        """Each continuous effect changes its player's life once a round, the round it came included."""
        ops = []
        for effect in list(self.effects):
            side = effect["side"]
            player = self.players[side]
            if effect["kind"] == CONT_ADD_LIFE:
                player["life"] += effect["value"]
                code, direction = ADD_LIFE, UP
            else:
                player["life"] = max(0, player["life"] - effect["value"])
                code, direction = SUB_LIFE, DOWN
            ops += [{"step": "trigger", "type": code, "source": [], "target": side, "subtarget": "life"},
                    {"step": "resolve", "type": VALUE_CHANGE,
                     "target": [{"name": side, "life": player["life"], "dir": direction}]},
                    {"step": "end", "type": code, "source": []}]
            effect["left"] -= 1
            if effect["left"] <= 0:
                self.effects.remove(effect)
                ops.append({"step": "resolve", "type": CONT_EFFECT_END,
                            "target": [{"name": side, "contEffectType": effect["kind"]}]})
        return ops

    # ---- the end
    def outcome(self, last_round):
        """None while the duel goes on, else the winning side or "" for a draw: a side whose life is gone
        loses at once; after the last round the side with more life left wins."""
        l1, l2 = self.players["player1"]["life"], self.players["player2"]["life"]
        if l1 > 0 and l2 > 0 and not last_round:
            return None
        if l1 == l2:
            return ""
        return "player1" if l1 > l2 else "player2"


# ---- the sides
def life_for(level):
    return 100 + 10 * (max(1, level) - 1)


def soldiers_for(level):
    return 10 + max(1, level) // 5


def stage_tier(chapter, stage):
    return (max(1, chapter) - 1) * 18 + max(1, stage)


def _deck(rng, level):
    """Four cards of four families of the card table, drawn by rng, each the family's best up to level."""
    index = tables().families()
    families = sorted(index)
    rng.shuffle(families)
    cards = []
    for family in families:
        best = max((c for at, c in index[family] if at <= level), default=None)
        if best is not None:
            cards.append(duel_card(best))
        if len(cards) == DUEL_CARDS:
            break
    return cards


def stage_opponent(chapter, stage, hard=1):
    """The computer side of a story stage: its cards, life and soldiers grow with the stage (the story
    table's boss stages and the harder difficulties one level more), its face the stage's head picture."""
    t = tables()
    row = t.story.get("%d_%d_1" % (chapter, stage)) or {}
    tier = stage_tier(chapter, stage)
    level = min(5, 1 + (tier - 1) // 9 + (1 if whole(row.get("boss")) else 0) + (max(1, hard) - 1))
    cards = _deck(random.Random("stage-%d-%d" % (chapter, stage)), level)
    return {"uid": "10000", "nickname": "第%d章 第%d关" % (chapter, stage), "level": tier,
            "headpic": row.get("headpic", ""), "life": 40 + 6 * tier, "soldiers": 3 + tier // 3, "cards": cards}


# The prologue's opponents: level-1 cards whose skills touch no life, a small life and few soldiers, so
# that a player who follows the prologue's guide (the pointed card, every soldier it has left) wins
# whatever the crits: its first round is won, the opponent's one hit of round 2 takes at most 26 of its 100
# life, and the opponent has at most 55.
PRELUDE_LEVELS = 6
PRELUDE_CARDS = {1: (10041, 10091, 10001, 20002), 2: (10051, 10041, 40071, 20061),
                 3: (10011, 10091, 50101, 40002), 4: (10061, 10041, 80003, 20002),
                 5: (10021, 10091, 30051, 40071), 6: (10071, 10051, 20061, 50101)}


def prelude_opponent(level):
    """The computer side of prologue level 1..6: the prologue table's name and head of the level, four
    weak cards, life 30 + 5 a level after the first, soldiers 2 + 1 every two levels."""
    level = max(1, min(PRELUDE_LEVELS, whole(level, 1)))
    row = tables().prelude.get(level) or {}
    cards = [duel_card(c, orderid=i + 1) for i, c in enumerate(PRELUDE_CARDS[level])]
    return {"uid": "10000", "nickname": str(row.get("name") or "第%d关" % level), "level": level,
            "headpic": str(row.get("head") or ""), "life": 30 + 5 * (level - 1), "soldiers": 2 + (level - 1) // 2,
            "cards": [c for c in cards if c is not None]}


def tower_opponent(chapter, floor):
    """The computer side of a tower floor (the story table's row "C_0_N"): a tower floor stands over the
    chapter's middle stages, one tier higher per floor."""
    t = tables()
    row = t.story.get("%d_0_%d" % (chapter, floor)) or {}
    tier = stage_tier(chapter, 9 + max(1, floor))
    level = min(5, 1 + (tier - 1) // 9 + (1 if whole(row.get("boss")) else 0))
    cards = _deck(random.Random("tower-%d-%d" % (chapter, floor)), level)
    return {"uid": "10000", "nickname": "试炼塔 第%d层" % max(1, floor), "level": tier,
            "headpic": row.get("headpic", ""), "life": 40 + 6 * tier, "soldiers": 3 + tier // 3, "cards": cards}


BOSS_LIFE = 400
BOSS_SOLDIERS = 20
BOSS_LEVEL = 50


def boss_opponent(hp):
    """The world boss's side: the best cards of four families, its life the boss's hit points left (at most
    BOSS_LIFE a duel, at least 1): the life a duel takes from it is the damage the player deals."""
    cards = _deck(random.Random("world-boss"), 5)
    return {"uid": "10000", "nickname": "世界BOSS", "level": BOSS_LEVEL, "headpic": "",
            "life": max(1, min(BOSS_LIFE, whole(hp, BOSS_LIFE))), "soldiers": BOSS_SOLDIERS, "cards": cards}


# A won story stage gives this share of the experience the player's level takes (its step of the level
# table) per difficulty: a player who wins a new chapter's stages in order rises a level every two wins
# (from level 1 with the prologue's 50, level 10 at chapter 1's stage 17).
STAGE_WINS_A_LEVEL = 2


def level_step(level):
    """The experience level takes: its total less the total of the level below (0 below level 1); the top
    level's step when the table has no row for level."""
    levels = tables().levels
    if not levels:
        return 0
    level = min(max(1, level), max(levels))
    while level not in levels and level > 1:
        level -= 1
    return max(0, levels.get(level, 0) - levels.get(level - 1, 0))


def stage_exp(level, hard):
    """The experience of a won story stage at difficulty hard for a player of that level."""
    return level_step(level) * max(1, hard) // STAGE_WINS_A_LEVEL


def level_for(level, exp):
    """The player level reached with exp experience in all (the level table's exptotal is the experience
    at the end of a level): level rises while exp reaches its level's total and a next level exists."""
    levels = tables().levels
    level = max(1, level)
    while level in levels and level + 1 in levels and exp >= levels[level]:
        level += 1
    return level


# A deck of a level-20 player (18 card levels of the 60 that level allows): the strongest cards of three
# families and a level-3 one. Played by the time-out's default it beats chapter 3's sixth tower floor and a
# stand-in of its level whatever the strikes (the seeded tower and event players keep it, and story-ch3).
LEVEL_20_DECK = ((10176, 5), (10106, 5), (10125, 5), (10043, 3))


def seeded_deck(uid, cards):
    """The "cards" and "decks" of a seeded player owning just cards ((card id, level) each), its default
    deck holding them in that order."""
    owned = [{"uid": int(uid), "cardorderid": 1 + i, "cardid": c, "level": level, "exp": 0}
             for i, (c, level) in enumerate(cards)]
    return {"cards": owned, "cardcap": 200,
            "decks": [{"uid": int(uid), "deckid": 1, "isdefault": 1, "deckcontent": [c["cardorderid"] for c in owned]}]}


def standin_opponent(level, seed):
    """A stand-in player of about that level, for battles that find nobody else."""
    cards = _deck(random.Random(seed), min(5, 1 + max(1, level) // 10))
    return {"uid": "10000", "nickname": "路人", "level": max(1, level), "headpic": "",
            "life": life_for(level), "soldiers": soldiers_for(level), "cards": cards}
