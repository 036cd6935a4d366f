"""Twenty clients on one world while the server is killed (SIGKILL) and started again three times: each
makes its role, buys diamonds with a store receipt and plays a story stage's duel to its end, reconnecting
after every kill (its duel found again by getDuel and reloadDuel, its receipt posted again until answered).
Afterwards the sum of every player's coins and diamonds has moved by exactly what was bought (the
receipts answered) and won (the duels' ends), each duel is in its player's battle record once, and each
stake (the stage's energy) was taken once.

The kills come at states the clients report, never after a delay: half of the clients wait at gates
(before their duel until the first kill, after their second round until the second) so that each kill finds
the other half on their way."""

import json
import os
import sys
import tempfile
import threading
import time
import unittest
import urllib.error
import urllib.parse
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(TOP, "testserver"))

import balances  # noqa: E402
import player_store  # noqa: E402
from test_route_coverage import Session  # noqa: E402
from test_world_store import Server, receipt  # noqa: E402

B = "battle.battleHandler."
COMMAND = "battle.onBattleCommand"
CLIENTS = 20
GATED = range(0, CLIENTS, 2)
KILLS = 3
PRODUCT, DIAMONDS = "com.kestrove.diamond60", 60
STAKE = 6
# Seconds a client or the test waits for a state or an answer at most (times KESTROVE_WAIT_SCALE).
WAIT = 60 * max(1.0, float(os.environ.get("KESTROVE_WAIT_SCALE") or 1))


class Lost(Exception):
    """The server went away under a client (killed): it reconnects to the next one."""


class World:
    """The server of the moment (a new one after each kill) and what the clients report."""

    def __init__(self, state):
        self.state = state
        self.cond = threading.Condition()
        self.generation = 0
        self.servers = []
        self.progress = {}  # client -> {"bought", "rounds", "ended"}
        self.failures = []
        self.start()

    def start(self):
        server = Server(self.state, extra=("--battle-seed", "5"))
        with self.cond:
            self.servers.append(server)
            self.server = server
            self.generation += 1
            self.cond.notify_all()

    def kill(self):
        self.server.proc.kill()
        self.server.proc.wait(timeout=10)
        self.start()

    def report(self, client, **fields):
        with self.cond:
            self.progress.setdefault(client, {"bought": False, "rounds": 0, "ended": False}).update(fields)
            self.cond.notify_all()

    def wait(self, what, test):
        with self.cond:
            if not self.cond.wait_for(lambda: test() or self.failures, timeout=WAIT):
                raise AssertionError("waited in vain for %s: %s" % (what, self.progress))

    def after(self, generation):
        """Blocks until a server newer than generation runs; answers it and its generation."""
        self.wait("the server after generation %d" % generation, lambda: self.generation > generation)
        return self.server, self.generation


