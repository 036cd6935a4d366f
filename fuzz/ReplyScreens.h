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
#include "fl/StageWebView.h"
#include "home/MainSceneUserInfo.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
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
                       .actions = {{"120,300>900,300", "spr_event", "?DramaDialogView2", "?closeBtn"}},
                       .calls = {headUpdates}}},
      {"profile", Feature{.module = "CModulePlayerInfo", .actions = {{"changeTitleBtn", "480,380"}, {"editHeadBtn", "712,134"}, {"changeName", "inputText", "type:新名", "okBtn", "confirmBtn"}, {"editSigBtn", "inputText", "type:好好学习", "okBtn"}}}},
      {"menu", Feature{.module = "CModuleMenu", .setUp = [] { BreakFruitManager::isValid = true; authorisingWebViews(); }, .actions = {{"systemBtn"}, {"systemBtn", "bindQQBtn", "?closeBtn"}, {"systemBtn", "bindWeiboBtn", "?closeBtn"}, {"dhmBtn", "dhmTxt", "type:KS2026", "dhmBtn", "?cancelBtn"}, {"sbmBtn", "?sbmBtn"}}, .settings = loginSettings()}},
      {"world_map", Feature{.module = "CModuleWorldMap", .actions = {{"stageMC3", "stageonelevel10", "250,422"}, {"stageMC3", "stageonelevel10", "480,600", "480,600"}}}},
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
      {"decks", Feature{.module = "CModuleCardGroup", .actions = {{"card_switch_btn", "480,290", "set_default_btn"}}}},
      {"deck_edit", Feature{.module = "CModuleCardEdit", .actions = {{"save_btn"}}}},
      {"card_library", Feature{.module = "CModuleCardLib", .setUp = [] { ButtonService::inst()->cardUpUnlocked(true); loadStarlingLibraries({"card_upgrade_item", "smallcard"}); }, .actions = {{"sell_btn", "450,150", "confirm", "confirmBtn"}, {"enhance", "confirmBtn"}, {"740,152", "allButton", "upgradeButton", "confirmBtn", "?confirmBtn", "?closeButton"}, {"880,425", "620,150", "awakenButton", "480,320", "?msg", "?confirmBtn", "?closeButton"}}}},
      {"decompose", Feature{.module = "CModuleDecomposeStarling", .actions = {{"600,150", "decomposeBtn", "confirmBtn"}}}},
      {"hero", Feature{.module = "CModuleHeroCardEdit", .actions = {{"resetBtn", "confirmBtn"}, {"upgradeLevelBtn", "confirmBtn"}, {"upgradeLeaderBtn", "confirmBtn"}, {"upgradePowerBtn", "confirmBtn"}, {"upgradeBtn", "72,172", "confirm_btn"}, {"editImageBtn", "right_btn", "confirm_btn"}}}},
      {"hero_upgrade", Feature{"CModuleHeroCardUpgrade"}},
      {"share", Feature{.module = "CModuleShareWeibo", .params = R"({"style": 1, "defaultTxt": "分享", "source": {"type": "chapter", "cptnum": 3}})", .libraries = {"msgbox.swf", "loading.swf", "share_weibo.swf"}, .setUp = [] { authorisingWebViews(); httpStandIn().install(); }, .actions = {{"sendWeiboBtn"}}, .settings = shareSettings(), .calls = {proxyAnswers}}},
      {"role_init", Feature{.module = "CModuleRoleInit", .libraries = {"msgbox.swf", "loading.swf", "roleinit.swf"}, .actions = {{"randomNameBtn", "startBtn"}, {"closeBtn", "girlBtn", "okBtn"}, {"nameTxt", "type:星河", "startBtn"}}}},
      {"game_init", Feature{"CModuleGameInit"}},
      {"comment", Feature{.actions = {{"okBtn"}}, .calls = {[](const rt::Value&) { CommentBox::popWithData(); }}}},
      {"vip", Feature{.module = "CModuleVip", .actions = {{"815,290", "?confirmBtn"}, {"815,358", "?confirmBtn"}, {"815,426", "?confirmBtn"}, {"815,494", "?confirmBtn"}, {"815,562", "?confirmBtn"}, {"815,590>815,250", "815,562", "?confirmBtn"}}}},
      {"energy", Feature{.actions = {{"buyBtn", "?confirmBtn"}}, .calls = {[](const rt::Value&) { CEnergyManager::popBuyEnergy(); }}}},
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
