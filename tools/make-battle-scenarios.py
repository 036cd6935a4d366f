#!/usr/bin/env python3
"""Writes the battle flow's scenarios into testserver/scenarios/battles/, derived from win4.json (the
player wins in four rounds; the server echoes the player's choices):

  ready-lost     the ready request is answered but no duel start comes: the client's ready time-out
                 drops the session, it reconnects and reloads (round 1 open), and the duel goes on to
                 the same win
  open-duel      the recovery check finds an open duel (round 2 open); the resumed battle fetches it
                 again, reloads and readies, and plays rounds 2 to 4 to the win
  prologue-open  the recovery check finds an open prologue duel (battle type 7): nothing is offered
  win4-passed    win4 with the reward's "passed" true
  lose4          win4 turned round: the player's life ends at 0, the end says win false with "passed"
  has-award      the recovery's award check finds a draw waiting
  open-duel-watch  open-duel for a player who does not choose (the run command's road): the server plays
                 the player's cards too (round r: card r - 1, 2 soldiers), one command every 700 ms
  choose-reward  open-duel played by the player's own choices, ending with a card reward: the sample
                 table's two-race card 10031
  entrust-used   win4 whose round starts mark the cards of the rounds before used and spend soldiers
                 (8, 5, 3 left): entrusting picks only unused cards, every soldier left in the last round
  story-two-rounds, story-attacks, story-few-soldiers  (from rounds.json) the guided story stages' two
                 rounds with SubLifeContLimit triggers; with Attack triggers; with two soldiers left

Run from the repository root: python3 tools/make-battle-scenarios.py
"""
import copy
import json

DIR = "testserver/scenarios/battles/"
win4 = json.load(open(DIR + "win4.json"))
steps = win4["steps"]


def find(pred):
    return next(i for i, s in enumerate(steps) if pred(s))


def body(step):
    p = step.get("push")
    if isinstance(p, list) and p:
        return p[0]["body"]
    return {}


def subroute(step):
    return body(step).get("subroute")


def write(name, about, out_steps):
    with open(DIR + name + ".json", "w") as f:
        json.dump({"about": about, "steps": out_steps}, f, ensure_ascii=False)
        f.write("\n")


duel = steps[0]["reply"]["duel"]
start = find(lambda s: subroute(s) == "onDuelStart")
first_round = find(lambda s: subroute(s) == "onRoundStart")


def reload_reply(msg_index, round_num, first, lives):
    d = copy.deepcopy(duel)
    d["currentRound"] = round_num
    d["player2"]["life"] = lives
    return {"errcode": 0, "subroute": "onReloadDuel", "msgIndex": msg_index, "duelid": duel["duelid"],
            "startTime": 1767225600000,
            "round": {"roundNum": round_num, "state": 1, "myPlayerName": "player1", "firstPlayerName": first,
                      "operations": []},
            "chooseStartTime": 1767225600000, "chooseTotalTime": 30000, "duel": d}


# ready-lost: no duel start; after the time-out the reload opens round 1 (it takes msgIndex 2).
rest = steps[first_round + 1:]
write("ready-lost",
      "The ready request is answered but no duel start comes. The client's 10000 ms ready time-out shows the "
      "table, drops the session and reconnects; the reload (round 1 open) lets the duel go on to the win.",
      [steps[0], steps[1], {"route": "battle.battleHandler.reloadDuel", "reply": reload_reply(2, 1, "player1", 100)}]
      + rest)

# open-duel: round 2 is open; the steps of rounds 2 to 4 follow the reload (msgIndex 6).
round2 = find(lambda s: subroute(s) == "onRoundStart" and body(s)["round"]["roundNum"] == 2)
probe = copy.deepcopy(steps[0])
probe["reply"]["duel"]["currentRound"] = 2
again = copy.deepcopy(probe)
again["n"] = 2
probe["n"] = 1
write("open-duel",
      "The recovery check finds an open duel in round 2; the player resumes it: the battle fetches the duel "
      "again, starts at once, reloads (round 2 open) and readies; rounds 2 to 4 play to the win.",
      [probe, again, {"route": "battle.battleHandler.reloadDuel", "reply": reload_reply(6, 2, "player2", 75)},
       {"route": "battle.battleHandler.readyDuel", "reply": {}}] + steps[round2 + 1:])

