"""The failure sweep's table covers the client: every request route named in src/ is in a row of
sweep_table.SCREENS or in sweep_table.OUT_OF_SCOPE with a reason; no row names a route the client no
longer sends; no route is both in a row and out of scope. The routes are collected as the world's route
coverage test collects them (tests/session/test_route_coverage.py)."""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "session"))
sys.path.insert(0, HERE)

from test_route_coverage import client_routes  # noqa: E402
import sweep_table  # noqa: E402


def table_routes():
    return {route for screen in sweep_table.SCREENS.values() for _, route in screen["rows"]}


class SweepTableTest(unittest.TestCase):
    def test_every_client_request_route_is_in_a_row_or_out_of_scope(self):
        requests, _ = client_routes()
        self.assertGreater(len(requests), 100)  # the collector found the client's routes
        missing = sorted(set(requests) - table_routes() - set(sweep_table.OUT_OF_SCOPE))
        self.assertEqual(missing, [], "routes in src/ in no row of the sweep table and not out of scope")

    def test_rows_name_only_routes_the_client_sends(self):
        requests, _ = client_routes()
        stale = sorted((table_routes() | set(sweep_table.OUT_OF_SCOPE)) - set(requests))
        self.assertEqual(stale, [])

    def test_out_of_scope_gives_a_reason_and_excludes_the_rows(self):
        for route, reason in sweep_table.OUT_OF_SCOPE.items():
            self.assertTrue(reason.strip(), route)
        self.assertEqual(sorted(table_routes() & set(sweep_table.OUT_OF_SCOPE)), [])

    def test_rows_are_well_formed(self):
        for name, screen in sweep_table.SCREENS.items():
            self.assertTrue(screen["rows"], name)
            for action, route in screen["rows"]:
                self.assertTrue(action and route, name)

    def test_routes_whose_success_carries_nothing_are_rows_with_a_reason(self):
        self.assertIn("hall.hallHandler.joinFreeBattle", sweep_table.EMPTY_SUCCESS)
        for route, reason in sweep_table.EMPTY_SUCCESS.items():
            self.assertTrue(reason.strip(), route)
            self.assertIn(route, table_routes())


class SweepJudgeTest(unittest.TestCase):
    # A run that waited in the queue and went home: no failure text, no warning (a join's success).
    QUIET = "\n".join([
        "[info] run: texts", "[info] run: text progressText: 3/5",
        "[info] run: texts", "[info] run: text progressText: 3/5",
        "[info] run: texts", "[info] run: text title: 大厅",
    ])
    RECORD = {"coin": 5}

    def judged(self, screen, kind, log=QUIET):
        import sweep  # noqa: E402 (the runner's judge, loaded as the sweep loads it)
        return sweep.judge(screen, log, 0, self.RECORD, self.RECORD, kind)

    def test_an_empty_success_of_a_join_is_no_failure_to_tell(self):
        cases = [  # screen, kind, told and warning asked for
            ("hall-free+actions", "empty", False),
            ("hall-free+actions", "types", False),
            ("hall-free+actions", "errcode", True),
            ("hall-free+actions", "noreply", True),
            ("hall-free", "empty", True),  # the lobby's own count is no such route
        ]
        for screen, kind, asked in cases:
            with self.subTest(screen=screen, kind=kind):
                checks = self.judged(screen, kind)
                self.assertEqual(checks["told"] is not None, asked, checks)
                self.assertEqual(checks["warning"] is not None, asked, checks)
                self.assertIsNone(checks["home"], checks)
                self.assertIsNone(checks["state"], checks)

    def test_a_warning_must_name_a_route_that_failed(self):
        told = "\n".join([
            "[info] run: texts", "[info] run: text msg: 连接服务器失败，请检查网络后重试。",
            "[info] run: texts", "[info] run: texts",
            "[warn] refused (reply of hall.hallHandler.joinFreeBattle)",
        ])
        self.assertIsNone(self.judged("hall-free+actions", "errcode", told)["told"])
        self.assertIsNone(self.judged("hall-free+actions", "errcode", told)["warning"])
        # The lobby's own count is faulted too: a warning naming the join alone does not tell of it.
        self.assertIsNotNone(self.judged("hall-free", "errcode", told.replace("joinFreeBattle", "other"))["warning"])

if __name__ == "__main__":
    unittest.main()
