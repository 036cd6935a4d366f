"""The bounty tasks and the daily activity tasks over the player record's "tasks" and "activity" entries.

Bounty routes (the player is the one whose token the connection entered with; a connection that has not
entered is refused with {"errcode": 1, "errmsg"}). A task is {"taskid", "orderid", "progress",
"deadline"} (ISO 8601 UTC); a seeded task may carry "ttl" (ms) in place of its deadline, which is then
fixed at the first answer that shows it.
  main.dailyHandler.publishFirstTask   publishes task 1: {"errcode": 0, "task": task}
  main.dailyHandler.publishQISHITask   publishes task 21: {"errcode": 0, "task": task}
  main.dailyHandler.requireTasks       the current tasks as a bare list, each with "now" (server clock)
  main.dailyHandler.getTasks           {"errcode": 0, "newTasks": the tasks published since the last call}
  main.dailyHandler.resetTask          {"orderid"} of the player's own task, against 10 diamonds: a new
                                       task in its place, {"errcode": 0, "newTasks": its taskid}; else
                                       {"errcode": 2002, "errmsg"}
Control: GET /__tasks?uid= reads {"current", "published", "diamond"}; POST /__tasks {"uid", "complete":
taskid} completes the player's task of that id: it leaves the list, its reward (the "dailytask" row) is
credited and pushed as "complete_daily_task" {"taskid", "coin", "diamond", "ldticket"}; completing task 1
publishes three tasks.

Activity routes ("activity": {"active", "awardFlag" [thresholds], "noon", "night" (open windows),
"received" (claims today), "claimed" [windows], "tasks" [{"taskid", "progress"}], "energy"}):
  main.activeTaskHandler.initTasks      {"errcode": 0}
  main.activeTaskHandler.getTasks       {"errcode": 0, "tasks", "freeEnergy": {"hasNoonChance",
                                        "hasNightChance", "recievedTime"}, "activeInfo": {"active",
                                        "maxActive": 100, "awardFlag": "30,50"}}
  main.activeTaskHandler.getAward       {"luck"}: only a threshold reached and not taken: {"errcode": 0,
                                        "AwardFlag", "award"}; else {"errcode": 1, "msg"}
  main.activeTaskHandler.getFreeEnergy  only in an open window, once per window: 20 energy credited and
                                        pushed ("onRemoteUserAccountChanged"); else {"errcode": 1, "msg"}
A day's tasks start at progress 0 (tasks 3, 4 and 5 by default). Each thing done counts on the tasks of
its kind that the player holds (done(uid, kind): "story", a story stage won, counts on 4 and 12; "shop",
a paid opening of a shop package, on 3 and 11; a free energy claim counts on 16, held or not), up to the task's "completetime" of the "dailyActiveTask" table;
a task that reaches it adds its "luck" to the day's points once, and "complete_active_task" {"taskid"} is
pushed, so a box whose threshold the points reach can be claimed.
Control: GET /__activity?uid=; POST /__activity {"uid", "active", "awardFlag" [..], "noon", "night"}.
"""

import copy
import datetime
import json
import os
import threading
import urllib.parse

import balances
import values

ROUTES = ("main.dailyHandler.publishFirstTask", "main.dailyHandler.publishQISHITask",
          "main.dailyHandler.requireTasks", "main.dailyHandler.getTasks", "main.dailyHandler.resetTask")
ACTIVE_ROUTES = ("main.activeTaskHandler.initTasks", "main.activeTaskHandler.getTasks",
                 "main.activeTaskHandler.getAward", "main.activeTaskHandler.getFreeEnergy")
FIRST_TASK = {"taskid": 1, "progress": 0, "ttl": 86400000}
QISHI_TASK = {"taskid": 21, "progress": 0, "ttl": 86400000}
RESET_PRICE = 10
DAY_MS = 86400000
# The tasks a reset or the first task's completion hands out, in turn.
POOL = (2, 3, 4, 5, 6, 7, 8, 9)
BOXES = {30: {"coin": 100}, 50: {"diamond": 10}, 70: {"ticket": 1}, 100: {"coin": 200, "card": 1001}}
FREE_ENERGY = 20
DAY_TASKS = (3, 4, 5)
# The activity tasks each kind of thing done counts on.
KINDS = {"story": (4, 12), "shop": (3, 11), "energy": (16,)}
FREE_ENERGY_TASK = 16
COMPLETE_PUSH = "complete_active_task"
HERE = os.path.dirname(os.path.abspath(__file__))


