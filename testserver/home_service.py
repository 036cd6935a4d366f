"""The home screen's session routes, answered from the player record's optional "home" entry.

A player's "home" entry (all keys optional): {"level" (the account level of a record without one; the
account "main.userAccountHandler.getMyAccountAndEx" answers, when no script answers it, is the record's:
the role's nickname and gender, level, experience, coins, diamonds, tickets and energy, with "headpic" when the entry has one), "friendRequest" (bool),
"bossAlive" (bool), "dramaPlayed" (bool), "events" (the special events, a list of records),
"firstBuy" (bool), "pushes" (pushes sent after the special-event list, the client's first request once
the home view stands: [{"route", "body", "delay"}]), "closeOnBoss" (the session closes instead of
answering "main.bossHandler.isBossAlive")}.

Session routes (answered when no script answers them; replies judged by the presence of "errcode"
leave it out on success):
  main.specialEventHandler.getEventList       {"uncompleteNum", "eventList"} (+ the pushes)
  main.friendHandler.checkHaveUnhandleRequest {"status": 200, "res"}
  main.bossHandler.isBossAlive                {"isBossAlive"} (+ "msg" when not alive)
  main.bossHandler.getDramaPlayed             {"result": {"played"}}
  main.bossHandler.setDramaPlayed             {} (the drama counts as played from then on)
  main.energyHandler.checkFirstBuy            {"buyed"}
The seeded players "home-full" (level 35, every feature unlocked) and "home-low" (level 29) are in
player_store.py.

The header, menu and top row (the "home" entry's keys "newPlayer" {"isNew", "leftTime"},
"firstChargeTaken", "awardNum", "mailCount", "hasNewAch", "activeTask" {"hasAward", "hasNoonChance",
"hasNightChance", "isNoonGetted", "isNightGetted"}, "boardValid" (the board's switch
"main.breakFruitHandler.isEatable" answers {"valid": true, "hasCommented": true})):
  main.userAccountHandler.isNewPlayer         {"isNewPlayer": {"isNew", "leftTime"}}
  main.shopHandler.isFirstCharge              {"isGetFirstChargeAward"}; for a player with a "packages"
                                              entry (shop_packages_service.py) whether its gift was taken
  main.guideHandler.hasMenuNewEvent           {"hasNewAch"}
  main.mailHandler.checkAward                 {"awardNum"}
  main.mailHandler.checkMail                  {"count"}
  main.activeTaskHandler.checkAward           {"hasAward", "hasFreeEnergy": {..., "serverTime"}}
"serverTime" is the server's clock (UTC text with milliseconds) moved by the scenario's options. A
scenario's "home" object holds the options: "serverTimeOfDay" ("HH:MM:SS": the server time is today's
that time in the zone "zoneMinutes" east of UTC, default 480), "serverTimeOffset" (ms added to the
clock), "activeTask" (keys over the player's), "swap" (the new-player reply waits 500 ms, so the
first-charge reply comes first) and "pushes" (sent after the first activity-award reply).
The seeded players "home-gift", "home-new" and "home-ladder" are described at seed_home_players.
"""

import copy
import datetime
import time

import balances
from chat_service import sample_history
from values import role_names, whole

ROUTES = ("main.specialEventHandler.getEventList", "main.friendHandler.checkHaveUnhandleRequest",
          "main.bossHandler.isBossAlive", "main.bossHandler.getDramaPlayed", "main.bossHandler.setDramaPlayed",
          "main.energyHandler.checkFirstBuy", "main.userAccountHandler.getMyAccountAndEx",
          "main.activeTaskHandler.checkAward", "main.guideHandler.hasMenuNewEvent", "main.mailHandler.checkAward",
          "main.mailHandler.checkMail", "main.shopHandler.isFirstCharge", "main.userAccountHandler.isNewPlayer",
          "main.breakFruitHandler.isEatable")

# The menu and top-row routes: answered for every player (the "home" entry's keys, else these).
SHARED = {"main.activeTaskHandler.checkAward", "main.guideHandler.hasMenuNewEvent", "main.mailHandler.checkAward",
          "main.mailHandler.checkMail", "main.shopHandler.isFirstCharge", "main.userAccountHandler.isNewPlayer"}

DEFAULT_ACTIVE = {"hasAward": False, "hasNoonChance": False, "hasNightChance": False, "isNoonGetted": True,
                  "isNightGetted": True}

