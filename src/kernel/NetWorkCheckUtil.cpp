#include "kernel/NetWorkCheckUtil.h"

#include "kernel/CToolLog.h"

bool NetWorkCheckUtil::checkObjectData(const rt::Value& data) {
  if (data.isNullish()) {
    CToolLog::o()->warn("[NetWorkCheckUtil] no reply object");
    return true;
  }
  return data.get("errcode").truthy();
}
