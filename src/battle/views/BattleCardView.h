// One card slot of the battle table. On the display list it holds only a CardContainer (and the clips
// of its animations); everything seen of the card lives in its GPU twin SBattleCardView on the table's
// overlay. The view keeps the two in step: the x and y setters place the twin at x + 96 x scaleX,
// y + 104.5 x scaleY from the scale at that moment (a scale write alone does not move the twin, so a
// scale tween shrinks it about its centre: callers set the scale first); scales and visibility are
// copied as they are; the container's y moves the twin's inner container. Writes by name (tweens,
// property tables) take the same way.
//
// The table sets isMyCard (which picks the selection glow) before it adds the view, then calls
// initStarlingView and refreshWithData. Art comes from "battle_normal"; a missing symbol is logged and
// that part left out. Tweens end with the view's disposal and their callbacks hold it weakly.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "views/NumberRolls.h"
#include "rt/Event.h"
#include "rt/Value.h"
#include "ui/VFlashLayer.h"

class BattleStarlingView;
class CardContainer;
class Card;
class SBattleCardView;
class SSmallCardView;
class SwfImage;
class SwfMovieClip;
class SwfSprite;
namespace fl {
class MovieClip;
}
namespace gpu {
class DisplayObjectContainer;
class TextField;
class Sprite;
}

class BattleCardView : public VFlashLayer {
  KESTROVE_CLASS(BattleCardView, VFlashLayer, "vuxt.game.ui.battle")
 public:
  static constexpr const char* LIBRARY = "battle_normal";
  static constexpr double Default_Selected_Offset = 10;
  static constexpr uint32_t BuffTextColor = 0x0099FF;
  static constexpr uint32_t NormalTextColor = 0xFFFFFF;
  static constexpr uint32_t DebuffTextColor = 0xFF0000;
  // Rows: own cards below the stage when moved out, the opponent's above it.
  static constexpr double kOwnOutY = 660, kOppoOutY = -228.3, kOwnShowY = 367, kOppoShowY = 75.95;

  BattleCardView();
  ~BattleCardView() override;

  void setVisible(bool v) override;
  void setX(double v) override;
  void setY(double v) override;
  void setScaleX(double v) override;
  void setScaleY(double v) override;

  virtual void _initView();
  virtual void initStarlingView(const std::shared_ptr<gpu::DisplayObjectContainer>& starlingView);
  virtual void addElementalTip();
  virtual void addBeRestrictElementalTip();
  virtual void removeElementalTip();
  virtual void addRestrictElementalTip(const std::shared_ptr<Card>& oppoCard);
  virtual void addWinLabel(bool toEnd = false);
  virtual void addLoseLabel(bool toEnd = false);
  virtual void removeWinLabel();
  virtual void removeLoseLabel();
  virtual bool selected() const { return _selected; }
  virtual void selected(bool v);
  virtual void hideSelected(std::function<void()> cb = nullptr);
  virtual bool used() const { return _used; }
  virtual void used(bool v) { _used = v; }
  virtual bool isMyCard() const { return _isMyCard; }
  virtual void isMyCard(const rt::Value& v) { _isMyCard = v.truthy(); }
  virtual void startTriggerSkill(std::function<void()> callback = nullptr, bool showSelectBg = true);
  virtual void stopTriggerSkill(std::function<void()> callback = nullptr);
  virtual void _showUnselectedCard();
  virtual void _hideUnselectedCard();
  virtual void moveOut();
  // The round animations' operations: each ends with "battle_skill_step_end" on the view or with its
  // callback. A missing clip still ends its step (a skill clip on the next frame, a continuous effect
  // after its wait); a clip replaced by a newer one ends nothing.
  virtual void showSkillEffect(int type);
  virtual void _removeSkillEffect();
  virtual void showLeadershipAnimation(const rt::Value& result, int direction = 1);
  virtual void showPowerAnimation(const rt::Value& result, int direction = 1);
  virtual void showStrengthAnimation(const rt::Value& result, int direction = 1);
  virtual void showAddExpAnimation(const rt::Value& exp);
  virtual void addContEffect(int type);
  virtual void removeContEffect(int type);
  virtual void hideAllContEffect();
  virtual void showAllContEffect();
  virtual void showElementalHightLight(std::function<void()> callback = nullptr);
  virtual void showStrengthTip(std::function<void()> callback = nullptr);
  virtual void hideStrengthTip();
  virtual void hideStrengthExpression();
  virtual void _scrollNumberEffect(double from, double to, std::function<void(double)> onFrame,
                                   std::function<void()> onEnd = nullptr);
  virtual void _addChangeNumMC(double delta, int direction = 1, const std::string& type = "Leadership");
  virtual void _onLeadershipScrollFrame(double v);
  virtual void _onPowerScrollFrame(double v);
  virtual void _onStrengthScrollFrame(double v);
  virtual void _showStrengthTip(std::function<void()> callback = nullptr);
  virtual std::string _getPlayerPanelName() const;
  // The card record the face shows (null when none).
  std::shared_ptr<Card> cardRecord() const;
  const std::shared_ptr<fl::MovieClip>& skillMC() const { return _skillMC; }
  size_t contEffectCount() const { return _contEffectList.size(); }
  const std::shared_ptr<SwfMovieClip>& strengthTipMC() const { return _strengthTip; }
  const std::shared_ptr<SwfMovieClip>& strengthExpMC() const { return _strengthExp; }
  const std::shared_ptr<gpu::TextField>& strengthLabel() const { return _strengthLabel; }
  virtual int soldierNum() const { return _soldierNum; }
  virtual void soldierNum(int v) { _soldierNum = v; }
  virtual void refreshWithData(const std::shared_ptr<Card>& card);
  virtual void isGray(bool v);
  virtual void showNoGroupTip();
  virtual void hideNoGroupTip();
  virtual const std::shared_ptr<SwfImage>& cardSelectedBg() const { return _cardSelectedBg; }

