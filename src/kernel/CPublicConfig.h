// The public configuration: an open record (its members in one object, in the order they first
// appeared) that the version check fills and "CDataPublicConfig" persists. Five members are declared and
// start with the build's values; any other member assigned to it is kept as it is.
//   ERROR_LOG_SERVER  the error-report address: http://<server.errorLogHost>:<server.errorLogPort>/clientError
//   RESOUNRCE_SERVER  the resource server's base address, ending in "/" (setting "server.resourceBase")
//   MD5_REMOTE        the manifest version the server announces: "" at first
//   MD5_LOCAL         the manifest version fetched last: null at first
//   PHP_SERVER_BASE   the web service's base address (setting "server.webServiceBase")
#pragma once

#include <string>
#include <string_view>

#include "rt/Value.h"

class CPublicConfig {
 public:
  static CPublicConfig* o();

  // A member (undefined when it was never set) and its assignment.
  rt::Value get(std::string_view name) const { return _record.get(name); }
  void set(std::string_view name, const rt::Value& value) { _record.set(name, value); }
  // The live record: every member, declared ones first.
  const rt::Value& record() const { return _record; }

  rt::Value ERROR_LOG_SERVER() const { return get("ERROR_LOG_SERVER"); }
  rt::Value RESOUNRCE_SERVER() const { return get("RESOUNRCE_SERVER"); }
  rt::Value MD5_REMOTE() const { return get("MD5_REMOTE"); }
  rt::Value MD5_LOCAL() const { return get("MD5_LOCAL"); }
  rt::Value PHP_SERVER_BASE() const { return get("PHP_SERVER_BASE"); }

  // The initial record again, from the current settings (tests).
  void _reset();

 private:
  CPublicConfig();
  rt::Value _record = rt::Value::object();
};
