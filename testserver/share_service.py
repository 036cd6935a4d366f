"""The share dialog's routes: the player's microblog token and the share reward.

A player's "weiboShare" entry: {"token": the microblog token ("" for none), "expired": whether the token
has run out}; a player without one has no token yet (it counts as expired). The share reward is 5
tickets once a day for each channel and source; "shareRewards" keeps the (day, channel, type, chapter)
keys already paid and "ticket" the player's tickets.

Session routes (a connection that has not entered is refused with {"errcode": 1, "errmsg"}):
  main.shareHandler.checkWeiboExpiration  {"state": "user token ok", "accessToken"} or
                                          {"state": "user token expired"}
  main.shareHandler.updateWeiboToken      {code}: the fake microblog page's code ("weibo-page-code") gives
                                          a new token, {"accessToken"}; any other {"errcode": 7, "errmsg"}
  main.shareHandler.queryWeiboWXReward    {chn ("Weibo" or "WX"), type, cptnum}: {"status": 0, "ticket": 5}
                                          the first time a day, then {"status": 1}; another channel
                                          {"errcode": 2, "errmsg"}
"""

import secrets
import threading

ROUTES = ("main.shareHandler.checkWeiboExpiration", "main.shareHandler.updateWeiboToken",
          "main.shareHandler.queryWeiboWXReward")
PAGE_CODE = "weibo-page-code"
TICKETS = 5
CHANNELS = ("Weibo", "WX")
MAX_KEYS = 200
DAY_MS = 86400000


class ShareService:
    def __init__(self, players, clock):
        self.players = players
        self.clock = clock
        self.lock = threading.Lock()

    def _save(self):
        save = getattr(self.players, "save", None)
        if save:
            save()

    def handle(self, uid, route, body):
        answer = self._answer(uid, route, body)
        if answer is not None and "errcode" not in answer and route != ROUTES[0]:
            self._save()
        return answer

    def _answer(self, uid, route, body):
        if route not in ROUTES:
            return None
        if uid is None:
            return {"errcode": 1, "errmsg": "not entered"}
        record = self.players.get_player(uid)
        body = body if isinstance(body, dict) else {}
        with self.lock:
            entry = record.get("weiboShare")
            entry = entry if isinstance(entry, dict) else {}
            if route == "main.shareHandler.checkWeiboExpiration":
                if entry.get("token") and not entry.get("expired"):
                    return {"state": "user token ok", "accessToken": entry["token"]}
                return {"state": "user token expired"}
            if route == "main.shareHandler.updateWeiboToken":
                if body.get("code") != PAGE_CODE:
                    return {"errcode": 7, "errmsg": "the code is not known"}
                token = "weibo-token-" + secrets.token_hex(8)
                record["weiboShare"] = {"token": token, "expired": False}
                return {"accessToken": token}
            channel = body.get("chn")
            if channel not in CHANNELS:
                return {"errcode": 2, "errmsg": "no such channel"}
            key = "%d|%s|%s|%s" % (self.clock() // DAY_MS, channel, body.get("type"), body.get("cptnum"))
            paid = record.setdefault("shareRewards", [])
            if key in paid or len(paid) >= MAX_KEYS:
                return {"status": 1}
            paid.append(key)
            record["ticket"] = int(record.get("ticket") or 0) + TICKETS
            return {"status": 0, "ticket": TICKETS}
