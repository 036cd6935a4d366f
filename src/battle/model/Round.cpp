/*
 * Registers the round and choice records with the runtime, fills them from server data and works
 * out whose turn it is. Round::refreshWithData makes a new RoundChoose for each side named in the
 * data and gives it that side's player from the duel, from whose cards the choice picks its own.
 * The players' card lists must therefore be loaded before the round is refreshed. The turn tests
 * compare names and state on each call and store nothing.
 */
#include "model/Round.h"

#include "kernel/CToolLog.h"
#include "model/Duel.h"

namespace {
// A property holding a typed record by reference: reads answer the record or null, writes take a record
// of that class (anything else clears it).
template <class C, class T>
rt::Property recordProp(std::shared_ptr<T> (C::*get)() const, void (C::*set)(std::shared_ptr<T>)) {
  return rt::Property{[get](const rt::Object& o) {
                        auto v = (static_cast<const C&>(o).*get)();
                        // An empty pointer is answered as a plain null, so script-style readers
                        // can test it like any other missing value.
                        return v ? rt::Value(v) : rt::Value(nullptr);
                      },
                      [set](rt::Object& o, const rt::Value& v) { (static_cast<C&>(o).*set)(v.as<T>()); }};
}
}  // namespace

// player and card go through recordProp because they hold typed records, while the numbers use the
// ordinary property form.
const rt::ClassInfo& RoundChoose::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<RoundChoose>("vuxt.game.ui.battle.command.RoundChoose", &rt::DynamicObject::cls())
          .prop("soldierNum", static_cast<int (RoundChoose::*)() const>(&RoundChoose::soldierNum),
                static_cast<void (RoundChoose::*)(int)>(&RoundChoose::soldierNum))
          .prop("cardIndex", static_cast<int (RoundChoose::*)() const>(&RoundChoose::cardIndex),
                static_cast<void (RoundChoose::*)(int)>(&RoundChoose::cardIndex))
          .raw("player", recordProp<RoundChoose, Player>(&RoundChoose::player, &RoundChoose::player))
          .raw("card", recordProp<RoundChoose, Card>(&RoundChoose::card, &RoundChoose::card));
  return c;
}

// myChoose and oppoChoose have no storage of their own: they resolve to player1Choose or
// player2Choose by myPlayerName at the moment of access. While that name is null, myChoose means
// the player2 slot, so the name has to be set before either is written.
const rt::ClassInfo& Round::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<Round>("vuxt.game.ui.battle.command.Round", &rt::DynamicObject::cls())
          .prop("roundNum", static_cast<int (Round::*)() const>(&Round::roundNum),
                static_cast<void (Round::*)(int)>(&Round::roundNum))
          .prop("state", static_cast<int (Round::*)() const>(&Round::state),
                static_cast<void (Round::*)(int)>(&Round::state))
          .raw("player1Choose", recordProp<Round, RoundChoose>(&Round::player1Choose, &Round::player1Choose))
          .raw("player2Choose", recordProp<Round, RoundChoose>(&Round::player2Choose, &Round::player2Choose))
          .raw("myChoose", recordProp<Round, RoundChoose>(&Round::myChoose, &Round::myChoose))
          .raw("oppoChoose", recordProp<Round, RoundChoose>(&Round::oppoChoose, &Round::oppoChoose))
          .prop("result", static_cast<rt::Value (Round::*)() const>(&Round::result),
                static_cast<void (Round::*)(const rt::Value&)>(&Round::result))
          .prop("operations", static_cast<rt::Value (Round::*)() const>(&Round::operations),
                static_cast<void (Round::*)(const rt::Value&)>(&Round::operations))
          .prop("myPlayerName", static_cast<rt::Value (Round::*)() const>(&Round::myPlayerName),
                static_cast<void (Round::*)(const rt::Value&)>(&Round::myPlayerName))
          .prop("firstPlayerName", static_cast<rt::Value (Round::*)() const>(&Round::firstPlayerName),
                static_cast<void (Round::*)(const rt::Value&)>(&Round::firstPlayerName));
  return c;
}

namespace {
const bool registered = (rt::registerClass(RoundChoose::cls()), rt::registerClass(Round::cls()), true);
}

void RoundChoose::initWithData(const rt::Value& data, const std::shared_ptr<Player>& player) {
  _player = player;
  for (const auto& [key, value] : data.entries()) {
    if (key == "cardIndex") {
      _cardIndex = value.toInt();
      // The card is looked up once, in the list the player has now; a list replaced later does not
      // change this choice.
      _card = player ? player->cardAt(_cardIndex) : nullptr;
    } else {
      set(key, value);
    }
  }
}

rt::Value Round::STATE_TABLE() {
  // Builds a new object on each call, so a caller that alters its table does not affect another.
  return rt::Value::object(
      {{"INIT", INIT}, {"ONECHOOSED", ONECHOOSED}, {"TOWCHOOSED", TOWCHOOSED}, {"END", END}});
}

void Round::operations(const rt::Value& v) {
  if (v.isArray()) {
    _operations = v;
    return;
  }
  // Null and undefined count as an ordinary empty list and are not logged; other types are.
  if (!v.isNullish()) CToolLog::o()->warn("Round.operations: no list: " + std::string(v.typeName()));
  _operations = rt::Value::array();
}

void Round::refreshWithData(const rt::Value& data, const Duel* duel) {
  for (const auto& [key, value] : data.entries()) {
    if (key == "player1Choose" || key == "player2Choose") {
      bool first = key == "player1Choose";
      if (!duel) CToolLog::o()->warn("Round.refreshWithData: " + key + " without a duel");
      auto choose = std::make_shared<RoundChoose>();
      (first ? _player1Choose : _player2Choose) = choose;
      if (value.isObject())
        choose->initWithData(value, duel ? (first ? duel->player1() : duel->player2()) : nullptr);
    } else {
      set(key, value);
    }
  }
}

// The first player chooses in INIT and the other in ONECHOOSED. With myPlayerName "player2" and
// firstPlayerName "player1" this gives false in INIT, then true in ONECHOOSED. In other states,
// including the initial 0, it is nobody's turn.
bool Round::isMyTurn() const {
  if (_state == INIT) return _firstPlayerName == _myPlayerName;
  if (_state == ONECHOOSED) return !(_firstPlayerName == _myPlayerName);
  return false;
}

// Mirror of isMyTurn for the two choosing states; both answer false outside them, so one is not
// simply the negation of the other.
bool Round::isOppoTurn() const {
  if (_state == INIT) return !(_firstPlayerName == _myPlayerName);
  if (_state == ONECHOOSED) return _firstPlayerName == _myPlayerName;
  return false;
}
