"""The world server killed (SIGKILL) and started again on its world file while players are in battle: a
story duel and a friendly duel of two go on where they stood (the reconnecting clients' getDuel and
reloadDuel find them, each person its own side), the stage's energy is taken once, and an ended duel is
credited once (the record holds its battle once, the coins the end told)."""

import json
import os
import sqlite3
import subprocess
import sys
import tempfile
import unittest
import urllib.parse
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from test_route_coverage import Session  # noqa: E402
from test_world_store import SERVER, Server  # noqa: E402

B = "battle.battleHandler."
F = "main.friendHandler."
COMMAND = "battle.onBattleCommand"


class Client:
    """One player's client: its login on the HTTP side and its session (started again after a restart)."""

    def __init__(self, server, device, cleanup):
        self.device, self.cleanup = device, cleanup
        self.connect(server)

    def connect(self, server):
        form = urllib.parse.urlencode({"macaddr": self.device}).encode()
        url = "http://127.0.0.1:%d/auth/getTokenByMobile" % server.http
        with urllib.request.urlopen(urllib.request.Request(url, data=form), timeout=10) as r:
            token = json.loads(r.read())["token"]
        self.session = Session(server.session)
        self.cleanup(self.session.close)
        self.uid = self.session.request("connector.entryHandler.enter", {"token": token})["uid"]
        return self

    def request(self, route, body=None):
        return self.session.request(route, body or {})

    def commands_until(self, *subroutes):
        """The battle commands pushed up to the first of subroutes (that one last)."""
        seen = []
        while True:
            body = self.session.wait_push(COMMAND, timeout=10)
            if body is None:
                raise AssertionError("%s: no %s after %s" % (self.device, subroutes, [c["subroute"] for c in seen]))
            seen.append(body)
            if body["subroute"] in subroutes:
                return seen


def record(server, uid):
    return server.get("/__world?uid=%s" % uid)


class WorldRestartTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.state = os.path.join(self.dir.name, "world.db")

    def start(self):
        server = Server(self.state, extra=("--battle-seed", "7"))
        self.addCleanup(server.stop)
        return server

    def kill(self, server):
        server.proc.kill()
        server.proc.wait(timeout=10)
        return self.start()

    def play_round(self, client, number):
        """The player's choice of a round (its card of that number, one soldier); answers the duel's end
        command when the round ended it, else None."""
        client.request(B + "readyRound")
        self.assertEqual(client.request(B + "chooseCardFight", {"cardIndex": number - 1, "soldierNum": 1}), {})
        last = client.commands_until("onRoundStart", "onDuelEnd")[-1]
        return last if last["subroute"] == "onDuelEnd" else None

    def test_a_story_duel_goes_on_after_the_server_is_killed_and_its_end_is_credited_once(self):
        server = self.start()
        rookie = Client(server, "battle-rookie", self.addCleanup)
        energy = server.get("/__story?uid=%s" % rookie.uid)["energy"]
        self.assertEqual(rookie.request("main.storyHandler.challenge", {"chapterId": 1, "levelId": 8, "hardType": 1}),
                         {"errcode": 0})
        duel = rookie.request(B + "getDuel")["duel"]
        rookie.request(B + "readyDuel")
        rookie.commands_until("onRoundStart")
        self.assertIsNone(self.play_round(rookie, 1))

        server = self.kill(server)
        rookie.connect(server)
        found = rookie.request(B + "getDuel")["duel"]
        self.assertEqual((found["duelid"], found["myPlayerName"], found["currentRound"]), (duel["duelid"], "player1", 2))
        reload = rookie.request(B + "reloadDuel")
        self.assertEqual((reload["errcode"], reload["round"]["roundNum"]), (0, 2))
        self.assertTrue(reload["duel"]["player1"]["cardList"][0]["used"], "round 1's card stays played")
        self.assertEqual(server.get("/__story?uid=%s" % rookie.uid)["energy"], energy - 6, "the stake taken once")
        coins, battles = record(server, rookie.uid)["coin"], len(record(server, rookie.uid).get("battles", []))

        end = None
        for number in range(2, 5):
            end = end or self.play_round(rookie, number)
        self.assertIsNotNone(end, "the duel ends by its fourth round")
        told = end["duelEnd"]["reward"].get("coin", 0) + end["duelEnd"]["reward"].get("extCoin", 0)

        # Killed right after the end was answered: the credit was kept with it, and is not made again.
        server = self.kill(server)
        rookie.connect(server)
        kept = record(server, rookie.uid)
        self.assertEqual(kept["coin"], coins + told)
        self.assertEqual([b["duelid"] for b in kept["battles"][battles:]], [duel["duelid"]])
        self.assertEqual(rookie.request(B + "getDuel"), {}, "no duel left open")
        self.assertEqual(server.get("/__story?uid=%s" % rookie.uid)["energy"], energy - 6)

    def test_a_friendly_duel_of_two_goes_on_for_both_after_the_server_is_killed(self):
        server = self.start()
        east, west = Client(server, "restart-east", self.addCleanup), Client(server, "restart-west", self.addCleanup)
        for client, name in ((east, "东岭"), (west, "西川")):
            self.assertEqual(client.request("main.roleInitHandler.complete", {"nickname": name, "gender": 0})["status"],
                             200)
        self.assertEqual(east.request(F + "requestBeFriend", {"targetId": west.uid}), {"status": 200})
        self.assertEqual(west.request(F + "agreeAddFriend", {"targetId": east.uid}), {"errcode": 0})
        self.assertEqual(east.request(F + "requestFight", {"fuid": west.uid}), {"status": 200})
        self.assertEqual(west.request(F + "agreeReuqestFight", {"fuid": east.uid}), {"status": 200})
        duels = {c.uid: c.request(B + "getDuel")["duel"] for c in (east, west)}
        self.assertEqual(len({d["duelid"] for d in duels.values()}), 1)
        for client in (east, west):
            client.request(B + "readyDuel")
        for client in (east, west):
            client.commands_until("onRoundStart")

        server = self.kill(server)
        for client in (east, west):
            client.connect(server)
            found = client.request(B + "getDuel")["duel"]
            self.assertEqual((found["duelid"], found["myPlayerName"]),
                             (duels[client.uid]["duelid"], duels[client.uid]["myPlayerName"]))
            reload = client.request(B + "reloadDuel")
            self.assertEqual((reload["errcode"], reload["round"]["roundNum"], reload["duel"]["myPlayerName"]),
                             (0, 1, duels[client.uid]["myPlayerName"]))
        battles = {c.uid: len(record(server, c.uid).get("battles", [])) for c in (east, west)}
        east.request(B + "escapeDuel")
        ends = {c.uid: c.commands_until("onDuelEnd")[-1]["duelEnd"]["win"] for c in (east, west)}
        self.assertEqual(ends, {east.uid: False, west.uid: True})

        server = self.kill(server)
        for client in (east, west):
            entries = record(server, client.uid)["battles"][battles[client.uid]:]
            self.assertEqual([e["duelid"] for e in entries], [duels[client.uid]["duelid"]], client.device)


