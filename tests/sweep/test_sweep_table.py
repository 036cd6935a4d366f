"""The failure sweep's table covers the client: every request route named in src/ is in a row of
sweep_table.SCREENS or in sweep_table.OUT_OF_SCOPE with a reason; no row names a route the client no
longer sends; no route is both in a row and out of scope. The routes are collected as the world's route
coverage test collects them (tests/session/test_route_coverage.py)."""

import os
import re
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

    def test_routes_whose_success_is_bare_are_rows_with_a_reason(self):
        self.assertIn("main.mailHandler.writeMail", sweep_table.BARE_SUCCESS)
        for route, reason in sweep_table.BARE_SUCCESS.items():
            self.assertTrue(reason.strip(), route)
            self.assertIn(route, table_routes())
            self.assertNotIn(route, sweep_table.EMPTY_SUCCESS)

    def test_routes_whose_success_carries_nothing_are_rows_with_a_reason(self):
        self.assertIn("hall.hallHandler.joinFreeBattle", sweep_table.EMPTY_SUCCESS)
        for route, reason in sweep_table.EMPTY_SUCCESS.items():
            self.assertTrue(reason.strip(), route)
            self.assertIn(route, table_routes())


class FuzzCoverageTest(unittest.TestCase):
    """Every request route the client sends is answered with fuzzed bodies by a fuzz target (FUZZ), or
    is listed, with why, in FUZZ_OPEN: a new route fails here until a target answers it."""

    FUZZ = os.path.join(os.path.dirname(os.path.dirname(HERE)), "fuzz")

    def targets(self):
        names = {n[:-4] for n in os.listdir(self.FUZZ) if n.startswith("fuzz_") and n.endswith(".cpp")}
        screens = os.path.join(self.FUZZ, "ReplyScreens.h")  # a target of each row, when there is the table
        if os.path.exists(screens):
            with open(screens, encoding="utf-8") as f:
                names |= {"fuzz_reply_" + m for m in re.findall(r'^ *\{"([a-z_]+)", Feature', f.read(), re.M)}
        return names

    def test_every_client_request_route_is_fuzzed_or_open(self):
        requests, _ = client_routes()
        fuzzed = sweep_table.fuzzed_routes()
        missing = sorted(set(requests) - set(fuzzed) - set(sweep_table.FUZZ_OPEN))
        self.assertEqual(missing, [], "routes in src/ that no fuzz target answers and FUZZ_OPEN does not list")
        stale = sorted(set(sweep_table.FUZZ_OPEN) - set(requests))
        self.assertEqual(stale, [], "FUZZ_OPEN lists routes the client no longer sends")
        answered = sorted(set(sweep_table.FUZZ_OPEN) & set(fuzzed))
        self.assertEqual(answered, [], "FUZZ_OPEN lists routes a target answers")
        for route, reason in sweep_table.FUZZ_OPEN.items():
            self.assertTrue(reason.strip(), route)

    def test_fuzz_entries_name_targets_that_exist_and_routes_the_client_sends(self):
        targets = self.targets()
        self.assertIn("fuzz_reply_shop", targets)  # the fuzz folder was read
        requests, _ = client_routes()
        for target, routes in sweep_table.FUZZ.items():
            with self.subTest(target=target):
                self.assertIn(target, targets)
                self.assertEqual(sorted(set(routes) - set(requests)), [])

    def test_every_http_path_the_client_names_is_fuzzed_or_open(self):
        # The paths are the quoted ones under the HTTP services' prefixes, and the microblog proxy's.
        src = os.path.join(os.path.dirname(self.FUZZ), "src")
        named = set()
        for folder, _, files in os.walk(src):
            for name in files:
                if name.endswith((".cpp", ".h")):
                    with open(os.path.join(folder, name), encoding="utf-8") as f:
                        text = f.read()
                    named |= set(re.findall(r'"(/(?:auth|gate|iap|mobile|clientError)[A-Za-z0-9_./]*)"', text))
                    named |= {"/" + p for p in re.findall(r'PROXY_PATH = "([A-Za-z0-9_./]+)"', text)}
        self.assertIn("/gate/queryEntry", named)  # the sources were read
        fuzzed = {p for paths in sweep_table.FUZZ_HTTP.values() for p in paths}
        self.assertEqual(sorted(named - fuzzed - set(sweep_table.FUZZ_HTTP_OPEN)), [],
                         "HTTP paths in src/ that no fuzz target answers and FUZZ_HTTP_OPEN does not list")
        self.assertEqual(sorted((fuzzed | set(sweep_table.FUZZ_HTTP_OPEN)) - named), [], "paths the client no longer names")
        self.assertEqual(sorted(fuzzed & set(sweep_table.FUZZ_HTTP_OPEN)), [], "FUZZ_HTTP_OPEN lists answered paths")
        targets = self.targets()
        for target in sweep_table.FUZZ_HTTP:
            self.assertIn(target, targets)
        for path, reason in sweep_table.FUZZ_HTTP_OPEN.items():
            self.assertTrue(reason.strip(), path)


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

    def test_a_mistyped_reply_of_a_status_alone_is_the_success_itself(self):
        told = "\n".join([
            "[info] run: texts", "[info] run: text msg: 默认卡组设置成功！",
            "[info] run: texts", "[info] run: texts", "[info] run: text title: 大厅",
        ])
        cases = [  # kind, the success text and a missing warning flagged
            ("types", False),
            ("empty", True),
            ("errcode", True),
        ]
        for kind, flagged in cases:
            with self.subTest(kind=kind):
                checks = self.judged("decks+actions", kind, told)
                self.assertEqual(checks["success"] is not None, flagged, checks)
                self.assertEqual(checks["warning"] is not None, flagged, checks)

    def test_a_success_text_is_a_failure_only_where_a_route_failed(self):
        bought = "\n".join([
            "[info] run: texts", "[info] run: text msg: 购买成功",
            "[info] run: texts", "[info] run: text msg: 购买成功",
            "[info] run: texts", "[info] run: text title: 大厅",
        ])
        cases = [  # kind, a success text flagged
            ("empty", False),  # the purchase's success carries nothing: it is a success
            ("types", False),
            ("errcode", True),
            ("noreply", True),
        ]
        for kind, flagged in cases:
            with self.subTest(kind=kind):
                self.assertEqual(self.judged("energy+actions", kind, bought)["success"] is not None, flagged)

