// The battle table on the display list: the two card rows (their GPU twins on the overlay), the two player
// panels, the zoomed card, the choose-soldier panel, the timer panel and the chat controls. It draws the
// current duel and redraws it on "KDataDuel"; it obeys "KBattleShowFlashLayer", "KBattleHideFlashLayer"
// and "KBattleHideStarlingLayer". Nothing is built before the table first reaches the stage, and the
// overlay (battleStarlingView) must be set by then: every card view and panel puts its twin on it.
//
// Choosing: a tap on an own card (on its twin) selects it when it is the player's turn, the card is not
// used and nothing plays for the player; the rows shrink (scale set before x and y, so the twins shrink
// in place), the chosen card shrinks away, the zoomed card slides in. The close button is locked until
// the zoomed card has slid in, the start button is not: a choice sent during the shrink ends the shrink
// (its timer and tween) before the rows go back, so the chosen card stands at scale 1 again. Timers and
// tweens hold the table weakly and end with its disposal.
//
// Chat: the own panel's chat button opens the phrase panel; a phrase goes out as the notify
// "battle.battleHandler.sendChat" and shows only when the push "battle.onChat" brings it back. A press on
// the chat button or the phrase panel goes no further (nothing under it, GPU side included, is touched).
//
// Round effects: playRoundStart (300 ms, the round tip, then the cards slide in on the GPU clock; without
// a duel the cards come in at once), playCardsOut (the unchosen cards slide off; "battle_skill_step_end"
// on the table) and showSkillEffect (a table-wide clip at a frame rate scaled by the speed, the GPU
// engine stopped meanwhile; "battle_skill_step_end" at its end, at once when no clip can be made; a clip
// replaced by a newer one ends nothing). Disposal restores the frame rate and starts the engine again.
// Guide levels subclass the table.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fl/Sprite.h"
#include "gpu/Event.h"
#include "model/BattleSeams.h"
#include "rt/Event.h"
#include "ui/VFlashLayer.h"
#include "views/BattleChoose.h"
#include "views/BattleTableRows.h"

namespace fl {
class MovieClip;
class Stage;
class TextField;
}  // namespace fl
namespace tw {
class TimelineLite;
class TweenLite;
}
class BattleBigCardView;
class BattleCardView;
class BattleStarlingView;
class Card;
class Duel;
class EntrustController;
class PlayerPanel;

class BattleView : public VFlashLayer, public IBattleTable {
  KESTROVE_CLASS(BattleView, VFlashLayer, "vuxt.game.ui.battle")
 public:
  static constexpr const char* SWF = "battle_normal.swf";
  static constexpr double OppoCardOutY = BattleTableRows::OppoCardOutY, MyCardOutY = BattleTableRows::MyCardOutY;
  static constexpr double OppoCardNormalY = BattleTableRows::OppoCardNormalY;
  static constexpr double MyCardNormalY = BattleTableRows::MyCardNormalY;
  static constexpr double OppoCardSmallY = BattleTableRows::OppoCardSmallY;
  static constexpr double MyCardSmallY = BattleTableRows::MyCardSmallY;
  static constexpr double SmallScale = 146.0 / 192.0, SmallFirstX = 280.55, SmallPitch = 174.7;
  static constexpr int Panel_State_Normal = 1, Panel_State_ChooseSoldier = 2;
  static constexpr double ShrinkDelayMs = 1, ShrinkSeconds = 0.15, BigCardDelayMs = 100, BigCardSeconds = 0.12;
  static constexpr double SLIDER_MIN_X = SoldierChoice::SLIDER_MIN_X, SLIDER_MAX_X = SoldierChoice::SLIDER_MAX_X;

  // movieclip: the table clip ("battle.normal"); without it the parts are put on the table itself.
  explicit BattleView(std::shared_ptr<fl::DisplayObject> movieclip = nullptr);
  ~BattleView() override;

