/*
 * Feeds the shared configuration record from local storage on init and from setData later. Both go
 * through copyOnto, so the module holds no record of its own.
 */
#include "data/CDataPublicConfig.h"

#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CPublicConfig.h"

namespace {
void copyOnto(const rt::Value& from) {
  if (!from.isObject()) return;
  auto* config = CPublicConfig::o();
  // Copying the record onto itself changes nothing.
  if (from.sameReference(config->record())) return;
  // Members that from lacks keep their current values, so a partial object is enough to change a
  // single setting.
  for (const auto& key : from.keys()) config->set(key, from.get(key));
}
}  // namespace

void CDataPublicConfig::onInit(const rt::Value& params) {
  CDataModuleBase::onInit(params);
  copyOnto(loadData(KEY));
}

rt::Value CDataPublicConfig::getData(const rt::Value&) { return CPublicConfig::o()->record(); }

void CDataPublicConfig::setData(const rt::Value& data, const rt::Value&) {
  if (isNoData(data)) return;
  copyOnto(data);
  saveData(CPublicConfig::o()->record(), KEY, false);
  CEventBus::sharedBus()->dispatchEventWith(CDataEventConsts::KDataPublicConfig, false, data);
}
