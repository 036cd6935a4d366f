/*
 * Shows the VIP screen over the scene that is current when loading ends. Entering fetches the art
 * and the player's VIP record in parallel, and the view is built from the two only if both
 * succeed; otherwise the player gets an error tip. The entry number ties the result to the entry
 * that asked for it. The view sits on a layer of a scene the module does not own, so onExit has to
 * take it off itself.
 */
#include "shop/CModuleVip.h"

#include <string>
#include <utility>
#include <vector>

#include "assets/CClass.h"
#include "fl/MovieClip.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolAsync.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rt/Json.h"
#include "shop/VipMainView.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

void CModuleVip::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  CEngine::enterModule("CModuleNetworkLoading");
  // Must come before entryNumber is read, or the handler below would carry the number of the entry
  // before.
  newEntry();
  const unsigned entry = entryNumber();
  std::weak_ptr<CModuleVip> weak = std::static_pointer_cast<CModuleVip>(shared_from_this());
  std::vector<CToolAsync::Task> tasks{
      [](CToolAsync::Done done) {
        CClass::getClassAsync(VipMainView::SYMBOL, "vip.swf", nullptr, [done](const rt::ValueList& args) {
          rt::Value cls = args.empty() ? rt::Value() : args[0];
          // An empty answer and a value that is no symbol both fail here, so the handler gets a
          // class it can create the clip from.
          if (!cls.as<fl::SymbolClass>()) {
            done({rt::Value("no symbol game.vip.main in vip.swf")});
            return;
          }
          done({rt::Value(nullptr), cls});
        });
      },
      [](CToolAsync::Done done) {
        CRemoteCall::o()->request(QUERY, rt::Value::object(), CRemoteCall::Action([done](const rt::Value& reply) {
                                    // The key alone marks a refusal, even with errcode 0; in that
                                    // case the fixed text is handed on in place of the reply.
                                    if (!reply.isObject() || reply.has("errcode")) {
                                      // A refusal is handed on as it came: its text, or that nothing came
                                      // back, is what the player is told.
                                      done({reply.isObject() && reply.get("errcode").truthy()
                                                ? reply
                                                : rt::Value("the VIP info query failed")});
                                      return;
                                    }
                                    // The screen reads the level's status and the cards received: a
                                    // success without them is no VIP record to show.
                                    const rt::Value status = reply.get("status");
                                    const rt::Value cards = reply.get("vipcardlist");
                                    // Status 200 and -1 are both accepted. The card list may be
                                    // absent, but one that is there must be an object: status 200
                                    // without a list passes, status 200 with a text as the list
                                    // does not.
                                    if (!(rt::Value::looseEquals(status, 200) || rt::Value::looseEquals(status, -1)) ||
                                        !(cards.isUndefined() || cards.isObject())) {
                                      CToolLog::o()->warn(std::string("CModuleVip: ") + QUERY +
                                                          " answered no VIP record: " + rt::JSON::stringify(reply));
                                      done({rt::Value("the VIP info reply is unreadable")});
                                      return;
                                    }
                                    done({rt::Value(nullptr), reply});
                                  }));
      }};
  CToolAsync::parallel(tasks, [weak, entry, params](const CToolAsync::Args& args) {
    auto self = weak.lock();
    // Comes before the tests so that the overlay is taken down even when the result is outdated or
    // the module is gone.
    CEngine::exitModule("CModuleNetworkLoading");
    // An answer to an earlier entry, or one that comes after the exit, builds nothing.
    if (!self || !self->inEntry(entry) || !self->isEnter()) return;
    if (!args.empty() && args[0].truthy()) {
      // The error is either a plain text or the server's whole reply, so the reply is turned into
      // JSON for the log.
      CToolLog::o()->warn("CModuleVip: " +
                          (args[0].isString() ? args[0].asString() : rt::JSON::stringify(args[0])) +
                          "; nothing shown");
      NetWorkCheckUtil::showErrorTip(args[0]);  // the player is told: no dead tap
      return;
    }
    rt::Value results = args.size() > 1 ? args[1] : rt::Value();
    // The results stand in the order of the tasks, not of their completion: 0 is the art, 1 the
    // record. A task added above changes this count and perhaps the indexes below.
    if (!results.isArray() || results.size() != 2) return;
    auto cls = results[0].as<fl::SymbolClass>();
    auto clip = cls ? cls->createAs<fl::MovieClip>() : nullptr;
    // Looked up only now, since the current scene may have changed while the art was loading.
    auto scene = VUXDirector::o()->currentFlashScene();
    if (!clip || !scene) {
      CToolLog::o()->error("CModuleVip: no VIP art or no display-list scene; nothing shown");
      return;
    }
    const bool showBrief = params.isObject() && params.has("showBrief") && params.get("showBrief").truthy();
    // A view left from before is taken off first, so two are not stacked on the layer.
    if (auto old = std::exchange(self->_view, nullptr)) old->removeFromParent(true);
    self->_view = std::make_shared<VipMainView>(clip, results[1], showBrief);
    scene->aboveLayer()->addChild(self->_view);
  });
}

void CModuleVip::onExit(const rt::Value& params) {
  if (!isEnter()) return;
  // Makes a load still under way fail its inEntry test, so no view is added after the exit.
  newEntry();
  if (auto view = std::exchange(_view, nullptr)) view->removeFromParent(true);
  CModuleBase::onExit(params);
}