def _iso(ms):
    return datetime.datetime.fromtimestamp(ms / 1000, datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")


def _active_rows():
    """The "dailyActiveTask" rows by task id text: {"completetime", "luck"}."""
    path = os.path.join(os.path.dirname(HERE), "content", "json", "dailyActiveTask.json")
    try:
        with open(path, encoding="utf-8") as f:
            rows = json.load(f)
    except (OSError, ValueError):
        return {}
    out = {}
    for row in rows if isinstance(rows, list) else []:
        if isinstance(row, dict) and row.get("taskid") is not None:
            out[str(row["taskid"])] = {"completetime": values.whole(row.get("completetime"), 1, texts=True),
                                       "luck": values.whole(row.get("luck"), 0, texts=True)}
    return out


def _rewards():
    path = os.path.join(os.path.dirname(HERE), "content", "json", "dailytask.json")
    try:
        with open(path, encoding="utf-8") as f:
            rows = json.load(f)
    except (OSError, ValueError):
        return {}
    out = {}
    for row in rows:
        amounts = {}
        for k in ("coin", "diamond", "ldticket"):
            try:
                amounts[k] = int(row.get(k) or 0)
            except (TypeError, ValueError):
                amounts[k] = 0
        out[str(row.get("taskid"))] = amounts
    return out


class TaskService:
    def __init__(self, players, clock=None, session_state=None):
        self.players = players
        self.clock = clock
        self.session_state = session_state
        self.lock = threading.Lock()
        self.rewards = _rewards()
        self.active_rows = _active_rows()

    # ---- helpers
    def _now_ms(self):
        return self.clock() if self.clock else int(datetime.datetime.now(datetime.timezone.utc).timestamp() * 1000)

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

    def _tasks(self, player):
        tasks = player.get("tasks")
        if not isinstance(tasks, dict):
            tasks = player["tasks"] = {}
        for key in ("current", "published"):
            if not isinstance(tasks.get(key), list):
                tasks[key] = []
        return tasks

    def _new_task(self, tasks, taskid, template=None):
        order = int(tasks.get("nextOrder") or 1)
        tasks["nextOrder"] = order + 1
        task = dict(template or {"progress": 0, "ttl": DAY_MS})
        task.update(taskid=taskid, orderid="o%d" % order)
        return task

    def _shown(self, task, now):
        if "deadline" not in task:
            task["deadline"] = _iso(now + int(task.pop("ttl", DAY_MS)))
        task.pop("ttl", None)
        out = {k: copy.deepcopy(v) for k, v in task.items()}
        out["now"] = _iso(now)
        return out

    def _publish(self, tasks, task):
        tasks["current"].append(task)
        tasks["published"].append(task)

    def _next_from_pool(self, tasks):
        held = {str(t.get("taskid")) for t in tasks["current"]}
        for taskid in POOL:
            if str(taskid) not in held:
                return taskid
        return POOL[0]

    # ---- routes
    def handle(self, uid, route, body):
        if route in ACTIVE_ROUTES:
            return self._active(uid, route, body)
        if route not in ROUTES:
            return None
        if uid is None:
            return {"errcode": 1, "errmsg": "not entered"}
        player = self.players.get_player(uid)
        body = body if isinstance(body, dict) else {}
        with self.lock:
            tasks = self._tasks(player)
            now = self._now_ms()
            if route == "main.dailyHandler.requireTasks":
                out = [self._shown(t, now) for t in tasks["current"]]
                self._save()
                return out
            if route == "main.dailyHandler.getTasks":
                out = [self._shown(t, now) for t in tasks["published"]]
                tasks["published"] = []
                self._save()
                return {"errcode": 0, "newTasks": out}
            if route == "main.dailyHandler.resetTask":
                return self._reset(player, tasks, body.get("orderid"), now)
            template = FIRST_TASK if route.endswith("publishFirstTask") else QISHI_TASK
            task = self._new_task(tasks, template["taskid"], template)
            self._publish(tasks, task)
            shown = self._shown(task, now)
            self._save()
            return {"errcode": 0, "task": shown}

    def _reset(self, player, tasks, orderid, now):
        own = next((t for t in tasks["current"] if orderid is not None and t.get("orderid") == orderid), None)
        if own is None:
            return {"errcode": 2002, "errmsg": "没有这个任务"}
        diamond = int(player.get("diamond", 100) or 0)
        if diamond < RESET_PRICE:
            return {"errcode": 2002, "errmsg": "晶钻不足"}
        player["diamond"] = diamond - RESET_PRICE
        taskid = self._next_from_pool(tasks)
        own.update(taskid=taskid, progress=0)
        self._save()
        return {"errcode": 0, "newTasks": taskid}

    # ---- the activity tasks
    def _activity(self, player):
        a = player.get("activity")
        if not isinstance(a, dict):
            a = player["activity"] = {}
        a.setdefault("active", 0)
        a.setdefault("awardFlag", [])
        a.setdefault("noon", False)
        a.setdefault("night", False)
        a.setdefault("received", 0)
        a.setdefault("claimed", [])
        a.setdefault("tasks", [{"taskid": t, "progress": 0} for t in DAY_TASKS])
        return a

    def _count(self, a, taskid, progress=None):
        """One more of task taskid (or its progress set to progress), held or added; answers whether it
        reached its completion count now, its points then added to the day's."""
        row = self.active_rows.get(str(taskid))
        if row is None:
            return False
        task = next((t for t in a["tasks"] if isinstance(t, dict) and str(t.get("taskid")) == str(taskid)), None)
        if task is None:
            task = {"taskid": taskid, "progress": 0}
            a["tasks"].append(task)
        before = values.whole(task.get("progress"), 0, texts=True)
        after = min(row["completetime"], before + 1 if progress is None else progress)
        task["progress"] = max(before, after)
        if before < row["completetime"] <= task["progress"]:
            a["active"] = values.whole(a.get("active"), 0, texts=True) + row["luck"]
            return True
        return False

    def done(self, uid, kind):
        """Something of kind ("story": a story stage won) was done: it counts on the player's tasks of
        that kind; a task completed by it adds its points and is pushed."""
        completed = []
        with self.lock:
            a = self._activity(self.players.get_player(uid))
            for taskid in KINDS.get(kind, ()):
                held = any(isinstance(t, dict) and str(t.get("taskid")) == str(taskid) for t in a["tasks"])
                if held and self._count(a, taskid):
                    completed.append(taskid)
            self._save()
        for taskid in completed:
            self._push(uid, COMPLETE_PUSH, {"taskid": taskid})

    def _active(self, uid, route, body):
        if uid is None:
            return {"errcode": 1, "msg": "not entered"}
        player = self.players.get_player(uid)
        body = body if isinstance(body, dict) else {}
        with self.lock:
            a = self._activity(player)
            if route.endswith("initTasks"):
                return {"errcode": 0}
            if route.endswith("getTasks"):
                return {"errcode": 0, "tasks": copy.deepcopy(a["tasks"]),
                        "freeEnergy": {"hasNoonChance": bool(a["noon"]), "hasNightChance": bool(a["night"]),
                                       "recievedTime": a["received"]},
                        "activeInfo": {"active": a["active"], "maxActive": 100,
                                       "awardFlag": ",".join(str(t) for t in a["awardFlag"])}}
            if route.endswith("getAward"):
                try:
                    luck = int(body.get("luck"))
                except (TypeError, ValueError):
                    luck = None
                if luck not in BOXES or luck > int(a["active"]) or luck in a["awardFlag"]:
                    return {"errcode": 1, "msg": "宝箱不能领取"}
                a["awardFlag"].append(luck)
                award = dict(BOXES[luck])
                for kind in ("coin", "diamond"):
                    if kind in award:
                        player[kind] = int(player.get(kind, 0) or 0) + award[kind]
                self._save()
                return {"errcode": 0, "AwardFlag": ",".join(str(t) for t in a["awardFlag"]), "award": award}
            window = "noon" if a["noon"] else "night" if a["night"] else None
            if window is None or window in a["claimed"]:
                return {"errcode": 1, "msg": "现在不能领取体力"}
            a["claimed"].append(window)
            a["received"] += 1
            energy_done = self._count(a, FREE_ENERGY_TASK, a["received"])
            energy = balances.energy(player, None)
            energy = (50 if energy is None else energy) + FREE_ENERGY
            balances.set_energy(player, energy)
            self._save()
        self._push(uid, "onRemoteUserAccountChanged", {"accountInfo": {"energy": energy}})
        if energy_done:
            self._push(uid, COMPLETE_PUSH, {"taskid": FREE_ENERGY_TASK})
        return {"errcode": 0}

    # ---- control
    def control(self, method, url, raw):
        """Answers (status, value) for /__tasks and /__activity, or None for another path."""
        if url.path not in ("/__tasks", "/__activity"):
            return None
        if method == "GET":
            uid = (urllib.parse.parse_qs(url.query).get("uid") or [None])[0]
            if uid is None:
                return 400, {"error": "uid needed"}
            with self.lock:
                player = self.players.get_player(uid)
                if url.path == "/__activity":
                    return 200, copy.deepcopy(self._activity(player))
                tasks = self._tasks(player)
                return 200, {"current": copy.deepcopy(tasks["current"]), "published": copy.deepcopy(tasks["published"]),
                             "diamond": player.get("diamond", 100)}
        if method != "POST":
            return 404, {"error": "no such control route: " + url.path}
        try:
            body = json.loads(raw.decode("utf-8")) if raw else None
        except ValueError:
            return 400, {"error": "a JSON body needed"}
        if not isinstance(body, dict) or body.get("uid") is None:
            return 400, {"error": "uid needed"}
        uid = str(body["uid"])
        if url.path == "/__activity":
            with self.lock:
                a = self._activity(self.players.get_player(uid))
                for key in ("active", "noon", "night"):
                    if key in body:
                        a[key] = body[key]
                if isinstance(body.get("awardFlag"), list):
                    a["awardFlag"] = [int(t) for t in body["awardFlag"]]
                self._save()
                return 200, {"ok": True}
        if body.get("complete") is None:
            return 400, {"error": "complete (a taskid) needed"}
        with self.lock:
            player = self.players.get_player(uid)
            tasks = self._tasks(player)
            done = next((t for t in tasks["current"] if str(t.get("taskid")) == str(body["complete"])), None)
            if done is None:
                return 404, {"error": "the player has no such task"}
            tasks["current"].remove(done)
            amounts = self.rewards.get(str(done["taskid"]), {"coin": 0, "diamond": 0, "ldticket": 0})
            for kind in ("coin", "diamond"):
                player[kind] = int(player.get(kind, 100 if kind == "diamond" else 0) or 0) + amounts[kind]
            if str(done["taskid"]) == "1":
                for _ in range(3):
                    self._publish(tasks, self._new_task(tasks, self._next_from_pool(tasks)))
            self._save()
            push = dict(amounts, taskid=done["taskid"])
        self._push(uid, "complete_daily_task", push)
        return 200, {"ok": True, "push": push}


def seed_task_players():
    """"tasks-new" (2811, level 6: two current tasks, one with 1 s left, and two published; "guide2" at 5 and
    today's check-in taken, so the home's check-in chain shows the tasks), "tasks-first"
    (2812: task 1 current) and "active-55" (2813: 55 points, box 30 taken, the noon window open)."""
    from friend_service import _player
    new = _player("2811", "tasks-new", 0, level=6, diamond=100,
                  tasks={"current": [{"taskid": 2, "orderid": "o1", "progress": 1, "ttl": 1000},
                                     {"taskid": 4, "orderid": "o2", "progress": 0, "ttl": 7200000},
                                     {"taskid": 3, "orderid": "o3", "progress": 0, "ttl": 86400000},
                                     {"taskid": 6, "orderid": "o4", "progress": 0, "ttl": 86400000}],
                         "nextOrder": 5})
    new["tasks"]["published"] = [new["tasks"]["current"][2], new["tasks"]["current"][3]]
    new["level"] = 6
    # The home enters the check-in, already taken today: the map stays hidden and its chain shows the
    # current tasks, the two published ones sliding in.
    new["guides"]["guide2"] = 5
    new["checkin"] = {"date": "2016-04-12", "days": 3, "first": "2016-04-01", "last": "2016-04-12",
                      "nexttime": 3600000}
    first = _player("2812", "tasks-first", 0, level=6, diamond=100,
                    tasks={"current": [{"taskid": 1, "orderid": "o1", "progress": 0, "ttl": 86400000}],
                           "published": [], "nextOrder": 2})
    active = _player("2813", "active-55", 0, level=6,
                     activity={"active": 55, "awardFlag": [30], "noon": True, "night": False, "received": 1,
                               "claimed": [], "tasks": [{"taskid": 3, "progress": 3}, {"taskid": 4, "progress": 0},
                                                        {"taskid": 5, "progress": 1}]})
    active["level"] = 6
    return {"2811": new, "2812": first, "2813": active}


def seed_tutorial_battle_players():
    """"tutorial-new" (2831, level 1, the home's guides past): the tutorial battles' player, whose one
    current task is 21 (its completion opens the starter hero choice)."""
    from friend_service import _player
    player = _player("2831", "tutorial-new", 0, level=1,
                     tasks={"current": [{"taskid": 21, "orderid": "o1", "progress": 0, "ttl": 86400000}],
                            "published": [], "nextOrder": 2})
    player["level"] = 1
    return {"2831": player}
