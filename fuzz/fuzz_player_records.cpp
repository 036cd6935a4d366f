// The player's records from server replies: a JSON reply runs through the deck parser (its "alldecks",
// with "deckcontent" texts parsed again) and the owned-card records of its "allcards" (the hero type
// reads the race table), then through the deck and card data modules' copies. A refused reply raises an
// rt::Error, which the session guard reports; nothing else may escape.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "data/CDataCards.h"
#include "data/DeckData.h"
#include "data/UserCardData.h"
#include "kernel/CEngine.h"
#include "rt/Error.h"
#include "rt/Json.h"
#include "rt/Runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rt::Runtime runtime(std::make_shared<rt::ManualClock>());
  rt::Value reply;
  if (!rt::JSON::tryParse(std::string(reinterpret_cast<const char*>(data), size), reply)) return 0;
  CEngine::assetManager()->addObject("group", rt::JSON::parse(R"([{"groupid": 1, "gskilleffecttype": 2}])"));
  try {
    DeckParser parser;
    rt::Value decks = parser.initWithData(reply);
    CDataDeck deckModule;
    deckModule.setData(decks);
  } catch (const rt::Error&) {
  }
  rt::Value cards = reply["allcards"];
  if (cards.isArray()) {
    rt::Value owned = rt::Value::array();
    for (const auto& c : cards.items()) {
      try {
        auto card = std::make_shared<UserCardData>(c);
        owned.push(rt::Value(card->clone()));
      } catch (const rt::Error&) {
      }
    }
    CDataCards cardModule;
    cardModule.setData(owned, false);
  }
  return 0;
}
