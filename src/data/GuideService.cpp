/*
 * Keeps the player's guide progress: a load replaces the list, and each completed step is counted
 * in it before the server is told. isGuide and updateGuide2 both find their entry through
 * firstEntry, so they agree on which one counts when a name is repeated. A failed report does not
 * undo the local step; a later successful load replaces the local counts.
 */
#include "data/GuideService.h"

#include <cmath>
#include <memory>

#include "common/MessageBox.h"
#include "data/ButtonService.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rt/Json.h"

namespace {

// A reply without an errcode counts as a success.
bool failed(const rt::Value& reply) {
  rt::Value code = reply.get("errcode");
  return !code.isUndefined() && !rt::Value::looseEquals(code, 0);
}

}  // namespace

GuideService* GuideService::inst() {
  return &GameSlot::current().single<GuideService>([] { return std::make_shared<GuideService>(); });
}

void GuideService::getUserGuideInfo(Callback cb, Callback onFail) {
  CEngine::enterModule("CModuleNetworkLoading");
  // Held weakly so that a pending request does not keep the service alive; a reply that comes
  // after it is gone runs neither callback.
  std::weak_ptr<GuideService> weak = GameSlot::current().shared<GuideService>();
  CRemoteCall::o()->request(
      "main.guideHandler.getGuideInfo", rt::Value::object(),
      CRemoteCall::Action([weak, cb = std::move(cb), onFail = std::move(onFail)](const rt::Value& reply) {
        auto self = weak.lock();
        if (!self) return;
        rt::Value& _guideArr = self->_guideArr;
        if (!failed(reply)) {
          _guideArr = reply.get("guides");
          // A reply without guides leaves the list undefined silently, while any other non-list,
          // null included, is logged first.
          if (!_guideArr.isArray() && !_guideArr.isUndefined()) {
            CToolLog::o()->warn("GuideService: the guide list is no list: " + rt::JSON::stringify(_guideArr));
            _guideArr = rt::Value();
          }
          if (cb) cb();
          return;
        }
        // A box always shows: one without a text would close (and run onFail) at once.
        rt::Value message = reply.get("errmsg");
        if (!message.truthy()) message = NetWorkCheckUtil::GENERAL_FAILURE_TEXT;
        CToolLog::o()->warn("GuideService: the guide progress could not be loaded: " +
                            rt::JSON::stringify(reply));
        if (onFail) CEngine::exitModule("CModuleNetworkLoading");
        MessageBox::popWithData(message, onFail);
      }));
}

rt::Value GuideService::firstEntry(const std::string& guideName) const {
  if (!_guideArr.isArray()) return rt::Value();
  for (const rt::Value& entry : _guideArr.items()) {
    rt::Value name = entry.get("guideName");
    if (name.isString() && name.asString() == guideName) return entry;
  }
  return rt::Value();
}

bool GuideService::isGuide(const std::string& guideName, int guideStep) const {
  rt::Value entry = firstEntry(guideName);
  if (entry.isUndefined()) return false;
  rt::Value step = entry.get("step");
  // A step that is neither number nor text becomes NaN and reads as no progress. With step 3,
  // isGuide answers true for 3 and false for 4.
  double n = step.isNumber() || step.isString() ? step.toNumber() : NAN;
  return !std::isnan(n) && n >= guideStep;
}

void GuideService::nextGuide(const std::string& guideName, Callback cb) {
  // Counting comes first so that cb already sees the new step and the recomputed feature flags.
  updateGuide2(guideName);
  if (cb) cb();
  CRemoteCall::o()->request("main.guideHandler.overGuide", rt::Value::object({{"guide", guideName}}),
                            CRemoteCall::Action([guideName](const rt::Value& reply) {
                              if (failed(reply)) CToolLog::o()->debug("引导提交失败,guideName:" + guideName);
                            }));
}

void GuideService::updateGuide2(const std::string& guidename) {
  rt::Value entry = firstEntry(guidename);
  if (!entry.isUndefined()) {
    // The entry shares its object with the list, so no write-back follows: step 2 becomes 3 in
    // place.
    entry.set("step", entry.get("step").toNumber() + 1);
  } else {
    if (!_guideArr.isArray()) _guideArr = rt::Value::array();
    _guideArr.push(rt::Value::object({{"guideName", guidename}, {"step", 1}}));
  }
  ButtonService::inst()->unlockButton();
}
