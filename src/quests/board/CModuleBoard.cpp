/*
 * Opens and closes the board around one asynchronous load: onEnter asks for the banner class,
 * onLoaded turns it into a clip, a BoardView and a pushed scene, and onExit takes them down. Entry
 * numbers tie these steps together, since both the load and the scene removal end in callbacks
 * that may run after a later entry has begun.
 */
#include "board/CModuleBoard.h"

#include <cmath>

#include "assets/CClass.h"
#include "board/BoardView.h"
#include "fl/MovieClip.h"
#include "fl/SymbolLibrary.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLog.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

void CModuleBoard::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  if (params.isObject()) {
    double parsed = rt::parseInt(params.get("defaultView").toString());
    _defaultView = std::isnan(parsed) ? 0 : static_cast<int>(parsed);
  }
  // The number is read after newEntry, so it names this entry; the newEntry of an exit or a
  // re-entry then makes onLoaded drop a banner still on its way.
  newEntry();
  unsigned entry = entryNumber();
  std::weak_ptr<CModuleBoard> me = std::static_pointer_cast<CModuleBoard>(shared_from_this());
  CClass::getClassAsync(BANNER, LIBRARY, nullptr, [me, entry](const rt::ValueList& args) {
    if (auto self = me.lock()) self->onLoaded(entry, args.empty() ? rt::Value(nullptr) : args[0]);
  });
}

void CModuleBoard::onLoaded(unsigned entry, const rt::Value& cls) {
  if (!inEntry(entry)) {
    CToolLog::o()->info("CModuleBoard: the banner came after the board was left; nothing built");
    return;
  }
  auto symbol = cls.as<fl::SymbolClass>();
  auto clip = symbol ? symbol->createAs<fl::MovieClip>() : nullptr;
  if (!clip) {
    CToolLog::o()->error("CModuleBoard: no symbol board.banner in board.swf; the board stays closed");
    CEngine::exitModule(NAME);
    return;
  }
  inBoard = true;
  CEngine::exitModule("CModuleNetworkLoading");
  _movieClip = clip;
  _view = std::make_shared<BoardView>(_movieClip, _defaultView);
  _scene = std::make_shared<VFlashLayerScene>();
  _scene->normalLayer()->addChild(_view);
  VUXDirector::o()->pushScene(_scene, nullptr, true);
}

void CModuleBoard::onExit(const rt::Value& params) {
  inBoard = false;
  newEntry();
  auto scene = std::exchange(_scene, nullptr);
  if (scene) {
    std::weak_ptr<CModuleBoard> me = std::static_pointer_cast<CModuleBoard>(shared_from_this());
    // Read after the newEntry above, so a re-entry before the removal ends makes this callback
    // leave the new _view and _movieClip alone.
    unsigned entry = entryNumber();
    VUXDirector::o()->removeScene(scene, [me, entry] {
      auto self = me.lock();
      if (!self || !self->inEntry(entry)) return;
      self->_view = nullptr;
      self->_movieClip = nullptr;
    });
  } else {
    _view = nullptr;
    _movieClip = nullptr;
  }
  CModuleBase::onExit(params);
}
