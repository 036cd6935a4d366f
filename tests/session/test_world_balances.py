"""Every paid or granting route changes the player's balances in the world's store and pushes the
account ("onRemoteUserAccountChanged") with the new values, so that the header shows them at once."""

import json
import os
import subprocess
import sys
import unittest
import urllib.parse
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

from test_route_coverage import Session  # noqa: E402

PUSH = "onRemoteUserAccountChanged"


class WorldBalancesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = subprocess.Popen([sys.executable, os.path.join(TOP, "testserver", "kestrove_server.py"),
                                       "--no-https"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                      stderr=subprocess.DEVNULL, text=True)
        ports = json.loads(cls.server.stdout.readline())
        cls.http, cls.session_port = ports["http"], ports["session"]

    @classmethod
    def tearDownClass(cls):
        cls.server.stdin.close()
        cls.server.wait(timeout=10)
        cls.server.stdout.close()

    def http_json(self, path, body=None, form=None):
        data = urllib.parse.urlencode(form).encode() if form is not None else (
            json.dumps(body).encode() if body is not None else None)
        with urllib.request.urlopen(urllib.request.Request("http://127.0.0.1:%d%s" % (self.http, path), data=data),
                                    timeout=10) as r:
            return json.loads(r.read())

    def new_player(self, device, diamonds):
        token = self.http_json("/auth/getTokenByMobile", form={"macaddr": device})["token"]
        session = Session(self.session_port)
        self.addCleanup(session.close)
        session.uid = session.request("connector.entryHandler.enter", {"token": token})["uid"]
        session.request("main.roleInitHandler.complete", {"nickname": device[:6], "gender": 0})
        self.http_json("/__account", {"uid": session.uid, "diamond": diamonds})
        self.assertIsNotNone(session.wait_push(PUSH))
        return session

    def record(self, uid):
        return self.http_json("/__world?uid=" + uid)

    def test_paid_routes_change_the_store_and_push_the_account(self):
        # (route, body, the balance it moves, by how much); run in order on one new player.
        cases = [
            ("main.energyHandler.rechargeEnergy3", {}, "diamond", -50),
            ("main.userAccountHandler.updateUserNickname", {"nickname": "改名者"}, "diamond", -1000),
            ("main.digHandler.doDig", {"digid": "1_1"}, "energy", -5),
            ("main.digHandler.speedup", {}, "diamond", None),
        ]
        session = self.new_player("payer-1", 5000)
        for route, body, balance, delta in cases:
            with self.subTest(route=route):
                before = self.record(session.uid)
                reply = session.request(route, body)
                self.assertNotIn(reply.get("errcode"), (404, 2002, 2003, 500), (route, reply))
                pushed = session.wait_push(PUSH)
                self.assertIsNotNone(pushed, route)
                after = self.record(session.uid)
                if balance == "energy":
                    old, new = before["shop"]["energy"], after["shop"]["energy"]
                else:
                    old, new = before[balance], after[balance]
                if delta is None:
                    self.assertLess(new, old, route)
                else:
                    self.assertEqual(new - old, delta, route)
                self.assertEqual(pushed["accountInfo"][balance], new, route)

    def test_the_shop_tutorials_welcome_coins_are_credited_and_pushed_once(self):
        # The welcome picture's tap reports the tutorial's first step; the box it opens shows 10000 coins.
        session = self.new_player("guided-1", 100)
        before = self.record(session.uid)["coin"]
        self.assertEqual(session.request("main.guideHandler.overGuide", {"guide": "guide_first_in_shop"}), {})
        pushed = session.wait_push(PUSH)
        self.assertEqual(self.record(session.uid)["coin"], before + 10000)
        self.assertEqual(pushed["accountInfo"]["coin"], before + 10000)
        # Its next step (the buy-package tip) gives nothing.
        self.assertEqual(session.request("main.guideHandler.overGuide", {"guide": "guide_first_in_shop"}), {})
        self.assertEqual(self.record(session.uid)["coin"], before + 10000)

    def test_the_first_tutorial_battles_big_card_is_credited_once(self):
        # The battle's end reports its step (after the prologue step 1 of "battle0-1", without it step 2 of
        # "guide2", its step 1 reported before the battle); the box it opens shows card 80003. Cases: (the
        # steps reported before the battle's end, the battle's end, cards the player may hold past what it
        # holds, the push that follows the credit, the steps reported after it).
        cases = [
            ((), "battle0-1", 5, None, ("battle0-2", "guide2", "guide2")),
            ((), "battle0-1", 0, "onUserCardOverMaxNumber", ()),
            (("guide2",), "guide2", 5, None, ("guide2", "guide2")),
            (("guide2",), "guide2", 0, "onUserCardOverMaxNumber", ()),
        ]
        for n, (earlier, end, room, push, later) in enumerate(cases):
            with self.subTest(end=end, room=room):
                session = self.new_player("tutor-%d" % n, 100)
                for guide in earlier:
                    self.assertEqual(session.request("main.guideHandler.overGuide", {"guide": guide}), {})
                before = self.record(session.uid)["cards"]
                self.assertNotIn(80003, [c["cardid"] for c in before])
                self.http_json("/__cards", {"uid": session.uid, "cardcap": len(before) + room})
                self.assertEqual(session.request("main.guideHandler.overGuide", {"guide": end}), {})
                after = self.record(session.uid)["cards"]
                self.assertEqual(after[:-1], before)
                added = after[-1]
                self.assertEqual((added["cardid"], added["level"], added["rarity"]), (80003, 1, 4))
                self.assertNotIn(added["cardorderid"], [c["cardorderid"] for c in before])
                if push:
                    self.assertEqual(session.wait_push(push), {})
                # The step reached again (the control or a replay) and the tutorial's later steps add nothing.
                for guide in (end,) + later:
                    self.assertEqual(session.request("main.guideHandler.overGuide", {"guide": guide}), {})
                self.assertEqual(len(self.record(session.uid)["cards"]), len(after))
                self.assertEqual(session.request("main.cardHandler.getAllCards", {})["allcards"][-1]["cardid"], 80003)

    def test_cards_granted_past_the_capacity_push_the_over_capacity_box(self):
        session = self.new_player("payer-3", 100)
        cards = len(self.record(session.uid)["cards"])
        self.http_json("/__cards", {"uid": session.uid, "cardcap": cards})
        reply = session.request("main.shopHandler.openCardPackage", {"packType": 1001, "numOpen": 1})
        self.assertEqual(len(reply["data"]), 1)
        self.assertEqual(session.wait_push("onUserCardOverMaxNumber"), {})
        self.assertEqual(len(self.record(session.uid)["cards"]), cards + 1)

    def test_one_energy_for_the_shop_and_the_story(self):
        # Energy bought in the shop is the energy a dig spends.
        session = self.new_player("payer-2", 200)
        session.request("main.energyHandler.rechargeEnergy3", {})
        bought = session.wait_push(PUSH)["accountInfo"]["energy"]
        session.request("main.digHandler.doDig", {"digid": "1_1"})
        self.assertEqual(session.wait_push(PUSH)["accountInfo"]["energy"], bought - 5)
        self.assertEqual(self.record(session.uid)["shop"]["energy"], bought - 5)


if __name__ == "__main__":
    unittest.main()
