/*
 * Runs a visit to the handbook as a chain of asynchronous steps: onEnter() loads the art,
 * onModuleUILoaded() builds the screen and sends the request, onModuleRequestComplete() reads the
 * reply and pushes the scene, and the push callback shows the pages. The load, request and push
 * callbacks each carry a weak pointer and the number of the entry that made them, and do nothing
 * once that entry is over. _handbookData is set only in the last step, and getHandbook() answers
 * with an empty array until then.
 */
#include "handbook/CModuleHandbook.h"

#include <utility>

#include "assets/CClass.h"
#include "common/MessageBox.h"
#include "data/HandBookData.h"
#include "fl/MovieClip.h"
#include "handbook/HandBookMainView.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rt/Error.h"
#include "rt/Json.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

namespace {
constexpr const char* kOverlay = "CModuleNetworkLoading";
constexpr const char* kLibrary = "handbook.swf";

// The log gets the technical reason with the whole reply, while the player sees only the text
// chosen by NetWorkCheckUtil.
void showFailure(const std::string& why, const rt::Value& reply) {
  CToolLog::o()->warn("CModuleHandbook: " + why + ": " + rt::JSON::stringify(reply));
  MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply)));
}
}  // namespace

void CModuleHandbook::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  _enterParam = params;
  // Renewed before anything asynchronous starts, so that callbacks left from an earlier visit fail
  // their inEntry() test.
  newEntry();
  _mainView = nullptr;
  _mainScence = nullptr;
  _handbookData = nullptr;
  CEngine::enterModule(kOverlay);
  _overlayUp = true;
  std::weak_ptr<CModuleHandbook> me = std::static_pointer_cast<CModuleHandbook>(shared_from_this());
  unsigned entry = entryNumber();
  CClass::loadSwf({kLibrary}, nullptr, [me, entry](const rt::ValueList&) {
    auto self = me.lock();
    if (self && self->inEntry(entry)) self->onModuleUILoaded();
  });
}

// May be called at several points of a visit (missing art, reply, exit); the flag lets only the
// first call after onEnter() exit the overlay module.
void CModuleHandbook::hideOverlay() {
  if (!_overlayUp) return;
  _overlayUp = false;
  CEngine::exitModule(kOverlay);
}

void CModuleHandbook::onModuleUILoaded() {
  auto cls = CClass::getClassDirect(HandBookMainView::CONTAINER, kLibrary);
  auto art = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  // Without the art no request is sent and _pushed stays false, so a later onExit() has no scene
  // to remove.
  if (!art) {
    CToolLog::o()->error("CModuleHandbook: no symbol vux.game.view.handbook.Container in handbook.swf; no handbook");
    hideOverlay();
    return;
  }
  _mainView = std::make_shared<HandBookMainView>(art);
  _mainScence = std::make_shared<VFlashLayerScene>();
  _mainScence->normalLayer()->addChild(_mainView);
  std::weak_ptr<CModuleHandbook> me = std::static_pointer_cast<CModuleHandbook>(shared_from_this());
  unsigned entry = entryNumber();
  CRemoteCall::o()->request(ROUTE, rt::Value::object(), CRemoteCall::Action([me, entry](const rt::Value& reply) {
                              auto self = me.lock();
                              if (self && self->inEntry(entry))
                                self->onModuleRequestComplete(reply);
                            }));
}

void CModuleHandbook::onModuleRequestComplete(const rt::Value& reply) {
  hideOverlay();
  std::shared_ptr<HandBookData> data;
  std::string failure;
  // A reply without errcode, or with the text "0" in place of the number, counts as failed too.
  if (!reply.isObject() || !reply.get("errcode").isNumber() || reply.get("errcode").asNumber() != 0) {
    failure = "the handbook request failed";
  } else {
    try {
      data = std::make_shared<HandBookData>(reply);
    } catch (const rt::Error& e) {
      failure = std::string("the handbook record cannot be read (") + e.what() + ")";
    }
  }
  // A failure does not end the step: the scene is still pushed, and the null data makes the push
  // callback return before it shows pages.
  if (!failure.empty()) showFailure(failure, reply);
  std::weak_ptr<CModuleHandbook> me = std::static_pointer_cast<CModuleHandbook>(shared_from_this());
  unsigned entry = entryNumber();
  // Set before the push is asked for, so an onExit() that comes before the push completes still
  // removes the scene.
  _pushed = true;
  VUXDirector::o()->pushScene(_mainScence, [me, entry, data] {
    auto self = me.lock();
    if (!self || !self->inEntry(entry) || !data || !self->_mainView) return;
    self->_handbookData = data;
    rt::Value pages;
    try {
      pages = data->getAllCard(0, 0);
    } catch (const rt::Error& e) {
      CToolLog::o()->error(std::string("CModuleHandbook: the pages cannot be made: ") + e.what());
      // Dropping the record makes later filter requests get an empty array as well.
      self->_handbookData = nullptr;
      return;
    }
    self->_mainView->show(pages);
  }, true);
}

rt::Value CModuleHandbook::getHandbook(int32_t rarity, int32_t force) {
  if (!_handbookData) return rt::Value::array();
  try {
    return _handbookData->getAllCard(rarity, force);
  } catch (const rt::Error& e) {
    CToolLog::o()->error(std::string("CModuleHandbook: the pages cannot be made: ") + e.what());
    return rt::Value::array();
  }
}

void CModuleHandbook::onExit(const rt::Value& params) {
  if (!isEnter()) return;
  CModuleBase::onExit(params);
  // From here on, a load, reply or push still under way belongs to an older entry and is ignored.
  newEntry();
  hideOverlay();
  auto scene = std::move(_mainScence);
  _mainScence = nullptr;
  _handbookData = nullptr;
  bool pushed = std::exchange(_pushed, false);
  if (!scene || !pushed) {
    // Not pushed (the art or the reply had not arrived): nothing to take away.
    _mainView = nullptr;
    return;
  }
  std::weak_ptr<CModuleHandbook> me = std::static_pointer_cast<CModuleHandbook>(shared_from_this());
  auto view = _mainView;
  VUXDirector::o()->removeScene(scene, [me, view] {
    // The lambda's own pointer keeps the view alive until the scene is gone. A new visit may have
    // set another view by then, so the member is cleared only if it still holds this one.
    if (view) view->removeFromParent(false);
    if (auto self = me.lock())
      if (self->_mainView == view) self->_mainView = nullptr;
  });
}
