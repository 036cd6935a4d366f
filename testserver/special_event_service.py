"""The special events over the owner's record entry "specialEvents", on the server's clock.

An owner's "specialEvents" entry: a list of events {"event_order_id", "event_id" (the "events" table's
id), "boss_level", "boss_hp", "left_hp", "expiresAt" (server ms; null: two days after the first read),
"users" (who fought, in order), "cards" ([{"cardid", "uid", "nickname"} ...], the hero card 1011 with its
record), "drama_played" {uid: 0 or 1}, "helpers" ([uid ...] who sent a card)}. A player's "eventCoolDown"
is the server ms its cool-down ends; "eventScenario" one of "fight-errmsg-object", "fightinfo-2002".

Session routes (a refusal is {"errcode", "errmsg"}):
  main.specialEventHandler.getEventList   the player's own events and those it helped: {"errcode": 0,
                                          "eventList", "cdcost", "serverTime", "nextCoolDownTime" (-1
                                          when none), "uncompleteNum", "usersInfo"}
  main.specialEventHandler.getEvtFightInfo {event_order_id}: {"errcode": 0, "users", "memInfo",
                                          "leftHp", "cardsInfo"}; 2002 with "fightinfo-2002"
  main.specialEventHandler.playDrama      {event_order_id}: the player's drama_played becomes 1
  main.specialEventHandler.fight          {event_order_id}: only while nobody has fought and the boss
                                          lives; outside a cool-down; arms a battle of type 9 (computed
                                          against a stand-in of the player's level); the cool-down (120 s) starts
  main.specialEventHandler.helpFight      {event_order_id, card_order_id, fuid}: one card per player and
                                          event, after the first fight; arms a battle of type 9 likewise.
                                          The card sent is the player's own of that order id (506 when a
                                          player keeping cards owns none such; a player keeping no cards
                                          sends the hero 1011)
  main.specialEventHandler.killCoolDown   cdcost diamonds (2002 when short); the cool-down ends
  main.specialEventHandler.trigerEvent    recorded; for a player whose record has "eventTriggers": true
                                          and who has won an event battle since its last new event
                                          ("eventTriggerDue") also a new event for it (event 9001, 100
                                          hit points), at most
                                          three open (unbeaten, unexpired) per owner (508 beyond); its
                                          "shared" players are everyone who fought in the owner's events or
                                          shared them; pushes "special_event_happened" {"data": {"user_id",
                                          "event_order_id", "event_id"}} to the owner and to them
  main.userAccountHandler.getUserInfo     {uid}: {"errcode": 0, "accountInfo": {uid: {uid, nickname,
                                          headpic}}}
A won event battle takes 40 hit points from the boss and pushes "special_event_update" {"data":
{"event_order_id"}} to the event's players (owner and fighters). A help fight that brings the boss to 0
also pushes "special_event_complete" {"msg", "data": {"card": {cardid: count}, "diamond", "coin"}} to
the fighter during the battle, and the award is added to its record. An event's "shared" list names
players who see it in their list before fighting in it.

Control (HTTP side): GET /__events?uid=U  the player's events, triggers and cool-down;
POST /__events {"uid", "scenario"?, "coolDownEnd"?}.

Seeded player (uid 2841): "event-owner", level 20, 200 diamonds, every home guide done, a deck that beats a stand-in of its level
(battle_rules.LEVEL_20_DECK): a fresh event (9001,
drama_played 0), one with two cards sent (9002, fought by 2842 and 2843) and one killed (5).

Seeded co-op players (seed_coop_players, both with "eventTriggers"): "co-op" (uid 2844: level 35, 100
diamonds, the boss drama seen, every home guide done, twelve cards: the hero 1011, one id the card table
lacks; and a default deck of four more, COOP_DECK, that wins a help fight) and "co-op-friend" (uid 2845),
whose event 201 (9002, one hit point left, first fight done) is shared with "co-op"; co-op-friend,
"boss-rival-b" (2846) and "boss-rival-c" (2847) have dealt the world boss 5000, 3000 and 2000 damage
("bossDamage", boss_service.py).
"""

import datetime
import json
import threading
import urllib.parse

