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
  auto& h = holder();
  if (!h.service) h.service = std::make_shared<Recorder>();
  return *h.service;
}

CEnergyManager::Recorder* CEnergyManager::recorder() { return dynamic_cast<Recorder*>(&service()); }