  void dispose() override;

  int cardIndex = 0;
  const std::shared_ptr<SBattleCardView>& sBattleCardView() const { return _sBattleCardView; }
  const std::shared_ptr<SSmallCardView>& cardContent() const { return _cardContent; }
  const std::shared_ptr<CardContainer>& cardContainer() const { return _cardContainer; }
  bool grey() const { return _isGray; }
  bool tempShow() const { return _tempShow; }
  const std::shared_ptr<SwfMovieClip>& winMC() const { return _winMC; }
  const std::shared_ptr<SwfMovieClip>& loseMC() const { return _loseMC; }
  const std::shared_ptr<SwfSprite>& nicknameTip() const { return _nicknameTip; }
  const std::shared_ptr<SwfImage>& elementalTip() const { return _elementalTipMC; }
  const std::shared_ptr<SwfImage>& groupTip() const { return _groupTip; }

 protected:
  void onInitialize() override;
  std::shared_ptr<gpu::Sprite> twinContainer() const;
  // Tweens the container's y; then calls done (the view held weakly).
  void tweenContainer(double y, double seconds, std::function<void(BattleCardView&)> done);
  void addElementalImage(const char* name);
  void addResultLabel(std::shared_ptr<SwfMovieClip>& clip, const char* name, bool toEnd);
  void endStep();
  void endStepNextFrame();
  // Runs f after ms while the view is not disposed (the view held weakly).
  void later(double ms, std::function<void(BattleCardView&)> f);
  std::weak_ptr<BattleCardView> weakSelf();
  void showValueAnimation(const rt::Value& result, int direction, const std::string& kind);
  void march(std::function<void()> callback, int lead);

  std::shared_ptr<SBattleCardView> _sBattleCardView;
  std::shared_ptr<SSmallCardView> _cardContent;
  std::shared_ptr<CardContainer> _cardContainer;
  bool _isMyCard = false, _selected = false, _used = false;
  std::shared_ptr<SwfImage> _cardSelectedBg;
  int _soldierNum = 0;
  std::shared_ptr<SwfMovieClip> _winMC, _loseMC;
  std::shared_ptr<SwfSprite> _nicknameTip;
  std::shared_ptr<SwfImage> _elementalTipMC;
  bool _tempShow = false;
  int _numberMaxFrame = 12;
  bool _isGray = false;
  std::shared_ptr<SwfImage> _groupTip;
  // Round animations.
  std::shared_ptr<fl::MovieClip> _skillMC;
  struct ContEffect {
    int type;
    std::shared_ptr<fl::MovieClip> sprite;
  };
  std::vector<ContEffect> _contEffectList;
  std::shared_ptr<SwfMovieClip> _strengthTip, _strengthExp;
  std::shared_ptr<gpu::TextField> _strengthLabel;
  // Each roll over _numberMaxFrame / the battle speed frames, the speed read as it starts.
  NumberRolls _rolls{this};
  bool _animDisposed = false;
  std::vector<uint32_t> _timers;
  std::shared_ptr<rt::Object> _marchCounter;
};
