"""The requests of every screen the client enters from home, for the failure sweep (scripts/sweep.sh).

SCREENS: screen -> {"module": the module entered from home (None: the screen has no entry of its own from
home and is swept through the screen that opens it), "close": the step that leaves it, "silent": true when
its failures tell the player nothing by design (or the list of its actions whose failures do, "enter" for
its entry), "setup": {action: [(control path, body)]} the local server's control calls that give the
player of an action's run what it acts on ("UID", "TODAY", "SOON" filled in, see sweep.py), "dropOnce":
true when its session is dropped once in all under the drop fault (not once per route), "rows": [(action, route)]}: the requests it sends on entry ("enter") and on its main actions (the button's name),
"open": [run steps] the way in when it is no module entered from home (a lobby of the hall; "READY" where
the faults begin, when the way passes a screen that asks the same routes), "actionOpen" the way in of
its action runs when it differs (see sweep.py), "tellsBriefly": true when its failure text shows for a few
seconds only (see sweep.py), "skip": {action: {fault: why}} the faults an action's run is not made under,
"close" a
step or a list of them, "taps": {action: [run steps]} the taps that send an action's request once the screen stands (the sweep
runs such a screen again as "SCREEN+actions", or once per action as "SCREEN+ACTION" when it has several, the
fault on the tapped actions' routes only; a step "control:PATH:JSON" is a control call of the local server),
"device" the seeded player its runs log in as when the tour's player lacks what its actions need (default "tour").,
or "setup": [(control path, body)] posted before every run of the screen ("$uid" the player's uid: POST
/__world?uid=$uid sets entries of the player's record), "skipActions": {fault: why} the faults its action
runs are not made under (its faulted reply is then the action's own success, such as a challenge answered
{errcode: 0} alone, whose battle the battle logs sweep). An action reached only through another action's
reply (a question box's confirm), or one that needs another state of the player, is tapped in an entry of
its own (its row stays in its screen's entry too), so that the first action's route answers as usual.
OUT_OF_SCOPE: route -> why the sweep leaves it out (pushes are never listed: the sweep sends requests only).
EMPTY_SUCCESS: route -> why its success reply carries nothing (a join answered {}): under the faults
"empty" and "types" (nothing to mistype) such a reply is a success, not a failure to tell.
BARE_SUCCESS: route -> why its success reply holds only the keys the fault "types" keeps ("errcode", "code",
"status"):
under "types" the reply is that success unchanged, and may be told as one.
Every request route the client's sources name is in a row or in OUT_OF_SCOPE (test_sweep_table.py).
"""

import time

# The hall, from the home's fight button: its lobbies are entered from its mode buttons.
HALL = ["at +500:tap:287,397"]
# The tower of chapter 3, from its button on the chapter map (the world map's stage 3); the faults begin
# once the chapter map stands.
TOWER = ["at +500:enter:CModuleWorldMap", "at on:stageMC3:tap:stageMC3", "at on:towerBtn:move:0,0", "READY",
         "at +500:tap:towerBtn"]
# The screens over the chapter and world maps close with each one's close button in turn; two more for the
# taps a reconnection's wait overlay takes after a dropped session.
MAP_CLOSE = ["tap:closeBtn"] * 5
# A challenge's success is {errcode: 0} alone: its mistyped copy is that success, and the battle starts.
BATTLE_STARTS = {"types": "the challenge's success reply mistyped is the same success: a battle starts"}
# A draft change's success is {status: 200} alone, which the mistyping fault keeps: its copy is that success.
STATUS_KEPT = {"types": "the change's success is {status: 200} alone, kept by the fault: the same success"}
# The dig's first visit introduces its four diggers: a tap on each speech panel.
DIG_INTRO = ["tap:300,60"] * 4
# A world boss cool-down running for the next hour (the server's clock is the real one).
BOSS_COOLING = ("/__world?uid=$uid", {"bossNextFight": int(time.time() * 1000) + 3600 * 1000})
# Long enough for a failure that waits for the request's time-out (15 s) to come: the message box it
# showed is closed then, before the next action's taps.
WAIT = 17000

