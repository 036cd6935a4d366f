"""The player's own profile and the account binding routes, and the seeded profile players.

Session routes (answered when no script answers it; the player is the one whose token the connection
entered with; "main.userAccountHandler.getUserInfo", "requestRankAndScore" and "getHeroCard" are the
friend and hero services'):
  main.userAccountHandler.getUserTitles      {"errcode": 0, "titles": the record's "titles"}
  main.userAccountHandler.updateUserTitle    {"titleid"}: 0 or an owned title -> {"errcode": 0, "setInfo":
                                             {"titleid"}}; another -> {"errcode": 1, "errmsg"}
  main.userAccountHandler.updateUserHeadPic  {"headpic"}: a "card_head_*.png" name -> {"errcode": 0,
                                             "setInfo": {"headpic"}}; another -> {"errcode": 1, "errmsg"}
  main.userAccountHandler.updateUserNickname {"nickname"} -> {"status": -2} for over six characters (UTF-16
                                             units) or a refused word, {"status": -1} for another
                                             player's name, {"status": 0} with 1000 diamonds charged;
                                             {"errcode": 2002} when the diamonds are short
  main.userAccountHandler.updateAccountEx    {"signature"}: stored with refused words masked -> {"errcode": 0}
  main.bindHandler.getBindInfo               {"weiboStatus": 10/100, "qqStatus": 20/120, "weiboNickname",
                                             "qqNickname"}
  main.bindHandler.bindQQ / bindWeibo        {"code"}: the code names the platform identity (as the fake
                                             authorisation pages hand it out); bound to another player ->
                                             {"state": 220 / 200}; else bound to this one -> {"state": 120 /
                                             100, "nickname"}; an empty code -> {"errcode": 1}

Seeded players: "profile-owner" (uid "2851", device "profile-owner": level 9, 999 diamonds, titles [3, 5],
the hero card 1011 as favourite and a hero record, ladder badge 3, nothing bound) and "profile-other" (uid "2852", device
"profile-other", who holds the microblog identity "weibo-page-code").
"""

from hero_service import default_hero

REFUSED_WORDS = ("傻瓜", "笨蛋", "管理员", "GM", "admin")
NICKNAME_PRICE = 1000
ROUTES = tuple("main.userAccountHandler." + m for m in (
    "getUserTitles", "updateUserTitle", "updateUserHeadPic", "updateUserNickname", "updateAccountEx")) + tuple(
    "main.bindHandler." + m for m in ("getBindInfo", "bindQQ", "bindWeibo"))
DONE = ("first_in", "guide0", "guide1", "guide2", "guide3", "guide4", "guide5", "guide_prelude_7_0",
        "guide_home_fight_btn", "guide_home_hero_btn", "guide_home_frag_btn", "guide_home_shop_btn", "gudie_shop",
        "gcard_deck_edit", "gcard_upgrade", "gudie_card_up_unlock", "guide_home_ladder", "guide_home_arena",
        "guide_home_fragment")


def utf16_length(text):
    return sum(2 if ord(ch) > 0xFFFF else 1 for ch in text)


def masked(text):
    for word in REFUSED_WORDS:
        text = text.replace(word, "**")
    return text


def is_head_picture(name):
    if not isinstance(name, str) or not name.startswith("card_head_") or not name.endswith(".png"):
        return False
    middle = name[len("card_head_"):-len(".png")]
    return bool(middle) and all(ch.isascii() and (ch.isalnum() or ch == "_") for ch in middle)