  std::shared_ptr<fl::DisplayObject> battleMC() const { return _contentMovieClip; }
  std::shared_ptr<BattleStarlingView> battleStarlingView() const { return _battleStarlingView.lock(); }
  void battleStarlingView(const std::shared_ptr<BattleStarlingView>& v) { _battleStarlingView = v; }
  // How often the cards were put back in play (resetCardPosition).
  int resetCount() const { return _resets; }

  // IBattleTable
  void playRoundStart(std::function<void()> callback) override;
  void resetCardPosition() override;
  bool isEntrusting() const override { return _isEntrusting; }
  void startFight(int soldierNum, int cardIndex, bool abuse, bool inspire) override;
  virtual void playCardsOut();
  virtual void showSkillEffect(const rt::Value& opp);
  virtual void _playStartCardIn(std::function<void()> callback);
  virtual void _removeSkillEffect();
  const std::shared_ptr<fl::MovieClip>& skillMC() const { return _skillMC; }
  // False once disposed.
  bool alive() const { return *_alive; }

  // Panels and rows.
  virtual std::shared_ptr<PlayerPanel> newPlayerPanel(const std::string& className, const std::string& starlingClassName);
  const std::shared_ptr<PlayerPanel>& myPlayerPanel() const { return _myPlayerPanel; }
  const std::shared_ptr<PlayerPanel>& oppoPlayerPanel() const { return _oppoPlayerPanel; }
  const std::vector<std::shared_ptr<BattleCardView>>& myCardViewList() const { return _myCardViewList; }
  const std::vector<std::shared_ptr<BattleCardView>>& oppoCardViewList() const { return _oppoCardViewList; }
  const std::shared_ptr<BattleBigCardView>& bigCard() const { return _bigCard; }
  const std::shared_ptr<fl::DisplayObjectContainer>& chooseNumPanel() const { return _chooseNumPanel; }
  const std::shared_ptr<fl::DisplayObjectContainer>& timerPanel() const { return _timerPanel; }
  const std::shared_ptr<fl::TextField>& timerTipLabel() const { return _timerTipLabel; }
  const std::shared_ptr<fl::DisplayObjectContainer>& chatChoosePanel() const { return _chatChoosePanel; }
  const std::shared_ptr<fl::DisplayObject>& chatButton() const { return _chatButton; }
  const std::shared_ptr<fl::DisplayObject>& soldierSliderButton() const { return _soldierSliderButton; }
  int panelState() const { return _panelState; }
  bool clickMyCardLock() const { return _clickMyCardLock; }
  int selectedCardIndex() const { return _selectedCardIndex; }
  bool abuse() const { return _choice.abuse(); }
  bool inspire() const { return _choice.inspire(); }
  bool hasGuide = false;
  const ChooseTimer& chooseTimer() const { return _timer; }

  // The soldier count: the setter clamps to 0 ... remaining soldiers; an equal value does nothing; else
  // the panel is redrawn and "KBattleSoliderNumChanged" carries the count read back.
  int choosedSoliderNum() const { return _choice.chosen(); }
  void choosedSoliderNum(int v) { _choice.setChosen(v); }
  int remainSoliderNum() const { return _choice.available(); }

