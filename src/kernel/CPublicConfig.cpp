/*
 * Holds the one public configuration of the current game slot and builds its starting record from
 * the runtime settings.
 */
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
  // A fresh object drops members added since the last reset; the order of the calls below is the
  // order record() shows.
  _record = rt::Value::object();
  _record.set("ERROR_LOG_SERVER", "http://" + s.get("server.errorLogHost", "127.0.0.1") + ":" +
                                      s.get("server.errorLogPort", "5788") + "/clientError");
  _record.set("RESOUNRCE_SERVER", s.get("server.resourceBase", "http://127.0.0.1:8080/"));
  _record.set("MD5_REMOTE", "");
  _record.set("MD5_LOCAL", nullptr);
  _record.set("PHP_SERVER_BASE", s.get("server.webServiceBase", "http://127.0.0.1:10543/"));
}
