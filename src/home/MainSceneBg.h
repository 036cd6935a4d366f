// The back of the home screen: the background image "img_ms_bg", the clouds "spr_ms_yun1210" (not
// touchable, at the globe's place), the star group "spr_ms_stargroup" of the common library at night
// (above the clouds), the mountain layer and the globe. Every turn goes to the globe, then to the
// mountain layer; the answer is the globe's angle. Built when it first joins the stage.
#pragma once

#include <memory>

#include "ui/VUXSprite.h"

class BgEarth;
class BgMount;
class SwfSprite;

class MainSceneBg : public VUXSprite {
 public:
  static constexpr double EARTH_X = -274.15, EARTH_Y = 3.1;
  static constexpr double MOUNT_X = -271, MOUNT_Y = 2;
  static constexpr double STAR_X = 735.2, STAR_Y = 273.25;

  MainSceneBg();
  ~MainSceneBg() override;

  const std::shared_ptr<BgEarth>& bgEarth() const { return _bgEarth; }
  const std::shared_ptr<BgMount>& bgMount() const { return _bgMount; }
  const std::shared_ptr<SwfSprite>& star() const { return _star; }
  const std::shared_ptr<gpu::DisplayObject>& clouds() const { return _clouds; }
  const std::shared_ptr<gpu::DisplayObject>& bgImg() const { return _bgImg; }

  void addStar();
  void removeStar();
  double turnR();
  double turnL();
  double turn(double dx, bool tween = true);
  double turnTo(double x);
  void showStoryGestrue();
  void hideStoryGestrue();
  void showBattleGestrue();
  void hideBattleGestrue();
  double getDx(double r) const;
  void setButtonVisible();

 protected:
  void initialize() override;
  virtual void _initUI();

 private:
  std::shared_ptr<BgEarth> _bgEarth;
  std::shared_ptr<BgMount> _bgMount;
  std::shared_ptr<SwfSprite> _star;
  std::shared_ptr<gpu::DisplayObject> _bgImg, _clouds;
};
