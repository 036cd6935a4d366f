// Collects the log's lines for a test (on top of the manual loop; the log goes with the test's runtime).
#pragma once

#include <string>
#include <vector>

#include "kernel/CToolLog.h"
#include "support/ManualLoop.h"

class LogCaptureTest : public ManualLoopTest {
 protected:
  void SetUp() override {
    ManualLoopTest::SetUp();
    CToolLog::setSink([this](const std::string& line) { lines.push_back(line); });
    CToolLog::o()->loglevel(0);
  }
  // The message part of each line (after "[LEVEL] ", without the " (reply of ROUTE)" that a warning
  // logged while a request's answer is handled ends with).
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& l : lines) {
      auto p = l.find("] ");
      std::string m = p == std::string::npos ? l : l.substr(p + 2);
      auto reply = m.rfind(" (reply of ");
      if (reply != std::string::npos && m.back() == ')') m.erase(reply);
      out.push_back(m);
    }
    return out;
  }
  bool logged(const std::string& message) const {
    for (const auto& m : messages())
      if (m == message) return true;
    return false;
  }

  // A line at warning level or above names route (in its text or as the reply it was logged in).
  bool warnedNaming(const std::string& route) const { return warningsNaming(route) > 0; }
  // How many lines at warning level or above name what (a route, a file).
  int warningsNaming(const std::string& what) const {
    int n = 0;
    for (const auto& l : lines)
      if ((l.find("[WARN] ") != std::string::npos || l.find("[ERROR] ") != std::string::npos) &&
          l.find(what) != std::string::npos)
        ++n;
    return n;
  }

  std::vector<std::string> lines;
};
