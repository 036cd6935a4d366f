/*
 * Fetches the arena state and the editor's art in parallel, then shows the deck editor in a scene
 * of its own. onEnter() starts both tasks and passes their joint outcome to loaded(), which either
 * reports a failure or builds the view and pushes its scene; onExit() takes that scene down. An
 * entry number ties late answers to the entry that asked for them, and onExit() starts a new one
 * so that they no longer match.
 */
#include "pvp/CModuleArenaCardEdit.h"

#include <cmath>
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
#include "kernel/NetWorkCheckUtil.h"
#include "pvp/ArenaCardEdit.h"
#include "pvp/ArenaDraft.h"
#include "rt/Json.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

namespace {
// Whether reply's key holds a number (or a text of one).
bool numberIn(const rt::Value& reply, const char* key) {
  // A missing key or null is refused before toNumber() is asked; isfinite() then refuses NaN and
  // infinity.
  const rt::Value v = reply.get(key);
  return !v.isNullish() && std::isfinite(v.toNumber());
}
}  // namespace

void CModuleArenaCardEdit::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  // Anything but an array becomes an empty list, so the editor is handed an array in every case.
  const rt::Value cardlist =
      params.isObject() && params.get("cardlist").isArray() ? params.get("cardlist") : rt::Value::array();
  _enterCallback = params.isObject() && params.get("enterCallback").isFunction() ? params.get("enterCallback")
                                                                                 : rt::Value(nullptr);
  newEntry();
  const unsigned entry = entryNumber();
  // The answers hold the module weakly, so a slow request does not keep it alive.
  // shared_from_this() needs the module to be owned by a shared_ptr.
  std::weak_ptr<CModuleArenaCardEdit> weak = std::static_pointer_cast<CModuleArenaCardEdit>(shared_from_this());
  CToolAsync::parallel(
      std::vector<CToolAsync::Task>{
          [](CToolAsync::Done done) {
            // A reply with a truthy `errcode` is passed on whole, so loaded() can give it to the
            // error tip as it came. An `errcode` of 0 is wrapped in a text instead, since the bare
            // 0 would pass loaded()'s truthy() test as no error.
            CRemoteCall::o()->request(STATE_ROUTE, rt::Value::object(),
                                      CRemoteCall::Action([done](const rt::Value& reply) {
                                        // A failure is always a truthy error, also for an `errcode` of 0,
                                        // or for a state without the run's kind and redraw price.
                                        if (ArenaDraft::replyFailed(reply) || !numberIn(reply, "type") ||
                                            !numberIn(reply, "reset"))
                                          done({reply.isObject() && reply.get("errcode").truthy()
                                                    ? reply
                                                    : rt::Value(std::string(STATE_ROUTE) + " failed: " +
                                                          rt::JSON::stringify(reply))});
                                        else
                                          done({nullptr, reply});
                                      }));
          },
          [](CToolAsync::Done done) {
            CClass::getClassAsync(ArenaCardEdit::SYMBOL, ArenaCardEdit::LIBRARY, nullptr,
                                  [done](const rt::ValueList& args) {
                                    rt::Value cls = args.empty() ? rt::Value(nullptr) : args[0];
                                    if (!cls.as<fl::SymbolClass>())
                                      done({rt::Value(std::string("no class ") + ArenaCardEdit::SYMBOL)});
                                    else
                                      done({nullptr, cls});
                                  });
          }},
      [weak, entry, cardlist](const CToolAsync::Args& args) {
        // The overlay goes before the checks, so it does not stay up when the module was left
        // during the wait.
        CEngine::exitModule("CModuleNetworkLoading");
        auto self = weak.lock();
        if (!self || !self->inEntry(entry) || !self->isEnter()) return;
        self->loaded(cardlist, args.empty() ? rt::Value(nullptr) : args[0],
                     args.size() > 1 ? args[1] : rt::Value(nullptr));
      });
}

// `results` follows the order of the tasks: [0] is the state reply, [1] the art class. On failure
// the module stays entered with no scene, and the enter callback is kept uncalled until onExit()
// drops it.
void CModuleArenaCardEdit::loaded(const rt::Value& cardlist, const rt::Value& err, const rt::Value& results) {
  if (err.truthy() || !results.isArray() || results.size() != 2) {
    CToolLog::o()->warn("CModuleArenaCardEdit: " + (!err.truthy() ? std::string("no results") : err.isString() ? err.asString() : rt::JSON::stringify(err)) +
                        "; nothing shown");
    NetWorkCheckUtil::showErrorTip(err);  // the player is told: no dead tap
    return;
  }
  // The field is emptied before the call, so the callback cannot run twice even if it leads back
  // into this module.
  if (auto callback = std::exchange(_enterCallback, rt::Value(nullptr)); callback.isFunction()) callback.call();
  // The callback may have left this module. A scene pushed after that would stay up, as onExit()
  // does nothing while the module is not entered.
  if (!isEnter()) return;
  auto cls = results[1].as<fl::SymbolClass>();
  _view = std::make_shared<ArenaCardEdit>(cls ? cls->createAs<fl::MovieClip>() : nullptr, cardlist, results[0]);
  _scene = std::make_shared<VFlashLayerScene>();
  _scene->normalLayer()->addChild(_view);
  VUXDirector::o()->pushScene(_scene, nullptr, true);
}

void CModuleArenaCardEdit::onExit(const rt::Value& params) {
  if (!isEnter()) return;
  newEntry();
  _enterCallback = nullptr;
  if (auto scene = std::exchange(_scene, nullptr)) {
    std::weak_ptr<CModuleArenaCardEdit> weak = std::static_pointer_cast<CModuleArenaCardEdit>(shared_from_this());
    auto drop = [weak] {
      if (auto self = weak.lock()) self->_view = nullptr;
    };
    auto* director = VUXDirector::o();
    // popScene() takes the top scene, so it is used only when that is the editor's own; with
    // another scene on top, the editor's is removed by name and the other one stays.
    if (director->runningScene() == std::static_pointer_cast<IScene>(scene)) {
      director->popScene(drop);
    } else {
      CToolLog::o()->warn("CModuleArenaCardEdit: the editor's scene is not running; it is removed");
      director->removeScene(scene, drop);
    }
  }
  CModuleBase::onExit(params);
}
