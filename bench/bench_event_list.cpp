// The special-event screen, 960 x 640: the event module's screen over the packed sample art (the dimmed
// background, the frame with its strip and countdown, the paged card list) on five sample events whose
// fight records carry four cards each (four small faces on every card), on a manual clock (1/60 s a
// frame):
// - swipe frames: the list paging from one event to the next and back (two cards live during a turn);
// - rest frames: the list still on one page (one card live, its countdown running);
// - plain cairo: each frame's primitives (fl::FrameRecord: pictures, paths, texts) drawn again with
//   plain cairo calls, right after the frame they come from, so both meet the same load.
// Prints the median and 99th percentile of each (goal for the swipe frames' 99th percentile: under 4 ms)
// and each median's ratio to its plain cairo median (goal: at most 1.5).
// KESTROVE_BENCH_PNG=<folder> also writes one swipe frame and one rest frame both ways.
//
// Run on one core (taskset -c 1). Reads the packed bundle: KESTROVE_BUNDLE_DIR, else <build>/bundle.
// The server's replies come from a scripted session client (the tests' own), answered as they are asked.
#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FrameRatio.h"
#include "FrameTiming.h"
#include "GameEngine.h"
#include "events/CModuleSpecialEvent.h"
#include "events/SpecialEvtListStarling.h"
#include "fl/FrameRecord.h"
#include "fl/Stage.h"
#include "game/Registrations.h"
#include "gpu/Starling.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "rt/Json.h"
#include "rt/Loop.h"
#include "rt/Runtime.h"
#include "support/FakeSessionClient.h"
#include "ui/CSystemEvent.h"
#include "ui/VFlashRootNode.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"
#include "ui/VUXList.h"

namespace {

constexpr int kWidth = 960, kHeight = 640, kEvents = 5, kTurnFrames = 60, kRestFrames = 300;
constexpr double kFrameMs = 1000.0 / 60;

using bench::Stats;
using bench::statsOf;
using bench::timed;

rt::Value eventList() {
  const int ids[kEvents] = {9001, 9002, 5, 9001, 9002};
  rt::Value list = rt::Value::array();
  for (int i = 0; i < kEvents; ++i)
    list.push(rt::JSON::parse(R"({"event_order_id":)" + std::to_string(101 + i) + R"(,"event_id":)" +
                              std::to_string(ids[i]) + R"(,"uid":2841,"boss_level":)" + std::to_string(3 + i) +
                              R"(,"boss_hp":200,"boss_left_hp":)" + std::to_string(8 + 40 * i) +
                              R"(,"event_expired":"2026-12-20T12:00:00Z","buffTxt":"火焰伤害加成","drama_played":1})"));
  rt::Value reply = rt::JSON::parse(
      R"({"errcode":0,"cdcost":20,"serverTime":"2026-12-18T12:00:00Z","nextCoolDownTime":"2026-12-18T12:02:00Z",)"
      R"("uncompleteNum":5,"usersInfo":{"2841":{"uid":2841,"nickname":"event-owner","headpic":"card_head_9001_1.png"}}})");
  reply.set("eventList", list);
  return reply;
}

rt::Value fightInfo() {
  return rt::JSON::parse(R"({"errcode":0,"users":[2841,2842,2843,2844],"leftHp":50,"memInfo":{)"
                         R"("2844":{"uid":2844,"nickname":"helper-c"}},"cardsInfo":[)"
                         R"({"cardid":1,"uid":2841,"nickname":"event-owner"},{"cardid":2,"uid":2842,"nickname":"helper-a"},)"
                         R"({"cardid":3,"uid":2843,"nickname":"helper-b"},{"cardid":4,"uid":2844,"nickname":"helper-c"}]})");
}

}  // namespace

