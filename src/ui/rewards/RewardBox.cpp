/*
 * Turns a list of rewards into queued dialogs. popWithData puts the list in display order with
 * resortItem, walks it in pairs and hands each item or pair to the popWithData of a box class;
 * nothing is kept between calls. The caller's callback goes with the last box, so the order of the
 * queueing calls decides when the caller hears back.
 */
#include "rewards/RewardBox.h"

#include <array>
#include <string>

#include "common/RewardBoxItem.h"
#include "common/RewardBoxMsg.h"
#include "rewards/RewardBoxBigCard.h"
#include "ui/VUXDialogQueue.h"

namespace {

// The position here is the place in the ordered list. A kind that is neither named here nor
// "cardid" matches no slot and falls out of the result.
constexpr std::array<const char*, 7> kSlots = {"coin",     "diamond", "exp",  "ticket",
                                               "fragment", "title",   "skill"};

bool isKind(const rt::Value& item, const char* kind) { return item.get("name") == rt::Value(kind); }

// The box of a card or a title, with cb.
void queueOwnBox(const rt::Value& item, const RewardBox::Callback& cb) {
  if (isKind(item, "cardid"))
    RewardBoxBigCard::popWithData(item.get("value").toUint(), cb);
  else
    RewardBoxTitle::popWithData(nullptr, item.get("value").toUint(), cb);
}

bool hasOwnBox(const rt::Value& item) { return isKind(item, "cardid") || isKind(item, "title"); }

}  // namespace

// For example title, coin 5, cardid 7, coin 9 comes out as coin 9, title, cardid 7.
rt::Value RewardBox::resortItem(const rt::Value& itemArray) {
  std::array<rt::Value, kSlots.size()> slots;
  rt::Value cards = rt::Value::array();
  for (const rt::Value& item : itemArray.items()) {
    if (isKind(item, "cardid")) {
      cards.push(item);
      continue;
    }
    for (size_t i = 0; i < kSlots.size(); ++i)
      if (isKind(item, kSlots[i])) slots[i] = item;
  }
  rt::Value out = rt::Value::array();
  // A slot still undefined is a kind the list did not hold.
  for (const rt::Value& slot : slots)
    if (!slot.isUndefined()) out.push(slot);
  for (const rt::Value& card : cards.items()) out.push(card);
  return out;
}

void RewardBox::popWithData(const rt::Value& msg, const rt::Value& rewardItem, Callback onConfirm) {
  rt::Value list = resortItem(rewardItem);
  size_t n = list.size(), pairs = n / 2;
  bool odd = n % 2 == 1;
  for (size_t k = 0; k < pairs; ++k) {
    // Of four items the pair k = 1 carries the callback; of five neither pair does, and the single
    // item after the loop takes it.
    Callback cb = !odd && k == pairs - 1 ? onConfirm : nullptr;
    rt::Value first = list.at(2 * k), second = list.at(2 * k + 1), pending;
    if (hasOwnBox(first))
      queueOwnBox(first, nullptr);
    else
      pending = first;
    if (hasOwnBox(second)) {
      // The amount held back from the first place is queued before the second item's own box,
      // which keeps the list order.
      if (!pending.isUndefined()) RewardBoxItem::popWithData(msg, pending, nullptr, nullptr);
      queueOwnBox(second, cb);
    } else if (!pending.isUndefined()) {
      RewardBoxItem::popWithData(msg, pending, second, cb);
    } else {
      RewardBoxItem::popWithData(msg, second, nullptr, cb);
    }
  }
  if (odd) {
    rt::Value last = list.at(n - 1);
    if (hasOwnBox(last))
      queueOwnBox(last, onConfirm);
    else
      RewardBoxItem::popWithData(msg, last, nullptr, onConfirm);
  }
}

void RewardBox::SetDoNotDisturbMode(bool flag) { VUXDialogQueue::o()->SetDoNotDisturbMode(flag); }