# The pushes the seeded "home-full" player gets once its home view stands.
FULL_PUSHES = [
    {"route": "requestFriend", "body": {}, "delay": 500},
    {"route": "storyAward", "body": {"cardid": 1001}, "delay": 1000},
    {"route": "storyAward", "body": {"cardid": 1002}, "delay": 4000},
    {"route": "requestFright", "body": {"data": 0, "friendInfo": {"uid": "2005", "nickname": "试炼者"}}, "delay": 1500},
    {"route": "requestFright", "body": {"data": 1}, "delay": 1600},
    {"route": "requestFright", "body": {"data": "2"}, "delay": 1700},
    {"route": "requestFright", "body": {"data": 3}, "delay": 1800},
]


def seed_home_players():
    """The records of the seeded home players (uid -> record), every feature's guide done for home-full;
    the ladder, arena and fragment pointers (which hold every other tap) done for home-full and home-low.

    "home-gift" (uid 2006): a new player with 3 723 000 ms of the gift left, not VIP, the board unlocked,
    every hint done. "home-new" (uid 2007): no "first_in" yet. "home-ladder" (uid 2008): level 35, the
    ladder and the arena unlocked, neither tutorial done."""
    done = {name: 9 for name in ("first_in", "guide0", "guide1", "guide2", "guide3", "guide4", "guide5",
                                 "guide_prelude_7_0", "guide_home_fight_btn", "guide_home_hero_btn",
                                 "guide_home_frag_btn", "guide_home_shop_btn", "gudie_shop")}
    hints = dict(done, guide7=1, guide_card=1, guide_first_card=1, guide_home_card_btn=9, guide_ladder_fight=1,
                 guide_arena_fight=1, guide_fragment=1, gcard_deck_edit=1, gcard_upgrade=1)
    ladder = {k: v for k, v in hints.items() if k not in ("guide_ladder_fight", "guide_arena_fight")}
    return {
        "2006": {"uid": "2006", "keys": ["mobile:home-gift"], "tokens": [],
                 "role": {"nickname": "礼包玩家", "gender": 0, "signature": "", "code": ""}, "guides": dict(hints),
                 "home": {"level": 12, "newPlayer": {"isNew": True, "leftTime": 3723000},
                          "firstChargeTaken": False, "awardNum": 1, "mailCount": 0, "boardValid": True,
                          "headpic": "head_home_1.png"}},
        "2007": {"uid": "2007", "keys": ["mobile:home-new"], "tokens": [],
                 "role": {"nickname": "初来者", "gender": 1, "signature": "", "code": ""}, "guides": {"guide0": 1},
                 "home": {"level": 1}},
        "2008": {"uid": "2008", "keys": ["mobile:home-ladder"], "tokens": [],
                 "role": {"nickname": "天梯玩家", "gender": 0, "signature": "", "code": ""}, "guides": ladder,
                 "home": {"level": 35}},
        "2004": {"uid": "2004", "keys": ["mobile:home-full"], "tokens": [],
                 "role": {"nickname": "满级玩家", "gender": 0, "signature": "", "code": ""},
                 "guides": dict(done, guide_ladder_fight=1, guide_arena_fight=1, guide_fragment=1),
                 "home": {"level": 35, "friendRequest": True, "bossAlive": True, "dramaPlayed": False,
                          "events": [{"event_id": 3, "event_order_id": 31, "drama_played": 0}],
                          "pushes": FULL_PUSHES, "firstBuy": True},
                 "chat": {"history": sample_history("2004", "满级玩家")}},
        "2005": {"uid": "2005", "keys": ["mobile:home-low"], "tokens": [],
                 "role": {"nickname": "新手玩家", "gender": 1, "signature": "", "code": ""},
                 "guides": {"first_in": 1, "guide0": 1, "guide_ladder_fight": 1, "guide_arena_fight": 1,
                            "guide_fragment": 1},
                 "home": {"level": 29, "closeOnBoss": True}},
    }


