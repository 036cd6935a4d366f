// The battle command channel's queue and handlers: the input's commands (an array: each element one
// "battle.onBattleCommand" push; anything else: one push) go to a channel set up as a battle sets it up,
// with a completion after every few and a reconnection half-way (its reload request answered with the
// command of that moment), then more completions and the channel disposed. See ReplyFuzz.h for the
// set-up; seed with the commands of testserver/scenarios/battles/*.json.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ReplyFuzz.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "model/BattleNetController.h"

namespace {
// Answers what waits, a bounded number of times (a handler may ask again at each answer).
void answer(replyfuzz::World& world, const rt::Value& reply) {
  for (int i = 0; i < 64 && world.session().answerOldest(reply); ++i) {
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const replyfuzz::Feature feature{""};
  replyfuzz::World& world = replyfuzz::World::of(feature);
  rt::Value input;
  if (!rt::JSON::tryParse(std::string(reinterpret_cast<const char*>(data), size), input)) return 0;
  std::vector<rt::Value> commands;
  if (input.isArray()) {
    for (const auto& c : input.items()) commands.push_back(c);
  } else {
    commands.push_back(input);
  }
  auto channel = std::make_shared<BattleNetController>();
  channel->initialize();
  auto* bus = CEventBus::sharedBus();
  for (size_t i = 0; i < commands.size(); ++i) {
    world.session().push(BattleNetController::PUSH_ROUTE, commands[i]);
    if (i % 3 == 2) bus->dispatchEventWith(BattleNetController::COMPLETE);
    if (i == commands.size() / 2) bus->dispatchEventWith(CEventConsts::KReconnectedToServer);
    world.advance(100);
    answer(world, commands[i]);
  }
  for (int i = 0; i < 8; ++i) {
    bus->dispatchEventWith(BattleNetController::COMPLETE);
    world.advance(600);
    answer(world, input);
  }
  channel->dispose();
  world.advance(1000);
  answer(world, input);
  replyfuzz::clearBoxes([&](double ms) { world.advance(ms); });
  return 0;
}
