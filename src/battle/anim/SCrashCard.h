// The crash of an attacking card into the opposing player: a perspective picture of the card's GPU
// twin (a VUX3DImage owning the twin's drawing, centre (96, 104.5)) replaces the card, swings about
// its vertical axis while growing, tilts, flies (easeIn) towards the opponent's row (Mine: (432.95,
// 13.45)) or the local player's (Oppo: (432.95, 579.85)) while shrinking to half, and flies back. The
// impact comes when the flight turns (0.8 s): a normal shake and "s_skill_28", or with bigShake the
// side's critical shake and "hitcard_over6" with "hitcard_qiangli". At 1.3 s the picture goes, the card
// shows again and the callback runs; the shake may still be running.
//
// The crash holds itself through its tweens' callbacks and holds the card and the picture; the table is
// held weakly (no table left: no shake). Without a picture (no GPU context) the crash ends at once.
#pragma once

#include <functional>
#include <memory>

class BattleCardView;
class BattleStarlingView;
class BattleView;
class SBattleCardView;
class VUX3DImage;

class SCrashCardBase : public std::enable_shared_from_this<SCrashCardBase> {
 public:
  static constexpr double kTargetX = 432.95, kMineTargetY = 13.45, kOppoTargetY = 579.85;

  SCrashCardBase(const std::shared_ptr<BattleView>& battleView, const std::shared_ptr<BattleCardView>& flashCardView,
                 std::function<void()> onComplete = nullptr, bool bigShake = false);
  virtual ~SCrashCardBase() = default;

  virtual void complete();
  virtual void showEffect();
  virtual void _showEffect() {}

  const std::shared_ptr<VUX3DImage>& image3d() const { return _image3d; }

 protected:
  // The four tweens; mine picks the signs and the target.
  void crash(bool mine);
  void impact(bool mine);

  std::shared_ptr<BattleStarlingView> _battleStarlingView;
  std::weak_ptr<BattleView> _battleView;
  std::shared_ptr<BattleCardView> _flashCardView;
  std::shared_ptr<SBattleCardView> _targetCardView;
  std::function<void()> _onComplete;
  bool _bigShake = false;
  bool _completed = false;
  std::shared_ptr<VUX3DImage> _image3d;
};

class SCrashCardMine : public SCrashCardBase {
 public:
  using SCrashCardBase::SCrashCardBase;
  void _showEffect() override { crash(true); }
};

class SCrashCardOppo : public SCrashCardBase {
 public:
  using SCrashCardBase::SCrashCardBase;
  void _showEffect() override { crash(false); }
};