class SweepActionRunsTest(unittest.TestCase):
    """A screen with several tapped actions is swept once per action, each run faulting and tapping that
    action only; its "silent" list and its setup calls hold for its action runs only."""

    def setUp(self):
        import sweep  # noqa: E402
        self.sweep = sweep
        self.saved = dict(sweep_table.SCREENS)
        sweep_table.SCREENS["probe"] = {
            "module": "CModuleProbe", "close": "tap:closeBtn", "silent": ["quietBtn"],
            "setup": {"loudBtn": [("/__probe", {"uid": "UID", "day": "TODAY", "n": 2})],
                      "quietBtn": [("/__probe", {"uid": "UID", "day": "TODAY", "n": 2, "at": "SOON"})]}, "rows": [
                ("enter", "main.probeHandler.get"),
                ("loudBtn", "main.probeHandler.loud"),
                ("loudBtn", "main.probeHandler.loudToo"),
                ("quietBtn", "main.probeHandler.quiet"),
            ], "taps": {"loudBtn": ["tap:loudBtn"],
                        "quietBtn": ['control:/__push:{"uid": "UID", "n": 1}', "at on:quietBtn:tap:quietBtn", "tap:okBtn"]}}
        sweep_table.SCREENS["probe"]["skip"] = {"quietBtn": {"types": "a battle starts"}}
        sweep_table.SCREENS["single"] = {"module": "CModuleSingle", "close": "tap:closeBtn", "rows": [
            ("enter", "main.singleHandler.get"), ("goBtn", "main.singleHandler.go")], "taps": {"goBtn": ["tap:goBtn"]}}

    def tearDown(self):
        sweep_table.SCREENS.clear()
        sweep_table.SCREENS.update(self.saved)

    def test_runs_routes_taps_silence_and_setup_per_action(self):
        self.assertEqual(self.sweep.action_runs("probe"), ["probe+loudBtn", "probe+quietBtn"])
        self.assertEqual(self.sweep.action_runs("single"), ["single+actions"])
        self.assertEqual([(r, k) for r in ("probe", "probe+loudBtn", "probe+quietBtn") for k in ("types", "drop")
                          if self.sweep.skipped(r, k)], [("probe+quietBtn", "types")])
        cases = [  # run, faulted routes, tapped steps, silent, setup calls
            ("probe", ["main.probeHandler.get", "main.probeHandler.loud", "main.probeHandler.loudToo",
                       "main.probeHandler.quiet"], [], False, 0),
            ("probe+loudBtn", ["main.probeHandler.loud", "main.probeHandler.loudToo"], ["at +700:tap:loudBtn"],
             False, 1),
            ("probe+quietBtn", ["main.probeHandler.quiet"], ["at on:quietBtn:tap:quietBtn", "at +700:tap:okBtn"],
             True, 1),
            ("single+actions", ["main.singleHandler.go"], ["at +700:tap:goBtn"], False, 0),
        ]
        taps = ("tap:loudBtn", "tap:quietBtn", "tap:okBtn", "tap:goBtn")
        for run, routes, steps, silent, setups in cases:
            with self.subTest(run=run):
                self.assertEqual(self.sweep.faulted_routes(run), routes)
                lines = self.sweep.steps_for(run, "/tmp/shots").splitlines()
                self.assertEqual([l for l in lines if l.endswith(taps)], steps)
                self.assertEqual(self.sweep.silent_run(run), silent)
                # A control step is a picture the runner waits for, then its call.
                self.assertEqual([l for l in lines if "control-" in l],
                                 ["screenshot +700:/tmp/shots/control-0.png"] if run == "probe+quietBtn" else [])
                self.assertEqual(self.sweep.control_calls(run, 2853),
                                 [("/__push", {"uid": "2853", "n": 1})] if run == "probe+quietBtn" else [])
                calls = self.sweep.setup_calls(run, 2853)
                self.assertEqual(len(calls), setups)
                for path, body in calls:
                    self.assertEqual(path, "/__probe")
                    self.assertEqual(body["uid"], "2853")
                    self.assertRegex(body["day"], r"^\d{4}-\d\d-\d\d$")
                    self.assertEqual(body["n"], 2)
                    self.assertEqual("at" in body, run == "probe+quietBtn")
                    self.assertGreater(body.get("at", 1600000000000), 1500000000000)

    def test_a_success_with_nothing_to_mistype_may_be_told_as_one_under_types(self):
        sweep_table.SCREENS["probe"]["rows"].append(("sendBtn", "main.mailHandler.writeMail"))
        sweep_table.SCREENS["probe"]["taps"]["sendBtn"] = ["tap:sendBtn"]
        told = "\n".join(["[info] run: texts", "[info] run: text msg: 邮件发送成功",
                          "[info] run: texts", "[info] run: texts"])
        cases = [("types", None), ("empty", "success text: 邮件发送成功")]
        for kind, success in cases:
            with self.subTest(kind=kind):
                checks = self.sweep.judge("probe+sendBtn", told, 0, {"coin": 1}, {"coin": 1}, kind)
                self.assertEqual(checks["success"], success)
        # Another route's success text is a false success under "types" too.
        self.assertIsNotNone(self.sweep.judge("probe+loudBtn", told, 0, {}, {}, "types")["success"])


