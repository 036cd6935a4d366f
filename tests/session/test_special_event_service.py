"""The test server's special-event routes."""

import os
import sys
import threading
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "testserver"))

import special_event_service as es  # noqa: E402

H = "main.specialEventHandler."


class Players:
    def __init__(self, players):
        self.players = players

    def get_player(self, uid):
        return self.players.setdefault(str(uid), {"uid": str(uid)})


class Battle:
    def __init__(self):
        self.lock = threading.Lock()
        self.armed = []
        self.end_hooks = []

    def arm(self, uid, battle_type, opponent=None):
        self.armed.append((str(uid), battle_type))


class SpecialEventTest(unittest.TestCase):
    def setUp(self):
        self.now = 1_000_000
        self.players = Players(es.seed_event_players())
        self.battle = Battle()
        self.pushes = []
        self.service = es.SpecialEventService(self.players, battle=self.battle, clock=lambda: self.now,
                                              push=lambda uid, route, body: self.pushes.append((uid, route, body)))

    def call(self, route, body=None, uid="2841"):
        return self.service.handle(uid, (route if "." in route else H + route), body or {})

    def test_the_list_a_first_fight_its_battle_and_the_cool_down(self):
        reply = self.call("getEventList")
        self.assertEqual([e["event_order_id"] for e in reply["eventList"]], [101, 102, 103])
        self.assertEqual([e["drama_played"] for e in reply["eventList"]], [0, 1, 1])
        self.assertEqual((reply["cdcost"], reply["nextCoolDownTime"], reply["uncompleteNum"]), (20, -1, 2))
        self.assertEqual(reply["usersInfo"]["2842"]["uid"], "2842")
        info = self.call("getEvtFightInfo", {"event_order_id": 102})
        self.assertEqual((info["users"], info["leftHp"], len(info["cardsInfo"])), ([2841, 2842, 2843], 8, 2))
        self.assertEqual(self.call("fight", {"event_order_id": 102})["errcode"], 503)
        self.assertEqual(self.call("fight", {"event_order_id": 103})["errcode"], 502)
        self.assertEqual(self.call("fight", {"event_order_id": 101})["errcode"], 0)
        self.assertEqual(self.battle.armed, [("2841", 9)])
        self.assertTrue(self.call("getEventList")["nextCoolDownTime"].endswith("Z"))
        self.assertEqual(self.call("helpFight", {"event_order_id": 102, "card_order_id": 5, "fuid": "2841"})["errcode"], 501)
        pushes = self.battle.end_hooks[0]("2841", True)
        self.assertEqual(pushes, [{"route": "special_event_update", "body": {"data": {"event_order_id": 101}}, "delay": 0}])
        self.assertEqual(self.call("getEvtFightInfo", {"event_order_id": 101})["leftHp"], 60)
        self.assertEqual(self.call("killCoolDown")["errcode"], 0)
        self.assertEqual(self.players.get_player("2841")["diamond"], 180)
        self.assertEqual(self.call("getEventList")["nextCoolDownTime"], -1)

    def test_help_fights_one_card_each_and_the_pushes_reach_the_other_players(self):
        # Cards 3 and 4 of event-owner's deck.
        reply = self.call("helpFight", {"event_order_id": 102, "card_order_id": 3, "fuid": "2841"})
        self.assertEqual(reply["errcode"], 0)
        self.players.get_player("2841")["eventCoolDown"] = 0
        self.assertEqual(self.call("helpFight", {"event_order_id": 102, "card_order_id": 4})["errcode"], 505)
        self.battle.end_hooks[0]("2841", True)
        self.assertEqual(sorted(p[0] for p in self.pushes), ["2842", "2843"])
        self.assertEqual(self.call("getEvtFightInfo", {"event_order_id": 102})["leftHp"], 0)

    def test_scenarios_drama_triggers_and_refusals(self):
        self.assertEqual(self.call("playDrama", {"event_order_id": 101})["errcode"], 0)
        self.assertEqual(self.call("getEventList")["eventList"][0]["drama_played"], 1)
        self.call("trigerEvent")
        self.assertEqual(self.service.triggers, ["2841"])
        # Without "eventTriggers" a trigger is only recorded.
        self.assertEqual(len(self.call("getEventList")["eventList"]), 3)
        self.assertEqual(self.pushes, [])
        record = self.players.get_player("2841")
        record["eventScenario"] = "fight-errmsg-object"
        self.assertEqual(self.call("fight", {"event_order_id": 101})["errmsg"], {"errmsg": "首领正在休息"})
        record["eventScenario"] = "fightinfo-2002"
        self.assertEqual(self.call("getEvtFightInfo", {"event_order_id": 101})["errcode"], 2002)
        record["diamond"] = 5
        self.assertEqual(self.call("killCoolDown")["errcode"], 2002)
        self.assertEqual(self.call("getEvtFightInfo", {"event_order_id": 999})["errcode"], 500)
        account = self.call("main.userAccountHandler.getUserInfo", {"uid": 2841})
        self.assertEqual(account["accountInfo"]["2841"]["nickname"], "event-owner")
        self.assertIsNone(self.service.handle("2841", "main.other.route", {}))


