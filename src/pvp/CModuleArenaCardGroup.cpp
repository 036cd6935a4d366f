/*
 * Shows the player's saved arena deck: the deck record and the view's art are fetched in parallel
 * behind the wait overlay, and loaded() joins them into a view on a new scene. onExit() removes
 * that scene, and the view and its clip are let go once the director calls back. Answers carry the
 * number of the entry that asked, so those arriving after an exit are ignored.
 */
#include "pvp/CModuleArenaCardGroup.h"

#include <string>
#include <utility>
#include <vector>

#include "assets/CClass.h"
#include "fl/MovieClip.h"
#include "fl/SymbolLibrary.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolAsync.h"
#include "kernel/CToolLog.h"
#include "pvp/ArenaCardGroupView.h"
#include "pvp/ArenaDraft.h"
#include "rt/Json.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

void CModuleArenaCardGroup::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  // Raised before the request starts and taken down in the joint callback below, whether the tasks
  // succeeded or not.
  CEngine::enterModule("CModuleNetworkLoading");
  newEntry();
  const unsigned entry = entryNumber();
  std::weak_ptr<CModuleArenaCardGroup> weak = std::static_pointer_cast<CModuleArenaCardGroup>(shared_from_this());
  CToolAsync::parallel(
      std::vector<CToolAsync::Task>{
          [](CToolAsync::Done done) {
            // The error is a text here even when the reply has its own `errcode`: {"errcode":0}
            // becomes the route, " failed: " and the JSON, which is truthy and so stops loaded().
            CRemoteCall::o()->request(DECK_ROUTE, rt::Value::object(),
                                      CRemoteCall::Action([done](const rt::Value& reply) {
                                        // A failure is always a truthy error, also for an `errcode` of 0.
                                        if (ArenaDraft::replyFailed(reply))
                                          done({rt::Value(std::string(DECK_ROUTE) + " failed: " +
                                                          rt::JSON::stringify(reply))});
                                        else
                                          done({nullptr, reply});
                                      }));
          },
          [](CToolAsync::Done done) {
            CClass::getClassAsync(ArenaCardGroupView::SYMBOL, ArenaCardGroupView::LIBRARY, nullptr,
                                  [done](const rt::ValueList& args) {
                                    rt::Value cls = args.empty() ? rt::Value(nullptr) : args[0];
                                    // The cast also fails for a null, so an empty answer and a
                                    // value that is no symbol class both end as an error.
                                    if (!cls.as<fl::SymbolClass>())
                                      done({rt::Value(std::string("no class ") + ArenaCardGroupView::SYMBOL)});
                                    else
                                      done({nullptr, cls});
                                  });
          }},
      [weak, entry](const CToolAsync::Args& args) {
        CEngine::exitModule("CModuleNetworkLoading");
        auto self = weak.lock();
        if (!self || !self->inEntry(entry) || !self->isEnter()) return;
        self->loaded(args.empty() ? rt::Value(nullptr) : args[0], args.size() > 1 ? args[1] : rt::Value(nullptr));
      });
}

// A failure is only logged. The module stays entered with `_scene` null, so a later onExit() skips
// the director and goes straight to the base class.
void CModuleArenaCardGroup::loaded(const rt::Value& err, const rt::Value& results) {
  if (err.truthy() || !results.isArray() || results.size() != 2) {
    CToolLog::o()->warn("CModuleArenaCardGroup: " + (err.truthy() ? err.toString() : std::string("no results")) +
                        "; nothing shown");
    return;
  }
  auto cls = results[1].as<fl::SymbolClass>();
  _movieClip = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  _view = std::make_shared<ArenaCardGroupView>(_movieClip, results[0]);
  _scene = std::make_shared<VFlashLayerScene>();
  _scene->normalLayer()->addChild(_view);
  VUXDirector::o()->pushScene(_scene, nullptr, true);
}

void CModuleArenaCardGroup::onExit(const rt::Value& params) {
  if (!isEnter()) return;
  // A new entry makes the number held by pending answers stale, so a late one cannot push a scene
  // after the exit.
  newEntry();
  if (auto scene = std::exchange(_scene, nullptr)) {
    std::weak_ptr<CModuleArenaCardGroup> weak = std::static_pointer_cast<CModuleArenaCardGroup>(shared_from_this());
    // The view and clip are kept until the director has dealt with the scene; the weak pointer
    // covers a module destroyed before then.
    auto drop = [weak] {
      if (auto self = weak.lock()) {
        self->_view = nullptr;
        self->_movieClip = nullptr;
      }
    };
    auto* director = VUXDirector::o();
    // Only the top scene can be popped. If something else was pushed over the deck view, popping
    // would close that instead, so the deck's scene is taken out directly.
    if (director->runningScene() == std::static_pointer_cast<IScene>(scene)) {
      director->popScene(drop);
    } else {
      CToolLog::o()->warn("CModuleArenaCardGroup: the deck view's scene is not running; it is removed");
      director->removeScene(scene, drop);
    }
  }
  CModuleBase::onExit(params);
}
