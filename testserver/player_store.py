"""The players of the local test server, one store for both sides (HTTP logins and the session).

A player record: {"uid", "keys" (the login keys that name it: "mobile:<macaddr>", "qq:<code>",
"weibo:<code>"), "tokens" (the tokens issued to it that have not expired, the newest MAX_TOKENS),
"tokenIssued" ({token: issue time, s}; a token lasts token_days, 30 by default), "role" (null, or {"nickname", "gender",
"signature", "code"}), "guides" ({guide id: step})}, and optionally "cards", "cardcap" and "decks"
(card_service.py). The seeded player "demo-returning" (uid "2001", device "demo-returning") has a role,
"guide0" at step 1, and the sample cards (cardcap 200) and decks of card_service.py. The deck players
"deck-veteran" (uid "2002") and "deck-tutorial" (uid "2003") keep the decks and cards of card_service.py,
a "viplevel" and a "level". The library players "library-over" (uid "2431": 205 cards, capacity 200,
150 diamonds, VIP 2, the card guides past) and "deck-guides" (uid "2432": the deck guide at 0, card 50111)
keep the cards and decks of card_service.py. The seeded home players "home-full" (uid "2004") and "home-low" (uid "2005")
come from home_service.py. The story players "story-mid", "story-ch2" and "story-ch3" (uids 2433 to
2435) come from story_service.py, and so do the tutorial players "story-fresh", "story-ch1-tutorial" and
"prologue-5" (uids 2731 to 2733).

The store is an SQLite database: the file of --state FILE (made with the seeded players when missing,
refused when it is no player store or of another schema, or holds a damaged record or kept duel), else one in memory. A world file keeps a write-ahead log
beside it ("<file>-wal", "<file>-shm"): a commit is in the file once it returns, a killed server loses
none. Tables: "meta" (key,
value: "schema" = SCHEMA_VERSION, "nextUid", "duelsMade"), "players" (uid, record: the record as JSON text),
"receipts" (seq, txn, uid, product: the store purchases credited) and "duels" (uid, state: a player's
running duel and the duel armed for it, as JSON text; battle_service.py; added to a world file that lacks it). With --export FILE the whole store
is also written as JSON ({"nextUid", "players"}) to FILE after every change, for tests and people to read.

The API the services use (keep it so): get_player(uid) hands out the live record, which a service changes
in place; save() then commits every changed record in one transaction. player(uid) is a copy,
uids() every uid. credit(txn, uid, product, apply) credits a store receipt once: apply(record) changes
the record, and the record and the receipt commit in one transaction (False, nothing changed, for a
receipt credited before, in any run); credits() lists them. duel_rows() reads the kept duels and
duels_made() their count; stage_duels(rows, made) has them written with the next commit of the store (the
change that credits a duel's end holds its end too), save_duels() commits them. A new role gets the world's fresh state
(fresh_state) once, at its creation; a scenario's "newPlayer" settings (new_player) set its balances.

Routes served over it:
  HTTP POST /auth/getTokenByMobile (macaddr), /auth/getTokenByQQ (code), /auth/getTokenByWeiboCode
    (code): {"uid", "token"}, a new token per login, a new player for an unknown key; an empty key or
    the key "bad" is refused with {"errcode": 1001, "errmsg"}.
  session "main.roleInitHandler.getInitState": {"status": 200, "inited"}
  session "main.userAccountHandler.getRandomName" (gender): {"status": 200, "name"}
  session "main.roleInitHandler.complete" (nickname, gender, signature, code): {"status": 200}; a
    nickname that is empty or longer than 6 characters, or a player that has a role, is refused with
    {"status": 500, "err_msg"}.
The session routes answer {"status": 401, "err_msg"} on a connection that has not entered with a token.
"""

import contextlib
import json
import os
import random
import secrets
import signal
import sqlite3
import sys
import threading
import time

from card_service import DEFAULT_CAP, deck_tutorial, deck_tutorial_copy, deck_veteran, sample_cards, sample_decks
from card_service import deck_guides, library_over
from home_service import seed_home_players
from handbook_service import seed_handbook_players
from shop_service import seed_shop_players
from vip_service import seed_vip_players
from shop_packages_service import seed_package_players
from story_service import seed_story_players
from story_service import seed_tutorial_players
from story_service import seed_chapter_one_players
from tower_service import seed_tower_players
from special_event_service import seed_event_players
from special_event_service import seed_coop_players
from hall_service import seed_pvp_players
from upgrade_service import seed_workshop_players
from upgrade_service import seed_awaken_players
from hero_service import seed_hero_players
from friend_service import seed_friend_players
from mail_service import seed_mail_players
from workshop_service import seed_fragment_players
from arena_service import seed_arena_players
from task_service import seed_task_players
from task_service import seed_tutorial_battle_players
from profile_service import seed_profile_players
from checkin_service import seed_checkin_players
from board_service import seed_board_players
from achievement_service import seed_achievement_players
import battle_service
from battle_service import seed_battle_players
import battle_rules
from values import next_card_order, whole
import card_service
from checkin_service import NEXTTIME
from hero_service import fresh_hero
from chat_service import sample_history

SCHEMA_VERSION = 1
# How long a login token is accepted (days from its issue; kestrove_server.py --token-days), and how many a
# player keeps at most (the newest).
TOKEN_DAYS = 30
MAX_TOKENS = 8
# Test-only: with this variable set to N, the server kills itself (SIGKILL) at the N-th database step of
# a receipt credit's transaction, or with "committed" right after its commit, so that a test can check
# that the credit is all or nothing.
KILL_VARIABLE = "KESTROVE_STORE_KILL_AT"

