"""The world's last word: every route the client sends gets an answer for every player the store holds.

The feature services answer a player from an entry of its record ("shop", "checkin", "board", "vip",
"packages", "achievements", "hero", "mails"); a new player gets all of them when its role is made
(player_store.fresh_state). A seeded player made for one feature's tests lacks the others' entries: when
no service answered a route, this service gives the player the fresh entry that route's service needs
(kept in the record from then on; a seeded player's check-in counts as done for the day) and asks that
service again. Routes that no feature service serves
get the answer a game server gives a player with nothing to show (ANSWERS). Scripts still answer first,
so scenarios stay above the world.

Control (HTTP side):
  GET /__world            {"schema", "creditSteps" (database steps of the last receipt credit), "players"
                          (how many), "unanswered" (the routes of the session's requests answered 404)}
  GET /__world?uid=U      the player's record as the store holds it, its tokens left out (404 for a uid
                          it does not hold)
  POST /__world?uid=U {entry: value, ...}  sets those entries of the player's record (a failure sweep's
                          run puts its player in the state a screen's action needs: a dig finished, a
                          cool-down running)
"""

import copy
import json
import urllib.parse

import achievement_service
import board_service
import checkin_service
import hero_service
import mail_service
import player_store
import shop_offers_service
import shop_packages_service
import shop_service
import vip_service

# Routes the feature services serve, and the entry each needs (taken from a fresh player's state).
ENTRIES = [
    (shop_service.ROUTES, "shop"),
    (checkin_service.ROUTES, "checkin"),
    (board_service.ROUTES, "board"),
    (vip_service.ROUTES, "vip"),
    (shop_packages_service.ROUTES + shop_offers_service.ROUTES, "packages"),
    (achievement_service.ROUTES, "achievements"),
    (mail_service.BADGE_ROUTES, "mails"),
    (hero_service.ROUTES, "hero"),
]

# Routes no feature service serves: the answer for a player with nothing to show there.
ANSWERS = {
    "main.shopHandler.getMainMenuTip": {"payback": 0},
    "main.storyHandler.getDailyAward": {},
    "main.cardHandler.updateCardStatsticInfo": {"code": 200},
    "main.mailHandler.getAwards": {"status": 500, "err_msg": "没有可以领取的奖励"},
    "battle.battleHandler.sendChat": {"code": 200},
}


# What the control routes never show of a record: its login tokens, which would let any local process
# play as the player.
HIDDEN = ("tokens", "tokenIssued")


def _shown(record):
    return {k: v for k, v in record.items() if k not in HIDDEN}


class WorldService:
    def __init__(self, players, services, road=(), session_state=None):
        # players: the player store; services: the session side's service list (this one last), asked
        # again once an entry is given; road: routes a later default answers (left to it).
        self.players = players
        self.services = services
        self.road = set(road)
        self.session_state = session_state

    def handle(self, uid, route, body):
        if uid is None or route in self.road:
            return None
        record = self.players.get_player(uid)
        for routes, key in ENTRIES:
            if route not in routes or key in record:
                continue
            fresh = player_store.fresh_state(uid, {"level": record.get("level", 1)})
            record[key] = copy.deepcopy(fresh[key])
            if key == "checkin":
                # A seeded player's day counts as checked in: its tests' screens open without the
                # check-in's daily box over them.
                entry = record[key]
                entry.update(days=1, first=entry["date"], last=entry["date"])
            self.players.save()
            for service in self.services:
                if service is self:
                    break
                reply = service.handle(uid, route, body)
                if reply is not None:
                    return reply
        if route in ANSWERS:
            return copy.deepcopy(ANSWERS[route])
        return None

    def control(self, method, url, raw):
        if url.path != "/__world" or method not in ("GET", "POST"):
            return None
        query = urllib.parse.parse_qs(url.query)
        if method == "POST":
            try:
                body = json.loads(raw.decode("utf-8")) if raw else None
            except ValueError:
                body = None
            if "uid" not in query or not isinstance(body, dict):
                return 400, {"error": "POST /__world?uid=U with an object of entries"}
            if self.players.player(query["uid"][0]) is None:
                return 404, {"error": "no such player"}
            record = self.players.get_player(query["uid"][0])
            record.update(copy.deepcopy(body))
            self.players.save()
            return 200, _shown(self.players.player(query["uid"][0]))
        if "uid" in query:
            record = self.players.player(query["uid"][0])
            if record is None:
                return 404, {"error": "no such player"}
            return 200, _shown(record)
        unanswered = []
        if self.session_state is not None:
            with self.session_state.lock:
                unanswered = list(self.session_state.unanswered)
        return 200, {"schema": player_store.SCHEMA_VERSION, "creditSteps": self.players.credit_steps,
                     "players": len(self.players.uids()), "unanswered": unanswered}
