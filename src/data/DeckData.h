// The player's decks: DeckData is one deck {uid, deckId, isDefault, deckcontent}, built from a server deck
// object whose "deckcontent" is an array of card order ids or the JSON text of one. DeckParser turns a
// deck reply or push (its "alldecks") into DeckData records.
//
// A deck or reply that is not an object, and a "deckcontent" text that is not JSON, raise an rt::Error
// to the caller (the reply handlers run inside the session guard, which reports it).
#pragma once

#include <memory>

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

 private:
  rt::Value _deckDataArr = rt::Value::array();
};
