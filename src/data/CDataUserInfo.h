// The player's account state: the account record (CDataUserInfo), the VIP record (CDataUserVipInfo) and
// the level remembered from the last play (CDataLoginLevel), plus CDataWorldCup, a stored record of
// the same form as the login level.
//
// CDataUserInfo hands out its live record. getRemoteData asks "main.userAccountHandler.getMyAccountAndEx"
// and answers the current record at once; the reply (any own "errcode" fails it, 0 too, and so does a
// reply without an object "accountInfo") replaces the record with `energy` raised to at least 0, then
// announces "KDataUserInfo" and "KDataUserInfoRemoteData". While entered, the push
// "onRemoteUserAccountChanged" copies its "accountInfo" members onto the record and announces both events
// with the whole record, and "KReconnectedToServer" fetches again.
//
// Each entry is a session of its own: leaving destroys the record (null), and replies or pushes that
// belong to an earlier entry are dropped. A push that arrives before the entry's first full record is
// dropped too: the full record that follows on the same connection is newer. The listeners are added once
// however often the module is entered and all go when it is left.
#pragma once

#include <cstdint>
#include <string>

#include "gpu/Event.h"
#include "kernel/CModuleBase.h"
#include "kernel/CRemoteCall.h"

class CDataUserInfo : public CDataModuleBase {
  KESTROVE_CLASS(CDataUserInfo, CDataModuleBase, "kestrove.data")
 public:
  static constexpr const char* ROUTE = "main.userAccountHandler.getMyAccountAndEx";
  static constexpr const char* PUSH = "onRemoteUserAccountChanged";
  CDataUserInfo() : CDataModuleBase("CDataUserInfo") {}

  rt::Value data() const { return _data; }
  void data(const rt::Value& v) { _data = v; }
  uint32_t fragment() const { return _fragment; }
  void fragment(uint32_t v) { _fragment = v; }

  rt::Value getData(const rt::Value& params = nullptr) override;
  // Null, undefined and false are ignored; anything else becomes the record and is announced.
  void setData(const rt::Value& data, const rt::Value& params = nullptr) override;
  rt::Value getRemoteData(const rt::Value& params = nullptr) override;

 protected:
  void onInit(const rt::Value& params) override;
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
  void onDestroy(const rt::Value& params) override;

 private:
  void _onGetRemoteDataComplete(const rt::Value& reply);
  void _onRemoteDataChanged(const rt::Value& body);
  void _onReconnectedToServer(gpu::Event& e);
  void _changeUserData(const rt::Value& partial);

  rt::Value _data = nullptr;
  uint32_t _fragment = 0;
  bool _hasFullRecord = false;  // a full record arrived in this entry
  bool _listening = false;
  CRemoteCall::Action _onPush;
  gpu::EventListener _onReconnected;
};

class CDataUserVipInfo : public CDataModuleBase {
  KESTROVE_CLASS(CDataUserVipInfo, CDataModuleBase, "kestrove.data")
 public:
  CDataUserVipInfo() : CDataModuleBase("CDataUserVipInfo") {}

  rt::Value data() const { return _data; }
  void data(const rt::Value& v) { _data = v; }
  rt::Value getData(const rt::Value& = nullptr) override { return _data; }
  // Null, undefined and false are ignored; anything else becomes the record and "KDataVipInfo" is sent.
  void setData(const rt::Value& data, const rt::Value& params = nullptr) override;

 protected:
  void onInit(const rt::Value& params) override;
  void onDestroy(const rt::Value& params) override;

 private:
  rt::Value _data = nullptr;
};

// A record kept in the local data store under one key: loaded on init (an empty object when nothing is
// stored), and on every setData stored as given, saved and announced under the same name.
class CDataStoredRecord : public CDataModuleBase {
  KESTROVE_CLASS(CDataStoredRecord, CDataModuleBase, "kestrove.data")
 public:
  CDataStoredRecord(std::string name = "", std::string key = "") : CDataModuleBase(std::move(name)), _key(std::move(key)) {}

  rt::Value data() const { return _data; }
  void data(const rt::Value& v) { _data = v; }
  rt::Value getData(const rt::Value& = nullptr) override { return _data; }
  void setData(const rt::Value& data, const rt::Value& params = nullptr) override;

 protected:
  void onInit(const rt::Value& params) override;
  void onDestroy(const rt::Value& params) override;

 private:
  std::string _key;
  rt::Value _data = nullptr;
};

// The player level of the last play {userLevel}, known at the next start before login.
class CDataLoginLevel : public CDataStoredRecord {
  KESTROVE_CLASS(CDataLoginLevel, CDataStoredRecord, "kestrove.data")
 public:
  static constexpr const char* KEY = "KDataLoginLevel";
  CDataLoginLevel() : CDataStoredRecord("CDataLoginLevel", KEY) {}
};

class CDataWorldCup : public CDataStoredRecord {
  KESTROVE_CLASS(CDataWorldCup, CDataStoredRecord, "kestrove.data")
 public:
  static constexpr const char* KEY = "KDataWorldCup";
  CDataWorldCup() : CDataStoredRecord("CDataWorldCup", KEY) {}
};
