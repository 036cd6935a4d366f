/*
 * Opens the fragment compose screen from one art class and one server reply. onEnter runs both
 * requests in parallel and passes the joined outcome to loaded, which parses and checks the reply
 * before it builds anything, then pushes a scene holding the view. onExit removes that scene and
 * advances the entry number, which the load callback compares with its own, so an answer from an
 * earlier visit is ignored.
 */
#include "workshop/CModuleFragment.h"

#include <string>
#include <utility>
#include <vector>

#include "assets/CClass.h"
#include "data/CDataUserInfo.h"
#include "fl/MovieClip.h"
#include "fl/SymbolLibrary.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolAsync.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rt/Json.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"
#include "upgrade/WorkshopScreenParts.h"
#include "workshop/CardFragmentView.h"

namespace {

constexpr const char* kHostOverlay = "CModuleNetworkLoading";

// An offer list sent as JSON text, read within the reader's limits; false (logged) when refused.
bool readOffer(const rt::Value& reply, const char* key, rt::Value& out) {
  // The list arrives as text inside an already parsed reply, so a second parse is needed. False
  // makes loaded stop before the view is built.
  std::string error;
  if (rt::JSON::tryParse(reply.get(key).toString(), out, &error)) return true;
  CToolLog::o()->error(std::string("CModuleFragment: the offer's ") + key + " is unreadable (" + error + ")");
  return false;
}

}  // namespace

void CModuleFragment::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  newEntry();
  const unsigned entry = entryNumber();
  CEngine::enterModule(kHostOverlay);
  std::weak_ptr<CModuleFragment> weak = std::static_pointer_cast<CModuleFragment>(shared_from_this());
  CToolAsync::parallel(
      std::vector<CToolAsync::Task>{
          [](CToolAsync::Done done) {
            CClass::getClassAsync(SYMBOL, LIBRARY, nullptr, [done](const rt::ValueList& args) {
              rt::Value cls = args.empty() ? rt::Value(nullptr) : args[0];
              if (!cls.as<fl::SymbolClass>()) {
                done({rt::Value(std::string("no class ") + SYMBOL)});
                return;
              }
              done({nullptr, cls});
            });
          },
          [](CToolAsync::Done done) {
            CRemoteCall::o()->request(INFO_ROUTE, rt::Value::object(),
                                      CRemoteCall::Action([done](const rt::Value& reply) {
                                        // The mere presence of errcode means failure. With errcode
                                        // 5 the reply itself is the error; with errcode 0, which
                                        // is falsy, a text is built in its place so that loaded
                                        // still sees a truthy error.
                                        if (!reply.isObject() || reply.has("errcode"))
                                          done({reply.isObject() && reply.get("errcode").truthy()
                                                    ? reply
                                                    : rt::Value(std::string(INFO_ROUTE) + " failed (" +
                                                          rt::JSON::stringify(reply) + ")")});
                                        else
                                          done({nullptr, reply});
                                      }));
          }},
      [weak, entry](const CToolAsync::Args& args) {
        // Comes before the two tests so the overlay is also removed for a module that was left or
        // destroyed.
        CEngine::exitModule(kHostOverlay);
        auto self = weak.lock();
        if (!self || !self->inEntry(entry)) return;
        self->loaded(args.empty() ? rt::Value(nullptr) : args[0], args.size() > 1 ? args[1] : rt::Value(nullptr));
      });
}

void CModuleFragment::loaded(const rt::Value& err, const rt::Value& results) {
  // Both tasks pass a value, so exactly two results are expected, in task order: class, then
  // reply.
  if (err.truthy() || !results.isArray() || results.size() != 2) {
    CToolLog::o()->error("CModuleFragment: " + (!err.truthy() ? std::string("no results") : err.isString() ? err.asString() : rt::JSON::stringify(err)) +
                         "; nothing shown");
    NetWorkCheckUtil::showErrorTip(err);  // the player is told: no dead tap
    return;
  }
  const rt::Value reply = results[1];
  rt::Value cardlist, vip;
  // The two lists and the count are checked before the user data, _view or _scene is touched, so a
  // refused reply leaves them as they were and a later onExit finds no scene to remove.
  if (!readOffer(reply, "cardlist", cardlist) || !readOffer(reply, "vip", vip)) {
    CToolLog::o()->error("CModuleFragment: nothing shown");
    NetWorkCheckUtil::showErrorTip(reply);
    return;
  }
  uint32_t fragment = 0;
  if (!workshop::wholeCount(reply.get("fragmentInfo"), fragment)) {
    CToolLog::o()->warn(std::string("CModuleFragment: ") + INFO_ROUTE + " answered no fragment count (" +
                        rt::JSON::stringify(reply.get("fragmentInfo")) + "); nothing shown");
    NetWorkCheckUtil::showErrorTip(reply);
    return;
  }
  auto cls = results[0].as<fl::SymbolClass>();
  _movieClip = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (auto user = std::dynamic_pointer_cast<CDataUserInfo>(
          CEngine::sharedEngine()->dataManager()->getDataModule("CDataUserInfo")))
    user->fragment(fragment);
  else
    CToolLog::o()->warn("CModuleFragment: no CDataUserInfo to hold the fragment count");
  _view = std::make_shared<CardFragmentView>(_movieClip, fragment, cardlist, vip, reply.get("leftTime").toUint());
  auto scene = std::make_shared<VFlashLayerScene>();
  scene->normalLayer()->addChild(_view);
  _scene = scene;
  VUXDirector::o()->pushScene(scene, nullptr, true);
}

void CModuleFragment::onExit(const rt::Value& params) {
  if (!isEnter()) return;
  // Makes a load still in flight fail inEntry, so it cannot push a scene after the module was
  // left.
  newEntry();
  auto scene = std::exchange(_scene, nullptr);
  std::weak_ptr<CModuleFragment> weak = std::static_pointer_cast<CModuleFragment>(shared_from_this());
  // Shared by three paths: pop, remove, or a direct call when no scene was pushed. It holds the
  // module weakly so that a waiting callback does not keep the module alive.
  auto drop = [weak] {
    if (auto self = weak.lock()) {
      self->_view = nullptr;
      self->_movieClip = nullptr;
    }
  };
  if (scene) {
    auto* director = VUXDirector::o();
    if (director->runningScene() == std::static_pointer_cast<IScene>(scene)) {
      director->popScene(drop);
    } else {
      // Another scene went over the screen's: only the screen's own scene leaves the stack.
      CToolLog::o()->warn("CModuleFragment: the screen's scene is not running; it is removed");
      director->removeScene(scene, drop);
    }
  } else {
    drop();
  }
  CModuleBase::onExit(params);
}
