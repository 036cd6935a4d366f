// The content-update manager's class side that the kernel needs: the application's version text.
#pragma once

#include <string>

class CUpdateManager {
 public:
  // The version number of the application (setting "app.version", "1.0.0" by default).
  static std::string getApplicationVersionNumber();
};
