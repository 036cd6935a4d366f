#include "FollowerRewards.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include "fl/DisplayObject.h"
#include "fl/MovieClip.h"
#include "fl/Sprite.h"
#include "fl/TextField.h"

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

// The record's kind a text of the result shows, empty for none.
std::string kindOf(const fl::TextField& field) {
  const std::string& name = field.name();
  if (name == "playerGoldNum" || name == "extCoinText") return "coin";
  if (name == "playerExpNum" || name == "extExpText") return "exp";
  if (name == "rewardText") {
    // A reward slot of the result: its frame is the kind (1 diamonds; cards, tickets, fragments and
    // scores are not in the user record).
    auto slot = dynamic_cast<const fl::MovieClip*>(field.parent());
    if (slot && (slot->name() == "reward1" || slot->name() == "reward2") && slot->currentFrame() == 1)
      return "diamond";
  }
  return "";
}

}  // namespace

std::vector<ShownReward> shownRewards(const std::shared_ptr<fl::DisplayObject>& root) {
  std::vector<ShownReward> found;
  std::function<void(const std::shared_ptr<fl::DisplayObject>&)> walk = [&](const std::shared_ptr<fl::DisplayObject>& o) {
    if (!o || !o->visible()) return;
    if (auto field = std::dynamic_pointer_cast<fl::TextField>(o)) {
      const std::string kind = kindOf(*field);
      if (!kind.empty()) found.push_back({kind, shownAmount(field->text()), field->text(), field});
    }
    if (auto box = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(o))
      for (const auto& kid : box->children()) walk(kid);
  };
  walk(root);
  return found;
}

void RewardCheck::follow(const rt::Value& record) {
  if (!record.isObject()) return;
  for (const char* kind : {"coin", "exp", "diamond"}) {
    const rt::Value v = record[kind];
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
    long long& gained = _gained[it->reward.kind];
    if (gained >= it->reward.amount) {
      gained -= it->reward.amount;
      _credited.push_back("reward credited: " + it->reward.text + " " + it->reward.kind);
      it = _waiting.erase(it);
    } else if (final || nowMs >= it->until) {
      findings.push_back("reward shown not in record: " + it->reward.text + " " + it->reward.kind + " (the record gained " +
                         std::to_string(gained) + " since the last result)");
      gained = 0;
      it = _waiting.erase(it);
    } else {
      ++it;
    }
  }
  // Once a result's rewards are settled, what else was gained does not count for the next one.
  if (waited && _waiting.empty()) _gained.clear();
  return findings;
}

std::vector<std::string> RewardCheck::look(const std::vector<ShownReward>& shown, const rt::Value& record,
                                           double nowMs) {
  follow(record);
  std::vector<ShownReward> amounts;
  for (const auto& r : shown)
    if (r.amount > 0) amounts.push_back(r);
  // The fields of the result left last, shown again (a box over it hid it a moment), are no new result.
  auto same = [](const ShownReward& a, const ShownReward& b) {
    return !a.source.owner_before(b.source) && !b.source.owner_before(a.source) && !a.source.expired();
  };
  const bool again = !amounts.empty() && std::all_of(amounts.begin(), amounts.end(), [&](const ShownReward& r) {
    return std::any_of(_left.begin(), _left.end(), [&](const ShownReward& l) { return same(r, l); });
  });
  if (!amounts.empty() && !again) {
    _shown = amounts;  // the latest look: a result's texts may fill in after it shows
  } else if (amounts.empty() && !_shown.empty()) {
    for (const auto& r : _shown) _waiting.push_back({r, nowMs + kGraceMs});
    _left = std::move(_shown);
    _shown.clear();
  }
  return settle(nowMs, false);
}

std::vector<std::string> RewardCheck::finish(const rt::Value& record) {
  follow(record);
  for (const auto& r : _shown) _waiting.push_back({r, 0});
  _shown.clear();
  return settle(0, true);
}

}  // namespace app
