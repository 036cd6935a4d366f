/*
 * Keeps the login record (uid, token and chosen serverid), saves it on every change and announces
 * it on the event bus. AuthManager and ServerManager read and write that one record through
 * CEngine under the name "CDataAuth", changing only their own fields. ServerManager also caches
 * the chosen server's row per game slot, and builds the gate and auth addresses from a row.
 */
#include "session/CDataAuth.h"

#include "assets/JsonManager.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"
#include "rt/System.h"

// ---- CDataAuth -------------------------------------------------------------------------------------------

void CDataAuth::onInit(const rt::Value& params) {
  CDataModuleBase::onInit(params);
  rt::Value stored = loadData(KEY);
  // A missing or malformed stored record becomes an empty object, because the readers below treat
  // anything else as no record.
  data(stored.isObject() ? stored : rt::Value::object());
}

rt::Value CDataAuth::getData(const rt::Value&) { return _data; }

void CDataAuth::setData(const rt::Value& data, const rt::Value&) {
  _data = data;
  saveData(_data, KEY, false);
  // Dispatched last, so listeners that read the record back get the new one, already handed to
  // saveData.
  CEventBus::sharedBus()->dispatchEventWith(CDataEventConsts::KDataAuth, false, _data);
}

void CDataAuth::onDestroy(const rt::Value& params) {
  // Drops the copy in memory only; the stored record is not touched here and can be loaded by the
  // next onInit.
  _data = nullptr;
  CDataModuleBase::onDestroy(params);
}

// ---- AuthManager -----------------------------------------------------------------------------------------

namespace {
constexpr const char* kAuth = "CDataAuth";

rt::Value record() { return CEngine::getData(kAuth); }

// The record to write into: the live one, or a new object when the module has none yet.
rt::Value writableRecord() {
  // Callers change fields on the existing record and hand the whole of it back, which preserves
  // the others: setting the uid keeps the serverid.
  rt::Value r = record();
  if (!r.isObject()) {
    CToolLog::o()->error("AuthManager: \"CDataAuth\" has no record; a new one is written");
    r = rt::Value::object();
  }
  return r;
}
}  // namespace

rt::Value AuthManager::getToken() {
  rt::Value r = record();
  if (!r.isObject()) return nullptr;
  rt::Value t = r.get("token");
  // A missing token stays null instead of turning into text, so callers can tell that there is
  // none.
  return t.isNullish() ? rt::Value(nullptr) : rt::Value(t.toString());
}

std::string AuthManager::getUid() {
  rt::Value r = record();
  // A missing, null, zero or empty uid all read as "0", so the result is never an empty string.
  if (!r.isObject() || !r.get("uid").truthy()) return "0";
  return r.get("uid").toString();
}

rt::Value AuthManager::getUidAndToken() { return record(); }

void AuthManager::setUid(const std::string& uid) {
  rt::Value r = writableRecord();
  // An empty uid leaves the stored one in place, though the record is still written back.
  if (!uid.empty()) r.set("uid", uid);
  CEngine::setData(kAuth, r);
}

void AuthManager::setUidAndToken(const rt::Value& uid, const rt::Value& token) {
  rt::Value r = writableRecord();
  r.set("uid", uid);
  r.set("token", token);
  CEngine::setData(kAuth, r);
}

// ---- ServerManager ---------------------------------------------------------------------------------------

namespace {
struct CurrentServer {
  rt::Value row = nullptr;
};
}  // namespace

rt::Value& ServerManager::_currentServer() {
  return GameSlot::current().single<CurrentServer>([] { return std::make_shared<CurrentServer>(); }).row;
}

rt::Value ServerManager::getAllServers() {
  rt::Value all = JsonManager::o()->getJson("servers", false);
  return all.isArray() ? all : rt::Value::array();
}

// Tries the cached row, then the saved serverid, then the default row. A default that had to be
// chosen is saved as well, so later look-ups start from the same server.
rt::Value ServerManager::getCurrentServer() {
  rt::Value& cached = _currentServer();
  if (!cached.isNullish()) return cached;
  rt::Value row = _getSavedServer();
  if (row.isNullish()) {
    row = _getDefaultServer();
    if (row.isNullish()) {
      CToolLog::o()->error("ServerManager.getCurrentServer: the table \"servers\" has no row");
      return nullptr;
    }
    saveCurrentServer(row.get("serverid").toString());
  }
  // Must follow saveCurrentServer, which empties the cache; filled earlier, the row would be lost
  // again.
  _currentServer() = row;
  return row;
}

// An unknown serverid yields the last row of the table; null comes back only when the table is
// empty.
rt::Value ServerManager::getCurrentServer2(const rt::Value& serverid) {
  rt::Value all = getAllServers();
  if (all.empty()) return nullptr;
  for (const auto& row : all.items())
    if (row.isObject() && rt::Value::looseEquals(row.get("serverid"), serverid)) return row;
  return all.at(all.size() - 1);
}

void ServerManager::saveCurrentServer(const std::string& serverid) {
  // Emptying the cache makes the next getCurrentServer look the row up again by the new serverid.
  _currentServer() = nullptr;
  rt::Value r = writableRecord();
  r.set("serverid", serverid);
  CEngine::setData(kAuth, r);
}

namespace {
std::string address(const rt::Value& row, const char* hostKey, const char* portKey, const char* hostSetting,
                    const char* portSetting) {
  // Host and port are overridden independently: with only the port setting present, the host still
  // comes from the row. A port from the row is converted to an integer first, while one from the
  // settings is used as written.
  const auto& settings = rt::Settings::o();
  std::string host = settings.has(hostSetting) ? settings.get(hostSetting) : row.get(hostKey).toString();
  std::string port =
      settings.has(portSetting) ? settings.get(portSetting) : std::to_string(row.get(portKey).toInt());
  return "http://" + host + ":" + port;
}
}  // namespace

std::string ServerManager::gateAddress(const rt::Value& row) {
  return address(row, "gatehost", "gateport", "server.gateHost", "server.gatePort");
}

std::string ServerManager::authAddress(const rt::Value& row) {
  return address(row, "authhost", "authport", "server.authHost", "server.authPort");
}

// Gives null when no serverid is saved or when the saved one has no row in the table any more;
// getCurrentServer then falls back to the default and overwrites the saved id.
rt::Value ServerManager::_getSavedServer() {
  rt::Value r = record();
  if (!r.isObject()) return nullptr;
  rt::Value saved = r.get("serverid");
  if (saved.isNullish()) return nullptr;
  std::string id = saved.toString();
  if (id.empty()) return nullptr;
  for (const auto& row : getAllServers().items())
    if (row.isObject() && rt::Value::looseEquals(row.get("serverid"), rt::Value(id))) return row;
  return nullptr;
}

rt::Value ServerManager::_getDefaultServer() {
  // The partner channel has its own default flag, and each kind of build looks at its own flag
  // alone. The first flagged row wins.
  bool partner = CApplicationConfig::CHANID() == "quelt";
  rt::Value all = getAllServers();
  for (const auto& row : all.items()) {
    if (!row.isObject()) continue;
    if ((!partner && row.get("isdefault").truthy()) || (partner && row.get("queltDefault").truthy()))
      return row;
  }
  // With no flagged row the last one serves as default, so null means an empty table.
  return all.empty() ? rt::Value(nullptr) : all.at(all.size() - 1);
}
