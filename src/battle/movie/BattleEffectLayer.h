// The battle movie's head-up display: the two fighting cards' panels (flattened but while a strength
// number runs), each side's soldier count with its blood bar, a castle's break on request, and the end:
// the loser's stamina loss, the win or lose banner, then the movie module is left.
//
// Effects by name: "BloodLose" {leftBlood, wholeLeftBlood, rightBlood, wholeRightBlood} sets the counts
// and crops the bars (no tween); "BreakCastle" {Tower} breaks that tower; "WinOrLose" {LeftOrRightWin,
// Stamina} plays the end; any other name does nothing. Missing numbers read 0.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gpu/Event.h"
#include "rt/Value.h"
#include "ui/VUXSprite.h"

class Card;
class SwfSprite;
class BattleTower;
namespace gpu {
class BlurFilter;
class Image;
class TextField;
}  // namespace gpu

class BattleEffectLayer : public VUXSprite {
  KESTROVE_CLASS(BattleEffectLayer, VUXSprite, "vuxt.game.ui.battleMovie")
 public:
  static constexpr const char* Effect_Init = "Init";
  static constexpr const char* Effect_BloodLose = "BloodLose";
  static constexpr const char* Effect_BreakCastle = "BreakCastle";
  static constexpr const char* Effect_WinOrLose = "WinOrLose";

  // params: the movie's parameters ({round, ...}); null shows the demonstration values.
  explicit BattleEffectLayer(std::string initState, rt::Value params = nullptr);
  ~BattleEffectLayer() override;

  std::string showEffectUpdate(const std::string& effectName, const rt::Value& params);
  std::string updateView(const rt::Value& params);
  // Breaks a castle (the "BreakCastle" effect with its tower).
  void breakCastle(BattleTower& tower);
  // The side's strength number runs from n to 2n in 0.4 s (the panel unflattened meanwhile), then
  // callback. result is not read.
  void showStrengthAnimation(bool isLeft, const rt::Value& result, std::function<void()> callback);

  int leftStrenthNum() const { return _leftStrenthNum; }
  void leftStrenthNum(int v);
  int rightStrenthNum() const { return _rightStrenthNum; }
  void rightStrenthNum(int v);

  int leftBloodValue() const { return _leftBloodValue; }
  int rightBloodValue() const { return _rightBloodValue; }
  int winOrLose() const { return _WinOrLose; }
  bool isInGuideLevel() const { return _isInGuideLevel; }
  const std::shared_ptr<gpu::Image>& leftBloodBar() const { return _leftBloodBar; }
  const std::shared_ptr<gpu::Image>& rightBloodBar() const { return _rightBloodBar; }
  const std::shared_ptr<gpu::TextField>& leftBloodText() const { return _leftBloodText; }
  const std::shared_ptr<gpu::TextField>& rightBloodText() const { return _rightBloodText; }
  const std::shared_ptr<gpu::Sprite>& playerInfoPanel() const { return _playerInfoPanel; }
  const std::shared_ptr<SwfSprite>& content() const { return _content; }
  const std::shared_ptr<Card>& myCard() const { return _myCard; }
  const std::shared_ptr<Card>& oppoCard() const { return _oppoCard; }

 protected:
  void onInitialize() override;

 private:
  void readParams();
  void fillCardPanel(const std::shared_ptr<SwfSprite>& panel, const std::shared_ptr<Card>& card, bool mine);
  void bloodLose(const rt::Value& params);
  void winOrLoseEffect(const rt::Value& params);
  void showBanner();
  void onPictureLoaded(gpu::Event& e);

  std::string _currentEffectName;
  rt::Value _params;
  std::shared_ptr<Card> _myCard, _oppoCard;
  int _leftStrenthNum = 0, _rightStrenthNum = 0;
  int _leftBloodValue = 0, _rightBloodValue = 0;
  int _WinOrLose = 0;
  bool _isInGuideLevel = false;
  std::shared_ptr<gpu::Image> _leftBloodBar, _rightBloodBar;
  std::shared_ptr<gpu::TextField> _leftBloodText, _rightBloodText;
  std::shared_ptr<gpu::BlurFilter> _glow;
  std::shared_ptr<gpu::Sprite> _playerInfoPanel;
  std::shared_ptr<SwfSprite> _content;
  std::shared_ptr<gpu::TextField> _leftStrengthText, _rightStrengthText;
  gpu::EventListener _onPicture = gpu::EventListener::bind(this, &BattleEffectLayer::onPictureLoaded);
  std::vector<std::shared_ptr<gpu::DisplayObject>> _loaders;
};
