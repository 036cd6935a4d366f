#include "startup/WebLogin.h"

#include "kernel/CToolLog.h"
#include "rt/ExtensionContext.h"
#include "rt/Loop.h"
#include "rt/System.h"

namespace {
// Answers the setting's code a turn later through send, unless the setting is unset or empty.
template <class Send>
void answerLater(rt::Object& owner, const char* setting, const char* who, Send send) {
  std::string code = rt::Settings::o().get(setting);
  if (code.empty()) {
    CToolLog::o()->info(std::string(who) + ": the authorisation page stays open (no " + setting + ")");
    return;
  }
  CToolLog::o()->info(std::string(who) + ": authorised with code " + rt::maskId(code));
  rt::setTimeout(rt::Loop::Callback::guarded(owner.weak_from_this(), [send, code] { send(code); }), 0);
}
}  // namespace

void QQLoginView::webviewLogin(const std::shared_ptr<fl::Stage>&) {
  answerLater(*this, "login.qqCode", "QQLoginView", [this](const std::string& code) {
    QQLoginEvent e(QQLoginEvent::LOGIN_SUCCESSFUL,
                   rt::Value::object({{"code", code}, {"openid", ""}, {"openkey", ""}, {"state", ""}}));
    dispatchEvent(e);
  });
}

void MicroBlog::webviewLogin(const std::shared_ptr<fl::Stage>&) {
  answerLater(*this, "login.weiboCode", "MicroBlog", [this](const std::string& code) {
    MicroBlogEvent e(MicroBlogEvent::LOGIN_RESULT, rt::Value::object({{"code", code}}));
    dispatchEvent(e);
  });
}