int main() {
  auto clock = std::make_shared<rt::ManualClock>();
  auto runtime = std::make_unique<rt::Runtime>(clock);
  auto& loop = rt::Loop::main();
  const std::filesystem::path bundle = bench::bundleDir();
  rt::Settings::o().set("bundle", bundle.string());
  CToolLog::o()->loglevel(CToolLog::_ERRORFLAG);
  installGameRegistrations();
  CEngine::sharedEngine();
  bench::loadTables(bundle);
  CToolLanguage::o()->init();

  auto session = FakeSessionClient::installNew();
  CRemoteCall::o()->init("127.0.0.1", 3010);
  session->handshake();
  // Every request answered as soon as it is asked.
  size_t answered = 0;
  auto answerAll = [&] {
    for (; answered < session->sent.size(); ++answered) {
      const auto& s = session->sent[answered];
      if (!s.id) continue;
      if (s.route == CModuleSpecialEvent::LIST_ROUTE)
        session->reply(s.id, eventList());
      else if (s.route == CModuleSpecialEvent::FIGHT_INFO_ROUTE)
        session->reply(s.id, fightInfo());
      else
        session->reply(s.id, rt::JSON::parse(R"({"errcode":0,"accountInfo":{}})"));
    }
  };
  auto step = [&](double ms) {
    answerAll();
    loop.advance(ms);
    answerAll();
  };

  const auto& stage = fl::Stage::main();
  stage->setFrameRate(60);
  stage->addChild(VFlashRootNode::o());
  CSystemEvent::init(VFlashRootNode::o());
  auto engine = bench::startGpuEngine(kWidth, kHeight);
  VUXDirector::o()->pushScene(std::make_shared<VFlashLayerScene>());
  loop.advance(10);
  CEngine::setData("CDataUserInfo", rt::Value::object({{"uid", 2841}, {"nickname", "event-owner"}}));

  auto module = CModuleSpecialEvent::registered();
  CEngine::enterModule(CModuleSpecialEvent::NAME, rt::Value::object());
  for (int i = 0; i < 4000 && !(module && module->starlingView()); ++i) step(5);
  if (!module || !module->starlingView() || !module->starlingView()->list()) {
    std::fprintf(stderr, "bench_event_list: the event screen did not open from %s\n", bundle.c_str());
    return 1;
  }
  // The entry's tweens come to rest, the first card's record arrives.
  for (int i = 0; i < 120; ++i) step(kFrameMs);
  auto list = module->starlingView()->list();

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_surface_t* recorded = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* rcr = cairo_create(recorded);
  cairo_surface_t* plain = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* pcr = cairo_create(plain);
  fl::FrameRecord record(recorded);
  size_t pictures = 0, paths = 0, texts = 0;

  auto measure = [&](int frames, const std::function<void(int)>& before, std::vector<double>& client,
                     std::vector<double>& reference, const char* png) {
    for (int i = 0; i < frames; ++i) {
      client.push_back(timed(surface, [&] {
        before(i);
        step(kFrameMs);
        engine->render(cr);
      }));
      record.clear();
      engine->render(rcr);
      reference.push_back(timed(plain, [&] {
        cairo_set_source_rgb(pcr, 0, 0, 0);
        cairo_paint(pcr);
        record.replay(pcr);
      }));
      if (i == frames / 2) {
        pictures = record.count(fl::FrameRecord::Kind::Picture);
        paths = record.count(fl::FrameRecord::Kind::Path);
        texts = record.count(fl::FrameRecord::Kind::Text);
        if (const char* dir = bench::framesFolder()) {
          cairo_surface_write_to_png(recorded, (std::string(dir) + "/" + png + "_client.png").c_str());
          cairo_surface_write_to_png(plain, (std::string(dir) + "/" + png + "_plain_cairo.png").c_str());
        }
      }
    }
  };

  // Swipes: each turn a page throw to the next event (back from the last), timed frame by frame.
  std::vector<double> swipeMs, swipePlainMs;
  for (int turn = 0; turn < 2 * (kEvents - 1); ++turn) {
    const int page = turn < kEvents - 1 ? turn + 1 : 2 * (kEvents - 1) - turn - 1;
    measure(
        kTurnFrames,
        [&](int i) {
          if (i == 0) list->scrollToPageIndex(page, 0, list->pageThrowDuration());
        },
        swipeMs, swipePlainMs, "event_list_swipe");
  }
  const size_t swipePictures = pictures, swipePaths = paths, swipeTexts = texts;
  std::vector<double> restMs, restPlainMs;
  measure(kRestFrames, [](int) {}, restMs, restPlainMs, "event_list_rest");

  const Stats swipe = statsOf(swipeMs), swipePlain = statsOf(swipePlainMs);
  const Stats rest = statsOf(restMs), restPlain = statsOf(restPlainMs);
  std::printf("event screen, %d events of four cards each, %zu swipe frames, %d rest frames\n", kEvents,
              swipeMs.size(), kRestFrames);
  std::printf("swipe frame: median %.3f ms, 99th percentile %.3f ms (goal: under 4 ms)\n", swipe.median, swipe.p99);
  std::printf("  plain cairo (%zu pictures, %zu paths, %zu texts): median %.3f ms, 99th percentile %.3f ms\n",
              swipePictures, swipePaths, swipeTexts, swipePlain.median, swipePlain.p99);
  std::printf("rest frame: median %.3f ms, 99th percentile %.3f ms\n", rest.median, rest.p99);
  std::printf("  plain cairo (%zu pictures, %zu paths, %zu texts): median %.3f ms, 99th percentile %.3f ms\n",
              pictures, paths, texts, restPlain.median, restPlain.p99);
  if (swipePlain.median > 0)
    std::printf("swipe frame / plain cairo: %.2fx (goal: at most 1.5x)\n", swipe.median / swipePlain.median);
  if (restPlain.median > 0)
    std::printf("rest frame / plain cairo: %.2fx (goal: at most 1.5x)\n", rest.median / restPlain.median);

  record.clear();
  cairo_destroy(pcr);
  cairo_surface_destroy(plain);
  cairo_destroy(rcr);
  cairo_surface_destroy(recorded);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  CEngine::exitModule(CModuleSpecialEvent::NAME);
  for (int i = 0; i < 60; ++i) step(kFrameMs);
  list.reset();
  module.reset();
  engine.reset();
  runtime.reset();
  return 0;
}
