"""The world's player store in SQLite, through the server process: the schema, players kept across
restarts, store receipts credited once across restarts ("/iap/buyIAP": duplicate, busy, restart), and a
credit that is all or nothing when the server is killed (SIGKILL) in the middle of it."""

import base64
import hashlib
import hmac
import json
import os
import signal
import sqlite3
import subprocess
import sys
import tempfile
import unittest
import urllib.error
import urllib.parse
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
SERVER = os.path.join(TOP, "testserver", "kestrove_server.py")
KEY = "kestrove-test-store-key"  # the server's default store key
KILL_POINTS = 20


def receipt(product, transaction):
    body = base64.b64encode(json.dumps({"product": product, "transaction": transaction, "issued": 1}).encode()).decode()
    return body + "." + hmac.new(KEY.encode(), body.encode(), hashlib.sha256).hexdigest()


class Server:
    def __init__(self, state, env=None, extra=()):
        self.proc = subprocess.Popen([sys.executable, SERVER, "--no-https", "--state", state, *extra],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     env=dict(os.environ, **(env or {})))
        ports = json.loads(self.proc.stdout.readline())
        self.http, self.session = ports["http"], ports["session"]

    def post(self, path, form=None, raw=None):
        data = raw if raw is not None else urllib.parse.urlencode(form or {}).encode()
        url = "http://127.0.0.1:%d%s" % (self.http, path)
        with urllib.request.urlopen(urllib.request.Request(url, data=data), timeout=10) as r:
            return json.loads(r.read())

    def get(self, path):
        with urllib.request.urlopen("http://127.0.0.1:%d%s" % (self.http, path), timeout=10) as r:
            return json.loads(r.read())

    def stop(self):
        if self.proc.poll() is None:
            self.proc.stdin.close()
            self.proc.wait(timeout=10)
        else:
            self.proc.stdin.close()
        self.proc.stdout.close()


class WorldStoreTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.state = os.path.join(self.dir.name, "world.db")

    def start(self, env=None):
        server = Server(self.state, env)
        self.addCleanup(server.stop)
        return server

    def new_player(self, server, device):
        issued = server.post("/auth/getTokenByMobile", {"macaddr": device})
        return issued["uid"], issued["token"]

    def buy(self, server, token, transaction, product="com.kestrove.diamond60"):
        return server.post("/iap/buyIAP", {"receipt": receipt(product, transaction), "token": token,
                                           "channel": "AppStore", "version": "1.0.0", "productid": product})

    def test_the_state_file_is_an_sqlite_database_with_a_schema_version_and_the_players(self):
        server = self.start()
        uid, _ = self.new_player(server, "schema-device")
        server.stop()
        db = sqlite3.connect(self.state)
        self.addCleanup(db.close)
        self.assertEqual(db.execute("SELECT value FROM meta WHERE key = 'schema'").fetchone(), ("1",))
        record = json.loads(db.execute("SELECT record FROM players WHERE uid = ?", (uid,)).fetchone()[0])
        self.assertEqual(record["keys"], ["mobile:schema-device"])
        # The seeded players are in it too.
        self.assertIsNotNone(db.execute("SELECT 1 FROM players WHERE uid = '2853'").fetchone())

    def test_a_post_sets_entries_of_a_record_and_keeps_them_across_a_restart(self):
        server = self.start()
        uid = str(self.new_player(server, "world-post")[0])
        before = server.get("/__world?uid=" + uid)
        answered = server.post("/__world?uid=" + uid, raw=json.dumps({"dig": {"digid": "3_1", "status": 1, "endsAt": 0},
                                                                     "bossNextFight": 5}).encode())
        self.assertEqual(answered["dig"], {"digid": "3_1", "status": 1, "endsAt": 0})
        self.assertEqual(answered["bossNextFight"], 5)
        self.assertTrue(before)
        self.assertEqual({k: answered[k] for k in before}, before)  # the other entries as they were
        server.stop()
        again = self.start()
        self.assertEqual(again.get("/__world?uid=" + uid)["dig"]["digid"], "3_1")
        # A body that is no object, and a uid the store does not hold, change nothing.
        for path, raw, status in (("/__world?uid=" + uid, b"[1]", 400), ("/__world?uid=" + uid, b"{", 400),
                                  ("/__world?uid=999999", b"{}", 404), ("/__world", b"{}", 400)):
            with self.subTest(path=path, raw=raw):
                with self.assertRaises(urllib.error.HTTPError) as caught:
                    again.post(path, raw=raw)
                self.assertEqual(caught.exception.code, status)
        self.assertEqual(again.get("/__world?uid=" + uid)["bossNextFight"], 5)

    def test_a_file_that_is_no_player_store_is_refused(self):
        with open(self.state, "w") as f:
            f.write("{\"players\": {}}")
        proc = subprocess.run([sys.executable, SERVER, "--no-https", "--state", self.state], stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=20)
        self.assertNotEqual(proc.returncode, 0)
        self.assertIn("not a player store", proc.stderr)

    def refused(self, *extra):
        """The server's run on the state file: (exit status, standard error) once it has ended."""
        proc = subprocess.run([sys.executable, SERVER, "--no-https", "--state", self.state, *extra],
                              stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=30)
        return proc.returncode, proc.stderr

    def made_world(self):
        """A world file as a server leaves it, closed."""
        sys.path.insert(0, os.path.join(TOP, "testserver"))
        import player_store
        store = player_store.PlayerStore(self.state)
        store.db.close()

    def test_bad_world_files_each_get_one_clear_line_exit_1_and_stay_untouched(self):
        def sql(statement):
            def make():
                self.made_world()
                db = sqlite3.connect(self.state)
                db.execute(statement)
                db.commit()
                db.close()
            return make

        def overwritten_page():
            self.made_world()
            with open(self.state, "r+b") as f:
                f.seek(4096)
                f.write(b"\xa5" * 4096)

        def empty():
            open(self.state, "wb").close()

        cases = [
            ("empty", empty, "is empty (0 bytes)", "--new-world"),
            ("overwritten page", overwritten_page, "is damaged", None),
            ("damaged record", sql("UPDATE players SET record = '{\"uid\": ' WHERE uid = '2853'"),
             "damaged record of player 2853", None),
            ("record of another shape", sql("UPDATE players SET record = '[1]' WHERE uid = '2004'"),
             "damaged record of player 2004", None),
            ("meta without its schema row", sql("DELETE FROM meta WHERE key = 'schema'"), "without its schema row",
             None),
            ("another program's database", sql("DROP TABLE meta"), "is not a player store", None),
            ("read-only file", lambda: (self.made_world(), os.chmod(self.state, 0o444)),
             "cannot be read and written", None),
            ("read-only folder", lambda: (self.made_world(), os.chmod(self.dir.name, 0o555)),
             "folder of the world file", None),
        ]
        for name, make, message, remedy in cases:
            with self.subTest(name):
                os.chmod(self.dir.name, 0o755)
                for leftover in os.listdir(self.dir.name):
                    os.remove(os.path.join(self.dir.name, leftover))
                make()
                with open(self.state, "rb") as f:
                    before = f.read()
                status, err = self.refused()
                lines = err.strip().splitlines()
                self.assertEqual(status, 1, err)
                self.assertEqual(len(lines), 1, err)
                self.assertIn(message, lines[0])
                self.assertIn(self.state, lines[0], "names the file")
                self.assertNotIn("Traceback", err)
                os.chmod(self.dir.name, 0o755)
                with open(self.state, "rb") as f:
                    self.assertEqual(f.read(), before, "the file untouched")
                if remedy:
                    self.assertIn(remedy, lines[0], "says what to do")
                    server = Server(self.state, extra=[remedy])
                    self.addCleanup(server.stop)
                    self.assertEqual(len(server.get("/__world?uid=2853")["keys"]), 1, "a new world in it")
                    server.stop()

    def test_a_second_server_on_the_same_world_file_is_refused(self):
        first = self.start()
        uid, _ = self.new_player(first, "first-server")
        status, err = self.refused()
        self.assertEqual(status, 1, err)
        self.assertIn("in use by another server (pid %d)" % first.proc.pid, err)
        # The first goes on; once it has stopped, the next server opens the world with its player.
        self.assertEqual(self.new_player(first, "first-server")[0], uid)
        first.stop()
        self.assertIsNotNone(self.start().get("/__world?uid=" + uid))

    def test_a_full_disk_answers_each_change_as_a_failure_and_memory_keeps_what_the_file_holds(self):
        server = self.start({"KESTROVE_STORE_MAX_PAGES": "2"})
        made, refused = [], None
        for n in range(400):
            reply = server.post("/auth/getTokenByMobile", {"macaddr": "full-%d" % n})
            if reply.get("errcode"):
                refused = reply
                break
            made.append(reply)
        self.assertIsNotNone(refused, "the database never filled")
        self.assertEqual(refused["errcode"], 500)
        self.assertTrue(refused["errmsg"])
        counted = server.get("/__world")["players"]
        # The server is up: the players it made are there, the refused one is not, in memory as in the file.
        sys.path.insert(0, HERE)
        from test_route_coverage import Session
        session = Session(server.session)
        self.addCleanup(session.close)
        uid = session.request("connector.entryHandler.enter", {"token": made[0]["token"]})["uid"]
        self.assertEqual(uid, made[0]["uid"])
        # A change it cannot write: a failure with a text, the session kept, the record as the file holds it.
        reply = session.request("main.roleInitHandler.complete", {"nickname": "满盘", "gender": 0})
        self.assertEqual(reply["status"], 500)
        self.assertTrue(reply["err_msg"])
        self.assertIsNone(server.get("/__world?uid=" + uid)["role"], "memory holds only what the file holds")
        self.assertEqual(session.request("main.roleInitHandler.getInitState", {}), {"status": 200, "inited": False})
        server.stop()
        again = self.start()
        self.assertEqual(again.get("/__world")["players"], counted)
        self.assertIsNone(again.get("/__world?uid=" + uid)["role"])

    def test_receipt_credits_and_session_purchases_of_one_player_at_once_lose_neither(self):
        server = self.start()
        uid, token = self.new_player(server, "two-ways")
        sys.path.insert(0, HERE)
        from test_route_coverage import Session
        session = Session(server.session)
        self.addCleanup(session.close)
        session.request("connector.entryHandler.enter", {"token": token})
        session.request("main.roleInitHandler.complete", {"nickname": "两头", "gender": 0})
        server.post("/__world?uid=" + uid, raw=json.dumps({"diamond": 100000}).encode())
        rounds = 150
        answers = []

        def credits():
            for n in range(rounds):
                answers.append(self.buy(server, token, "both-%d" % n)["errcode"])

        import threading
        buyer = threading.Thread(target=credits)
        buyer.start()
        spent = [session.request("main.energyHandler.rechargeEnergy3", {}) for _ in range(rounds)]
        buyer.join()
        self.assertEqual(answers, [0] * rounds)
        self.assertEqual([s.get("errcode") for s in spent], [None] * rounds)
        expected = 100000 + 60 * rounds - 50 * rounds
        self.assertEqual(server.get("/__world?uid=" + uid)["diamond"], expected)
        server.stop()
        self.assertEqual(self.start().get("/__world?uid=" + uid)["diamond"], expected, "as the file holds it")

    def test_a_receipt_is_credited_once_refused_again_and_after_a_restart(self):
        server = self.start()
        uid, token = self.new_player(server, "buyer")
        before = server.get("/__world?uid=" + uid).get("diamond", 100)
        # The service is busy once: nothing is credited, the same receipt goes through afterwards.
        server.post("/__script", raw=json.dumps({"path": "/iap/buyIAP", "json": {"errcode": 500, "errmsg": "忙"},
                                                 "times": 1}).encode())
        self.assertEqual(self.buy(server, token, "t-1")["errcode"], 500)
        self.assertEqual(server.get("/__iap"), [])
        self.assertEqual(self.buy(server, token, "t-1")["errcode"], 0)
        # Posted again by its payer (the answer lost): the success it was, not credited twice; another
        # player's post of it is refused.
        self.assertEqual(self.buy(server, token, "t-1")["errcode"], 0, "the payer's receipt again")
        other_uid, other_token = self.new_player(server, "not-the-buyer")
        self.assertEqual(self.buy(server, other_token, "t-1")["errcode"], 11006, "another player's post of it")
        self.assertEqual(server.get("/__world?uid=" + uid)["diamond"], before + 60)
        server.stop()

        again = self.start()
        self.assertEqual(again.get("/__iap"), [{"uid": uid, "product": "com.kestrove.diamond60", "transaction": "t-1"}])
        reply = self.buy(again, token, "t-1")
        self.assertEqual(reply["errcode"], 0, "credited in the earlier run, its payer told the success")
        self.assertIn("60", reply["msg"])
        self.assertEqual(self.buy(again, other_token, "t-1")["errcode"], 11006)
        self.assertEqual(again.get("/__world?uid=" + uid)["diamond"], before + 60)
        self.assertEqual(again.get("/__world?uid=" + other_uid).get("diamond", 100), 100)
        self.assertEqual(self.buy(again, token, "t-2")["errcode"], 0)
        self.assertEqual(again.get("/__world?uid=" + uid)["diamond"], before + 120)

    def test_a_credit_killed_at_any_point_holds_both_changes_or_neither(self):
        # How many database steps one credit takes, so that the kill points spread over all of it.
        server = self.start()
        uid, token = self.new_player(server, "killed-buyer")
        self.assertEqual(self.buy(server, token, "count")["errcode"], 0)
        steps = server.get("/__world")["creditSteps"]
        server.stop()
        self.assertGreater(steps, KILL_POINTS)
        # Points spread over the transaction's steps, and one right after its commit.
        points = sorted({1 + (steps - 1) * i // (KILL_POINTS - 2) for i in range(KILL_POINTS - 1)})
        points = [str(p) for p in points] + ["committed"]
        self.assertEqual(len(points), KILL_POINTS)
        base = None
        outcomes = set()
        for n, point in enumerate(points):
            transaction = "kill-%d" % n
            victim = Server(self.state, {"KESTROVE_STORE_KILL_AT": point})
            try:
                diamonds = victim.get("/__world?uid=" + uid)["diamond"]
                base = diamonds if base is None else base
                try:
                    self.buy(victim, token, transaction)
                except OSError:
                    pass  # killed before it answered
                victim.proc.wait(timeout=10)
                self.assertEqual(victim.proc.returncode, -signal.SIGKILL, "killed at step %s" % point)
            finally:
                victim.stop()
            after = Server(self.state)
            try:
                credited = any(c["transaction"] == transaction for c in after.get("/__iap"))
                now = after.get("/__world?uid=" + uid)["diamond"]
                self.assertEqual(now, diamonds + (60 if credited else 0), "kill at step %s" % point)
                outcomes.add(credited)
                # The payer posts its receipt again: a credited one is answered the success it was, one that
                # was not goes through now; either way credited once.
                answer = self.buy(after, token, transaction)["errcode"]
                self.assertEqual(answer, 0, "kill at step %s" % point)
                self.assertEqual(after.get("/__world?uid=" + uid)["diamond"], diamonds + 60)
            finally:
                after.stop()
        self.assertEqual(outcomes, {False, True}, "kills before and after the commit")


if __name__ == "__main__":
    unittest.main()