TOKEN_ROUTES = {
    "/auth/getTokenByMobile": ("mobile", "macaddr"),
    "/auth/getTokenByQQ": ("qq", "code"),
    "/auth/getTokenByWeiboCode": ("weibo", "code"),
}
ROLE_ROUTES = ("main.roleInitHandler.getInitState", "main.userAccountHandler.getRandomName",
               "main.roleInitHandler.complete")
MAX_NAME = 6
NAMES = {0: ["青山", "长风", "孤鸿", "铁衣", "墨白"], 1: ["小雪", "紫烟", "云裳", "若兰", "晚晴"]}


def _seed():
    """The seeded world: the players as their services make them, each given a deck to battle with."""
    world = _seeded()
    for uid, record in world["players"].items():
        _give_deck(uid, record)
    return world


def _give_deck(uid, record):
    """A seeded player whose decks hold no card it could battle with gets a default deck that fits its
    level (four cards of four types, their levels within the level's cost): of its own cards where it owns
    enough, the rest cards of its level's tier added to its collection (the starter cards at tier 1).
    A deck kept short on purpose (the deck guides') holds a card, and is left as it is."""
    if battle_service._deck_cards(record):
        return
    level = battle_service._level(record)
    room = card_service._cost(level) + card_service._allowance(battle_rules.whole(record.get("viplevel")))
    cards = record["cards"] if isinstance(record.get("cards"), list) else []
    chosen, types = [], set()

    def take(card):
        cardid, order = battle_rules.whole(card.get("cardid")), battle_rules.whole(card.get("cardorderid"), -1)
        cost = card_service._card_level(card)
        if (cardid < 10000 or cardid // 10 in types or order < 0 or battle_rules.tables().row(cardid) is None
                or sum(card_service._card_level(c) for c in chosen) + cost > room):
            return
        chosen.append(card)
        types.add(cardid // 10)

    for card in sorted((c for c in cards if isinstance(c, dict)),
                       key=lambda c: (-card_service._card_level(c), battle_rules.whole(c.get("cardorderid")))):
        if len(chosen) < battle_rules.DUEL_CARDS:
            take(card)
    if len(chosen) < battle_rules.DUEL_CARDS:
        tier = 1 + level // 10
        ids = ([c for _, c in STARTER_CARDS] if tier == 1 else
               [c["cardid"] for c in battle_rules.standin_opponent(level, "deck-%s" % uid)["cards"]])
        ids += [c for _, c in STARTER_CARDS]
        order = max([battle_rules.whole(c.get("cardorderid")) for c in cards if isinstance(c, dict)] + [0])
        for cardid in ids:
            if len(chosen) == battle_rules.DUEL_CARDS:
                break
            if cardid // 10 in types:
                continue
            order += 1
            card = _starter_card(uid, order, cardid)
            before = len(chosen)
            take(card)
            if len(chosen) > before:
                cards.append(card)
            else:
                order -= 1
    record["cards"] = cards
    record.setdefault("cardcap", DEFAULT_CAP)
    content = [battle_rules.whole(c["cardorderid"]) for c in chosen]
    decks = [d for d in record.get("decks") or [] if isinstance(d, dict)]
    default = next((d for d in decks if d.get("isdefault")), decks[0] if decks else None)
    if default is None:
        record["decks"] = [{"uid": battle_rules.whole(uid), "deckid": d, "isdefault": 1 if d == 1 else 0,
                            "deckcontent": content if d == 1 else []} for d in (1, 2, 3, 4)]
    else:
        default["deckcontent"] = content


def _seeded():
    return {
        "nextUid": 3001,
        "players": {
            "2001": {"uid": "2001", "keys": ["mobile:demo-returning"], "tokens": [],
                     "role": {"nickname": "归来者", "gender": 0, "signature": "", "code": ""},
                     "guides": {"guide0": 1}, "cards": sample_cards("2001"), "cardcap": DEFAULT_CAP,
                     "decks": sample_decks("2001")},
            "2002": _deck_player("2002", "deck-veteran", deck_veteran, {"gcard_deck_edit": 2}, 2, 15),
            "2003": _deck_player("2003", "deck-tutorial", deck_tutorial, {"gcard_deck_edit": 1}, 0, 5),
            "2437": _deck_player("2437", "deck-tutorial-copy", deck_tutorial_copy, {"gcard_deck_edit": 1}, 0, 5),
            **seed_home_players(),
            # The awakening player (2701).
            **seed_awaken_players(),
            "2431": dict(_deck_player("2431", "library-over", library_over,
                                      {"gcard_deck_edit": 3, "gcard_upgrade": 1, "guide5": 2, "guide6": 1}, 2, 15),
                         diamond=150),
            "2432": _deck_player("2432", "deck-guides", deck_guides, {"gcard_deck_edit": 0}, 0, 5),
            **_disjoint(seed_handbook_players(), seed_shop_players(), seed_vip_players(), seed_package_players(),
                        seed_story_players(), seed_pvp_players(), seed_workshop_players(), seed_hero_players(),
                        seed_friend_players(), _mail_players(),
                        seed_tutorial_players(), seed_chapter_one_players(), seed_tower_players(),
                        seed_event_players(), seed_battle_players()),
            # "friends-main" again, the friend service's player with its mailbox added.
            "2601": seed_mail_players()["2601"],
            # The fragment and decomposition players (2711, 2712).
            **seed_fragment_players(),
            # The arena draft players (2791-2794).
            **seed_arena_players(),
            # The bounty and activity task players (2811-2813).
            **seed_task_players(),
            # The profile players (2851, 2852).
            **seed_profile_players(),
            # The check-in players (2821, 2822).
            **seed_checkin_players(),
            # The notice board's player (2871).
            **seed_board_players(),
            # The achievement player (2823).
            **seed_achievement_players(),
            # The co-op players (2844, 2845).
            **seed_coop_players(),
            # The tutorial battles' player (2831).
            **seed_tutorial_battle_players(),
            # The headless tour's player (2853).
            "2853": _tour_player(),
        },
    }


FRESH = {"level": 1, "exp": 0, "coin": 1000, "diamond": 50, "ticket": 0, "energy": 50}
# The starter collection: the hero card and four level-1 cards (order id, card id), the four in deck 1.
STARTER_HERO = (1, 1011)
STARTER_CARDS = ((2, 10011), (3, 10021), (4, 10061), (5, 10071))
# The card the deck tutorial moves into deck 1, in no deck at first.
TUTORIAL_CARDS = ((6, 50111),)
# The card the upgrade tutorial feeds to the card it upgrades. The deck overview shows it as obtained once
# the chapter has opened the card upgrade ("gudie_card_up_unlock" step 1), and the upgrade tutorial's end
# gives another as its reward ("gcard_upgrade" step 3): each is credited as its step is reached
# (guide_service.py). A new player whose scenario seeds its guides past the first step holds one from
# the start.
UPGRADE_CARD = 2001
GUIDE_CARDS = {("gudie_card_up_unlock", 1): UPGRADE_CARD, ("gcard_upgrade", 3): UPGRADE_CARD}
# The big card the first tutorial battle's end box shows, which the hero editor's tutorial then works
# with. It is credited as that battle ends: step 1 of "battle0-1" where the world map's tutorial follows
# the prologue, step 2 of "guide2" where it plays the battles itself (guide_service.py), whichever comes
# first. A new player whose scenario seeds its guides past that battle holds it from the start.
BIG_CARD = 80003
BIG_CARD_STEPS = (("battle0-1", 1), ("guide2", 2))


def big_card_earned(guides, but=None):
    """Whether the guides (guide id -> step) have passed a step that credits the big card (but: a guide
    not to count)."""
    return isinstance(guides, dict) and any(
        name != but and isinstance(guides.get(name), int) and guides[name] >= step for name, step in BIG_CARD_STEPS)


def _balances(overrides):
    """The record fields of a scenario's new-player settings (energy lives in the shop's entry)."""
    out = {k: int(overrides[k]) for k in ("level", "exp", "coin", "diamond", "ticket") if k in overrides}
    if "energy" in overrides:
        out["shop"] = {"energy": int(overrides["energy"]), "firstBuyEnergy": False}
    return out


def _starter_card(uid, order, cardid):
    row = dict(_card_rows().get(cardid) or {})
    card = {"uid": int(uid), "cardorderid": order, "cardid": cardid, "exp": 0, "vipcard": 0, "bossCard": 0,
            "deckRowId": 0}
    for key in ("level", "awaken", "rarity", "groupid", "groupid2", "elementalid", "power", "leadership",
                "skilleffecttype", "skillcond_1", "skillcond_2", "skilleffectvalue_1", "skilleffectvalue_2",
                "headpic", "originpic", "thumbnail"):
        if key in row:
            value = row[key]
            # The table keeps some numbers as text; the client's records hold numbers.
            if isinstance(value, str) and value.strip().lstrip("-").isdigit():
                value = int(value)
            card[key] = value
    card.setdefault("level", 1)
    return card


def grant_card(uid, record, cardid):
    """Adds a level-1 card of the card table's row to the player's cards, under a new order id;
    answers it."""
    cards = record["cards"] if isinstance(record.get("cards"), list) else []
    record["cards"] = cards
    card = _starter_card(uid, next_card_order(record), cardid)
    cards.append(card)
    return card


_CARD_ROWS = None


def _card_rows():
    global _CARD_ROWS
    if _CARD_ROWS is None:
        path = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "content", "json",
                            "cardbase.json")
        try:
            with open(path, encoding="utf-8") as f:
                _CARD_ROWS = {r["cardid"]: r for r in json.load(f) if isinstance(r, dict) and "cardid" in r}
        except (OSError, ValueError):
            _CARD_ROWS = {}
    return _CARD_ROWS


