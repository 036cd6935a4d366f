/*
 * Holds the live values of the world boss and turns server messages into events on the shared bus.
 * A push goes to onRankUpdate, which stores ranking and hit points through the announcing setters
 * and then asks for the player's own rank; that reply ends in playerData.
 */
#include "worldboss/BossData.h"

#include "kernel/CEventBus.h"
#include "rt/Error.h"

std::shared_ptr<BossData> BossData::create() {
  std::shared_ptr<BossData> d(new BossData());
  // The record owns _onPush, so a strong pointer in the listener would be a cycle and keep the
  // record alive for good.
  std::weak_ptr<BossData> weak = d;
  d->_onPush = CRemoteCall::Action([weak](const rt::Value& msg) {
    if (auto self = weak.lock()) self->onRankUpdate(msg);
  });
  CRemoteCall::o()->addEventListener(PUSH_RANK, d->_onPush);
  return d;
}

void BossData::hp(int32_t value) {
  // Read before the overwrite: 0 to 500 is silent, 500 to 480 announces 480, 480 to 0 announces 0.
  const bool had = _hp != 0;
  _hp = value;
  if (had) CEventBus::sharedBus()->dispatchEventWith(EVENT_HP, false, rt::Value(_hp));
}

void BossData::ranks(const rt::Value& value) {
  const bool had = !_ranks.isNullish();
  _ranks = value;
  if (had) CEventBus::sharedBus()->dispatchEventWith(EVENT_RANK, false, _ranks);
}

void BossData::playerData(const rt::Value& value) {
  _playerData = value;
  CEventBus::sharedBus()->dispatchEventWith(EVENT_MYDATA, false, _playerData);
}

void BossData::onRankUpdate(const rt::Value& data) {
  rt::Value rank = data.isObject() ? data.get("rank") : rt::Value();
  if (!rank.isObject()) throw rt::Error("BossData.onRankUpdate: the push carries no rank object");
  // An empty answer for the ranking keeps the one already stored.
  if (rank.get("rank").truthy()) ranks(rank.get("rank"));
  if (!rank.get("bossHP").isNull()) hp(rank.get("bossHP").toInt());
  getMyScoreAndRank();
}

void BossData::getMyScoreAndRank() {
  // The answer reaches this record even after the screen was left (nobody hears its announcement then).
  auto self = shared_from_this();
  CRemoteCall::o()->request(MY_RANK_ROUTE, rt::Value::object(), CRemoteCall::Action([self](const rt::Value& reply) {
                              if (reply.isObject() && reply.get("rank").toNumber() == -1) {
                                // The first three answers of -1 raise the counter to 3 and ask
                                // again; the fourth resets it and gives up, leaving the stored
                                // player data as it was.
                                if (self->_scoreAndRankRetryTime >= MAX_RETRIES) {
                                  self->_scoreAndRankRetryTime = 0;
                                  return;
                                }
                                ++self->_scoreAndRankRetryTime;
                                self->getMyScoreAndRank();
                                return;
                              }
                              self->_scoreAndRankRetryTime = 0;
                              self->playerData(reply);
                            }));
}

void BossData::destroy() {
  // Emptying the member makes a second call do nothing.
  if (_onPush) CRemoteCall::o()->removeEventListener(PUSH_RANK, std::exchange(_onPush, nullptr));
}
