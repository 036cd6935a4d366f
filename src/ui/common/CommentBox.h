// The queued box that invites the player to rate the application in the platform store.
//
// Confirm tells the server that the player went to comment ("main.shareHandler.queryCommentReward"),
// opens the store address and closes the box; cancel only closes it. Taps elsewhere do nothing. The
// confirm function given to popWithData runs on either button, once. Whatever the server answers (the
// channel's own 201, 202 and 203 included), BreakFruitManager::hasCommented becomes true.
//
// The store address: the major version of the system (Capabilities.os read from index 10, "iPhone OS
// 10.3 ..." gives 10) above 6 opens the setting "store.pageUrl", anything else "store.reviewsUrl".
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/VUXDialogBase.h"

class CommentBox : public VUXDialogBase {
  KESTROVE_CLASS(CommentBox, VUXDialogBase, "kestrove.ui.common")
 public:
  using Callback = std::function<void()>;
  explicit CommentBox(Callback onConfirm = nullptr);

  // Builds the box (style STYLE_VERTICAL), queues it and returns it.
  static std::shared_ptr<CommentBox> popWithData(Callback onConfirm = nullptr);

  // The store address for a system description.
  static std::string storeUrlFor(const std::string& os);

  const std::shared_ptr<fl::DisplayObject>& confirmBtn() const { return _confirmBtn; }
  const std::shared_ptr<fl::DisplayObject>& cancelBtn() const { return _cancelBtn; }

 protected:
  void onInitialize() override;
  void _initView() override;
  void showMessage() override;
  void closeDialog() override;
  virtual void onComfirmButtonClicked(rt::Event& e);
  void onDialogEntryComplete() override {}
  virtual void onCancelButtonClicked(rt::Event& e);

  Callback _onConfirm;
  std::shared_ptr<fl::DisplayObject> _confirmBtn, _cancelBtn;

 private:
  rt::EventListener _confirmListener, _cancelListener;
};
