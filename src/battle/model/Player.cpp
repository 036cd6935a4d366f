/*
 * Describes the player record to the runtime's class registry and fills it from server data.
 * initWithData passes plain keys to set and builds the card list itself, and cardAt later reads
 * that list by the server's index. Text fields are stored as text or null, and the getters for
 * nickname and headpic turn null into a usable string.
 */
#include "model/Player.h"

#include "kernel/CToolLog.h"

const rt::ClassInfo& Player::cls() {
  // Built on the first call, so the registration during static initialisation can use it whatever
  // the order of files. The casts choose between the getter and the setter, which share one name.
  static const rt::ClassInfo c =
      rt::ClassInfo::make<Player>("vuxt.game.ui.battle.object.Player", &rt::DynamicObject::cls())
          .prop("life", static_cast<int (Player::*)() const>(&Player::life),
                static_cast<void (Player::*)(int)>(&Player::life))
          .prop("remainSoldierNum", static_cast<int (Player::*)() const>(&Player::remainSoldierNum),
                static_cast<void (Player::*)(int)>(&Player::remainSoldierNum))
          .prop("exp", static_cast<int (Player::*)() const>(&Player::exp),
                static_cast<void (Player::*)(int)>(&Player::exp))
          .prop("level", static_cast<int (Player::*)() const>(&Player::level),
                static_cast<void (Player::*)(int)>(&Player::level))
          .prop("name", static_cast<rt::Value (Player::*)() const>(&Player::name),
                static_cast<void (Player::*)(const rt::Value&)>(&Player::name))
          .prop("cardList", static_cast<rt::Value (Player::*)() const>(&Player::cardList),
                static_cast<void (Player::*)(const rt::Value&)>(&Player::cardList))
          .prop("nickname", static_cast<std::string (Player::*)() const>(&Player::nickname),
                static_cast<void (Player::*)(const rt::Value&)>(&Player::nickname))
          .prop("headpic", static_cast<std::string (Player::*)() const>(&Player::headpic),
                static_cast<void (Player::*)(const rt::Value&)>(&Player::headpic));
  return c;
}

namespace {
// The comma expression runs registerClass while statics are initialised; the bool just gives that
// call a place to happen.
const bool registered = (rt::registerClass(Player::cls()), true);
}

void Player::name(const rt::Value& v) { _name = textOrNull(v); }
void Player::nickname(const rt::Value& v) { _nickname = textOrNull(v); }
void Player::headpic(const rt::Value& v) { _headpic = textOrNull(v); }

std::string Player::nickname() const { return _nickname.isString() ? _nickname.asString() : std::string(); }

std::string Player::headpic() const {
  return _headpic.isString() && !_headpic.asString().empty() ? _headpic.asString()
                                                             : std::string(DEFAULT_HEADPIC);
}

std::shared_ptr<Card> Player::cardAt(int index) const {
  // A negative index must be stopped here, since the cast to size_t would turn it into a huge one.
  if (index < 0 || !_cardList.isArray()) return nullptr;
  return _cardList.at(static_cast<size_t>(index)).as<Card>();
}

void Player::initWithData(const rt::Value& data) {
  for (const auto& [key, value] : data.entries()) {
    if (key != "cardList") {
      set(key, value);
      continue;
    }
    if (!value.isArray()) {
      CToolLog::o()->warn("Player.initWithData: cardList is no list: " + std::string(value.typeName()));
      continue;
    }
    // A refused list, like one that is no array, leaves the earlier _cardList in place, and the
    // remaining keys are still read.
    if (value.size() > MAX_CARDS) {
      CToolLog::o()->warn("Player.initWithData: refused a cardList of " + std::to_string(value.size()) +
                          " cards");
      continue;
    }
    rt::Value list = rt::Value::array();
    for (size_t i = 0; i < value.size(); ++i) {
      auto card = std::make_shared<Card>();
      rt::Value entry = value.at(i);
      // Skipping without setAt keeps later cards at their own index: [a, null, b] puts cards at 0
      // and 2. A truthy entry that is no object still gets a blank card.
      if (!entry.truthy()) continue;
      if (entry.isObject()) card->initWithData(entry);
      list.setAt(i, rt::Value(card));
    }
    _cardList = list;
  }
}
