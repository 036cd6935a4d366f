"""The players of the local test server, one store for both sides (HTTP logins and the session).

A player record: {"uid", "keys" (the login keys that name it: "mobile:<macaddr>", "qq:<code>",
"weibo:<code>"), "tokens" (every token issued to it), "role" (null, or {"nickname", "gender",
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

With a state file (--state FILE) the store is read from it at start (a missing file starts from the
seed) and written back, whole and atomically, after every change.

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

import json
import os
import random
import secrets
import threading

from card_service import DEFAULT_CAP, deck_tutorial, deck_veteran, sample_cards, sample_decks
from card_service import deck_guides, library_over
from home_service import seed_home_players
from handbook_service import seed_handbook_players
from shop_service import seed_shop_players
from vip_service import seed_vip_players
from shop_packages_service import seed_package_players
from story_service import seed_story_players
from story_service import seed_tutorial_players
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
from battle_service import seed_battle_players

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
    return {
        "nextUid": 3001,
        "players": {
            "2001": {"uid": "2001", "keys": ["mobile:demo-returning"], "tokens": [],
                     "role": {"nickname": "归来者", "gender": 0, "signature": "", "code": ""},
                     "guides": {"guide0": 1}, "cards": sample_cards("2001"), "cardcap": DEFAULT_CAP,
                     "decks": sample_decks("2001")},
            "2002": _deck_player("2002", "deck-veteran", deck_veteran, {"gcard_deck_edit": 2}, 2, 15),
            "2003": _deck_player("2003", "deck-tutorial", deck_tutorial, {"gcard_deck_edit": 1}, 0, 5),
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
                        seed_tutorial_players(), seed_tower_players(),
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


def _tour_player():
    """"tour": every feature unlocked as for home-full, level 35, VIP 2, a dozen cards and decks."""
    record = json.loads(json.dumps(seed_home_players()["2004"]))
    record.update({"uid": "2853", "keys": ["mobile:tour"], "viplevel": 2, "vipExpires": 4102444800000,
                   "level": 35, "diamond": 5000, "coin": 50000,
                   "cards": sample_cards("2853"), "cardcap": DEFAULT_CAP, "decks": sample_decks("2853")})
    record["packages"] = {"luck": 25, "recharged": True}  # the shop's card packages
    # The achievement screen's record: 101 completed and claimable, 102 halfway.
    record["achievements"] = {"done": {"101": 0}, "progress": {"102": 1}, "maxProgress": {"102": 2}}
    record["role"] = {"nickname": "巡游者", "gender": 0, "signature": "", "code": ""}
    for quiet in ("pushes", "friendRequest", "events"):
        record["home"].pop(quiet, None)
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
    def __init__(self, path=None):
        self.lock = threading.Lock()
        self.path = path
        self._others = {}
        self.data = _seed()
        if path and os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                loaded = json.load(f)
            if not isinstance(loaded, dict) or not isinstance(loaded.get("players"), dict):
                raise ValueError("not a player store: " + path)
            self.data = loaded

    def _save(self):
        if not self.path:
            return
        tmp = self.path + ".tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            json.dump(self.data, f, ensure_ascii=False, indent=1)
        os.replace(tmp, self.path)

    def _by_key(self, key):
        for player in self.data["players"].values():
            if key in player["keys"]:
                return player
        return None

    def player(self, uid):
        with self.lock:
            p = self.data["players"].get(str(uid))
            return json.loads(json.dumps(p)) if p else None

    def get_player(self, uid):
        """The live record of a player, whose "guides" the guide routes change (then save()); a uid the
        store did not issue (a scripted token's) gets a record kept in memory only."""
        with self.lock:
            p = self.data["players"].get(str(uid))
            if p is None:
                p = self._others.setdefault(str(uid), {"uid": str(uid)})
            return p

    def save(self):
        with self.lock:
            self._save()

    def change(self, uid, fn):
        """One change of the store: fn(record) on the live record of uid (a uid the store did not issue
        gets a record kept in memory only), then one save; answers what fn answers."""
        with self.lock:
            p = self.data["players"].get(str(uid))
            if p is None:
                p = self._others.setdefault(str(uid), {"uid": str(uid)})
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
            token = "tok-" + secrets.token_hex(12)
            player["tokens"].append(token)
            self._save()
            return player["uid"], token

    def uid_for_token(self, token):
        if not isinstance(token, str) or not token:
            return None
        with self.lock:
            for player in self.data["players"].values():
                if token in player["tokens"]:
                    return player["uid"]
        return None

    def token_reply(self, path, form):
        kind, field = TOKEN_ROUTES[path]
        issued = self.login(kind, (form or {}).get(field))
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
            self._save()
            return {"status": 200}
