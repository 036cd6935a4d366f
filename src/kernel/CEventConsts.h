// Names of the events on the bus, of the shared modules and states, and the error codes the client
// knows. Several constants share one text and some are misspelt on purpose: the texts are what
// travels, so they stay exactly as they are.
#pragma once

// Gathers compile-time constants, with no state and no methods. The first two structs hold event
// texts, CModules holds the names of modules, data modules and states, and the last two hold
// numeric result codes. The texts are plain const char pointers, so == between two constants
// compares addresses; compare them through std::string instead. Where a constant and its text
// differ, code that writes the text by hand must follow the text, not the constant's spelling.
struct CEventConsts {
  static constexpr const char* KUserSignatureUpdate = "KUserSignatureUpdate";
  static constexpr const char* KUserRemoteCallSuccess = "KUserRemoteCallSuccess";
  // Carries the same text as KBattleNetCommandComplete, so on the bus the two are one event: a
  // listener added under either constant also hears what is dispatched under the other, and
  // removing the listeners of one removes those of both.
  static constexpr const char* KBattleMovieComplete = "KBattleNetCommandComplete";
  static constexpr const char* KBattleNetCommandComplete = "KBattleNetCommandComplete";
  static constexpr const char* KBattlePlayerStartChoose = "KBattlePlayerStartChoose";
  static constexpr const char* KBattleShowFlashLayer = "KBattleShowFlashLayer";
  static constexpr const char* KBattleHideFlashLayer = "KBattleHideFlashLayer";
  static constexpr const char* KBattlePopOppoCardLayer = "KBattlePopOppoCardLayer";
  static constexpr const char* KBattleCloseOppoCardLayer = "KBattleCloseOppoCardLayer";
  static constexpr const char* KBattleHideStarlingLayer = "KBattleHideStarlingLayer";
  static constexpr const char* KBattleSoliderNumChanged = "KBattleSoliderNumChanged";
  static constexpr const char* KBattleAllAnimEnd = "KBattleAllAnimEnd";
  static constexpr const char* KSellCardSelect = "KSellCardSelect";
  static constexpr const char* KUserCardItemSelect = "KUserCardItemSelect";
  static constexpr const char* KUserDeckItemSelect = "KUserDeckItemSelect";
  static constexpr const char* KUserScrollListSelect = "KUserScrollListSelect";
  static constexpr const char* KUserScrollListSelectMainViewRefresh = "KUserScrollListSelectMainViewRefresh";
  static constexpr const char* KCostExpUpdate = "KCostExpUpdate";
  static constexpr const char* KReconnectedToServer = "KReconnectedToServer";
  static constexpr const char* KConnectedToServer = "KConnectedToServer";
  static constexpr const char* KActivate = "KActivate";
  static constexpr const char* KDeactivate = "KDeactivate";
  // The one dotted, package-style text in this struct; the constant's name does not occur in it in
  // the same case.
  static constexpr const char* PANEL_CLOSE = "vux.game.common.event.panel_close";
  // The text is in mixed case while the constant is in capitals. The same holds for the TRANS
  // constants below, but not for KEVENT_IAP_DETAIL_FAIL, whose text equals its name.
  static constexpr const char* KEVENT_IAP_REQUESTPRODUCT_COMPLETE = "KEvent_IAP_RequestProduct_Complete";
  static constexpr const char* KEVENT_IAP_DETAIL_FAIL = "KEVENT_IAP_DETAIL_FAIL";
  static constexpr const char* KEVENT_IAP_TRANS_SUCC = "KEvent_IAP_Trans_Succ";
  static constexpr const char* KEVENT_IAP_TRANS_FAIL = "KEvent_IAP_Trans_Fail";
  // The text has an extra Finish that the constant lacks, so it cannot be derived from the SUCC
  // and FAIL pattern above.
  static constexpr const char* KEVENT_IAP_TRANS_CANCEL = "KEvent_IAP_Trans_Finish_Cancel";
  // The text starts with KTUTORIAL, without the EVENT part of the constant. The next constant
  // follows the same pattern.
  static constexpr const char* KEVENT_TUTORIAL_FIGHT_GUIDE_3_END = "KTUTORIAL_FIGHT_GUIDE_3_END";
  // A separate event from the one above: the texts differ only in END against TRUEEND, and a
  // listener for one does not hear the other.
  static constexpr const char* KEVENT_TUTORIAL_FIGHT_GUIDE_3_TRUEEND = "KTUTORIAL_FIGHT_GUIDE_3_TRUEEND";
  static constexpr const char* KEVENT_BOARD_TUTORIAL_ALL_CLEAR = "KEVENT_BOARD_TUTORIAL_ALL_CLEAR";
  static constexpr const char* KEvent_Battle_Loading_Fail = "KEvent_Battle_Loading_Fail";
  static constexpr const char* KEvent_Replay_Crit = "KEvent_Replay_Crit";
  static constexpr const char* KEvent_Replay_AttackCard = "KEvent_Replay_AttackCard";
  static constexpr const char* KEvent_NewChatMessage = "KEvent_NewChatMessage";
  static constexpr const char* KEvent_Battle_End_Error = "KEvent_Battle_End_Error";
  // Only the case differs between constant and text here, as in the next two constants. Event
  // types are std::string, whose comparison is case-sensitive, so ACHIEVEMENT typed by hand would
  // not match.
  static constexpr const char* KEvent_ACHIEVEMENT_UNLOCKED = "KEvent_Achievement_Unlocked";
  static constexpr const char* KEvent_ACHIEVEMENT_DISPATCHED = "KEvent_Achievement_Dispatched";
  static constexpr const char* KEvent_BATTLE_END_BACK = "KEvent_Battle_End_Back";
  static constexpr const char* KEvent_MEM_WARN = "KEvent_MEM_WARN";
  static constexpr const char* KEvent_LevelUp = "KEvent_LevelUp";
};

