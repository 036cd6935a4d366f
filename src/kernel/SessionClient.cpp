/*
 * Supplies the session client of the current game slot and the guard that wraps its callbacks.
 * getIns puts an offline client into the slot when none is there, and install replaces whatever
 * the slot holds. guard turns whatever was thrown into an rt::Error and reports it from a
 * zero-delay timer, outside the caller's stack.
 */
#include "kernel/SessionClient.h"

#include <exception>

#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"
#include "kernel/GlobalErrorHandler.h"
#include "rt/Error.h"
#include "rt/Loop.h"

namespace {

// The client answered while no protocol implementation is installed: it never connects.
class OfflineSessionClient : public SessionClient {
 public:
  void init(const std::string& host, int port, const rt::Value&, Callback, int) override {
    CToolLog::o()->warn("[Session] no session client installed; cannot connect to " + host + ":" +
                        std::to_string(port));
    // The timer holds only a weak reference: a client dropped before the next turn is not kept
    // alive and announces nothing.
    std::weak_ptr<rt::Object> self = weak_from_this();
    rt::setTimeout(
        [self] {
          if (auto s = std::static_pointer_cast<SessionClient>(self.lock())) {
            SessionEvent e(SessionEvent::IO_ERROR);
            s->dispatchEvent(e);
          }
        },
        0);
  }
  int request(const std::string&, const rt::Value&, Callback) override { return 0; }
  void removeRequest(int) override {}
  void notify(const std::string&, const rt::Value&) override {}
  void disconnect(bool dispatchCloseEvent) override {
    if (dispatchCloseEvent) {
      SessionEvent e(SessionEvent::CLOSE);
      dispatchEvent(e);
    }
  }
};

}  // namespace

std::shared_ptr<SessionClient> SessionClient::getIns() {
  GameSlot& slot = GameSlot::current();
  slot.single<SessionClient>([] { return std::make_shared<OfflineSessionClient>(); });
  return slot.shared<SessionClient>();
}

void SessionClient::install(std::shared_ptr<SessionClient> client) {
  GameSlot::current().replace<SessionClient>(std::move(client));
}

void SessionClient::guard(const std::function<void()>& fn) {
  // Shared, because the error must outlive the catch block: the timer's lambda reads it after
  // guard has returned.
  std::shared_ptr<rt::Error> caught;
  try {
    fn();
    return;
  } catch (const rt::Error& e) {
    caught = std::make_shared<rt::Error>(e);
  } catch (const std::exception& e) {
    caught = std::make_shared<rt::Error>(e.what());
  } catch (...) {
    caught = std::make_shared<rt::Error>("unknown exception");
  }
  // An error without a "\tat " frame in its trace gets a fixed place; one that has frames keeps
  // its own.
  if (caught->getStackTrace().find("\tat ") == std::string::npos) caught->setWhere("SessionClient.onData");
  rt::setTimeout([caught] { GlobalErrorHandler::o()->sendErr(caught.get()); }, 0);
}
