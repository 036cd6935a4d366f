// The game side of the push-service extension "com.vux.ane.getui". The first Getui makes the shared
// context and listens to its status events; later ones reuse it without a listener of their own.
// Dispose stops the push client and drops the context without disposing it; the next Getui makes a new
// one. Each status event becomes a GetuiEvent of the same type carrying the client id.
#pragma once

#include <memory>
#include <string>

#include "rt/Event.h"
#include "rt/ExtensionContext.h"

class GetuiEvent : public rt::Event {
 public:
  static constexpr const char* OnClientIdReceived = "KOnClientIdReceived";
  GetuiEvent(std::string type, std::string data, bool bubbles = false, bool cancelable = false)
      : rt::Event(std::move(type), bubbles, cancelable), clientId(std::move(data)) {}
  std::unique_ptr<rt::Event> clone() const override { return std::make_unique<GetuiEvent>(*this); }
  std::string clientId;
};

class Getui : public rt::EventDispatcher {
 public:
  static constexpr const char* EXTENSION_ID = "com.vux.ane.getui";
  static std::shared_ptr<rt::ExtensionContext>& extContext();

  Getui();
  ~Getui() override;

  void Init(const std::string& appId, const std::string& appKey, const std::string& appSecret,
            const std::string& appVersion);
  void Dispose();
  void RegisterDeviceToken(const rt::Value& deviceToken);

 private:
  void onStatus(rt::Event& event);
  rt::EventListener _onStatus = rt::EventListener::bind(this, &Getui::onStatus);
  std::weak_ptr<rt::ExtensionContext> _listened;
};