class SweepRunsTest(unittest.TestCase):
    def test_actions_are_not_run_under_the_faults_that_are_their_success(self):
        import sweep  # noqa: E402
        skipping = [s for s, e in sweep_table.SCREENS.items() if e.get("skipActions") and e.get("taps")]
        self.assertTrue(skipping)
        for screen in skipping:
            for kind in ("errcode", "noreply", "empty", "types", "drop"):
                with self.subTest(screen=screen, kind=kind):
                    skipped = kind in sweep_table.SCREENS[screen]["skipActions"]
                    self.assertEqual(sweep.swept(screen + "+actions", kind), not skipped)
                    self.assertTrue(sweep.swept(screen, kind))  # the entry's own run is never skipped
            for kind, reason in sweep_table.SCREENS[screen]["skipActions"].items():
                self.assertIn(kind, ("errcode", "noreply", "empty", "types", "drop"), screen)
                self.assertTrue(reason.strip(), screen)

    def test_a_setup_names_a_control_route_and_its_body(self):
        for name, screen in sweep_table.SCREENS.items():
            setup = screen.get("setup", [])
            calls = setup if isinstance(setup, (list, tuple)) else [c for cs in setup.values() for c in cs]
            for path, body in calls:
                with self.subTest(screen=name, path=path):
                    self.assertTrue(path.startswith("/__"))
                    self.assertIsInstance(body, dict)


if __name__ == "__main__":
    unittest.main()