SCREENS = {
    # The home's requests are background checks (badges, dots, the boss's drama): their failures are
    # silent, the home standing as it was.
    # It asks thirteen routes at once: a drop on each would drop every reconnection in turn, so its
    # session is dropped once ("dropOnce"), by whichever of them comes first.
    "home": {"module": "CModuleMainSceneStarling", "close": None, "silent": True, "dropOnce": True, "rows": [
        ("enter", "main.energyHandler.checkFirstBuy"),
        ("enter", "main.bossHandler.isBossAlive"),
        ("enter", "main.bossHandler.getDramaPlayed"),
        ("bossDrama", "main.bossHandler.setDramaPlayed"),
        ("enter", "main.friendHandler.checkHaveUnhandleRequest"),
        ("enter", "main.specialEventHandler.getEventList"),
        ("enter", "main.shopHandler.isFirstCharge"),
        ("enter", "main.userAccountHandler.isNewPlayer"),
        ("enter", "main.guideHandler.hasMenuNewEvent"),
        ("enter", "main.activeTaskHandler.checkAward"),
        ("enter", "main.mailHandler.checkAward"),
        ("enter", "main.mailHandler.checkMail"),
        ("enter", "main.chatHandler.queryOldMsg"),
    ]},
    # The title list and the head chooser's pictures are asked when their buttons are pressed; a choice
    # is its own action, its list answered as usual. A tap with the chooser out only puts it away: the
    # close button is tapped twice. The nickname editor stays open over its dim after a failed change:
    # the player closes it with its cancel button first.
    "profile": {"module": "CModulePlayerInfo", "close": ["tap?:cancelBtn", "tap:close_button", "tap:close_button"],
                "rows": [
        ("enter", "main.userAccountHandler.getUserInfo"),
        ("titleBtn", "main.userAccountHandler.getUserTitles"),
        ("titleChoice", "main.userAccountHandler.updateUserTitle"),
        ("editHeadBtn", "main.handbookHandler.getUserHandbook"),
        ("headPic", "main.userAccountHandler.updateUserHeadPic"),
        ("editNameBtn", "main.userAccountHandler.updateUserNickname"),
        ("editSigBtn", "main.userAccountHandler.updateAccountEx"),
    ], "taps": {
        "titleBtn": ["tap:changeTitleBtn"],
        "titleChoice": ["tap:changeTitleBtn", "at +1500:tap:480,380"],
        "editHeadBtn": ["tap:editHeadBtn"],
        "headPic": ["tap:editHeadBtn", "at +2000:tap:712,134"],
        "editNameBtn": ["tap:changeName", "at +1500:tap:inputText", "type:新名", "tap:okBtn", "at +500:tap:confirmBtn"],
        "editSigBtn": ["tap:editSigBtn", "at +1500:tap:inputText", "type:好好学习", "tap:okBtn"],
    }},
    "menu": {"module": "CModuleMenu", "close": "tap:closeBtn", "rows": [
        ("systemBtn", "main.bindHandler.getBindInfo"),
        ("qqBtn", "main.bindHandler.bindQQ"),
        ("weiboBtn", "main.bindHandler.bindWeibo"),
    ], "taps": {
        "systemBtn": ["tap:systemBtn"],
    }},
    "share": {"module": None, "close": "tap:closeBtn", "rows": [
        ("enter", "main.shareHandler.checkWeiboExpiration"),
        ("weiboBtn", "main.shareHandler.updateWeiboToken"),
        ("shareBtn", "main.shareHandler.queryWeiboWXReward"),
        ("commentBtn", "main.shareHandler.queryCommentReward"),
    ]},
    # The world map's actions are the chapter map's: a stage of chapter 3 played before opens the
    # difficulty chooser, whose easy challenge asks for the battle; the chooser, the chapter and the map
    # are closed in turn.
    "worldmap": {"module": "CModuleWorldMap", "close": MAP_CLOSE,
                 "skipActions": BATTLE_STARTS, "rows": [
        ("enter", "main.storyHandler.getProgress"),
        ("level", "main.storyHandler.firstLoadOver"),
        ("challengeBtn", "main.storyHandler.challenge"),
        ("prelude", "main.storyHandler.challengeGuide"),
    ], "taps": {
        "challengeBtn": ["at on:stageMC3:tap:stageMC3", "at on:stageonelevel10:move:0,0", "at +1500:tap:stageonelevel10",
                         "at on:dramaBtn:move:0,0", "at +1000:tap:250,422"],
    }},
    # A stage not yet visited (its record's isFirstLoad 0) plays its drama, then tells the server.
    "worldmap-first": {"module": "CModuleWorldMap", "close": MAP_CLOSE,
                       "setup": [("/__world?uid=$uid", {"story": {"energy": 60, "progress": [
                           {"mapStageId": c, "stageLevelId": n, "passHardType": 3, "isFirstLoad": 1}
                           for c, last in ((1, 18), (2, 17)) for n in range(1, last + 1)] + [
                           {"mapStageId": 3, "stageLevelId": n, "passHardType": 3 if n < 10 else 0,
                            "isFirstLoad": 1 if n < 10 else 0} for n in range(1, 11)]}})],
                       "rows": [
        ("level", "main.storyHandler.firstLoadOver"),
    ], "taps": {
        "level": ["at on:stageMC3:tap:stageMC3", "at on:stageonelevel10:move:0,0", "at +1500:tap:stageonelevel10",
                  "at +3000:tap:480,600", "at +1000:tap:480,600"],
    }},
    # The prologue's map (the world map's guide button): its first level's cut-scene, then its fight
    # panel's fight button.
    "worldmap-prelude": {"module": "CModuleWorldMap", "skipActions": BATTLE_STARTS,
                         "close": MAP_CLOSE, "rows": [
        ("prelude", "main.storyHandler.challengeGuide"),
    ], "taps": {
        "prelude": ["at on:guideBtn:tap:guideBtn", "at on:DramaDialogView2:tap:480,600", "at on:g1:tap:g1",
                    "at on:DramaDialogView2:tap:480,600", "at +1000:tap:480,600", "at on:fightBtn:tap:fightBtn"],
    }},
    # The dig of chapter 3 (the tour's digger under way there), from its button on the chapter map.
    "dig": {"module": "CModuleDig", "open": ['at +500:enter:CModuleDig:{"chapter":3}'], "close": "tap:closeButton",
            "rows": [
        ("enter", "main.digHandler.getDigInfo"),
        ("digBtn", "main.digHandler.doDig"),
        ("speedupBtn", "main.digHandler.speedup"),
        ("acceptBtn", "main.digHandler.acceptDig"),
    ], "taps": {
        "speedupBtn": DIG_INTRO + ["tap:speedupButton", "at +1000:tap:confirmBtn"],
    }},
    # A digger finished: its collect button.
    "dig-done": {"module": "CModuleDig", "open": ['at +500:enter:CModuleDig:{"chapter":3}'], "close": "tap:closeButton",
                 "setup": [("/__world?uid=$uid", {"dig": {"digid": "3_1", "status": 1, "endsAt": 0}})], "rows": [
        ("acceptBtn", "main.digHandler.acceptDig"),
    ], "taps": {
        "acceptBtn": DIG_INTRO + ["tap:acceptButton"],
    }},
    # No digger out: the second one chosen and sent.
    "dig-free": {"module": "CModuleDig", "open": ['at +500:enter:CModuleDig:{"chapter":3}'], "close": "tap:closeButton",
                 "setup": [("/__world?uid=$uid", {"dig": {"digid": "", "status": 0, "endsAt": 0}})], "rows": [
        ("digBtn", "main.digHandler.doDig"),
    ], "taps": {
        "digBtn": DIG_INTRO + ["tap:360,200", "at +700:tap:digButton"],
    }},
    # The tower of chapter 3 (its button on the chapter map), its fifth floor cleared: the play button
    # challenges the sixth. The tower, the chapter and the map are closed in turn.
    "tower": {"module": "CModuleTower", "open": TOWER, "close": MAP_CLOSE,
              "skipActions": BATTLE_STARTS, "rows": [
        ("enter", "main.towerHandler.getTowerProgress"),
        ("enter", "main.towerHandler.checkReset2"),
        ("resetBtn", "main.towerHandler.towerResetCost"),
        ("resetConfirm", "main.towerHandler.resetOneTowerByDaimand"),
        ("challengeBtn", "main.towerHandler.challengeLevel"),
    ], "taps": {
        "challengeBtn": ["tap:playBtn"],
    }},
    # The reset button asks the price first; a failed price query shows nothing by design (the button can
    # be pressed again).
    "tower-reset": {"module": "CModuleTower", "open": TOWER, "silent": True,
                    "close": MAP_CLOSE, "rows": [
        ("resetBtn", "main.towerHandler.towerResetCost"),
    ], "taps": {
        "resetBtn": ["tap:resetBtn"],
    }},
    # The reset itself, once its question (the day's free reset) is confirmed.
    "tower-reset-confirm": {"module": "CModuleTower", "open": TOWER,
                            "close": MAP_CLOSE, "rows": [
        ("resetConfirm", "main.towerHandler.resetOneTowerByDaimand"),
    ], "taps": {
        "resetConfirm": ["tap:resetBtn", "at on:confirmBtn:tap:confirmBtn"],
    }},
    # The award draw asks nothing on entry (what was drawn already only after a reconnection): it is
    # swept through its first draw. Leaving before every card is turned asks first.
    "tower-award": {"module": "CModuleGetCard", "close": ["tap:completeBtn", "tap:confirmBtn"], "rows": [
        ("reconnected", "main.towerHandler.getAwardGetted"),
        ("cardback", "main.towerHandler.getAward2"),
        ("completeBtn", "main.towerHandler.completeTowerCardAward"),
    ], "taps": {
        "cardback": ["at on:cardback1:tap:cardback1"],
    }},
    # Its complete button, after a first draw of an award due answered as usual (the rare card's share
    # offer closed): the question confirmed. Leaving tells the server the award is over and reads no
    # reply: its failure is silent by design.
    "tower-award-complete": {"module": "CModuleGetCard", "close": ["tap:completeBtn", "tap:confirmBtn"],
                             "silent": True,
                             "setup": [("/__award", {"uid": "$uid"})], "rows": [
        ("completeBtn", "main.towerHandler.completeTowerCardAward"),
    ], "taps": {
        "completeBtn": ["at on:cardback1:tap:cardback1", "at on:sendWXBtn:tap:closeBtn", "at +1500:tap:completeBtn",
                        "at on:confirmBtn:tap:confirmBtn"],
    }},
    "boss": {"module": "CModuleBoss", "close": "tap:closeBtn", "rows": [
        ("enter", "main.bossHandler.getBossProgress"),
        ("enter", "main.bossHandler.getMyRank"),
        ("fightBtn", "main.bossHandler.bossFight"),
        ("cdBtn", "main.bossHandler.bossCDResetRequest"),
        ("cdConfirm", "main.bossHandler.bossCDReset"),
    ], "taps": {
        "fightBtn": ["tap:fightBtn"],
    }},
    # With a cool-down running the reset button shows; a failed price query shows nothing by design.
    "boss-cd": {"module": "CModuleBoss", "close": "tap:closeBtn", "silent": True, "setup": [BOSS_COOLING], "rows": [
        ("cdBtn", "main.bossHandler.bossCDResetRequest"),
    ], "taps": {
        "cdBtn": ["at on:resetBtn:tap:resetBtn"],
    }},
    # The reset itself, once its price is confirmed.
    "boss-cd-confirm": {"module": "CModuleBoss", "close": "tap:closeBtn", "setup": [BOSS_COOLING], "rows": [
        ("cdConfirm", "main.bossHandler.bossCDReset"),
    ], "taps": {
        "cdConfirm": ["at on:resetBtn:tap:resetBtn", "at on:confirmBtn:tap:confirmBtn"],
    }},
    "hall-free": {"module": "CModuleHallFree", "open": HALL + ["at on:freeButton:tap:freeButton"],
                  "close": ["tap:cancelButton", "tap:closeButton", "tap:closeButton"], "rows": [
        ("enter", "main.battleHandler.getFreeBattleTimes"),
        ("startBtn", "hall.hallHandler.joinFreeBattle"),
        ("cancelBtn", "hall.hallHandler.leaveFreeBattle"),
    ], "taps": {
        "startBtn": ["at on:text@progressText:tap:startButton"],
    }},
    # The search's cancel button (the join answered, no opponent ever found): a refused leave shows
    # nothing by design, the search ending either way.
    "hall-free-leave": {"module": "CModuleHallFree", "open": HALL + ["at on:freeButton:tap:freeButton"], "silent": True,
                        "setup": [("/__hall", {"uid": "$uid", "outcome": "never"})],
                        "close": ["tap:cancelButton", "tap:closeButton", "tap:closeButton"], "rows": [
        ("cancelBtn", "hall.hallHandler.leaveFreeBattle"),
    ], "taps": {
        "cancelBtn": ["at on:text@progressText:tap:startButton", "at on:cancelButton:tap:cancelButton"],
    }},
    # The ladder lobby: its first score box claimed (880 points reach three of four), its reward table's
    # season rewards, its start button.
    "hall-ladder": {"module": "CModuleHallLadder", "open": HALL + ["at on:ladderButton:tap:ladderButton"],
                    "close": ["tap:cancelButton", "tap:closeButton", "tap:closeButton", "tap:closeButton"], "rows": [
        ("enter", "main.ladderHandler.getMyScore"),
        ("enter", "main.ladderHandler.getTopPlayers"),
        ("enter", "main.ladderHandler.getDenyGroup"),
        ("enter", "main.ladderHandler.getUserScoreReward"),
        ("rewardBtn", "main.ladderHandler.acceptUserScoreReward"),
        ("seasonBtn", "main.ladderHandler.getSeasonRewards"),
        ("startBtn", "hall.hallHandler.joinLadderBattle"),
        ("cancelBtn", "hall.hallHandler.leaveLadderBattle"),
    ], "taps": {
        # Each failure's box closed, then a dropped session's reconnection box (a tap on a box's text
        # closes it; with none left the tap is passed over).
        "rewardBtn": ["at on:text@myScoreText:tap:box1", "at +%d:tap:msg" % WAIT, "at +500:tap:msg"],
        "seasonBtn": ["at +1500:tap:rewardButton", "at on:seasonButton:tap:seasonButton", "at +%d:tap:msg" % WAIT,
                      "at +500:tap:msg", "at +1500:tap:closeButton"],
        # (after a dropped session's reconnection, its wait overlay gone)
        "startBtn": ["at +3000:tap:startButton"],
    }},
    "hall-ladder-leave": {"module": "CModuleHallLadder", "open": HALL + ["at on:ladderButton:tap:ladderButton"],
                          "silent": True, "setup": [("/__hall", {"uid": "$uid", "outcome": "never"})],
                          "close": ["tap:cancelButton", "tap:closeButton", "tap:closeButton"], "rows": [
        ("cancelBtn", "hall.hallHandler.leaveLadderBattle"),
    ], "taps": {
        "cancelBtn": ["at on:text@myScoreText:tap:startButton", "at on:cancelButton:tap:cancelButton"],
    }},
    "ladder-rank": {"module": "CModuleHallLadderRank",
                    "open": HALL + ["at on:ladderButton:tap:ladderButton", "at on:text@myScoreText:move:0,0",
                                    "READY", "at +500:tap:rankButton"],
                    # The action runs open the ranking and switch to the neighbourhood before the faults
                    # begin, so that each switch button asks its own list.
                    "actionOpen": HALL + ["at on:ladderButton:tap:ladderButton", "at on:text@myScoreText:move:0,0",
                                          "at +500:tap:rankButton", "at +2500:tap:myRankButton", "READY"],
                    "close": ["tap:closeBtn", "tap:closeButton", "tap:closeButton"], "rows": [
        ("enter", "main.ladderHandler.getTopPlayers"),
        ("enter", "main.ladderHandler.getMyNeighbours"),
        ("topRankButton", "main.ladderHandler.getTopPlayers"),
        ("myRankButton", "main.ladderHandler.getMyNeighbours"),
    ], "taps": {
        "topRankButton": ["at +700:tap:topRankButton"],
        # (the top list first, unfaulted, so that the neighbourhood is asked again)
        "myRankButton": ["at +700:tap:topRankButton", "at +2000:tap:myRankButton"],
    }},
    # The arena lobby with the tour's draft under way: the run given up (its question confirmed).
    "hall-arena": {"module": "CModuleHallArena", "open": HALL + ["at on:arenaBtn:tap:arenaBtn"],
                   "close": ["tap:closeBtn", "tap:closeButton"], "rows": [
        ("enter", "main.arenaHandler.queryUserState"),
        ("mortalBtn", "main.arenaHandler.buyMortal"),
        ("eliteBtn", "main.arenaHandler.buyElite"),
        ("abortBtn", "main.arenaHandler.abort"),
        ("rewardBtn", "main.arenaHandler.acceptUserScoreReward"),
        ("seasonBtn", "main.arenaHandler.getSeasonRewards"),
        ("startBtn", "hall.hallHandler.joinArenaBattle"),
        ("cancelBtn", "hall.hallHandler.leaveArenaBattle"),
    ], "taps": {
        "abortBtn": ["at on:abortBtn:tap:abortBtn", "at on:confirmBtn:tap:confirmBtn"],
    }},
    # No run: the enter button's chooser, a mortal run, then an elite one, each question confirmed. A
    # refused join is silent by design but for the no-money dialog.
    "hall-arena-join": {"module": "CModuleHallArena", "open": HALL + ["at on:arenaBtn:tap:arenaBtn"], "silent": True,
                        "setup": [("/__arena", {"uid": "$uid", "state": 0})],
                        "skipActions": {"types": "a join's success is {status: 200} alone, which the fault keeps: "
                                                 "the same success, the draft opens"},
                        "close": ["tap:closeBtn", "tap:closeBtn", "tap:closeButton"], "rows": [
        ("mortalBtn", "main.arenaHandler.buyMortal"),
        ("eliteBtn", "main.arenaHandler.buyElite"),
    ], "taps": {
        "mortalBtn": ["at on:enterBtn:tap:enterBtn", "at on:mortal:tap:mortal", "at on:confirmBtn:tap:confirmBtn"],
        "eliteBtn": ["at +%d:tap:enterBtn" % WAIT, "at on:elite:tap:elite", "at on:confirmBtn:tap:confirmBtn"],
    }},
    # The season rewards' button: a failure shows nothing by design.
    "hall-arena-season": {"module": "CModuleHallArena", "open": HALL + ["at on:arenaBtn:tap:arenaBtn"], "silent": True,
                          "close": ["tap:closeBtn", "tap:closeBtn", "tap:closeButton"], "rows": [
        ("seasonBtn", "main.arenaHandler.getSeasonRewards"),
    ], "taps": {
        "seasonBtn": ["at on:seasonBtn:tap:seasonBtn"],
    }},
    # Seven wins this month (two boxes reached): the first box claimed.
    "hall-arena-reward": {"module": "CModuleHallArena", "open": HALL + ["at on:arenaBtn:tap:arenaBtn"],
                          "setup": [("/__arena", {"uid": "$uid", "monthwin": 7})],
                          "close": ["tap:closeBtn", "tap:closeButton"], "rows": [
        ("rewardBtn", "main.arenaHandler.acceptUserScoreReward"),
    ], "taps": {
        "rewardBtn": ["at on:abortBtn:tap:box1"],
    }},
    # The deck saved: the start of a battle with it.
    "hall-arena-start": {"module": "CModuleHallArena", "open": HALL + ["at on:arenaBtn:tap:arenaBtn"],
                         "setup": [("/__arena", {"uid": "$uid", "state": -1})],
                         "close": ["tap:cancelButton", "tap:closeBtn", "tap:closeButton"], "rows": [
        ("startBtn", "hall.hallHandler.joinArenaBattle"),
    ], "taps": {
        "startBtn": ["at on:startBtn:tap:startBtn"],
    }},
    "hall-arena-leave": {"module": "CModuleHallArena", "open": HALL + ["at on:arenaBtn:tap:arenaBtn"], "silent": True,
                         "setup": [("/__arena", {"uid": "$uid", "state": -1}),
                                   ("/__hall", {"uid": "$uid", "outcome": "never"})],
                         "close": ["tap:cancelButton", "tap:closeBtn", "tap:closeButton"], "rows": [
        ("cancelBtn", "hall.hallHandler.leaveArenaBattle"),
    ], "taps": {
        "cancelBtn": ["at on:startBtn:tap:startBtn", "at on:cancelButton:tap:cancelButton"],
    }},
    "arena-draw": {"module": "CModuleArenaDraw", "close": "tap:closeBtn", "rows": [
        ("enter", "main.arenaHandler.queryCardList"),
        ("enter", "main.arenaHandler.queryCardListElite"),
        ("card", "main.arenaHandler.draw"),
    ]},
    # The draft (the tour's mortal run at its sixth pick): a card of the three chosen. A refused pick
    # shows nothing by design, the offer staying for another pick.
    "arena-draw-pick": {"module": "CModuleArenaDraw", "close": "tap:closeBtn", "silent": True,
                        "skipActions": STATUS_KEPT, "rows": [
        ("card", "main.arenaHandler.draw"),
    ], "taps": {
        "card": ["at on:selectBtn1:tap:selectBtn1"],
    }},
    # The drafted deck's editor: its redraw button (the question confirmed).
    "arena-deck": {"module": "CModuleArenaCardEdit", "close": ["tap:closeBtn", "tap:close_btn"],
                   "setup": [("/__arena", {"uid": "$uid", "state": -2})], "skipActions": STATUS_KEPT, "rows": [
        ("enter", "main.arenaHandler.queryUserStateEx"),
        ("enter", "main.arenaHandler.getUserArenaDeck"),
        ("redrawBtn", "main.arenaHandler.redraw"),
        ("saveBtn", "main.arenaHandler.setUserArenaDeck"),
    ], "taps": {
        "redrawBtn": ["at on:redrawBtn:tap:redrawBtn", "at on:confirmBtn:tap:confirmBtn"],
    }},
    # Twelve picks made: the lobby's draft button opens the editor on them; eight cards moved into the
    # deck (a tap on the selection list's first cell moves its card), then its save button.
    "arena-deck-save": {"module": "CModuleArenaCardEdit", "open": HALL + ["at on:arenaBtn:tap:arenaBtn",
                                                                          "at on:drawBtn:tap:drawBtn"],
                        "close": ["tap:close_btn", "tap:closeBtn", "tap:closeButton"], "skipActions": STATUS_KEPT,
                        "setup": [("/__arena", {"uid": "$uid", "state": -2, "drawlist": (
                            "[10031, 10032, 10033, 10071, 10072, 10011, 10012, 10013, 10121, 10122, 10101, 10102]")})],
                        "rows": [
        ("saveBtn", "main.arenaHandler.setUserArenaDeck"),
    ], "taps": {
        "saveBtn": ["at +700:tap:66,130"] * 8 + ["at +700:tap:confirmBtn"],
    }},
    # The reward of a finished run of three wins asks for it when its package is opened.
    "arena-reward": {"module": "CModuleArenaReward",
                     "open": ['at +500:enter:CModuleArenaReward:{"info":{"type":0,"win":3}}'],
                     "close": "tap:closeBtn", "rows": [
        ("openBtn", "main.arenaHandler.queryReward"),
    ], "taps": {
        "openBtn": ["at on:openBtn:tap:openBtn"],
    }},
    # The friends module is registered under its own spelling.
    # A challenge's dialog is cancelled (refused) first, a player card or a panel over the list closed, then
    # the list. A failed answer to a friend's challenge closes its dialog and says nothing (by design: silent).
    "friends": {"module": "CModulFriend", "close": ["tap:cancelBtn", "tap:closeBtn", "tap:closeBtn"],
                "silent": ["fightAgree", "fightRefuse"], "rows": [
        ("enter", "main.friendHandler.getFriends2"),
        ("enter", "main.heroCardHandler.getHeroCard"),
        ("recommendTab", "main.friendHandler.getRecommendFriend"),
        ("requestTab", "main.friendHandler.getRequestList"),
        ("searchBtn", "main.friendHandler.getStrongerListByKeyWord"),
        ("rankTab", "main.friendHandler.requestRankAndScore"),
        ("addBtn", "main.friendHandler.requestBeFriend"),
        ("agreeBtn", "main.friendHandler.agreeAddFriend"),
        ("refuseBtn", "main.friendHandler.refuseAddFriend"),
        ("deleteBtn", "main.friendHandler.deleteFriend"),
        ("fightBtn", "main.friendHandler.requestFight"),
        ("fightCancel", "main.friendHandler.cancelaRequestFight"),
        ("fightAgree", "main.friendHandler.agreeReuqestFight"),
        ("fightRefuse", "main.friendHandler.refuseaRequestFight"),
        ("hongbaoBtn", "main.hongbaoHandler.sendHongbao"),
    ], "taps": {
        # The list's rows are 129 high from y 80: the first is the bot's (a free friend), the second a free
        # friend's with its red packet to send. The request list holds one request; the search panel (the
        # list's add button) its recommendations (asked on entry: their refresh button sends the same
        # request, swept with the entry).
        "requestTab": ["at on:requestFriendBtn:tap:requestFriendBtn"],
        "searchBtn": ["tap:715,40", "at +1500:tap:searchTxt", "at +100:type:星河", "at +100:tap:searchBtn"],
        "rankTab": ["tap:85,143"],
        "addBtn": ["tap:715,40", "at +1500:tap:685,201"],
        "agreeBtn": ["at on:requestFriendBtn:tap:requestFriendBtn", "at +1500:tap:584,140"],
        "refuseBtn": ["at on:requestFriendBtn:tap:requestFriendBtn", "at +1500:tap:700,140"],
        "deleteBtn": ["tap:85,143", "at +1500:tap:deleteBtn", "at +800:tap:confirmBtn"],
        "fightBtn": ["tap:85,143", "at +1500:tap:fightBtn"],
        "fightCancel": ["tap:85,143", "at +1500:tap:fightBtn", "at +1500:tap:cancelBtn"],
        # The bot challenges the player (the server's control): its dialog's accept and refuse buttons.
        "fightAgree": ['control:/__friends:{"action": "challenge", "uid": "UID", "peer": "2602"}',
                       "at on:okBtn:tap:okBtn"],
        "fightRefuse": ['control:/__friends:{"action": "challenge", "uid": "UID", "peer": "2602"}',
                        "at on:okBtn:tap:cancelBtn"],
        "hongbaoBtn": ["tap:580,269"],
    }, "skip": {
        "fightAgree": {"types": "the reply is its success unchanged ({\"status\": 200}, nothing to mistype) and the "
                                "server has started the friendly battle: the run ends inside it"},
    }},
    "user-info": {"module": "CModuleUserInfo", "close": "tap:closeBtn", "rows": [
        ("enter", "main.userAccountHandler.getUserInfo"),
        ("enter", "main.friendHandler.checkIsFriend"),
    ]},
    # A failed claim changes nothing and says nothing (by design: silent).
    # The reader or the writer over the list closes first, then the list.
    "mail": {"module": "CModuleMail", "close": ["tap:closeBtn", "tap:closeBtn"], "silent": ["awardBtn"], "rows": [
        ("enter", "main.mailHandler.getAllMail"),
        ("awardBtn", "main.mailHandler.getAwards"),
        ("deleteBtn", "main.mailHandler.deleteMails"),
        ("writeBtn", "main.mailHandler.writeMail"),
        ("feedbackBtn", "main.mailHandler.feedback"),
    ], "taps": {
        # The second letter carries an award; the writer's friend picker lists the friends.
        "awardBtn": ["tap:500,256", "at +1000:tap:awardBtn"],
        "deleteBtn": ["at on:selectAllBtn:tap:selectAllBtn", "at +500:tap:385,596", "at +1000:tap:confirmBtn"],
        "writeBtn": ["at on:writeMailBtn:tap:writeMailBtn", "at +1000:tap:searchFriendBtn", "at +2000:tap:665,141",
                     "at +1000:tap:mailContentTxt", "at +200:type:明天见", "at +300:tap:sendBtn"],
        "feedbackBtn": ["at on:shensuBtn:tap:shensuBtn", "at +1000:tap:mailContentTxt", "at +200:type:卡住了", "at +300:tap:sendBtn"],
    }},
    # A refused message is told in the window's tip, for three seconds.
    "chat": {"module": "CModuleChat", "close": "tap:closeBtn", "tellsBriefly": True, "rows": [
        ("sendBtn", "main.chatHandler.sendMsg"),
    ], "taps": {
        "sendBtn": ["at on:inputField:tap:inputField", "at +100:type:你好", "at +100:tap:sendBtn"],
    }},
    "tasks": {"module": "CModuleTask", "close": "tap:closeBtn", "rows": [
        ("enter", "main.dailyHandler.requireTasks"),
        ("enter", "main.dailyHandler.getTasks"),
        ("enter", "main.dailyHandler.publishFirstTask"),
        ("enter", "main.dailyHandler.publishQISHITask"),
        ("resetBtn", "main.dailyHandler.resetTask"),
    ], "taps": {
        "resetBtn": ["at on:taskItem0:tap:resetBtn", "at +800:tap:confirmBtn"],
    }},
    "activity-tasks": {"module": "CModuleActiveTask", "close": "tap:940,20", "rows": [
        ("enter", "main.activeTaskHandler.initTasks"),
        ("enter", "main.activeTaskHandler.getTasks"),
        ("boxBtn", "main.activeTaskHandler.getAward"),
        ("energyBtn", "main.activeTaskHandler.getFreeEnergy"),
    ], "taps": {
        # 55 points: the box of 50 can be opened; the noon window is open.
        "boxBtn": ["at on:CActiveTaskMain:tap:850,68"],
        "energyBtn": ["at on:CActiveTaskMain:tap:getBtn"],
    }},
    # Opening a notice marks it read whatever the reply holds (by design: silent). A notice's panel closes
    # first, then the board. The activity tab is the one shown on entry: its request is swept with the entry.
    "board": {"module": "CModuleBoard", "close": ["tap:closeButton", "tap:closeButton"], "silent": ["notice"],
              "rows": [
        ("enter", "main.mediaHandler.getSystemAnnounceInfo"),
        ("activityTab", "main.mediaHandler.getActivityMediaInfo"),
        ("notice", "main.mediaHandler.updateUserSysAnnounceInfo"),
        ("checkinTab", "main.checkinHandler.getUserCheckinState"),
        ("missionTab", "main.battleHandler.getMissionBattleTimes"),
        ("missionTab", "main.xdataHandler.getUserInviteTimes"),
    ], "taps": {
        "notice": ["at on:announceBtn:tap:announceBtn", "at +1500:tap:350,165"],
        "checkinTab": ["at on:checkinBtn:tap:checkinBtn"],
        "missionTab": ["at on:missionBtn:tap:missionBtn"],
    }},
    # The check-in map opens by itself; a failed state request shows nothing and is asked again after the
    # next reconnection (by design: silent).
    # Its check-in, today's not yet taken, tells of a failure: the home opens the map by itself for such a
    # player ("actionOpen"). A tap closes the map; the home's check-in chain may then show the day's tasks,
    # which a tap closes too.
    "checkin": {"module": "CModuleCheckin", "close": ["tap:480,320", "tap:480,320"], "silent": ["enter"], "rows": [
        ("enter", "main.checkinHandler.getUserCheckinState"),
        ("enter", "main.mediaHandler.hasUserNewActivity"),
        ("checkinBtn", "main.checkinHandler.checkin"),
    ], "setup": {"checkinBtn": [("/__checkin", {"uid": "UID", "date": "TODAY", "last": ""})]},
        "actionOpen": ["READY", "at on:checkinBtn:move:0,0"], "taps": {
        "checkinBtn": ["at on:checkinBtn:tap:checkinBtn"],
    }},
    # A failed claim leaves the row claimable and says nothing (by design: silent).
    "achievements": {"module": "CModuleAchViewerStarling", "close": "tap:closeButton", "silent": ["rewardBtn"],
                     "rows": [
        ("enter", "main.userAchievementHandler.getUserAchievementInfo2"),
        ("enter", "main.userAchievementHandler.getUserAchProgressInfo"),
        ("rewardBtn", "main.userAchievementHandler.getAchReward"),
    ], "taps": {
        # The third level achievement is reached and not claimed.
        "rewardBtn": ["at on:rewardBtn:tap:rewardBtn"],
    }},
    "events": {"module": "CModuleSpecialEvent", "close": "tap:closeBtn", "rows": [
        ("enter", "main.specialEventHandler.getEventList"),
        ("event", "main.specialEventHandler.getEvtFightInfo"),
        ("fightBtn", "main.specialEventHandler.fight"),
        ("helpBtn", "main.specialEventHandler.helpFight"),
        ("cdBtn", "main.specialEventHandler.killCoolDown"),
        ("dramaBtn", "main.specialEventHandler.playDrama"),
        ("afterFight", "main.specialEventHandler.trigerEvent"),
    ], "taps": {
        # The first event's fight information is asked as the screen stands (a swipe to the next asks
        # the same).
        "event": ["move:0,0"],
        "fightBtn": ["at on:joinBtn:tap:joinBtn"],
        # A cool-down running: its reset asks, then pays.
        "cdBtn": ["at on:resetBtn:tap:resetBtn", "at on:confirmBtn:tap:confirmBtn"],
    }, "setup": {"cdBtn": [("/__events", {"uid": "UID", "coolDownEnd": "SOON"})]}, "skip": {
        "fightBtn": {"types": "the reply is its success unchanged ({\"errcode\": 0}, nothing to mistype) and the "
                              "server has armed the event battle: the run ends inside it"},
    }},
    "event-cards": {"module": "CModuleEventCardSelect", "close": "tap:closeBtn", "rows": [
        ("enter", "main.cardHandler.getAllCards"),
    ]},
    # Its recharge and VIP pages close back to the packages first.
    "shop": {"module": "CModuleShop", "close": ["tap:closeBtn", "tap:closeBtn"], "rows": [
        ("enter", "main.shopHandler.getCardPackages"),
        ("rechargeTab", "main.shopHandler.getRechargePackage"),
        ("vipTab", "main.shopHandler.getVipPackage"),
        ("buyBtn", "main.shopHandler.openCardPackage"),
        ("giftTab", "main.dhmHandler.getSBM"),
        ("codeBtn", "main.dhmHandler.useDHM"),
    ], "taps": {
        "rechargeTab": ["tap:rechargBtn"],
        "vipTab": ["tap:vipbtn"],
        "buyBtn": ["tap:611,355"],
    }},
    # The energy module keeps the clock only: the purchase box opens from the home's energy bar.
    "energy": {"module": "CModuleEnergy", "close": "tap:closeBtn", "rows": [
        ("buyBtn", "main.energyHandler.rechargeEnergy3"),
    ], "taps": {
        "buyBtn": ["tap:addEnergyBtn", "at +1000:tap:buyBtn"],
    }},
    # A failed daily claim tells nothing by design (its button stays, to try again).
    "vip": {"module": "CModuleVip", "close": "tap:closeBtn",
            "silent": ["cardA", "cardB", "cardS", "hamburg", "diamond", "energy"], "rows": [
        ("enter", "main.vipHandler.queryUserVipInfo"),
        ("cardA", "main.vipHandler.getVipCardA"),
        ("cardB", "main.vipHandler.getVipCardB"),
        ("cardS", "main.vipHandler.getVipCardS"),
        ("hamburg", "main.vipHandler.getVipCardHamburg"),
        ("diamond", "main.vipHandler.getVipDiamond"),
        ("energy", "main.vipHandler.getVipEnergy"),
    ], "taps": {
        "diamond": ["tap:815,288"],
    }},
    "decks": {"module": "CModuleCardGroup", "close": "tap:closeBtn", "rows": [
        ("enter", "main.cardHandler.getAllCards"),
        ("defaultBtn", "main.deckHandler.setDefaultDeck"),
    ], "taps": {
        # The second deck chosen from the switch's list, then made the default.
        "defaultBtn": ["tap:card_switch_btn", "at +1500:tap:480,290", "at +1000:tap:set_default_btn"],
    }},
    "deck-edit": {"module": "CModuleCardEdit", "close": "tap:closeBtn", "rows": [
        ("enter", "main.cardHandler.getAllCards"),
        ("enter", "main.deckHandler.getAllDecks"),
        ("saveBtn", "main.deckHandler.setDeck"),
    ], "taps": {
        "saveBtn": ["tap:save_btn"],
    }},
    "card-library": {"module": "CModuleCardLib", "close": "tap:closeBtn", "rows": [
        ("enter", "main.cardHandler.getAllCards"),
        ("enter", "main.deckHandler.getAllDecks"),
        ("sellBtn", "main.cardHandler.sellUserCards"),
        ("capacityBtn", "main.cardHandler.enhanceCardCapacity"),
    ], "taps": {
        "sellBtn": ["tap:sell_btn", "at +1000:tap:450,150", "at +500:tap:confirm", "at +500:tap:confirmBtn"],
        "capacityBtn": ["tap:enhance", "at +500:tap:confirmBtn"],
    }},
    "handbook": {"module": "CModuleHandbook", "close": "tap:closeBtn", "rows": [
        ("enter", "main.handbookHandler.getUserHandbook"),
    ]},
    # The workshop opens on a card of the card library (its first row's upgrade button) and asks nothing
    # on entry: it is swept through its upgrade (the library's one free card chosen, then upgraded). Its
    # close asks for the card list again (the card library's row).
    "workshop": {"module": "CModuleCardUpgraderStarling",
                 "open": ["at +500:enter:CModuleCardLib", "at on:upgrade_btn:move:0,0", "READY",
                          "at +1500:tap:740,152"],
                 "close": ["tap:closeButton", "tap:close_btn"], "rows": [
        ("upgradeBtn", "main.cardHandler.tryUpgradeCard"),
    ], "taps": {
        "upgradeBtn": ["tap:allButton", "tap:upgradeButton"],
    }},
    # The awakening, on the seeded player "awaken" (the tour's has no card to awaken): its library's third
    # row (a top-level card with an awakened form) opens the awakening screen, whose one spare card is
    # chosen before the awaken button. A success plays the awakening (a tap ends it) and its message,
    # whose confirm leaves for the library.
    "awaken": {"module": "CModuleCardUpgraderStarling", "device": "awaken",
               "open": ["at +500:enter:CModuleCardLib", "at on:awake_btn:move:0,0", "READY", "at +1500:tap:880,425"],
               "close": ["tap:480,320", "tap:msg", "tap:closeButton", "tap:close_btn"], "rows": [
        ("awakenBtn", "main.cardHandler.tryAwakenCard"),
    ], "taps": {
        "awakenBtn": ["at +1500:tap:620,150", "at +600:tap:awakenButton"],
    }},
    # A failed compose or renewal shows nothing by design (the offer stays as it was). On the seeded
    # player "fragments", who holds the fragments a compose needs.
    "fragments": {"module": "CModuleFragment", "close": "tap:closeBtn", "silent": ["combineBtn", "refreshBtn"],
                  "device": "fragments", "rows": [
        ("enter", "main.cardHandler.getUserFragmentAndCombineInfo"),
        ("combineBtn", "main.cardHandler.combineFragment"),
        ("refreshBtn", "main.cardHandler.refreshCombineInfo"),
    ], "taps": {
        "combineBtn": ["tap:240,250", "at +500:tap:composeBtn", "at +500:tap:confirmBtn"],
        "refreshBtn": ["tap:refreshBtn", "at +500:tap:confirmBtn"],
    }},
    # A failed decomposition shows nothing by design (the card stays chosen and listed).
    "decompose": {"module": "CModuleDecomposeStarling", "close": "tap:closeBtn", "silent": ["decomposeBtn"], "rows": [
        ("enter", "main.cardHandler.getAllCards"),
        ("enter", "main.cardHandler.getUserFragmentInfo"),
        ("decomposeBtn", "main.cardHandler.decompose"),
    ], "taps": {
        "decomposeBtn": ["tap:600,150", "at +500:tap:decomposeBtn", "at +500:tap:confirmBtn"],
    }},
    # On the seeded player "hero-fresh", whose hero has experience to spend. Its skill tree and photo
    # editor close before it. A failed reset shows nothing by design (nothing changes).
    "hero": {"module": "CModuleHeroCardEdit", "close": ["tap:close_btn", "tap:closeBtn", "tap:closeBtn"],
             "device": "hero-fresh", "silent": ["resetVipBtn"], "rows": [
        ("enter", "main.heroCardHandler.getHeroCard"),
        ("enter", "main.heroCardHandler.getCostExp"),
        ("enter", "main.vipHandler.getUserFreeResetHeroLeftTimes"),
        ("resetBtn", "main.heroCardHandler.resetHeroCard"),
        ("resetVipBtn", "main.heroCardHandler.resetHeroCardVIP"),
        ("starCutBtn", "main.heroCardHandler.subHeroCardMaxStar"),
        ("groupBtn", "main.heroCardHandler.updateHeroCardGroupId"),
        ("skillBtn", "main.heroCardHandler.updateHeroCardSkillData"),
        ("leadershipBtn", "main.heroCardHandler.upgradeHeroCardLeaderShip"),
        ("powerBtn", "main.heroCardHandler.upgradeHeroCardPower"),
        ("skillTreeNode", "main.heroCardHandler.upgradeHeroCardSkillTree"),
        ("photoBtn", "main.heroCardHandler.updateHeroCardPhoto"),
    ], "taps": {
        "resetVipBtn": ["tap:resetBtn", "at +800:tap:confirmBtn"],
        "starCutBtn": ["tap:upgradeLevelBtn", "at +1000:tap:confirmBtn"],
        "leadershipBtn": ["tap:upgradeLeaderBtn", "at +1000:tap:confirmBtn"],
        "powerBtn": ["tap:upgradePowerBtn", "at +1000:tap:confirmBtn"],
        "skillTreeNode": ["tap:upgradeBtn", "at on:close_btn:tap:72,172", "at +800:tap:confirm_btn"],
        "photoBtn": ["tap:editImageBtn", "at +1500:tap:right_btn", "at +500:tap:confirm_btn"],
    }},
    "hero-upgrade": {"module": "CModuleHeroCardUpgrade", "close": "tap:closeBtn", "rows": [
        ("enter", "main.heroCardHandler.getHeroCard"),
        ("enter", "main.heroCardHandler.getCostExp"),
        ("enter", "main.userAchievementHandler.getUserAchievementInfo2"),
    ]},
}

