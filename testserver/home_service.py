"""The home screen's session routes, answered from the player record's optional "home" entry.

A player's "home" entry (all keys optional): {"level" (the account level, also answered by
"main.userAccountHandler.getMyAccountAndEx" when no script answers it), "friendRequest" (bool),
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
"""

import copy

ROUTES = ("main.specialEventHandler.getEventList", "main.friendHandler.checkHaveUnhandleRequest",
          "main.bossHandler.isBossAlive", "main.bossHandler.getDramaPlayed", "main.bossHandler.setDramaPlayed",
          "main.energyHandler.checkFirstBuy", "main.userAccountHandler.getMyAccountAndEx")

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
    """The records of the seeded home players (uid -> record), every feature's guide done for home-full."""
    done = {name: 9 for name in ("first_in", "guide0", "guide1", "guide2", "guide3", "guide4", "guide5",
                                 "guide_prelude_7_0", "guide_home_fight_btn", "guide_home_hero_btn",
                                 "guide_home_frag_btn", "guide_home_shop_btn", "gudie_shop")}
    return {
        "2004": {"uid": "2004", "keys": ["mobile:home-full"], "tokens": [],
                 "role": {"nickname": "满级玩家", "gender": 0, "signature": "", "code": ""}, "guides": dict(done),
                 "home": {"level": 35, "friendRequest": True, "bossAlive": True, "dramaPlayed": False,
                          "events": [{"event_id": 3, "event_order_id": 31, "drama_played": 0}],
                          "pushes": FULL_PUSHES, "firstBuy": True}},
        "2005": {"uid": "2005", "keys": ["mobile:home-low"], "tokens": [],
                 "role": {"nickname": "新手玩家", "gender": 1, "signature": "", "code": ""},
                 "guides": {"first_in": 1, "guide0": 1},
                 "home": {"level": 29, "closeOnBoss": True}},
    }


class HomeService:
    def __init__(self, players):
        # players: get_player(uid) -> the record (player_store.PlayerStore or guide_service.MemoryPlayers).
        self.players = players

    def handle(self, uid, route, body):
        if route not in ROUTES or uid is None:
            return None
        record = self.players.get_player(uid)
        home = record.get("home")
        if not isinstance(home, dict):
            if route == "main.userAccountHandler.getMyAccountAndEx":
                return None
            home = {}
        if route == "main.userAccountHandler.getMyAccountAndEx":
            return {"accountInfo": {"uid": uid, "nickname": (record.get("role") or {}).get("nickname", ""),
                                    "level": home.get("level", 1), "exp": 0, "coin": record.get("coin", 5000),
                                    "diamond": record.get("diamond", 100),
                                    "energy": 30}}
        if route == "main.specialEventHandler.getEventList":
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
