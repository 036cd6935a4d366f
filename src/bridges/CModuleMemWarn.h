// The resident memory-warning module (iOS only): on its first entry it registers for the system's
// memory warnings, and each one becomes "KEvent_MEM_WARN" on the bus.
#pragma once

#include <memory>

#include "extensions/MemoryWarning.h"
#include "kernel/CModuleBase.h"

class CModuleMemWarn : public CModuleBase {
  KESTROVE_CLASS(CModuleMemWarn, CModuleBase, "kestrove.bridges")
 public:
  CModuleMemWarn() : CModuleBase("CModuleMemWarn") {}
  ~CModuleMemWarn() override;

 protected:
  void onInit(const rt::Value& params) override;

 private:
  void _onReceiveMemoryWarningNotification(rt::Event& event);
  std::shared_ptr<MemoryWarning> _memwarn;
  rt::EventListener _onWarning =
      rt::EventListener::bind(this, &CModuleMemWarn::_onReceiveMemoryWarningNotification);
};
