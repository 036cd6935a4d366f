"""The test server's hero-card routes over the seeded hero players."""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "testserver"))

import guide_service as gs  # noqa: E402
import hero_service as hs  # noqa: E402
import player_store as ps  # noqa: E402

FRESH, GUIDE, SPENT = "2451", "2452", "2453"


class HeroServiceTest(unittest.TestCase):
    def setUp(self):
        self.store = ps.PlayerStore()
        self.pushed = []
        self.service = hs.HeroService(self.store, push=lambda uid, route, body: self.pushed.append((uid, route)))

    def call(self, route, body=None, uid=FRESH):
        return self.service.handle(uid, "main." + route, body or {})

    def test_the_seeded_players_log_in_and_read_their_hero(self):
        for key, uid in (("hero-fresh", FRESH), ("hero-guide", GUIDE), ("hero-spent", SPENT)):
            self.assertEqual(self.store.token_reply("/auth/getTokenByMobile", {"macaddr": key})["uid"], uid)
        hero = self.call("heroCardHandler.getHeroCard")["heroCard"]
        self.assertEqual((hero["level"], hero["cardmaxlevel"], hero["photo"], len(hero["skillTree"])), (3, 5, 1, 16))
        self.assertEqual(self.call("heroCardHandler.getCostExp", uid=SPENT)["costExp"],
                         {"attrcostexp": 4000, "skillcostexp": 3000})
        self.assertEqual(self.call("userAchievementHandler.getUserAchievementInfo2")["achData"],
                         {"a3": {"aid": 3}, "a7": {"aid": 7}})
        self.assertEqual(self.call("userAccountHandler.getMyAccountAndEx")["accountInfo"]["exp"], 5000)
        self.assertIsNone(self.service.handle("2004", "main.heroCardHandler.getHeroCard", {}))

    def test_attributes_stop_at_their_limits_and_are_paid_from_the_pool(self):
        # 160 + 360 + 640 + 1000 + 1440 of 5000; the next level's 1960 is more than what is left.
        for _ in range(5):
            self.assertEqual(self.call("heroCardHandler.upgradeHeroCardLeaderShip"), {"status": "ok"})
        self.assertEqual(self.call("heroCardHandler.upgradeHeroCardLeaderShip"), {"status": "fail"})
        self.store.get_player(FRESH)["exp"] = 100000
        for _ in range(3):
            self.assertEqual(self.call("heroCardHandler.upgradeHeroCardLeaderShip"), {"status": "ok"})
        self.assertEqual(self.call("heroCardHandler.upgradeHeroCardLeaderShip"), {"status": "fail"})
        card = self.call("heroCardHandler.getHeroCard")["heroCard"]
        self.assertEqual(card["leadership"], 9)
        self.assertEqual(self.call("heroCardHandler.subHeroCardMaxStar", uid=SPENT), {"status": "fail"})
        cut = self.call("heroCardHandler.subHeroCardMaxStar", uid=GUIDE)
        self.assertEqual(cut, {"status": "ok", "maxlevel": 4, "level": 3})
        self.assertEqual(self.call("heroCardHandler.getCostExp", uid=GUIDE)["costExp"]["attrcostexp"], 4000)

    def test_skill_tree_race_and_skill_choices_are_checked_again(self):
        self.assertEqual(self.call("heroCardHandler.upgradeHeroCardSkillTree", {"skillId": 12}), {"status": "fail"})
        self.assertEqual(self.call("heroCardHandler.upgradeHeroCardSkillTree", {"skillId": 11}), {"status": "ok"})
        self.assertEqual(self.call("heroCardHandler.upgradeHeroCardSkillTree", {"skillId": "11"})["errcode"], 1)
        self.assertEqual(self.call("heroCardHandler.updateHeroCardGroupId", {"groupid": 2}), {"status": "fail"})
        self.assertEqual(self.call("heroCardHandler.upgradeHeroCardSkillTree", {"skillId": 41}), {"status": "ok"})
        self.assertEqual(self.call("heroCardHandler.updateHeroCardGroupId", {"groupid": 2}), {"status": "ok"})
        self.assertEqual(self.call("heroCardHandler.updateHeroCardGroupId", {"groupid": 99}), {"status": "fail"})
        self.assertEqual(self.call("heroCardHandler.updateHeroCardSkillData", {"skillId": 41}), {"status": "fail"})
        self.assertEqual(self.call("heroCardHandler.updateHeroCardSkillData", {"skillId": 11}), {"status": "ok"})
        card = self.call("heroCardHandler.getHeroCard")["heroCard"]
        self.assertEqual((card["groupid"], card["skilltype"], card["skilleffectvalue_1"]), (2, 11, 5))

    def test_resets_free_then_paid_and_photos_by_level(self):
        self.call("heroCardHandler.upgradeHeroCardPower")
        for _ in range(2):
            self.assertEqual(self.call("heroCardHandler.resetHeroCardVIP"), {"status": 200})
        self.assertEqual(self.call("heroCardHandler.resetHeroCardVIP"), {"status": -1})
        self.assertEqual(self.call("vipHandler.getUserFreeResetHeroLeftTimes"), {"status": -1})
        self.assertEqual(self.call("heroCardHandler.resetHeroCard"), {"status": "ok"})
        self.assertEqual(self.pushed, [(FRESH, "onRemoteUserAccountChanged")])
        self.store.get_player(FRESH)["diamond"] = 149  # one short of the price
        self.assertEqual(self.call("heroCardHandler.resetHeroCard"), {"status": "fail"})
        self.assertEqual(self.call("heroCardHandler.getCostExp")["costExp"], {"attrcostexp": 0, "skillcostexp": 0})
        for photo, reply in ((3, {"status": "ok"}), (4, {"status": "fail"}), (0, {"status": "fail"})):
            self.assertEqual(self.call("heroCardHandler.updateHeroCardPhoto", {"photo": photo}), reply)
        self.assertEqual(self.call("heroCardHandler.updateHeroCardPhoto", {"photo": "../3"})["errcode"], 1)
        self.assertEqual(self.call("heroCardHandler.getHeroCard")["heroCard"]["photo"], 3)

    def test_the_starter_hero_choice_keeps_the_hero_routes_answering(self):
        # The choice lands on the hero record; the editor's routes answer the same record afterwards.
        guides = gs.GuideService(self.store)
        new = self.store.get_player("3001")
        new.update(ps.fresh_state("3001"))
        self.store.get_player("2831")["hero"] = 10021  # what the choice once left: the bare card id
        cases = [  # (uid, cardid sent, level and spent counters expected afterwards)
            ("3001", 10011, (0, 0, 0)),  # a new player: its fresh hero record
            ("2831", 1011, (0, 0, 0)),  # a bare card id left by an earlier choice is read as a record
            ("2831", "10021", (0, 0, 0)),  # chosen again, as the list's text
            (FRESH, 1011, (3, 0, 0)),  # a record with spending: the choice keeps it
            (SPENT, 10031, (3, 4000, 3000)),
        ]
        for uid, cardid, (level, attr, skill) in cases:
            with self.subTest(uid=uid, cardid=cardid):
                self.assertEqual(guides.handle(uid, "main.guideHandler.chooseHero", {"cardid": cardid}),
                                 {"err_msg": ""})
                hero = self.call("heroCardHandler.getHeroCard", uid=uid)
                self.assertIsNotNone(hero, "the hero route no longer answers")
                self.assertEqual((hero["heroCard"]["cardid"], hero["heroCard"]["level"],
                                  len(hero["heroCard"]["skillTree"])), (int(cardid), level, 16))
                self.assertEqual(self.call("heroCardHandler.getCostExp", uid=uid)["costExp"],
                                 {"attrcostexp": attr, "skillcostexp": skill})
                self.assertEqual(self.call("heroCardHandler.updateHeroCardPhoto", {"photo": 1}, uid=uid),
                                 {"status": "ok"})
                status, kept = guides.control("GET", gs.urllib.parse.urlsplit("/__hero?uid=" + uid), b"")
                self.assertEqual((status, kept["hero"]), (200, int(cardid)))
        # A bare card id read by the hero service itself, before any choice is made again.
        self.store.get_player("2832")["hero"] = 10011
        self.assertEqual(self.call("heroCardHandler.getHeroCard", uid="2832")["heroCard"]["cardid"], 10011)
        self.assertEqual(self.store.get_player("2832")["hero"]["attrcostexp"], 0)


if __name__ == "__main__":
    unittest.main()