  // Taps (the twins' "triggered" and the panel's clicks come here).
  virtual bool _onClickMyCard(gpu::Event& e);
  virtual void _onClickOppoCard(gpu::Event& e);
  virtual void _onClickCloseChooseNumButton(rt::Event& e);
  virtual void _onClickAddSoldierNum(rt::Event& e);
  virtual void _onClickReduceSoldierNum(rt::Event& e);
  virtual void _onClickAbuseButton(rt::Event& e);
  virtual void _onClickInspireButton(rt::Event& e);
  virtual void _onClickStartFightButton(rt::Event& e);
  virtual void _onClickBigCard(rt::Event& e);
  virtual void _onClickOppentPlayerPanel(gpu::Event& e);
  virtual void _onClickMyPlayerPanel(rt::Event& e);
  virtual void _onSodierSliderDown(rt::Event& e);
  virtual void _onSodierSliderMove(rt::Event& e);
  virtual void _onSodierSliderUp(rt::Event& e);
  // The choose layout.
  virtual void _animSelectCard();
  virtual void _animResumeNormalPanel();
  virtual void _refreshChooseSoldierNumShow(bool forceGrid = false);
  virtual void _setSoldierSliderButtonX(double x);
  virtual void _refreshBigCardStrength();
  virtual void refreshStrengthTip(int soldierNum, int leadership);
  virtual void showStrengthTip(bool /*animation*/ = true) {}
  virtual void hideStrengthTip() {}
  virtual void showNoGroupTip();
  virtual void hideNoGroupTip() {}
  virtual void _startFightRequest(int soldierNum, int cardIndex, bool abuse, bool inspire);
  // The timer bar; a time-up on the player's turn entrusts once.
  virtual void _onEnterFrame(rt::Event& e);

  // The overlay's entrust and cancel-entrust buttons: entrusting is asked first; cancelling always puts
  // the buttons (and the banner) back.
  virtual void _onClickEntrust();
  virtual void _onClickCancelEntrust();
  // Switches entrusting on with a new controller; nothing while it is on.
  virtual void _entrust();
  virtual void _stopEntrusController();
  const std::shared_ptr<EntrustController>& entrustController() const { return _entrustController; }
  // Shows or hides the own panel's entrusting banner ("entrustTip", which takes no presses).
  virtual void showEntrustTip(bool v);

  // Chat.
  virtual void _onRecevieChat(const rt::Value& data);
  virtual void _onClickChatButton(rt::Event& e);
  virtual void _onChooseChat(rt::Event& e);
  virtual void _onClickChatChoosePanelBg(rt::Event& e);
  virtual void _hideChatChoosePanel();
  virtual void _onClickFlashLayer(rt::Event& e) { e.stopImmediatePropagation(); }
  virtual void _onPlayerStartChoose(gpu::Event& e);
  // Rule tips of the first story stages.
  virtual void _showNormalRuleTip();
  virtual void _showSoldierRuleTip();
  virtual void _hideSoldierRuleTip();

  // Stops listening to the bus, the push and the stage (also on dispose).
  void detach();
  void dispose() override;

 protected:
  void onInitialize() override;
  virtual void _initView();
  virtual std::shared_ptr<BattleBigCardView> _createBattleBigCardView();
  virtual void _initSmallCardView(const std::shared_ptr<Duel>& duel);
  virtual void _initSpriteMap();
  virtual void _refreshWithDuelData(const std::shared_ptr<Duel>& duel);
  virtual void _refreshBattleCardView(const std::shared_ptr<BattleCardView>& cardView, const std::shared_ptr<Card>& card);
  virtual bool _addInspireUnlockGuide();
  virtual bool _addAbuseUnlockGuide();
  void initChooseNumPanel();
  void initTimerPanel();
  void initPlayerPanels();
  void initOptionUnlocks();
  // Where the parts go: the content clip, else the table.
  fl::DisplayObjectContainer& content();
  void showTurnLabel(const std::shared_ptr<Duel>& duel);
  void placeRowsNormal();
  void endShrink();
  void clearGuideClip(std::shared_ptr<fl::DisplayObject>& clip, const char* guideName);
  bool addUnlockGuide(std::shared_ptr<fl::DisplayObject>& clip, const char* guideName, int frame);
  void listenStage(bool on);
  BattleCardView* cardViewOf(gpu::Event& e) const;
  std::weak_ptr<BattleView> weakSelf();
  // Runs f on the next turn while the table is alive.
  void nextTurn(std::function<void(BattleView&)> f);

  void onShow(gpu::Event&) { setVisible(true); }
  void onHide(gpu::Event&) { setVisible(false); }
  void onHideStarling(gpu::Event&);
  void onDuel(gpu::Event& e);

