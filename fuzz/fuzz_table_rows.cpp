// The content tables under libFuzzer: fuzzed rows taken as the loading screen takes an archive's members
// (each built within the value bound, then put over the sample table of its name), then read the way the
// game reads them: the texts read again from the text table, and one of the home, the world map, the
// card library and the shop (picked by the input's length, as the reply targets pick their first action)
// entered and left, its requests answered from the input. Each screen builds its whole view, so that one
// screen an input keeps the run at several inputs a second where all four took four times as long; over
// a run every screen is entered. The sample tables (and the texts) are put back after each input. One
// headless engine for the whole run, as ReplyFuzz.h makes it.
//
// An input is a JSON object: table name -> rows (any JSON), and "replies" (optional): the answer to every
// session request. Seed it with content/json's tables, one object {"NAME": rows} a file; set
// KESTROVE_SOURCE_DIR and KESTROVE_BUNDLE_DIR as for the reply targets:
//   KESTROVE_SOURCE_DIR=$PWD KESTROVE_BUNDLE_DIR=build/test/bundle build/fuzz/fuzz/fuzz_table_rows \
//     -entropic=0 -max_len=1048576 -rss_limit_mb=3072 -timeout=60 -max_total_time=300 CORPUS
// (-entropic=0: libFuzzer's bookkeeping of this target's some 50,000 features an input took 43 % of a run).
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>

#include "ReplyFuzz.h"
#include "ReplyScreens.h"
#include "kernel/CToolLanguage.h"

namespace {

// The loading screen's bound on the values an archive's members build (tables.maxValues' default).
constexpr size_t kMaxValues = 4000000;
// The table the texts are read from (CToolLanguage::init).
constexpr const char* kTextTable = "lang_cn";

const replyfuzz::Feature& feature() {
  static const replyfuzz::Feature f{
      .setUp = [] { replyfuzz::loadStarlingLibraries({"mainSceneStarlingCommon", "mainSceneStarling_day"}); }};
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  replyfuzz::World& world = replyfuzz::World::of(feature());
  rt::Value input;
  if (!rt::JSON::tryParse(std::string(reinterpret_cast<const char*>(data), size), input) || !input.isObject())
    return 0;
  auto* assets = CEngine::assetManager();
  std::map<std::string, rt::Value> samples;
  size_t valuesLeft = kMaxValues;
  for (const auto& [name, rows] : input.entries()) {
    if (name == "replies") continue;
    rt::Value table;
    std::string why;
    bool pastBudget = false;
    if (!rt::JSON::tryParseWithin(rt::JSON::stringify(rows), valuesLeft, table, &why, &pastBudget)) return 0;
    std::string key(name);
    if (!samples.count(key)) samples[key] = assets->getObject(key);
    assets->addObject(key, table);
  }
  rt::Value reply = input.get("replies");
  if (reply.isUndefined()) reply = rt::Value::object();
  // The texts are read once per game slot: read them again from the table as the input left it (only
  // when the input gave a text table: reading the whole table again took a fifth of every input's time).
  const bool texts = samples.count(kTextTable) > 0;
  if (texts) {
    CToolLanguage::resetInstance();
    CToolLanguage::o()->init();
  }
  auto advance = [&](double ms) { world.advance(ms); };
  static const char* const screens[] = {"CModuleMainSceneStarling", "CModuleWorldMap", "CModuleCardLib",
                                        "CModuleShop"};
  {
    const char* module = screens[size % std::size(screens)];
    CEngine::enterModule(module);
    for (int turn = 0; turn < 8; ++turn) {
      world.advance(100);
      for (int i = 0; i < 32 && world.session().answerOldest(reply); ++i) {
      }
    }
    if (std::string(module) == "CModuleWorldMap") replyfuzz::tap("stageMC3", advance);
    CEngine::exitModule(module);
    world.advance(500);
    for (int i = 0; i < 32 && world.session().answerOldest(reply); ++i) {
    }
  }
  replyfuzz::clearBoxes([&](double ms) { world.advance(ms); });
  for (auto& [name, table] : samples) {
    if (table.isNullish())
      assets->removeObject(name);
    else
      assets->addObject(name, table);
  }
  if (texts) {
    CToolLanguage::resetInstance();
    CToolLanguage::o()->init();
  }
  world.advance(1000);
  // As the reply targets end an input: the GPU stage's weak lists let go of what the screen dropped.
  replyfuzz::releaseGpuLists();
  return 0;
}
