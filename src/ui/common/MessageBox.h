// The immediate boxes with one text: MessageBox (a tap anywhere on the stage closes it) and RuleBox
// (only a tap on its own art closes it). Each call of popWithData builds a new box and adds it at
// once on top of the root's above layer; several may be open, the newest on top.
//
// Closing (a tap, the 2000 ms auto close, or the owner's close()) takes the confirm callback out of
// its field, calls it, then removes and disposes the box; a box closes once. An empty or null text
// shows nothing and calls the callback at once. A callback that throws is reported as uncaught; the
// box closes all the same. Texts go in as plain text, never as HTML.
//
// popOnTop is the connection's box: while it is open it is the one box shown, on top. The boxes open
// when it comes, and those popped while it is open, are held hidden beneath it (their callbacks kept)
// and shown again when it goes (closed, or removed by its owner).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "rt/Loop.h"
#include "ui/VFlashLayer.h"

class MessageBox : public VFlashLayer {
  KESTROVE_CLASS(MessageBox, VFlashLayer, "kestrove.ui.common")
 public:
  using Callback = std::function<void()>;
  MessageBox() : VFlashLayer("MessageBox") {}

  // The new box, or null (and onConfirm called) when contentText is null or empty.
  static std::shared_ptr<MessageBox> popWithData(const rt::Value& contentText, Callback onConfirm = nullptr,
                                                 bool autoclose = false);
  static std::shared_ptr<MessageBox> popOnTop(const rt::Value& contentText, Callback onConfirm = nullptr);

  virtual void showMessage(const rt::Value& contentText, Callback onConfirm = nullptr,
                           bool autoClose = false);
  virtual void close();

  const std::shared_ptr<fl::MovieClip>& content() const { return _content; }
  bool closed() const { return _closed; }

 protected:
  explicit MessageBox(const std::string& name) : VFlashLayer(name) {}
  template <class Box>
  static std::shared_ptr<Box> pop(const rt::Value& contentText, Callback onConfirm, bool autoclose);

  void onInitialize() override;
  void onDispose() override;
  virtual void _initView();
  virtual void _onClickConfirmButton(rt::Event& e);
  // What differs between the two boxes.
  virtual const char* symbolName() const { return "messagebox.textshow"; }
  virtual bool coversStage() const { return true; }
  virtual void placeText(const std::shared_ptr<fl::TextField>& field);

  std::shared_ptr<fl::MovieClip> _content;
  Callback _onConfirm;

 private:
  rt::TimerHandle _autoClose;
  bool _closed = false;
  rt::EventListener _clickBox = rt::EventListener::bind(this, &MessageBox::_onClickConfirmButton);
};

class RuleBox : public MessageBox {
  KESTROVE_CLASS(RuleBox, MessageBox, "kestrove.ui.common")
 public:
  RuleBox() : MessageBox("RuleBox") {}
  static std::shared_ptr<RuleBox> popWithData(const rt::Value& contentText, Callback onConfirm = nullptr,
                                              bool autoclose = false);

 protected:
  const char* symbolName() const override { return "messagebox.rule"; }
  bool coversStage() const override { return false; }
  void placeText(const std::shared_ptr<fl::TextField>& field) override;
};