def fresh_state(uid, overrides=None):
    """The world's state of a player whose role was just made: level 1, coins, diamonds and full energy,
    the starter cards and deck, the guides at their first step, an empty mailbox, the check-in of the
    day, the shop's and VIP's entries, no achievements yet, the default hero, and the card the deck
    tutorial works with (50111) in no deck; a scenario's new-player
    settings (overrides) go over the balances, and its "guides" over the guides' first steps (guides past
    the first tutorial battle bring its big card, BIG_CARD, and guides past the card upgrade's opening the
    upgrade tutorial's card, UPGRADE_CARD)."""
    values = dict(FRESH, **(overrides or {}))
    hero = _starter_card(uid, *STARTER_HERO)
    hero.pop("deckRowId", None)
    cards = [hero] + [_starter_card(uid, o, c) for o, c in STARTER_CARDS + TUTORIAL_CARDS]
    decks = [{"uid": int(uid), "deckid": d, "isdefault": 1 if d == 1 else 0,
              "deckcontent": [o for o, _ in STARTER_CARDS] if d == 1 else []} for d in (1, 2, 3, 4)]
    state = {"level": int(values["level"]), "exp": int(values["exp"]), "coin": int(values["coin"]),
             "diamond": int(values["diamond"]), "ticket": int(values["ticket"]),
             "cards": cards, "cardcap": DEFAULT_CAP, "decks": decks, "viplevel": 0,
             "shop": {"energy": int(values["energy"]), "firstBuyEnergy": False},
             "packages": {"luck": 0}, "vip": {}, "mails": [],
             "achievements": {"done": {}, "progress": {}, "maxProgress": {}},
             "checkin": {"date": _today(), "days": 0, "first": "", "last": "", "nexttime": NEXTTIME,
                         "follow": True},
             "board": {"read": [], "announcements": [], "activities": [], "newActivity": False},
             "hero": fresh_hero(uid, int(values["level"]))}
    if isinstance(values.get("guides"), dict):
        state["guides"] = dict(values["guides"])
        if big_card_earned(state["guides"]):
            grant_card(uid, state, BIG_CARD)
        if whole(state["guides"].get("gudie_card_up_unlock"), 0) >= 1:
            grant_card(uid, state, UPGRADE_CARD)
    return state


