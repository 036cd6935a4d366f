// The one-time analytics events already sent on this installation: a record {event id: true}, kept in
// the local data store under "KDataEventLog" and announced on the bus as "KDataEventLog" when it is
// handed back.
#pragma once

#include "kernel/CModuleBase.h"

class CDataEventLog : public CDataModuleBase {
  KESTROVE_CLASS(CDataEventLog, CDataModuleBase, "kestrove.data")
 public:
  static constexpr const char* KEY = "KDataEventLog";
  CDataEventLog() : CDataModuleBase("CDataEventLog") {}

  rt::Value data() const { return _data; }
  void data(const rt::Value& v) { _data = v; }
  // The record itself.
  rt::Value getData(const rt::Value& params = nullptr) override;
  // Saves the module's record and announces data.
  void setData(const rt::Value& data, const rt::Value& params = nullptr) override;

 protected:
  void onInit(const rt::Value& params) override;
  void onDestroy(const rt::Value& params) override;

 private:
  rt::Value _data = nullptr;
};

// Sends a funnel analytics event at most once per installation.
class CEventLogManager {
 public:
  // Marks the id in "CDataEventLog" and hands the record back, then sends the event (with attr when it
  // is non-empty); an id already marked sends nothing.
  static void addOnceUmengEvent(const std::string& name, const rt::Value& attr = nullptr);
};
