/*
 * Keeps one energy service and one gift-box service per game slot, in holders that the current
 * slot creates on demand. A holder starts empty; service() fills an empty one with a Recorder, and
 * install replaces what is there.
 */
#include "ui/ShopServices.h"

#include "kernel/GameSlot.h"

namespace {
struct EnergyHolder {
  std::shared_ptr<CEnergyManager::Service> service;
};
EnergyHolder& holder() {
  return GameSlot::current().single<EnergyHolder>([] { return std::make_shared<EnergyHolder>(); });
}
}  // namespace

void CEnergyManager::install(std::shared_ptr<Service> s) { holder().service = std::move(s); }

CEnergyManager::Service& CEnergyManager::service() {
  // The holder owns the service, so a reference returned here may not outlive the next install.
  auto& h = holder();
  if (!h.service) h.service = std::make_shared<Recorder>();
  return *h.service;
}

// Asking goes through service(), so it creates the recorder when nothing is installed.
CEnergyManager::Recorder* CEnergyManager::recorder() { return dynamic_cast<Recorder*>(&service()); }

namespace {
struct GiftHolder {
  std::shared_ptr<GiftBoxes::Service> service;
};
GiftHolder& giftHolder() {
  return GameSlot::current().single<GiftHolder>([] { return std::make_shared<GiftHolder>(); });
}
}  // namespace

void GiftBoxes::install(std::shared_ptr<Service> s) { giftHolder().service = std::move(s); }

GiftBoxes::Service& GiftBoxes::service() {
  auto& h = giftHolder();
  if (!h.service) h.service = std::make_shared<Recorder>();
  return *h.service;
}

GiftBoxes::Recorder* GiftBoxes::recorder() { return dynamic_cast<Recorder*>(&service()); }
