/*
 * Keeps the text table in two forms built by init: an object for lookup by id and a list of the
 * raw rows in table order. Until init has succeeded, lookups find nothing. getLanguageString looks
 * a text up and lets CToolString fill its placeholders; checkedText tests the key first, so an
 * unknown one never reaches the assertion there.
 */
#include "kernel/CToolLanguage.h"

#include <memory>

#include "gpu/AssetManager.h"
#include "kernel/CEngine.h"
#include "kernel/CToolClone.h"
#include "kernel/CToolLog.h"
#include "kernel/CToolString.h"
#include "kernel/GameSlot.h"

CToolLanguage* CToolLanguage::o() {
  return &GameSlot::current().single<CToolLanguage>(
      [] { return std::shared_ptr<CToolLanguage>(new CToolLanguage()); });
}

void CToolLanguage::resetInstance() { GameSlot::current().replace<CToolLanguage>(nullptr); }

void CToolLanguage::init() {
  // The flag is set after a complete fill, so a call that found no table can be repeated later.
  if (_isInited) return;
  _languageObject = rt::Value::object();
  _languageArr = rt::Value::array();
  // The same copy the JSON table store hands out; the shared table stays in the asset manager.
  rt::Value table = CToolClone::clone(CEngine::assetManager()->getObject("lang_cn"));
  if (!table.isArray()) {
    CToolLog::o()->error("text table: \"lang_cn\" is missing or not a list; every text is empty");
    return;
  }
  for (const auto& row : table.items()) {
    rt::Value id = row["langid"];
    rt::Value text = row["lang_cn"];
    // A row without an id goes into the list but not into the lookup object. A null text is stored
    // as "" because hasLanguageString takes a null entry for an unknown key.
    if (!id.isNullish())
      _languageObject.set(id.toString(), text.isNullish() ? rt::Value("") : text.toString());
    _languageArr.push(row);
  }
  _isInited = true;
}

bool CToolLanguage::hasLanguageString(const std::string& LanguageID, const rt::Value&) const {
  return _languageObject.isObject() && !_languageObject.get(LanguageID).isNullish();
}

std::string CToolLanguage::getLanguageString(const std::string& LanguageID, rt::Value params) {
  if (!params.isObject()) params = rt::Value::object();
  // These entries go into the same object as the caller's values, since replaceStringByKey walks
  // one set of keys; a caller's own entry of the same name is overwritten.
  params.set("null", "");
  params.set("+", ",");
  params.set("\\n", "\n");
  bool known = hasLanguageString(LanguageID);
  CToolAssert::assert_(known, "找不到指定语言ID对应语言资源 ID[" + LanguageID + "]");
  if (!known) return "";
  return CToolString::replaceStringByKey(_languageObject.get(LanguageID).toString(), params);
}

std::string CToolLanguage::checkedText(const std::string& who, const std::string& LanguageID,
                                       const rt::Value& params) {
  if (!hasLanguageString(LanguageID)) {
    CToolLog::o()->warn(who + ": no text " + LanguageID);
    return "";
  }
  return getLanguageString(LanguageID, params);
}

rt::Value CToolLanguage::getLanguageStringArr(const std::string& LanguageID, rt::Value params) {
  if (!params.isObject()) params = rt::Value::object();
  params.set("null", "");
  params.set("+", ",");
  rt::Value out = rt::Value::array();
  for (const auto& row : _languageArr.items()) {
    std::string id = row["langid"].isNullish() ? std::string() : row["langid"].toString();
    // The family runs up to and including the last "_": ITEM_NAME_12 belongs to "ITEM_NAME_", so
    // LanguageID must be given with its trailing "_". An id without "_" has the family "".
    size_t cut = id.rfind('_');
    std::string family = cut == std::string::npos ? std::string() : id.substr(0, cut + 1);
    if (family == LanguageID) out.push(row);
  }
  return out;
}
