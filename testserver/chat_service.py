"""The world chat's session routes.

  main.chatHandler.queryOldMsg  {"msg": [message, ...]} oldest first: the player record's "chat"
                                {"history"} when it has one, else sample_history() (another player's
                                line with "viplevel", of a uid no player has, and one without "uid": a
                                new player has sent nothing), followed by the messages sent since the
                                server started (newest 20)
  main.chatHandler.sendMsg      {"msgTxt"}: the sender is the logged-in connection's player (never a key
                                of the request); the text is filtered with the bundle's word list and
                                must hold 1 to 40 UTF-16 units, else {"errcode": 1, "errmsg"}; on
                                success {} and "onRomoteChatMessage" pushed to every entered session,
                                the sender's included
A refused send (scenario "chat-refuse") is a route script answering {"errcode", "errmsg"}.
"""

import copy
import os
import re

ROUTES = ("main.chatHandler.queryOldMsg", "main.chatHandler.sendMsg")
MAX_UNITS = 40
KEEP = 20
WORD_LIST = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "content", "bundle",
                         "asset", "config", "chatfilter.txt")


# The sample history's other player: a uid the player store never issues (it issues uids from 3001 up,
# its seeded players are 1001 to 2999), so no player of the world ever sees that line as its own.
SAMPLE_STRANGER = 999


def sample_history(uid=None, nickname=""):
    """The history of a player without one of its own: another player's line (with "viplevel") and a
    line without "uid"; with uid (a seeded player's history) the player's own line first, its uid as
    text."""
    own = [{"uid": str(uid), "nickname": nickname, "msgTxt": "大家好", "headpic": ""}] if uid is not None else []
    return own + [
        {"uid": SAMPLE_STRANGER, "nickname": "路人甲", "msgTxt": "欢迎新人", "headpic": "head/3001.png",  # sample art
         "viplevel": 3},
        {"nickname": "系统", "msgTxt": "今晚八点有活动", "headpic": ""},
    ]


def units(text):
    return sum(2 if ord(ch) > 0xFFFF else 1 for ch in text)


def load_filter(path=WORD_LIST):
    try:
        with open(path, encoding="utf-8") as f:
            words = [w for w in f.read().strip().split("|") if w]
    except OSError:
        words = []
    if not words:
        return None
    try:
        return re.compile("|".join(words))  # entries act as patterns, as on the client
    except re.error:
        return re.compile("|".join(re.escape(w) for w in words))


class ChatService:
    def __init__(self, players, word_filter=None):
        self.players = players
        self.filter = word_filter if word_filter is not None else load_filter()
        self.sent = []

    def handle(self, uid, route, body):
        if route not in ROUTES or uid is None:
            return None
        record = self.players.get_player(uid) or {}
        nickname = (record.get("role") or {}).get("nickname", "")
        if route == "main.chatHandler.queryOldMsg":
            chat = record.get("chat")
            history = chat.get("history") if isinstance(chat, dict) else None
            if not isinstance(history, list):
                history = sample_history()
            return {"msg": copy.deepcopy(history) + copy.deepcopy(self.sent)}
        text = body.get("msgTxt") if isinstance(body, dict) else None
        if not isinstance(text, str) or not text.strip():
            return {"errcode": 1, "errmsg": "消息不能为空"}
        if self.filter is not None:
            text = self.filter.sub("**", text)
        if units(text) > MAX_UNITS:
            return {"errcode": 1, "errmsg": "消息太长"}
        message = {"uid": str(uid), "nickname": nickname, "msgTxt": text, "headpic": record.get("headpic", "")}
        vip = (record.get("home") or {}).get("viplevel")
        if isinstance(vip, int):
            message["viplevel"] = vip
        self.sent = (self.sent + [message])[-KEEP:]
        return {"__pushAll": [{"route": "onRomoteChatMessage", "body": message}]}