_ROAD = "the start-up road (login, connector entry, role, game init) has its own tests (tests/startup, RoadTest)"
_BATTLE = "sent inside a running battle; the battle's failure paths are played by battle logs (tests/battle)"
OUT_OF_SCOPE = {
    "connector.entryHandler.enter": _ROAD,
    "main.roleInitHandler.getInitState": _ROAD,
    "main.roleInitHandler.complete": _ROAD,
    "main.userAccountHandler.getRandomName": _ROAD,
    "main.userAccountHandler.getMyAccountAndEx": _ROAD,
    "main.deviceHandler.updateDeviceInfo": _ROAD,
    "main.deviceHandler.mapGetui": _ROAD,
    "main.breakFruitHandler.isEatable": _ROAD,
    "main.vipHandler.isUserVip": _ROAD,
    "main.guideHandler.getGuideInfo": _ROAD,
    "main.guideHandler.hasBoardNewEvent": _ROAD,
    "main.shopHandler.getMainMenuTip": _ROAD,
    "main.storyHandler.getDailyAward": _ROAD,
    "main.guideHandler.overGuide": "sent by the tutorials' steps, with no screen of its own (tests/data GuideService)",
    "main.guideHandler.getHeroList": "the starter hero choice of the tutorial only (tests/battle tutorial)",
    "main.guideHandler.chooseHero": "the starter hero choice of the tutorial only (tests/battle tutorial)",
    "main.cardHandler.updateCardStatsticInfo": "a background upload with no screen and no answer read",
    "main.battleHandler.createSingleDuel": _BATTLE,
    "main.towerHandler.hasAward": "the battle recovery check after a tower battle (tests/battle)",
    "battle.battleHandler.autoBattle": _BATTLE,
    "battle.battleHandler.chooseCardFight": _BATTLE,
    "battle.battleHandler.escapeDuel": _BATTLE,
    "battle.battleHandler.getDuel": _BATTLE,
    "battle.battleHandler.readyDuel": _BATTLE,
    "battle.battleHandler.readyRound": _BATTLE,
    "battle.battleHandler.reloadDuel": _BATTLE,
    "battle.battleHandler.sendChat": _BATTLE,
}

