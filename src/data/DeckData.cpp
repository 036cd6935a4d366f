/*
 * Turns server decks into DeckData records, then swaps the card order ids in their contents for
 * copies of owned cards. DeckParser collects the records from each reply; its two
 * _convertToUserCard methods index the owned cards once and hand that index, with their own way of
 * reading an id, to the shared resolve. The result is a fresh array of decks, so the source decks
 * keep their ids and can be resolved again when the owned cards change.
 */
#include "data/DeckData.h"

#include <limits>
#include <unordered_map>

#include "data/UserCardData.h"

#include "rt/Error.h"
#include "rt/Fields.h"
#include "rt/Json.h"

const rt::ClassInfo& DeckData::cls() {
  static const rt::ClassInfo c("vuxt.game.module.cardGroup.DeckData", &rt::Object::cls());
  return c;
}

DeckData::DeckData(const rt::Value& deck)
    : _uid(std::numeric_limits<double>::quiet_NaN()), _deckId(std::numeric_limits<double>::quiet_NaN()) {
  if (!deck.isObject()) throw rt::Error("DeckData: the deck is not an object", 1009, "TypeError");
  _uid = rt::field::number(deck, "uid");
  _deckId = rt::field::number(deck, "deckid");
  _isDefault = rt::field::truth(deck, "isdefault");
  rt::Value content = deck["deckcontent"];
  // Text that is valid JSON but no array, such as "{}", ends as null without an error, like a
  // missing content. A number or a flag raises.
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
  // A reply without an alldecks array adds nothing and raises nothing. Earlier records stay: a
  // reply of 3 decks followed by one of 2 answers 5 records.
  if (list.isArray())
    for (const auto& deck : list.items()) _deckDataArr.push(rt::Value(std::make_shared<DeckData>(deck)));
  return _deckDataArr.empty() ? rt::Value(nullptr) : _deckDataArr;
}

// ---- resolution ----

namespace {

// The owned records by card order id, the first record of an id kept.
std::unordered_map<double, std::shared_ptr<UserCardData>> indexByOrderId(const rt::Value& records) {
  std::unordered_map<double, std::shared_ptr<UserCardData>> index;
  if (!records.isArray()) return index;
  for (const auto& v : records.items())
    if (auto card = v.as<UserCardData>()) index.emplace(card->cardOrderId(), card);
  return index;
}

// Resolution over an index; readId turns an entry of a content into the id looked up.
rt::Value resolve(const rt::Value& deckDataArr, const rt::Value& converteddecksArr,
                  const std::unordered_map<double, std::shared_ptr<UserCardData>>& index,
                  double (*readId)(const rt::Value&)) {
  // Clearing comes before the decks are read, so the two arguments must be different arrays.
  if (converteddecksArr.isArray() && !converteddecksArr.empty()) converteddecksArr.clear();
  if (!deckDataArr.isArray()) throw rt::Error("DeckParser: the decks to resolve are not an array", 1009, "TypeError");
  rt::Value answer = rt::Value::array();
  for (const auto& v : deckDataArr.items()) {
    auto deck = v.as<DeckData>();
    if (!deck) throw rt::Error("DeckParser: a deck to resolve is no deck", 1034, "TypeError");
    rt::Value content = deck->deckcontent();
    // A deck whose content was stored as null raises here, which ends the whole resolution without
    // a partial answer.
    if (!content.isArray()) throw rt::Error("DeckParser: a deck's content is not an array", 1009, "TypeError");
    rt::Value resolved = rt::Value::array();
    for (const auto& entry : content.items()) {
      auto found = index.find(readId(entry));
      if (found != index.end()) resolved.push(rt::Value(found->second->clone()));
    }
    // The new deck passes through the same constructor as a server deck, so the keys need the
    // server's spelling ("deckid", "isdefault").
    answer.push(rt::Value(std::make_shared<DeckData>(rt::Value::object({{"uid", deck->uid()},
                                                                       {"deckid", deck->deckId()},
                                                                       {"isdefault", deck->isDefault()},
                                                                       {"deckcontent", resolved}}))));
  }
  return answer;
}

}  // namespace

rt::Value DeckParser::_convertToUserCardWithParser(const rt::Value& deckDataArr, const rt::Value& converteddecksArr) {
  // This return comes before resolve, so converteddecksArr is not emptied in this case.
  if (!_userCardsParser) return nullptr;
  return resolve(deckDataArr, converteddecksArr, indexByOrderId(_userCardsParser->userCardDataArr()),
                 [](const rt::Value& id) { return id.toNumber(); });
}

rt::Value DeckParser::_convertToUserCardWithAllCards(const rt::Value& userCards, const rt::Value& deckDataArr,
                                                     const rt::Value& converteddecksArr) {
  // The id goes back to double because the index is keyed by double.
  return resolve(deckDataArr, converteddecksArr, indexByOrderId(userCards),
                 [](const rt::Value& id) { return static_cast<double>(id.toUint()); });
}

std::shared_ptr<UserCardData> DeckParser::selectUserCardDataByOrderId(uint32_t orderId, const rt::Value& userCardDataArr) {
  if (!userCardDataArr.isArray()) return nullptr;
  for (const auto& v : userCardDataArr.items()) {
    auto card = v.as<UserCardData>();
    if (card && card->cardOrderId() == orderId) return card;
  }
  return nullptr;
}
