// Fixture of the events' tests: the screens' common start (the GPU engine with it, a display-list
// scene running as the home's stand-in), the packed GPU art of the cards in the test's bundle, and
// recording modules for what the events enter (the drama is the story's stand-in).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "artlib/Swf.h"
#include "common/MessageBox.h"
#include "events/CModuleSpecialEvent.h"
#include "events/SpecialEvtListStarling.h"
#include "events/SpecialEvtView.h"
#include "fl/TextField.h"
#include "rt/Json.h"
#include "quests/QuestsModules.h"
#include "story/StoryModules.h"
#include "support/DramaStandIn.h"
#include "support/ScreenFixture.h"
#include "ui/VUXDialogQueue.h"

// Stands in for the event card chooser in the event screen's tests: records each entry ({bf, af, adv}).
class CardSelectStandIn : public CModuleRecordingPlaceholder {
  KESTROVE_CLASS(CardSelectStandIn, CModuleBase, "kestrove.tests")
 public:
  CardSelectStandIn() : CModuleRecordingPlaceholder("CModuleEventCardSelect") {}
};

// Stands in for the completion award in the module's tests: records each entry and calls its cb at once,
// so the reward box still opens.
class AwardStandIn : public CModuleRecordingPlaceholder {
  KESTROVE_CLASS(AwardStandIn, CModuleBase, "kestrove.tests")
 public:
  AwardStandIn() : CModuleRecordingPlaceholder("CModuleSpecialEventAward") {}

 protected:
  void onEnter(const rt::Value& params) override {
    CModuleRecordingPlaceholder::onEnter(params);
    rt::Value cb = params.isObject() ? params.get("cb") : rt::Value();
    if (cb.isFunction()) cb.call();
  }
};

class EventsTest : public ScreenTest {
 protected:
  // A fight-information reply: nobody has fought yet.
  static constexpr const char* kFightInfo = R"({"errcode":0,"users":[],"memInfo":{},"leftHp":50,"cardsInfo":[]})";
  void SetUp() override {
    Start start;
    start.tables = {"lang_cn", "xdataDic", "xdata", "events", "cardbase"};
    start.samples = {"specialEvent.swf", "msgbox.swf", "loading.swf"};
    start.moreArt = [this] {
      // The cards' GPU art, packed as the build packs it.
      const auto art = std::filesystem::path("asset/media/starlingswf/png") / CModuleSpecialEvent::GPU_LIBRARY;
      std::filesystem::create_directories(bundle->root() / art);
      std::filesystem::copy(LibraryBundle::builtBundle() / art, bundle->root() / art,
                            std::filesystem::copy_options::overwrite_existing |
                                std::filesystem::copy_options::recursive);
    };
    start.onGpu = [this] {
      advance(1000.0 / 60);  // the GPU root comes with the engine's first frame: the art's tickers bind to it
      Swf::init(VUXRootNode::o());
    };
    startScreens(start);
    if (HasFatalFailure()) return;
    for (const char* m : {"CModuleBattle", "CModuleBattleAccount", "CModuleMainSceneStarling"}) recordModule(m);
    DramaStandIn::install();
    RegisteredModules::install<AwardStandIn>("CModuleSpecialEventAward");
    RegisteredModules::install<CardSelectStandIn>("CModuleEventCardSelect");
    for (const char* m : {"CModuleCardShow", "CModuleUserInfo", "CModuleCardGroup"}) recordModule(m);
    CEngine::setData("CDataUserInfo", rt::Value::object({{"uid", 2841}, {"nickname", "主人"}}));
    session->sent.clear();
  }
  void TearDown() override {
    CEngine::exitModule(CModuleSpecialEvent::NAME);
    advance(100);
    ScreenTest::TearDown();
  }

  static std::shared_ptr<CModuleSpecialEvent> events() { return CModuleSpecialEvent::registered(); }
  static size_t stackSize() { return VUXDirector::o()->sceneStack().size(); }

  // Answers the last request sent on route.
  void answer(const std::string& route, const rt::Value& reply) {
    if (auto sent = newestOn(route)) {
      session->reply(sent->id, reply);
      advance(1);
    }
  }
  void answer(const std::string& route, const char* json) { answer(route, rt::JSON::parse(json)); }
  // Answers the n-th request (from 0) sent on route.
  void answerNth(const std::string& route, size_t n, const rt::Value& reply) {
    size_t seen = 0;
    for (const auto& s : session->sent)
      if (s.route == route && seen++ == n) {
        session->reply(s.id, reply);
        advance(1);
        return;
      }
    ADD_FAILURE() << "no request " << n << " on " << route;
  }

  // An event record: order id, configuration id, and more keys as JSON.
  static std::string record(int orderId, int eventId, const std::string& more = "") {
    return R"({"event_order_id":)" + std::to_string(orderId) + R"(,"event_id":)" + std::to_string(eventId) +
           R"(,"uid":2841,"boss_level":3,"boss_hp":100,"boss_left_hp":50,"event_expired":"2026-12-19T12:00:00Z")" +
           (more.empty() ? "" : "," + more) + "}";
  }
  // An event-list reply over the records.
  static rt::Value listReply(const std::vector<std::string>& records, const std::string& more = "") {
    std::string list;
    for (const auto& r : records) list += (list.empty() ? "" : ",") + r;
    return rt::JSON::parse(R"({"errcode":0,"eventList":[)" + list +
                           R"(],"cdcost":20,"serverTime":"2026-12-18T12:00:00Z","nextCoolDownTime":-1,"uncompleteNum":1,)"
                           R"("usersInfo":{"2841":{"uid":2841,"nickname":"主人"}})" +
                           (more.empty() ? "" : "," + more) + "}");
  }
  // Enters with params and answers the list; the scene is then pushed (without a drama).
  void enterWith(const rt::Value& params, const rt::Value& reply) {
    CEngine::enterModule(CModuleSpecialEvent::NAME, params);
    advance(50);
    answer(CModuleSpecialEvent::LIST_ROUTE, reply);
    advance(600);
  }
};
