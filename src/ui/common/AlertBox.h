// The transient strip: slides in from above the top edge (0.5 s), stays for its time-out (5000 ms
// unless given), slides out (3.0 s) and closes itself. It has no buttons and takes no clicks of its
// own. close() stops its time-out and tweens, then removes and disposes it.
#pragma once

#include <memory>
#include <string>

#include "fl/MovieClip.h"
#include "rt/Loop.h"
#include "ui/VFlashLayer.h"

class AlertBox : public VFlashLayer {
  KESTROVE_CLASS(AlertBox, VFlashLayer, "kestrove.ui.common")
 public:
  // timeout in milliseconds; 0: 5000.
  explicit AlertBox(unsigned timeout = 0);

  static std::shared_ptr<AlertBox> popWithData(const rt::Value& contentText, unsigned timeout = 0);

  virtual void showMessage(const rt::Value& contentText);
  virtual void close();

  const std::shared_ptr<fl::MovieClip>& content() const { return _content; }
  unsigned timeout() const { return _timeout; }

 protected:
  void onInitialize() override;
  virtual void _initView();
  void hide();

  std::shared_ptr<fl::MovieClip> _content;
  rt::TimerHandle _timerId;
  unsigned _timeout;
  bool _closed = false;
};
