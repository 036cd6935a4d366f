"""fuzz/make_seeds.py's command line: options are options, never the output folder; the seeds land in the
folder given, a folder per target."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "fuzz", "make_seeds.py")
# What the local server says to a route or a player it does not know.
UNANSWERED = ("no such route", "no such player", "没有这个玩家")


def run(args, cwd):
    return subprocess.run([sys.executable, SCRIPT] + args, cwd=cwd, capture_output=True, text=True, timeout=300)


class CommandLineTest(unittest.TestCase):
    def test_options_and_missing_folders_write_nothing(self):
        # (arguments, exit status, where the usage is printed)
        cases = [(["--help"], 0, "stdout"), (["-h"], 0, "stdout"), ([], 2, "stderr"), (["--out", "x"], 2, "stderr")]
        for args, status, stream in cases:
            with self.subTest(args=args), tempfile.TemporaryDirectory() as cwd:
                done = run(args, cwd)
                self.assertEqual(done.returncode, status, done.stderr)
                self.assertIn("usage:", getattr(done, stream))
                self.assertEqual(os.listdir(cwd), [], "a folder was written for " + " ".join(args))

    def test_the_seeds_go_into_the_folder_given(self):
        with tempfile.TemporaryDirectory() as cwd:
            done = run(["seeds"], cwd)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertEqual(os.listdir(cwd), ["seeds"])
            folders = os.listdir(os.path.join(cwd, "seeds"))
            for target in ("png", "zip", "texture_atlas", "http_replies", "card_library"):
                self.assertIn(target, folders)
                self.assertTrue(os.listdir(os.path.join(cwd, "seeds", target)), target)
            # The local server's replies, one a request of the screen, each answered by a service of its own.
            for target in ("tower", "world_boss", "dig", "tasks", "checkin", "activity_tasks", "achievements",
                           "fragments", "arena", "special_events", "friends"):
                with self.subTest(target=target):
                    with open(os.path.join(cwd, "seeds", target, "in-turn.json"), encoding="utf-8") as f:
                        replies = json.load(f)
                    self.assertIsInstance(replies, list)
                    self.assertGreater(len(replies), 1)
                    for reply in replies:
                        text = json.dumps(reply, ensure_ascii=False)
                        self.assertFalse(any(word in text for word in UNANSWERED), text)
                        self.assertFalse(isinstance(reply, dict) and reply.get("code") == 404, text)

    def test_the_event_screen_seeds_carry_a_fight_information_it_stands_on(self):
        # The event screen leaves on a refused fight information (the local server's seeded event's), so
        # the seeds that reach its buttons answer the list, then the fight information with its fighters
        # and the boss's hit points; a help fight's with fighters listed, a first fight's with none.
        with tempfile.TemporaryDirectory() as cwd:
            self.assertEqual(run(["seeds"], cwd).returncode, 0)
            folder = os.path.join(cwd, "seeds", "special_events")
            fighters = {}
            for name in ("fight", "help-fight", "cooling", "drama"):
                with self.subTest(seed=name), open(os.path.join(folder, name + ".json"), encoding="utf-8") as f:
                    listing, info = json.load(f)[:2]
                    self.assertEqual(listing.get("errcode"), 0)
                    self.assertTrue(listing["eventList"])
                    self.assertEqual(info.get("errcode"), 0)
                    self.assertIsInstance(info["leftHp"], (int, float))
                    fighters[name] = len(info["users"])
            self.assertEqual(fighters["fight"], 0)
            self.assertGreater(fighters["help-fight"], 0)

    def test_the_merged_replies_open_the_screens_whose_actions_they_reach(self):
        # A merged reply answers every request of its target, the entry's included: a screen that refuses
        # any errcode on entry (the hero editor), or reads only its own player's account (the profile, the
        # fuzz engine's uid 1001), builds nothing from a reply that lacks it, and no action is tapped.
        def has_own_account(reply):
            return isinstance(reply.get("accountInfo", {}).get("1001"), dict)

        def unread_notice(reply):
            return any(n.get("id") not in reply.get("read", []) for n in reply.get("all", []))

        cases = [  # target, what its screen and its actions read
            ("profile", has_own_account),
            ("profile", lambda r: isinstance(r.get("titles"), list) and isinstance(r.get("cards"), str)),
            ("hero", lambda r: isinstance(r.get("heroCard"), dict) and not r.get("errcode")),
            ("hero", lambda r: r.get("status") == 200 and r.get("leftTimes", 0) > 0),
            ("mail", lambda r: bool(r.get("allMail")) and bool(r.get("list"))),
            ("decks", lambda r: isinstance(r.get("allcards"), list) and len(r.get("alldecks", [])) > 1),
            ("board", unread_notice),
        ]
        with tempfile.TemporaryDirectory() as cwd:
            self.assertEqual(run(["seeds"], cwd).returncode, 0)
            for target, reads in cases:
                folder = os.path.join(cwd, "seeds", target)
                with self.subTest(target=target), open(os.path.join(folder, "merged.json"), encoding="utf-8") as f:
                    merged = json.load(f)
                    self.assertTrue(reads(merged), json.dumps(merged, ensure_ascii=False)[:400])
                    # The same reply at other lengths, each putting another action first.
                    lengths = {os.path.getsize(os.path.join(folder, n)) for n in os.listdir(folder)
                               if n.startswith("merged")}
                    self.assertEqual(len(lengths), 8)

    def test_the_seeds_carry_what_the_screens_actions_stand_on(self):
        # (target, seed file, what its replies must hold, why): the friend card the list's first row opens
        # (the first friend's account, a friendship) and the bot's challenge pushed to the player; the
        # ladder lobby answered in its own order (its top players a list, else it leaves) with a reached
        # box claimed; the world map's tenth stage of chapter 3 not yet visited (its drama and notice);
        # a tower award left to draw; the starter heroes; the card counts' upload taken.
        def first_friend_card(merged):
            first = sorted(merged["list"])[0]
            return merged["accountInfo"][first]["uid"] == first and merged["isFriend"] is True

        def ladder_in_order(replies):
            return isinstance(replies[0], list) and "score" in replies[1] and "rewardList" in replies[3]

        def first_visit(reply):
            return {"mapStageId": 3, "stageLevelId": 10, "passHardType": 0, "isFirstLoad": 0} in reply["progress"]

        cases = [
            ("friends", "merged.json", first_friend_card, "the fight and delete buttons show only on a friend's card"),
            ("friends", "push-requestFright.json",
             lambda push: push["data"] == 0 and push["friendInfo"]["uid"] == "2602", "the challenge dialog's challenger"),
            ("hall_ladder", "order-0.json", ladder_in_order, "the lobby opens only on its replies in its order"),
            ("hall_ladder", "04-ladderHandler.acceptUserScoreReward.json",
             lambda reply: reply.get("errcode") == 0 and reply["rewardList"][0]["accepted"], "a claim that succeeds"),
            ("world_map", "04-storyHandler.getProgress.json", first_visit, "a first visit plays the drama"),
            ("battle_recovery", "01-towerHandler.hasAward.json", lambda reply: reply["hasAward"] is True,
             "the award draw is entered"),
            ("choose_hero", "00-guideHandler.getHeroList.json", lambda reply: len(reply["heroList"]) > 1,
             "the carousel turns"),
            ("game_init", "02-cardHandler.updateCardStatsticInfo.json",
             lambda reply: isinstance(reply, dict) and "errcode" not in reply, "the upload's success"),
        ]
        with tempfile.TemporaryDirectory() as cwd:
            self.assertEqual(run(["seeds"], cwd).returncode, 0)
            for target, name, holds, why in cases:
                with self.subTest(target=target, seed=name):
                    with open(os.path.join(cwd, "seeds", target, name), encoding="utf-8") as f:
                        self.assertTrue(holds(json.load(f)), why)
            # Each of the ladder's three actions is the first one over a seed of its own: the length picks it.
            for k in range(3):
                size = os.path.getsize(os.path.join(cwd, "seeds", "hall_ladder", "order-%d.json" % k))
                self.assertEqual(size % 3, k)

    def test_the_battle_seeds_are_whole_battles_on_each_road(self):
        # The battles played on the local server are recorded whole: the player's own requests answered,
        # none refused, the end pushed; a reload comes after a drop, as the client asks for one. Each log is
        # there on the single duel's road (its request first) and on the tower's (the duel a tower's).
        def commands(steps):
            pushes = [p for s in steps if isinstance(s.get("push"), list) for p in s["push"]]
            return [p["body"].get("subroute") for p in pushes if isinstance(p.get("body"), dict)]

        cases = [  # recorded battle, the player's routes it answers in turn
            ("played", ["chooseCardFight"] * 4),
            ("escaped", ["escapeDuel"]),
            ("skipped", ["autoBattle"] + ["chooseCardFight"] * 4),
            ("reloaded", ["chooseCardFight", "reloadDuel", "chooseCardFight", "chooseCardFight", "chooseCardFight"]),
        ]
        player = ("chooseCardFight", "escapeDuel", "autoBattle", "reloadDuel")
        with tempfile.TemporaryDirectory() as cwd:
            self.assertEqual(run(["seeds"], cwd).returncode, 0)
            folder = os.path.join(cwd, "seeds", "battle")
            for name, routes in cases:
                with self.subTest(battle=name):
                    with open(os.path.join(folder, name + ".json"), encoding="utf-8") as f:
                        steps = json.load(f)["steps"]
                    self.assertEqual(steps[0]["route"], "main.battleHandler.createSingleDuel")
                    answers = [s for s in steps if s.get("route", "").startswith("battle.")]
                    self.assertEqual([s["route"].rsplit(".", 1)[1] for s in answers
                                      if s["route"].rsplit(".", 1)[1] in player], routes)
                    for step in answers:
                        self.assertFalse((step.get("reply") or {}).get("errcode"), step["route"])
                    self.assertEqual(commands(steps).count("onDuelEnd"), 1)
                    closes = [i for i, s in enumerate(steps) if s.get("close")]
                    reloads = [i for i, s in enumerate(steps) if s.get("route") == "battle.battleHandler.reloadDuel"]
                    self.assertEqual([i + 1 for i in closes], reloads)
                    with open(os.path.join(folder, name + "-tower.json"), encoding="utf-8") as f:
                        tower = json.load(f)
                    self.assertEqual(tower["battle"], {"battleType": 5})
                    text = json.dumps(tower["steps"])
                    self.assertIn('"battleType": 5', text)
                    self.assertNotRegex(text, r'"battleType": (?!5\b)')


if __name__ == "__main__":
    unittest.main()