import battle_rules

H = "main.specialEventHandler."
ROUTES = tuple(H + r for r in ("getEventList", "getEvtFightInfo", "playDrama", "fight", "helpFight",
                               "killCoolDown", "trigerEvent")) + ("main.userAccountHandler.getUserInfo",)
CD_COST = 20
COOL_DOWN_MS = 120000
EVENT_MS = 2 * 24 * 3600 * 1000
BATTLE_DAMAGE = 40
EVENT_BATTLE = 9
NO_MONEY = 2002
UPDATE_PUSH = "special_event_update"
COMPLETE_PUSH = "special_event_complete"
HAPPENED_PUSH = "special_event_happened"
MAX_OPEN = 3
NO_CARD = 506
TOO_MANY = 508
COMPLETE_AWARD = {"card": {"10101": 1}, "diamond": 10, "coin": 1000}


def _utc_text(ms):
    t = datetime.datetime.fromtimestamp(ms / 1000.0, datetime.timezone.utc)
    return t.strftime("%Y-%m-%dT%H:%M:%S.") + "%03dZ" % (t.microsecond // 1000)


def seed_event_players():
    guides = {name: 9 for name in ("first_in", "guide0", "guide1", "guide2", "guide3", "guide4", "guide5",
                                   "guide6", "guide_prelude_7_0", "guide_home_fight_btn", "guide_home_hero_btn",
                                   "guide_home_frag_btn", "guide_home_shop_btn", "gudie_shop", "guide_tower",
                                   "guide_home_card_btn", "gcard_deck_edit", "gcard_upgrade",
                                   "gudie_card_up_unlock", "guide_ladder_fight", "guide_arena_fight",
                                   "guide_fragment")}
    events = [
        {"event_order_id": 101, "event_id": 9001, "boss_level": 3, "boss_hp": 100, "left_hp": 100,
         "expiresAt": None, "users": [], "cards": [], "drama_played": {"2841": 0}, "helpers": []},
        {"event_order_id": 102, "event_id": 9002, "boss_level": 5, "boss_hp": 200, "left_hp": 8,
         "expiresAt": None, "users": ["2841", "2842", "2843"],
         "cards": [{"cardid": 1, "uid": "2842", "nickname": "helper-a"}, {"cardid": 2, "uid": "2843", "nickname": "helper-b"}],
         "drama_played": {"2841": 1}, "helpers": ["2842", "2843"]},
        {"event_order_id": 103, "event_id": 5, "boss_level": 7, "boss_hp": 300, "left_hp": 0,
         "expiresAt": None, "users": ["2841", "2842"], "cards": [], "drama_played": {"2841": 1}, "helpers": ["2842"]},
    ]
    return {"2841": {"uid": "2841", "keys": ["mobile:event-owner"], "tokens": [],
                     "role": {"nickname": "event-owner", "gender": 0, "signature": "", "code": ""},
                     "guides": guides, "level": 20, "home": {"level": 20}, "diamond": 200,
                     "specialEvents": events, **battle_rules.seeded_deck(2841, battle_rules.LEVEL_20_DECK)}}


COOP_DECK = ((10176, 5), (10106, 5), (10143, 3), (10133, 3))  # (card id, level)


def seed_coop_players():
    """"co-op" (2844) and "co-op-friend" (2845); the friend's event 201 is shared with co-op."""
    guides = seed_event_players()["2841"]["guides"]
    ids = [1011, 10011, 10021, 10031, 10041, 10051, 10061, 10071, 10081, 10121, 10131, 99991]
    cards = [{"uid": 2844, "cardorderid": 300 + i, "cardid": c, "exp": 0, "level": 1} for i, c in enumerate(ids)]
    cards[0].update({"exp": 40, "level": 5, "cardmaxlevel": 30})
    # The deck it fights with: cards of its level, none of the third race (which the card chooser's race
    # filter shows), so a help fight is won whatever the duel's seed and the entrusted picks.
    fighters = battle_rules.seeded_deck(2844, COOP_DECK)
    for i, card in enumerate(fighters["cards"]):
        card["cardorderid"] = 400 + i
    cards += fighters["cards"]
    event = {"event_order_id": 201, "event_id": 9002, "boss_level": 5, "boss_hp": 200, "left_hp": 1,
             "expiresAt": None, "users": ["2845"], "cards": [{"cardid": 1011, "uid": "2845", "nickname": "co-op-friend"}],
             "drama_played": {"2845": 1, "2844": 1}, "helpers": [], "shared": ["2844"]}
    return {
        "2844": {"uid": "2844", "keys": ["mobile:co-op"], "tokens": [],
                 "role": {"nickname": "co-op", "gender": 0, "signature": "", "code": ""},
                 "guides": dict(guides), "level": 35, "diamond": 100, "coin": 20000, "eventTriggers": True,
                 "cards": cards, "cardcap": 200, "specialEvents": [],
                 "decks": [{"uid": 2844, "deckid": 1, "isdefault": 1, "deckcontent": [c["cardorderid"] for c in fighters["cards"]]}],
                 "home": {"level": 35, "bossAlive": True, "dramaPlayed": True}},
        "2845": {"uid": "2845", "keys": ["mobile:co-op-friend"], "tokens": [],
                 "role": {"nickname": "co-op-friend", "gender": 1, "signature": "", "code": ""},
                 "nickname": "co-op-friend", "headpic": "card_head_1001.png", "bossDamage": 5000,
                 "guides": dict(guides), "level": 30, "diamond": 0, "eventTriggers": True, "specialEvents": [event]},
        # Two more world boss fighters, ranked behind co-op-friend.
        "2846": {"uid": "2846", "keys": ["mobile:boss-rival-b"], "tokens": [], "guides": dict(guides),
                 "role": {"nickname": "boss-rival-b", "gender": 0, "signature": "", "code": ""},
                 "nickname": "boss-rival-b", "headpic": "card_head_1002.png", "bossDamage": 3000},
        "2847": {"uid": "2847", "keys": ["mobile:boss-rival-c"], "tokens": [], "guides": dict(guides),
                 "role": {"nickname": "boss-rival-c", "gender": 1, "signature": "", "code": ""},
                 "nickname": "boss-rival-c", "headpic": "card_head_1003.png", "bossDamage": 2000},
    }


class SpecialEventService:
    def __init__(self, players, battle=None, clock=None, push=None):
        self.players = players
        self.battle = battle
        self.clock = clock or (lambda: 0)
        self.push = push or (lambda uid, route, body: None)
        self.lock = threading.Lock()
        self.triggers = []
        self.pending = {}  # uid -> (owner uid, event_order_id) of the armed event battle
        if battle is not None:
            battle.end_hooks.append(self._duel_ended)

    def _events_of(self, uid):
        """(owner uid, event) of every event the player owns or fought in."""
        out = []
        store = getattr(self.players, "data", None)
        records = store["players"].values() if isinstance(store, dict) else getattr(self.players, "players", {}).values()
        for record in records:
            for event in record.get("specialEvents", []) or []:
                if event.get("expiresAt") is None:
                    event["expiresAt"] = self.clock() + EVENT_MS
                seen_by = [str(u) for u in event["users"]] + [str(u) for u in event.get("shared", []) or []]
                if str(record.get("uid")) == str(uid) or str(uid) in seen_by:
                    out.append((str(record.get("uid")), event))
        return out

    def _find(self, uid, order_id):
        for owner, event in self._events_of(uid):
            if str(event["event_order_id"]) == str(order_id):
                return owner, event
        return None, None

    def _account(self, uid):
        record = self.players.get_player(uid)
        role = record.get("role") or {}
        return {"uid": str(uid), "nickname": role.get("nickname", "player-%s" % uid), "headpic": "card_head_9001_1.png"}

    def _record(self, owner, event, uid):
        return {"event_order_id": event["event_order_id"], "event_id": event["event_id"], "uid": owner,
                "boss_level": event["boss_level"], "boss_hp": event["boss_hp"], "boss_left_hp": event["left_hp"],
                "event_expired": _utc_text(event["expiresAt"]), "buffTxt": "火焰伤害加成",
                "drama_played": event["drama_played"].get(str(uid), 1)}

    def handle(self, uid, route, body):
        if route not in ROUTES:
            return None
        if uid is None:
            return {"errcode": 1, "errmsg": "not entered"}
        body = body if isinstance(body, dict) else {}
        record = self.players.get_player(uid)
        name = route.rsplit(".", 1)[1]
        now = self.clock()
        if name == "trigerEvent":
            with self.lock:
                self.triggers.append(str(uid))
                due = record.get("eventTriggers") and record.get("eventTriggerDue")
                reply, pushes = self._trigger(uid, record, now) if due else ({"errcode": 0}, [])
            for p, push_route, push_body in pushes:
                self.push(p, push_route, push_body)
            return reply
        with self.lock:
            if name == "getUserInfo":
                return {"errcode": 0, "accountInfo": {str(body.get("uid")): self._account(body.get("uid"))}}
            if name == "getEventList":
                mine = self._events_of(uid)
                users = {o for o, _ in mine} | {str(u) for _, e in mine for u in e["users"]}
                cd = record.get("eventCoolDown") or 0
                return {"errcode": 0, "eventList": [self._record(o, e, uid) for o, e in mine], "cdcost": CD_COST,
                        "serverTime": _utc_text(now), "nextCoolDownTime": _utc_text(cd) if cd > now else -1,
                        "uncompleteNum": sum(1 for _, e in mine if e["left_hp"] > 0 and e["expiresAt"] > now),
                        "usersInfo": {u: self._account(u) for u in sorted(users)}}
            if name == "killCoolDown":
                diamond = record.get("diamond") if isinstance(record.get("diamond"), int) else 0
                if diamond < CD_COST:
                    return {"errcode": NO_MONEY, "errmsg": "晶钻不足"}
                record["diamond"] = diamond - CD_COST
                record["eventCoolDown"] = 0
                return {"errcode": 0}
            owner, event = self._find(uid, body.get("event_order_id"))
            if event is None:
                return {"errcode": 500, "errmsg": "事件不存在"}
            if name == "getEvtFightInfo":
                if record.get("eventScenario") == "fightinfo-2002":
                    return {"errcode": NO_MONEY, "errmsg": "晶钻不足"}
                return {"errcode": 0, "users": [int(u) for u in event["users"]],
                        "memInfo": {str(u): self._account(u) for u in event["users"]},
                        "leftHp": event["left_hp"], "cardsInfo": event["cards"]}
            if name == "playDrama":
                event["drama_played"][str(uid)] = 1
                return {"errcode": 0}
            if record.get("eventScenario") == "fight-errmsg-object" and name == "fight":
                return {"errcode": 500, "errmsg": {"errmsg": "首领正在休息"}}
            if (record.get("eventCoolDown") or 0) > now:
                return {"errcode": 501, "errmsg": "冷却中"}
            if event["left_hp"] <= 0 or event["expiresAt"] <= now:
                return {"errcode": 502, "errmsg": "事件已结束"}
            if name == "fight":
                if event["users"]:
                    return {"errcode": 503, "errmsg": "已有人战斗过"}
            else:
                if not event["users"]:
                    return {"errcode": 504, "errmsg": "请先进行首战"}
                if str(uid) in event["helpers"]:
                    return {"errcode": 505, "errmsg": "每个事件只能派出一张卡牌"}
                sent = self._own_card(record, body.get("card_order_id"))
                if sent is None:
                    return {"errcode": NO_CARD, "errmsg": "没有这张卡牌"}
                event["helpers"].append(str(uid))
                event["cards"].append({"cardid": sent.get("cardid"), "uid": str(uid),
                                       "nickname": self._account(uid)["nickname"],
                                       "card_order_id": body.get("card_order_id"), "level": sent.get("level", 1)})
            event["users"].append(str(uid))
            record["eventCoolDown"] = now + COOL_DOWN_MS
            self.pending[str(uid)] = (owner, event["event_order_id"])
        if self.battle is not None and hasattr(self.battle, "arm"):
            self.battle.arm(uid, EVENT_BATTLE)
        return {"errcode": 0}

    @staticmethod
    def _own_card(record, order_id):
        """The player's card of that order id; the hero for a player keeping no cards; None when not owned."""
        cards = record.get("cards")
        if not isinstance(cards, list):
            return {"cardid": 1011, "level": 10}
        for card in cards:
            if isinstance(card, dict) and str(card.get("cardorderid")) == str(order_id):
                return card
        return None

    def _trigger(self, uid, record, now):
        """A new event for uid, pushed to the owner and the players who share its events."""
        own = [e for o, e in self._events_of(uid) if o == str(uid)]
        if sum(1 for e in own if e["left_hp"] > 0 and e["expiresAt"] > now) >= MAX_OPEN:
            return {"errcode": TOO_MANY, "errmsg": "事件已满"}, []
        store = getattr(self.players, "data", None)
        records = store["players"].values() if isinstance(store, dict) else getattr(self.players, "players", {}).values()
        order_id = 1 + max([int(e["event_order_id"]) for r in records for e in (r.get("specialEvents") or [])] + [1000])
        shared = sorted({str(u) for e in own for u in e["users"] + (e.get("shared") or [])} - {str(uid)})
        event = {"event_order_id": order_id, "event_id": 9001, "boss_level": 3, "boss_hp": 100, "left_hp": 100,
                 "expiresAt": now + EVENT_MS, "users": [], "cards": [], "drama_played": {str(uid): 0},
                 "helpers": [], "shared": shared}
        record.setdefault("specialEvents", []).append(event)
        record["eventTriggerDue"] = False
        body = {"data": {"user_id": str(uid), "event_order_id": order_id, "event_id": event["event_id"]}}
        return {"errcode": 0, "event_order_id": order_id}, [(p, HAPPENED_PUSH, body) for p in [str(uid)] + shared]

    def _duel_ended(self, uid, win):
        with self.lock:
            armed = self.pending.pop(str(uid), None)
            if armed is None:
                return []
            owner, order_id = armed
            _, event = self._find(owner, order_id)
            if event is None:
                return []
            before = event["left_hp"]
            if win:
                event["left_hp"] = max(0, event["left_hp"] - BATTLE_DAMAGE)
                self.players.get_player(uid)["eventTriggerDue"] = True
            players = {owner} | {str(u) for u in event["users"]}
            completed = before > 0 and event["left_hp"] == 0 and str(uid) != owner
            if completed:
                fighter = self.players.get_player(uid)
                for key in ("diamond", "coin"):
                    have = fighter.get(key) if isinstance(fighter.get(key), int) else 0
                    fighter[key] = have + COMPLETE_AWARD[key]
        body = {"data": {"event_order_id": order_id}}
        for p in sorted(players - {str(uid)}):
            self.push(p, UPDATE_PUSH, body)
        out = [{"route": UPDATE_PUSH, "body": body, "delay": 0}]
        if completed:
            out.append({"route": COMPLETE_PUSH, "delay": 0,
                        "body": {"msg": "事件完成，获得奖励：", "data": json.loads(json.dumps(COMPLETE_AWARD))}})
        return out

    def control(self, method, url, raw):
        """Answers (status, value) for /__events, or None when the path is another."""
        if url.path != "/__events":
            return None
        if method == "GET":
            uid = urllib.parse.parse_qs(url.query).get("uid", [None])[0]
            if uid is None:
                return 400, {"error": "uid needed"}
            with self.lock:
                record = self.players.get_player(uid)
                return 200, json.loads(json.dumps({"events": [e for _, e in self._events_of(uid)],
                                                   "triggers": self.triggers.count(str(uid)),
                                                   "coolDownEnd": record.get("eventCoolDown") or 0,
                                                   "diamond": record.get("diamond")}))
        if method != "POST":
            return 404, {"error": "no such control route: " + url.path}
        body = json.loads(raw.decode("utf-8")) if raw else None
        if not isinstance(body, dict) or body.get("uid") is None:
            return 400, {"error": "{uid, scenario?, coolDownEnd?} needed"}
        with self.lock:
            record = self.players.get_player(body["uid"])
            if "scenario" in body:
                record["eventScenario"] = body["scenario"]
            if "coolDownEnd" in body:
                record["eventCoolDown"] = body["coolDownEnd"]
        return 200, {"ok": True}
