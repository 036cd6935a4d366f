// The screens whose replies are fuzzed by one shared target source (ReplyScreen.cpp): every row is a
// target "fuzz_reply_<name>" (fuzz/CMakeLists.txt reads the names off the rows, one row a line, and
// links the one object under each name), the row's feature entered and answered as ReplyFuzz.h does it. A screen that needs code of its own (set-up
// of records, residents) keeps its own fuzz_reply_<feature>.cpp. tests/sweep/sweep_table.py's "fuzz"
// entries name the target that answers each screen's routes.
#pragma once

#include <string>
#include <vector>

#include "HttpStandIn.h"
#include "ReplyFuzz.h"
#include "artlib/StarlingSwfManager.h"
#include "common/BreakFruitManager.h"
#include "common/CommentBox.h"
#include "data/ButtonService.h"
#include "data/CDataCardStatistics.h"
#include "data/GuideService.h"
#include "fl/StageWebView.h"
#include "home/MainSceneUserInfo.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CToolDataStore.h"
#include "rt/System.h"
#include "services/FeatureServices.h"
#include "services/HomeNeighbours.h"
#include "session/CDataAuth.h"
#include "startup/WebLogin.h"
#include "ui/ShopServices.h"

namespace replyfuzz {

// Loads GPU art libraries once, as start-up does for the screens that find them loaded (the home's).
inline void loadStarlingLibraries(const std::vector<std::string>& names) {
  bool done = false;
  StarlingSwfManager::o()->loadMultiStarlingSwf(names, [&done] { done = true; }, nullptr, 30,
                                                StarlingSwfManager::FORMAT_DEFAULT);
  for (int i = 0; i < 400 && !done; ++i) rt::Loop::main().advance(10);
}

// The profile's head change as the home header hears it: each of the input's elements (or the input)
// as the event's data, its "pic" the picture chosen.
inline void headUpdates(const rt::Value& input) {
  const rt::Value all = input.isArray() ? input : rt::Value::array({input});
  for (const auto& data : all.items()) CEventBus::sharedBus()->dispatchEventWith(MainSceneUserInfo::HEAD_UPDATE, false, data);
}

// The session come back after a drop, as the screens that ask again on it hear it.
inline void reconnected(const rt::Value&) { CEventBus::sharedBus()->dispatchEventWith(CEventConsts::KReconnectedToServer); }

// The deck records as start-up reads them: the deck data module entered again asks for the decks.
inline void deckRecords(const rt::Value&) {
  CEngine::exitDataModule("CDataDeck");
  CEngine::enterDataModule("CDataDeck");
}

// Experience on the account to spend on the hero (the editor reads it off the account record, which the
// engine's player holds without), as the seeded hero players have.
inline void heroExperience() {
  rt::Value account = CEngine::getData("CDataUserInfo");
  if (account.isObject()) account.set("exp", 100000);
}

// The home's check of the first energy purchase, which the home module offers the other features.
inline void firstEnergyCheck(const rt::Value&) {
  if (auto home = featureService<IHomeScreen>("CModuleMainSceneStarling")) home->checkBuyEnergy();
}

// The guide progress of the local server's seeded player (the failure sweep's), counted locally as the
// game initialisation leaves it loaded: without it the world map stays hidden and locked, and plays the
// prologue and the tutorial battles instead.
inline void seededGuidesDone() {
  for (const char* guide :
       {"first_in", "guide0", "guide1", "guide2", "guide3", "guide4", "guide5", "guide_prelude_7_0", "guide_home_fight_btn", "guide_home_hero_btn",
        "guide_home_frag_btn", "guide_home_shop_btn", "gudie_shop", "guide_ladder_fight", "guide_arena_fight", "guide_fragment", "guide_card", "guide7",
        "guide_dig", "guide_free_fight", "gcard_deck_edit", "gcard_upgrade", "guide_home_card_btn", "guide_first_card", "guide_eight_unlocked",
        "gudie_card_up_unlock", "guide_card_up_first_in", "guide_card_edit_unlock", "guide6", "guide_tower", "chapt_intro_1", "chapt_intro_2",
        "chapt_intro_3", "chapt_intro_4", "guide7_a", "guide7_b", "guide7_c"})
    for (int step = 0; step < 9; ++step) GuideService::inst()->updateGuide2(guide);
}

// The session's entry done, as the connection announces it to the records that report on it.
inline void connected(const rt::Value&) { CEventBus::sharedBus()->dispatchEventWith(CEventConsts::KConnectedToServer); }

// The first login's entry done: the game goes to the role state, which asks the server about the rating
// offer before the role creation.
inline void firstLogin(const rt::Value&) { CEngine::changeState(CModules::STATE_INITROLE); }

// The card-use counts of the fuzz engine's player (uid 1001) last sent two days ago, left for the next
// game initialisation to find: the record's module left (as leaving the game state leaves it) and the
// stored record written, so that the initialisation's entry sends the counts.
inline void cardCountsDue(const rt::Value& = nullptr) {
  CEngine::exitDataModule("CDataCardStatistics");
  rt::Value record = rt::Value::object({{"lastUploadTime", rt::wallTimeMs() - 2 * CDataCardStatistics::ONE_DAY_TIME_MILLISEC},
                                        {"20011", 3},
                                        {"20031", 1}});
  CToolDataStore::o()->saveData(record, std::string(CDataCardStatistics::CARD_STATISTICS_SAVE_NAME_PREFIX) + "1001", false);
}

// The web view's stand-in as the platform's authorisation page answers a player who agrees: it goes to
// every address it is asked to load, as the recording stand-in does, and from an authorisation page (an
// address whose query names a "redirect_uri" and a "state") on to that redirect address with a code,
// QQ's openid and openkey, and the state it was given. The bindings and the share's token renewal then
// get their code and send it to the server, whose reply comes from the input.
class AuthorisingWebView : public fl::RecordingWebView {
 public:
  using fl::RecordingWebView::RecordingWebView;
  void load(const std::string& url) override {
    fl::RecordingWebView::load(url);
    WebLoginAddress page;
    if (!parseWebLoginAddress(url, page)) return;
    const rt::Value back = page.query.get("redirect_uri"), state = page.query.get("state");
    if (!back.isString() || !state.isString() || back.asString().empty()) return;
    pageNavigates(back.asString() + "?code=fuzzcode&openid=fuzzopenid&openkey=fuzzopenkey&state=" +
                  encodeUriComponent(state.asString()));
  }
};
inline void authorisingWebViews() {
  fl::StageWebView::setBackendFactory(
      [](fl::StageWebView::Backend::Host& host) { return std::make_unique<AuthorisingWebView>(host); });
}
// The authorisation pages and the game's redirect addresses the logins open and wait for.
inline std::vector<std::pair<std::string, std::string>> loginSettings() {
  return {{"login.qqAuthorizeUrl", "https://graph.qq.invalid/oauth2.0/authorize"},
          {"login.weiboAuthorizeUrl", "https://api.weibo.invalid/oauth2/authorize"},
          {"login.qqClientId", "101"}, {"login.qqRedirectUri", "https://game.invalid/qq/back"},
          {"login.weiboAppKey", "202"}, {"login.weiboRedirectUri", "https://game.invalid/weibo/back"}};
}

// The share's post through the web service's proxy (its base the settings name the HTTP stand-in's host)
// answered by the stand-in with the input's last element (or the input), as the proxy answers a status
// posted; a sent post asks for the share's reward.
inline std::vector<std::pair<std::string, std::string>> shareSettings() {
  auto settings = loginSettings();
  settings.emplace_back("server.webServiceBase", std::string("http://") + kHost + ":" + kPort + "/");
  return settings;
}
inline void proxyAnswers(const rt::Value& input) {
  const rt::Value last = input.isArray() && input.size() > 0 ? input.at(input.size() - 1) : input;
  httpStandIn().answerWith({rt::JSON::stringify(last)}, 0);
}

// A row: the target's name and its feature, written with designated members (.module, .params, .pushes,
// .actions: the taps of each action the screen offers, taken from the failure sweep's table).
struct ScreenRow {
  const char* name;
  Feature feature;
};

inline const std::vector<ScreenRow>& screenRows() {
  static const std::vector<ScreenRow> rows = {
      // clang-format off
      {"home", Feature{.module = "CModuleMainSceneStarling", .pushes = {"onRemoteNonSystemMessage", "remoteCommonMsg", "onRemoteUserAccountChanged"},
                       .setUp = [] { loadStarlingLibraries({"mainSceneStarlingCommon", "mainSceneStarling_day"}); },
                       .actions = {{"120,300>900,300", "spr_event", "?DramaDialogView2", "?closeBtn", "?closeBtn"}},
                       .calls = {headUpdates, firstEnergyCheck}}},
      {"profile", Feature{.module = "CModulePlayerInfo", .actions = {{"changeTitleBtn", "480,380", "?msg"}, {"editHeadBtn", "712,134", "?msg"}, {"changeName", "inputText", "type:新名", "okBtn", "confirmBtn", "?msg", "?cancelBtn"}, {"editSigBtn", "inputText", "type:好好学习", "okBtn", "?msg"}}}},
      {"menu", Feature{.module = "CModuleMenu", .setUp = [] { BreakFruitManager::isValid = true; authorisingWebViews(); }, .actions = {{"systemBtn"}, {"systemBtn", "bindQQBtn", "?closeBtn"}, {"systemBtn", "bindWeiboBtn", "?closeBtn"}, {"dhmBtn", "dhmTxt", "type:KS2026", "dhmBtn", "?cancelBtn"}, {"sbmBtn", "?sbmBtn"}}, .settings = loginSettings()}},
      {"world_map", Feature{.module = "CModuleWorldMap", .setUp = [] { seededGuidesDone(); for (const char* m : {"CDataStory", CModules::D_STORY_PROGRESS}) CEngine::enterDataModule(m); }, .actions = {{"stageMC3", "stageonelevel10", "250,422"}, {"stageMC3", "stageonelevel10", "480,600", "480,600"}, {"guideBtn", "480,600", "g1", "480,600", "480,600", "fightBtn"}}, .leavesEntered = true}},
      {"tower_reset", Feature{"CModuleTowerReset"}},
      {"tower_award", Feature{.module = "CModuleGetCard", .actions = {{"cardback1"}, {"cardback1", "closeBtn", "completeBtn", "confirmBtn"}}, .calls = {reconnected}}},
      {"hall_free", Feature{.module = "CModuleHallFree", .actions = {{"startButton", "cancelButton"}}}},
      {"hall_ladder", Feature{.module = "CModuleHallLadder", .actions = {{"box1", "msg", "msg"}, {"rewardButton", "seasonButton", "msg", "msg", "closeButton"}, {"startButton", "cancelButton"}}}},
      {"ladder_rank", Feature{.module = "CModuleHallLadderRank", .actions = {{"topRankButton", "myRankButton"}}}},
      {"arena_draw", Feature{.module = "CModuleArenaDraw", .actions = {{"selectBtn1"}}}},
      {"arena_draw_elite", Feature{.module = "CModuleArenaDraw", .params = R"({"elite": true})", .actions = {{"selectBtn1"}}}},
      {"arena_deck", Feature{.module = "CModuleArenaCardEdit", .params = R"({"cardlist": [10011, 10031, 10041, 10051, 10061, 10071, 10081, 10091, 10012, 10032]})", .actions = {{"redrawBtn", "confirmBtn"}, {"66,130", "66,130", "66,130", "66,130", "66,130", "66,130", "66,130", "66,130", "confirmBtn"}}}},
      {"arena_card_group", Feature{.module = "CModuleArenaCardGroup", .actions = {{"redrawBtn", "confirmBtn"}}}},
      {"arena_reward", Feature{.module = "CModuleArenaReward", .params = R"({"info": {"type": 0, "win": 3}})", .actions = {{"openBtn"}}}},
      {"mail", Feature{.module = "CModuleMail", .actions = {{"500,256", "awardBtn"}, {"selectAllBtn", "385,596", "confirmBtn"}, {"writeMailBtn", "searchFriendBtn", "665,141", "mailContentTxt", "type:明天见", "sendBtn"}, {"shensuBtn", "mailContentTxt", "type:卡住了", "sendBtn"}}}},
      {"event_cards", Feature{"CModuleEventCardSelect"}},
      {"decks", Feature{.module = "CModuleCardGroup", .actions = {{"card_switch_btn", "480,290", "set_default_btn"}}, .calls = {deckRecords}}},
      {"deck_edit", Feature{.module = "CModuleCardEdit", .actions = {{"save_btn", "?confirmBtn"}}}},
      {"card_library", Feature{.module = "CModuleCardLib", .setUp = [] { ButtonService::inst()->cardUpUnlocked(true); loadStarlingLibraries({"card_upgrade_item", "smallcard"}); }, .actions = {{"sell_btn", "450,150", "confirm", "confirmBtn"}, {"enhance", "confirmBtn"}, {"740,152", "allButton", "upgradeButton", "confirmBtn", "?confirmBtn", "?closeButton"}, {"880,425", "620,150", "awakenButton", "480,320", "?msg", "?confirmBtn", "?closeButton"}}, .leavesEntered = true}},
      {"decompose", Feature{.module = "CModuleDecomposeStarling", .actions = {{"600,150", "decomposeBtn", "confirmBtn"}}}},
      {"hero", Feature{.module = "CModuleHeroCardEdit", .setUp = heroExperience, .actions = {{"resetBtn", "confirmBtn", "?msg"}, {"upgradeLevelBtn", "confirmBtn", "?msg"}, {"upgradeLeaderBtn", "confirmBtn", "?msg"}, {"upgradePowerBtn", "confirmBtn", "?msg"}, {"upgradeBtn", "72,172", "?confirm_btn", "?msg", "?close_btn"}, {"editImageBtn", "right_btn", "confirm_btn", "?msg", "?close_btn"}, {"groupNameBtn", "?confirmBtn", "480,320", "?msg"}, {"skillNameBtn", "480,320", "?msg"}}}},
      {"hero_upgrade", Feature{"CModuleHeroCardUpgrade"}},
      {"share", Feature{.module = "CModuleShareWeibo", .params = R"({"style": 1, "defaultTxt": "分享", "source": {"type": "chapter", "cptnum": 3}})", .libraries = {"msgbox.swf", "loading.swf", "share_weibo.swf"}, .setUp = [] { authorisingWebViews(); httpStandIn().install(); }, .actions = {{"sendWeiboBtn"}}, .settings = shareSettings(), .calls = {proxyAnswers}}},
      {"role_init", Feature{.module = "CModuleRoleInit", .libraries = {"msgbox.swf", "loading.swf", "roleinit.swf"}, .actions = {{"randomNameBtn", "startBtn"}, {"closeBtn", "girlBtn", "okBtn"}, {"nameTxt", "type:星河", "startBtn"}}}},
      {"game_init", Feature{.module = "CModuleGameInit", .setUp = [] { CEngine::enterDataModule("CDataAuth"); AuthManager::setUidAndToken("1001", "fuzz-token"); cardCountsDue(); }, .calls = {cardCountsDue}}},
      {"comment", Feature{.actions = {{"okBtn"}}, .calls = {[](const rt::Value&) { CommentBox::popWithData(); }}}},
      {"vip", Feature{.module = "CModuleVip", .actions = {{"815,290", "?confirmBtn"}, {"815,358", "?confirmBtn"}, {"815,426", "?confirmBtn"}, {"815,494", "?confirmBtn"}, {"815,562", "?confirmBtn"}, {"815,590>815,250", "815,562", "?confirmBtn"}}}},
      {"energy", Feature{.actions = {{"buyBtn", "?confirmBtn"}}, .calls = {[](const rt::Value&) { CEnergyManager::popBuyEnergy(); }}}},
      {"startup", Feature{.module = "CModuleGetui", .libraries = {"msgbox.swf", "loading.swf", "roleinit.swf"}, .setUp = [] { CEngine::enterDataModule("CDataDeviceInfo"); }, .calls = {connected, firstLogin}}},
      {"battle_recovery", Feature{"CModuleBattleRecovery"}},
      {"choose_hero", Feature{.module = "CModuleChooseHero", .libraries = {"msgbox.swf", "loading.swf", "chooseHero.swf", "cardshow.swf"}, .actions = {{"confirmBtn"}, {"leftBtn", "confirmBtn"}, {"rightBtn", "confirmBtn"}}}},
      // clang-format on
  };
  return rows;
}

// The row of that name; null when none is.
inline const Feature* screenFeature(const std::string& name) {
  for (const auto& row : screenRows())
    if (name == row.name) return &row.feature;
  return nullptr;
}

}  // namespace replyfuzz
