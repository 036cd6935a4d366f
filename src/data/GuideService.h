// The player's guide progress: a list of {guideName, step} entries, loaded once after login from
// "main.guideHandler.getGuideInfo" and then counted up locally as guides advance. Only the first entry
// of a name counts. Before a list has been loaded (or when the reply carried no "guides") the progress
// reads as empty: every guide answers false, and a step completed then starts a new list.
//
// The service belongs to the current runtime's game slot; every local step recomputes the feature flags
// (ButtonService::unlockButton).
#pragma once

#include <functional>
#include <string>

#include "rt/Value.h"

class GuideService {
 public:
  using Callback = std::function<void()>;

  static GuideService* inst();

  void shouldCardGuide(bool value) { _shouldCardGuide = value; }
  bool shouldCardGuideFlag() const { return _shouldCardGuide; }

  // Enters the wait overlay and loads the progress; the overlay is left entered (the caller leaves it).
  // On success the list is replaced and cb runs. On failure a box shows the server's errmsg (or
  // "未知错误"), the list stays and cb does not run. A caller that gives onFail takes the failure over:
  // the overlay comes down at once, so that the box can be confirmed, and confirming it runs onFail.
  void getUserGuideInfo(Callback cb = nullptr, Callback onFail = nullptr);
  // Whether the guide has at least guideStep completed steps.
  bool isGuide(const std::string& guideName, int guideStep) const;
  // One more completed step: counted locally, then cb (before the server hears of it), then reported
  // to the server; a failed report is only logged.
  void nextGuide(const std::string& guideName, Callback cb = nullptr);
  // One more completed step, locally only; the feature flags follow.
  void updateGuide2(const std::string& guidename);

  // The progress list (undefined before the first load).
  const rt::Value& guides() const { return _guideArr; }

 private:
  rt::Value firstEntry(const std::string& guideName) const;

  rt::Value _guideArr;
  bool _shouldCardGuide = false;
};
