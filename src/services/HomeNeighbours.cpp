/*
 * Holds one home-screen service per game slot and hands it out on request, falling back to a
 * Recorder when none is installed. The Recorder notes each call as text, and for the client
 * trigger it also passes the call on to the special-event module.
 */
#include "services/HomeNeighbours.h"

#include "kernel/GameSlot.h"
#include "rt/Json.h"
#include "services/FeatureServices.h"
#include "services/SpecialEvents.h"

namespace {
struct NeighboursHolder {
  std::shared_ptr<HomeNeighbours::Service> service;
};
NeighboursHolder& holder() {
  return GameSlot::current().single<NeighboursHolder>([] { return std::make_shared<NeighboursHolder>(); });
}
}  // namespace

void HomeNeighbours::Recorder::fightRequestEnter(const rt::Value& friendInfo) {
  calls.push_back("fightRequestEnter " + rt::JSON::stringify(friendInfo));
}

void HomeNeighbours::Service::trigerFromClient() {
  // Without a registered module that offers the interface, the trigger is dropped silently.
  if (auto events = featureService<ISpecialEventChecks>("CModuleSpecialEvent")) events->trigerFromClient();
}

void HomeNeighbours::Recorder::trigerFromClient() {
  calls.push_back("trigerFromClient");
  Service::trigerFromClient();
}

// The home screen asks for its entrance itself right before (MainSceneStarling::checkEvents), so the
// module's own check would only send the same request twice.
void HomeNeighbours::Recorder::checkEvents() { calls.push_back("checkEvents"); }

void HomeNeighbours::install(std::shared_ptr<Service> s) { holder().service = std::move(s); }

HomeNeighbours::Service& HomeNeighbours::service() {
  auto& h = holder();
  // Created on demand, so install(nullptr) brings a fresh Recorder with an empty call list at the
  // next use.
  if (!h.service) h.service = std::make_shared<Recorder>();
  return *h.service;
}

HomeNeighbours::Recorder* HomeNeighbours::recorder() { return dynamic_cast<Recorder*>(&service()); }
