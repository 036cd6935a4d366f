// Shows the server's system messages as alert strips while the module is entered (the push listener
// goes with the exit). A message's "{0}" placeholders become its delay "dtime" written as seconds
// ("TIME_SEC") up to 59 s, else as minutes ("TIME_MIN"), each rounded halves up; "timeout" is the
// alert's time in milliseconds (0 or absent: the alert's default). A negative or non-numeric dtime or
// timeout counts as 0 (no wrap to a huge unsigned value). Texts are shown plain, cut to MAX_TEXT units.
#pragma once

#include <cstddef>
#include <string>

#include "kernel/CModuleBase.h"
#include "kernel/CRemoteCall.h"

class CModuleSysMsgListener : public CModuleBase {
  KESTROVE_CLASS(CModuleSysMsgListener, CModuleBase, "kestrove.home")
 public:
  static constexpr const char* PUSH = "onRemoteSystemMessage";
  static constexpr size_t MAX_TEXT = 500;  // units of a message shown
  CModuleSysMsgListener() : CModuleBase("CModuleSysMsgListener") {}

  // The delay text of dtime milliseconds, e.g. "30秒" or "1分钟".
  static std::string delayText(const rt::Value& dtime);

  void _onRemoteSystemMessage(const rt::Value& m);

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  bool _listening = false;
  CRemoteCall::Action _onPush;
};
