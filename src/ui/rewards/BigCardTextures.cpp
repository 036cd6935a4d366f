/*
 * Keeps one drawing service in the current game slot: install replaces it, and service hands it
 * out for the draw calls.
 */
#include "rewards/BigCardTextures.h"

#include "kernel/GameSlot.h"

namespace {
struct BigCardTextureHolder {
  std::shared_ptr<BigCardTextures::Service> service;
};
BigCardTextureHolder& bigCardTextureHolder() {
  return GameSlot::current().single<BigCardTextureHolder>([] { return std::make_shared<BigCardTextureHolder>(); });
}
}  // namespace

namespace BigCardTextures {

void install(std::shared_ptr<Service> service) { bigCardTextureHolder().service = std::move(service); }

Service& service() {
  auto& h = bigCardTextureHolder();
  // Stored on first use, so later calls add to the same recorder.
  if (!h.service) h.service = std::make_shared<Recorder>();
  return *h.service;
}

Recorder* recorder() { return dynamic_cast<Recorder*>(&service()); }

}  // namespace BigCardTextures
