// Both armies of the battle movie on three lanes, both castle towers, and the blasts.
//
// Each side fills fixed positions by its count b (n = int((b + 1) / 2) picks the fill row): every sprite
// stands for two soldiers but the last, which takes what remains; the tower comes before the lane-3
// soldiers so that those stand in front of it. The winner's side is filled last (drawn above). A count
// above kMaxCount plays as kMaxCount (logged), below 0 as 0. Soldiers start 570 points outside their
// positions towards their own edge (flyers 90 higher); the scene brings them in. Lanes are balanced
// after the fill so that a small army meets the whole of a larger one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "rt/Value.h"
#include "ui/VUXNode.h"

class BattleSoldier;
class BattleTower;

class BattleSoldierLayer : public VUXLayer {
  KESTROVE_CLASS(BattleSoldierLayer, VUXLayer, "vuxt.game.ui.battleMovie")
 public:
  static constexpr int kMaxCount = 12;
  using Soldiers = std::vector<std::shared_ptr<BattleSoldier>>;

  // params: the scene's movie parameters ({round, ...}); null plays the demonstration ids.
  BattleSoldierLayer(int leftBloodNum, int rightBloodNum, std::string state, rt::Value params);
  ~BattleSoldierLayer() override;

  Soldiers& getLeftSoldiers() { return _leftSoldierGroup; }
  Soldiers& getRightSoldiers() { return _rightSoldierGroup; }
  const std::shared_ptr<BattleTower>& leftTower() const { return _leftTower; }
  const std::shared_ptr<BattleTower>& rightTower() const { return _rightTower; }
  int leftBloodNum() const { return _leftBloodNum; }
  int rightBloodNum() const { return _rightBloodNum; }
  const std::string& leftHeroID() const { return _leftHeroID; }
  const std::string& rightHeroID() const { return _rightHeroID; }

  // Blasts: "sb_bomb" and one "B_others" animation at 30 fps, once, gone when it completes. Land
  // blasts stand on the point (bottom centre), air blasts are centred on it (a sprite's: half its
  // height above its feet).
  void addLandBomb(const gpu::DisplayObject& sprite);
  void addAirBomb(const gpu::DisplayObject& sprite);
  void addLandBombAtPosition(double x, double y);
  void addAirBombAtPosition(double x, double y);

  // The side's count as it plays (0..kMaxCount).
  static int playedCount(int count);

 protected:
  void initialize() override;

 private:
  void fillSide(bool left, int count, const std::string& soldierId);
  void addSoldier(bool left, int position, int blood, const std::string& soldierId);
  void addTower(bool left);
  void balance();
  void addBlast(const char* animation, double x, double y, bool land);

  std::string _currentState;
  int _leftBloodNum, _rightBloodNum;
  Soldiers _leftSoldierGroup, _rightSoldierGroup;
  std::shared_ptr<BattleTower> _leftTower, _rightTower;
  rt::Value _params;
  std::string _leftHeroID, _rightHeroID;
};
