/*
 * Passes a block flag on to the registered capacity check, or logs it and appends it to a list
 * held by the current game slot.
 */
#include "data/CardCountsCheckService.h"

#include <memory>

#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"

namespace {
struct Unreceived {
  std::vector<bool> calls;
};
Unreceived& unreceivedCalls() {
  return GameSlot::current().single<Unreceived>([] { return std::make_shared<Unreceived>(); });
}
}  // namespace

void CardCountsCheckService::toBlock(bool v) {
  auto module = CEngine::sharedEngine()->moduleManager()->getModule("CModuleCardCountsCheck");
  // The cast gives null both for an absent module and for one that does not implement Blocker, so
  // either case falls through to the recording below.
  if (auto blocker = std::dynamic_pointer_cast<Blocker>(module)) {
    blocker->toBlock(v);
    return;
  }
  CToolLog::o()->warn(std::string("CardCountsCheckService: no card-capacity check to set toBlock ") +
                      (v ? "true" : "false"));
  unreceivedCalls().calls.push_back(v);
}

const std::vector<bool>& CardCountsCheckService::unreceived() { return unreceivedCalls().calls; }