class CoopTest(unittest.TestCase):
    def setUp(self):
        self.now = 1_000_000
        self.players = Players({**es.seed_event_players(), **es.seed_coop_players()})
        self.battle = Battle()
        self.pushes = []
        self.service = es.SpecialEventService(self.players, battle=self.battle, clock=lambda: self.now,
                                              push=lambda uid, route, body: self.pushes.append((uid, route, body)))

    def call(self, route, body=None, uid="2844"):
        return self.service.handle(uid, H + route, body or {})

    def test_a_help_fight_sends_the_players_own_card_and_its_win_pushes_the_completion_to_the_fighter(self):
        self.assertEqual([e["event_order_id"] for e in self.call("getEventList")["eventList"]], [201])
        self.assertEqual(self.call("helpFight", {"event_order_id": 201, "card_order_id": 9999, "fuid": "2845"})["errcode"],
                         es.NO_CARD)
        self.assertEqual(self.call("helpFight", {"event_order_id": 201, "card_order_id": 303, "fuid": "2845"})["errcode"], 0)
        self.assertEqual(self.call("getEvtFightInfo", {"event_order_id": 201})["cardsInfo"][-1]["cardid"], 10031)
        self.assertEqual(self.battle.armed, [("2844", 9)])
        pushes = self.battle.end_hooks[0]("2844", True)
        self.assertEqual([p["route"] for p in pushes], ["special_event_update", "special_event_complete"])
        self.assertEqual(pushes[1]["body"]["data"], {"card": {"10101": 1}, "diamond": 10, "coin": 1000})
        self.assertEqual(self.players.get_player("2844")["diamond"], 110)
        self.assertTrue(self.players.get_player("2844")["eventTriggerDue"])
        self.assertEqual([p[0] for p in self.pushes], ["2845"])
        # A boss already beaten completes nothing again.
        self.assertEqual(self.service.handle("2845", H + "helpFight", {"event_order_id": 201})["errcode"], 502)

    def trigger(self, uid):
        """A trigger after a won event battle."""
        self.players.get_player(uid)["eventTriggerDue"] = True
        return self.service.handle(uid, H + "trigerEvent", {})

    def test_a_trigger_creates_an_event_pushed_to_owner_and_sharers_and_stops_at_three_open(self):
        # Before any won event battle a trigger is only recorded.
        self.assertEqual(self.call("trigerEvent"), {"errcode": 0})
        self.assertEqual(self.pushes, [])
        reply = self.trigger("2845")
        self.assertEqual(reply["errcode"], 0)
        self.assertEqual(sorted(p[0] for p in self.pushes), ["2844", "2845"])
        self.assertEqual({p[1] for p in self.pushes}, {"special_event_happened"})
        self.assertEqual(self.pushes[0][2]["data"]["user_id"], "2845")
        self.assertEqual(self.pushes[0][2]["data"]["event_order_id"], reply["event_order_id"])
        self.assertIn(reply["event_order_id"], [e["event_order_id"] for e in self.call("getEventList")["eventList"]])
        self.assertEqual(self.trigger("2845")["errcode"], 0)
        self.pushes.clear()
        self.assertEqual(self.trigger("2845")["errcode"], es.TOO_MANY)
        self.assertEqual(self.pushes, [])
        # An owner without events of its own gets its first; only it hears of it.
        self.assertEqual(self.trigger("2844")["errcode"], 0)
        self.assertEqual([p[0] for p in self.pushes], ["2844"])


if __name__ == "__main__":
    unittest.main()