prologue = copy.deepcopy(steps[0])
prologue["reply"]["duel"]["battleType"] = 7
write("prologue-open", "The recovery check finds an open prologue duel (battle type 7): nothing is offered.",
      [prologue])

passed = copy.deepcopy(win4)
body(passed["steps"][-1])["duelEnd"]["reward"]["passed"] = True
passed["about"] = "win4 with the reward's passed true."
write("win4-passed", passed["about"], passed["steps"])

lose = copy.deepcopy(win4)
end = body(lose["steps"][-1])
end["duelEnd"] = {"win": False, "reward": {"coin": 0, "passed": False}}
end["duel"]["player1"]["life"] = 0
end["duel"]["player2"]["life"] = 100
lose["about"] = "win4 turned round: the player's life ends at 0 and the end says win false, reward passed false."
write("lose4", lose["about"], lose["steps"])

write("has-award", "The recovery's award check finds a tower award draw waiting.",
      [{"route": "main.towerHandler.hasAward", "reply": {"hasAward": True}}])


def fixed(value, round_num):
    """The choice a watching player would have made, in place of the copies from the request."""
    if isinstance(value, dict):
        return {k: fixed(v, round_num) for k, v in value.items()}
    if isinstance(value, list):
        return [fixed(v, round_num) for v in value]
    if isinstance(value, str) and value.startswith("$request"):
        key = value.split(".")[-1]
        return {"cardIndex": round_num - 1, "soldierNum": 2}.get(key, False)
    return value


watch = []
for step in json.load(open(DIR + "open-duel.json"))["steps"]:
    if step.get("route") == "battle.battleHandler.chooseCardFight":
        continue
    step = copy.deepcopy(step)
    if "push" in step:
        b = body(step)
        num = b.get("round", {}).get("roundNum") or b.get("duel", {}).get("currentRound") or 4
        step = fixed(step, num)
        step["delay"] = 700
    watch.append(step)
write("open-duel-watch",
      "open-duel for a player who does not choose (the run command's road): the server plays the player's cards "
      "too, one command every 700 ms.", watch)

reward = json.load(open(DIR + "open-duel.json"))
body(reward["steps"][-1])["duelEnd"]["reward"] = {"cardid": 10031}
write("choose-reward",
      "open-duel played by the player's own choices (by taps), ending with a card reward: the two-race card 10031.",
      reward["steps"])


# The result screen's rewards: win4 (or lose4) ending with the given reward.
def ending(name, about, win, reward, battle_type=None):
    log = copy.deepcopy(win4 if win else json.load(open(DIR + "lose4.json")))
    end = body(log["steps"][-1])
    end["duelEnd"] = {"win": win, "reward": reward} if reward is not None else {"win": win}
    if battle_type is not None:
        log["steps"][0]["reply"]["duel"]["battleType"] = battle_type
        end["duel"]["battleType"] = battle_type
    # The opponent is a real player who can be asked to be a friend.
    log["steps"][0]["reply"]["duel"]["player2"]["uid"] = 3001
    end["duel"]["player2"]["uid"] = 3001
    write(name, about, log["steps"])


ending("reward-coin-exp", "win4 ending with coin 120 and exp 30 only.", True, {"coin": 120, "exp": 30})
ending("reward-diamond-fragment", "win4 ending with diamond 5 and fragment 2.", True,
       {"coin": 50, "exp": 10, "diamond": 5, "fragment": 2})
ending("reward-ticket-fragment-card", "win4 ending with ldticket 1, fragment 3 and the card 10011.", True,
       {"coin": 50, "exp": 10, "ldticket": 1, "fragment": 3, "cardid": 10011})
ending("ladder-win-bonus", "A Ladder win (type 3): ladderScore 12 with bonusScore 0.1, VIP 2 bonus 10 %.", True,
       {"coin": 80, "exp": 20, "ladderScore": 12, "bonusScore": 0.1, "vipRatio": 0.1, "viplevel": 2}, 3)
