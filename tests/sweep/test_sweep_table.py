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


if __name__ == "__main__":
    unittest.main()
