// The client-side deck rules shared by the deck overview and the deck editor.
//
// Deck minimum: DECK_MIN_COUNT (8) once the eight-card unlock is done, else DECK_MIN_COUNT_EX (2); deck
// contents are padded with empty-slot markers ({showEmpty: true}, told apart by that own key) up to it,
// and the card count shows red below it once deck editing is unlocked.
//
// Level total: the sum of `level` over the real cards; cost = max(sum - the VIP allowance, 0) against
// the cost limit of the player's level. With a VIP level and an allowance the line reads
// "cost (VIPn) / limit", its head yellow and the VIP part also in size 14 (the run measured from the
// text, so two-digit VIP levels fit); else "cost / limit" in white. Cost digits above the limit are red.
//
// Saving: the cost rule first (refused when limit < sum - allowance: "CARD_EDIT_OVER_COST"), then no two
// cards of one card type ("CARD_EDIT_NOT_ALLOW_SAME_TYPE"); the ids go in deck order without markers,
// and a deck below the minimum is sent only after the question "CARD_EDIT_WARN1" {value1: minimum}.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "rt/Value.h"

namespace fl {
class TextField;
}

class DeckRules {
 public:
  static constexpr uint32_t DECK_MIN_COUNT = 8;
  static constexpr uint32_t DECK_MIN_COUNT_EX = 2;

  static uint32_t deckMinCount();
  static rt::Value emptySlot();
  static bool isEmptySlot(const rt::Value& entry);
  // Appends markers until content (an array) holds minCount entries.
  static void padWithEmptySlots(const rt::Value& content, uint32_t minCount);
  // The entries of content that are no markers, in order.
  static rt::Value realCards(const rt::Value& content);

  static void showCardCount(fl::TextField& field, uint32_t value, uint32_t minCount);

  struct Cost {
    uint32_t viplevel = 0;
    uint32_t allowance = 0;
    double limit = 0;
  };
  // From "CDataUserVipInfo", "CDataUserInfo" and the VIP and level tables.
  static Cost currentCost();
  // The sum of level over the real cards of content (0 without content).
  static double levelTotal(const rt::Value& content);
  static void showLevelTotal(fl::TextField& field, double total, const Cost& cost);

  // The text key of the first rule the real cards break, or "" when they pass.
  static std::string brokenRule(const rt::Value& cards, const Cost& cost);

  // Where the messages go: a message box and a question box by default.
  using Tell = std::function<void(const std::string& text)>;
  using Ask = std::function<void(const std::string& text, std::function<void()> onConfirm)>;
  // The rules over the real cards; the first broken shows its message and answers false.
  static bool _CheckDeck(const rt::Value& cards, const Tell& tell = nullptr);
  // The save of a deck's content: rules, then (below minCount, after the question) doSetDeck with the
  // card order ids in deck order, markers left out.
  static void save(const rt::Value& deckcontent, uint32_t minCount, const std::function<void(const rt::Value&)>& doSetDeck,
                   const Tell& tell = nullptr, const Ask& ask = nullptr);
};
