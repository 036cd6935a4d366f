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

#include "ui/OnceClick.h"
#include "views/BattleView.h"

namespace fl {
class MovieClip;
}
class Round;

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

  // The explanations the round playback asks for (a drama, a click guide, then callback), offered by
  // the levels whose script has them; false (and callback not kept) where this table has none.
  virtual bool showStrengthGuide(std::function<void()> callback);
  virtual bool showPowerGuide(std::function<void()> callback);
  // For a playback that ends while a guide it asked for waits: the clip off, the click dropped.
  void cancelGuide() { takeOffClip(); }
  // The duel's current round (null when none); the player's turn in it.
  static std::shared_ptr<Round> currentRound();
  static bool isMyTurn();
  // The current round's number, 0 without a round.
  static int roundNum();

  void _entrust() override;
  void showNoGroupTip() override;
  void dispose() override;

 protected:
  void _initView() override;
  // One click on mc: the first drops the listener, then calls cb while the table lives.
  virtual void _addOnceClickListener(const std::shared_ptr<fl::MovieClip>& mc, std::function<void()> cb);
  // Drops its click; takes the clip off when this table showed it last.
  void takeOffClip();
  // f, run later only while this table lives.
  std::function<void()> whileAlive(std::function<void()> f);
  // Enters the dialogue module with drama id; then runs on its end (no callback when then is empty).
  void drama(int id, std::function<void()> then = nullptr);
  // A click guide at frame whose tap takes the clip away and then runs then.
  void clickThen(int frame, std::function<void()> then);
  // Index of the own card tapped, -1 when the tap is on none.
  int myCardIndexOf(gpu::Event& e) const;

  OnceClick _click;
  std::weak_ptr<fl::MovieClip> _shownClip;
};

}  // namespace beforeguide
