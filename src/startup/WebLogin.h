// The QQ and microblog authorisation clients of the login screen. Until the in-app web view exists they
// are stand-ins: webviewLogin answers, a turn later, with the code in the setting "login.qqCode" (QQ) or
// "login.weiboCode" (microblog); with the setting unset or empty it answers never, as a web view that the
// player closes without authorising. Codes appear in logs as four characters and "…".
#pragma once

#include <memory>
#include <string>

#include "fl/Stage.h"
#include "rt/Event.h"
#include "rt/Value.h"

class QQLoginEvent : public rt::Event {
 public:
  static constexpr const char* LOGIN_SUCCESSFUL = "LOGIN_SUCCESSFUL";
  QQLoginEvent(std::string type, rt::Value result) : rt::Event(std::move(type)), result(std::move(result)) {}
  std::unique_ptr<rt::Event> clone() const override { return std::make_unique<QQLoginEvent>(*this); }
  // {code, openid, openkey, state}
  rt::Value result;
};

class MicroBlogEvent : public rt::Event {
 public:
  static constexpr const char* LOGIN_RESULT = "loginResult";
  MicroBlogEvent(std::string type, rt::Value result)
      : rt::Event(std::move(type)), result(std::move(result)) {}
  std::unique_ptr<rt::Event> clone() const override { return std::make_unique<MicroBlogEvent>(*this); }
  // {code}
  rt::Value result;
};

class QQLoginView : public rt::EventDispatcher {
 public:
  QQLoginView(std::string consumerKey, std::string redirectUri)
      : _consumerKey(std::move(consumerKey)), _redirectUri(std::move(redirectUri)) {}
  void webviewLogin(const std::shared_ptr<fl::Stage>& stage);

 private:
  std::string _consumerKey, _redirectUri;
};

class MicroBlog : public rt::EventDispatcher {
 public:
  void consumerKey(const std::string& key) { _consumerKey = key; }
  std::string redirect_uri;
  void webviewLogin(const std::shared_ptr<fl::Stage>& stage);

 private:
  std::string _consumerKey;
};
