// The push-service module, entered and left by the in-game state (iOS and Android only): starts the push
// client with the push settings, hands it the device token known at entry, and reports each client id
// to the server ("main.deviceHandler.mapGetui", no reply handler). A token that arrives later reaches
// the client at the next entry.
#pragma once

#include <memory>

#include "extensions/Getui.h"
#include "kernel/CModuleBase.h"

class CModuleGetui : public CModuleBase {
  KESTROVE_CLASS(CModuleGetui, CModuleBase, "kestrove.bridges")
 public:
  CModuleGetui() : CModuleBase("CModuleGetui") {}
  ~CModuleGetui() override;
  // The push settings: each 22 letters and digits; the secret is never logged or written.
  static std::string appId();
  static std::string appKey();
  static std::string appSecret();
  std::shared_ptr<Getui> getui() const { return _getui; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  void _onGetuiClientIdReceived(rt::Event& event);
  void _registerDeviceToken(const rt::Value& token);
  std::shared_ptr<Getui> _getui;
  rt::EventListener _onClientId = rt::EventListener::bind(this, &CModuleGetui::_onGetuiClientIdReceived);
};
