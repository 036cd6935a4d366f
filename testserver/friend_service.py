"""The friends' session routes over the player store: friends, pending requests, online state, red
packets and friendly-fight challenges, and the seeded friend players.

A player record may hold "friends" (uids), "friendRequests" (uids of players asking to be friends),
"hongbaoSends" (packets the player may still send today, 2 without the key), "hongbaoSent" (uids sent
to today), "hongbaoFrom" ({uid: order id of the uncollected packet, or null once collected}), "state"
(0 offline, 1 free, 2 busy: a fixed state; without it a player is free while connected, else offline)
and the role's nickname, gender and signature, "level", "exp", "viplevel", "headpic", "titleid",
"favoritecard", "ladder" ({"score", "rank", "ladderBadge"}).

The acting player is always the session's; every peer is checked: deletes, challenges and red packets
need a friendship, agree and refuse a pending request, a collection an order in the caller's packets,
an answer to a challenge a pending challenge between the two. A keyword is matched as a literal
substring of the nickname (at most 32 characters).

Session routes, answered ahead of the battle and home services ("main.friendHandler." unless given whole):
  getFriends2                 {"errcode": 0, "hongbao": sends left, "list": {uid: player}}
  getStrongerListByKeyWord    {"keyword"} -> {"list": {uid: player}} (not the caller)
  getRecommendFriend          {"errcode": 0, uid: player, ...} strangers of the caller
  getRequestList              {"status": 200, "list": {uid: player}}
  requestBeFriend             {"targetId"} -> {"status": 200} and "requestFriend" pushed to the target, whose
                              pending requests hold the caller; a friend, oneself, a player the store does
                              not hold or a second request is refused
  checkHaveUnhandleRequest    {"status": 200, "res"}: pending requests (or the home entry's "friendRequest")
  agreeAddFriend / refuseAddFriend {"targetId"}: a pending request -> {"errcode": 0} / {"status": 200}
  deleteFriend                {"fuid"} -> {"status": 200, "uid"}
  requestRankAndScore         {"uid" or null} -> {"errcode": 0, "rank", "score"}
  checkIsFriend               {"fuid"} -> {"errcode": 0, "isFriend"}
  main.userAccountHandler.getUserInfo {"uid"} -> {"errcode": 0, "serverid": 1, "accountInfo": {uid:
                              public fields only}}
  requestFight                {"fuid"} -> {"status": 200}; pushes "requestFright" {"data": 0,
                              "friendInfo": the public record with the ladder's "rank" and "score"} to
                              the friend
  cancelaRequestFight         -> {"status": 200}; "requestFright" {"data": 3} to the friend
  refuseaRequestFight         -> {"status": 200}; "requestFright" {"data": 1} to the challenger
  agreeReuqestFight           -> {"status": 200}; "requestFright" {"data": 2} to both, the battle armed
                              for both: a duel of battleType 4 against the other
  main.hongbaoHandler.sendHongbao {"reciver_uid"} -> {"status": 200, "getEnergy": true}; the friend gets
                              a packet (an award mail order "hb-<from>-<n>")
  main.mailHandler.getAwards  {"orderLists": [order]} for red-packet orders -> {"status": 200, "awards":
                              {"coin": 100, "diamond": 5}}, both credited to the collector (the session
                              then pushes "onRemoteUserAccountChanged")
Failures answer {"status": 500, "err_msg"} (or {"errcode": 1, "errmsg", "err_msg"} on routes tested on
errcode).

Control route (HTTP side):
  GET  /__friends                       the graph: {uid: {"friends", "requests"}} of the friend players
  POST /__friends {"action", "uid", "peer"}  "friend": makes them friends; "request": peer asks uid;
        "challenge": peer (a bot) challenges uid; "agree", "refuse": peer answers uid's challenge (agreed,
        uid's friendly fight is against peer's deck, played by the server);
        "cancel": peer withdraws its challenge of uid

Seeded players (each with the head picture "head/<uid>.png" and half of its level's experience):
"friends-main" (uid 2601, level 12: five friends — 2602 "friend-bot" free with an
uncollected packet, 2605 free, 2606 offline with a packet, 2607 busy, 2608 whose packet was collected —
a pending request from 2604, so the home's friend button holds the new-request mark, 2 sends left, hero
favourite 1011), "friend-bot" (2602, favourite card 10031, ladder badge 43) and the strangers
2603 "星河旅人" and 2604 "星河过客".
The pair of two-player runs: "duel-east" (uid 2931, "东岭") and "duel-west" (uid 2932, "西川"), level 10,
strangers to each other, every guide done and the chat open, an empty chat history, each with a default
deck of four cards (east level-1 cards, west level-2 ones) and a head picture of its own.
"""