_JOINED = "a join's success carries nothing: the player waits in the queue for the opponent's push"
_ACCOUNT = "a success that carries nothing: the balances it changes come with the server's account update"
_LEFT = "a leave's success carries nothing: the player is out of the queue"
_CHALLENGED = ("a challenge's success carries nothing but errcode 0: the battle it opens asks for its duel, and "
               "a battle without one is abandoned (tests/battle)")
EMPTY_SUCCESS = {
    "main.mediaHandler.updateUserSysAnnounceInfo": "a notice's read mark: its reply is not read, any answer counts",
    "main.chatHandler.sendMsg": "a chat message's success carries nothing: the message comes back as a push",
    "hall.hallHandler.joinFreeBattle": _JOINED,
    "hall.hallHandler.joinLadderBattle": _JOINED,
    "hall.hallHandler.joinArenaBattle": _JOINED,
    "hall.hallHandler.leaveFreeBattle": _LEFT,
    "hall.hallHandler.leaveLadderBattle": _LEFT,
    "hall.hallHandler.leaveArenaBattle": _LEFT,
    "main.energyHandler.rechargeEnergy3": _ACCOUNT,
    "main.userAccountHandler.updateAccountEx": "the signature's reply is not read: the profile shows the text typed",
    "main.cardHandler.tryAwakenCard": "the awakening's success carries nothing: the cards are asked again on leaving",
    "main.storyHandler.challenge": _CHALLENGED,
    "main.storyHandler.firstLoadOver": "a first visit's notice carries nothing but errcode 0: the chooser opens",
    "main.storyHandler.challengeGuide": _CHALLENGED,
    "main.towerHandler.challengeLevel": _CHALLENGED,
    "main.towerHandler.resetOneTowerByDaimand": "a reset's success carries nothing but errcode 0",
    "main.towerHandler.completeTowerCardAward": "the award's end is told on leaving the draw; no reply is read",
    "main.bossHandler.bossCDReset": "a cool-down reset's success carries nothing: a refusal carries its msg",
}


