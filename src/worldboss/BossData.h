// The world boss's state while its screen is entered: hit points, the ranking, the seconds the boss has
// left and the player's own damage and rank. It hears the push "onBossRankMessage" from construction to
// destroy(): each push may replace the ranking and the hit points, then asks "getMyRank" again (repeated
// at once while the server answers rank -1, at most four requests per push).
//
// Changes are announced on the bus: "boss_hp_update" only when the value replaced was not 0,
// "boss_rank_update" only when a ranking was there before, "boss_mydata_update" on every getMyRank
// answer (an error answer too). So the first values after construction announce nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "kernel/CRemoteCall.h"
#include "rt/Value.h"

class BossData : public std::enable_shared_from_this<BossData> {
 public:
  static constexpr const char* PUSH_RANK = "onBossRankMessage";
  static constexpr const char* MY_RANK_ROUTE = "main.bossHandler.getMyRank";
  static constexpr const char* EVENT_HP = "boss_hp_update";
  static constexpr const char* EVENT_RANK = "boss_rank_update";
  static constexpr const char* EVENT_MYDATA = "boss_mydata_update";
  static constexpr int MAX_RETRIES = 3;

  // Makes the record and registers its push listener.
  static std::shared_ptr<BossData> create();

  int32_t hp() const { return _hp; }
  void hp(int32_t value);
  const rt::Value& ranks() const { return _ranks; }
  void ranks(const rt::Value& value);
  uint32_t leftTime() const { return _leftTime; }
  void leftTime(uint32_t value) { _leftTime = value; }
  void playerData(const rt::Value& value);
  const rt::Value& lastPlayerData() const { return _playerData; }
  int32_t retryCount() const { return _scoreAndRankRetryTime; }

  // The push handler; a push whose "rank" is no object throws (the session's guard reports it).
  void onRankUpdate(const rt::Value& data);
  void getMyScoreAndRank();
  // Removes the push listener.
  void destroy();

 private:
  BossData() = default;

  int32_t _hp = 0;
  rt::Value _ranks;
  uint32_t _leftTime = 0;
  rt::Value _playerData;
  int32_t _scoreAndRankRetryTime = 0;
  CRemoteCall::Action _onPush;
};