ending("ladder-lose", "A Ladder loss (type 3): ladderScore -15.", False, {"coin": 0, "exp": 5, "ladderScore": -15}, 3)
ending("ladder-zero-win", "A Ladder win (type 3) with ladderScore 0.", True, {"coin": 10, "ladderScore": 0}, 3)
ending("ladder-zero-lose", "A Ladder loss (type 3) with ladderScore 0.", False, {"coin": 0, "ladderScore": 0}, 3)
ending("reward-drawcard", "win4 ending with an award-card draw (drawCard true).", True,
       {"coin": 60, "exp": 15, "drawCard": True})
ending("reward-none", "win4 ending without a reward object.", True, None)


# The guided story stages' two-round battle: rounds.json's first two rounds (round 1 with a resolve step
# whose first target changes the player's life), each with a "SubLifeContLimit" trigger (25) after the
# strength comparison, then the win.
story = copy.deepcopy(json.load(open(DIR + "rounds.json")))
story_steps = story["steps"]
last_round_end = [i for i, s in enumerate(story_steps) if subroute(s) == "onRoundEnd"][1]
story_end = copy.deepcopy(story_steps[-1])
story_steps = story_steps[:last_round_end + 1] + [story_end]
for s in story_steps:
    if subroute(s) == "onRoundEnd":
        ops = body(s)["round"]["operations"]
        n = body(s)["round"]["roundNum"]
        ops[1:1] = [{"step": "trigger", "type": 25, "source": "card2_%d" % (n - 1), "target": "player1"},
                    {"step": "end", "type": 25, "source": "card2_%d" % (n - 1)}]
end_body = body(story_end)
end_body["msgIndex"] = body(story_steps[last_round_end])["msgIndex"] + 1
end_body["duel"]["currentRound"] = 2
write("story-two-rounds", "rounds.json cut to its first two rounds, each with a SubLifeContLimit trigger, then "
      "the win: the guided story stages' battle.", story_steps)

# The same with two soldiers left to the player after round 1 (fewer than the three "1-5-1" asks for).
few = copy.deepcopy(story_steps)
for s in few:
    if subroute(s) == "onRoundEnd" and body(s)["round"]["roundNum"] == 1:
        for op in body(s)["round"]["operations"]:
            target = op.get("target")
            for t in target if isinstance(target, list) else [target]:
                if isinstance(t, dict) and t.get("name") == "player1" and "soldier" in t:
                    t["soldier"] = 2
write("story-few-soldiers", "story-two-rounds with two soldiers left to the player after round 1.", few)

# The same with an "Attack" trigger (28) of the player's card on the opponent in each round.
attacks = copy.deepcopy(story_steps)
for s in attacks:
    if subroute(s) == "onRoundEnd":
        n = body(s)["round"]["roundNum"]
        body(s)["round"]["operations"][3:3] = [
            {"step": "trigger", "type": 28, "source": "card1_%d" % (n - 1), "target": "player2"},
            {"step": "end", "type": 28, "source": "card1_%d" % (n - 1)}]
write("story-attacks", "story-two-rounds with an Attack trigger of the player's card in each round.", attacks)

# Entrusted rounds on a duel whose records spend the player's cards and soldiers: each round start from
# round 2 carries both players with the cards of the rounds before it used and 8, 5, then 3 soldiers left.
spent = copy.deepcopy(win4)
soldiers_left = {2: 8, 3: 5, 4: 3}
for s in spent["steps"]:
    if subroute(s) == "onRoundStart" and body(s)["round"]["roundNum"] > 1:
        n = body(s)["round"]["roundNum"]
        players = {}
        for name in ("player1", "player2"):
            p = copy.deepcopy(duel[name])
            for i, card in enumerate(p["cardList"]):
                card["used"] = i < n - 1
            p["remainSoldierNum"] = soldiers_left[n]
            players[name] = p
        body(s)["duel"] = dict(body(s).get("duel", {}), **players)
write("entrust-used", "win4 whose round starts mark the cards of the rounds before used (card 0, then 0 and 1, "
      "then 0 to 2) and leave 8, 5, then 3 soldiers: entrusting picks only unused cards and puts every soldier "
      "left into the last round.", spent["steps"])
