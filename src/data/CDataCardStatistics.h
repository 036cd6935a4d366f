// How often each owned card was used in battle since the last upload, per player: the record
// {lastUploadTime, <cardorderid>: count, ...} lives in the local data store under
// "user_card_statistics_" + the uid of the stored login ("CDataAuth"); the store encodes the key into a
// plain file name.
//
// Each entry decides once: a stored record whose lastUploadTime is a day old or older goes up at once, a
// younger one waits for the next entry; with nothing stored a new record is saved and the upload is
// armed a day later. The upload sends a copy of the counts ("main.cardHandler.updateCardStatsticInfo":
// cardorderids as texts, usedtimes, in the record's order) and leaves the record as it is:
//   - on success the sent counts are taken off the record of that key (uses added meanwhile stay),
//     lastUploadTime becomes now and the record is saved; the next upload is armed a day later while the
//     module still holds that record; after it was left the stored record of that key is changed;
//   - on failure the record stays, so the next entry tries again.
// Leaving the module clears the pending upload: it never runs on a destroyed module nor for the next
// player.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kernel/CModuleBase.h"
#include "rt/Loop.h"

class CDataCardStatistics : public CDataModuleBase {
  KESTROVE_CLASS(CDataCardStatistics, CDataModuleBase, "kestrove.data")
 public:
  static constexpr const char* CARD_STATISTICS_SAVE_NAME_PREFIX = "user_card_statistics_";
  static constexpr double ONE_DAY_TIME_MILLISEC = 86400000;
  static constexpr const char* ROUTE = "main.cardHandler.updateCardStatsticInfo";
  CDataCardStatistics() : CDataModuleBase("CDataCardStatistics") {}

  rt::Value getData(const rt::Value& = nullptr) override { return _data; }
  // The record becomes data and is saved under the player's key; no event.
  void setData(const rt::Value& data, const rt::Value& params = nullptr) override;
  const std::string& dataName() const { return _dataName; }
  // The pending upload's timer id (0 when none).
  uint32_t timerId() const { return _timer.pending() ? _timer.id() : 0; }

 protected:
  void onInit(const rt::Value& params) override;
  void onDestroy(const rt::Value& params) override;

 private:
  void _uploadCardStatsticInfo();
  static void _onUploaded(const std::shared_ptr<CDataCardStatistics>& self, const std::string& key,
                          const rt::Value& sent, unsigned entry);
  void armUpload();

  rt::Value _data = nullptr;
  std::string _dataName;
  rt::TimerHandle _timer;
};