class Crowd(threading.Thread):
    def __init__(self, world, number):
        super().__init__(daemon=True)
        self.world, self.number = world, number
        self.device = "crowd-%02d" % number
        self.generation = 0
        self.session = None
        self.outcome = {}  # "uid", "start", "bought", "duelid", "won"
        self.trace = []
        self.played = 0  # the rounds of the duel whose choice was answered

    # ---- the connection of the moment
    def connect(self):
        server, self.generation = self.world.server, self.world.generation
        try:
            form = urllib.parse.urlencode({"macaddr": self.device}).encode()
            url = "http://127.0.0.1:%d/auth/getTokenByMobile" % server.http
            self.trace.append((self.generation, "login"))
            with urllib.request.urlopen(urllib.request.Request(url, data=form), timeout=10) as r:
                issued = json.loads(r.read())
            if self.session is not None:
                self.session.close()
            self.trace.append((self.generation, "session"))
            self.session = Session(server.session)
            self.trace.append((self.generation, "enter"))
            self.token = issued["token"]
            self.uid = self.session.request("connector.entryHandler.enter", {"token": self.token})["uid"]
        except (OSError, ConnectionError, ValueError, KeyError) as e:
            self.trace.append((self.generation, "lost", repr(e)))
            raise Lost(e)

    def again(self):
        """After the connection went away: connected again, to the next server when this one was killed
        (a refused or reset connection to a server that runs is tried again, a little later each time)."""
        attempt = 0
        while True:
            with self.world.cond:
                killed = self.world.generation == self.generation and self.world.server.proc.poll() is not None
            if killed:
                self.world.after(self.generation)
            elif attempt:
                time.sleep(min(0.5, 0.01 * 2 ** attempt))
            attempt += 1
            try:
                return self.connect()
            except Lost:
                continue

    def request(self, route, body=None):
        try:
            t0 = time.monotonic()
            self.session.sock.settimeout(WAIT)
            reply = self.session.request(route, body or {})
            self.trace.append((self.generation, route, round(time.monotonic() - t0, 3), str(reply)[:40]))
            return reply
        except (OSError, ConnectionError) as e:
            self.trace.append((self.generation, "lost", route, repr(e)))
            raise Lost(e)

    def commands_until(self, *subroutes):
        seen = []
        while True:
            body = self.session.wait_push(COMMAND, timeout=WAIT)
            if body is None:
                self.trace.append((self.generation, "lost", [c["subroute"] for c in seen]))
                raise Lost("no command")  # the session ended (a timeout shows as a step waited in vain)
            seen.append(body)
            if body["subroute"] in subroutes:
                return seen

    def step(self, fn):
        """fn() until it runs with the server up, reconnecting after each loss."""
        while True:
            try:
                return fn()
            except Lost:
                self.again()

    # ---- what the player does
    def make_role(self):
        reply = self.request("main.roleInitHandler.complete", {"nickname": "客%02d" % self.number, "gender": 0})
        # Made before a kill that took its answer: the role exists.
        assert reply["status"] == 200 or reply.get("err_msg") == "角色已存在", reply
        account = self.request("main.userAccountHandler.getMyAccountAndEx")["accountInfo"]
        self.outcome.update(uid=self.uid, start={k: account[k] for k in ("coin", "diamond")},
                            energy=account["energy"])

    def buy(self):
        form = {"receipt": receipt(PRODUCT, "crowd-txn-%02d" % self.number), "token": self.token,
                "channel": "AppStore", "version": "1.0.0", "productid": PRODUCT}
        try:
            answer = self.world.server.post("/iap/buyIAP", form)
        except (OSError, ValueError) as e:
            raise Lost(e)
        assert answer["errcode"] == 0, answer
        self.outcome["bought"] = DIAMONDS
        self.world.report(self.number, bought=True)

    def duel(self):
        """The duel the player is in (getDuel finds it after a restart), else a new story stage's."""
        found = self.request(B + "getDuel")
        known = self.outcome.get("duelid")
        if "duel" not in found:
            if known:
                return None  # ended before the answer of its last choice arrived
            reply = self.request("main.storyHandler.challenge", {"chapterId": 1, "levelId": 1, "hardType": 1})
            assert reply["errcode"] == 0, reply
            found = self.request(B + "getDuel")
            known = None
        duel = found["duel"]
        if known:
            # Found again after a kill: the same duel, past every round whose choice was answered.
            assert duel["duelid"] == known, (duel["duelid"], known)
            assert duel["currentRound"] > self.played or not self.played, (duel["currentRound"], self.played)
            self.outcome["resumed"] = self.outcome.get("resumed", 0) + 1
        self.outcome["duelid"] = duel["duelid"]
        if duel["currentRound"] == 0:
            self.request(B + "readyDuel")
            self.commands_until("onRoundStart")
            return 1
        reload = self.request(B + "reloadDuel")
        return reload["round"]["roundNum"]

    def play(self, gate):
        """Plays the duel's rounds from where it stands to its end; gate(round) before each."""
        number = self.step(self.duel)
        while number is not None:
            gate(number)

            def round_of(number=number):
                self.request(B + "readyRound")
                self.request(B + "chooseCardFight", {"cardIndex": number - 1, "soldierNum": 1})
                return self.commands_until("onRoundStart", "onDuelEnd")[-1]

            try:
                last = round_of()
            except Lost:
                self.again()
                number = self.step(self.duel)
                continue
            self.played = number
            self.world.report(self.number, rounds=number)
            if last["subroute"] == "onDuelEnd":
                reward = last["duelEnd"]["reward"]
                self.outcome["won"] = reward.get("coin", 0) + reward.get("extCoin", 0)
                break
            number += 1
        self.world.report(self.number, ended=True)

    def run(self):
        try:
            self.step(self.connect)
            self.step(self.make_role)
            self.step(self.buy)
            gated = self.number in GATED
            if gated:
                self.world.wait("the first kill", lambda: self.world.generation > 1)

            def gate(number):
                if gated and number == 3:
                    self.world.wait("the second kill", lambda: self.world.generation > 2)

            self.play(gate)
        except Exception as e:  # reported to the test's thread
            with self.world.cond:
                self.world.failures.append("%s: %r" % (self.device, e))
                self.world.cond.notify_all()


class CrowdTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.world = World(os.path.join(self.dir.name, "world.db"))
        self.addCleanup(lambda: [s.stop() for s in self.world.servers])

    def balances(self, uids):
        server, total = self.world.server, {"coin": 0, "diamond": 0}
        for uid in uids:
            record = server.get("/__world?uid=%s" % uid)
            for key in total:
                total[key] += record.get(key, 0)
        return total

    def test_twenty_clients_through_three_kills_move_the_balances_by_what_was_bought_and_won(self):
        seeded = sorted(player_store._seed()["players"])
        before = self.balances(seeded)
        crowd = [Crowd(self.world, n) for n in range(CLIENTS)]

        def dump():
            for client in crowd:
                if client.is_alive() or os.environ.get("TRACE"):
                    print(client.device, client.trace, file=sys.stderr)
        self.addCleanup(dump)
        for client in crowd:
            client.start()
        w = self.world
        # First kill: half of the crowd has bought and waits before its duel, the rest on its way.
        w.wait("ten purchases", lambda: sum(p["bought"] for p in w.progress.values()) >= len(GATED))
        w.kill()
        # Second: every gated client has played two rounds and waits, the rest in their duels or done.
        w.wait("the gated clients' second rounds",
               lambda: all(w.progress.get(n, {}).get("rounds", 0) >= 2 for n in GATED))
        w.kill()
        # Third: a few duels ended, the others still in play.
        w.wait("five ends", lambda: sum(p["ended"] for p in w.progress.values()) >= 5)
        w.kill()
        for client in crowd:
            client.join(WAIT)
        self.assertEqual(w.failures, [])
        self.assertTrue(all(not c.is_alive() for c in crowd), "every client done")

        server = w.server
        uids = [c.outcome["uid"] for c in crowd]
        won = 0
        for client in crowd:
            record = server.get("/__world?uid=%s" % client.outcome["uid"])
            entries = [b for b in record.get("battles", []) if b["duelid"] == client.outcome["duelid"]]
            self.assertEqual(len(entries), 1, "%s: its duel credited once" % client.device)
            if "won" not in client.outcome:
                # Its last choice's answer lost with a kill after the end was written: the record's end.
                client.outcome["won"] = entries[0]["reward"].get("coin", 0) + entries[0]["reward"].get("extCoin", 0)
            won += client.outcome["won"]
            self.assertEqual(balances.energy(record), client.outcome["energy"] - STAKE,
                             "%s: the stake taken once" % client.device)
        bought = sum(c.outcome["bought"] for c in crowd)
        start = {k: before[k] + sum(c.outcome["start"][k] for c in crowd) for k in before}
        after = self.balances(seeded + uids)
        self.assertEqual(after, {"coin": start["coin"] + won, "diamond": start["diamond"] + bought})
        self.assertGreater(won, 0, "some duel was won")
        self.assertGreater(sum(c.outcome.get("resumed", 0) for c in crowd), 0, "duels found again after kills")


if __name__ == "__main__":
    unittest.main()
