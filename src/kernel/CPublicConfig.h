// The public configuration: addresses the server side hands out (replaced when the version check's
// public configuration arrives).
#pragma once

#include <string>

class CPublicConfig {
 public:
  static CPublicConfig* o();

  // The error-report address: http://<server.errorLogHost>:<server.errorLogPort>/clientError by default.
  std::string ERROR_LOG_SERVER;

  // The defaults again, from the current settings (tests).
  void _reset();

 private:
  CPublicConfig();
};
