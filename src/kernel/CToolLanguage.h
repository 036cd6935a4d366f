// The text table: every user-facing text by an UPPER_CASE key, filled once from the table "lang_cn"
// (rows {langid, lang_cn}) of the engine asset manager. Texts carry "{name}" placeholders; "{null}"
// gives "", "{+}" a comma and "{\n}" (backslash, n) a line break.
#pragma once

#include <string>

#include "rt/Value.h"

class CToolLanguage {
 public:
  static CToolLanguage* o();
  // Drops the table (tests).
  static void resetInstance();

  // Fills the table once from a copy of "lang_cn". A missing or malformed table is logged and leaves
  // the text table empty and not initialised.
  void init();
  bool isInited() const { return _isInited; }
  bool hasLanguageString(const std::string& LanguageID, const rt::Value& params = nullptr) const;
  // The filled text, or "" for an unknown key (a debug build stops at an assertion). The three
  // standard placeholders are added to the caller's params object.
  std::string getLanguageString(const std::string& LanguageID, rt::Value params = nullptr);
  // The filled text of a key made from server or table values: "" and a warning "WHO: no text KEY" when
  // the table lacks it (no assertion: such a key is outside input).
  std::string checkedText(const std::string& who, const std::string& LanguageID,
                          const rt::Value& params = nullptr);
  // The raw rows whose key is LanguageID followed by a part without "_", in table order.
  rt::Value getLanguageStringArr(const std::string& LanguageID, rt::Value params = nullptr);

 private:
  CToolLanguage() = default;
  bool _isInited = false;
  rt::Value _languageObject = nullptr;
  rt::Value _languageArr = nullptr;
};
