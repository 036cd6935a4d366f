// The mailbox's readers of server text: a JSON list of mails runs through the mail records, each mail's
// "award" text through the award reader (card names from the sample card and text tables), and the list's
// objects through the claim's reward items. Tables come from content/json under KESTROVE_SOURCE_DIR (the
// source folder; default "."):
//   KESTROVE_SOURCE_DIR=$PWD build/fuzz/fuzz/fuzz_mail_awards -max_total_time=180 -max_len=4000000 CORPUS
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "kernel/CEngine.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "rt/Json.h"
#include "rt/Runtime.h"
#include "social/MailController.h"

namespace {

void loadTable(const std::string& name) {
  const char* dir = std::getenv("KESTROVE_SOURCE_DIR");
  std::ifstream in(std::string(dir ? dir : ".") + "/content/json/" + name + ".json", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  rt::Value table;
  if (rt::JSON::tryParse(text.str(), table)) CEngine::assetManager()->addObject(name, table);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One runtime for the whole run, its tables loaded once (reading them per input took most of the time).
  static rt::Runtime* runtime = [] {
    auto* r = new rt::Runtime(std::make_shared<rt::ManualClock>());
    CToolLog::o()->loglevel(CToolLog::_ERRORFLAG);
    for (const char* name : {"cardbase", "lang_cn"}) loadTable(name);
    CToolLanguage::o()->init();
    return r;
  }();
  (void)runtime;
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The bytes as an award text, then as a mail list.
  MailController::parseAwardStr(text);
  rt::Value list;
  if (!rt::JSON::tryParse(text, list) || !list.isArray()) return 0;
  for (const auto& element : list.items()) {
    auto mail = std::make_shared<MailData>(element);
    rt::Value award = element.isObject() ? element.get("award") : rt::Value();
    if (award.isString()) MailController::parseAwardStr(award.toString());
    MailController::awardItems(element);
  }
  return 0;
}
