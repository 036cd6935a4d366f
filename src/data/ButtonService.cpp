/*
 * Turns completed guides, the player's level and the rows of a tuning table into boolean flags,
 * and queues messages for features that open at one given level. unlockButton has to run before
 * showUnlockInfo for the same level, because the messages tied to table rows appear only where the
 * matching flag is already up. Both read the table on each call, so nothing but the flags is kept
 * between calls. A level missing from the record or the table travels as NaN, whose comparisons
 * come out false, so a gap in the data leaves its rule unmet.
 */
#include "data/ButtonService.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "assets/JsonManager.h"
#include "common/BreakFruitManager.h"
#include "common/RewardBoxMsg.h"
#include "data/GuideService.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"
#include "rt/RegExp.h"

namespace {

// A table value as a number: numbers and non-empty texts; anything else is no number (NaN), which no
// level reaches or equals.
double num(const rt::Value& v) {
  if (v.isNumber()) return v.asNumber();
  // An empty text would otherwise parse to 0, a level that a player of level 1 already reaches.
  if (v.isString() && !v.asString().empty()) return v.toNumber();
  return NAN;
}

// Positions count from 0, so index 6 is the seventh row; a shorter table gives NaN.
double rowLevel(const rt::Value& rows, size_t index) {
  return rows.isArray() && index < rows.size() ? num(rows.at(index).get("level")) : NAN;
}

bool guide(const char* name, int step) { return GuideService::inst()->isGuide(name, step); }

}  // namespace

ButtonService* ButtonService::inst() {
  return &GameSlot::current().single<ButtonService>([] { return std::make_shared<ButtonService>(); });
}

void ButtonService::init() {
  _cardUpUnlocked = _shieldUnlocked = _crazyUnlocked = _roleTrainUnlocked = _freeFightUnlocked = false;
  _ladderFightUnlocked = _arenaFightUnlocked = _cardFragmentA = _cardFragmentS = _storyUnLocked = false;
  _noticeUnlocked = _cardUnlocked = _shopUnlocked = _friendUnlocked = _settingUnlocked = false;
  _playerInfoUnlocked = _remoteMsgUnlocked = _fightBtnUnlocked = _cardEditUnlocked = false;
  _cardEightUnlocked = _threeLoseUnlocked = _showACHUnlocked = _taskUnlock = _isLosing = false;
  _mailUnlocked = true;
}

void ButtonService::unlockButton() {
  rt::Value user = CEngine::getData("CDataUserInfo");
  // The fraction is dropped first: 14.9 counts as 14 and does not reach 15.
  double level = user.isObject() ? std::trunc(num(user.get("level"))) : NAN;
  auto reaches = [level](double needed) { return level >= needed; };  // false when either is NaN

  if (guide("gudie_card_up_unlock", 1)) _cardUpUnlocked = true;
  if (guide("guide_card_edit_unlock", 1)) _cardEditUnlocked = true;

  rt::Value rows = JsonManager::o()->getJson("xdata", true);
  if (!rows.isArray()) CToolLog::o()->warn("ButtonService.unlockButton: no table xdata");
  if (reaches(rowLevel(rows, 6))) _shieldUnlocked = true;
  if (reaches(rowLevel(rows, 5))) _crazyUnlocked = true;
  if (reaches(rowLevel(rows, 4))) _roleTrainUnlocked = true;
  if (reaches(rowLevel(rows, 2))) _ladderFightUnlocked = true;
  if (rows.isArray()) {
    for (const rt::Value& row : rows.items()) {
      rt::Value id = row.get("id");
      if (!id.isString()) continue;
      // If several rows share an id, reaching the level of one of them is enough.
      bool open = reaches(num(row.get("level")));
      if (id.asString() == "fragA" && open) _cardFragmentA = true;
      if (id.asString() == "fragS" && open) _cardFragmentS = true;
      if (id.asString() == "arenaUnlock" && open) _arenaFightUnlocked = true;
    }
  }

  if (guide("guide_card", 1)) _cardUnlocked = true;
  if (guide("guide_dig", 1)) _showACHUnlocked = true;
  if (guide("guide_free_fight", 1) || reaches(15)) _freeFightUnlocked = true;
  if (guide("guide7_a", 1) || guide("guide7", 1))
    _friendUnlocked = _settingUnlocked = _remoteMsgUnlocked = _noticeUnlocked = true;
  // Has to follow the guide rule above, which would otherwise raise the flag again.
  if (!BreakFruitManager::isValid) _noticeUnlocked = false;
  if (guide("gudie_shop", 1)) _shopUnlocked = true;
  if (guide("first_in", 1)) _playerInfoUnlocked = _storyUnLocked = _fightBtnUnlocked = true;
  if (guide("guide_eight_unlocked", 1)) _cardEightUnlocked = true;

  // _isLosing is used up here: the first call after it was set raises the three-lose flag, the
  // next call lowers it. Once step 5 of the guide is done the flag stays down and _isLosing is
  // left untouched.
  if (guide("gudie_card_up_unlock", 5)) {
    _threeLoseUnlocked = false;
  } else if (_isLosing) {
    _isLosing = false;
    _threeLoseUnlocked = true;
  } else {
    _threeLoseUnlocked = false;
  }
  // Assigned rather than raised, so an unreadable level or one of 3 closes the flag again.
  _taskUnlock = reaches(4);
}

