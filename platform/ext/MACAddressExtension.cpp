#include "ext/MACAddressExtension.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cctype>
#include <cstdlib>
#include <optional>

#include "ext/NativeSupport.h"
#include "rt/Error.h"
#include "rt/File.h"
#include "rt/System.h"

namespace ext {

namespace {

constexpr const char* kMachineIdPath = "/etc/machine-id";

std::string uuidForm(const unsigned char* b) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += digits[b[i] >> 4];
    out += digits[b[i] & 15];
  }
  return out;
}

bool isUuidForm(const std::string& s) {
  if (s.size() != 36) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  }
  return true;
}

std::optional<std::string> machineId() {
  try {
    rt::File file{std::string_view(kMachineIdPath)};
    if (!file.exists()) return std::nullopt;
    std::string text = file.readAll(128).toString();
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    if (text.size() != 32) return std::nullopt;
    for (char c : text)
      if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    return text;
  } catch (const rt::Error&) {
    return std::nullopt;
  }
}

// The identifier of one purpose: the setting, else derived from the installation id, else kept in
// storage.
std::string identifier(const char* setting, const char* purpose, const char* fileName) {
  std::string set = rt::Settings::o().get(setting);
  if (!set.empty()) return set;
  if (auto id = machineId()) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    std::string label = std::string("kestrove ") + purpose;
    if (HMAC(EVP_sha256(), id->data(), static_cast<int>(id->size()),
             reinterpret_cast<const unsigned char*>(label.data()), label.size(), mac, &n) &&
        n >= 16) {
      mac[6] = static_cast<unsigned char>((mac[6] & 0x0F) | 0x80);  // a name-based identifier
      mac[8] = static_cast<unsigned char>((mac[8] & 0x3F) | 0x80);
      return uuidForm(mac);
    }
  }
  if (auto kept = readStorageFile(fileName, 128)) {
    if (isUuidForm(*kept)) return *kept;
    rt::trace("ERROR", std::string("MACAddress: ") + fileName + " is damaged; a new identifier is made");
  }
  unsigned char raw[16];
  if (RAND_bytes(raw, sizeof raw) != 1) throw rt::Error("no random bytes for an identifier", 0, "IOError");
  raw[6] = static_cast<unsigned char>((raw[6] & 0x0F) | 0x40);
  raw[8] = static_cast<unsigned char>((raw[8] & 0x3F) | 0x80);
  std::string made = uuidForm(raw);
  writeStorageFile(fileName, made);
  return made;
}

}  // namespace

std::string deviceIdentifier() { return identifier("deviceId", "device identifier", "device-id.txt"); }

std::string advertisingIdentifier() {
  return identifier("device.ifa", "advertising identifier", "device-ifa.txt");
}

std::string ifaText(const std::string& platformForm) {
  std::string out;
  for (char c : platformForm)
    if (c != '-') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

double systemVersion(const std::string& osText) {
  for (size_t i = 0; i < osText.size(); ++i)
    if (std::isdigit(static_cast<unsigned char>(osText[i]))) return std::strtod(osText.c_str() + i, nullptr);
  return -1;
}

void MACAddressExtInitializer() {
  rt::trace("DEBUG", "MACAddressExtInitializer");
  rt::ExtensionContext::registerExtension(kMACAddressId, MACAddressContextInitializer);
}

bool MACAddressContextInitializer(const rt::Value&, const rt::StatusSender&, rt::NativeContext& out) {
  rt::trace("DEBUG", "MACAddressContextInitializer");
  out.functions["macaddress"] = [](const rt::ValueList&) { return rt::Value(deviceIdentifier()); };
  out.functions["getIFA"] = [](const rt::ValueList&) {
    double version = systemVersion(rt::Capabilities::os());
    if (version >= 0 && version < 6) return rt::Value(nullptr);
    return rt::Value(ifaText(advertisingIdentifier()));
  };
  out.finalizer = MACAddressContextFinalizer;
  return true;
}

void MACAddressContextFinalizer() { rt::trace("DEBUG", "MACAddressContextFinalizer"); }
void MACAddressExtFinalizer() { rt::trace("DEBUG", "MACAddressExtFinalizer"); }

}  // namespace ext
