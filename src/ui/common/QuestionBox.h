// The immediate yes/no box and its variant whose confirm button does not close it.
//
// QuestionBox: confirm calls only onConfirm, cancel only onCancel (each taken out of its field before
// the call), and both then close the box; the owner's close() calls neither. Taps elsewhere on the
// box do nothing. A callback runs while the box is still up: a box it opens goes on top, and this one
// then goes away beneath it.
//
// UnHideQuestionBox: confirm calls onConfirm on every tap and leaves the box up; only cancel (or the
// owner) closes it. Without onCancel the cancel button is hidden and confirm is centred.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "fl/MovieClip.h"
#include "fl/Sprite.h"
#include "ui/VFlashLayer.h"

class QuestionBox : public VFlashLayer {
  KESTROVE_CLASS(QuestionBox, VFlashLayer, "kestrove.ui.common")
 public:
  using Callback = std::function<void()>;
  QuestionBox() : VFlashLayer("QuestionBox") {}

  static std::shared_ptr<QuestionBox> popWithData(const rt::Value& msg, Callback onConfirm = nullptr,
                                                  Callback onCancel = nullptr);

  virtual void showMessage(const rt::Value& msg, Callback onConfirm = nullptr, Callback onCancel = nullptr);
  virtual void close();

  const std::shared_ptr<fl::MovieClip>& content() const { return _content; }
  const std::shared_ptr<fl::DisplayObject>& confirmBtn() const { return _confirmBtn; }
  const std::shared_ptr<fl::DisplayObject>& cancelBtn() const { return _cancelBtn; }
  bool closed() const { return _closed; }

 protected:
  explicit QuestionBox(const std::string& name) : VFlashLayer(name) {}
  void onInitialize() override;
  void onDispose() override;
  virtual void _initView();
  virtual void _onClickConfirmButton(rt::Event& e);
  virtual void _onClickCancelButton(rt::Event& e);

  std::shared_ptr<fl::MovieClip> _content;
  Callback _onConfirm, _onCancel;
  std::shared_ptr<fl::DisplayObject> _confirmBtn, _cancelBtn;
  std::shared_ptr<fl::Sprite> _backSprite;

 private:
  bool _closed = false;
  rt::EventListener _confirmListener, _cancelListener;
};

class UnHideQuestionBox : public QuestionBox {
  KESTROVE_CLASS(UnHideQuestionBox, QuestionBox, "kestrove.ui.common")
 public:
  UnHideQuestionBox() : QuestionBox("UnHideQuestionBox") {}

  static std::shared_ptr<UnHideQuestionBox> popWithData(const rt::Value& msg, Callback onConfirm = nullptr,
                                                        Callback onCancel = nullptr);
  void showMessage(const rt::Value& msg, Callback onConfirm = nullptr, Callback onCancel = nullptr) override;

 protected:
  void _initView() override;
  void _onClickConfirmButton(rt::Event& e) override;
  void _onClickCancelButton(rt::Event& e) override;

  double _orgOKX = 0, _orgCancelX = 0;
};
