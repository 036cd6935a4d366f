"""The mailbox's session routes over the player store.

A player record may hold "mails": a list of mails {"ctime" (ISO text in UTC ending in "Z"), "content",
"status_read", "status_award", "sender_name", "type" (0 a message, 1 an award mail whose content is an
award text), "orderid", "sender_uid", "sender_pic", "viplevel", "title"}. A seeded mail may carry "at":
[days from today, "HH:MM"] in place of "ctime": the creation time then follows the server clock (today
in the local time zone of this machine, which is the client's: the client runs beside this server, so
its "today" and "yesterday" are the same days). Players without "mails" are left to the home service's scripted
badge replies.

The acting player is always the session's. Sender uid, name and picture come from the session's record
(a feedback's "name" is not trusted); player mail is stored only as type 0; a write needs a friend as the
recipient and content of 1 to MAX_CONTENT characters; deletions and claims touch only the caller's own
order ids.

Session routes ("main.mailHandler."):
  getAllMail   {"errcode": 0, "allMail": [mail]} in stored order
  writeMail    {"recieveerId", "content"} -> {"errcode": 0}; stored at the recipient, who gets the push
               "newMail"; refusals {"errcode": 1, "errmsg"}
  deleteMails  {"orderidList"} -> {"status": 200, "deleteMails": [the caller's ids deleted]}
  getAwards    {"orderLists"} of mail order ids (numbers; red-packet orders are the friend service's) ->
               {"status": 200, "awards": summed award texts of the caller's unclaimed award mails}, the
               mails marked read and claimed and the amounts credited; none to claim {"status": 500}
  feedback     {"name", "content"} -> {"errcode": 0}; kept for /__mail
  checkAward   {"awardNum": unclaimed award mails}
  checkMail    {"count": unread mails}

Control route (HTTP side):
  GET  /__mail?uid=U          {"mails": U's mails, "feedback": [{"uid", "name", "content"}]}
  POST /__mail {"uid", "mail"}  adds the mail (fields as above; an order id is given when missing)
"""

import copy
import datetime
import json
import threading
import urllib.parse

ROUTES = tuple("main.mailHandler." + m for m in (
    "getAllMail", "writeMail", "deleteMails", "getAwards", "feedback", "checkAward", "checkMail"))
BADGE_ROUTES = ("main.mailHandler.checkAward", "main.mailHandler.checkMail")
MAX_CONTENT = 200
AMOUNTS = ("coin", "diamond", "ldticket", "fragment")
FIELDS = ("ctime", "content", "status_read", "status_award", "sender_name", "type", "orderid", "sender_uid",
          "sender_pic", "viplevel", "title")


def seed_mails():
    """The seeded mails of "friends-main" (2601)."""
    award = {"msg": "", "coin": 100, "card": {"1011": 3}, "fragment": 2}
    return [
        {"orderid": 1, "type": 0, "content": "明天一起打天梯吧", "sender_uid": 2602, "sender_name": "friend-bot",
         "sender_pic": "card_head_101.png", "viplevel": 1, "status_read": 0, "status_award": 0, "at": [-2, "12:00"]},
        {"orderid": 2, "type": 1, "content": json.dumps(award), "sender_uid": -1, "sender_name": "系统",
         "sender_pic": "card_head_sys.png", "status_read": 0, "status_award": 0, "title": "活动奖励",
         "at": [-1, "23:30"]},
        {"orderid": 3, "type": 0, "content": "欢迎来到游戏", "sender_uid": -1, "sender_name": "系统",
         "sender_pic": "card_head_sys.png", "status_read": 0, "status_award": 0, "at": [0, "00:10"]},
        {"orderid": 4, "type": 1, "content": json.dumps({"coin": 0, "diamond": 0}), "sender_uid": -1,
         "sender_name": "系统", "sender_pic": "card_head_sys.png", "status_read": 1, "status_award": 0,
         "ctime": "2015-03-03T02:00:00Z"},
    ]