import json
import threading

import battle_rules
from values import whole

FRIEND_ROUTES = tuple("main.friendHandler." + m for m in (
    "getFriends2", "getStrongerListByKeyWord", "getRecommendFriend", "getRequestList", "requestBeFriend",
    "checkHaveUnhandleRequest", "agreeAddFriend",
    "refuseAddFriend", "deleteFriend", "requestRankAndScore", "checkIsFriend", "requestFight",
    "cancelaRequestFight", "refuseaRequestFight", "agreeReuqestFight"))
ROUTES = FRIEND_ROUTES + ("main.userAccountHandler.getUserInfo", "main.hongbaoHandler.sendHongbao",
                          "main.mailHandler.getAwards")
MAX_KEYWORD = 32
DEFAULT_SENDS = 2
PACKET = {"coin": 100, "diamond": 5}
PUBLIC = ("level", "exp", "viplevel", "headpic", "titleid", "favoritecard", "battlewin", "battletotal")


def _player(uid, nickname, gender=0, **extra):
    level = extra.get("level", 10)
    done = {name: 9 for name in ("first_in", "guide0", "guide1", "guide2", "guide3", "guide4", "guide5",
                                 "guide_home_fight_btn", "guide_home_hero_btn", "guide_home_frag_btn",
                                 "guide_ladder_fight", "guide_arena_fight", "guide_fragment")}
    record = {"uid": uid, "keys": ["mobile:" + nickname], "tokens": [],
              "role": {"nickname": nickname, "gender": gender, "signature": "", "code": ""},
              "guides": done, "home": {"level": level}, "level": 10,
              # A head picture of the sample content and half of the level's experience.
              "headpic": "head/%s.png" % uid, "exp": 100 * (level - 1) ** 2 + 50 * (2 * level - 1)}
    record.update(extra)
    return record


# The friend bot's deck: four level-1 cards (its favourite among them), which friends-main's deck beats
# whatever the two choose and however the strikes fall, so a friendly fight against the bot is won.
BOT_CARDS = ((10011, 1), (10021, 1), (10031, 1), (10041, 1))  # (card id, level)


def seed_friend_players():
    """The records of the seeded friend players (uid -> record)."""
    main = _player("2601", "friends-main", 0, level=12, titleid=2, favoritecard=1011, viplevel=1,
                   friends=["2602", "2605", "2606", "2607", "2608"], friendRequests=["2604"], hongbaoSends=2,
                   hongbaoSent=[], hongbaoFrom={"2602": "hb-2602-1", "2606": "hb-2606-1", "2608": None},
                   ladder={"score": 320, "rank": 15, "ladderBadge": 23}, battlewin=3, battletotal=7)
    main["home"].update(level=12, friendRequest=True)
    return {
        "2601": main,
        "2602": _player("2602", "friend-bot", 1, level=14, state=1, friends=["2601"], titleid=1, favoritecard=10031,
                        ladder={"score": 500, "rank": 4, "ladderBadge": 43}, battlewin=9, battletotal=12,
                        **battle_rules.seeded_deck(2602, BOT_CARDS)),
        "2603": _player("2603", "星河旅人", 0, level=8, state=0),
        "2604": _player("2604", "星河过客", 1, level=9, state=1),
        "2605": _player("2605", "晨风", 0, level=11, state=1, friends=["2601"]),
        "2606": _player("2606", "夜航", 1, level=20, state=0, friends=["2601"]),
        "2607": _player("2607", "疾行", 0, level=25, state=2, friends=["2601"]),
        "2608": _player("2608", "归鸟", 1, level=6, state=0, friends=["2601"]),
        **seed_duel_pair(),
    }


DUEL_PAIR = {"2931": ("duel-east", "东岭", 0, [10011, 10021, 10031, 10041]),
             "2932": ("duel-west", "西川", 1, [10052, 10022, 10072, 10082])}


