#include "FollowerRewards.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include "fl/DisplayObject.h"
#include "fl/MovieClip.h"
#include "fl/Sprite.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLog.h"
#include "rt/Json.h"
#include "tower/CModuleGetCard.h"
#include "tower/GetCardMainView.h"
#include "ui/common/RewardBoxItem.h"
#include "ui/rewards/RewardBoxBigCard.h"
#include "ui/rewards/RewardBoxCard.h"

namespace app {

namespace {

// The amount a reward text shows ("+100", "x5", "× 5"): its first run of digits; 0 for none or a
// negative amount.
long long shownAmount(const std::string& text) {
  const size_t at = std::find_if(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) -
                    text.begin();
  if (at == text.size() || text.find('-') < at) return 0;
  long long n = 0;
  for (size_t i = at; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && n < 1000000000000LL; ++i)
    n = n * 10 + (text[i] - '0');
  return n;
}

// The record's kind a text of the result shows, empty for none; slot tells a reward slot's text.
std::string kindOf(const fl::TextField& field, bool& slot) {
  const std::string& name = field.name();
  slot = false;
  if (name == "playerGoldNum" || name == "extCoinText") return "coin";
  if (name == "playerExpNum" || name == "extExpText") return "exp";
  if (name == "rewardText") {
    // A reward slot of the result: its frame is the kind (1 diamonds, 3 tickets, 4 fragments; a card's
    // slot shows its name only, its box the card, and scores are no holding).
    auto clip = dynamic_cast<const fl::MovieClip*>(field.parent());
    if (!clip || (clip->name() != "reward1" && clip->name() != "reward2")) return "";
    slot = true;
    if (clip->currentFrame() == 1) return "diamond";
    if (clip->currentFrame() == 3) return "ldticket";
    if (clip->currentFrame() == 4) return "fragment";
  }
  return "";
}

// The record's kind of a reward box's item name, empty for one the record does not hold.
std::string boxKind(const std::string& name) {
  if (name == "coin" || name == "diamond" || name == "exp" || name == "fragment") return name;
  if (name == "ticket") return "ldticket";
  return "";
}

// In the shop a reward box follows a purchase whose price the same account push takes (a coin
// package's coins come with its price paid): the record holds only what is left of both.
bool inShop() {
  auto shop = CEngine::sharedEngine()->moduleManager()->getModule("CModuleShop");
  return shop && shop->isEnter();
}

ShownReward shownCard(long long cardId, std::weak_ptr<fl::DisplayObject> source) {
  return {"card", 1, "card " + std::to_string(cardId), std::move(source), ShownReward::From::Box, cardId};
}

bool sameSource(const ShownReward& a, const ShownReward& b) {
  return !a.source.owner_before(b.source) && !b.source.owner_before(a.source) && !a.source.expired() &&
         a.kind == b.kind;
}

}  // namespace

std::vector<ShownReward> shownRewards(const std::shared_ptr<fl::DisplayObject>& root) {
  std::vector<ShownReward> found;
  std::function<void(const std::shared_ptr<fl::DisplayObject>&)> walk = [&](const std::shared_ptr<fl::DisplayObject>& o) {
    if (!o || !o->visible()) return;
    if (auto field = std::dynamic_pointer_cast<fl::TextField>(o)) {
      bool slot = false;
      const std::string kind = kindOf(*field, slot);
      if (!kind.empty())
        found.push_back({kind, shownAmount(field->text()), field->text(), field,
                         slot ? ShownReward::From::Slot : ShownReward::From::Text});
    }
    if (auto box = std::dynamic_pointer_cast<RewardBoxItem>(o); box && !inShop()) {
      // What the box was given, {name, value} each; a value that is no whole positive number shows nothing gained.
      for (const rt::Value* item : {&box->firstItem(), &box->secItem()}) {
        if (!item->isObject()) continue;
        const std::string kind = boxKind(item->get("name").toString());
        const rt::Value value = item->get("value");
        if (kind.empty()) continue;
        const std::string shown = value.toString();
        found.push_back({kind, shownAmount(shown), "\u00D7 " + shown, box, ShownReward::From::Box});
      }
    }
    if (auto box = std::dynamic_pointer_cast<RewardBoxBigCard>(o); box && !inShop() && box->cardId() > 0)
      found.push_back(shownCard(box->cardId(), box));
    if (auto box = std::dynamic_pointer_cast<RewardBoxCard>(o); box && !inShop() && box->cardId() > 0)
      found.push_back(shownCard(box->cardId(), box));
    if (auto box = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(o))
      for (const auto& kid : box->children()) walk(kid);
  };
  walk(root);
  // The award draw: the cards of the backs the player turned (the others, turned at the leave, show
  // what could have been drawn).
  if (auto draw = CModuleGetCard::registered(); draw && draw->isEnter() && draw->mainView())
    for (const auto& back : draw->mainView()->backs())
      if (back.opened && back.card && back.clip && back.card->get("cardid").toInt() > 0)
        found.push_back(shownCard(back.card->get("cardid").toInt(), back.clip));
  return found;
}

void askHoldings(std::function<void(std::optional<Holdings>)> answer) {
  auto failed = [](const std::string& route, const rt::Value& reply) {
    if (reply.isObject() && !reply.get("errcode").truthy()) return false;
    CToolLog::o()->warn("FollowerRewards: the world's holdings are not known: " + route + " answered " +
                        rt::JSON::stringify(reply));
    return true;
  };
  static constexpr const char* kCards = "main.cardHandler.getAllCards";
  static constexpr const char* kFragments = "main.cardHandler.getUserFragmentInfo";
  CRemoteCall::o()->request(kCards, rt::Value::object(), CRemoteCall::Action([answer, failed](const rt::Value& cards) {
    if (failed(kCards, cards)) return answer(std::nullopt);
    Holdings held;
    for (const rt::Value& card : cards.get("allcards").items()) {
      if (!card.isObject()) continue;
      const long long order = card.get("cardorderid").toInt(), id = card.get("cardid").toInt();
      if (id > 0) held.cards[order] = id;
    }
    CRemoteCall::o()->request(kFragments, rt::Value::object(),
                              CRemoteCall::Action([answer, failed, held](const rt::Value& fragments) mutable {
                                if (failed(kFragments, fragments)) return answer(std::nullopt);
                                held.fragments = std::max<long long>(0, fragments.get("fragmentInfo").toInt());
                                answer(held);
                              }));
  }));
}

void RewardCheck::follow(const rt::Value& record) {
  if (!record.isObject()) return;
  for (const char* kind : {"coin", "exp", "diamond", "ldticket"}) {
    rt::Value v = record[kind];
    // An account without tickets holds none: its first ones come as the member's first value.
    if (!v.isNumber() && std::string(kind) == "ldticket" && v.isNullish()) v = rt::Value(0);
    if (!v.isNumber()) continue;
    const long long now = v.toInt();
    auto last = _last.find(kind);
    if (last != _last.end() && now > last->second) _gained[kind] += now - last->second;
    _last[kind] = now;
  }
}

std::vector<std::string> RewardCheck::settle(double nowMs, bool final) {
  std::vector<std::string> findings;
  const bool waited = !_waiting.empty();
  for (auto it = _waiting.begin(); it != _waiting.end();) {
    const ShownReward& r = it->reward;
    const bool world = worldKind(r.kind);
    long long& gained = r.kind == "card" ? _newCards[r.cardId] : _gained[r.kind];
    if (gained >= r.amount) {
      gained -= r.amount;
      _credited.push_back("reward credited: " + r.text + (r.kind == "card" ? "" : " " + r.kind));
      it = _waiting.erase(it);
    } else if (world && _answers < it->ask) {
      // The world has not answered for it yet; at the run's end that is said, not found.
      if (final) {
        _credited.push_back("reward not checked: " + r.text + (r.kind == "card" ? "" : " " + r.kind) +
                            " (the world had not answered when the run ended)");
        it = _waiting.erase(it);
      } else {
        ++it;
      }
    } else if (world) {
      if (r.kind == "card") {
        long long holds = 0;
        if (_holdings)
          for (const auto& [order, id] : _holdings->cards) holds += id == r.cardId;
        findings.push_back("reward not held: " + r.text + " (the world holds " + std::to_string(holds) +
                           " of card " + std::to_string(r.cardId) + ", none new since the last reward)");
      } else {
        findings.push_back("reward not held: " + r.text + " fragment (the world holds " +
                           std::to_string(_holdings ? _holdings->fragments : 0) + ", " + std::to_string(gained) +
                           " gained since the last reward)");
      }
      gained = 0;
      it = _waiting.erase(it);
    } else if (final || nowMs >= it->until) {
      findings.push_back("reward shown not in record: " + r.text + " " + r.kind + " (the record gained " +
                         std::to_string(gained) + " since the last result)");
      gained = 0;
      it = _waiting.erase(it);
    } else {
      ++it;
    }
  }
  // Once the rewards up are all settled, what else was gained does not count for the next ones (but a
  // card of the world's, which has an id of its own).
  if (waited && _waiting.empty() && _shown.empty()) _gained.clear();
  return findings;
}

bool RewardCheck::wantsHoldings() {
  if (!_askWanted) return false;
  _askWanted = false;
  ++_asks;
  return true;
}

void RewardCheck::held(const std::optional<Holdings>& holdings) {
  ++_answers;
  _askFailed = !holdings;
  if (!holdings) {
    // Asked again: what this answer was to decide waits for the next one.
    for (auto& w : _waiting)
      if (worldKind(w.reward.kind) && w.ask <= _answers) w.ask = _answers + 1;
    _askWanted = _asks == _answers;
    return;
  }
  if (_holdings) {
    for (const auto& [order, id] : holdings->cards) {
      auto before = _holdings->cards.find(order);
      if (before == _holdings->cards.end() || before->second != id) ++_newCards[id];
    }
    if (holdings->fragments > _holdings->fragments) _gained["fragment"] += holdings->fragments - _holdings->fragments;
  }
  _holdings = holdings;
}

void RewardCheck::askWorld(const rt::Value& record, double nowMs) {
  if (!record.isObject() || !record.get("level").truthy() || !CRemoteCall::o()->isConnected()) return;
  if ((_askFailed && nowMs < _askAgainAt) || !wantsHoldings()) return;
  _askAgainAt = nowMs + 1000;
  std::weak_ptr<std::vector<std::optional<Holdings>>> inbox = _inbox;
  askHoldings([inbox](std::optional<Holdings> h) {
    if (auto in = inbox.lock()) in->push_back(std::move(h));
  });
}

bool RewardCheck::repeats(const ShownReward& r) {
  if (r.from == ShownReward::From::Slot) {
    // A result's slot waits for its box, which the dialog queue may hold until the result is gone; a
    // new result's slots end the wait of the slots of results gone before.
    std::erase_if(_unpaired, [](const ShownReward& u) { return u.source.expired(); });
    _unpaired.push_back(r);
    return false;
  }
  if (r.from != ShownReward::From::Box) return false;
  auto twin = std::find_if(_unpaired.begin(), _unpaired.end(),
                           [&](const ShownReward& u) { return u.kind == r.kind && u.amount == r.amount; });
  if (twin == _unpaired.end()) return false;
  _unpaired.erase(twin);
  return true;
}

std::vector<std::string> RewardCheck::look(const std::vector<ShownReward>& shown, const rt::Value& record,
                                           double nowMs) {
  follow(record);
  for (auto& answer : std::exchange(*_inbox, {})) held(answer);
  std::erase_if(_left, [](const ShownReward& l) { return l.source.expired(); });
  std::vector<ShownReward> up;
  for (const auto& r : shown) {
    if (r.amount <= 0) continue;
    auto tracked = std::find_if(_shown.begin(), _shown.end(), [&](const ShownReward& s) { return sameSource(s, r); });
    if (tracked != _shown.end()) {
      *tracked = r;  // the latest look: a result's texts may fill in after it shows
      up.push_back(r);
      continue;
    }
    // A reward that went and is shown again (a box over a result hid it a moment) is no new one.
    if (std::any_of(_left.begin(), _left.end(), [&](const ShownReward& l) { return sameSource(l, r) && l.text == r.text; }))
      continue;
    if (repeats(r)) {
      _left.push_back(r);  // counted with its twin; never again
      continue;
    }
    up.push_back(r);
  }
  for (const auto& s : _shown) {
    const bool still = std::any_of(up.begin(), up.end(), [&](const ShownReward& r) { return sameSource(s, r); });
    if (still) continue;
    // A card or fragment is decided by the world's answer to an ask made from now.
    const bool world = worldKind(s.kind);
    if (world) _askWanted = true;
    _waiting.push_back({s, nowMs + kGraceMs, world ? _asks + 1 : 0});
    _left.push_back(s);
  }
  _shown = std::move(up);
  return settle(nowMs, false);
}

std::vector<std::string> RewardCheck::finish(const rt::Value& record) {
  follow(record);
  for (auto& answer : std::exchange(*_inbox, {})) held(answer);
  for (const auto& r : _shown) _waiting.push_back({r, 0, worldKind(r.kind) ? _asks + 1 : 0});
  _shown.clear();
  return settle(0, true);
}

}  // namespace app
