"""The test server's tutorial task hand-outs per entered player."""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "testserver"))

import guide_service as gs  # noqa: E402
import task_service as ts  # noqa: E402

FIRST = "main.dailyHandler.publishFirstTask"
QISHI = "main.dailyHandler.publishQISHITask"
REQUIRE = "main.dailyHandler.requireTasks"


class TaskServiceTest(unittest.TestCase):
    def test_hand_outs_come_back_once_from_require(self):
        service = ts.TaskService(gs.MemoryPlayers())
        for route in ts.ROUTES:
            self.assertEqual(service.handle(None, route, {}), {"errcode": 1, "errmsg": "not entered"})
        self.assertIsNone(service.handle("7", "main.dailyHandler.other", {}))
        self.assertEqual(service.handle("7", REQUIRE, {}), [])
        self.assertEqual(service.handle("7", QISHI, None), {"errcode": 0, "task": [ts.QISHI_TASK]})
        self.assertEqual(service.handle("7", FIRST, {}), {"errcode": 0})
        self.assertEqual(service.handle("8", REQUIRE, {}), [])  # per player
        self.assertEqual(service.handle("7", REQUIRE, {}), [ts.QISHI_TASK, ts.FIRST_TASK])
        self.assertEqual(service.handle("7", REQUIRE, {}), [])


if __name__ == "__main__":
    unittest.main()
