#include "kernel/CPublicConfig.h"

#include "rt/System.h"

CPublicConfig* CPublicConfig::o() {
  static CPublicConfig instance;
  return &instance;
}

CPublicConfig::CPublicConfig() { _reset(); }

void CPublicConfig::_reset() {
  const auto& s = rt::Settings::o();
  ERROR_LOG_SERVER = "http://" + s.get("server.errorLogHost", "127.0.0.1") + ":" +
                     s.get("server.errorLogPort", "8080") + "/clientError";
}
