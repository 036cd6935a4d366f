/*
 * Carries one card from module entry to a screen over the running scene. onEnter stores the card,
 * its parameters and its callback, then asks for the symbol asynchronously; _loadUIComplete
 * creates or reuses the view, attaches it and fills it; onExit undoes this. The entry number ties
 * a pending load to the entry that asked for it.
 */
#include "detail/CModuleCardShow.h"

#include <utility>

#include "assets/CClass.h"
#include "data/Card.h"
#include "detail/CardShowView.h"
#include "fl/MovieClip.h"
#include "kernel/CEventBus.h"
#include "kernel/CToolLog.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

void CModuleCardShow::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  // Renewed before the parameters are checked, so even an entry without a card makes earlier
  // pending loads stale.
  newEntry();
  if (params.isNullish()) {
    CToolLog::o()->warn("CModuleCardShow: entered without a card; nothing shown");
    return;
  }
  if (auto card = params.as<Card>()) {
    _cardInfo = card;
    _params = nullptr;
    rt::Value callback = card->get("callback");
    _callback = callback.isFunction() ? callback : rt::Value(nullptr);
    if (callback.isFunction()) card->remove("callback");
  } else {
    auto inner = params.isObject() ? params.get("card").as<Card>() : nullptr;
    if (!inner) {
      CToolLog::o()->warn("CModuleCardShow: the entry carries no card; nothing shown");
      return;
    }
    _cardInfo = inner;
    _params = params;
  }
  // The load can finish after the module is gone or has been left, so the callback holds a weak
  // handle and compares the entry number before it touches the view.
  std::weak_ptr<CModuleCardShow> me = std::static_pointer_cast<CModuleCardShow>(shared_from_this());
  unsigned entry = entryNumber();
  CClass::getClassAsync("vuxt.cardShow", "cardshow.swf", nullptr, [me, entry](const rt::ValueList& args) {
    auto self = me.lock();
    if (!self || !self->inEntry(entry)) return;
    self->_loadUIComplete(args.empty() ? nullptr : args[0].as<fl::SymbolClass>());
  });
}

void CModuleCardShow::_loadUIComplete(const std::shared_ptr<fl::SymbolClass>& cls) {
  if (!_view) {
    auto clip = cls ? cls->createAs<fl::MovieClip>() : nullptr;
    if (!clip) {
      CToolLog::o()->error("CModuleCardShow: no symbol vuxt.cardShow in cardshow.swf; nothing shown");
      return;
    }
    _view = std::make_shared<FlashCardShowView>(clip);
  }
  auto running = VUXDirector::o()->runningScene();
  std::shared_ptr<VFlashLayerScene> scene = std::dynamic_pointer_cast<VFlashLayerScene>(running);
  if (!scene)
    if (auto combined = std::dynamic_pointer_cast<VFlashStarlingScene>(running)) scene = combined->flashScene;
  if (!scene) {
    CToolLog::o()->warn("CModuleCardShow: the running scene has no display-list layer; the card is not shown");
    return;
  }
  scene->aboveLayer()->addChild(_view);
  _view->refreshParams(_params);
  _view->refreshWithData(_cardInfo);
}

void CModuleCardShow::onExit(const rt::Value& params) {
  CModuleBase::onExit(params);
  // Makes a load still under way fail its inEntry test.
  newEntry();
  _params = nullptr;
  if (_view) {
    _view->removeFromParent(false);
    _view = nullptr;
    _cardInfo = nullptr;
    CEventBus::sharedBus()->dispatchEventWith(EXIT_MODULE, false, nullptr);
  }
  // The member is emptied before the call, so a callback that enters this module again can store a
  // new one without it being wiped or run twice.
  rt::Value callback = std::exchange(_callback, rt::Value(nullptr));
  if (callback.isFunction()) callback.call();
}
