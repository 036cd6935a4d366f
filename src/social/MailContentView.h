// The mailbox's reader: one opened mail with its header sender, text, date and sender lines, the claim
// (or its grey twin), reply and delete buttons, the sender's head picture, and drag scrolling of a text
// taller than the fixed layout.
#pragma once

#include <memory>

#include "social/MailViews.h"

class HeadImageLoader;

class MailContentView : public MailBaseView {
  KESTROVE_CLASS(MailContentView, MailBaseView, "kestrove.social")
 public:
  static constexpr double TOP_Y = 33.6;
  // Texts up to this height keep the fixed date and sender lines and do not scroll.
  static constexpr double FIXED_TEXT_HEIGHT = 297;
  // Containers up to this height do not move when dragged.
  static constexpr double DRAG_MIN_HEIGHT = 415;
  using MailBaseView::MailBaseView;

  // Shows the opened-mail record (header, buttons, text, lines, head picture) from the top.
  virtual void showContent(const rt::Value& record);
  virtual void setDateAndFromerPos();

  const rt::Value& data() const { return _data; }
  bool needDrag() const { return _needDrag; }
  const std::shared_ptr<fl::TextField>& contentTxt() const { return _contentTxt; }
  const std::shared_ptr<fl::TextField>& fromerTxt() const { return _fromerTxt; }
  const std::shared_ptr<fl::TextField>& fromerTxt2() const { return _fromerTxt2; }
  const std::shared_ptr<fl::TextField>& dateTxt() const { return _dateTxt; }
  const std::shared_ptr<fl::Sprite>& contentContainer() const { return _contentContainer; }
  const std::shared_ptr<HeadImageLoader>& fromerHead() const { return _fromerHead; }
  std::shared_ptr<fl::DisplayObject> awardBtn() const { return _awardBtn; }
  std::shared_ptr<fl::DisplayObject> awardGreyBtn() const { return _awardGreyBtn; }
  std::shared_ptr<fl::DisplayObject> replyBtn() const { return _replyBtn; }
  std::shared_ptr<fl::DisplayObject> deleteBtn() const { return _deleteBtn; }

 protected:
  void initUI() override;
  void initListeners() override;
  void onDispose() override;
  virtual void onAwardGetted(rt::Event& e);
  virtual void _onMouseDown(rt::Event& e);
  virtual void _onMouseMove(rt::Event& e);
  virtual void _onMouseUp(rt::Event& e);
  virtual void _onEnterFrame(rt::Event& e);
  virtual void _checkPos();
  virtual void _onReplyBtnClick(rt::Event& e);
  virtual void _onAwardBtnClick(rt::Event& e);
  virtual void _onDeleteBtnClick(rt::Event& e);

 private:
  std::weak_ptr<MailContentView> weakSelf();
  void stopDrag();
  double stageMouseX() const;
  double stageMouseY() const;

  std::shared_ptr<fl::TextField> _contentTxt, _fromerTxt, _fromerTxt2, _dateTxt;
  std::shared_ptr<fl::DisplayObject> _awardBtn, _deleteBtn, _replyBtn, _awardGreyBtn, _contentMask;
  rt::Value _data;
  std::shared_ptr<fl::Sprite> _contentContainer;
  bool _needDrag = false;
  double _mouseLastX = 0, _mouseLastY = 0, _mouseNowX = 0, _mouseNowY = 0;
  std::shared_ptr<HeadImageLoader> _fromerHead;
  rt::EventListener _moveListener, _frameListener;
};
