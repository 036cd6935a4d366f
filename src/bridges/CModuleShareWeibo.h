// The share dialog, still a placeholder: entered with {style, defaultTxt, image, callback}, it logs the
// text it would share and leaves itself on the next turn, having nothing to show yet. Leaving it calls
// the callback of its last entry, once. It keeps the parameters of each entry; in a
// scripted run (setting "run.pictureDir", set by the first --screenshot) it writes the picture there.
#pragma once

#include <vector>

#include "kernel/CModuleBase.h"
#include "rt/Loop.h"

class CModuleShareWeibo : public CModuleBase {
  KESTROVE_CLASS(CModuleShareWeibo, CModuleBase, "kestrove.bridges")
 public:
  CModuleShareWeibo() : CModuleBase("CModuleShareWeibo") {}
  // The parameters of each entry, oldest first.
  const std::vector<rt::Value>& entries() const { return _entries; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  rt::Value _callback;
  std::vector<rt::Value> _entries;
  rt::TimerHandle _leave;
};
