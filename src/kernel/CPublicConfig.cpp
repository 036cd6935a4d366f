#include "kernel/CPublicConfig.h"

#include "kernel/GameSlot.h"

#include "rt/System.h"

CPublicConfig* CPublicConfig::o() {
  return &GameSlot::current().single<CPublicConfig>(
      [] { return std::shared_ptr<CPublicConfig>(new CPublicConfig()); });
}

CPublicConfig::CPublicConfig() { _reset(); }

void CPublicConfig::_reset() {
  const auto& s = rt::Settings::o();
  ERROR_LOG_SERVER = "http://" + s.get("server.errorLogHost", "127.0.0.1") + ":" +
                     s.get("server.errorLogPort", "8080") + "/clientError";
}
