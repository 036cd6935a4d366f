"""The test server's story routes per entered player, the control route and the seeded story players."""

import json
import os
import sys
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "testserver"))

import guide_service as gs  # noqa: E402
import story_service as st  # noqa: E402

PROGRESS = "main.storyHandler.getProgress"
FIRST = "main.storyHandler.firstLoadOver"


def control(service, method, path, body=None):
    raw = json.dumps(body).encode() if body is not None else b""
    return service.control(method, urllib.parse.urlsplit(path), raw)


class StoryServiceTest(unittest.TestCase):
    def test_progress_comes_in_chapter_order_and_first_visits_end(self):
        service = st.StoryService(gs.MemoryPlayers())
        self.assertEqual(service.handle(None, PROGRESS, {}), {"errcode": 1, "errmsg": "not entered"})
        self.assertEqual(service.handle("7", PROGRESS, {})["progress"],
                         [{"mapStageId": 1, "stageLevelId": 1, "passHardType": 0, "isFirstLoad": 0}])
        rows = [st._row(2, 1, 0, 0), st._row(1, 10, 3), st._row(1, 2, 1, 0)]
        self.assertEqual(control(service, "POST", "/__story", {"uid": "7", "progress": rows, "energy": 4}),
                         (200, {"ok": True}))
        got = service.handle("7", PROGRESS, {})["progress"]
        self.assertEqual([(r["mapStageId"], r["stageLevelId"]) for r in got], [(1, 2), (1, 10), (2, 1)])
        cases = [  # (body, reply)
            ({"chapterId": 1, "levelId": 2}, {"errcode": 0}),
            ({"chapterId": "1", "levelId": "10"}, {"errcode": 0}),
            ({"chapterId": 3, "levelId": 1}, {"errcode": 1, "errmsg": "关卡尚未开放"}),
            ({}, {"errcode": 1, "errmsg": "关卡尚未开放"}),
        ]
        for body, reply in cases:
            self.assertEqual(service.handle("7", FIRST, body), reply, body)
        status, story = control(service, "GET", "/__story?uid=7")
        self.assertEqual(status, 200)
        self.assertEqual(story["energy"], 4)
        self.assertEqual([r["isFirstLoad"] for r in story["progress"]], [0, 1, 1])
        self.assertIsNone(service.handle("7", "main.other", {}))

    def test_control_refuses_bad_bodies(self):
        service = st.StoryService(gs.MemoryPlayers())
        for body in ({}, {"uid": "1", "progress": "x"}, {"uid": "1", "energy": -1}, {"uid": "1", "energy": True}):
            self.assertEqual(control(service, "POST", "/__story", body)[0], 400, body)
        self.assertEqual(control(service, "GET", "/__story")[0], 400)
        self.assertIsNone(control(service, "GET", "/__other"))

    def test_seeded_players(self):
        seeded = st.seed_story_players()
        mid = seeded["2433"]
        self.assertEqual(mid["keys"], ["mobile:story-mid"])
        self.assertEqual(mid["story"]["energy"], 30)
        self.assertEqual(mid["level"], 10)
        rows = mid["story"]["progress"]
        self.assertEqual([r["stageLevelId"] for r in rows], list(range(1, 10)))
        self.assertEqual(rows[-1]["isFirstLoad"], 0)
        self.assertGreater(len({r["passHardType"] for r in rows}), 2)
        ch2, ch3 = seeded["2434"]["story"]["progress"], seeded["2435"]["story"]["progress"]
        self.assertEqual((ch2[-1]["mapStageId"], ch2[-1]["stageLevelId"]), (2, 9))
        self.assertEqual((ch3[-1]["mapStageId"], ch3[-1]["stageLevelId"]), (3, 17))


if __name__ == "__main__":
    unittest.main()
