// The prelude fights' table: the ordinary table without entrust, cancel-entrust, escape, abuse and
// inspire, without no-group tips and without the big card's skill tip, with the shared guide clip
// "battleGuideBefore" to point (showGuide, on the table, taking no presses so the control beneath takes
// them) or to wait for one tap on it (showClickGuide, over everything on the root's above layer).
//
// The clip lives for the run; a table that goes while it shows the clip takes it off and drops the
// click it armed, so nothing is left listening into a table that is gone.
#pragma once

#include <functional>
#include <memory>

#include "views/BattleView.h"

namespace fl {
class MovieClip;
}

namespace beforeguide {

class BattleGuideBaseView : public BattleView {
  KESTROVE_CLASS(BattleGuideBaseView, BattleView, "vuxt.game.ui.battle.beforeguide")
 public:
  static constexpr const char* GUIDE_ASSET = "battleGuideBefore";
  explicit BattleGuideBaseView(std::shared_ptr<fl::DisplayObject> movieclip = nullptr);
  ~BattleGuideBaseView() override;

  // The shared guide clip (null when its art is missing, logged).
  static std::shared_ptr<fl::MovieClip> guideClip();

  virtual std::shared_ptr<fl::MovieClip> showGuide(int frame);
  virtual void showClickGuide(int frame, std::function<void()> callback = nullptr);
  virtual void hideGuide();

  void _entrust() override;
  void showNoGroupTip() override;
  void dispose() override;

 protected:
  void _initView() override;
  // One click on mc: the first drops the listener, then calls cb while the table lives.
  virtual void _addOnceClickListener(const std::shared_ptr<fl::MovieClip>& mc, std::function<void()> cb);
  void dropClickListener();
  // Drops its click; takes the clip off when this table showed it last.
  void takeOffClip();

  std::weak_ptr<fl::MovieClip> _clickClip;
  rt::EventListener _clickListener;
  std::weak_ptr<fl::MovieClip> _shownClip;
};

}  // namespace beforeguide
