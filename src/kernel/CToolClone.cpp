/*
 * Copies a value by writing it into a byte buffer and reading it back.
 */
#include "kernel/CToolClone.h"

#include <exception>

#include "kernel/CToolLog.h"
#include "rt/ByteArray.h"

rt::Value CToolClone::clone(const rt::Value& obj) {
  if (obj.isNull()) return nullptr;
  try {
    rt::ByteArray bytes;
    bytes.writeObject(obj);
    // Writing leaves the position behind the data; reading must start at the front.
    bytes.setPosition(0);
    return bytes.readObject();
  } catch (const std::exception& e) {
    CToolLog::o()->error(std::string("clone: cannot copy the value: ") + e.what());
    return nullptr;
  }
}