void ButtonService::showUnlockInfo(int level) {
  rt::Value rows = JsonManager::o()->getJson("xdata", true);
  // Tests for equality, not "at least": at level 12 a row of level 10 stays silent.
  auto opensNow = [&](size_t index) { return rowLevel(rows, index) == level; };
  // The chain gives at most one message. This empty branch still ends it, so a role-training row
  // with the same level as the ladder row is not announced.
  if (_ladderFightUnlocked && opensNow(2)) {
    // the ladder announces itself
  } else if (_roleTrainUnlocked && opensNow(4)) {
    CEventBus::sharedBus()->dispatchEventWith("roletrain unlock");
    popMessage("角色培养功能解锁");
  } else if (_crazyUnlocked && opensNow(5)) {
    popMessage("狂化功能解锁");
  } else if (_shieldUnlocked && opensNow(6)) {
    popMessage("圣光解锁");
  }

  if (rows.isArray()) {
    for (const rt::Value& row : rows.items()) {
      rt::Value id = row.get("id");
      bool now = num(row.get("level")) == level;
      // The first matching row of either id ends the loop, so table order decides which one is
      // shown.
      if (id == rt::Value("fragA") && now && _cardFragmentA) {
        popMessage("卡牌合成、卡牌分解功能解锁");
        break;
      }
      if (id == rt::Value("fragS") && now && _cardFragmentS) {
        popMessage("S卡牌合成功能解锁");
        break;
      }
    }
  }

  rt::Value dic = JsonManager::o()->getJson("xdataDic", true);
  if (dic.isObject()) {
    struct Package {
      std::string packId;
      rt::Value level, desc;
    };
    std::vector<Package> packages;
    // For "package_10132_level", group 1 is "package_10132_" and group 2 is "10132", so the text
    // is looked up under "package_10132_desc".
    rt::RegExp key("(package_(1013\\d)+_)level");
    for (const auto& [name, value] : dic.entries()) {
      auto m = key.exec(name);
      if (!m) continue;
      packages.push_back({m->group(2), value, dic.get(m->group(1) + "desc")});
    }
    // Only entries of the given level are shown below, so what counts is that those with equal
    // level texts keep their dictionary order.
    std::stable_sort(packages.begin(), packages.end(), [](const Package& a, const Package& b) {
      return a.level.toString() < b.level.toString();
    });
    for (const Package& p : packages)
      if (num(p.level) == level) popMessage(p.desc.toString());
  }

  if (level == 4) _taskUnlock = true;
}

void ButtonService::popMessage(const std::string& text) { RewardBoxMsg::popWithData(rt::Value(text)); }
