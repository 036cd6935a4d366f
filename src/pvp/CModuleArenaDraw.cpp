#include "pvp/CModuleArenaDraw.h"

#include <string>
#include <utility>
#include <vector>

#include "artlib/StarlingSwfManager.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolAsync.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "pvp/ArenaDrawView.h"
#include "rt/Json.h"
#include "ui/VUXDirector.h"
#include "ui/VUXScene.h"

namespace {

constexpr const char* kDrawModuleOverlay = "CModuleNetworkLoading";

// The error a failed round reports: always truthy, also for an `errcode` of 0 or no offer list.
// A refused round is handed on as it came (its text, or nothing came back, is what the player is told).
rt::Value roundError(const std::string& route, const rt::Value& reply) {
  if (reply.isObject() && reply.has("errcode")) return reply;
  return rt::Value(route + " failed: " + rt::JSON::stringify(reply));
}

}  // namespace

// The one reference to the art an entry takes: handed to the view it builds (released on the view's
// disposal), or released here once the entry is given up and the art has arrived.
struct CModuleArenaDraw::ArtHold {
  bool arrived = false, handedOver = false, abandoned = false;
  void arrive() {
    arrived = true;
    if (abandoned && !handedOver) StarlingSwfManager::o()->disposeStarlingSwf(ArenaDrawView::LIBRARY);
  }
  void abandon() {
    if (abandoned || handedOver) return;
    abandoned = true;
    if (arrived) StarlingSwfManager::o()->disposeStarlingSwf(ArenaDrawView::LIBRARY);
  }
};

void CModuleArenaDraw::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  const std::string route = ArenaDraft::roundRoute(params);
  _enterCallback = params.isObject() && params.get("enterCallback").isFunction() ? params.get("enterCallback")
                                                                                 : rt::Value(nullptr);
  newEntry();
  const unsigned entry = entryNumber();
  if (_artHold) _artHold->abandon();
  auto hold = std::make_shared<ArtHold>();
  _artHold = hold;
  CEngine::enterModule(kDrawModuleOverlay);
  std::weak_ptr<CModuleArenaDraw> weak = std::static_pointer_cast<CModuleArenaDraw>(shared_from_this());
  CToolAsync::parallel(
      std::vector<CToolAsync::Task>{
          [hold](CToolAsync::Done done) {
            StarlingSwfManager::o()->loadStarlingSwf(
                ArenaDrawView::LIBRARY,
                [hold, done] {
                  hold->arrive();
                  done({nullptr, nullptr});
                },
                30, StarlingSwfManager::FORMAT_DEFAULT);
          },
          [route](CToolAsync::Done done) {
            CRemoteCall::o()->request(route, rt::Value::object(),
                                      CRemoteCall::Action([route, done](const rt::Value& reply) {
                                        // A round without its offer list is a failure too.
                                        if (ArenaDraft::replyFailed(reply) || !reply.get("cardlist").isArray())
                                          done({roundError(route, reply), nullptr});
                                        else
                                          done({nullptr, reply});
                                      }));
          }},
      [weak, entry, route](const CToolAsync::Args& args) {
        CEngine::exitModule(kDrawModuleOverlay);
        auto self = weak.lock();
        if (!self || !self->inEntry(entry) || !self->isEnter()) return;
        self->loaded(route, args.empty() ? rt::Value(nullptr) : args[0],
                     args.size() > 1 ? args[1] : rt::Value(nullptr));
      });
}

void CModuleArenaDraw::loaded(const std::string& route, const rt::Value& err, const rt::Value& results) {
  if (err.truthy() || !results.isArray() || results.size() != 2) {
    CToolLog::o()->warn("CModuleArenaDraw: " + (!err.truthy() ? std::string("no results") : err.isString() ? err.asString() : rt::JSON::stringify(err)) +
                        "; nothing shown");
    if (_artHold) _artHold->abandon();
    NetWorkCheckUtil::showErrorTip(err);  // the player is told: no dead tap
    return;
  }
  if (auto callback = std::exchange(_enterCallback, rt::Value(nullptr)); callback.isFunction()) callback.call();
  if (!isEnter()) return;  // the callback may have closed this module too (and given the art up)
  const rt::Value reply = results[1];
  if (_artHold) _artHold->handedOver = true;
  _view = ArenaDrawView::create(reply.get("cardlist"), route, reply.get("progress").toUint(), reply.get("drawList"));
  auto scene = std::make_shared<VFlashStarlingScene>();
  scene->starlingScene->normalLayer()->addChild(_view);
  _scene = scene;
  VUXDirector::o()->pushScene(scene, nullptr, true);
}

void CModuleArenaDraw::onExit(const rt::Value& params) {
  if (!isEnter()) return;
  newEntry();
  _enterCallback = nullptr;
  if (auto hold = std::exchange(_artHold, nullptr)) hold->abandon();
  if (auto scene = std::exchange(_scene, nullptr)) {
    std::weak_ptr<CModuleArenaDraw> weak = std::static_pointer_cast<CModuleArenaDraw>(shared_from_this());
    auto drop = [weak] {
      if (auto self = weak.lock()) self->_view = nullptr;
    };
    auto* director = VUXDirector::o();
    if (director->runningScene() == std::static_pointer_cast<IScene>(scene)) {
      director->popScene(drop);
    } else {
      CToolLog::o()->warn("CModuleArenaDraw: the draft's scene is not running; it is removed");
      director->removeScene(scene, drop);
    }
  }
  CModuleBase::onExit(params);
}
