/*
 * Runs the store-rating dialog: popWithData queues it, _initView finds the buttons in the panel
 * clip, showMessage attaches their listeners, and both click handlers end in closeDialog, which
 * detaches them and runs the callback.
 */
#include "common/CommentBox.h"

#include <cctype>

#include "common/BreakFruitManager.h"
#include "common/CommonSymbols.h"
#include "kernel/CRemoteCall.h"
#include "rt/Http.h"
#include "rt/System.h"
#include "ui/VUXDialogQueue.h"

namespace {
// Placeholders until the application has its store id (README, settings).
constexpr const char* kStorePageDefault = "itms-apps://itunes.apple.com/app/id0000000000";
constexpr const char* kStoreReviewsDefault =
    "itms-apps://itunes.apple.com/WebObjects/MZStore.woa/wa/"
    "viewContentsUserReviews?type=Purple+Software&id=0000000000";
}  // namespace

CommentBox::CommentBox(Callback onConfirm) : _onConfirm(std::move(onConfirm)) {}

std::shared_ptr<CommentBox> CommentBox::popWithData(Callback onConfirm) {
  auto box = std::make_shared<CommentBox>(std::move(onConfirm));
  box->_setDialogStyle(STYLE_VERTICAL);
  VUXDialogQueue::o()->AddQueue(box);
  return box;
}

std::string CommentBox::storeUrlFor(const std::string& os) {
  // The whole major version from index 10 ("iPhone OS " is 10 characters long).
  int major = -1;
  // Reads at most four digits, indices 10 to 13, and stops at the first other character: "iPhone
  // OS 12.1" gives 1, then 1 * 10 + 2 = 12. A shorter text, or one without a digit at index 10,
  // leaves major at -1 and so selects the reviews address. The cast matters because isdigit is
  // undefined for negative char values.
  for (size_t i = 10; i < os.size() && i < 14 && std::isdigit(static_cast<unsigned char>(os[i])); ++i)
    major = (major < 0 ? 0 : major * 10) + (os[i] - '0');
  auto& settings = rt::Settings::o();
  return major > 6 ? settings.get("store.pageUrl", kStorePageDefault)
                   : settings.get("store.reviewsUrl", kStoreReviewsDefault);
}

// The panel comes as the base initialises the box (its _initView), then the base's click area on top.
void CommentBox::onInitialize() { VUXDialogBase::onInitialize(); }

void CommentBox::_initView() {
  _msgboxMC = CommonSymbols::createClip("messagebox.comment", "msgbox.swf");
  addChild(_msgboxMC);
  if (_msgboxMC) {
    _confirmBtn = _msgboxMC->getChildByName("okBtn");
    _cancelBtn = _msgboxMC->getChildByName("cancelBtn");
  }
  VUXDialogBase::_initView();
}

void CommentBox::showMessage() {
  VUXDialogBase::showMessage();
  // The buttons belong to the box, so listeners that held it strongly would form a cycle and keep
  // it alive.
  std::weak_ptr<CommentBox> me = std::static_pointer_cast<CommentBox>(self());
  _confirmListener = rt::EventListener::bindWeak(me, &CommentBox::onComfirmButtonClicked);
  _cancelListener = rt::EventListener::bindWeak(me, &CommentBox::onCancelButtonClicked);
  if (_confirmBtn) _confirmBtn->addEventListener(fl::MouseEvent::CLICK, _confirmListener);
  if (_cancelBtn) _cancelBtn->addEventListener(fl::MouseEvent::CLICK, _cancelListener);
}

void CommentBox::onComfirmButtonClicked(rt::Event&) {
  // Keeps the box alive until the handler returns, since closing may release the last other
  // reference.
  auto keep = self();
  // The reply only sets a static flag and captures nothing of the box, so it may arrive after the
  // box has closed.
  CRemoteCall::o()->request(
      "main.shareHandler.queryCommentReward", rt::Value::object(),
      CRemoteCall::Action([](const rt::Value&) { BreakFruitManager::hasCommented = true; }));
  rt::navigateToURL(rt::URLRequest(storeUrlFor(rt::Capabilities::os())));
  closeDialog();
}

void CommentBox::onCancelButtonClicked(rt::Event&) {
  auto keep = self();
  closeDialog();
}

void CommentBox::closeDialog() {
  auto keep = self();
  if (_confirmBtn) _confirmBtn->removeEventListener(fl::MouseEvent::CLICK, _confirmListener);
  if (_cancelBtn) _cancelBtn->removeEventListener(fl::MouseEvent::CLICK, _cancelListener);
  // The callback is taken out of the member before it runs, so a repeated closeDialog, even from
  // inside the callback, does not run it twice.
  runCallback(std::exchange(_onConfirm, nullptr));
  VUXDialogBase::closeDialog();
}
