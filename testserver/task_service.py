"""The tutorial's task hand-outs over the player record's "tasks" entry.

Session routes (the player is the one whose token the connection entered with; a connection that has not
entered is refused with {"errcode": 1, "errmsg"}):
  main.dailyHandler.publishFirstTask   hands out the first task: {"errcode": 0}
  main.dailyHandler.publishQISHITask   hands out the first bounty task: {"errcode": 0, "task": [task]}
  main.dailyHandler.requireTasks       the tasks handed out since the last call, as a bare list
"""

import json
import threading

ROUTES = ("main.dailyHandler.publishFirstTask", "main.dailyHandler.publishQISHITask",
          "main.dailyHandler.requireTasks")
FIRST_TASK = {"taskId": 1, "type": 1, "progress": 0}
QISHI_TASK = {"taskId": 101, "type": 2, "progress": 0}


class TaskService:
    def __init__(self, players):
        self.players = players
        self.lock = threading.Lock()

    def handle(self, uid, route, body):
        if route not in ROUTES:
            return None
        if uid is None:
            return {"errcode": 1, "errmsg": "not entered"}
        player = self.players.get_player(uid)
        with self.lock:
            tasks = player.get("tasks")
            if not isinstance(tasks, dict):
                tasks = player["tasks"] = {}
            pending = tasks.get("pending")
            if not isinstance(pending, list):
                pending = tasks["pending"] = []
            if route == "main.dailyHandler.requireTasks":
                tasks["pending"] = []
                return json.loads(json.dumps(pending))
            task = FIRST_TASK if route.endswith("publishFirstTask") else QISHI_TASK
            pending.append(dict(task))
        if route.endswith("publishFirstTask"):
            return {"errcode": 0}
        return {"errcode": 0, "task": [dict(task)]}
