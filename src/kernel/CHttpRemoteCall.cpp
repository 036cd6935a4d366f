/*
 * Starts a loader and a timer for each request and lets whichever ends first give the answer. The
 * reply, the I/O error and the time-out share one HttpCall, and each has to win end() before it
 * reaches answer(), which is what keeps the callback to a single run.
 */
#include "kernel/CHttpRemoteCall.h"

#include <memory>

#include "kernel/CToolLog.h"
#include "rt/Http.h"
#include "rt/Json.h"
#include "rt/Loop.h"

namespace {

// The state of one call, shared by its three endings. The loader's listeners hold it weakly; the
// time-out timer holds it until the call ends.
struct HttpCall {
  std::string url;
  CHttpRemoteCall::Callback callback;
  std::shared_ptr<rt::URLLoader> urlLoader;
  uint32_t timeoutID = 0;
  bool done = false;
  rt::EventListener onComplete, onError;

  // Cancels the other endings; answers false when the call had already ended.
  bool end() {
    if (done) return false;
    // Set before anything is cancelled, so an ending that arrives meanwhile is refused.
    done = true;
    rt::clearTimeout(timeoutID);
    urlLoader->removeEventListener(rt::Event::COMPLETE, onComplete);
    urlLoader->removeEventListener(rt::ErrorEvent::IO_ERROR, onError);
    return true;
  }
  void answer(const rt::Value& reply) const {
    if (callback) callback(reply);
  }
};

}  // namespace

void CHttpRemoteCall::request(const std::string& url, const rt::Value& params, Callback callback,
                              const std::string& method) {
  rt::URLRequest urlReq(url);
  urlReq.method = method;
  auto urlVar = std::make_shared<rt::URLVariables>();
  if (params.isObject()) {
    // Values travel as text: a number 5 is sent as "5". Params that are not an object send no
    // variables.
    for (const auto& [key, value] : params.entries()) urlVar->set(key, value.toString());
  }
  urlReq.data = rt::Value(urlVar);

  auto call = std::make_shared<HttpCall>();
  call->url = url;
  call->callback = std::move(callback);
  call->timeoutID = rt::setTimeout(
      [call] {
        if (!call->end()) return;
        call->urlLoader->close();
        CToolLog::o()->warn("[CHttpRemoteCall] no reply in " + std::to_string(static_cast<int>(TIMEOUT_MS)) +
                            " ms: " + call->url);
        call->answer(rt::Value::object({{"errcode", 203}}));
      },
      TIMEOUT_MS);

  call->urlLoader = std::make_shared<rt::URLLoader>();
  call->urlLoader->dataFormat = rt::URLLoaderDataFormat::TEXT;
  // A strong capture would close a cycle from call to loader to listener and back, and the call
  // would never be freed.
  std::weak_ptr<HttpCall> weak = call;
  call->onComplete = rt::EventListener([weak](rt::Event&) {
    // The local strong reference keeps the call alive after end() has cleared the timer that held
    // it.
    auto c = weak.lock();
    if (!c || !c->end()) return;
    rt::Value reply = nullptr;
    std::string error;
    if (!rt::JSON::tryParse(c->urlLoader->data(), reply, &error)) {
      // Whatever a failed parse left behind is discarded, so the callback sees null.
      reply = nullptr;
      CToolLog::o()->warn("[CHttpRemoteCall] reply is not JSON (HTTP " +
                          std::to_string(c->urlLoader->status()) + ", " +
                          std::to_string(c->urlLoader->data().size()) + " bytes): " + c->url);
    }
    c->answer(reply);
  });
  call->onError = rt::EventListener([weak](rt::Event& e) {
    auto c = weak.lock();
    if (!c || !c->end()) return;
    CToolLog::o()->warn("[CHttpRemoteCall] " + static_cast<rt::ErrorEvent&>(e).text + " " +
                        e.data.toString());
    c->answer(rt::Value::object({{"errcode", 202}}));
  });
  call->urlLoader->addEventListener(rt::Event::COMPLETE, call->onComplete);
  call->urlLoader->addEventListener(rt::ErrorEvent::IO_ERROR, call->onError);
  call->urlLoader->load(urlReq);
}
