#!/usr/bin/env python3
"""Writes the battle table's scenarios into testserver/scenarios/battles/, derived from echo.json (the
server echoes the player's choices; the side choosing first alternates, the player first in rounds 1
and 3). Server times are "$now" (the session side's clock when the push goes out), so the remaining
choose time does not depend on how long the client took to get there.

  choose         echo with choose times: every turn 30000 ms; the echo copies cardIndex, soldierNum,
                 abuse and inspire from the request
  time-up        choose with 3000 ms turns: the player's time runs out
  waitanim       choose with times on the player's turns only: the opponent's turns carry chooseStartTime
                 and chooseTotalTime 0 (the label waits for the opponent's animation)
  chat           round 1 open (the player's turn, no times); from 1000 ms on, every 500 ms a "battle.onChat"
                 push: player2 (chatid 1), another duel's (chatid 2), one without duelid (chatid 4),
                 "player3" (chatid 3), chatid 9, chatid "../x" (both player2); then the first six
                 "battle.battleHandler.sendChat" notifies are each echoed for player1 with their chatID
  skip           a tower battle (type 5): in round 1 the player's autoBattle is taken; a broadcast marks
                 the duel autoBattle and the server plays both sides to the win
  auto-refused   the same battle; the player's autoBattle is refused (errcode 1): with no end waiting
                 the battle is abandoned

Run from the repository root: python3 tools/make-table-scenarios.py
"""
import copy
import json

DIR = "testserver/scenarios/battles/"
echo = json.load(open(DIR + "echo.json"))
DUELID = "duel-1001-1"
CHOOSE = "battle.battleHandler.chooseCardFight"


def write(name, about, steps):
    with open(DIR + name + ".json", "w") as f:
        json.dump({"about": about, "steps": steps}, f, ensure_ascii=False)
        f.write("\n")


def bodies(step):
    p = step.get("push")
    return [x["body"] for x in p] if isinstance(p, list) else []


def timed(my_time, their_time):
    """echo with choose times: my_time on the player's turns, their_time on the opponent's (None: 0 and 0);
    the duel starts at "$now" and the echo copies the options."""
    steps = copy.deepcopy(echo["steps"])
    for step in steps:
        for body in bodies(step):
            if body.get("subroute") == "onDuelStart":
                body["startTime"] = "$now"
            choose = body.get("choose")
            if isinstance(choose, dict) and choose.get("playerName") == "player1":
                choose["abuse"], choose["inspire"] = "$request.abuse", "$request.inspire"
            r = body.get("round")
            if body.get("subroute") not in ("onRoundStart", "onPlayerChoosed") or r["state"] not in (1, 2):
                continue
            mine = (r["firstPlayerName"] == "player1") == (r["state"] == 1)
            total = my_time if mine else their_time
            r["chooseStartTime"], r["chooseTotalTime"] = ("$now", total) if total else (0, 0)
    return steps


write("choose", "Choose times of 30000 ms on every turn; the server echoes each choice (options too) from the "
      "request; the player chooses first in rounds 1 and 3.", timed(30000, 30000))
write("time-up", "Choose times of 3000 ms on every turn; the player's time runs out and entrusting plays; the "
      "server echoes each choice.", timed(3000, 3000))
write("waitanim", "A free battle (type 2) with choose times of 30000 ms on the player's turns only: the "
      "opponent's turns carry none (0), so the label waits for the opponent.", timed(30000, None))

opening = timed(None, None)[:4]
for step in opening:
    for body in bodies(step):
        r = body.get("round")
        if isinstance(r, dict):
            r.pop("chooseStartTime", None)
            r.pop("chooseTotalTime", None)


def chat(body, delay):
    return {"push": [{"route": "battle.onChat", "body": body}], "delay": delay}


chat_steps = copy.deepcopy(opening) + [
    chat({"duelid": DUELID, "playerName": "player2", "text": "你好！", "chatid": 1}, 1000),
    chat({"duelid": "duel-1001-9", "playerName": "player2", "text": "别的对局", "chatid": 2}, 500),
    chat({"playerName": "player2", "text": "谢谢！", "chatid": 4}, 500),
    chat({"duelid": DUELID, "playerName": "player3", "text": "没有这个人", "chatid": 3}, 500),
    chat({"duelid": DUELID, "playerName": "player2", "text": "没有语音", "chatid": 9}, 500),
    chat({"duelid": DUELID, "playerName": "player2", "text": "路径", "chatid": "../x"}, 500),
]
for n in range(1, 7):
    chat_steps.append({"route": "battle.battleHandler.sendChat", "notify": True, "n": n,
                       "push": [{"route": "battle.onChat", "body": {"duelid": DUELID, "playerName": "player1",
                                                                    "text": "收到！", "chatid": "$request.chatID"}}]})