def _iso(ms):
    t = datetime.datetime.fromtimestamp(ms / 1000.0, tz=datetime.timezone.utc)
    return t.strftime("%Y-%m-%dT%H:%M:%S.") + "%03dZ" % (t.microsecond // 1000)


def _amount(v):
    return int(v) if isinstance(v, (int, float)) and not isinstance(v, bool) and v > 0 else 0


class MailService:
    def __init__(self, players, clock=None, session_state=None, friends=None):
        self.players = players
        self.clock = clock
        self.session_state = session_state
        self.friends = friends
        self.lock = threading.Lock()
        self.feedbacks = []

    def _rec(self, uid):
        return self.players.get_player(str(uid))

    def _save(self):
        save = getattr(self.players, "save", None)
        if callable(save):
            save()

    def _push(self, uid, route, body):
        if self.session_state is None:
            return
        for c in self.session_state.open_connections():
            if str(getattr(c, "uid", None)) == str(uid):
                c.push(route, body)

    def _now_ms(self):
        return self.clock() if self.clock else int(datetime.datetime.now(datetime.timezone.utc).timestamp() * 1000)

    def _ctime(self, mail):
        at = mail.get("at")
        if not isinstance(at, list) or len(at) != 2:
            return mail.get("ctime")
        # Naive local times: the day and the wall-clock hour as the client's zone reads them.
        local = datetime.datetime.fromtimestamp(self._now_ms() / 1000.0)
        hh, mm = (int(x) for x in str(at[1]).split(":"))
        moment = (local + datetime.timedelta(days=int(at[0]))).replace(hour=hh, minute=mm, second=0, microsecond=0)
        return _iso(moment.timestamp() * 1000)

    def _shown(self, mail):
        out = {k: mail.get(k) for k in FIELDS if k in mail}
        out["ctime"] = self._ctime(mail)
        return out

    def _next_order(self, mails):
        return max([m.get("orderid", 0) for m in mails if isinstance(m.get("orderid"), int)] + [0]) + 1

    def handle(self, uid, route, body):
        if route not in ROUTES:
            return None
        if uid is None:
            return {"status": 401, "errcode": 401, "err_msg": "not entered", "errmsg": "not entered"}
        body = body if isinstance(body, dict) else {}
        with self.lock:
            me = self._rec(uid)
            if route in BADGE_ROUTES and "mails" not in me:
                return None
            return self._route(str(uid), me, route.rsplit(".", 1)[1], body)

    def _route(self, uid, me, method, body):
        mails = me.setdefault("mails", [])
        if method == "getAllMail":
            return {"errcode": 0, "allMail": [self._shown(m) for m in mails]}
        if method == "checkAward":
            return {"awardNum": sum(1 for m in mails if m.get("type") == 1 and not m.get("status_award"))}
        if method == "checkMail":
            return {"count": sum(1 for m in mails if not m.get("status_read"))}
        if method in ("writeMail", "feedback"):
            content = body.get("content")
            if not isinstance(content, str) or not content.strip() or len(content) > MAX_CONTENT:
                return {"errcode": 1, "errmsg": "邮件内容需为1到%d个字" % MAX_CONTENT}
            role = me.get("role") or {}
            if method == "feedback":
                self.feedbacks.append({"uid": uid, "name": role.get("nickname", ""), "content": content})
                return {"errcode": 0}
            peer = str(body.get("recieveerId"))
            if peer == uid or peer not in [str(f) for f in me.get("friends", [])]:
                return {"errcode": 1, "errmsg": "只能给好友写信"}
            box = self._rec(peer).setdefault("mails", [])
            box.append({"orderid": self._next_order(box), "type": 0, "content": content, "sender_uid": int(uid),
                        "sender_name": role.get("nickname", ""), "sender_pic": me.get("headpic", "card_head_0000.png"),
                        "viplevel": me.get("viplevel", 0), "status_read": 0, "status_award": 0,
                        "ctime": _iso(self._now_ms())})
            self._save()
            self._push(peer, "newMail", {})
            return {"errcode": 0}
        if method == "deleteMails":
            ids = body.get("orderidList")
            ids = ids if isinstance(ids, list) else []
            gone = [m["orderid"] for m in mails if m.get("orderid") in ids]
            me["mails"] = [m for m in mails if m.get("orderid") not in ids]
            self._save()
            return {"status": 200, "deleteMails": gone}
        if method == "getAwards":
            ids = body.get("orderLists")
            if not isinstance(ids, list) or not ids or not all(isinstance(i, int) and not isinstance(i, bool)
                                                              for i in ids):
                return None  # a red packet's order: the friend service's
            due = [m for m in mails if m.get("orderid") in ids and m.get("type") == 1 and not m.get("status_award")]
            if not due:
                return {"status": 500, "err_msg": "没有可以领取的奖励"}
            awards = {}
            for m in due:
                try:
                    award = json.loads(m.get("content") or "")
                except ValueError:
                    award = {}
                award = award if isinstance(award, dict) else {}
                for key in AMOUNTS:
                    if _amount(award.get(key)):
                        awards[key] = awards.get(key, 0) + _amount(award.get(key))
                for card, n in (award.get("card") or {}).items():
                    if _amount(n):
                        awards.setdefault("card", {})[card] = awards.get("card", {}).get(card, 0) + _amount(n)
                m["status_award"], m["status_read"] = 1, 1
            for key in ("coin", "diamond"):
                me[key] = me.get(key, 0) + awards.get(key, 0)
            self._save()
            return {"status": 200, "awards": awards}
        return None

    # ---- control
    def control(self, method, url, raw):
        """Answers (status, value) for /__mail, or None when the path is another."""
        if url.path != "/__mail":
            return None
        if method == "GET":
            uid = (urllib.parse.parse_qs(url.query).get("uid") or [None])[0]
            if uid is None:
                return 400, {"error": "uid needed"}
            with self.lock:
                return 200, {"mails": [self._shown(m) for m in self._rec(uid).get("mails", [])],
                             "feedback": copy.deepcopy(self.feedbacks)}
        if method != "POST":
            return 404, {"error": "no such control route: " + url.path}
        try:
            body = json.loads(raw.decode("utf-8")) if raw else None
        except ValueError:
            return 400, {"error": "a JSON body needed"}
        if not isinstance(body, dict) or body.get("uid") is None or not isinstance(body.get("mail"), dict):
            return 400, {"error": "uid and mail needed"}
        uid = str(body["uid"])
        with self.lock:
            box = self._rec(uid).setdefault("mails", [])
            mail = {k: v for k, v in body["mail"].items() if k in FIELDS}
            mail.setdefault("orderid", self._next_order(box))
            mail.setdefault("ctime", _iso(self._now_ms()))
            box.append(mail)
            self._save()
            self._push(uid, "newMail", {})
        return 200, {"ok": True, "orderid": mail["orderid"]}


def seed_mail_players():
    """"friends-main" (2601) with its seeded mails, and "mail-empty" (2609, a friend of nobody, no mail)."""
    from friend_service import _player, seed_friend_players
    main = seed_friend_players()["2601"]
    main["mails"] = seed_mails()
    return {"2601": main, "2609": _player("2609", "mail-empty", 0, level=5, mails=[])}
