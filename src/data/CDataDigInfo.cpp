/*
 * Keeps a dig record with a timer that ends it, the player's ladder score, a board record and the
 * shop tips. DigManager reads the state of a dig from status and remaintime, and the dig module
 * arms its timer by that reading. When the timer fires, the remaining time becomes 0 and the
 * record passes through setData again, which announces it and arms nothing. The ladder module
 * merges server pushes into its record, the board only stores, and the tips live in the game slot
 * rather than in a module.
 */
#include "data/CDataDigInfo.h"

#include "assets/JsonManager.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"

bool DigManager::isFree(const rt::Value& digInfo) {
  // The null test comes first because a null status would convert to 0 and pass as free.
  return digInfo.truthy() && !digInfo["status"].isNullish() && digInfo["status"].toNumber() == 0;
}

// With status 1, a remaintime of 5000 is digging, while 0 or -20 is done; a remaintime that is no
// number is neither.
bool DigManager::isDigging(const rt::Value& digInfo) {
  return digInfo.truthy() && digInfo["status"].toNumber() > 0 && digInfo["remaintime"].toNumber() > 0;
}

bool DigManager::isDone(const rt::Value& digInfo) {
  if (!digInfo.truthy() || !(digInfo["status"].toNumber() > 0)) return false;
  const double left = digInfo["remaintime"].toNumber();
  return left == left && left <= 0;
}

// Ids are compared as texts, so a row with the number 3 matches "3". The first match wins, and
// null means no row or no table.
rt::Value DigManager::getDigConfigInfo(const std::string& digid) {
  const rt::Value rows = JsonManager::o()->getJson("dig", false);
  if (!rows.isArray()) return nullptr;
  for (const rt::Value& row : rows.items())
    if (row.isObject() && !row["digid"].isNullish() && row["digid"].toString() == digid) return row;
  return nullptr;
}

// ---- CDataDigInfo ----

void CDataDigInfo::onInit(const rt::Value& params) {
  CDataModuleBase::onInit(params);
  newEntry();
  // A record already present when the module is initialised is kept.
  if (_data.isNullish()) _data = rt::Value::object();
}

void CDataDigInfo::onDestroy(const rt::Value& params) {
  _digTimeout.cancel();
  _data = nullptr;
  newEntry();
  CDataModuleBase::onDestroy(params);
}

void CDataDigInfo::setData(const rt::Value& data, const rt::Value&) {
  if (isNoData(data)) return;
  _data = data;
  CEventBus::sharedBus()->dispatchEventWith(CDataEventConsts::KDataDigInfo, false, _data);
  // A record that is not digging arms nothing below, so without this the previous record's timer
  // would still fire on it.
  _digTimeout.cancel();
  if (DigManager::isDigging(data)) {
    std::weak_ptr<rt::Object> me = weak_from_this();
    // The remaining time is the server's, on the wall clock, whatever the loop's clock rate.
    _digTimeout = rt::TimerHandle::timeout(rt::Loop::Callback::guarded(me, [this] { _onDigDone(); }),
                                           rt::Loop::main().fromWall(data["remaintime"].toNumber()));
  }
}

void CDataDigInfo::_onDigDone() {
  _digTimeout.cancel();
  if (!_data.isObject()) return;
  // Has to be written before setData, which would otherwise see a running dig and arm the timer
  // again.
  _data.set("remaintime", 0);
  setData(_data);
}

rt::Value CDataDigInfo::getRemoteData(const rt::Value&) {
  requestInEntry(ROUTE, rt::Value::object(), [this](const rt::Value& reply) {
    if (!reply.isObject() || reply.has("errcode")) {
      CToolLog::o()->warn("CDataDigInfo: the dig request failed; the record stays");
      return;
    }
    // A reply without digInfo passes undefined, which setData ignores, so the record stays.
    setData(reply["digInfo"], nullptr);
  });
  // Answers the record held at this moment; what the reply brings is announced through
  // KDataDigInfo.
  return _data;
}

// ---- CDataLadderMyScore ----

void CDataLadderMyScore::onInit(const rt::Value& params) {
  CDataModuleBase::onInit(params);
  _data = rt::Value::object();
  if (!_listening) {
    std::weak_ptr<CDataLadderMyScore> me = std::static_pointer_cast<CDataLadderMyScore>(shared_from_this());
    if (!_onPush) _onPush = CRemoteCall::Action::bindWeak(me, &CDataLadderMyScore::_onLadderIntroChanged);
    CRemoteCall::o()->addEventListener(PUSH, _onPush);
    _listening = true;
  }
}

void CDataLadderMyScore::onDestroy(const rt::Value& params) {
  _data = nullptr;
  if (_listening) {
    CRemoteCall::o()->removeEventListener(PUSH, _onPush);
    _listening = false;
  }
  CDataModuleBase::onDestroy(params);
}

void CDataLadderMyScore::setData(const rt::Value& data, const rt::Value&) {
  // Null is stored and announced here too; after that, pushes have no object to merge into until
  // an object is set.
  _data = data;
  CEventBus::sharedBus()->dispatchEventWith(CDataEventConsts::KDataLadderMyScore, false, _data);
}

void CDataLadderMyScore::_onLadderIntroChanged(const rt::Value& body) {
  // Only the keys in the push are overwritten, the others keep their values. The event below goes
  // out even when nothing was merged.
  if (body.isObject() && _data.isObject())
    for (const auto& [key, value] : body.entries()) _data.set(key, value);
  setData(_data);
}

// ---- CDataBoard ----

void CDataBoard::onInit(const rt::Value& params) {
  CDataModuleBase::onInit(params);
  _data = rt::Value::object();
}

void CDataBoard::onDestroy(const rt::Value& params) {
  _data = nullptr;
  CDataModuleBase::onDestroy(params);
}

void CDataBoard::setData(const rt::Value& data, const rt::Value&) {
  // An accepted value replaces the record without an event, so readers have to fetch it.
  if (isNoData(data)) return;
  _data = data;
}

// ---- ShopMainMenuTip ----

namespace {
// The tips of the current run's game.
struct ShopTips {
  rt::Value data = nullptr;
};
ShopTips& tips() {
  return GameSlot::current().single<ShopTips>([] { return std::make_shared<ShopTips>(); });
}
}  // namespace

rt::Value ShopMainMenuTip::data() { return tips().data; }
void ShopMainMenuTip::data(const rt::Value& value) { tips().data = value; }

bool ShopMainMenuTip::storeReply(const rt::Value& reply) {
  // A refused reply leaves the earlier tips in place. The errcode test applies to objects only, so
  // another truthy value is stored as it is.
  if (!reply.truthy() || (reply.isObject() && reply.has("errcode"))) return false;
  tips().data = reply;
  return true;
}
