// The battle's records from server commands: a JSON command runs through the duel record (players and
// their card lists, round list), then its "round" record and every entry of "roundList" through the
// round reader, and the current round is read back. A refused record raises an rt::Error, which the
// command channel reports; nothing else may escape.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "kernel/CEngine.h"
#include "model/Duel.h"
#include "rt/Error.h"
#include "rt/Json.h"
#include "rt/Runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rt::Runtime runtime(std::make_shared<rt::ManualClock>());
  rt::Value command;
  if (!rt::JSON::tryParse(std::string(reinterpret_cast<const char*>(data), size), command)) return 0;
  auto duel = std::make_shared<Duel>();
  try {
    duel->refreshWithData(command["duel"].isObject() ? command["duel"] : command);
  } catch (const rt::Error&) {
  }
  try {
    duel->setRoundData(command["round"]);
  } catch (const rt::Error&) {
  }
  if (command["roundList"].isArray()) {
    for (const auto& r : command["roundList"].items()) {
      try {
        duel->setRoundData(r);
      } catch (const rt::Error&) {
      }
    }
  }
  if (command["currentRound"].isNumber()) duel->currentRound(command["currentRound"].toInt());
  (void)duel->getCurrentRound();
  (void)duel->myself();
  (void)duel->opponent();
  return 0;
}