write("chat", "Round 1 open on the player's turn (no times). Pushes of battle.onChat every 500 ms from 1000 ms: "
      "player2 (chatid 1), another duel's (dropped), one without duelid (shown), player3 (no panel), chatid 9 "
      "(no voice), chatid ../x (no voice); then the first six sendChat notifies each echoed for player1.",
      chat_steps)

# The tower battle: the player's autoBattle in round 1.
tower = copy.deepcopy(opening)
for step in tower:
    for body in [step.get("reply", {}).get("duel")] + [b.get("duel") for b in bodies(step)]:
        if isinstance(body, dict) and "battleType" in body:
            body["battleType"] = 5
refused = copy.deepcopy(tower) + [{"route": "battle.battleHandler.autoBattle",
                                   "reply": {"errcode": 1, "errmsg": "refused"}}]
write("auto-refused", "A tower battle (type 5): the player's autoBattle in round 1 is refused (errcode 1); with no "
      "end waiting the battle is abandoned.", refused)

skip = copy.deepcopy(tower) + [{"route": "battle.battleHandler.autoBattle", "reply": {}}]
index = 3
skip.append({"push": [{"body": {"subroute": "onBroadcastDuel", "msgIndex": index, "duelid": DUELID,
                                "duel": {"autoBattle": True}}}]})
# The rest of echo from round 1's choices on, the player's choices made by the server (card r - 1, 2 soldiers).
for step in copy.deepcopy(echo["steps"][4:]):
    if step.get("route") == CHOOSE:
        continue
    for body in bodies(step):
        index += 1
        body["msgIndex"] = index
        choose = body.get("choose")
        if isinstance(choose, dict) and choose.get("playerName") == "player1":
            r = body["round"]["roundNum"]
            choose["cardIndex"], choose["soldierNum"] = r - 1, 2
        duel = body.get("duel")
        if isinstance(duel, dict) and "battleType" in duel:
            duel["battleType"], duel["autoBattle"] = 5, True
    step["delay"] = 300
    skip.append(step)
write("skip", "A tower battle (type 5): the player skips in round 1 (autoBattle taken); a broadcast marks the duel "
      "autoBattle and the server plays both sides, a command every 300 ms, to the win.", skip)

# rounds: choose with the round playback's steps. Round 1 starts with a continuous effect; each round's
# end plays the strength calculation, triggers on a card (1), on a panel (20, at the soldier counter),
# on the whole table (11) and a critical hit from a local card (40), "end" steps with a time of 1200 ms
# and without one (and one without source), value changes on cards (leadership, power 0, strength) and
# panels, continuous effects starting and ending on a card and a panel, experience for a card with
# needexp 5 and one with -1 (nothing shown), and a step of an unknown kind. The player's cards 0 and 1
# carry needexp 5 and -1.
def round_end_ops(r):
    mine = "card1_%d" % ((r - 1) % 4)
    theirs = "card2_%d" % ((r - 1) % 4)
    return [
        {"step": "calStrength"},
        {"step": "trigger", "type": 1, "source": mine, "target": [mine]},
        {"step": "resolve", "type": 1, "target": [{"name": mine, "leadership": 9, "dir": 1},
                                                  {"name": theirs, "power": 0, "dir": 0}]},
        {"step": "end", "type": 1, "source": mine, "time": 1200},
        {"step": "trigger", "type": 20, "source": theirs, "target": "player1", "subtarget": "soldier"},
        {"step": "resolve", "type": 1, "target": {"name": "player1", "soldier": 6, "life": 90, "dir": 0}},
        {"step": "end", "type": 20, "source": theirs},
        {"step": "trigger", "type": 11, "source": [mine], "target": "global"},
        {"step": "resolve", "type": 1, "target": {"name": mine, "strength": 30, "dir": 1}},
        {"step": "trigger", "type": 40, "source": mine, "target": "global"},
        {"step": "end", "type": 40},
        {"step": "resolve", "type": 2, "target": [{"name": theirs, "contEffectType": 18},
                                                  {"name": "player2", "contEffectType": 2, "subtarget": "life"}]},
        {"step": "resolve", "type": 3, "target": [{"name": theirs, "contEffectType": 18},
                                                  {"name": "player2", "contEffectType": 2}]},
        {"step": "resolve", "type": 4, "target": [{"name": "card1_1", "exp": 3}, {"name": "card1_0", "exp": 5}]},
        {"step": "shuffle", "type": 5},
    ]


