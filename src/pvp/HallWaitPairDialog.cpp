/*
 * Runs a two-frame waiting clip that its owner controls from outside. popWithData creates the
 * dialog, attaches it and returns the pointer through which the owner switches frames and finally
 * closes it; the cancel button only reports back through the stored callback.
 */
#include "pvp/HallWaitPairDialog.h"

#include "assets/CClass.h"
#include "fl/MovieClip.h"
#include "kernel/CToolLog.h"
#include "ui/VFlashRootNode.h"

std::shared_ptr<HallWaitPairDialog> HallWaitPairDialog::popWithData(Callback onCancel) {
  auto dialog = std::make_shared<HallWaitPairDialog>();
  dialog->show(std::move(onCancel));
  return dialog;
}

void HallWaitPairDialog::show(Callback onCancel) {
  VFlashRootNode::o()->aboveLayer()->addChild(std::static_pointer_cast<HallWaitPairDialog>(shared_from_this()));
  _onCancel = std::move(onCancel);
}

void HallWaitPairDialog::onInitialize() {
  VFlashLayer::onInitialize();
  _initView();
}

void HallWaitPairDialog::_initView() {
  auto cls = CClass::getClassDirect(SYMBOL, "hall.swf");
  _content = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!_content) {
    CToolLog::o()->error("HallWaitPairDialog: no symbol hall.waitPair in hall.swf; an empty dialog");
    return;
  }
  _content->gotoAndStop(1);
  addChild(_content);
  if (auto cancel = _content->getChild<fl::DisplayObject>("cancelButton")) {
    std::weak_ptr<HallWaitPairDialog> me = std::static_pointer_cast<HallWaitPairDialog>(shared_from_this());
    cancel->addEventListener("click", rt::EventListener::bindWeak(me, &HallWaitPairDialog::_onClickCancelButton),
                             false, 0, true);
  }
}

void HallWaitPairDialog::_onClickCancelButton(rt::Event&) {
  if (!_onCancel) return;
  // Moved to a local first: a second tap finds _onCancel empty, and the function stays alive while
  // it runs even if it closes the dialog.
  auto cancel = std::exchange(_onCancel, nullptr);
  cancel();
}

void HallWaitPairDialog::close() { removeFromParent(true); }

void HallWaitPairDialog::changeToPair() {
  if (_content) _content->gotoAndStop(1);
}

void HallWaitPairDialog::changeToLoading() {
  // Frame 2 is the loading picture; frame 1, set at the start, is the pairing one. Without art the
  // call does nothing.
  if (_content) _content->gotoAndStop(2);
}
