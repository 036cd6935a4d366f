#include "data/DeckData.h"

#include <limits>

#include "rt/Error.h"
#include "rt/Json.h"

const rt::ClassInfo& DeckData::cls() {
  static const rt::ClassInfo c("vuxt.game.module.cardGroup.DeckData", &rt::Object::cls());
  return c;
}

DeckData::DeckData(const rt::Value& deck)
    : _uid(std::numeric_limits<double>::quiet_NaN()), _deckId(std::numeric_limits<double>::quiet_NaN()) {
  if (!deck.isObject()) throw rt::Error("DeckData: the deck is not an object", 1009, "TypeError");
  _uid = deck["uid"].toNumber();
  _deckId = deck["deckid"].toNumber();
  _isDefault = deck["isdefault"].truthy();
  rt::Value content = deck["deckcontent"];
  if (content.isString()) {
    rt::Value parsed;
    std::string why;
    if (!rt::JSON::tryParse(content.asString(), parsed, &why))
      throw rt::Error("DeckData: deckcontent is not JSON: " + why, 1132, "SyntaxError");
    _deckcontent = parsed.isArray() ? parsed : rt::Value(nullptr);
  } else if (content.isArray() || content.isNullish()) {
    _deckcontent = content.isArray() ? content : rt::Value(nullptr);
  } else {
    throw rt::Error("DeckData: deckcontent is neither an array nor a text", 1034, "TypeError");
  }
}

rt::Value DeckParser::initWithData(const rt::Value& data) {
  if (!data.isObject()) throw rt::Error("DeckParser: the deck reply is not an object", 1009, "TypeError");
  rt::Value list = data["alldecks"];
  if (list.isArray())
    for (const auto& deck : list.items()) _deckDataArr.push(rt::Value(std::make_shared<DeckData>(deck)));
  return _deckDataArr.empty() ? rt::Value(nullptr) : _deckDataArr;
}
