/*
 * Opens the chat window on the display-list half of the running scene, with a modal layer on the
 * GPU half, and carries unsent text from one window to the next. The window's class loads
 * asynchronously, so each entry and exit takes a new entry number, and a load that finishes under
 * an old number is dropped.
 */
#include "home/CModuleChat.h"

#include "assets/CClass.h"
#include "fl/MovieClip.h"
#include "home/ChatView.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLog.h"
#include "rt/Loop.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"
#include "ui/VUXNode.h"
#include "ui/VUXScene.h"

void CModuleChat::RefreshChatView() {
  if (_chatView) _chatView->RefreshScroller();
}

void CModuleChat::ClearOldChatInput() { _prevChatInput.clear(); }

void CModuleChat::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  // The newest entry wins: a window still open from an earlier entry goes first.
  closeWindow();
  // The number is read after newEntry, so loads still pending from an earlier entry no longer
  // match.
  _entered = true;
  newEntry();
  const unsigned entry = entryNumber();
  const std::string channel =
      params.isObject() && !params["channel"].isUndefined() ? params["channel"].toString() : "";
  std::weak_ptr<CModuleChat> me = std::static_pointer_cast<CModuleChat>(shared_from_this());
  CClass::getClassAsync(WINDOW_SYMBOL, LIBRARY, nullptr, [me, entry, channel](const rt::ValueList& args) {
    auto self = me.lock();
    if (!self || !self->_entered || !self->inEntry(entry)) return;
    self->_loadUIComplete(args.empty() ? nullptr : args[0].as<fl::SymbolClass>(), channel);
  });
}

// Both halves of the scene are checked before anything is built, so a failure leaves no half-open
// window. A missing symbol is logged, and ChatView is then built with null art.
void CModuleChat::_loadUIComplete(const std::shared_ptr<fl::SymbolClass>& cls, const std::string& channel) {
  auto combined = std::dynamic_pointer_cast<VFlashStarlingScene>(VUXDirector::o()->runningScene());
  if (!combined || !combined->flashScene || !combined->starlingScene) {
    CToolLog::o()->warn("CModuleChat: the running scene lacks a display-list or GPU half; the chat closes");
    // Left on the next turn: the entry may still be running.
    std::weak_ptr<CModuleChat> me = std::static_pointer_cast<CModuleChat>(shared_from_this());
    const unsigned entry = entryNumber();
    rt::setTimeout(rt::Loop::Callback::guarded(me,
                                               [me, entry] {
                                                 auto self = me.lock();
                                                 if (self && self->_entered && self->inEntry(entry))
                                                   CEngine::exitModule("CModuleChat");
                                               }),
                   0);
    return;
  }
  auto art = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!art) CToolLog::o()->error(std::string("CModuleChat: no symbol ") + WINDOW_SYMBOL + " in " + LIBRARY);
  _chatView = std::make_shared<ChatView>(art, channel, _prevChatInput);
  combined->flashScene->normalLayer()->addChild(_chatView);
  _starlingNormalLayer = std::make_shared<VUXModalLayer>("", nullptr);
  combined->starlingScene->aboveLayer()->addChild(_starlingNormalLayer);
}

void CModuleChat::closeWindow() {
  if (_chatView) {
    // The input is read only while the view is on the stage; otherwise the text saved earlier
    // stays. Re-entering with "hel" typed saves "hel" here, and the next ChatView receives it.
    if (_chatView->stage()) _prevChatInput = _chatView->GetCurrentChatInput();
    _chatView->cancelTimers();
    _chatView->removeFromParent(false);
    _chatView = nullptr;
  }
  if (_starlingNormalLayer) {
    _starlingNormalLayer->removeFromParent(false);
    _starlingNormalLayer = nullptr;
  }
}

void CModuleChat::onExit(const rt::Value& params) {
  // Both the flag and the number change before the window closes, so a load finishing later cannot
  // reopen the chat.
  _entered = false;
  newEntry();
  closeWindow();
  CModuleBase::onExit(params);
}
