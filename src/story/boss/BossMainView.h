// The world boss screen, around the art "vuxt.game.ui.boss" of "boss.swf". It is laid by the boss module
// on the current display-list scene's above layer and filled from the progress reply by show; a granted
// fight hands it the new cool-down through setCoolDownTime.
#pragma once

#include <memory>

#include "rt/Value.h"
#include "ui/VFlashLayer.h"

namespace fl {
class MovieClip;
}

class BossMainView : public VFlashLayer {
  KESTROVE_CLASS(BossMainView, VFlashLayer, "kestrove.boss")
 public:
  explicit BossMainView(std::shared_ptr<fl::MovieClip> ui = nullptr);

  // Fills the screen from the progress reply.
  virtual void show(const rt::Value& data);
  // Starts (or clears) the fight cool-down from the next allowed fight time and the server's time.
  virtual void setCoolDownTime(const rt::Value& nextCD, const rt::Value& serverTime);

  const std::shared_ptr<fl::MovieClip>& ui() const { return _ui; }
  const rt::Value& shownData() const { return _shown; }
  const rt::Value& coolDown() const { return _coolDown; }

 private:
  std::shared_ptr<fl::MovieClip> _ui;
  rt::Value _shown;
  rt::Value _coolDown;
};