// Event texts that all begin with KData. They are close to the CData names in CModules:
// KDataUserInfo here and CDataUserInfo there differ in one letter, yet one is an event type and
// the other a data module's name.
struct CDataEventConsts {
  static constexpr const char* KDataAuth = "KDataAuth";
  static constexpr const char* KDataWorldCup = "KDataWorldCup";
  static constexpr const char* KDataLoginLevel = "KDataLoginLevel";
  static constexpr const char* KDataUserInfo = "KDataUserInfo";
  static constexpr const char* KDataVipInfo = "KDataVipInfo";
  static constexpr const char* KDataDuel = "KDataDuel";
  static constexpr const char* KDataUserAllCards = "KDataUserAllCards";
  static constexpr const char* KDataHeroCard = "KDataHeroCard";
  // The underscore of the constant is absent from the text, here and in the next constant.
  static constexpr const char* KDataUserInfo_RemoteData = "KDataUserInfoRemoteData";
  static constexpr const char* KDataUserInfo_GetRemoteError = "KDataUserInfoGetRemoteError";
  static constexpr const char* KDataSystemSetting = "KDataSystemSetting";
  static constexpr const char* KDataLadderMyScore = "KDataLadderMyScore";
  static constexpr const char* KDataPublicConfig = "KDataPublicConfig";
  static constexpr const char* KDataDigInfo = "KDataDigInfo";
  static constexpr const char* KDataEventLog = "KDataEventLog";
};

