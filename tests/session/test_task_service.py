"""The test server's bounty and activity tasks per entered player."""

import json
import os
import sys
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "testserver"))

import guide_service as gs  # noqa: E402
import player_store  # noqa: E402
import task_service as ts  # noqa: E402

FIRST = "main.dailyHandler.publishFirstTask"
QISHI = "main.dailyHandler.publishQISHITask"
REQUIRE = "main.dailyHandler.requireTasks"
GET = "main.dailyHandler.getTasks"
RESET = "main.dailyHandler.resetTask"
NOW = 1767225600000  # 2026-01-01T00:00:00Z


class Conn:
    def __init__(self, uid):
        self.uid = uid
        self.pushes = []

    def push(self, route, body):
        self.pushes.append((route, body))


class Session:
    def __init__(self, *conns):
        self.conns = conns

    def open_connections(self):
        return list(self.conns)


def control(service, method, path, body=None):
    url = urllib.parse.urlparse(path)
    return service.control(method, url, json.dumps(body).encode("utf-8") if body is not None else b"")


class TaskServiceTest(unittest.TestCase):
    def test_hand_outs_are_current_and_published_once(self):
        service = ts.TaskService(gs.MemoryPlayers(), clock=lambda: NOW)
        for route in ts.ROUTES:
            self.assertEqual(service.handle(None, route, {}), {"errcode": 1, "errmsg": "not entered"})
        self.assertIsNone(service.handle("7", "main.dailyHandler.other", {}))
        self.assertEqual(service.handle("7", REQUIRE, {}), [])
        qishi = service.handle("7", QISHI, None)
        self.assertEqual(qishi["errcode"], 0)
        self.assertEqual((qishi["task"]["taskid"], qishi["task"]["deadline"]), (21, "2026-01-02T00:00:00Z"))
        self.assertEqual(service.handle("7", FIRST, {})["task"]["taskid"], 1)
        self.assertEqual(service.handle("8", REQUIRE, {}), [])  # per player
        current = service.handle("7", REQUIRE, {})
        self.assertEqual([t["taskid"] for t in current], [21, 1])
        self.assertEqual({t["now"] for t in current}, {"2026-01-01T00:00:00Z"})
        self.assertEqual([t["taskid"] for t in service.handle("7", GET, {})["newTasks"]], [21, 1])
        self.assertEqual(service.handle("7", GET, {}), {"errcode": 0, "newTasks": []})

    def test_a_reset_takes_only_an_own_task_and_ten_diamonds(self):
        players = gs.MemoryPlayers()
        service = ts.TaskService(players, clock=lambda: NOW)
        order = service.handle("7", QISHI, {})["task"]["orderid"]
        players.get_player("7")["diamond"] = 15
        self.assertEqual(service.handle("7", RESET, {"orderid": "nope"})["errcode"], 2002)
        self.assertEqual(service.handle("8", RESET, {"orderid": order})["errcode"], 2002)
        self.assertEqual(service.handle("7", RESET, {"orderid": order}), {"errcode": 0, "newTasks": 2})
        self.assertEqual(players.get_player("7")["diamond"], 5)
        self.assertEqual(service.handle("7", RESET, {"orderid": order}),
                         {"errcode": 2002, "errmsg": "晶钻不足"})
        self.assertEqual([(t["taskid"], t["orderid"]) for t in service.handle("7", REQUIRE, {})], [(2, order)])

    def test_completing_pushes_the_reward_and_the_first_task_publishes_three(self):
        players = gs.MemoryPlayers()
        conn = Conn("7")
        service = ts.TaskService(players, clock=lambda: NOW, session_state=Session(conn))
        service.handle("7", FIRST, {})
        service.handle("7", GET, {})
        self.assertEqual(control(service, "POST", "/__tasks", {"uid": "7", "complete": 9})[0], 404)
        status, value = control(service, "POST", "/__tasks", {"uid": "7", "complete": 1})
        self.assertEqual(status, 200)
        self.assertEqual(conn.pushes, [("complete_daily_task", {"taskid": 1, "coin": 100, "diamond": 0, "ldticket": 0})])
        self.assertEqual([t["taskid"] for t in service.handle("7", GET, {})["newTasks"]], [2, 3, 4])
        self.assertEqual([t["taskid"] for t in control(service, "GET", "/__tasks?uid=7")[1]["current"]], [2, 3, 4])

    def test_boxes_and_free_energy_go_only_by_the_rules(self):
        players = gs.MemoryPlayers()
        conn = Conn("7")
        service = ts.TaskService(players, clock=lambda: NOW, session_state=Session(conn))
        self.assertEqual(service.handle("7", "main.activeTaskHandler.initTasks", {}), {"errcode": 0})
        control(service, "POST", "/__activity", {"uid": "7", "active": 55, "awardFlag": [30], "noon": True})
        listed = service.handle("7", "main.activeTaskHandler.getTasks", {})
        self.assertEqual(listed["activeInfo"], {"active": 55, "maxActive": 100, "awardFlag": "30"})
        self.assertEqual(listed["freeEnergy"], {"hasNoonChance": True, "hasNightChance": False, "recievedTime": 0})
        award = "main.activeTaskHandler.getAward"
        for luck in (30, 70, 40, None):
            self.assertEqual(service.handle("7", award, {"luck": luck})["errcode"], 1, luck)
        self.assertEqual(service.handle("7", award, {"luck": 50}),
                         {"errcode": 0, "AwardFlag": "30,50", "award": {"diamond": 10}})
        energy = "main.activeTaskHandler.getFreeEnergy"
        self.assertEqual(service.handle("7", energy, {}), {"errcode": 0})
        self.assertEqual(service.handle("7", energy, {})["errcode"], 1)  # once per window
        self.assertEqual(conn.pushes, [("onRemoteUserAccountChanged", {"accountInfo": {"energy": 70}})])
        control(service, "POST", "/__activity", {"uid": "7", "noon": False, "night": True})
        self.assertEqual(service.handle("7", energy, {}), {"errcode": 0})
        self.assertEqual(service.handle("7", "main.activeTaskHandler.getTasks", {})["freeEnergy"]["recievedTime"], 2)

    def test_the_seeded_task_players(self):
        store = player_store.PlayerStore()
        service = ts.TaskService(store, clock=lambda: NOW)
        current = service.handle("2811", REQUIRE, {})
        self.assertEqual([t["taskid"] for t in current], [2, 4, 3, 6])
        self.assertEqual(current[0]["deadline"], "2026-01-01T00:00:01Z")
        self.assertEqual(len(service.handle("2811", GET, {})["newTasks"]), 2)
        self.assertEqual([t["taskid"] for t in service.handle("2812", REQUIRE, {})], [1])
        self.assertEqual(service.handle("2813", "main.activeTaskHandler.getTasks", {})["activeInfo"]["active"], 55)


