/*
 * Measures a deck against its size and level limits, shows the results in text fields and passes
 * an accepted deck on for saving. A deck list can mix cards with placeholder slots, and save
 * strips these before it checks or counts. currentCost collects the limit and the VIP allowance,
 * which showLevelTotal and brokenRule both apply to a sum of card levels.
 */
#include "cards/DeckRules.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "common/MessageBox.h"
#include "common/QuestionBox.h"
#include "data/ButtonService.h"
#include "data/DataManagers.h"
#include "data/UserCardData.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLanguage.h"

namespace {
constexpr uint32_t kRed = 0xFF0000, kYellow = 0xFFFF00, kWhite = 0xFFFFFF;

std::string text(const std::string& key, const rt::Value& params = nullptr) {
  return CToolLanguage::o()->getLanguageString(key, params);
}
}  // namespace

uint32_t DeckRules::deckMinCount() {
  return ButtonService::inst()->cardEightUnlocked() ? DECK_MIN_COUNT : DECK_MIN_COUNT_EX;
}

rt::Value DeckRules::emptySlot() { return rt::Value::object({{"showEmpty", true}}); }

// The key's presence marks a slot, whatever its value.
bool DeckRules::isEmptySlot(const rt::Value& entry) { return entry.isObject() && entry.has("showEmpty"); }

// Pushes into the caller's own array despite the const reference: 5 entries with a minCount of 8
// gain three slots, and a longer list is unchanged.
void DeckRules::padWithEmptySlots(const rt::Value& content, uint32_t minCount) {
  while (content.isArray() && content.size() < minCount) content.push(emptySlot());
}

rt::Value DeckRules::realCards(const rt::Value& content) {
  rt::Value out = rt::Value::array();
  if (!content.isArray()) return out;
  for (const auto& e : content.items())
    if (!isEmptySlot(e)) out.push(e);
  return out;
}

void DeckRules::showCardCount(fl::TextField& field, uint32_t value, uint32_t minCount) {
  field.setText(rt::numberToText(value));
  field.setTextColor(ButtonService::inst()->cardEditUnlocked() && value < minCount ? kRed : kWhite);
}

DeckRules::Cost DeckRules::currentCost() {
  Cost c;
  // Absent VIP or user data counts as level 0.
  rt::Value vip = CEngine::getData("CDataUserVipInfo");
  c.viplevel = vip.isNullish() ? 0 : vip["viplevel"].toUint();
  c.allowance = VipDataManager::GetUserCostDownLevel(c.viplevel);
  rt::Value user = CEngine::getData("CDataUserInfo");
  c.limit = LevelDataManager::GetCurrentLevelCost(user.isNullish() ? 0 : user["level"].toUint());
  return c;
}

double DeckRules::levelTotal(const rt::Value& content) {
  double total = 0;
  if (!content.isArray()) return total;
  for (const auto& e : content.items())
    if (auto card = e.as<UserCardData>()) total += card->level();
  return total;
}

void DeckRules::showLevelTotal(fl::TextField& field, double total, const Cost& cost) {
  double used = total - cost.allowance;
  // An allowance above the total shows 0, as with 12 - 20; NaN is kept rather than hidden as 0.
  if (!(used > 0)) used = std::isnan(used) ? used : 0;
  std::string usedText = rt::numberToText(used);
  std::string limitText = rt::numberToText(cost.limit);
  if (cost.viplevel > 0 && cost.allowance != 0) {
    // With 30 used, VIP 3 and a limit of 50 the text is "30 (VIP3) / 50": characters 0 to 9 turn
    // yellow, and 2 to 9 also get size 14.
    std::string head = usedText + " (VIP" + rt::numberToText(cost.viplevel) + ")";
    field.setText(head + " / " + limitText);
    fl::TextFormat yellow;
    yellow.color = kYellow;
    field.setTextFormat(yellow, 0, static_cast<int>(head.size()));
    field.setAutoSize("left");
    yellow.size = 14;
    field.setTextFormat(yellow, static_cast<int>(usedText.size()), static_cast<int>(head.size()));
  } else {
    field.setText(usedText + " / " + limitText);
    field.setTextColor(kWhite);
  }
  // Applied last so that red replaces the yellow on the used number alone. Reaching the limit
  // exactly is allowed.
  if (used > cost.limit) {
    fl::TextFormat red;
    red.color = kRed;
    field.setTextFormat(red, 0, static_cast<int>(usedText.size()));
  }
}

// Returns a language key, or "" for a valid deck; cost is reported ahead of a repeated type. With
// a limit of 50 and an allowance of 5, a sum of 55 passes and 56 fails.
std::string DeckRules::brokenRule(const rt::Value& cards, const Cost& cost) {
  double sum = 0;
  std::unordered_set<double> types;
  bool sameType = false;
  if (cards.isArray())
    for (const auto& e : cards.items()) {
      sum += e["level"].toNumber();
      double type = e["cardType"].toNumber();
      if (!types.insert(type).second) sameType = true;
    }
  if (cost.limit < sum - cost.allowance) return "CARD_EDIT_OVER_COST";
  if (sameType) return "CARD_EDIT_NOT_ALLOW_SAME_TYPE";
  return "";
}

bool DeckRules::_CheckDeck(const rt::Value& cards, const Tell& tell) {
  std::string broken = brokenRule(cards, currentCost());
  if (broken.empty()) return true;
  if (tell)
    tell(text(broken));
  else
    MessageBox::popWithData(text(broken));
  return false;
}

void DeckRules::save(const rt::Value& deckcontent, uint32_t minCount, const std::function<void(const rt::Value&)>& doSetDeck,
                     const Tell& tell, const Ask& ask) {
  rt::Value cards = realCards(deckcontent);
  rt::Value ids = rt::Value::array();
  for (const auto& e : cards.items()) ids.push(e["cardOrderId"]);
  if (!_CheckDeck(cards, tell)) return;
  // Only real cards count, so 5 cards and 3 empty slots are short of 8 and lead to the question.
  if (ids.size() >= minCount) {
    doSetDeck(ids);
    return;
  }
  std::string question = text("CARD_EDIT_WARN1", rt::Value::object({{"value1", minCount}}));
  // Captured by copy, because the answer may come after save has returned.
  auto confirm = [doSetDeck, ids] { doSetDeck(ids); };
  if (ask)
    ask(question, confirm);
  else
    QuestionBox::popWithData(question, confirm);
}
