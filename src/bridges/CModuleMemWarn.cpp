/*
 * Turns the system's memory warnings into a bus event on iOS; on other platforms _memwarn stays
 * null and the module does nothing.
 */
#include "bridges/CModuleMemWarn.h"

#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/ManufacturerUtils.h"

CModuleMemWarn::~CModuleMemWarn() {
  // The listener is bound to this object, so it has to come off the source before the object goes.
  if (_memwarn)
    _memwarn->removeEventListener(MemoryWarningEvent::KDidReceiveMemoryWarningNotification, _onWarning);
}

void CModuleMemWarn::onInit(const rt::Value& params) {
  CModuleBase::onInit(params);
  if (ManufacturerUtils::getManufacturerType() != ManufacturerUtils::TYPE_IOS) return;
  _memwarn = std::make_shared<MemoryWarning>();
  _memwarn->addEventListener(MemoryWarningEvent::KDidReceiveMemoryWarningNotification, _onWarning);
  _memwarn->addObserver();
}

void CModuleMemWarn::_onReceiveMemoryWarningNotification(rt::Event&) {
  CEventBus::sharedBus()->dispatchEventWith(CEventConsts::KEvent_MEM_WARN, false);
}
