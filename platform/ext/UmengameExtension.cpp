#include "ext/UmengameExtension.h"

#include <utility>

#include "ext/NativeSupport.h"
#include "rt/Error.h"
#include "rt/Json.h"
#include "rt/System.h"

namespace ext {

namespace {

// Argument forms, one letter per argument: s text, i int (uint is read as a signed int too), n Number,
// b Boolean, a attribute list.
const std::pair<const char*, const char*> kFunctions[] = {
    {"initUmengame", "sis"},
    {"setCrashReportEnabled", "b"},
    {"setAppVersion", "s"},
    {"pay", "nin"},
    {"payForItem", "nisin"},
    {"use", "sin"},
    {"buy", "sin"},
    {"startLevel", "s"},
    {"finishLevel", "s"},
    {"failLevel", "s"},
    {"setUserLevel", "s"},
    {"setUserId", "siis"},
    {"bonus", "ni"},
    {"bonusWithItem", "sini"},
    {"event", "s"},
    {"eventWithLabel", "ss"},
    {"eventWithAttributes", "sa"},
    {"eventWithAccumulation", "si"},
    {"eventWithLabelAndAccumulation", "ssi"},
    {"beginEvent", "s"},
    {"endEvent", "s"},
    {"beginEventWithPrimaryKey", "ssa"},
    {"endEventWithPrimaryKey", "ss"},
    {"beginEventWithLabel", "ss"},
    {"endEventWithLabel", "ss"},
    {"beginLogPageView", "s"},
    {"endLogPageView", "s"},
    {"checkUpdate", "sss"},
};
const std::pair<const char*, const char*> kAndroidOnly[] = {
    {"onResume", ""}, {"onPause", ""}, {"openActivityDurationTrack", "b"}};

rt::Value readArgument(char form, const rt::Value& v) {
  switch (form) {
    case 's':
      return v.isNullish() ? rt::Value("") : rt::Value(v.toString());
    case 'i':
      return rt::Value(v.toInt());
    case 'n':
      return rt::Value(v.toNumber());
    case 'b':
      return rt::Value(v.truthy());
    default: {
      // [key, value, key, value, ...] -> {key: value text}; an odd last key is left out.
      rt::Value dict = rt::Value::object();
      const auto& items = v.items();
      for (size_t i = 0; i + 1 < items.size(); i += 2)
        dict.set(items[i].isNullish() ? "" : items[i].toString(),
                 rt::Value(items[i + 1].isNullish() ? std::string() : items[i + 1].toString()));
      return dict;
    }
  }
}

rt::Value record(const std::string& name, const std::string& forms, const rt::ValueList& args) {
  rt::Value read = rt::Value::array();
  for (size_t i = 0; i < forms.size(); ++i)
    read.push(readArgument(forms[i], i < args.size() ? args[i] : rt::Value()));
  rt::Value line = rt::Value::object({{"time", rt::wallTimeMs()}, {"function", name}, {"arguments", read}});
  if (name == "checkUpdate")
    line.set("dialog",
             rt::Value::object(
                 {{"title", read[0]}, {"cancelButtonTitle", read[2]}, {"otherButtonTitle", read[1]}}));
  try {
    appendStorageLine(kAnalyticsFile, rt::JSON::stringify(line));
  } catch (const rt::Error& e) {
    rt::trace("ERROR", "umengame: " + e.message());
  }
  rt::trace("DEBUG", "umengame " + name + " " + rt::JSON::stringify(read));
  return nullptr;
}

}  // namespace

void umengameExtInitializer() {
  rt::ExtensionContext::registerExtension(kUmengameId, umengameContextInitializer);
}

bool umengameContextInitializer(const rt::Value&, const rt::StatusSender&, rt::NativeContext& out) {
  auto add = [&out](const char* name, const char* forms) {
    std::string n = name, f = forms;
    out.functions[n] = [n, f](const rt::ValueList& args) { return record(n, f, args); };
  };
  for (const auto& [name, forms] : kFunctions) add(name, forms);
  if (rt::Capabilities::platform() == "Android")
    for (const auto& [name, forms] : kAndroidOnly) add(name, forms);
  out.finalizer = umengameContextFinalizer;
  return true;
}

void umengameContextFinalizer() {}
void umengameExtFinalizer() {}

}  // namespace ext