def _utc_text(ms):
    t = datetime.datetime.fromtimestamp(ms / 1000.0, datetime.timezone.utc)
    return t.strftime("%Y-%m-%dT%H:%M:%S.") + "%03dZ" % (t.microsecond // 1000)


class HomeService:
    def __init__(self, players, clock=None, options=None):
        # players: get_player(uid) -> the record (player_store.PlayerStore or guide_service.MemoryPlayers);
        # clock: () -> ms since 1970 (the session clock); options: the scenario's "home" object.
        self.players = players
        self.clock = clock or (lambda: time.time() * 1000.0)
        self.options = options if isinstance(options, dict) else {}
        self._pushed = False

    def server_time(self):
        """The server's current time in ms, moved as the scenario says."""
        now = self.clock() + float(self.options.get("serverTimeOffset", 0))
        of_day = self.options.get("serverTimeOfDay")
        if isinstance(of_day, str):
            zone = datetime.timezone(datetime.timedelta(minutes=int(self.options.get("zoneMinutes", 480))))
            day = datetime.datetime.fromtimestamp(now / 1000.0, zone)
            h, m, sec = (int(x) for x in of_day.split(":"))
            at = day.replace(hour=h, minute=m, second=sec, microsecond=0)
            now = at.timestamp() * 1000.0
        return now

    def shared(self, route, home):
        if route == "main.userAccountHandler.isNewPlayer":
            np = home.get("newPlayer") or {"isNew": False, "leftTime": 0}
            reply = {"isNewPlayer": {"isNew": bool(np.get("isNew")), "leftTime": np.get("leftTime", 0)}}
            if self.options.get("swap"):
                reply["__delay"] = 500
            return reply
        if route == "main.shopHandler.isFirstCharge":
            return {"isGetFirstChargeAward": bool(home.get("firstChargeTaken", True))}
        if route == "main.guideHandler.hasMenuNewEvent":
            return {"hasNewAch": bool(home.get("hasNewAch"))}
        if route == "main.mailHandler.checkAward":
            return {"awardNum": int(home.get("awardNum", 0))}
        if route == "main.mailHandler.checkMail":
            return {"count": int(home.get("mailCount", 0))}
        # main.activeTaskHandler.checkAward
        active = dict(DEFAULT_ACTIVE)
        active.update(home.get("activeTask") or {})
        active.update(self.options.get("activeTask") or {})
        free = {k: bool(active[k]) for k in ("hasNoonChance", "hasNightChance", "isNoonGetted", "isNightGetted")}
        free["serverTime"] = _utc_text(self.server_time())
        reply = {"hasAward": bool(active["hasAward"]), "hasFreeEnergy": free}
        if not self._pushed and self.options.get("pushes"):
            self._pushed = True
            reply["__push"] = copy.deepcopy(self.options["pushes"])
        return reply

    def handle(self, uid, route, body):
        if route not in ROUTES or uid is None:
            return None
        record = self.players.get_player(uid)
        home = record.get("home")
        packages = record.get("packages")
        if route == "main.shopHandler.isFirstCharge" and isinstance(packages, dict):
            # A player of the shop's packages: the first-recharge gift is the shop's package 1004.
            return {"isGetFirstChargeAward": bool(packages.get("giftTaken"))}
        if route in SHARED:
            return self.shared(route, home if isinstance(home, dict) else {})
        if route == "main.breakFruitHandler.isEatable":
            # The board's switch, on for a player whose "home" says "boardValid" (else the default answer).
            if isinstance(home, dict) and home.get("boardValid"):
                return {"valid": True, "hasCommented": True}
            return None
        if not isinstance(home, dict):
            if route == "main.userAccountHandler.getMyAccountAndEx":
                return None
            home = {}
        if route == "main.userAccountHandler.getMyAccountAndEx":
            # The account as the record holds it (the home entry's level for a record without one).
            info = {"uid": uid, **role_names(record),
                    "level": whole(record.get("level"), whole(home.get("level"), 1)),
                    "exp": whole(record.get("exp"), 0), "coin": whole(record.get("coin"), 5000),
                    "diamond": whole(record.get("diamond"), 100), "energy": balances.energy(record, 30)}
            if whole(record.get("ticket")) is not None:
                info["ldticket"] = record["ticket"]
            if "headpic" in home:
                info["headpic"] = home["headpic"]
            return {"accountInfo": info}
        if route == "main.specialEventHandler.getEventList":
            if isinstance(record.get("specialEvents"), list):
                return None  # a player with events of its own: the special-event service answers
            events = home.get("events") or []
            reply = {"uncompleteNum": len(events), "eventList": copy.deepcopy(events)}
            pushes = home.pop("pushes", None)
            if pushes:
                reply["__push"] = copy.deepcopy(pushes)
            return reply
        if route == "main.friendHandler.checkHaveUnhandleRequest":
            return {"status": 200, "res": bool(home.get("friendRequest"))}
        if route == "main.bossHandler.isBossAlive":
            if home.get("closeOnBoss"):
                return {"__close": True}
            if home.get("bossAlive"):
                return {"isBossAlive": True}
            return {"isBossAlive": False, "msg": "Boss尚未降临"}
        if route == "main.bossHandler.getDramaPlayed":
            return {"result": {"played": bool(home.get("dramaPlayed"))}}
        if route == "main.bossHandler.setDramaPlayed":
            home["dramaPlayed"] = True
            return {}
        if route == "main.energyHandler.checkFirstBuy":
            return {"buyed": bool(home.get("firstBuy"))}
        return None
