"""The monthly check-in over the player record's "checkin" entry, and the new-activity notice.

Only players with a "checkin" entry are answered here (the others' requests go unanswered, as before the
service). A player's "checkin" entry: {"date": the server's check-in day "YYYY-MM-DD", "days": check-ins in that
month, "first": the day of the first check-in of that month ("" for none yet), "last": the day of the
last check-in ("" for none), "nexttime": milliseconds to the next day's opening, "follow": true for a
world player, whose day is the local day, moved on at each request}. Dates go to the client
as milliseconds at noon UTC of the day. The rewards are the "checkin" table's rows of the month, row
days - 1 for the check-in that makes days; coins and diamonds are credited to the record.

Session routes (a connection that has not entered is refused with {"errcode": 1, "errmsg"}):
  main.checkinHandler.getUserCheckinState  {"state": 200 while today's check-in is open, else 201,
                                           "checkin", "firstcheckin" (the previous month's first day when
                                           there is none this month), "days", "nexttime"}
  main.checkinHandler.checkin              once a day: {"days", "ctimev2": 3600000, "ctimev2n": 7200000};
                                           again: {"errcode": 1, "errmsg"}
  main.mediaHandler.hasUserNewActivity     the record's "newActivity" ({"status": 0, "msg", "htmlMsg"}) or
                                           {"status": 1}

Control routes:
  POST /__checkin {"uid", "date", "days", "firstcheckin", "nexttime", "last"}  sets the player's check-in day
                                           (a new month starts over; "last" the day of the last
                                           check-in, "" none); {"checkin": the entry}
  GET  /__checkin?uid=                     reads the entry: {"checkin": the entry or null}

Seeded players: 2821 "checkin-open" (12 April 2016 open, days 3, the ladder and the achievement message
unlocked, "guide2" at 5, "guide_achievement" 0, a new-activity notice), 2822 "checkin-late" (12 April 2016
open, no check-in yet this month: today's is the first, on the 12th).
"""

import calendar
import json
import os
import threading
import time
import urllib.parse

TABLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "json")
ROUTES = ("main.checkinHandler.getUserCheckinState", "main.checkinHandler.checkin",
          "main.mediaHandler.hasUserNewActivity")
CTIMEV2 = 3600000
CTIMEV2N = 7200000
NEXTTIME = 3600000


def _day(text):
    """(year, month, day) of "YYYY-MM-DD", or None."""
    try:
        y, m, d = (int(p) for p in str(text).split("-"))
        calendar.timegm((y, m, d, 12, 0, 0))
        if not (1 <= m <= 12 and 1 <= d <= calendar.monthrange(y, m)[1]):
            return None
        return y, m, d
    except (ValueError, TypeError):
        return None


def _ms(day):
    return calendar.timegm((day[0], day[1], day[2], 12, 0, 0)) * 1000


def month_rows(year, month):
    with open(os.path.join(TABLES, "checkin.json"), encoding="utf-8") as f:
        rows = json.load(f)
    return [r for r in rows if str(r.get("date", "")).split("%")[:2] == [str(year), str(month)]]


def _guides(**steps):
    base = {name: 9 for name in ("first_in", "guide0", "guide1", "guide3", "guide4", "guide5", "guide6",
                                 "guide_home_fight_btn", "guide_home_hero_btn", "guide_home_frag_btn",
                                 "guide_home_shop_btn", "guide_home_card_btn", "guide_ladder_fight",
                                 "guide_arena_fight", "guide_fragment", "guide_dig")}
    base.update(guide2=5)
    base.update(steps)
    return base


def seed_checkin_players():
    def player(uid, device, entry, extra=None):
        p = {"uid": uid, "keys": ["mobile:" + device], "tokens": [],
             "role": {"nickname": device, "gender": 0, "signature": "", "code": ""},
             "guides": _guides(guide_achievement=0), "level": 20, "home": {"level": 20}, "coin": 1000,
             "diamond": 100, "checkin": entry}
        p.update(extra or {})
        return p
    return {
        "2821": player("2821", "checkin-open",
                       {"date": "2016-04-12", "days": 3, "first": "2016-04-01", "last": "2016-04-11",
                        "nexttime": NEXTTIME},
                       {"newActivity": {"status": 0, "msg": "新活动开始了", "htmlMsg": ""}}),
        "2822": player("2822", "checkin-late",
                       {"date": "2016-04-12", "days": 0, "first": "", "last": "", "nexttime": NEXTTIME}),
    }