_BARE = "its success is {\"errcode\": 0} alone"
_BARE_STATUS = "its success is {\"status\": 200} alone"
_STATUS = "its success is the status alone, which the mistyped reply keeps"
BARE_SUCCESS = {
    "main.mailHandler.writeMail": _BARE,
    "main.mailHandler.feedback": _BARE,
    "main.friendHandler.agreeAddFriend": _BARE,
    "main.activeTaskHandler.getFreeEnergy": _BARE,
    "main.specialEventHandler.fight": _BARE,
    "main.specialEventHandler.killCoolDown": _BARE,
    "main.friendHandler.requestBeFriend": _BARE_STATUS,
    "main.friendHandler.refuseAddFriend": _BARE_STATUS,
    "main.friendHandler.requestFight": _BARE_STATUS,
    "main.friendHandler.cancelaRequestFight": _BARE_STATUS,
    "main.friendHandler.agreeReuqestFight": _BARE_STATUS,
    "main.friendHandler.refuseaRequestFight": _BARE_STATUS,
    "main.userAccountHandler.updateUserNickname": _STATUS,
    "main.deckHandler.setDefaultDeck": _STATUS,
    "main.deckHandler.setDeck": "its success is the status \"ok\"; the decks it carries are read when they can be, "
                                "else those held are kept",
    "main.vipHandler.getVipDiamond": _STATUS,
    "main.vipHandler.getVipEnergy": _STATUS,
    "main.vipHandler.getVipCardHamburg": _STATUS,
    "main.cardHandler.decompose": _STATUS,
    "main.cardHandler.sellUserCards": _STATUS,
    "main.heroCardHandler.resetHeroCardVIP": _STATUS,
    "main.heroCardHandler.upgradeHeroCardPower": _STATUS,
    "main.heroCardHandler.upgradeHeroCardLeaderShip": _STATUS,
    "main.heroCardHandler.upgradeHeroCardSkillTree": _STATUS,
    "main.heroCardHandler.updateHeroCardPhoto": _STATUS,
}