class DamagedDuelRowTest(unittest.TestCase):
    """A kept duel the world file holds damaged (not JSON, or fields of the wrong type) refuses the world
    as a damaged record does: one line naming the file and the duel, exit 1, the file untouched, so the
    duel and the stake spent on it are still there once the file is restored."""

    def test_a_damaged_duel_row_refuses_the_world_with_one_line_naming_the_file_and_the_duel(self):
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        state = os.path.join(work.name, "world.db")
        server = Server(state, extra=("--battle-seed", "7"))
        self.addCleanup(server.stop)
        rookie = Client(server, "battle-rookie", self.addCleanup)
        self.assertEqual(rookie.request("main.storyHandler.challenge", {"chapterId": 1, "levelId": 8, "hardType": 1}),
                         {"errcode": 0})
        duelid = rookie.request(B + "getDuel")["duel"]["duelid"]
        server.proc.kill()
        server.proc.wait(timeout=10)
        db = sqlite3.connect(state)
        kept = db.execute("SELECT state FROM duels WHERE uid = ?", (rookie.uid,)).fetchone()[0]
        db.close()

        def changed(change):
            row = json.loads(kept)
            change(row["duel"])
            return json.dumps(row)

        cases = [
            # (what, the row's state text, what the line names)
            ("cut short", kept[:len(kept) // 2], "row of player %s" % rookie.uid),
            ("not an object", "[1, 2]", "row of player %s" % rookie.uid),
            ("a round number that is text", changed(lambda d: d.update(round_num="2")), duelid),
            ("an end that is a number", changed(lambda d: d.update(over=0)), duelid),
            ("a side without its cards", changed(lambda d: d["sides"]["player2"].pop("cardList")), duelid),
            ("sides that are a list", changed(lambda d: d.update(sides=[])), duelid),
            ("a person on no side", changed(lambda d: d.update(humans={"player3": rookie.uid})), duelid),
            ("a random state that is text", changed(lambda d: d["rules"].update(rng="?")), duelid),
        ]
        for what, text, named in cases:
            with self.subTest(what):
                db = sqlite3.connect(state)
                db.execute("UPDATE duels SET state = ? WHERE uid = ?", (text, rookie.uid))
                db.commit()
                db.close()
                with open(state, "rb") as f:
                    before = f.read()
                proc = subprocess.run([sys.executable, SERVER, "--no-https", "--state", state],
                                      stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=30)
                lines = proc.stderr.strip().splitlines()
                self.assertEqual(proc.returncode, 1, proc.stderr)
                self.assertEqual(len(lines), 1, proc.stderr)
                self.assertIn("damaged duel", lines[0])
                self.assertIn(state, lines[0], "names the file")
                self.assertIn(named, lines[0], "names the duel")
                self.assertNotIn("Traceback", proc.stderr)
                with open(state, "rb") as f:
                    self.assertEqual(f.read(), before, "the file untouched")

        # Restored, the world opens with the duel where it stood and its stake spent once.
        db = sqlite3.connect(state)
        db.execute("UPDATE duels SET state = ? WHERE uid = ?", (kept, rookie.uid))
        db.commit()
        db.close()
        server = Server(state, extra=("--battle-seed", "7"))
        self.addCleanup(server.stop)
        rookie.connect(server)
        self.assertEqual(rookie.request(B + "getDuel")["duel"]["duelid"], duelid)


if __name__ == "__main__":
    unittest.main()