  std::shared_ptr<fl::DisplayObject> _contentMovieClip;
  std::shared_ptr<BattleBigCardView> _bigCard;
  std::shared_ptr<fl::DisplayObjectContainer> _chooseNumPanel, _timerPanel;
  std::shared_ptr<fl::TextField> _timerTipLabel, _chooseNumLabel;
  std::shared_ptr<fl::DisplayObject> _soldierSliderButton, _soldierBarMask, _timerBar;
  std::vector<std::shared_ptr<BattleCardView>> _myCardViewList, _oppoCardViewList;
  BattleTableRows _rows;
  std::shared_ptr<PlayerPanel> _myPlayerPanel, _oppoPlayerPanel;
  SoldierChoice _choice;
  ChooseTimer _timer;
  int _selectedCardIndex = 0;
  int _panelState = Panel_State_Normal;
  bool _clickMyCardLock = false;
  bool _isEntrusting = false;
  std::shared_ptr<EntrustController> _entrustController;
  std::shared_ptr<fl::DisplayObject> _inspireGuideMC, _abuseGuideMC;
  std::weak_ptr<fl::Stage> _stage;
  std::weak_ptr<BattleStarlingView> _battleStarlingView;
  double _sliderOffsetX = 0;
  std::shared_ptr<fl::DisplayObject> _chatButton;
  std::shared_ptr<fl::DisplayObjectContainer> _chatChoosePanel;
  int _resets = 0;
  // The table-wide skill clip, whether it stopped the GPU engine, and the cards-out timeline.
  std::shared_ptr<fl::MovieClip> _skillMC;
  bool _engineStopped = false;
  std::shared_ptr<tw::TimelineLite> _cardsOut;
  void restartEngine();
  // The shrink of the chosen card and the zoomed card's slide-in.
  uint32_t _shrinkTimer = 0, _bigCardTimer = 0;
  std::shared_ptr<tw::TweenLite> _shrinkTween, _bigCardTween;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  bool _listening = false, _stageListening = false, _mapped = false;
  gpu::EventListener _onShow = gpu::EventListener::bind(this, &BattleView::onShow);
  gpu::EventListener _onHide = gpu::EventListener::bind(this, &BattleView::onHide);
  gpu::EventListener _onHideStarling = gpu::EventListener::bind(this, &BattleView::onHideStarling);
  gpu::EventListener _onDuel = gpu::EventListener::bind(this, &BattleView::onDuel);
  gpu::EventListener _onStartChoose = gpu::EventListener::bind(this, &BattleView::_onPlayerStartChoose);
  gpu::EventListener _onMyCard = gpu::EventListener([this](gpu::Event& e) { _onClickMyCard(e); });
  gpu::EventListener _onOppoCard = gpu::EventListener::bind(this, &BattleView::_onClickOppoCard);
  gpu::EventListener _onOppoPanel = gpu::EventListener::bind(this, &BattleView::_onClickOppentPlayerPanel);
  rt::EventListener _onFrame = rt::EventListener::bind(this, &BattleView::_onEnterFrame);
  rt::EventListener _onSliderMove = rt::EventListener::bind(this, &BattleView::_onSodierSliderMove);
  rt::EventListener _onSliderUp = rt::EventListener::bind(this, &BattleView::_onSodierSliderUp);
  rt::EventListener _onSliderDown = rt::EventListener::bind(this, &BattleView::_onSodierSliderDown);
  rt::EventListener _onPress = rt::EventListener::bind(this, &BattleView::_onClickFlashLayer);
  rt::EventListener _onChat = rt::EventListener::bind(this, &BattleView::_onClickChatButton);
  rt::EventListener _onPhrase = rt::EventListener::bind(this, &BattleView::_onChooseChat);
  rt::EventListener _onPhraseBg = rt::EventListener::bind(this, &BattleView::_onClickChatChoosePanelBg);
  rt::Fn<void(const rt::Value&)> _onChatPush = rt::Fn<void(const rt::Value&)>::bind(this, &BattleView::_onRecevieChat);
};