class CheckinService:
    def __init__(self, players):
        self.players = players
        self.lock = threading.Lock()

    @staticmethod
    def _entry(record, make=False):
        """The player's entry; None for a player without one (unless made)."""
        entry = record.get("checkin")
        if not isinstance(entry, dict) or _day(entry.get("date")) is None:
            if not make:
                return None
            entry = record["checkin"] = {"date": "2016-04-12", "days": 0, "first": "", "last": "",
                                         "nexttime": NEXTTIME}
        if entry.get("follow"):
            # A world player's check-in day is the local day (a new month starts over).
            today = time.strftime("%Y-%m-%d", time.localtime())
            if today[:7] != str(entry["date"])[:7]:
                entry.update(days=0, first="")
            entry["date"] = today
        return entry

    def handle(self, uid, route, body):
        if route not in ROUTES:
            return None
        if uid is None:
            return {"errcode": 1, "errmsg": "not entered"}
        record = self.players.get_player(uid)
        with self.lock:
            entry = self._entry(record)
            if entry is None:
                return None
            if route == "main.mediaHandler.hasUserNewActivity":
                notice = record.get("newActivity")
                return dict(notice) if isinstance(notice, dict) else {"status": 1}
            today = _day(entry["date"])
            if route == "main.checkinHandler.getUserCheckinState":
                first = _day(entry.get("first"))
                if first is None or first[:2] != today[:2]:
                    y, m = (today[0], today[1] - 1) if today[1] > 1 else (today[0] - 1, 12)
                    first = (y, m, 1)
                return {"state": 201 if entry.get("last") == entry["date"] else 200, "checkin": _ms(today),
                        "firstcheckin": _ms(first), "days": entry.get("days", 0),
                        "nexttime": entry.get("nexttime", NEXTTIME)}
            if entry.get("last") == entry["date"]:
                return {"errcode": 1, "errmsg": "今天已经签到过了"}
            entry["days"] = int(entry.get("days", 0)) + 1
            entry["last"] = entry["date"]
            if _day(entry.get("first")) is None or _day(entry["first"])[:2] != today[:2]:
                entry["first"] = entry["date"]
            rows = month_rows(today[0], today[1])
            if entry["days"] - 1 < len(rows):
                row = rows[entry["days"] - 1]
                for key in ("coin", "diamond"):
                    record[key] = record.get(key, 0) + int(row.get(key, 0) or 0)
            reply = {"days": entry["days"], "ctimev2": CTIMEV2, "ctimev2n": CTIMEV2N}
        # The check-in and its reward are kept before the reply goes out: a server stopped right after it
        # loses neither.
        save = getattr(self.players, "save", None)
        if save:
            save()
        return reply

    def control(self, method, url, raw):
        """Answers (status, value) for /__checkin, or None when the path is another."""
        if url.path != "/__checkin":
            return None
        if method == "GET":
            uid = (urllib.parse.parse_qs(url.query).get("uid") or [None])[0]
            if uid is None:
                return 400, {"error": "uid needed"}
            with self.lock:
                entry = self._entry(self.players.get_player(uid))
                return 200, {"checkin": dict(entry) if entry is not None else None}
        if method != "POST":
            return 405, {"error": "GET or POST only"}
        try:
            body = json.loads(raw or b"{}")
        except ValueError:
            return 400, {"error": "no JSON"}
        if not isinstance(body, dict) or _day(body.get("date")) is None or "uid" not in body:
            return 400, {"error": "uid and date (YYYY-MM-DD) needed"}
        record = self.players.get_player(str(body["uid"]))
        with self.lock:
            entry = self._entry(record, make=True)
            if _day(entry["date"])[:2] != _day(body["date"])[:2]:
                entry.update(days=0, first="", last="")
            entry["date"] = body["date"]
            if isinstance(body.get("days"), int) and body["days"] >= 0:
                entry["days"] = body["days"]
            if body.get("firstcheckin") is not None:
                entry["first"] = body["firstcheckin"] if _day(body["firstcheckin"]) else ""
            if isinstance(body.get("nexttime"), int):
                entry["nexttime"] = body["nexttime"]
            if body.get("last") is not None:
                entry["last"] = body["last"] if _day(body["last"]) else ""
            return 200, {"checkin": dict(entry)}