def screen_routes(screen):
    """The routes of a screen's rows, each once, in the table's order."""
    seen = []
    for _, route in SCREENS[screen]["rows"]:
        if route not in seen:
            seen.append(route)
    return seen


# The fuzz targets that answer the client's routes with fuzzed bodies (fuzz/): target -> the routes it
# answers, as its runs over the seeds asked them (KESTROVE_FUZZ_ROUTES, fuzz/ReplyFuzz.h): the module's
# entry and, for the screens of fuzz/ReplyScreens.h, the actions it taps.
FUZZ = {
    "fuzz_reply_achievements": [
        "main.userAchievementHandler.getAchReward",
        "main.userAchievementHandler.getUserAchProgressInfo",
        "main.userAchievementHandler.getUserAchievementInfo2",
    ],
    "fuzz_reply_activity_tasks": [
        "main.activeTaskHandler.getAward",
        "main.activeTaskHandler.getFreeEnergy",
        "main.activeTaskHandler.getTasks",
        "main.activeTaskHandler.initTasks",
    ],
    "fuzz_reply_arena": [
        "hall.hallHandler.joinArenaBattle",
        "hall.hallHandler.leaveArenaBattle",
        "main.arenaHandler.abort",
        "main.arenaHandler.acceptUserScoreReward",
        "main.arenaHandler.buyElite",
        "main.arenaHandler.buyMortal",
        "main.arenaHandler.getSeasonRewards",
        "main.arenaHandler.queryCardList",
        "main.arenaHandler.queryCardListElite",
        "main.arenaHandler.queryUserState",
    ],
    "fuzz_reply_arena_card_group": ["main.arenaHandler.getUserArenaDeck", "main.arenaHandler.redraw"],
    "fuzz_reply_arena_deck": [
        "main.arenaHandler.queryCardList",
        "main.arenaHandler.queryCardListElite",
        "main.arenaHandler.queryUserStateEx",
        "main.arenaHandler.redraw",
        "main.arenaHandler.setUserArenaDeck",
    ],
    "fuzz_reply_arena_draw": [
        "main.arenaHandler.draw",
        "main.arenaHandler.queryCardList",
        "main.arenaHandler.queryUserStateEx",
    ],
    "fuzz_reply_arena_draw_elite": ["main.arenaHandler.queryCardListElite"],
    "fuzz_reply_arena_reward": ["main.arenaHandler.queryReward"],
    "fuzz_reply_battle_recovery": ["battle.battleHandler.getDuel", "main.towerHandler.hasAward"],
    "fuzz_battle": [
        "battle.battleHandler.autoBattle",
        "battle.battleHandler.chooseCardFight",
        "battle.battleHandler.escapeDuel",
        "battle.battleHandler.getDuel",
        "battle.battleHandler.readyDuel",
        "battle.battleHandler.readyRound",
        "battle.battleHandler.reloadDuel",
        "battle.battleHandler.sendChat",
        "main.battleHandler.createSingleDuel",
    ],
    "fuzz_reply_board": [
        "main.battleHandler.getMissionBattleTimes",
        "main.checkinHandler.getUserCheckinState",
        "main.guideHandler.overGuide",
        "main.mediaHandler.getActivityMediaInfo",
        "main.mediaHandler.getSystemAnnounceInfo",
        "main.mediaHandler.updateUserSysAnnounceInfo",
        "main.xdataHandler.getUserInviteTimes",
    ],
    "fuzz_reply_card_library": [
        "main.cardHandler.enhanceCardCapacity",
        "main.cardHandler.getAllCards",
        "main.cardHandler.sellUserCards",
        "main.cardHandler.tryAwakenCard",
        "main.cardHandler.tryUpgradeCard",
        "main.deckHandler.getAllDecks",
    ],
    "fuzz_reply_chat": ["main.chatHandler.queryOldMsg", "main.chatHandler.sendMsg"],
    "fuzz_reply_checkin": [
        "main.checkinHandler.checkin",
        "main.checkinHandler.getUserCheckinState",
        "main.dailyHandler.requireTasks",
        "main.mediaHandler.hasUserNewActivity",
    ],
    "fuzz_reply_choose_hero": ["main.guideHandler.chooseHero", "main.guideHandler.getHeroList"],
    "fuzz_reply_comment": ["main.shareHandler.queryCommentReward"],
    "fuzz_reply_deck_edit": [
        "main.cardHandler.getAllCards",
        "main.deckHandler.getAllDecks",
        "main.deckHandler.setDeck",
    ],
    "fuzz_reply_decks": [
        "main.cardHandler.getAllCards",
        "main.deckHandler.getAllDecks",
        "main.deckHandler.setDefaultDeck",
    ],
    "fuzz_reply_decompose": [
        "main.cardHandler.decompose",
        "main.cardHandler.getAllCards",
        "main.cardHandler.getUserFragmentInfo",
    ],
    "fuzz_reply_dig": [
        "main.digHandler.acceptDig",
        "main.digHandler.doDig",
        "main.digHandler.getDigInfo",
        "main.digHandler.speedup",
        "main.guideHandler.overGuide",
    ],
    "fuzz_reply_energy": ["main.energyHandler.rechargeEnergy3"],
    "fuzz_reply_event_cards": ["main.cardHandler.getAllCards"],
    "fuzz_reply_fragments": [
        "main.cardHandler.combineFragment",
        "main.cardHandler.getUserFragmentAndCombineInfo",
        "main.cardHandler.refreshCombineInfo",
    ],
    "fuzz_reply_friends": [
        "main.friendHandler.agreeAddFriend",
        "main.friendHandler.agreeReuqestFight",
        "main.friendHandler.cancelaRequestFight",
        "main.friendHandler.checkIsFriend",
        "main.friendHandler.deleteFriend",
        "main.friendHandler.getFriends2",
        "main.friendHandler.getRecommendFriend",
        "main.friendHandler.getRequestList",
        "main.friendHandler.getStrongerListByKeyWord",
        "main.friendHandler.refuseAddFriend",
        "main.friendHandler.refuseaRequestFight",
        "main.friendHandler.requestBeFriend",
        "main.friendHandler.requestFight",
        "main.friendHandler.requestRankAndScore",
        "main.hongbaoHandler.sendHongbao",
        "main.userAccountHandler.getUserInfo",
    ],
    "fuzz_http_replies": ["connector.entryHandler.enter"],
    "fuzz_reply_game_init": [
        "battle.battleHandler.getDuel",
        "main.activeTaskHandler.checkAward",
        "main.activeTaskHandler.initTasks",
        "main.cardHandler.getAllCards",
        "main.cardHandler.updateCardStatsticInfo",
        "main.chatHandler.queryOldMsg",
        "main.checkinHandler.getUserCheckinState",
        "main.dailyHandler.getTasks",
        "main.dailyHandler.requireTasks",
        "main.deckHandler.getAllDecks",
        "main.deviceHandler.mapGetui",
        "main.digHandler.getDigInfo",
        "main.friendHandler.checkHaveUnhandleRequest",
        "main.guideHandler.getGuideInfo",
        "main.guideHandler.hasBoardNewEvent",
        "main.guideHandler.hasMenuNewEvent",
        "main.guideHandler.overGuide",
        "main.mailHandler.checkAward",
        "main.mailHandler.checkMail",
        "main.mediaHandler.hasUserNewActivity",
        "main.shopHandler.getMainMenuTip",
        "main.shopHandler.isFirstCharge",
        "main.specialEventHandler.getEventList",
        "main.specialEventHandler.trigerEvent",
        "main.storyHandler.getDailyAward",
        "main.storyHandler.getProgress",
        "main.towerHandler.checkReset2",
        "main.towerHandler.hasAward",
        "main.userAccountHandler.getMyAccountAndEx",
        "main.userAccountHandler.isNewPlayer",
        "main.vipHandler.isUserVip",
    ],
    "fuzz_reply_hall_free": [
        "hall.hallHandler.joinFreeBattle",
        "hall.hallHandler.leaveFreeBattle",
        "main.battleHandler.getFreeBattleTimes",
    ],
    "fuzz_reply_hall_ladder": [
        "hall.hallHandler.joinLadderBattle",
        "hall.hallHandler.leaveLadderBattle",
        "main.ladderHandler.acceptUserScoreReward",
        "main.ladderHandler.getDenyGroup",
        "main.ladderHandler.getMyScore",
        "main.ladderHandler.getSeasonRewards",
        "main.ladderHandler.getTopPlayers",
        "main.ladderHandler.getUserScoreReward",
    ],
    "fuzz_reply_handbook": ["main.handbookHandler.getUserHandbook"],
    "fuzz_reply_hero": [
        "main.guideHandler.overGuide",
        "main.heroCardHandler.getCostExp",
        "main.heroCardHandler.getHeroCard",
        "main.heroCardHandler.resetHeroCard",
        "main.heroCardHandler.resetHeroCardVIP",
        "main.heroCardHandler.subHeroCardMaxStar",
        "main.heroCardHandler.updateHeroCardGroupId",
        "main.heroCardHandler.updateHeroCardPhoto",
        "main.heroCardHandler.updateHeroCardSkillData",
        "main.heroCardHandler.upgradeHeroCardLeaderShip",
        "main.heroCardHandler.upgradeHeroCardPower",
        "main.heroCardHandler.upgradeHeroCardSkillTree",
        "main.userAchievementHandler.getUserAchievementInfo2",
        "main.vipHandler.getUserFreeResetHeroLeftTimes",
    ],
    "fuzz_reply_hero_upgrade": [
        "main.heroCardHandler.getCostExp",
        "main.userAchievementHandler.getUserAchievementInfo2",
    ],
    "fuzz_reply_home": [
        "main.activeTaskHandler.checkAward",
        "main.bossHandler.getBossProgress",
        "main.bossHandler.getDramaPlayed",
        "main.bossHandler.isBossAlive",
        "main.bossHandler.setDramaPlayed",
        "main.cardHandler.getAllCards",
        "main.digHandler.getDigInfo",
        "main.energyHandler.checkFirstBuy",
        "main.friendHandler.checkHaveUnhandleRequest",
        "main.guideHandler.hasMenuNewEvent",
        "main.guideHandler.overGuide",
        "main.mailHandler.checkAward",
        "main.mailHandler.checkMail",
        "main.shopHandler.isFirstCharge",
        "main.specialEventHandler.getEventList",
        "main.specialEventHandler.trigerEvent",
        "main.storyHandler.getProgress",
        "main.userAccountHandler.isNewPlayer",
    ],
    "fuzz_reply_ladder_rank": ["main.ladderHandler.getMyNeighbours", "main.ladderHandler.getTopPlayers"],
    "fuzz_reply_mail": [
        "main.friendHandler.getFriends2",
        "main.mailHandler.deleteMails",
        "main.mailHandler.feedback",
        "main.mailHandler.getAllMail",
        "main.mailHandler.getAwards",
        "main.mailHandler.writeMail",
    ],
    "fuzz_reply_menu": [
        "main.bindHandler.bindQQ",
        "main.bindHandler.bindWeibo",
        "main.bindHandler.getBindInfo",
        "main.dhmHandler.getSBM",
        "main.dhmHandler.useDHM",
    ],
    "fuzz_reply_player_card": ["main.friendHandler.checkIsFriend", "main.userAccountHandler.getUserInfo"],
    "fuzz_reply_profile": [
        "main.friendHandler.requestRankAndScore",
        "main.handbookHandler.getUserHandbook",
        "main.userAccountHandler.getUserInfo",
        "main.userAccountHandler.getUserTitles",
        "main.userAccountHandler.updateAccountEx",
        "main.userAccountHandler.updateUserHeadPic",
        "main.userAccountHandler.updateUserNickname",
        "main.userAccountHandler.updateUserTitle",
    ],
    "fuzz_reply_role_init": [
        "main.activeTaskHandler.initTasks",
        "main.dailyHandler.getTasks",
        "main.deckHandler.getAllDecks",
        "main.guideHandler.getGuideInfo",
        "main.guideHandler.hasBoardNewEvent",
        "main.roleInitHandler.complete",
        "main.roleInitHandler.getInitState",
        "main.shopHandler.getMainMenuTip",
        "main.storyHandler.getDailyAward",
        "main.userAccountHandler.getMyAccountAndEx",
        "main.userAccountHandler.getRandomName",
        "main.vipHandler.isUserVip",
    ],
    "fuzz_reply_share": [
        "main.shareHandler.checkWeiboExpiration",
        "main.shareHandler.queryWeiboWXReward",
        "main.shareHandler.updateWeiboToken",
    ],
    "fuzz_reply_shop": [
        "main.shopHandler.getCardPackages",
        "main.shopHandler.getRechargePackage",
        "main.shopHandler.getVipPackage",
        "main.shopHandler.openCardPackage",
    ],
    "fuzz_reply_special_events": [
        "battle.battleHandler.getDuel",
        "main.cardHandler.getAllCards",
        "main.specialEventHandler.fight",
        "main.specialEventHandler.getEventList",
        "main.specialEventHandler.getEvtFightInfo",
        "main.specialEventHandler.helpFight",
        "main.specialEventHandler.killCoolDown",
        "main.specialEventHandler.playDrama",
    ],
    "fuzz_reply_startup": [
        "main.activeTaskHandler.initTasks",
        "main.breakFruitHandler.isEatable",
        "main.dailyHandler.getTasks",
        "main.deckHandler.getAllDecks",
        "main.deviceHandler.mapGetui",
        "main.deviceHandler.updateDeviceInfo",
        "main.guideHandler.getGuideInfo",
        "main.guideHandler.hasBoardNewEvent",
        "main.roleInitHandler.getInitState",
        "main.shopHandler.getMainMenuTip",
        "main.storyHandler.getDailyAward",
        "main.userAccountHandler.getMyAccountAndEx",
        "main.userAccountHandler.getRandomName",
        "main.vipHandler.isUserVip",
    ],
    "fuzz_reply_store": ["main.vipHandler.getVipDiamond", "main.vipHandler.queryUserVipInfo"],
    "fuzz_reply_tasks": [
        "main.dailyHandler.getTasks",
        "main.dailyHandler.publishFirstTask",
        "main.dailyHandler.publishQISHITask",
        "main.dailyHandler.requireTasks",
        "main.dailyHandler.resetTask",
    ],
    "fuzz_reply_tower": [
        "battle.battleHandler.getDuel",
        "main.towerHandler.challengeLevel",
        "main.towerHandler.getTowerProgress",
        "main.towerHandler.resetOneTowerByDaimand",
        "main.towerHandler.towerResetCost",
    ],
    "fuzz_reply_tower_award": [
        "main.towerHandler.completeTowerCardAward",
        "main.towerHandler.getAward2",
        "main.towerHandler.getAwardGetted",
    ],
    "fuzz_reply_tower_reset": ["main.towerHandler.checkReset2"],
    "fuzz_reply_vip": [
        "main.shopHandler.getCardPackages",
        "main.vipHandler.getVipCardA",
        "main.vipHandler.getVipCardB",
        "main.vipHandler.getVipCardHamburg",
        "main.vipHandler.getVipCardS",
        "main.vipHandler.getVipDiamond",
        "main.vipHandler.getVipEnergy",
        "main.vipHandler.queryUserVipInfo",
    ],
    "fuzz_reply_world_boss": [
        "main.bossHandler.bossCDReset",
        "main.bossHandler.bossCDResetRequest",
        "main.bossHandler.bossFight",
        "main.bossHandler.getBossProgress",
        "main.bossHandler.getMyRank",
    ],
    "fuzz_reply_world_map": [
        "battle.battleHandler.getDuel",
        "main.guideHandler.overGuide",
        "main.storyHandler.challenge",
        "main.storyHandler.challengeGuide",
        "main.storyHandler.firstLoadOver",
        "main.storyHandler.getProgress",
    ],
    "fuzz_table_rows": [
        "main.activeTaskHandler.checkAward",
        "main.cardHandler.getAllCards",
        "main.deckHandler.getAllDecks",
        "main.digHandler.getDigInfo",
        "main.friendHandler.checkHaveUnhandleRequest",
        "main.guideHandler.hasMenuNewEvent",
        "main.guideHandler.overGuide",
        "main.mailHandler.checkAward",
        "main.mailHandler.checkMail",
        "main.shopHandler.getCardPackages",
        "main.shopHandler.isFirstCharge",
        "main.specialEventHandler.getEventList",
        "main.specialEventHandler.trigerEvent",
        "main.storyHandler.getProgress",
        "main.userAccountHandler.isNewPlayer",
    ],
}