def seed_duel_pair():
    """The records of the two-player runs' pair (uid -> record)."""
    out = {}
    for uid, (device, nickname, gender, cardids) in DUEL_PAIR.items():
        record = _player(uid, nickname, gender, level=10)
        record["keys"] = ["mobile:" + device]
        record["guides"].update({"gudie_card_up_unlock": 1, "guide_free_fight": 9, "gcard_deck_edit": 9})
        base = 100 * int(uid)
        record.update(coin=1000, chat={"history": []}, cardcap=200,
                      cards=[{"uid": int(uid), "cardorderid": base + i, "cardid": c, "level": 1, "exp": 0}
                             for i, c in enumerate(cardids)],
                      decks=[{"uid": int(uid), "deckid": 1, "isdefault": 1,
                              "deckcontent": [base + i for i in range(len(cardids))]},
                             {"uid": int(uid), "deckid": 2, "isdefault": 0, "deckcontent": []}])
        out[uid] = record
    return out


class FriendService:
    def __init__(self, players, battle=None, session_state=None):
        self.players = players
        self.battle = battle
        self.session_state = session_state
        self.lock = threading.Lock()
        self.challenges = set()  # (challenger, challenged)
        self.orders = 0

    # ---- helpers
    def _all(self):
        data = getattr(self.players, "data", None)
        if isinstance(data, dict):
            return list(data.get("players", {}).keys())
        return list(getattr(self.players, "players", {}).keys())

    def _rec(self, uid):
        return self.players.get_player(str(uid))

    def _connected(self, uid):
        if self.session_state is None:
            return False
        return any(str(getattr(c, "uid", None)) == str(uid) for c in self.session_state.open_connections())

    def _state(self, uid):
        rec = self._rec(uid)
        if isinstance(rec.get("state"), int):
            return rec["state"]
        return 1 if self._connected(uid) else 0

    def _public(self, uid, viewer=None):
        rec = self._rec(uid)
        role = rec.get("role") or {}
        ladder = rec.get("ladder") or {}
        out = {"uid": str(uid), "nickname": role.get("nickname", ""), "gender": role.get("gender", 0),
               "signature": role.get("signature", ""), "status": self._state(uid),
               "ladderBadge": ladder.get("ladderBadge", 0)}
        for key in PUBLIC:
            if key in rec:
                out[key] = rec[key]
        if viewer is not None:
            mine = self._rec(viewer)
            packets = mine.get("hongbaoFrom") or {}
            out["giveYouHongBao"] = str(uid) in packets
            out["myHongBaoId"] = packets.get(str(uid))
            out["giveFriendHongBao"] = str(uid) in (mine.get("hongbaoSent") or [])
        return out

    def _challenger(self, uid):
        """The "friendInfo" of a challenge: the public record with the ladder's rank and score."""
        out = self._public(uid)
        ladder = self._rec(uid).get("ladder") or {}
        out.update(rank=ladder.get("rank", 0), score=ladder.get("score", 0))
        return out

    def _friends(self, uid):
        return [str(f) for f in self._rec(uid).setdefault("friends", [])]

    def _push(self, uid, route, body):
        if self.session_state is None:
            return
        for c in self.session_state.open_connections():
            if str(getattr(c, "uid", None)) == str(uid):
                c.push(route, body)

    def _save(self):
        save = getattr(self.players, "save", None)
        if callable(save):
            save()

    @staticmethod
    def _fail(text):
        return {"status": 500, "err_msg": text}

    # ---- routes
    def handle(self, uid, route, body):
        if route not in ROUTES:
            return None
        if uid is None:
            return {"status": 401, "errcode": 401, "err_msg": "not entered", "errmsg": "not entered"}
        uid = str(uid)
        body = body if isinstance(body, dict) else {}
        with self.lock:
            reply = self._route(uid, route.rsplit(".", 1)[1], body)
        return reply

    def _route(self, uid, method, body):
        me = self._rec(uid)
        if method == "getFriends2":
            return {"errcode": 0, "hongbao": me.get("hongbaoSends", DEFAULT_SENDS),
                    "list": {f: self._public(f, uid) for f in self._friends(uid)}}
        if method == "getStrongerListByKeyWord":
            keyword = str(body.get("keyword", ""))[:MAX_KEYWORD]
            found = {}
            if keyword:
                for other in self._all():
                    name = (self._rec(other).get("role") or {}).get("nickname", "")
                    if other != uid and keyword in name:
                        found[other] = self._public(other)
            return {"list": found}
        if method == "getRecommendFriend":
            reply = {"errcode": 0}
            for other in self._all():
                if other != uid and other not in self._friends(uid) and other.startswith("26"):
                    reply[other] = self._public(other)
            return reply
        if method == "getRequestList":
            return {"status": 200, "list": {r: self._public(r) for r in me.setdefault("friendRequests", [])}}
        if method == "requestBeFriend":
            peer = str(body.get("targetId", ""))
            if not peer or peer == uid:
                return self._fail("不能添加自己为好友")
            if peer not in self._all():
                return self._fail("没有这个玩家")
            if peer in self._friends(uid):
                return self._fail("对方已经是你的好友")
            pending = self._rec(peer).setdefault("friendRequests", [])
            if uid in pending:
                return self._fail("已经向对方发送过好友申请")
            pending.append(uid)
            self._push(peer, "requestFriend", {})
            self._save()
            return {"status": 200}
        if method == "checkHaveUnhandleRequest":
            home = me.get("home") or {}
            return {"status": 200, "res": bool(me.get("friendRequests")) or bool(home.get("friendRequest"))}
        if method in ("agreeAddFriend", "refuseAddFriend"):
            peer = str(body.get("targetId", ""))
            pending = me.setdefault("friendRequests", [])
            if peer not in pending:
                return {"errcode": 1, "errmsg": "没有这条好友申请", "err_msg": "没有这条好友申请"} \
                    if method == "agreeAddFriend" else self._fail("没有这条好友申请")
            pending.remove(peer)
            if method == "agreeAddFriend":
                for a, b in ((uid, peer), (peer, uid)):
                    friends = self._rec(a).setdefault("friends", [])
                    if b not in friends:
                        friends.append(b)
            self._save()
            return {"errcode": 0} if method == "agreeAddFriend" else {"status": 200}
        if method == "deleteFriend":
            peer = str(body.get("fuid", ""))
            if peer not in self._friends(uid):
                return self._fail("对方不是你的好友")
            for a, b in ((uid, peer), (peer, uid)):
                friends = self._rec(a).setdefault("friends", [])
                if b in friends:
                    friends.remove(b)
            self._save()
            return {"status": 200, "uid": peer}
        if method == "requestRankAndScore":
            who = body.get("uid")
            ladder = self._rec(uid if who is None else str(who)).get("ladder") or {}
            return {"errcode": 0, "rank": ladder.get("rank", 0), "score": ladder.get("score", 0)}
        if method == "checkIsFriend":
            return {"errcode": 0, "isFriend": str(body.get("fuid", "")) in self._friends(uid)}
        if method == "getUserInfo":
            who = str(body.get("uid", ""))
            if who not in self._all():
                return {"errcode": 1, "errmsg": "没有这个玩家"}
            return {"errcode": 0, "serverid": 1, "accountInfo": {who: self._public(who)}}
        if method == "requestFight":
            peer = str(body.get("fuid", ""))
            if peer not in self._friends(uid):
                return self._fail("对方不是你的好友")
            if self._state(peer) == 2:
                return self._fail("对方正在战斗中")
            self.challenges.add((uid, peer))
            self._push(peer, "requestFright", {"data": 0, "friendInfo": self._challenger(uid)})
            return {"status": 200}
        if method == "cancelaRequestFight":
            peer = str(body.get("fuid", ""))
            if (uid, peer) not in self.challenges:
                return self._fail("切磋请求已失效")
            self.challenges.discard((uid, peer))
            self._push(peer, "requestFright", {"data": 3})
            return {"status": 200}
        if method in ("refuseaRequestFight", "agreeReuqestFight"):
            peer = str(body.get("fuid", ""))
            if (peer, uid) not in self.challenges:
                return self._fail("切磋请求已失效")
            self.challenges.discard((peer, uid))
            if method == "refuseaRequestFight":
                self._push(peer, "requestFright", {"data": 1})
            else:
                self._arm(uid, peer)
                for who in (peer, uid):
                    self._push(who, "requestFright", {"data": 2})
            return {"status": 200}
        if method == "sendHongbao":
            peer = str(body.get("reciver_uid", ""))
            if peer not in self._friends(uid):
                return self._fail("对方不是你的好友")
            sent = me.setdefault("hongbaoSent", [])
            left = me.get("hongbaoSends", DEFAULT_SENDS)
            if peer in sent:
                return self._fail("今天已经给他送过红包了")
            if left <= 0:
                return self._fail("今天的红包已经送完了")
            me["hongbaoSends"] = left - 1
            sent.append(peer)
            self.orders += 1
            self._rec(peer).setdefault("hongbaoFrom", {})[uid] = "hb-%s-n%d" % (uid, self.orders)
            self._save()
            return {"status": 200, "getEnergy": True}
        if method == "getAwards":
            orders = body.get("orderLists")
            packets = me.setdefault("hongbaoFrom", {})
            if not isinstance(orders, list) or len(orders) != 1:
                return None
            owner = next((k for k, v in packets.items() if v is not None and v == orders[0]), None)
            if owner is None:
                return {"status": 500, "err_msg": "没有这个红包"}
            # Collected and credited in one change: the session follows the reply with the account push.
            packets[owner] = None
            for key, amount in PACKET.items():
                me[key] = whole(me.get(key), 0) + amount
            self._save()
            return {"status": 200, "awards": dict(PACKET)}
        return None

    def _arm(self, a, b, bot=False):
        """Both players' next duel: a friendly fight (battleType 4) against the other. With bot, b is the
        control routes' bot, which has no client: only a's duel is armed, and b's side is played by the
        server from b's deck (else a duel of two would wait for a person who never comes)."""
        if self.battle is None:
            return
        for who, other in ((a, b),) if bot else ((a, b), (b, a)):
            rec = self._rec(other)
            self.battle.arm(who, 4, {"uid": str(other), "nickname": (rec.get("role") or {}).get("nickname", ""),
                                     "level": rec.get("level", 1)})

    # ---- control
    def control(self, method, url, raw):
        """Answers (status, value) for /__friends, or None when the path is another."""
        if url.path != "/__friends":
            return None
        if method == "GET":
            with self.lock:
                return 200, {u: {"friends": self._friends(u),
                                 "requests": list(self._rec(u).get("friendRequests", []))}
                             for u in self._all() if u.startswith("26")}
        if method != "POST":
            return 404, {"error": "no such control route: " + url.path}
        try:
            body = json.loads(raw.decode("utf-8")) if raw else None
        except ValueError:
            return 400, {"error": "a JSON body needed"}
        actions = ("friend", "request", "challenge", "agree", "refuse", "cancel")
        if not isinstance(body, dict) or body.get("action") not in actions or body.get("uid") is None \
                or body.get("peer") is None:
            return 400, {"error": "action (%s), uid and peer needed" % ", ".join(actions)}
        uid, peer, action = str(body["uid"]), str(body["peer"]), body["action"]
        with self.lock:
            if action == "friend":
                for a, b in ((uid, peer), (peer, uid)):
                    friends = self._rec(a).setdefault("friends", [])
                    if b not in friends:
                        friends.append(b)
            elif action == "request":
                pending = self._rec(uid).setdefault("friendRequests", [])
                if peer not in pending:
                    pending.append(peer)
                self._push(uid, "requestFriend", {})
            elif action == "challenge":
                self.challenges.add((peer, uid))
                self._push(uid, "requestFright", {"data": 0, "friendInfo": self._challenger(peer)})
            elif action in ("agree", "refuse"):
                if (uid, peer) not in self.challenges:
                    return 409, {"error": "no challenge of %s by %s" % (peer, uid)}
                self.challenges.discard((uid, peer))
                if action == "agree":
                    self._arm(uid, peer, bot=True)
                self._push(uid, "requestFright", {"data": 2 if action == "agree" else 1})
            else:
                if (peer, uid) not in self.challenges:
                    return 409, {"error": "no challenge of %s by %s" % (uid, peer)}
                self.challenges.discard((peer, uid))
                self._push(uid, "requestFright", {"data": 3})
            self._save()
        return 200, {"ok": True}
