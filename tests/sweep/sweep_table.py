"""The requests of every screen the client enters from home, for the failure sweep (scripts/sweep.sh).

SCREENS: screen -> {"module": the module entered from home (None: the screen has no entry of its own from
home and is swept through the screen that opens it), "close": the step that leaves it, "silent": true when
its failures tell the player nothing by design, "dropOnce": true when its session is dropped once in all
under the drop fault (not once per route), "rows": [(action, route)]}: the requests it sends on entry ("enter") and on its main actions (the button's name),
"open": [run steps] the way in when it is no module entered from home (a lobby of the hall; "READY" where
the faults begin, when the way passes a screen that asks the same routes), "close" a
step or a list of them, "taps": {action: [run steps]} the taps that send an action's request once the screen stands (the sweep
runs such a screen again as "SCREEN+actions", the fault on the tapped actions' routes only).
OUT_OF_SCOPE: route -> why the sweep leaves it out (pushes are never listed: the sweep sends requests only).
EMPTY_SUCCESS: route -> why its success reply carries nothing (a join answered {}): under the faults
"empty" and "types" (nothing to mistype) such a reply is a success, not a failure to tell.
Every request route the client's sources name is in a row or in OUT_OF_SCOPE (test_sweep_table.py).
"""

# The hall, from the home's fight button: its lobbies are entered from its mode buttons.
HALL = ["at +500:tap:287,397"]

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
    "profile": {"module": "CModulePlayerInfo", "close": "tap:close_button", "rows": [
        ("enter", "main.userAccountHandler.getUserInfo"),
        ("enter", "main.userAccountHandler.getUserTitles"),
        ("titleBtn", "main.userAccountHandler.updateUserTitle"),
        ("editHeadBtn", "main.handbookHandler.getUserHandbook"),
        ("headPic", "main.userAccountHandler.updateUserHeadPic"),
        ("editNameBtn", "main.userAccountHandler.updateUserNickname"),
        ("editSigBtn", "main.userAccountHandler.updateAccountEx"),
    ]},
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
    "worldmap": {"module": "CModuleWorldMap", "close": "tap:closeBtn", "rows": [
        ("enter", "main.storyHandler.getProgress"),
        ("level", "main.storyHandler.firstLoadOver"),
        ("challengeBtn", "main.storyHandler.challenge"),
        ("prelude", "main.storyHandler.challengeGuide"),
    ]},
    "dig": {"module": "CModuleDig", "close": "tap:closeButton", "rows": [
        ("enter", "main.digHandler.getDigInfo"),
        ("digBtn", "main.digHandler.doDig"),
        ("speedupBtn", "main.digHandler.speedup"),
        ("acceptBtn", "main.digHandler.acceptDig"),
    ]},
    "tower": {"module": "CModuleTower", "close": "tap:closeBtn", "rows": [
        ("enter", "main.towerHandler.getTowerProgress"),
        ("enter", "main.towerHandler.checkReset2"),
        ("resetBtn", "main.towerHandler.towerResetCost"),
        ("resetConfirm", "main.towerHandler.resetOneTowerByDaimand"),
        ("challengeBtn", "main.towerHandler.challengeLevel"),
    ]},
    # The award draw asks nothing on entry (what was drawn already only after a reconnection): it is
    # swept through its first draw. Leaving before every card is turned asks first.
    "tower-award": {"module": "CModuleGetCard", "close": ["tap:completeBtn", "tap:confirmBtn"], "rows": [
        ("reconnected", "main.towerHandler.getAwardGetted"),
        ("cardback", "main.towerHandler.getAward2"),
        ("completeBtn", "main.towerHandler.completeTowerCardAward"),
    ], "taps": {
        "cardback": ["at on:cardback1:tap:cardback1"],
    }},
    "boss": {"module": "CModuleBoss", "close": "tap:closeBtn", "rows": [
        ("enter", "main.bossHandler.getBossProgress"),
        ("enter", "main.bossHandler.getMyRank"),
        ("fightBtn", "main.bossHandler.bossFight"),
        ("cdBtn", "main.bossHandler.bossCDResetRequest"),
        ("cdConfirm", "main.bossHandler.bossCDReset"),
    ]},
    "hall-free": {"module": "CModuleHallFree", "open": HALL + ["at on:freeButton:tap:freeButton"],
                  "close": ["tap:cancelButton", "tap:closeButton", "tap:closeButton"], "rows": [
        ("enter", "main.battleHandler.getFreeBattleTimes"),
        ("startBtn", "hall.hallHandler.joinFreeBattle"),
        ("cancelBtn", "hall.hallHandler.leaveFreeBattle"),
    ], "taps": {
        "startBtn": ["at on:text@progressText:tap:startButton"],
    }},
    "hall-ladder": {"module": "CModuleHallLadder", "open": HALL + ["at on:ladderButton:tap:ladderButton"],
                    "close": ["tap:closeButton", "tap:closeButton"], "rows": [
        ("enter", "main.ladderHandler.getMyScore"),
        ("enter", "main.ladderHandler.getTopPlayers"),
        ("enter", "main.ladderHandler.getDenyGroup"),
        ("enter", "main.ladderHandler.getUserScoreReward"),
        ("rewardBtn", "main.ladderHandler.acceptUserScoreReward"),
        ("seasonBtn", "main.ladderHandler.getSeasonRewards"),
        ("startBtn", "hall.hallHandler.joinLadderBattle"),
        ("cancelBtn", "hall.hallHandler.leaveLadderBattle"),
    ]},
    "ladder-rank": {"module": "CModuleHallLadderRank",
                    "open": HALL + ["at on:ladderButton:tap:ladderButton", "at on:text@myScoreText:move:0,0",
                                    "READY", "at +500:tap:rankButton"],
                    "close": ["tap:closeBtn", "tap:closeButton", "tap:closeButton"], "rows": [
        ("enter", "main.ladderHandler.getTopPlayers"),
        ("enter", "main.ladderHandler.getMyNeighbours"),
    ]},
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
    ]},
    "arena-draw": {"module": "CModuleArenaDraw", "close": "tap:closeBtn", "rows": [
        ("enter", "main.arenaHandler.queryCardList"),
        ("enter", "main.arenaHandler.queryCardListElite"),
        ("card", "main.arenaHandler.draw"),
    ]},
    "arena-deck": {"module": "CModuleArenaCardEdit", "close": "tap:closeBtn", "rows": [
        ("enter", "main.arenaHandler.queryUserStateEx"),
        ("enter", "main.arenaHandler.getUserArenaDeck"),
        ("redrawBtn", "main.arenaHandler.redraw"),
        ("saveBtn", "main.arenaHandler.setUserArenaDeck"),
    ]},
    # The reward of a finished run of three wins asks for it when its package is opened.
    "arena-reward": {"module": "CModuleArenaReward",
                     "open": ['at +500:enter:CModuleArenaReward:{"info":{"type":0,"win":3}}'],
                     "close": "tap:closeBtn", "rows": [
        ("openBtn", "main.arenaHandler.queryReward"),
    ], "taps": {
        "openBtn": ["at on:openBtn:tap:openBtn"],
    }},
    # The friends module is registered under its own spelling.
    "friends": {"module": "CModulFriend", "close": "tap:closeBtn", "rows": [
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
    ]},
    "user-info": {"module": "CModuleUserInfo", "close": "tap:closeBtn", "rows": [
        ("enter", "main.userAccountHandler.getUserInfo"),
        ("enter", "main.friendHandler.checkIsFriend"),
    ]},
    "mail": {"module": "CModuleMail", "close": "tap:closeBtn", "rows": [
        ("enter", "main.mailHandler.getAllMail"),
        ("awardBtn", "main.mailHandler.getAwards"),
        ("deleteBtn", "main.mailHandler.deleteMails"),
        ("writeBtn", "main.mailHandler.writeMail"),
        ("feedbackBtn", "main.mailHandler.feedback"),
    ]},
    "chat": {"module": "CModuleChat", "close": "tap:closeBtn", "rows": [
        ("sendBtn", "main.chatHandler.sendMsg"),
    ]},
    "tasks": {"module": "CModuleTask", "close": "tap:closeBtn", "rows": [
        ("enter", "main.dailyHandler.requireTasks"),
        ("enter", "main.dailyHandler.getTasks"),
        ("enter", "main.dailyHandler.publishFirstTask"),
        ("enter", "main.dailyHandler.publishQISHITask"),
        ("resetBtn", "main.dailyHandler.resetTask"),
    ]},
    "activity-tasks": {"module": "CModuleActiveTask", "close": "tap:940,20", "rows": [
        ("enter", "main.activeTaskHandler.initTasks"),
        ("enter", "main.activeTaskHandler.getTasks"),
        ("boxBtn", "main.activeTaskHandler.getAward"),
        ("energyBtn", "main.activeTaskHandler.getFreeEnergy"),
    ]},
    "board": {"module": "CModuleBoard", "close": "tap:closeBtn", "rows": [
        ("enter", "main.mediaHandler.getSystemAnnounceInfo"),
        ("activityTab", "main.mediaHandler.getActivityMediaInfo"),
        ("notice", "main.mediaHandler.updateUserSysAnnounceInfo"),
        ("checkinTab", "main.checkinHandler.getUserCheckinState"),
        ("missionTab", "main.battleHandler.getMissionBattleTimes"),
        ("missionTab", "main.xdataHandler.getUserInviteTimes"),
    ]},
    # The check-in map opens by itself; a failed state request shows nothing and is asked again after the
    # next reconnection (by design: silent).
    "checkin": {"module": "CModuleCheckin", "close": "tap:closeBtn", "silent": True, "rows": [
        ("enter", "main.checkinHandler.getUserCheckinState"),
        ("enter", "main.mediaHandler.hasUserNewActivity"),
        ("checkinBtn", "main.checkinHandler.checkin"),
    ]},
    "achievements": {"module": "CModuleAchViewerStarling", "close": "tap:closeButton", "rows": [
        ("enter", "main.userAchievementHandler.getUserAchievementInfo2"),
        ("enter", "main.userAchievementHandler.getUserAchProgressInfo"),
        ("rewardBtn", "main.userAchievementHandler.getAchReward"),
    ]},
    "events": {"module": "CModuleSpecialEvent", "close": "tap:closeBtn", "rows": [
        ("enter", "main.specialEventHandler.getEventList"),
        ("event", "main.specialEventHandler.getEvtFightInfo"),
        ("fightBtn", "main.specialEventHandler.fight"),
        ("helpBtn", "main.specialEventHandler.helpFight"),
        ("cdBtn", "main.specialEventHandler.killCoolDown"),
        ("dramaBtn", "main.specialEventHandler.playDrama"),
        ("afterFight", "main.specialEventHandler.trigerEvent"),
    ]},
    "event-cards": {"module": "CModuleEventCardSelect", "close": "tap:closeBtn", "rows": [
        ("enter", "main.cardHandler.getAllCards"),
    ]},
    "shop": {"module": "CModuleShop", "close": "tap:closeBtn", "rows": [
        ("enter", "main.shopHandler.getCardPackages"),
        ("rechargeTab", "main.shopHandler.getRechargePackage"),
        ("vipTab", "main.shopHandler.getVipPackage"),
        ("buyBtn", "main.shopHandler.openCardPackage"),
        ("giftTab", "main.dhmHandler.getSBM"),
        ("codeBtn", "main.dhmHandler.useDHM"),
    ]},
    "energy": {"module": "CModuleEnergy", "close": "tap:closeBtn", "rows": [
        ("buyBtn", "main.energyHandler.rechargeEnergy3"),
    ]},
    "vip": {"module": "CModuleVip", "close": "tap:closeBtn", "rows": [
        ("enter", "main.vipHandler.queryUserVipInfo"),
        ("cardA", "main.vipHandler.getVipCardA"),
        ("cardB", "main.vipHandler.getVipCardB"),
        ("cardS", "main.vipHandler.getVipCardS"),
        ("hamburg", "main.vipHandler.getVipCardHamburg"),
        ("diamond", "main.vipHandler.getVipDiamond"),
        ("energy", "main.vipHandler.getVipEnergy"),
    ]},
    "decks": {"module": "CModuleCardGroup", "close": "tap:closeBtn", "rows": [
        ("enter", "main.cardHandler.getAllCards"),
        ("defaultBtn", "main.deckHandler.setDefaultDeck"),
    ]},
    "deck-edit": {"module": "CModuleCardEdit", "close": "tap:closeBtn", "rows": [
        ("enter", "main.cardHandler.getAllCards"),
        ("enter", "main.deckHandler.getAllDecks"),
        ("saveBtn", "main.deckHandler.setDeck"),
    ]},
    "card-library": {"module": "CModuleCardLib", "close": "tap:closeBtn", "rows": [
        ("enter", "main.cardHandler.getAllCards"),
        ("enter", "main.deckHandler.getAllDecks"),
        ("sellBtn", "main.cardHandler.sellUserCards"),
        ("capacityBtn", "main.cardHandler.enhanceCardCapacity"),
    ]},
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
        ("awakenBtn", "main.cardHandler.tryAwakenCard"),
    ], "taps": {
        "upgradeBtn": ["tap:allButton", "tap:upgradeButton"],
    }},
    "fragments": {"module": "CModuleFragment", "close": "tap:closeBtn", "rows": [
        ("enter", "main.cardHandler.getUserFragmentAndCombineInfo"),
        ("combineBtn", "main.cardHandler.combineFragment"),
        ("refreshBtn", "main.cardHandler.refreshCombineInfo"),
    ]},
    "decompose": {"module": "CModuleDecomposeStarling", "close": "tap:closeBtn", "rows": [
        ("enter", "main.cardHandler.getAllCards"),
        ("enter", "main.cardHandler.getUserFragmentInfo"),
        ("decomposeBtn", "main.cardHandler.decompose"),
    ]},
    "hero": {"module": "CModuleHeroCardEdit", "close": "tap:closeBtn", "rows": [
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
    ]},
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
_LEFT = "a leave's success carries nothing: the player is out of the queue"
EMPTY_SUCCESS = {
    "hall.hallHandler.joinFreeBattle": _JOINED,
    "hall.hallHandler.joinLadderBattle": _JOINED,
    "hall.hallHandler.joinArenaBattle": _JOINED,
    "hall.hallHandler.leaveFreeBattle": _LEFT,
    "hall.hallHandler.leaveLadderBattle": _LEFT,
    "hall.hallHandler.leaveArenaBattle": _LEFT,
}


def screen_routes(screen):
    """The routes of a screen's rows, each once, in the table's order."""
    seen = []
    for _, route in SCREENS[screen]["rows"]:
        if route not in seen:
            seen.append(route)
    return seen