rounds_steps = timed(30000, 30000)
for step in rounds_steps:
    reply = step.get("reply")
    duels = [reply["duel"]] if isinstance(reply, dict) and isinstance(reply.get("duel"), dict) else []
    for body in bodies(step):
        if isinstance(body.get("duel"), dict) and "player1" in body["duel"]:
            duels.append(body["duel"])
        r = body.get("round")
        if not isinstance(r, dict):
            continue
        if body.get("subroute") == "onRoundStart" and r["roundNum"] == 1:
            r["operations"] = [{"step": "resolve", "type": 2,
                                "target": [{"name": "card1_2", "contEffectType": 19},
                                           {"name": "player1", "contEffectType": 1, "subtarget": "soldier"}]}]
        if body.get("subroute") == "onRoundEnd":
            r["operations"] = round_end_ops(r["roundNum"])
    for duel in duels:
        cards = duel["player1"]["cardList"]
        cards[0]["needexp"], cards[1]["needexp"] = 5, -1
write("rounds", "choose with the round playback's steps: round 1 starts with continuous effects; every round's "
      "end plays the strength calculation, triggers on a card (1), a panel (20, soldier counter), the table "
      "(11) and a local critical hit (40), end steps with and without a time (and without source), value "
      "changes on cards and panels, continuous effects on and off, experience (needexp 5 and -1) and an "
      "unknown step.", rounds_steps)

# fights: choose with attack steps. The player's cards are of elements 1, 5, 6 and 7, the opponent's of
# 2, 3, 4 and 9. Rounds 1, 2 and 4 end with attacks on cards from every element (each with its "end"
# step) and attacks on the players, with and without bigShake, from both sides; round 3 has a copy move
# (16), an elemental buff (39) from two sources, and a critical hit followed by two steps, an attack on
# a card, its "end" step and one more step; round 4 ends on an attack on a card and its "end" step.
FIGHT_ELEMENTS = {"player1": [1, 5, 6, 7], "player2": [2, 3, 4, 9]}


def attack_card(source, target):
    return [{"step": "trigger", "type": 37, "source": source, "target": target},
            {"step": "end", "type": 37, "source": source}]


def attack_player(source, target, big):
    return [{"step": "trigger", "type": 28, "source": source, "target": target, "bigShake": big},
            {"step": "end", "type": 28, "source": source}]


def fight_ops(r):
    if r == 1:
        return ([{"step": "calStrength"}] + attack_card("card1_0", "card2_0") + attack_card("card2_1", "card1_1") +
                attack_player("card1_2", "player2", False) + attack_player("card2_2", "player1", True))
    if r == 2:
        return (attack_card("card1_1", "card2_1") + attack_card("card2_0", "card1_0") +
                attack_player("card1_3", "player2", True) + attack_player("card2_3", "player1", False))
    if r == 3:
        return [{"step": "trigger", "type": 16, "copyMove": True, "source": "card1_0", "target": "card2_0"},
                {"step": "end", "type": 16, "source": "card1_0"},
                {"step": "trigger", "type": 39, "source": ["card1_1", "card1_2"], "target": ["card2_1"]},
                {"step": "end", "type": 39, "source": ["card1_1", "card1_2"]},
                {"step": "trigger", "type": 40, "source": "card1_3", "target": "global"},
                {"step": "resolve", "type": 1, "target": {"name": "card1_3", "power": 150, "dir": 1}},
                {"step": "resolve", "type": 1, "target": {"name": "player2", "life": 80, "dir": 0}},
                {"step": "trigger", "type": 37, "source": "card1_3", "target": "card2_3"},
                {"step": "end", "type": 37, "source": "card1_3"},
                {"step": "resolve", "type": 1, "target": {"name": "player2", "soldier": 5, "dir": 0}}]
    return (attack_card("card1_2", "card2_2") + attack_card("card2_2", "card1_2") +
            attack_card("card1_3", "card2_3") + attack_card("card2_3", "card1_3"))


fights_steps = timed(30000, 30000)
for step in fights_steps:
    reply = step.get("reply")
    duels = [reply["duel"]] if isinstance(reply, dict) and isinstance(reply.get("duel"), dict) else []
    for body in bodies(step):
        if isinstance(body.get("duel"), dict) and "player1" in body["duel"]:
            duels.append(body["duel"])
        r = body.get("round")
        if isinstance(r, dict) and body.get("subroute") == "onRoundEnd":
            r["operations"] = fight_ops(r["roundNum"])
    for duel in duels:
        for player, elements in FIGHT_ELEMENTS.items():
            for card, element in zip(duel[player]["cardList"], elements):
                card["elementalid"] = element
write("fights", "choose with attack steps: attacks on cards from elements 1 to 7 and 9 with their end steps, "
      "attacks on the players with and without bigShake from both sides, a copy move (16), an elemental buff "
      "(39) from two sources, a critical hit with two steps, an attack on a card, its end step and one more "
      "step, and a round ending on an attack on a card and its end step.", fights_steps)