def _today():
    """The local date, as the check-in's entry keeps it."""
    return time.strftime("%Y-%m-%d", time.localtime())


class WriteError(RuntimeError):
    """A change the database could not take (a full disk): nothing of it kept, in the file or in memory."""


# Test-only: with this variable set to N, the database may grow by N pages at most past what it holds at
# the start, so that a test meets a full disk ("database or disk is full") once a change needs more.
MAX_PAGES_VARIABLE = "KESTROVE_STORE_MAX_PAGES"
WRITE_FAILED = "服务器暂时无法保存，请稍后再试"


class StoreError(ValueError):
    """A world file the server cannot serve: one line saying what, which file and what to do."""


def _writable(path, mode):
    """Whether this process may use path so; a path without any write permission bit counts as read-only
    for every user (an administrator's process too, which os.access lets through)."""
    return os.access(path, mode) and bool(os.stat(path).st_mode & 0o222)


def _check_world_file(path, new_world):
    """Refuses a world file the server could only lose or fail to keep, before anything opens it."""
    folder = os.path.dirname(os.path.abspath(path))
    if not os.path.isdir(folder):
        raise StoreError("the folder of the world file %s does not exist: make it, or give another --state file"
                         % path)
    if os.path.isdir(path):
        raise StoreError("the world file %s is a folder: give the path of a file to --state" % path)
    if os.path.exists(path):
        if not _writable(path, os.R_OK | os.W_OK):
            raise StoreError("the world file %s cannot be read and written by this server: give it write "
                             "permission, or give another --state file" % path)
        if os.path.getsize(path) == 0 and not new_world:
            raise StoreError("the world file %s is empty (0 bytes): its world may have been lost; restore it "
                             "from a copy, or start with --new-world to make a new world in it" % path)
    if not _writable(folder, os.W_OK | os.X_OK):
        raise StoreError("the folder of the world file %s is not writable (the database keeps its journal "
                         "beside the file): give it write permission, or give another --state file" % path)


def _lock_world(path):
    """Holds the world's lock file (<file>.lock, with the holder's pid) until this process exits; a world
    another server holds is refused."""
    import fcntl
    lock_path = path + ".lock"
    try:
        f = open(lock_path, "a+")
    except OSError as e:
        raise StoreError("the lock file %s of the world cannot be made (%s): give the folder write permission, "
                         "or give another --state file" % (lock_path, e.strerror))
    try:
        fcntl.flock(f.fileno(), fcntl.LOCK_EX | fcntl.LOCK_NB)
    except OSError:
        f.seek(0)
        holder = f.read().strip() or "unknown"
        f.close()
        raise StoreError("the world file %s is in use by another server (pid %s): stop that server, or give "
                         "another --state file" % (path, holder))
    f.seek(0)
    f.truncate()
    f.write(str(os.getpid()))
    f.flush()
    return f


def _text(record):
    return json.dumps(record, ensure_ascii=False, sort_keys=True)


def _kill_hook(store):
    """The progress handler that counts a credit's database steps (and kills at the asked one), or None."""
    store.credit_steps = 0
    at = os.environ.get(KILL_VARIABLE, "")
    at = int(at) if at.isdigit() else at

    def step(committed=False):
        if committed:
            if at == "committed":
                os.kill(os.getpid(), signal.SIGKILL)
            return 0
        store.credit_steps += 1
        if store.credit_steps == at:
            os.kill(os.getpid(), signal.SIGKILL)
        return 0

    return step


