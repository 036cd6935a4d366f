// Small holders of server state for badges and side screens: the dig expedition (CDataDigInfo), the
// ladder score (CDataLadderMyScore), the notice board's "new" flags (CDataBoard) and the shop's menu tips
// (ShopMainMenuTip).
#pragma once

#include <cstdint>
#include <string>

#include "kernel/CModuleBase.h"
#include "kernel/CRemoteCall.h"
#include "rt/Loop.h"

struct DigManager {
  // No dig to show: a non-empty record whose status is 0.
  static bool isFree(const rt::Value& digInfo);
  // A running dig: a non-empty record whose status and remaintime are both above 0.
  static bool isDigging(const rt::Value& digInfo);
  // A finished dig not yet collected: a non-empty record whose status is above 0 and whose remaintime
  // is a number of at most 0.
  static bool isDone(const rt::Value& digInfo);
  // The first row of the "dig" table whose digid equals digid (as text), or null.
  static rt::Value getDigConfigInfo(const std::string& digid);
};

// setData (null, undefined and false ignored) stores the record, sends "KDataDigInfo" and replaces the
// one pending dig-done time-out: a running dig arms one of `remaintime` ms, which sets `remaintime` to 0
// and hands the record back (sending "KDataDigInfo" again). getRemoteData asks "main.digHandler.getDigInfo"
// and answers the current record at once; a reply without "errcode" sets its "digInfo" (a reply of an
// earlier entry is dropped). Leaving the module clears the record and the time-out.
class CDataDigInfo : public CDataModuleBase {
  KESTROVE_CLASS(CDataDigInfo, CDataModuleBase, "kestrove.data")
 public:
  static constexpr const char* ROUTE = "main.digHandler.getDigInfo";
  CDataDigInfo() : CDataModuleBase("CDataDigInfo") {}

  rt::Value data() const { return _data; }
  void data(const rt::Value& v) { _data = v; }
  rt::Value getData(const rt::Value& = nullptr) override { return _data; }
  void setData(const rt::Value& data, const rt::Value& params = nullptr) override;
  rt::Value getRemoteData(const rt::Value& params = nullptr) override;
  // The pending dig-done time-out's id (0 when none).
  uint32_t digTimeout() const { return _digTimeout.pending() ? _digTimeout.id() : 0; }

 protected:
  void onInit(const rt::Value& params) override;
  void onDestroy(const rt::Value& params) override;

 private:
  void _onDigDone();

  rt::TimerHandle _digTimeout;
  rt::Value _data = nullptr;
};

// From its init to its destruction (the ladder hall's entry and exit) the module merges the push
// "hall.ladderIntroChange" into its record and hands the record back; setData stores any value and sends
// "KDataLadderMyScore".
class CDataLadderMyScore : public CDataModuleBase {
  KESTROVE_CLASS(CDataLadderMyScore, CDataModuleBase, "kestrove.data")
 public:
  static constexpr const char* PUSH = "hall.ladderIntroChange";
  CDataLadderMyScore() : CDataModuleBase("CDataLadderMyScore") {}

  rt::Value data() const { return _data; }
  void data(const rt::Value& v) { _data = v; }
  rt::Value getData(const rt::Value& = nullptr) override { return _data; }
  void setData(const rt::Value& data, const rt::Value& params = nullptr) override;

 protected:
  void onInit(const rt::Value& params) override;
  void onDestroy(const rt::Value& params) override;

 private:
  void _onLadderIntroChanged(const rt::Value& body);

  rt::Value _data = nullptr;
  CRemoteCall::Action _onPush;
  bool _listening = false;
};

// The notice board's flags {hasNewActivity, hasNewMission, hasNewSysAnnounce}: setData (null, undefined
// and false ignored) replaces the record whole. No event.
class CDataBoard : public CDataModuleBase {
  KESTROVE_CLASS(CDataBoard, CDataModuleBase, "kestrove.data")
 public:
  CDataBoard() : CDataModuleBase("CDataBoard") {}

  rt::Value getData(const rt::Value& = nullptr) override { return _data; }
  void setData(const rt::Value& data, const rt::Value& params = nullptr) override;

 protected:
  void onInit(const rt::Value& params) override;
  void onDestroy(const rt::Value& params) override;

 private:
  rt::Value _data = nullptr;
};

// The shop's menu tips {payback, discount, czfl, ...}: the last non-empty "main.shopHandler.getMainMenuTip"
// reply without "errcode", for the run (null until then).
class ShopMainMenuTip {
 public:
  static rt::Value data();
  static void data(const rt::Value& value);
  // Keeps reply when it is non-empty and has no "errcode"; answers whether it was kept.
  static bool storeReply(const rt::Value& reply);
};
