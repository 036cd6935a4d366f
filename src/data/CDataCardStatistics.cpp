/*
 * Keeps one player's card counts in a stored record and sends them to the server once they are a
 * day old. onInit takes the storage key from the login, then uploads, waits or starts a new
 * record. The upload works on a copy, and the reply subtracts that copy from whatever the record
 * holds by then. An empty _dataName marks an entry without a player, for which nothing is saved or
 * uploaded.
 */
#include "data/CDataCardStatistics.h"

#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolDataStore.h"
#include "kernel/CToolLog.h"
#include "rt/Json.h"
#include "rt/Loop.h"
#include "rt/System.h"

namespace {
constexpr const char* kLast = "lastUploadTime";

// The record minus the counts that went up: a count that drops to 0 or below goes.
void takeOff(const rt::Value& record, const rt::Value& sent) {
  // With 5 recorded and 3 sent, 2 stay; with 3 and 3 the key goes, as it does when the difference
  // is NaN. The loop walks sent, so removing keys from record does not disturb it.
  for (const auto& [key, count] : sent.entries()) {
    double left = record[key].toNumber() - count.toNumber();
    if (left > 0) {
      record.set(key, left);
    } else {
      record.remove(key);
    }
  }
}
}  // namespace

void CDataCardStatistics::onInit(const rt::Value& params) {
  CDataModuleBase::onInit(params);
  newEntry();
  rt::Value auth = CEngine::getData("CDataAuth");
  if (!auth.isObject() || !auth["uid"].truthy()) {
    CToolLog::o()->error("CDataCardStatistics: no logged-in player; the counts of this entry are not kept");
    _dataName.clear();
    _data = rt::Value::object();
    return;
  }
  _dataName = std::string(CARD_STATISTICS_SAVE_NAME_PREFIX) + auth["uid"].toString();
  rt::Value stored = loadData(_dataName);
  if (!stored.isNullish()) {
    _data = stored;
    // An age of exactly 86400000 uploads; a NaN age fails the test and waits.
    double age = rt::wallTimeMs() - stored[kLast].toNumber();
    if (age >= ONE_DAY_TIME_MILLISEC) _uploadCardStatsticInfo();
    return;
  }
  _data = rt::Value::object({{kLast, rt::wallTimeMs()}});
  // Saved at once, so that a later entry finds the start time even if this one ends before the
  // timer fires.
  saveData(_data, _dataName, false);
  armUpload();
}

void CDataCardStatistics::onDestroy(const rt::Value& params) {
  _timer.cancel();
  _data = nullptr;
  // With the name empty, a late reply cannot match its key here and goes to the stored record
  // instead.
  _dataName.clear();
  newEntry();
  CDataModuleBase::onDestroy(params);
}

void CDataCardStatistics::setData(const rt::Value& data, const rt::Value&) {
  _data = data;
  if (_dataName.empty()) return;
  saveData(_data, _dataName, false);
}

void CDataCardStatistics::armUpload() {
  std::weak_ptr<rt::Object> me = weak_from_this();
  // A day of the wall clock, whatever the loop's clock rate.
  _timer = rt::TimerHandle::timeout(rt::Loop::Callback::guarded(me, [this] { _uploadCardStatsticInfo(); }),
                                    rt::Loop::main().fromWall(ONE_DAY_TIME_MILLISEC));
}

void CDataCardStatistics::_uploadCardStatsticInfo() {
  // _onUploaded arms a timer only when none is pending, so an old one must not stay behind.
  _timer.cancel();
  if (!_data.isObject() || _dataName.empty()) return;
  rt::Value sent = rt::Value::object();
  rt::Value ids = rt::Value::array();
  rt::Value times = rt::Value::array();
  for (const auto& [key, count] : _data.entries()) {
    // The time is no card. Ids and counts are pushed in pairs, so equal positions in the two
    // arrays belong together.
    if (key == kLast) continue;
    sent.set(key, count);
    ids.push(key);
    times.push(count);
  }
  // Copied, because _dataName may be empty or name another player when the reply arrives.
  std::string key = _dataName;
  unsigned entry = entryNumber();
  CToolLog::o()->debug("CDataCardStatistics: uploading " + rt::JSON::stringify(sent));
  // The reply reaches the store even after the module was left; the module itself is held weakly.
  std::weak_ptr<CDataCardStatistics> me = std::static_pointer_cast<CDataCardStatistics>(shared_from_this());
  CRemoteCall::o()->request(ROUTE, rt::Value::object({{"cardorderids", ids}, {"usedtimes", times}}),
                            CRemoteCall::Action([me, key, sent, entry](const rt::Value& reply) {
                              // lastUploadTime is not touched on failure, so the record is still
                              // overdue at the next entry.
                              if (!reply.isObject() || reply.has("errcode")) {
                                CToolLog::o()->warn(
                                    "CDataCardStatistics: the upload failed; the counts stay for the next entry");
                                return;
                              }
                              _onUploaded(me.lock(), key, sent, entry);
                            }));
}

void CDataCardStatistics::_onUploaded(const std::shared_ptr<CDataCardStatistics>& self, const std::string& key,
                                      const rt::Value& sent, unsigned) {
  double now = rt::wallTimeMs();
  if (self && self->isInit() && key == self->_dataName && self->_data.isObject()) {
    takeOff(self->_data, sent);
    self->_data.set(kLast, now);
    self->saveData(self->_data, key, false);
    // The reply to an earlier entry's upload under the same key may come in now, when a timer is
    // already armed; that one is kept.
    if (!self->_timer.pending()) self->armUpload();
    return;
  }
  // The module was left (or holds another player now): the stored record of that key.
  rt::Value stored = CToolDataStore::o()->loadData(key);
  if (!stored.isObject()) stored = rt::Value::object();
  takeOff(stored, sent);
  stored.set(kLast, now);
  CToolDataStore::o()->saveData(stored, key, false);
}