# The routes the client sends that no fuzz target answers yet: route -> why. A target that comes to
# answer one takes it off (the table's test fails on a route listed here that FUZZ covers).
# Every route the client sends has a target today.
FUZZ_OPEN = {}

# The HTTP paths whose replies the client reads, and the fuzz target that answers each with fuzzed bodies
# (as its runs asked them, "http:PATH" lines of KESTROVE_FUZZ_ROUTES): target -> paths.
FUZZ_HTTP = {
    "fuzz_http_replies": ["/mobile/version/check", "/auth/getTokenByMobile", "/gate/queryEntry", "/iap/buyIAP",
                          "/web/weiboproxy.php"],
    "fuzz_reply_share": ["/web/weiboproxy.php"],
}
# The HTTP paths the client names that no target asks, with why.
FUZZ_HTTP_OPEN = {
    "/auth/getTokenByQQ": "sent after a web view's authorisation; its reply goes to the one token reader that "
                          "fuzz_http_replies reaches through /auth/getTokenByMobile",
    "/auth/getTokenByWeiboCode": "sent after a web view's authorisation; its reply goes to the one token reader "
                                 "that fuzz_http_replies reaches through /auth/getTokenByMobile",
    "/clientError": "the error report's reply is not read (it is sent without a callback)",
}


def fuzzed_routes():
    """route -> the fuzz targets that answer it, from FUZZ."""
    found = {}
    for target, routes in FUZZ.items():
        for route in routes:
            found.setdefault(route, []).append(target)
    return found
