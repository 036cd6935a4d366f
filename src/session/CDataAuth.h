// The stored login: the data module "CDataAuth" keeps one record {uid, token, serverid, macAddr} in the
// local data store under "KDataAuth" and announces it on the bus as "KDataAuth" whenever it is handed
// back. AuthManager reads and writes it through the engine; ServerManager picks the current row of the
// table "servers" (the saved choice, else the channel's default row, which is then saved).
//
// The token is a secret: nothing here logs it.
#pragma once

#include <string>

#include "kernel/CModuleBase.h"

class CDataAuth : public CDataModuleBase {
  KESTROVE_CLASS(CDataAuth, CDataModuleBase, "kestrove.session")
 public:
  static constexpr const char* KEY = "KDataAuth";
  CDataAuth() : CDataModuleBase("CDataAuth") {}

  rt::Value data() const { return _data; }
  void data(const rt::Value& v) { _data = v; }
  // The live record, not a copy.
  rt::Value getData(const rt::Value& params = nullptr) override;
  // The record becomes data; saved (cached write) and announced.
  void setData(const rt::Value& data, const rt::Value& params = nullptr) override;

 protected:
  void onInit(const rt::Value& params) override;
  void onDestroy(const rt::Value& params) override;

 private:
  rt::Value _data = nullptr;
};

class AuthManager {
 public:
  // The token as text; null when there is no record or no token.
  static rt::Value getToken();
  // The uid as text; "0" when there is no record or its uid is falsy.
  static std::string getUid();
  static rt::Value getUidAndToken();
  // Writes uid only when it is non-empty; writes the record back in every case.
  static void setUid(const std::string& uid);
  // Writes both as given (null included), then writes the record back.
  static void setUidAndToken(const rt::Value& uid, const rt::Value& token);
};

class ServerManager {
 public:
  // The shared "servers" table (not a copy); an empty array when it is missing.
  static rt::Value getAllServers();
  // The current row: cached, else the saved one, else the default one (saved). Null, with nothing
  // saved and an error logged, when the table has no row.
  static rt::Value getCurrentServer();
  // The first row whose serverid equals serverid loosely, else the last row; null for an empty table.
  static rt::Value getCurrentServer2(const rt::Value& serverid);
  static void saveCurrentServer(const std::string& serverid);
  // "http://HOST:PORT" of a row's gate (authentication) server. The settings "server.gateHost" and
  // "server.gatePort" ("server.authHost", "server.authPort"), when set, stand in for the row's values,
  // so that a run reaches a server on a port of its own.
  static std::string gateAddress(const rt::Value& row);
  static std::string authAddress(const rt::Value& row);

 private:
  static rt::Value _getSavedServer();
  static rt::Value _getDefaultServer();
  static rt::Value& _currentServer();
};
