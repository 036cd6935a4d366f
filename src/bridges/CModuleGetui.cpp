/*
 * Runs the push client between entry and exit of the module. Entry creates and initialises the
 * client, hands over a device token if one is known, then listens for client ids, which are
 * forwarded to the server. Exit undoes this in reverse.
 */
#include "bridges/CModuleGetui.h"

#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CUpdateManager.h"
#include "kernel/ManufacturerUtils.h"
#include "rt/System.h"

std::string CModuleGetui::appId() { return rt::Settings::o().get("push.appId", "kestroveAppId000000000"); }
std::string CModuleGetui::appKey() { return rt::Settings::o().get("push.appKey", "kestroveAppKey00000000"); }
std::string CModuleGetui::appSecret() {
  return rt::Settings::o().get("push.appSecret", "placeholderSecret00000");
}

CModuleGetui::~CModuleGetui() {
  // Covers a module destroyed without onExit: the listener is bound to a plain this and must not
  // stay on a client held elsewhere.
  if (_getui) _getui->removeEventListener(GetuiEvent::OnClientIdReceived, _onClientId);
}

void CModuleGetui::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  std::string type = ManufacturerUtils::getManufacturerType();
  // On other platforms _getui stays null, which the later methods test for.
  if (type != ManufacturerUtils::TYPE_ANDROID && type != ManufacturerUtils::TYPE_IOS) return;
  _getui = std::make_shared<Getui>();
  _getui->Init(appId(), appKey(), appSecret(), CUpdateManager::getApplicationVersionNumber());
  rt::Value record = CEngine::getData("CDataDeviceInfo");
  rt::Value token = record["deviceToken"];
  if (token.truthy()) _registerDeviceToken(token);
  _getui->addEventListener(GetuiEvent::OnClientIdReceived, _onClientId);
}

void CModuleGetui::_onGetuiClientIdReceived(rt::Event& event) {
  auto* received = dynamic_cast<GetuiEvent*>(&event);
  // An event of another type carries no clientId and is ignored.
  if (!received) return;
  CRemoteCall::o()->request("main.deviceHandler.mapGetui",
                            rt::Value::object({{"clientId", received->clientId}}), nullptr);
}

void CModuleGetui::_registerDeviceToken(const rt::Value& token) {
  if (_getui) _getui->RegisterDeviceToken(token);
}

void CModuleGetui::onExit(const rt::Value& params) {
  if (_getui) {
    // The listener goes before Dispose, so disposal cannot call back into the module. The null
    // then turns a second exit and the destructor's removal into no-ops.
    _getui->removeEventListener(GetuiEvent::OnClientIdReceived, _onClientId);
    _getui->Dispose();
    _getui = nullptr;
  }
  CModuleBase::onExit(params);
}