def _tour_player():
    """"tour": the headless tour's lived-in player (see testserver/README.md)."""
    record = json.loads(json.dumps(seed_home_players()["2004"]))
    record.update({"uid": "2853", "keys": ["mobile:tour"], "viplevel": 2, "vipExpires": 4102444800000,
                   "level": 35, "exp": 116000, "diamond": 5000, "coin": 50000,
                   "cards": sample_cards("2853"), "cardcap": DEFAULT_CAP, "decks": sample_decks("2853")})
    # A clean collection: the unknown card left out, a full first deck of eight different cards, the
    # second of two, two cards in no deck (the decomposition's rows).
    record["cards"] = [c for c in record["cards"] if c["cardid"] != 99991]
    # The four cards its battles play, raised as a level-35 player's would be.
    for card in record["cards"]:
        if card["cardorderid"] in (100, 101, 102, 103):
            card.update(leadership=9, power=800, level=max(card["level"], 10))
    for deck in record["decks"]:
        deck["deckcontent"] = {1: [100, 101, 102, 103, 104, 105, 106, 107], 2: [108, 109]}.get(
            deck["deckid"], [])
    record["packages"] = {"luck": 25, "recharged": True}  # the shop's card packages
    # Achievements as its level and records have them: the three level ones reached (two claimed),
    # friends, cards and wins under way.
    record["achievements"] = {"done": {"101": 1, "102": 1, "103": 0},
                              "progress": {"124": 5, "125": 12, "165": 30, "202": 0},
                              "maxProgress": {"124": 20, "125": 25, "165": 45, "202": 1}}
    record["role"] = {"nickname": "巡游者", "gender": 0, "signature": "天天向上", "code": ""}
    record["chat"] = {"history": sample_history("2853", "巡游者")}
    for quiet in ("pushes", "events"):
        record["home"].pop(quiet, None)
    record["home"]["boardValid"] = True  # the board's button, the menu's redeem and own-code buttons
    record["home"]["friendRequest"] = True
    record["home"]["dramaPlayed"] = True  # the world boss's opening drama seen
    # The card button, the board and the dig opened, their first-visit guides done; the story's and the
    # tower's too.
    record["guides"].update({g: 9 for g in (
        "guide_card", "guide7", "guide_dig", "guide_free_fight", "gcard_deck_edit", "gcard_upgrade",
        "guide_home_card_btn", "guide_first_card", "guide_eight_unlocked", "gudie_card_up_unlock",
        "guide_card_up_first_in", "guide_card_edit_unlock", "guide6", "guide_tower", "guide_ladder_fight",
        "guide_arena_fight", "guide_fragment", "chapt_intro_1", "chapt_intro_2", "chapt_intro_3",
        "chapt_intro_4", "guide7_a", "guide7_b", "guide7_c")})
    # The profile: a head picture, a favourite card, titles, a win record and an unbound account.
    record.update({"headpic": "card_head_1011.png", "favoritecard": 10022, "titles": [3, 5], "titleid": 3,
                   "battlewin": 30, "battletotal": 52, "binds": {},
                   "handbook": [1011, 1012, 1013, 10012, 10022, 10033, 10043, 10052]})
    record["home"]["headpic"] = record["headpic"]
    # Friends (three of five online) and a request waiting; the mailbox of "friends-main": read and
    # unread letters, one with an attachment.
    record.update({"friends": ["2602", "2605", "2606", "2607", "2608"], "friendRequests": ["2604"],
                   "hongbaoSends": 2, "hongbaoSent": [], "hongbaoFrom": {}})
    record["mails"] = json.loads(json.dumps(seed_mail_players()["2601"]["mails"]))
    # The story through chapter 2 and chapter 3 up to its tenth stage, the tower's third chapter at its
    # fifth floor (the sixth brings an award draw), a digger sent two hours ago.
    sides = seed_tower_players()["2781"]
    record["story"] = json.loads(json.dumps(sides["story"]))
    record["story"]["energy"] = 60
    record["tower"] = {"3": {"progress": 5, "power": 50, "resetNum": 0}}
    record["dig"] = {"digid": "3_1", "status": 1, "endsAt": int(time.time() * 1000) + 2 * 3600 * 1000}
    # The PvP hall: free battles left, a ladder place, an arena draft begun.
    record["free"] = {"num": 3, "total": 5}
    record["ladder"] = {"score": 880, "rank": 12, "times": {"num": 2, "total": 10}, "ladderBadge": 43,
                        "dayText": "今日禁用兽族"}
    record["arena"] = json.loads(json.dumps(seed_arena_players()["2791"]["arena"]))
    # The hero with experience to spend.
    record["hero"] = json.loads(json.dumps(seed_hero_players()["2451"]["hero"]))
    record["hero"]["card"]["uid"] = 2853
    # The special events of "event-owner", as this player's.
    events = json.loads(json.dumps(seed_event_players()["2841"]["specialEvents"]).replace('"2841"', '"2853"'))
    for event in events:
        event["drama_played"]["2853"] = 1  # their opening dramas seen
    record["specialEvents"] = events
    # The day's tasks and activity, today's check-in done (the fourth of the month), VIP with today's
    # packages.
    tasks = seed_task_players()
    record["tasks"] = json.loads(json.dumps(tasks["2811"]["tasks"]))
    record["activity"] = json.loads(json.dumps(tasks["2813"]["activity"]))
    today = _today()
    record["checkin"] = {"date": today, "days": min(4, int(today[8:])), "first": today[:8] + "01", "last": today, "nexttime": NEXTTIME}
    record["vip"] = json.loads(json.dumps(seed_vip_players()["2503"]["vip"]))
    record["vip"].pop("leftIn", None)
    # The notice board's activities and announcements.
    record["board"] = json.loads(json.dumps(seed_board_players()["2871"]["board"]))
    return record


def _mail_players():
    return {uid: p for uid, p in seed_mail_players().items() if uid != "2601"}


def _disjoint(*groups):
    """The seeded groups as one map; a uid seeded twice would silently replace a player, so it is refused."""
    out = {}
    for group in groups:
        twice = sorted(set(out) & set(group))
        if twice:
            raise ValueError("players seeded twice: " + ", ".join(twice))
        out.update(group)
    return out


def _deck_player(uid, device, make, guides, viplevel, level):
    cards, decks = make(uid)
    return {"uid": uid, "keys": ["mobile:" + device], "tokens": [],
            "role": {"nickname": device, "gender": 0, "signature": "", "code": ""},
            "guides": dict(guides, guide0=1), "cards": cards, "cardcap": DEFAULT_CAP, "decks": decks,
            "viplevel": viplevel, "level": level}


