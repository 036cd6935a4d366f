"""The notice board over the player record's "board" entry: its badges, activities, announcements, mission
counts, invite count and the comment reward.

Only players with a "board" entry are answered here (the others' requests go unanswered, as before the
service). A "board" entry: {"newActivity": bool, "activities": [{"name": picture, "page": path of this
server}], "announcements": [{"id", "year", "date": "month.day", "title", "text"}], "read": [ids],
"free": [num, total], "ladder": [num, total], "invites": n, "comments": [times asked]}. The missions badge
shows while the guide "gnewevent_board_mission" has no step; the announcements badge while an
announcement is unread. Successes carry no errcode.

Session routes (a connection that has not entered is refused with {"errcode": 1, "errmsg"}):
  main.guideHandler.hasBoardNewEvent          {"hasNewActivity", "hasNewMission", "hasNewSysAnnounce"}
  main.mediaHandler.getActivityMediaInfo      {"all": [{"name", "url": this server's page}]}; the activity
                                              badge goes
  main.mediaHandler.getSystemAnnounceInfo     {"all": the announcements, "read": the read ids}
  main.mediaHandler.updateUserSysAnnounceInfo {"id"}: the id is read; {"status": 0} (errcode 2 for an
                                              unknown id)
  main.battleHandler.getMissionBattleTimes    {"freeBattle": {"num", "total"}, "ladderBattle": {...}}
  main.xdataHandler.getUserInviteTimes        {"times"}
  main.shareHandler.queryCommentReward        {"status": 0}, noted in "comments"

HTTP pages: GET /activity/N.html, a small page per activity.

Seeded player: 2871 "board-reader" (the fake QQ page's identity "qq-page-code", and the device
"board-reader"; the notice button and the comment offer on; every badge new;
announcements 3, 10, 7 with 7 read; 3 invites; first check-in of March 2016 on the 10th, checked in).
"""

import threading

ROUTES = ("main.guideHandler.hasBoardNewEvent", "main.mediaHandler.getActivityMediaInfo",
          "main.mediaHandler.getSystemAnnounceInfo", "main.mediaHandler.updateUserSysAnnounceInfo",
          "main.battleHandler.getMissionBattleTimes", "main.xdataHandler.getUserInviteTimes",
          "main.shareHandler.queryCommentReward")
# The routes that change the player's record (saved after a success).
CHANGING = ("main.mediaHandler.getActivityMediaInfo", "main.mediaHandler.updateUserSysAnnounceInfo",
            "main.shareHandler.queryCommentReward")
MISSION_GUIDE = "gnewevent_board_mission"
MAX_ID_TEXT = 32


def _guides():
    done = ("first_in", "guide0", "guide1", "guide2", "guide3", "guide4", "guide5", "guide6",
            "guide_home_fight_btn", "guide_home_hero_btn", "guide_home_frag_btn", "guide_home_shop_btn",
            "guide_home_card_btn", "guide_ladder_fight", "guide_arena_fight", "guide_fragment", "guide_dig", "guide7")
    return {name: 9 for name in done}


def seed_board_players():
    board = {"newActivity": True,
             "activities": [{"name": "activity_1.png", "page": "/activity/1.html"},
                            {"name": "activity_2.png", "page": "/activity/2.html"}],
             "announcements": [
                 {"id": 3, "year": 2016, "date": "3.1", "title": "开服公告", "text": "欢迎来到游戏。{\\n}祝您愉快！"},
                 {"id": 10, "year": 2016, "date": "3.9", "title": "维护公告",
                  "text": "3月9日维护完成。{\\n}新增签到奖励。{\\n}感谢支持。"},
                 {"id": 7, "year": 2016, "date": "3.5", "title": "活动公告", "text": "签到活动开始了。"}],
             "read": [7], "free": [2, 5], "ladder": [1, 3], "invites": 3, "comments": []}
    return {
        "2871": {"uid": "2871", "keys": ["qq:qq-page-code", "mobile:board-reader"], "tokens": [],
                 "role": {"nickname": "布告读者", "gender": 0, "signature": "", "code": ""},
                 "guides": _guides(), "level": 20, "home": {"level": 20, "boardValid": True}, "coin": 1000, "diamond": 100,
                 "checkin": {"date": "2016-03-10", "days": 1, "first": "2016-03-10", "last": "2016-03-10",
                             "nexttime": 3600000},
                 "board": board},
    }


class BoardService:
    def __init__(self, players):
        self.players = players
        self.lock = threading.Lock()
        # The address of this server's HTTP side ("http://127.0.0.1:PORT"), set once it listens.
        self.http_base = ""

    @staticmethod
    def _count(pair, index):
        try:
            return int(pair[index])
        except (TypeError, ValueError, IndexError):
            return 0

    def handle(self, uid, route, body):
        reply = self._answer(uid, route, body)
        if reply is not None and route in CHANGING and "errcode" not in reply:
            self.players.save()
        return reply

    def _answer(self, uid, route, body):
        if route not in ROUTES:
            return None
        if uid is None:
            return {"errcode": 1, "errmsg": "not entered"}
        record = self.players.get_player(uid)
        with self.lock:
            board = record.get("board")
            if not isinstance(board, dict):
                return None
            read = board.setdefault("read", [])
            announcements = board.get("announcements") or []
            if route == "main.guideHandler.hasBoardNewEvent":
                guides = record.get("guides") or {}
                return {"hasNewActivity": bool(board.get("newActivity")),
                        "hasNewMission": not guides.get(MISSION_GUIDE),
                        "hasNewSysAnnounce": any(a.get("id") not in read for a in announcements)}
            if route == "main.mediaHandler.getActivityMediaInfo":
                board["newActivity"] = False
                return {"all": [{"name": a.get("name", ""), "url": self.http_base + a.get("page", "")}
                                for a in board.get("activities") or []]}
            if route == "main.mediaHandler.getSystemAnnounceInfo":
                return {"all": [dict(a) for a in announcements], "read": list(read)}
            if route == "main.mediaHandler.updateUserSysAnnounceInfo":
                wanted = str((body or {}).get("id", ""))[:MAX_ID_TEXT]
                for a in announcements:
                    if str(a.get("id")) == wanted:
                        if a["id"] not in read:
                            read.append(a["id"])
                        return {"status": 0}
                return {"errcode": 2, "errmsg": "no such announcement"}
            if route == "main.battleHandler.getMissionBattleTimes":
                free, ladder = board.get("free") or [], board.get("ladder") or []
                return {"freeBattle": {"num": self._count(free, 0), "total": self._count(free, 1)},
                        "ladderBattle": {"num": self._count(ladder, 0), "total": self._count(ladder, 1)}}
            if route == "main.xdataHandler.getUserInviteTimes":
                return {"times": int(board.get("invites", 0) or 0)}
            board.setdefault("comments", []).append(len(board["comments"]) + 1)
            return {"status": 0}

    def http_reply(self, path, entry):
        if not path.startswith("/activity/") or entry.get("method") != "GET":
            return None
        name = path[len("/activity/"):]
        if not name.endswith(".html") or not name[:-5].isdigit():
            return {"status": 404, "body": "no such activity"}
        page = "<html><head><title>活动 %s</title></head><body><h1>活动 %s</h1></body></html>" % (name[:-5], name[:-5])
        return {"body": page, "contentType": "text/html; charset=utf-8"}