def seed_profile_players():
    """The records of the seeded profile players (uid -> record)."""
    owner = {"uid": "2851", "keys": ["mobile:profile-owner"], "tokens": [],
             "role": {"nickname": "档案主人", "gender": 0, "signature": "初来乍到", "code": ""},
             "guides": {name: 9 for name in DONE}, "level": 9, "exp": 6500, "diamond": 999, "coin": 5000,
             "titles": [3, 5], "titleid": 3, "favoritecard": 1011, "headpic": "card_head_1011.png",
             "battlewin": 3, "battletotal": 7, "ladder": {"score": 880, "rank": 12, "ladderBadge": 3},
             "home": {"level": 9}, "cards": [{"uid": 2851, "cardorderid": 1, "cardid": 1011, "level": 1, "exp": 0},
                                             {"uid": 2851, "cardorderid": 2, "cardid": 10106, "level": 5, "exp": 0}],
             "handbook": [1011, 1012, 1013, 10101, 10106], "binds": {},
             "hero": {"card": dict(default_hero("2851", 9), cardid=1011), "attrcostexp": 0, "skillcostexp": 0,
                      "freeResets": 0, "achievements": []}}
    other = {"uid": "2852", "keys": ["mobile:profile-other"], "tokens": [],
             "role": {"nickname": "别人", "gender": 1, "signature": "", "code": ""},
             "guides": {name: 9 for name in DONE}, "level": 5,
             "binds": {"weibo": {"identity": "weibo-page-code", "nickname": "别人的微博"}}}
    return {"2851": owner, "2852": other}


class ProfileService:
    def __init__(self, players):
        # players: get_player(uid) -> the record, save(), and the players map ("data" or "players").
        self.players = players

    def _all(self):
        data = getattr(self.players, "data", None)
        if isinstance(data, dict):
            return data.get("players", {})
        return getattr(self.players, "players", {})

    def _save(self):
        save = getattr(self.players, "save", None)
        if save:
            save()

    def handle(self, uid, route, body):
        if route not in ROUTES:
            return None
        if uid is None:
            return {"errcode": 1, "errmsg": "not entered"}
        body = body if isinstance(body, dict) else {}
        record = self.players.get_player(uid)
        reply = self._route(str(uid), record, route.rsplit(".", 1)[1], body)
        self._save()
        return reply

    def _route(self, uid, record, method, body):
        role = record.setdefault("role", {}) or {}
        if method == "getUserTitles":
            return {"errcode": 0, "titles": list(record.get("titles") or [])}
        if method == "updateUserTitle":
            try:
                title = int(body.get("titleid"))
            except (TypeError, ValueError):
                title = -1
            if title != 0 and title not in (record.get("titles") or []):
                return {"errcode": 1, "errmsg": "没有这个称号"}
            record["titleid"] = title
            return {"errcode": 0, "setInfo": {"titleid": title}}
        if method == "updateUserHeadPic":
            pic = body.get("headpic")
            if not is_head_picture(pic):
                return {"errcode": 1, "errmsg": "不能使用这个头像"}
            record["headpic"] = pic
            return {"errcode": 0, "setInfo": {"headpic": pic}}
        if method == "updateUserNickname":
            name = body.get("nickname")
            if not isinstance(name, str) or not name.strip() or utf16_length(name) > 6 or masked(name) != name:
                return {"status": -2}
            for other_uid, other in self._all().items():
                if other_uid != uid and ((other or {}).get("role") or {}).get("nickname") == name:
                    return {"status": -1}
            if record.get("diamond", 0) < NICKNAME_PRICE:
                return {"errcode": 2002, "errmsg": "晶钻不足"}
            record["diamond"] = record.get("diamond", 0) - NICKNAME_PRICE
            role["nickname"] = name
            record["role"] = role
            return {"status": 0}
        if method == "updateAccountEx":
            text = body.get("signature")
            role["signature"] = masked(text if isinstance(text, str) else "")
            record["role"] = role
            return {"errcode": 0}
        binds = record.setdefault("binds", {})
        if method == "getBindInfo":
            weibo, qq = binds.get("weibo"), binds.get("qq")
            return {"weiboStatus": 100 if weibo else 10, "qqStatus": 120 if qq else 20,
                    "weiboNickname": (weibo or {}).get("nickname", ""), "qqNickname": (qq or {}).get("nickname", "")}
        kind = "qq" if method == "bindQQ" else "weibo"
        code = body.get("code")
        if not isinstance(code, str) or not code:
            return {"errcode": 1, "errmsg": "授权失败"}
        for other_uid, other in self._all().items():
            bound = ((other or {}).get("binds") or {}).get(kind)
            if other_uid != uid and bound and bound.get("identity") == code:
                return {"state": 220 if kind == "qq" else 200}
        nickname = ("QQ用户" if kind == "qq" else "微博用户") + code[:4]
        binds[kind] = {"identity": code, "nickname": nickname}
        return {"state": 120 if kind == "qq" else 100, "nickname": nickname}