class PlayerStore:
    """The players, kept in an SQLite database (one file, or in memory), and the records the services
    change in place (get_player, then save())."""

    def __init__(self, path=None, export=None, token_days=TOKEN_DAYS, clock=time.time, new_world=False,
                 exclusive=False):
        """path: the world file (None: a world in memory); new_world: an empty file is taken as a new world
        (else refused, as a world that may have been lost); exclusive: the world is this process's alone
        (a lock held until it exits; a second server on the file is refused). A file that cannot serve
        is refused with StoreError, untouched."""
        self.lock = threading.RLock()
        self.path = path
        self.export = export
        # A login token lasts token_days days from its issue (clock: seconds); expired ones are dropped.
        self.token_seconds = float(token_days) * 86400
        self.clock = clock
        self.started = clock()
        self._others = {}
        self._touched = set()  # the players handed out live this run: the ones a save() looks at
        self._written = {}  # uid -> the record's text as the database holds it
        self.credit_steps = 0  # the database steps of the last credit (see _kill_hook)
        self._staged_duels = {}  # uid -> the duel state text (None: no row) the next commit writes
        self._staged_made = None
        # What a scenario sets for the players made in this run ({"level", "exp", "coin", "diamond",
        # "energy", "ticket", "guides"}): their fresh state, and the records of scripted tokens' players (which
        # have no role: "nickname" names them).
        self.new_player = {}
        self.lock_file = None
        if path:
            _check_world_file(path, new_world)
            if exclusive:
                self.lock_file = _lock_world(path)
        try:
            self.db = sqlite3.connect(path or ":memory:", check_same_thread=False, isolation_level=None)
            version = self._schema_version()
            if version is not None and path:
                damage = self.db.execute("PRAGMA quick_check").fetchone()[0]
                if damage != "ok":
                    raise StoreError("the world file %s is damaged (SQLite: %s): restore it from a copy, or give "
                                     "another --state file" % (path, damage))
            if path:
                # Every battle route writes its duel: a commit appends to the write-ahead log and is in
                # the file once it returns (a killed server loses none), without waiting for the disk
                # each time (a loaded disk made every battle command wait tens of ms).
                self.db.execute("PRAGMA journal_mode = WAL")
                self.db.execute("PRAGMA synchronous = NORMAL")
        except sqlite3.DatabaseError as e:
            what = "is not a player store" if "not a database" in str(e) else "is damaged"
            raise StoreError("the world file %s %s (SQLite: %s): restore it from a copy, or give another --state "
                             "file" % (path, what, e))
        if version is None:
            self.data = _seed()
            self._create()
            self._written[" nextUid"] = str(self.data["nextUid"])
        elif version != SCHEMA_VERSION:
            raise StoreError("the world file %s has schema %s, this server knows %d: use the server it was made "
                             "with, or give another --state file" % (path, version, SCHEMA_VERSION))
        else:
            try:
                self.data = self._load()
                # A world file made before the duels were kept gets their table.
                self.db.execute("CREATE TABLE IF NOT EXISTS duels (uid TEXT PRIMARY KEY, state TEXT NOT NULL)")
                self._check_duels()
            except sqlite3.DatabaseError as e:
                raise StoreError("the world file %s is damaged (SQLite: %s): restore it from a copy, or give "
                                 "another --state file" % (path, e))
            self._written[" nextUid"] = str(self.data["nextUid"])
        pages = os.environ.get(MAX_PAGES_VARIABLE, "")
        if pages.isdigit():
            used = self.db.execute("PRAGMA page_count").fetchone()[0]
            self.db.execute("PRAGMA max_page_count = %d" % (used + int(pages)))
        self._write_export()

    # ---- the database

    def _schema_version(self):
        tables = {r[0] for r in self.db.execute("SELECT name FROM sqlite_master WHERE type = 'table'")}
        if "meta" not in tables:
            if tables:
                raise StoreError("the world file %s is not a player store (its tables: %s): give another --state "
                                 "file" % (self.path, ", ".join(sorted(tables))))
            return None
        row = self.db.execute("SELECT value FROM meta WHERE key = 'schema'").fetchone()
        if row is None or not str(row[0]).isdigit():
            raise StoreError("the world file %s has a meta table without its schema row: it is damaged or not a "
                             "player store; restore it from a copy, or give another --state file" % self.path)
        return int(row[0])

    def _create(self):
        with self._transaction() as cur:
            cur.execute("CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)")
            cur.execute("CREATE TABLE players (uid TEXT PRIMARY KEY, record TEXT NOT NULL)")
            cur.execute("CREATE TABLE receipts (seq INTEGER PRIMARY KEY AUTOINCREMENT, txn TEXT UNIQUE NOT NULL, "
                        "uid TEXT NOT NULL, product TEXT NOT NULL)")
            cur.execute("CREATE TABLE duels (uid TEXT PRIMARY KEY, state TEXT NOT NULL)")
            cur.execute("INSERT INTO meta VALUES ('schema', ?), ('nextUid', ?)",
                        (str(SCHEMA_VERSION), str(self.data["nextUid"])))
            for uid, record in self.data["players"].items():
                text = _text(record)
                cur.execute("INSERT INTO players VALUES (?, ?)", (uid, text))
                self._written[uid] = text

    def _load(self):
        players = {}
        for uid, text in self.db.execute("SELECT uid, record FROM players"):
            try:
                record = json.loads(text)
            except (TypeError, ValueError) as e:
                record, problem = None, str(e)
            else:
                problem = "not a record" if not isinstance(record, dict) else None
                if problem is None and not (isinstance(record.get("keys"), list)
                                            and isinstance(record.get("tokens"), list)):
                    problem = "no list of keys or tokens"
            if problem is not None:
                raise StoreError("the world file %s holds a damaged record of player %s (%s): restore the file "
                                 "from a copy, or give another --state file" % (self.path, uid, problem))
            players[uid] = record
            self._written[uid] = text
        row = self.db.execute("SELECT value FROM meta WHERE key = 'nextUid'").fetchone()
        return {"nextUid": int(row[0]) if row else 3001, "players": players}

    def _check_duels(self):
        """A kept duel that cannot be played on refuses the world, as a damaged record does: dropping it
        would lose its stake (spent at its start) and the battle its persons were playing."""
        for uid, text in self.db.execute("SELECT uid, state FROM duels ORDER BY uid"):
            found = battle_service.kept_row_problem(text)
            if found is not None:
                name, problem = found
                raise StoreError("the world file %s holds a damaged duel %s (%s): restore the file from a copy, "
                                 "or give another --state file" % (
                                     self.path, "%s of player %s" % (name, uid) if name else "row of player %s" % uid,
                                     problem))

    @contextlib.contextmanager
    def _transaction(self):
        cur = self.db.cursor()
        cur.execute("BEGIN IMMEDIATE")
        try:
            yield cur
        except BaseException:
            cur.execute("ROLLBACK")
            raise
        cur.execute("COMMIT")

    def _commit(self, receipt=None):
        """Writes every changed player (and the next uid, and a credited receipt) in one transaction."""
        changed = []
        for uid in sorted(self._touched):
            record = self.data["players"].get(uid)
            if record is None:
                continue
            text = _text(record)
            if text != self._written.get(uid):
                changed.append((uid, text))
        next_uid = str(self.data["nextUid"])
        duels, made = self._staged_duels, self._staged_made
        self._staged_duels, self._staged_made = {}, None
        if (not changed and receipt is None and not duels and made is None
                and next_uid == self._written.get(" nextUid", next_uid)):
            return
        hook = _kill_hook(self) if receipt is not None else None
        if hook is not None:
            self.db.set_progress_handler(hook, 1)
        try:
            with self._transaction() as cur:
                for uid, text in changed:
                    cur.execute("INSERT OR REPLACE INTO players VALUES (?, ?)", (uid, text))
                cur.execute("UPDATE meta SET value = ? WHERE key = 'nextUid'", (next_uid,))
                if receipt is not None:
                    cur.execute("INSERT INTO receipts (txn, uid, product) VALUES (?, ?, ?)", receipt)
                for uid, text in sorted(duels.items()):
                    if text is None:
                        cur.execute("DELETE FROM duels WHERE uid = ?", (uid,))
                    else:
                        cur.execute("INSERT OR REPLACE INTO duels VALUES (?, ?)", (uid, text))
                if made is not None:
                    cur.execute("INSERT OR REPLACE INTO meta VALUES ('duelsMade', ?)", (str(made),))
        except sqlite3.Error as e:
            # Not written (a full disk): memory goes back to what the database holds.
            self._restore([uid for uid, _ in changed])
            raise WriteError("the world file %s could not be written (%s)" % (self.path or "in memory", e))
        finally:
            if hook is not None:
                self.db.set_progress_handler(None, 1)
        if hook is not None:
            hook(committed=True)  # committed, not yet answered
        for uid, text in changed:
            self._written[uid] = text
        self._written[" nextUid"] = next_uid
        self._write_export()

    def _restore(self, uids):
        """The records of uids as the database holds them (a player it never held is forgotten), and the
        next uid with them."""
        for uid in uids:
            record = self.data["players"].get(uid)
            if uid not in self._written:
                self.data["players"].pop(uid, None)
            elif record is not None:
                record.clear()
                record.update(json.loads(self._written[uid]))
        if " nextUid" in self._written:
            self.data["nextUid"] = int(self._written[" nextUid"])

    def _write_export(self):
        """The JSON view of the store ({"nextUid", "players"}) that tests and people read, when asked for."""
        if not self.export:
            return
        tmp = self.export + ".tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            json.dump(self.data, f, ensure_ascii=False, indent=1)
        os.replace(tmp, self.export)

    def _save(self):
        self._commit()

    def _by_key(self, key):
        for player in self.data["players"].values():
            if key in player["keys"]:
                return player
        return None

    # ---- the API the services use

    def player(self, uid):
        """A copy of a player's record, or None."""
        with self.lock:
            p = self.data["players"].get(str(uid))
            return json.loads(json.dumps(p)) if p else None

    def get_player(self, uid):
        """The live record of a player, which a service changes in place and then save()s; a uid the
        store did not issue (a scripted token's) gets a record kept in memory only."""
        with self.lock:
            p = self.data["players"].get(str(uid))
            if p is None:
                p = self._others.get(str(uid))
                if p is None:
                    p = self._others[str(uid)] = {"uid": str(uid), **_balances(self.new_player)}
                    if "nickname" in self.new_player:
                        p["role"] = {"nickname": str(self.new_player["nickname"]), "gender": 0, "signature": "",
                                     "code": ""}
            else:
                self._touched.add(str(uid))
            return p

    def save(self):
        """Commits every change made to the live records since the last save, in one transaction."""
        with self.lock:
            self._save()

    def credit(self, transaction, uid, product, apply):
        """Credits a store receipt once: apply(record) changes the player's live record, and the record
        and the receipt are committed in one transaction. Answers False, changing nothing, for a
        transaction credited before (in this run or an earlier one)."""
        with self.lock:
            if self.db.execute("SELECT 1 FROM receipts WHERE txn = ?", (transaction,)).fetchone():
                return False
            record = self.get_player(uid)
            before = json.loads(json.dumps(record))
            apply(record)
            try:
                self._commit(receipt=(transaction, str(uid), product))
            except BaseException:
                record.clear()
                record.update(before)
                raise
            return True

    def credited(self, transaction):
        """The credit of a store receipt ({"uid", "product"}), or None when it was never credited."""
        with self.lock:
            row = self.db.execute("SELECT uid, product FROM receipts WHERE txn = ?", (transaction,)).fetchone()
        return {"uid": row[0], "product": row[1]} if row else None

    def credits(self):
        """The credited receipts, oldest first: [{"uid", "product", "transaction"}]."""
        with self.lock:
            rows = self.db.execute("SELECT uid, product, txn FROM receipts ORDER BY seq").fetchall()
        return [{"uid": u, "product": p, "transaction": t} for u, p, t in rows]

    def duel_rows(self):
        """The kept duel states ({uid: state}, battle_service.py); a row that does not read is left out
        with a warning naming it."""
        rows = {}
        with self.lock:
            for uid, text in self.db.execute("SELECT uid, state FROM duels").fetchall():
                try:
                    state = json.loads(text)
                except (TypeError, ValueError) as e:
                    state = e
                if not isinstance(state, dict):
                    print("[store] the kept duel of player %s in %s does not read (%s): left out" % (
                        uid, self.path or "memory", state), file=sys.stderr, flush=True)
                    continue
                rows[uid] = state
        return rows

    def duels_made(self):
        """How many duels the world has made (their numbers go on across runs)."""
        with self.lock:
            row = self.db.execute("SELECT value FROM meta WHERE key = 'duelsMade'").fetchone()
        return int(row[0]) if row and str(row[0]).isdigit() else 0

    def stage_duels(self, rows, made=None):
        """Has the duel states of rows ({uid: state or None for none}) and the count of duels made written
        with the next commit of the store, in its transaction."""
        with self.lock:
            for uid, state in rows.items():
                self._staged_duels[str(uid)] = None if state is None else json.dumps(state, sort_keys=True)
            if made is not None:
                self._staged_made = made

    def save_duels(self):
        """Commits the staged duel states (with any change of the records not yet written)."""
        with self.lock:
            self._commit()

    def uids(self):
        """Every player's uid."""
        with self.lock:
            return list(self.data["players"])

    def change(self, uid, fn):
        """One change of the store: fn(record) on the live record of uid (a uid the store did not issue
        gets a record kept in memory only), then one save; answers what fn answers."""
        with self.lock:
            p = self.get_player(uid)
            out = fn(p)
            self._save()
            return out

    def login(self, kind, key):
        """(uid, token) for the player of the key (made when new), or None when the key is refused."""
        if not isinstance(key, str) or not key or key == "bad":
            return None
        with self.lock:
            player = self._by_key(kind + ":" + key)
            if player is None:
                uid = str(self.data["nextUid"])
                self.data["nextUid"] += 1
                player = {"uid": uid, "keys": [kind + ":" + key], "tokens": [], "role": None, "guides": {}}
                self.data["players"][uid] = player
            self._touched.add(player["uid"])
            token = "tok-" + secrets.token_hex(12)
            self._drop_old_tokens(player)
            player["tokens"].append(token)
            player.setdefault("tokenIssued", {})[token] = int(self.clock())
            del player["tokens"][:-MAX_TOKENS]
            player["tokenIssued"] = {t: player["tokenIssued"][t] for t in player["tokens"] if t in player["tokenIssued"]}
            self._save()
            return player["uid"], token

    def _token_expired(self, player, token):
        """Whether a token of the player is past its time (one without an issue time, of an older world
        file, counts as issued when this server started)."""
        issued = (player.get("tokenIssued") or {}).get(token, self.started)
        return self.clock() - issued >= self.token_seconds

    def _drop_old_tokens(self, player):
        kept = [t for t in player.get("tokens") or [] if not self._token_expired(player, t)]
        if kept != player.get("tokens"):
            player["tokens"] = kept
            player["tokenIssued"] = {t: v for t, v in (player.get("tokenIssued") or {}).items() if t in kept}
            self._touched.add(player["uid"])

    def uid_for_token(self, token):
        """The player of a login token that has not expired, or None (an expired one is dropped)."""
        if not isinstance(token, str) or not token:
            return None
        with self.lock:
            for player in self.data["players"].values():
                if token in player["tokens"]:
                    if self._token_expired(player, token):
                        self._drop_old_tokens(player)
                        self._save()
                        return None
                    return player["uid"]
        return None

    def token_reply(self, path, form):
        kind, field = TOKEN_ROUTES[path]
        try:
            issued = self.login(kind, (form or {}).get(field))
        except WriteError as e:
            print("[store] a login not kept: %s" % e, file=sys.stderr, flush=True)
            return {"errcode": 500, "errmsg": WRITE_FAILED}
        if issued is None:
            return {"errcode": 1001, "errmsg": "登录被拒绝"}
        return {"uid": issued[0], "token": issued[1]}

    def role_reply(self, uid, route, body):
        if uid is None:
            return {"status": 401, "err_msg": "not entered"}
        body = body if isinstance(body, dict) else {}
        with self.lock:
            player = self.data["players"].get(uid)
            if player is None:
                return {"status": 401, "err_msg": "no such player"}
            if route == "main.roleInitHandler.getInitState":
                return {"status": 200, "inited": player["role"] is not None}
            if route == "main.userAccountHandler.getRandomName":
                gender = 1 if body.get("gender") == 1 else 0
                return {"status": 200, "name": random.choice(NAMES[gender])}
            nickname = body.get("nickname")
            if not isinstance(nickname, str) or not nickname or len(nickname) > MAX_NAME:
                return {"status": 500, "err_msg": "名字须为1到6个字"}
            if player["role"] is not None:
                return {"status": 500, "err_msg": "角色已存在"}
            player["role"] = {"nickname": nickname, "gender": 1 if body.get("gender") == 1 else 0,
                              "signature": str(body.get("signature") or ""), "code": str(body.get("code") or "")}
            # The world's state of a new player, made once here and kept.
            for key, value in fresh_state(uid, self.new_player).items():
                if key == "guides":
                    player["guides"] = dict(value, **(player.get("guides") or {}))
                else:
                    player.setdefault(key, value)
            self._touched.add(uid)
            self._save()
            return {"status": 200}
