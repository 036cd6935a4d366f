// The player's decks: DeckData is one deck {uid, deckId, isDefault, deckcontent}, built from a server deck
// object whose "deckcontent" is an array of card order ids or the JSON text of one (read with the JSON
// reader's limits). DeckParser turns a deck reply or push (its "alldecks") into DeckData records, and
// resolves deck contents (server form: card order ids) into copies of owned-card records.
//
// A deck or reply that is not an object, a "deckcontent" text that is not JSON, and a deck to resolve
// whose content is no array raise an rt::Error to the caller (the reply handlers run inside the session
// guard, which reports it).
#pragma once

#include <cstdint>
#include <memory>

class UserCardData;
class UserCardsParser;

#include "rt/Object.h"
#include "rt/Value.h"

class DeckData : public rt::Object {
 public:
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  explicit DeckData(const rt::Value& deck);

  double uid() const { return _uid; }
  void uid(double v) { _uid = v; }
  double deckId() const { return _deckId; }
  void deckId(double v) { _deckId = v; }
  // An array, or null.
  const rt::Value& deckcontent() const { return _deckcontent; }
  void deckcontent(const rt::Value& v) { _deckcontent = v; }
  bool isDefault() const { return _isDefault; }
  void isDefault(bool v) { _isDefault = v; }

 private:
  double _uid;
  double _deckId;
  rt::Value _deckcontent = nullptr;
  bool _isDefault = false;
};

class DeckParser {
 public:
  // Appends a DeckData for each element of data's "alldecks" (when it is an array) to this parser's list
  // and answers that list (an array of DeckData handles), or null while it is empty.
  rt::Value initWithData(const rt::Value& data);

  void _configAllUserCardsParser(std::shared_ptr<UserCardsParser> userCardsParser) {
    _userCardsParser = std::move(userCardsParser);
  }
  // Resolution: empties the caller's converteddecksArr (when given) and answers a new array of new
  // DeckData, one per deck of deckDataArr (an array of DeckData), each with the deck's uid, deckId and
  // isDefault and, in the order of its ids, a clone of the owned record of each id; an id no record has
  // is skipped, an id listed twice gives two copies. The first record of an id wins.
  // With the configured parser (ids read as numbers); null when none is configured.
  rt::Value _convertToUserCardWithParser(const rt::Value& deckDataArr, const rt::Value& converteddecksArr);
  // Against the given records (ids read as uint32); null records give every deck an empty content.
  rt::Value _convertToUserCardWithAllCards(const rt::Value& userCards, const rt::Value& deckDataArr,
                                           const rt::Value& converteddecksArr);
  // The first record of the array, in order, with that card order id; null for a null array or none.
  static std::shared_ptr<UserCardData> selectUserCardDataByOrderId(uint32_t orderId, const rt::Value& userCardDataArr);

 private:
  rt::Value _deckDataArr = rt::Value::array();
  std::shared_ptr<UserCardsParser> _userCardsParser;
};
