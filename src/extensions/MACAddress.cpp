/*
 * Asks the native side for device identifiers through one context kept in the game slot, made on
 * construction if the slot has none yet.
 */
#include "extensions/MACAddress.h"

#include "kernel/GameSlot.h"

namespace {
struct MACAddressContext {
  std::shared_ptr<rt::ExtensionContext> context;
};
}  // namespace

std::shared_ptr<rt::ExtensionContext>& MACAddress::extContext() {
  return GameSlot::current()
      .single<MACAddressContext>([] { return std::make_shared<MACAddressContext>(); })
      .context;
}

MACAddress::MACAddress() {
  if (!extContext()) extContext() = rt::ExtensionContext::createExtensionContext(EXTENSION_ID, nullptr);
}

std::string MACAddress::GetMACAddress() {
  auto context = extContext();
  if (!context) return "";
  rt::Value v = context->call("macaddress");
  return v.isNullish() ? std::string() : v.toString();
}

rt::Value MACAddress::getIFA() {
  auto context = extContext();
  if (!context) return rt::Value("");
  rt::Value v = context->call("getIFA");
  // Null has to pass through as null, since callers can tell it from an empty text; undefined
  // becomes "", whereas GetMACAddress turns both into "".
  if (v.isNull()) return v;
  return rt::Value(v.isUndefined() ? std::string() : v.toString());
}