class ActivityCountsTest(unittest.TestCase):
    """A new player's day of activity tasks: nothing done at the start, a stage won counts, a completed
    task's points open the box they reach."""

    def test_counters_start_at_zero_and_a_completed_task_adds_its_points_once(self):
        import battle_service as bs
        import story_service as st
        players = gs.MemoryPlayers()
        record = players.get_player("7")
        record.update(player_store.fresh_state("7"))
        record["role"] = {"nickname": "新手"}
        conn = Conn("7")
        tasks = ts.TaskService(players, clock=lambda: NOW, session_state=Session(conn))
        battle = bs.BattleService(clock=lambda: NOW, players=players, seed=2, log=lambda line: None)
        story = st.StoryService(players, battle=battle)
        story.won_hooks.append(lambda uid: tasks.done(uid, "story"))
        listed = tasks.handle("7", "main.activeTaskHandler.getTasks", {})
        self.assertEqual(listed["activeInfo"]["active"], 0)
        self.assertEqual([t["progress"] for t in listed["tasks"]], [0] * len(listed["tasks"]), "nothing done yet")
        held = [t["taskid"] for t in listed["tasks"]]
        self.assertIn(3, held)  # 在商店购买3次
        self.assertIn(4, held)  # 通关1个剧情关卡 (1 time, 20 points)

        def win_stage(stage, escape=False):
            record["shop"]["energy"] = 50
            self.assertEqual(story.handle("7", "main.storyHandler.challenge",
                                          {"chapterId": 1, "levelId": stage, "hardType": 1})["errcode"], 0)
            battle.handle("7", "battle.battleHandler.getDuel", {})
            battle.handle("7", "battle.battleHandler.readyDuel", {})
            if escape:
                battle.handle("7", "battle.battleHandler.escapeDuel", {})
                return
            duel = battle.duels["7"]
            while not duel.over:
                me = duel.sides["player1"]
                index = next(i for i, c in enumerate(me["cardList"]) if not c["used"])
                battle.handle("7", "battle.battleHandler.chooseCardFight",
                              {"cardIndex": index, "soldierNum": me["remainSoldierNum"] // 2 + 1})
            self.assertEqual(duel.winner, "player1")

        win_stage(1, escape=True)
        self.assertEqual(conn.pushes, [], "an escape passes nothing")
        win_stage(1)
        self.assertEqual(conn.pushes, [("complete_active_task", {"taskid": 4})])
        win_stage(2)
        self.assertEqual(len(conn.pushes), 1, "a task completes once")
        listed = tasks.handle("7", "main.activeTaskHandler.getTasks", {})
        progress = {t["taskid"]: t["progress"] for t in listed["tasks"]}
        self.assertEqual((progress[4], progress[3]), (1, 0))
        self.assertEqual(listed["activeInfo"]["active"], 20)
        award = "main.activeTaskHandler.getAward"
        self.assertEqual(tasks.handle("7", award, {"luck": 30})["errcode"], 1, "20 points: box 30 still shut")
        # The free energy of the noon and the night windows: task 16 (2 times, 20 points) done.
        for window in ("noon", "night"):
            control(tasks, "POST", "/__activity", {"uid": "7", "noon": window == "noon", "night": window == "night"})
            self.assertEqual(tasks.handle("7", "main.activeTaskHandler.getFreeEnergy", {}), {"errcode": 0})
        self.assertEqual(conn.pushes[-1], ("complete_active_task", {"taskid": 16}))
        self.assertEqual(tasks.handle("7", "main.activeTaskHandler.getTasks", {})["activeInfo"]["active"], 40)
        claimed = tasks.handle("7", award, {"luck": 30})
        self.assertEqual((claimed["errcode"], claimed["AwardFlag"]), (0, "30"))
        self.assertEqual(record["coin"], 1000 + sum(b["reward"]["coin"] for b in record["battles"]) + 100)

    def test_a_paid_shop_opening_counts_on_the_purchase_task_and_a_free_gift_does_not(self):
        import shop_packages_service as sp
        players = gs.MemoryPlayers()
        players.save = lambda: None  # the shop's service writes the store after each opening
        record = players.get_player("8")
        record.update(player_store.fresh_state("8"))
        record["packages"]["recharged"] = True  # the first-recharge gift (price 0) may be taken
        conn = Conn("8")
        tasks = ts.TaskService(players, clock=lambda: NOW, session_state=Session(conn))
        shop = sp.ShopPackagesService(players)
        shop.bought_hooks.append(lambda uid: tasks.done(uid, "shop"))
        open_route = "main.shopHandler.openCardPackage"

        def progress():
            listed = tasks.handle("8", "main.activeTaskHandler.getTasks", {})
            return {t["taskid"]: t["progress"] for t in listed["tasks"]}[3], listed["activeInfo"]["active"]

        self.assertEqual(progress(), (0, 0), "在商店购买3次 starts at nothing bought")
        cases = [  # (package, count, what the task then shows)
            (1004, 1, (0, 0)),     # the free gift is no purchase
            (1001, 1, (1, 0)),     # 100 coins
            (1002, 1, (2, 0)),     # 42 of the new player's 50 diamonds
            (1003, 1, (2, 0)),     # a ticket package without a ticket: refused, nothing counted
            (1001, 1, (3, 15)),    # the third purchase completes the task: its 15 points
            (1001, 1, (3, 15)),    # and once only
        ]
        for package, count, shown in cases:
            with self.subTest(package=package, after=shown):
                shop.handle("8", open_route, {"packType": package, "numOpen": count})
                self.assertEqual(progress(), shown)
        self.assertEqual(conn.pushes, [("complete_active_task", {"taskid": 3})])


if __name__ == "__main__":
    unittest.main()
