// The free-battle lobby: rules, tip and the count of free battles had out of those allowed ("3/5"),
// following the push "hall.freeIntroChange" while it lives. Start searches a free match (advancing the
// free-fight guide at its second step), deck opens the deck overview, close disposes the lobby and
// announces "onCloseFreeBattle:qzn" on the bus.
#pragma once

#include <memory>

#include "kernel/CRemoteCall.h"
#include "ui/VFlashLayer.h"

namespace fl {
class MovieClip;
}

class HallFreeIntroView : public VFlashLayer {
  KESTROVE_CLASS(HallFreeIntroView, VFlashLayer, "kestrove.pvp")
 public:
  static constexpr const char* SYMBOL = "hall.freeIntro";
  static constexpr const char* CLOSE_EVENT = "onCloseFreeBattle:qzn";
  static constexpr const char* PUSH = "hall.freeIntroChange";
  explicit HallFreeIntroView(std::shared_ptr<fl::MovieClip> content);

  // Writes num + "/" + total of the count record.
  virtual void refreshTimes(const rt::Value& data);
  // Whether data holds the count to show: num and total, each a number (or a text of one).
  static bool countReadable(const rt::Value& data);
  void dispose() override;
  const std::shared_ptr<fl::MovieClip>& content() const { return _contentMovieClip; }

 protected:
  void onInitialize() override;
  virtual void _initView();
  virtual void _onFreeIntroChanged(const rt::Value& data);
  virtual void _onClickStart(rt::Event& e);
  virtual void _onClickDeck(rt::Event& e);
  virtual void _onClickClose(rt::Event& e);

 private:
  std::shared_ptr<fl::MovieClip> _contentMovieClip;
  CRemoteCall::Action _pushListener;
};