# fights-movie: fights for the battle movie. The cards carry their soldier and hero looks and finishers
# (soldierid, heroid, blastid), and each round's end gives both choices with their soldier counts:
# round 1 five against two (the lanes balance), round 2 fifteen (played as twelve) against twelve with
# archers, round 3 six against four with the player's critical hit (finisher 3), round 4 no soldiers
# against five (the player's card wins with finisher 2, the opponent's with its army).
MOVIE_LOOKS = {"player1": [(0, 1013, 0), (1, 1013, 1), (2, 1013, 2), (13, 1013, 3)],
               "player2": [(2, 1013, 4), (1, 1013, 2), (13, 1013, 0), (0, 1013, 1)]}
MOVIE_CHOICES = {1: (0, 5, 0, 2), 2: (1, 15, 1, 12), 3: (3, 6, 3, 4), 4: (2, 0, 2, 5)}
movie_steps = copy.deepcopy(fights_steps)
for step in movie_steps:
    reply = step.get("reply")
    duels = [reply["duel"]] if isinstance(reply, dict) and isinstance(reply.get("duel"), dict) else []
    for body in bodies(step):
        if isinstance(body.get("duel"), dict) and "player1" in body["duel"]:
            duels.append(body["duel"])
        r = body.get("round")
        if isinstance(r, dict) and body.get("subroute") == "onRoundEnd":
            mine, my_count, theirs, their_count = MOVIE_CHOICES[r["roundNum"]]
            r["player1Choose"] = {"cardIndex": mine, "soldierNum": my_count}
            r["player2Choose"] = {"cardIndex": theirs, "soldierNum": their_count}
    for duel in duels:
        for player, looks in MOVIE_LOOKS.items():
            for card, (soldier, hero, blast) in zip(duel[player]["cardList"], looks):
                card["soldierid"], card["heroid"], card["blastid"] = soldier, hero, blast
write("fights-movie", "fights with the battle movie's data: soldier and hero looks and finishers on the cards, "
      "and both choices with soldier counts at each round's end (5 against 2, 15 against 12 with archers, a "
      "critical hit with finisher 3, and a winner without soldiers with finisher 2).", movie_steps)

# movie-finishers: the finishers the other movie log leaves out. Round 1 the opponent's critical hit
# (finisher 2) and its attack, six against four; round 2 the player's card wins without soldiers with
# finisher 4, against five; round 3 the opponent's card wins without soldiers and without a finisher
# (blastid 0), against four; round 4 an attack on the opponent (no movie).
FINISHER_LOOKS = {"player1": [(0, 1013, 0), (1, 1013, 4), (2, 1013, 1), (13, 1013, 3)],
                  "player2": [(2, 1013, 2), (1, 1013, 1), (13, 1013, 0), (0, 1013, 1)]}
FINISHER_CHOICES = {1: (0, 6, 0, 4), 2: (1, 0, 1, 5), 3: (2, 4, 2, 0), 4: (3, 3, 3, 3)}


def finisher_ops(r):
    if r == 1:
        return [{"step": "trigger", "type": 40, "source": "card2_0", "target": "global"},
                {"step": "resolve", "type": 1, "target": {"name": "card2_0", "power": 150, "dir": 1}},
                {"step": "trigger", "type": 37, "source": "card2_0", "target": "card1_0"},
                {"step": "end", "type": 37, "source": "card2_0"}]
    if r == 2:
        return attack_card("card1_1", "card2_1")
    if r == 3:
        return attack_card("card2_2", "card1_2")
    return attack_player("card1_3", "player2", False)


finisher_steps = timed(30000, 30000)
for step in finisher_steps:
    reply = step.get("reply")
    duels = [reply["duel"]] if isinstance(reply, dict) and isinstance(reply.get("duel"), dict) else []
    for body in bodies(step):
        if isinstance(body.get("duel"), dict) and "player1" in body["duel"]:
            duels.append(body["duel"])
        r = body.get("round")
        if isinstance(r, dict) and body.get("subroute") == "onRoundEnd":
            r["operations"] = finisher_ops(r["roundNum"])
            mine, my_count, theirs, their_count = FINISHER_CHOICES[r["roundNum"]]
            r["player1Choose"] = {"cardIndex": mine, "soldierNum": my_count}
            r["player2Choose"] = {"cardIndex": theirs, "soldierNum": their_count}
    for duel in duels:
        for player, looks in FINISHER_LOOKS.items():
            for card, (soldier, hero, blast) in zip(duel[player]["cardList"], looks):
                card["soldierid"], card["heroid"], card["blastid"] = soldier, hero, blast
write("movie-finishers", "the battle movie's other finishers: the opponent's critical hit with finisher 2 (6 "
      "against 4), the player's card winning without soldiers with finisher 4 (against 5), the opponent's "
      "winning without soldiers and without a finisher (against 4: the castle falls at once), then an attack "
      "on the opponent.", finisher_steps)
