/*
 * Turns server records into the live state of a duel. A class table exposes the typed accessors by
 * name, so refreshWithData can pass most keys to the generic set, while the player keys build new
 * Player objects. Rounds are kept in a list indexed by round number; setRoundData fills a slot and
 * getCurrentRound reads the one that currentRound points at.
 */
#include "model/Duel.h"

#include "kernel/CToolLog.h"
#include "model/BattleConsts.h"
#include "rt/Error.h"
#include "rt/System.h"

namespace {
// Wraps a getter and setter pair as a property, turning an empty pointer into a script null on
// reading.
rt::Property playerProp(std::shared_ptr<Player> (Duel::*get)() const,
                        void (Duel::*set)(std::shared_ptr<Player>)) {
  return rt::Property{
      [get](const rt::Object& o) {
        auto v = (static_cast<const Duel&>(o).*get)();
        return v ? rt::Value(v) : rt::Value(nullptr);
      },
      [set](rt::Object& o, const rt::Value& v) { (static_cast<Duel&>(o).*set)(v.as<Player>()); }};
}
}  // namespace

const rt::ClassInfo& Duel::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<Duel>("vuxt.game.ui.battle.object.Duel", &rt::DynamicObject::cls())
          .raw("player1", playerProp(&Duel::player1, &Duel::player1))
          .raw("player2", playerProp(&Duel::player2, &Duel::player2))
          .raw("myself", playerProp(&Duel::myself, &Duel::myself))
          .raw("opponent", playerProp(&Duel::opponent, &Duel::opponent))
          .prop("myPlayerName", static_cast<rt::Value (Duel::*)() const>(&Duel::myPlayerName),
                static_cast<void (Duel::*)(const rt::Value&)>(&Duel::myPlayerName))
          .prop("currentRound", static_cast<int (Duel::*)() const>(&Duel::currentRound),
                static_cast<void (Duel::*)(int)>(&Duel::currentRound))
          .prop("roundList", static_cast<rt::Value (Duel::*)() const>(&Duel::roundList),
                static_cast<void (Duel::*)(const rt::Value&)>(&Duel::roundList))
          .prop("duelid", static_cast<rt::Value (Duel::*)() const>(&Duel::duelid),
                static_cast<void (Duel::*)(const rt::Value&)>(&Duel::duelid))
          .prop("serverTimeOffset", &Duel::serverTimeOffset, nullptr);
  return c;
}

namespace {
// Registers the class during static initialisation; the table is a function-local static, so it is
// built on first use whatever the order.
const bool registered = (rt::registerClass(Duel::cls()), true);
}

void Duel::roundList(const rt::Value& v) {
  if (!v.isArray()) {
    CToolLog::o()->warn("Duel.roundList: no list: " + std::string(v.typeName()));
    return;
  }
  _roundList = v;
}

void Duel::refreshWithData(const rt::Value& data) {
  for (const auto& [key, value] : data.entries()) {
    if (key == "player1" || key == "player2") {
      // A new Player is made even when the value is not an object, so a null in the record leaves
      // an empty player, not the previous one.
      auto player = std::make_shared<Player>();
      (key == "player1" ? _player1 : _player2) = player;
      if (value.isObject()) player->initWithData(value);
    } else {
      set(key, value);
      if (key == "battleType") {
        rt::Value params = BattleParams::params();
        if (params.isNullish()) {
          params = rt::Value::object();
          BattleParams::params(params);
        }
        params.set("battleType", value);
      }
    }
  }
}

// With a server time of 10500 and a wall clock of 10000 the offset is 500; adding it to a later
// wall time gives the server time.
void Duel::setServerTime(double time) { _serverTimeOffset = time - rt::wallTimeMs(); }

std::shared_ptr<Round> Duel::setRoundData(const rt::Value& roundData) {
  if (roundData.isNullish())
    throw rt::Error("Duel.setRoundData: the round record is null", 1009, "TypeError");
  int num = roundData["roundNum"].toInt();
  // Both 0 and 63 pass, while -1 and 64 are refused; the lower test must come before the cast to
  // size_t, which would turn -1 into a huge index.
  if (num < 0 || num > MAX_ROUND_NUM) {
    CToolLog::o()->warn("Duel.setRoundData: refused roundNum " + roundData["roundNum"].toString());
    return nullptr;
  }
  auto round = _roundList.at(static_cast<size_t>(num)).as<Round>();
  // A repeated round number refreshes the Round already in the slot, so pointers to it stay
  // current.
  if (!round) round = std::make_shared<Round>();
  round->refreshWithData(roundData, this);
  _roundList.setAt(static_cast<size_t>(num), rt::Value(round));
  return round;
}

std::shared_ptr<Round> Duel::getCurrentRound() const {
  // With two rounds in the list, a currentRound of 2 answers null.
  if (_currentRound < 0 || static_cast<size_t>(_currentRound) >= _roundList.size()) return nullptr;
  return _roundList.at(static_cast<size_t>(_currentRound)).as<Round>();
}
