// The dialog shown while matchmaking waits for an opponent, on the root's above layer over whatever
// scene is showing. Its cancel button calls the cancel callback once; later taps do nothing, and the
// dialog stays until its owner closes it (close detaches and disposes it).
#pragma once

#include <functional>
#include <memory>

#include "ui/VFlashLayer.h"

namespace fl {
class MovieClip;
}

class HallWaitPairDialog : public VFlashLayer {
  KESTROVE_CLASS(HallWaitPairDialog, VFlashLayer, "kestrove.pvp")
 public:
  using Callback = std::function<void()>;
  static constexpr const char* SYMBOL = "hall.waitPair";
  HallWaitPairDialog() : VFlashLayer("HallWaitPairDialog") {}

  static std::shared_ptr<HallWaitPairDialog> popWithData(Callback onCancel = nullptr);
  virtual void show(Callback onCancel);
  virtual void close();
  virtual void changeToPair();
  virtual void changeToLoading();

  const std::shared_ptr<fl::MovieClip>& content() const { return _content; }

 protected:
  void onInitialize() override;
  virtual void _initView();
  virtual void _onClickCancelButton(rt::Event& e);

 private:
  std::shared_ptr<fl::MovieClip> _content;
  Callback _onCancel;
};