// Names of three kinds, told apart by the prefix of the text: modules, then CData for data modules
// and CState for states. CModuleManager.cpp keeps a separate table for each kind and finds an
// object by what its name() returns, so a name belongs with the manager of its kind and must equal
// that name() exactly.
struct CModules {
  // The text has Modul without the final e; a lookup with the regular spelling is a different key.
  static constexpr const char* FRIEND = "CModulFriend";
  static constexpr const char* MAIL = "CModuleMail";
  static constexpr const char* SHOP = "CModuleShop";
  static constexpr const char* SHOPB = "CModuleShopB";
  static constexpr const char* CHOOSE_HERO = "CModuleChooseHero";
  static constexpr const char* TOWER = "CModuleTower";
  static constexpr const char* ROLEINIT = "CModuleRoleInit";
  static constexpr const char* CARD_SHOW = "CModuleCardShow";
  static constexpr const char* HANDBOOK = "CModuleHandbook";
  static constexpr const char* GETCARD = "CModuleGetCard";
  static constexpr const char* DRAMA = "CModuleDRAMA";
  // Constant and text use different words here and in the next line, so searching the code for one
  // does not find the other.
  static constexpr const char* STORY_HARD_CHOOSE = "CModuleDifficultChoose";
  static constexpr const char* STORY_CHAPTER = "CModuleWorldMapChapter";
  static constexpr const char* CARD_GROUP = "CModuleCardGroup";
  static constexpr const char* FIRST_GUIDE = "CModuleFirstGuide";
  static constexpr const char* GAME_INIT = "CModuleGameInit";
  static constexpr const char* LOGIN = "CModuleLogin";
  static constexpr const char* USER_INFO = "CModuleUserInfo";
  static constexpr const char* TASK = "CModuleTask";
  static constexpr const char* ACTIVE_TASK = "CModuleActiveTask";
  static constexpr const char* WORLDCUP_GUESS = "CModuleWorldCupGuess";
  static constexpr const char* WORLDCUP_ENTRY = "CModuleWorldCupEntry";
  static constexpr const char* PRELUDE = "CModuleWorldPrelude";
  static constexpr const char* SPECIAL_EVENT = "CModuleSpecialEvent";
  static constexpr const char* SPECIAL_EVENT_NOTIFY = "CModuleSpecialEventNotify";
  static constexpr const char* SPECIAL_EVENT_AWARD = "CModuleSpecialEventAward";
  static constexpr const char* CARD_LIST = "CModuleCardList";
  static constexpr const char* MAIN_SCENE_STARLING = "CModuleMainSceneStarling";
  static constexpr const char* BOSS = "CModuleBoss";
  static constexpr const char* WORLD_MAP = "CModuleWorldMap";
  // From here on the names belong to data modules, marked by D_ in the constant and CData in the
  // text.
  static constexpr const char* D_STORY_PROGRESS = "CDataStoryProgress";
  static constexpr const char* D_USER = "CDataUserInfo";
  static constexpr const char* D_WORLDCUP = "CDataWorldCup";
  // The word order is the reverse of the module's: CStateInitRole here, CModuleRoleInit for
  // ROLEINIT.
  static constexpr const char* STATE_INITROLE = "CStateInitRole";
  static constexpr const char* STATE_GAME_INIT = "CStateGameInit";
  static constexpr const char* STATE_FIRST_GUIDE = "CStateFirstGuide";
  static constexpr const char* STATE_GAMEING = "CStateGaming";
};

// The nesting groups the codes for the reader only. Each value is a plain int, so a reply that
// carries 2002 does not tell whether SHOP or ACCOUNT is meant; the caller has to know which
// request it made.
struct CErrorCode {
  struct Code {
    static constexpr int OK = 200;
    static constexpr int FAIL = 500;
    struct ENTRY {
      static constexpr int FA_TOKEN_INVALID = 1001;
      static constexpr int FA_USER_NOT_EXIST = 1003;
    };
    struct SHOP {
      static constexpr int NO_MONEY = 2002;
    };
    struct ACCOUNT {
      static constexpr int IAP_VALIDATE_ERROR = 11001;
      static constexpr int IAP_DUPLICATE = 11006;
      // Equal to SHOP::NO_MONEY, so a switch cannot have both as case labels: the duplicate 2002
      // does not compile.
      static constexpr int NO_MONEY = 2002;
      static constexpr int NO_ENERGY = 2003;
    };
  };
};

// Repeats the 200 and 500 of CErrorCode::Code. The codes 202 and 203 that CHttpRemoteCall makes up
// itself equal neither constant, so a check for FAIL alone does not catch a lost connection or a
// time-out.
struct CNetCode {
  static constexpr int SUCC = 200;
  static constexpr int FAIL = 500;
};
