/*
 * Runs the battle table on the Flash side: it builds the card views, panels and controls, redraws
 * them whenever the duel changes, and turns clicks into fight requests. A click on an own card
 * opens the soldier choice, whose count and options gather in _choice until startFight() sends
 * them and puts the table back to normal. _panelState and _clickMyCardLock keep that opening and
 * closing in order while timers and tweens run. The round's animation steps report their end
 * through a callback or a One_Anim_End event, which the waiting side needs to go on. Views must
 * exist before the first draw and before their names are registered; dispose() and the destructor
 * both undo the listeners, timers and tweens.
 */
#include "views/BattleView.h"

#include <algorithm>
#include <cmath>

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "assets/JsonManager.h"
#include "data/Card.h"
#include "data/GuideService.h"
#include "fl/MovieClip.h"
#include "fl/Stage.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "model/BattleConsts.h"
#include "model/CDataModuleDuel.h"
#include "model/EntrustController.h"
#include "model/Player.h"
#include "model/Round.h"
#include "model/SkillConsts.h"
#include "rt/Json.h"
#include "rt/Loop.h"
#include "rt/System.h"
#include "guide/GuideManager.h"
#include "tw/TweenLite.h"
#include "ui/VFlashRootNode.h"
#include "ui/common/QuestionBox.h"
#include "ui/rewards/CardFaces.h"
#include "views/BattleBigCardView.h"
#include "views/BattleCardView.h"
#include "views/BattleChat.h"
#include "views/BattleRuleTip.h"
#include "views/BattleStarlingView.h"
#include "views/PlayerPanel.h"
#include "views/SBattleCardView.h"
#include "views/SSmallCardView.h"
#include "views/SpriteController.h"
#include "artlib/SwfButton.h"
#include "gpu/Image.h"
#include "artlib/Button.h"
#include "gpu/Juggler.h"
#include "gpu/Starling.h"
#include "gpu/Tween.h"
#include "kernel/CApplicationConfig.h"
#include "tw/TimelineLite.h"
#include "ui/CToolMovieClip.h"
#include "views/RoundTipView.h"
#include "views/TableArt.h"

namespace {

void log(const std::string& line) { CToolLog::o()->debug("BattleView: " + line); }

void clickSound() {
  if (auto sound = CSoundManager::getInstance()) sound->playClickSound();
}

// A card view of a row as the row layout sees it.
class CardSlot : public ITableCardSlot {
 public:
  // Shares the view with the BattleCardView lists of the table, so a move made through the slot
  // and one made on the view directly act on the same object.
  explicit CardSlot(std::shared_ptr<BattleCardView> v) : _v(std::move(v)) {}
  void setX(double v) override { _v->setX(v); }
  void setY(double v) override { _v->setY(v); }
  double x() const override { return _v->x(); }
  double y() const override { return _v->y(); }
  void setVisible(bool v) override { _v->setVisible(v); }
  bool visible() const override { return _v->visible(); }
  void selected(bool v) override { _v->selected(v); }
  bool selected() const override { return _v->selected(); }
  void refreshWithData(const std::shared_ptr<Card>& card) override { _v->refreshWithData(card); }

 private:
  std::shared_ptr<BattleCardView> _v;
};

// A player panel with its turn marks.
class PanelSlot : public ITablePlayerSlot {
 public:
  // Holds a plain pointer, so the slot must not outlive the panel. _refreshWithDuelData() makes
  // its slots for a single refresh.
  explicit PanelSlot(PlayerPanel* p) : _p(p) {}
  void refreshWithPlayerData(const std::shared_ptr<Player>& player) override { _p->refreshWithPlayerData(player); }
  void turnMarks(bool first, bool second) override {
    if (_p->firstPlayerImage) _p->firstPlayerImage->setVisible(first);
    if (_p->secondPlayerImage) _p->secondPlayerImage->setVisible(second);
  }

 private:
  PlayerPanel* _p;
};

// Returns null when the class or its instance is missing. The callers test for that and leave out
// the part, so a gap in the art does not stop the table.
std::shared_ptr<fl::DisplayObject> symbol(const std::string& name) {
  auto cls = CClass::getClassDirect(name, BattleView::SWF);
  auto made = cls ? cls->create() : nullptr;
  if (!made) log("no symbol " + name + " in " + BattleView::SWF + "; that part is left out");
  return made;
}

std::shared_ptr<fl::DisplayObject> child(const std::shared_ptr<fl::DisplayObjectContainer>& parent,
                                         const std::string& name) {
  return parent ? parent->getChildByName(name) : nullptr;
}

std::shared_ptr<fl::TextField> textChild(const std::shared_ptr<fl::DisplayObjectContainer>& parent,
                                         const std::string& name) {
  return parent ? parent->getChild<fl::TextField>(name) : nullptr;
}

// Walks from the view to its content to the card and gives null at the first gap, so click
// handlers can pass on whatever they found.
std::shared_ptr<Card> cardOf(BattleCardView* view) {
  return view && view->cardContent() ? view->cardContent()->cardinfo() : nullptr;
}

void enterCardShow(const std::shared_ptr<Card>& card) {
  if (!card) return;
  CEngine::enterModule("CModuleCardShow", rt::Value(std::static_pointer_cast<rt::Object>(card)));
}

// Reads the current duel anew at each call, as a timer or frame handler may run long after the
// duel has moved on. No duel or no round counts as not the own turn.
bool myTurnNow() {
  auto duel = CDataModuleDuel::current();
  auto round = duel ? duel->getCurrentRound() : nullptr;
  return round && round->isMyTurn();
}

}  // namespace

BattleView::BattleView(std::shared_ptr<fl::DisplayObject> movieclip)
    : VFlashLayer("BattleView"), _contentMovieClip(std::move(movieclip)) {
  // A changed count redraws the choose panel without forcing the knob to the grid, then tells the
  // bus listeners the new number.
  _choice.onChanged = [this](int) {
    _refreshChooseSoldierNumShow(false);
    CEventBus::sharedBus()->dispatchEventWith("KBattleSoliderNumChanged", false, _choice.chosen());
  };
  _timer.onTimeUp = [this] {
    // The turn may have passed by the time the clock runs out, so it is tested again before the
    // automatic play takes over.
    if (myTurnNow()) _entrust();
  };
}

BattleView::~BattleView() {
  *_alive = false;
  // Repeats the teardown of dispose() for a view that goes without it. After dispose() the ids are
  // 0 and the pointers null, so these steps find nothing left to do.
  if (_entrustController) _entrustController->stopEntrust();
  endShrink();
  if (_bigCardTimer) rt::clearTimeout(_bigCardTimer);
  if (_bigCardTween) _bigCardTween->kill();
  detach();
}

std::weak_ptr<BattleView> BattleView::weakSelf() { return std::static_pointer_cast<BattleView>(shared_from_this()); }

// Runs f on a later turn of the event loop. Both tests are needed: the weak pointer covers a
// destroyed view, _alive covers one that is disposed but still held by somebody.
void BattleView::nextTurn(std::function<void(BattleView&)> f) {
  auto weak = weakSelf();
  rt::setTimeout(
      [weak, f = std::move(f)] {
        if (auto self = weak.lock(); self && *self->_alive) f(*self);
      },
      0);
}

// Gives the container for the table's parts: the clip if it is one, else the view itself, so
// callers need not care whether a clip was supplied.
fl::DisplayObjectContainer& BattleView::content() {
  if (auto clip = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(_contentMovieClip)) return *clip;
  return *this;
}

// ---------------------------------------------------------------- construction

void BattleView::onInitialize() {
  // The order counts: _initView() makes the views that the first draw and the sprite names need.
  // The first draw is made by hand because the bus reports only later changes. _listening and
  // _mapped record what has been set up, so that detach() takes back just that.
  VFlashLayer::onInitialize();
  _initView();
  _refreshWithDuelData(CDataModuleDuel::current());
  auto* bus = CEventBus::sharedBus();
  bus->addEventListener(CDataModuleDuel::KDataDuel, _onDuel);
  bus->addEventListener("KBattlePlayerStartChoose", _onStartChoose);
  bus->addEventListener("KBattleShowFlashLayer", _onShow);
  bus->addEventListener("KBattleHideFlashLayer", _onHide);
  bus->addEventListener("KBattleHideStarlingLayer", _onHideStarling);
  CRemoteCall::o()->addEventListener("battle.onChat", _onChatPush);
  _listening = true;
  _initSpriteMap();
  _mapped = true;
  // Kept weakly for the slider drag, which listens on the stage. Without a stage here,
  // listenStage() does nothing.
  if (stage()) _stage = std::static_pointer_cast<fl::Stage>(stage()->self());
}

void BattleView::_initView() {
  if (_contentMovieClip) {
    addChild(_contentMovieClip);
  } else {
    log("no table clip; the table's parts go on the table itself");
  }
  if (!battleStarlingView()) log("no overlay; the cards and panels have no GPU side");
  // The small cards are added before the big card, so the big card lies above them in the same
  // container.
  _initSmallCardView(CDataModuleDuel::current());
  _bigCard = _createBattleBigCardView();
  if (_bigCard) {
    _bigCard->setX(16.5);
    _bigCard->setY(117.45);
    _bigCard->setVisible(false);
    // With its children out of mouse handling, a click anywhere on the big card has the card
    // itself as target.
    _bigCard->setMouseChildren(false);
    _bigCard->addEventListener(fl::MouseEvent::CLICK, rt::EventListener::bind(this, &BattleView::_onClickBigCard));
    content().addChild(_bigCard);
  }
  initChooseNumPanel();
  initTimerPanel();
  initPlayerPanels();
  initOptionUnlocks();
}

std::shared_ptr<BattleBigCardView> BattleView::_createBattleBigCardView() {
  return std::make_shared<BattleBigCardView>();
}

// Without the symbol _chooseNumPanel stays null. child() and textChild() accept a null parent, so
// the later redraws pass over the controls without tests of their own.
void BattleView::initChooseNumPanel() {
  _chooseNumPanel = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(symbol("battle.chooseNumPanel"));
  if (!_chooseNumPanel) return;
  _chooseNumPanel->setX(278);
  _chooseNumPanel->setY(229.6);
  // Binds one named button to a handler and logs a missing one, so the rest of the panel still
  // works.
  auto wire = [this](const char* name, void (BattleView::*method)(rt::Event&)) {
    if (auto b = child(_chooseNumPanel, name))
      b->addEventListener(fl::MouseEvent::CLICK, rt::EventListener::bind(this, method));
    else
      log(std::string("the choose panel has no ") + name);
  };
  wire("closeButton", &BattleView::_onClickCloseChooseNumButton);
  wire("plusButton", &BattleView::_onClickAddSoldierNum);
  wire("minusButton", &BattleView::_onClickReduceSoldierNum);
  wire("startFightButton", &BattleView::_onClickStartFightButton);
  // The plain and the selected button of an option share one handler: it toggles the option, and
  // the redraw swaps which of the two is visible.
  wire("abuseButton", &BattleView::_onClickAbuseButton);
  wire("abuseSelectedButton", &BattleView::_onClickAbuseButton);
  wire("inspireButton", &BattleView::_onClickInspireButton);
  wire("inspireSelectedButton", &BattleView::_onClickInspireButton);
  _soldierSliderButton = child(_chooseNumPanel, "slideButton");
  if (_soldierSliderButton) _soldierSliderButton->addEventListener(fl::MouseEvent::MOUSE_DOWN, _onSliderDown);
  auto bar = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(child(_chooseNumPanel, "soldierBar"));
  // The mask's width shows the chosen amount; _setSoldierSliderButtonX() keeps it in step with the
  // knob.
  _soldierBarMask = child(bar, "soldierBarMask");
  _chooseNumLabel = textChild(_chooseNumPanel, "chooseNumLabel");
  if (_chooseNumLabel) CFontUtils::setEmbeddedFonts(_chooseNumLabel);
  if (auto strength = textChild(_chooseNumPanel, "strengthText")) CFontUtils::setEmbeddedFonts(strength);
  _chooseNumPanel->setVisible(false);
  addChild(_chooseNumPanel);
}

void BattleView::initTimerPanel() {
  _timerPanel = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(symbol("battle.timerpanel"));
  if (!_timerPanel) return;
  // This is the resting place of the timer. _animSelectCard() moves it aside and
  // _animResumeNormalPanel() sets these same numbers again, so a change here has to be made there
  // too.
  _timerPanel->setX(355.45);
  _timerPanel->setY(308.5);
  _timerTipLabel = textChild(_timerPanel, "timerTipLabel");
  if (_timerTipLabel) CFontUtils::setEmbeddedFonts(_timerTipLabel);
  content().addChild(_timerPanel);
  _timerBar = child(_timerPanel, "bar");
  // The frame event drives the bar; detach() removes this listener.
  _timerPanel->addEventListener(rt::Event::ENTER_FRAME, _onFrame);
}

void BattleView::initPlayerPanels() {
  auto overlay = battleStarlingView();
  // The clip marks each panel's place with an empty child. The panel takes over its position, and
  // the placeholder leaves the clip.
  auto place = [this](const std::shared_ptr<PlayerPanel>& panel, const char* placeholder) {
    if (auto pos = content().getChildByName(placeholder)) {
      panel->setX(pos->x());
      panel->setY(pos->y());
      content().removeChild(pos);
    } else {
      log(std::string("no placeholder ") + placeholder + "; the panel stays at 0, 0");
    }
    content().addChild(panel);
  };
  _myPlayerPanel = newPlayerPanel("battle.playerpanel.myself", "spr_player_myself");
  place(_myPlayerPanel, "myPlayerPanel_pos");
  _myPlayerPanel->initStarlingView(overlay);
  if (auto own = _myPlayerPanel->content()) {
    _chatButton = own->getChildByName("chatButton");
    if (_chatButton) {
      _chatButton->addEventListener(fl::MouseEvent::CLICK, _onChat);
      _chatButton->addEventListener(fl::MouseEvent::MOUSE_DOWN, _onPress);
    } else {
      log("the own panel has no chatButton; no chat");
    }
    auto tip = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(own->getChildByName("entrustTip"));
    if (auto label = textChild(tip, "entrustTipLabel")) CFontUtils::setEmbeddedFonts(label);
    if (tip) tip->setVisible(_isEntrusting);  // the banner shows only while entrusting
  } else {
    log("the own panel has no content; no chat");
  }
  _oppoPlayerPanel = newPlayerPanel("battle.playerpanel.oppo", "spr_player_oppo");
  place(_oppoPlayerPanel, "oppoPlayerPanel_pos");
  _oppoPlayerPanel->initStarlingView(overlay);
  // The opponent's panel is clicked through its GPU button, so the event is a TRIGGERED one and
  // not a Flash mouse click.
  if (auto button = _oppoPlayerPanel->sPlayerPanel()->playerInfoButton)
    button->addEventListener(gpu::Event::TRIGGERED, _onOppoPanel);
}

std::shared_ptr<PlayerPanel> BattleView::newPlayerPanel(const std::string& className,
                                                        const std::string& starlingClassName) {
  return std::make_shared<PlayerPanel>(className, starlingClassName);
}

// Fills two sets of lists in one pass: _rows keeps the slots, the view lists keep the concrete
// views. The factory never returns null and adds a view per call, so index i means the same card
// in both.
void BattleView::_initSmallCardView(const std::shared_ptr<Duel>& duel) {
  _myCardViewList.clear();
  _oppoCardViewList.clear();
  auto overlay = battleStarlingView();
  // The overlay is captured by reference, which holds because build() calls the factory before it
  // returns and does not store it.
  _rows.build(duel, [this, &overlay](bool mine, int index) -> std::shared_ptr<ITableCardSlot> {
    auto view = std::make_shared<BattleCardView>();
    view->isMyCard(mine);
    view->cardIndex = index;
    // The click arrives on the GPU twin, and cardViewOf() finds the way back to the Flash view.
    view->sBattleCardView()->addEventListener(gpu::Event::TRIGGERED, mine ? _onMyCard : _onOppoCard);
    content().addChild(view);
    view->initStarlingView(overlay);
    (mine ? _myCardViewList : _oppoCardViewList).push_back(view);
    return std::make_shared<CardSlot>(view);
  });
}

// Registers the views under the names that chat pushes and skill steps use. The map is emptied
// first, so no name can still lead to a view of an earlier table.
void BattleView::_initSpriteMap() {
  auto& registry = SpriteController::o();
  registry.clearSpriteMap();
  auto duel = CDataModuleDuel::current();
  for (const auto& n : _rows.spriteNames(duel)) {
    std::shared_ptr<rt::Object> view;
    // Index -1 stands for a panel. It must be tested before the cast to size_t, which would turn
    // it into a huge row index.
    if (n.index < 0) {
      view = n.mine ? _myPlayerPanel : _oppoPlayerPanel;
    } else {
      const auto& row = n.mine ? _myCardViewList : _oppoCardViewList;
      if (size_t(n.index) < row.size()) view = row[size_t(n.index)];
    }
    if (view) registry.setSpriteMap(n.name, rt::Value(view));
  }
}

// ---------------------------------------------------------------- the duel

void BattleView::onDuel(gpu::Event& e) {
  // The event may carry the duel; if it carries none or another type, the current one is drawn.
  auto duel = e.data().as<Duel>();
  _refreshWithDuelData(duel ? duel : CDataModuleDuel::current());
}

void BattleView::onHideStarling(gpu::Event&) {
  if (auto overlay = battleStarlingView()) overlay->setVisible(false);
}

void BattleView::_refreshBattleCardView(const std::shared_ptr<BattleCardView>& cardView,
                                        const std::shared_ptr<Card>& card) {
  cardView->refreshWithData(card);
}

void BattleView::_refreshWithDuelData(const std::shared_ptr<Duel>& duel) {
  if (!duel) {
    log("no duel to draw");
    return;
  }
  // The adapters live for this call. A panel not yet built stays a null slot, which refresh()
  // accepts.
  std::unique_ptr<PanelSlot> mine, theirs;
  if (_myPlayerPanel) mine = std::make_unique<PanelSlot>(_myPlayerPanel.get());
  if (_oppoPlayerPanel) theirs = std::make_unique<PanelSlot>(_oppoPlayerPanel.get());
  _rows.refresh(duel, mine.get(), theirs.get());
  // The number of soldiers left must be set before the choose panel is redrawn, since label and
  // knob are worked out from _choice.
  _choice.remain(duel->myself() ? duel->myself()->remainSoldierNum() : 0);
  _refreshChooseSoldierNumShow(true);
  showTurnLabel(duel);
  auto round = duel->getCurrentRound();
  // Once the turn is no longer the own one, an open soldier choice is closed. Without a round the
  // panel is left as it is.
  if (round && !round->isMyTurn()) _animResumeNormalPanel();
  showNoGroupTip();
}

void BattleView::showTurnLabel(const std::shared_ptr<Duel>& duel) {
  auto round = duel->getCurrentRound();
  rt::Value params = BattleParams::params();
  // The timer is started before the round is tested, so it also learns that there is no round. The
  // battle type is passed as an empty value when the battle has no parameters.
  ChooseTimer::Label label =
      _timer.start(duel, round, params.isObject() ? params["battleType"] : rt::Value(), rt::wallTimeMs());
  if (!round) {
    if (_timerPanel) _timerPanel->setVisible(false);
    return;
  }
  // An empty key means that there is no new text, and the label keeps the one it has.
  if (!label.key.empty() && _timerTipLabel)
    _timerTipLabel->setText(
        CToolLanguage::o()->getLanguageString(label.key, rt::Value::object({{"round", label.round}})));
  if (_timerPanel) _timerPanel->setVisible(true);
  // The elemental tips belong to a card picked before this redraw, so both rows drop them.
  for (const auto* row : {&_myCardViewList, &_oppoCardViewList})
    for (const auto& view : *row) view->removeElementalTip();
}

void BattleView::resetCardPosition() {
  ++_resets;
  _rows.resetCardPosition();
}

// ---------------------------------------------------------------- choosing

BattleCardView* BattleView::cardViewOf(gpu::Event& e) const {
  // The event's target may be a part inside the twin or the twin itself, so the parent is tried
  // first and then the target. The result is a plain pointer that the caller does not own, and
  // null when the click came from elsewhere.
  auto* target = dynamic_cast<gpu::DisplayObject*>(e.target());
  auto* twin = target ? dynamic_cast<SBattleCardView*>(target->parent()) : nullptr;
  if (!twin) twin = dynamic_cast<SBattleCardView*>(target);
  return twin ? twin->flashCardView() : nullptr;
}

// Returns true when the click opened the soldier choice, false when it was ignored or only showed
// the card's details.
bool BattleView::_onClickMyCard(gpu::Event& e) {
  clickSound();
  if (_clickMyCardLock) return false;
  BattleCardView* view = cardViewOf(e);
  // The pointer is looked up in the own row for two reasons: a view of another row or null is
  // turned away, and the position found is the card index sent to the server.
  auto it = std::find_if(_myCardViewList.begin(), _myCardViewList.end(),
                         [view](const auto& v) { return v.get() == view; });
  if (it == _myCardViewList.end()) return false;
  auto card = cardOf(view);
  auto duel = CDataModuleDuel::current();
  auto round = duel ? duel->getCurrentRound() : nullptr;
  if (!card) return false;
  // When the card cannot be played now, because of automatic play, an earlier use or the other
  // side's turn, the click opens the card's detail module instead.
  if (_isEntrusting || (duel && duel->get("autoBattle").truthy()) || card->used() || !round || !round->isMyTurn()) {
    enterCardShow(card);
    return false;
  }
  // Must be set before _refreshBigCardStrength(), which reads the card through this index.
  _selectedCardIndex = int(it - _myCardViewList.begin());
  for (const auto& oppo : _oppoCardViewList) oppo->addRestrictElementalTip(card);
  if (_bigCard) _bigCard->refreshWithData(card);
  _refreshBigCardStrength();
  showStrengthTip(false);
  hideStrengthTip();
  _animSelectCard();
  return true;
}

void BattleView::_onClickOppoCard(gpu::Event& e) {
  clickSound();
  enterCardShow(cardOf(cardViewOf(e)));
}

void BattleView::_onClickBigCard(rt::Event&) {
  if (_bigCard && _bigCard->cardContent()) enterCardShow(_bigCard->cardContent()->cardinfo());
}

void BattleView::_animSelectCard() {
  _panelState = Panel_State_ChooseSoldier;
  // Blocks further card clicks and the close button until the big card has arrived; the done
  // callback below lifts it.
  _clickMyCardLock = true;
  _showSoldierRuleTip();
  for (size_t i = 0; i < _myCardViewList.size(); ++i) {
    for (auto [row, y] : {std::pair{&_myCardViewList, MyCardSmallY}, std::pair{&_oppoCardViewList, OppoCardSmallY}}) {
      if (i >= row->size()) continue;
      auto& view = (*row)[i];
      view->setScaleX(SmallScale);  // the scale first: the twin is placed from it
      view->setScaleY(SmallScale);
      // Both rows use the same x for the same index, so the small cards stand in columns, one side
      // above the other.
      view->setX(SmallFirstX + SmallPitch * double(i));
      view->setY(y);
    }
  }
  // A shrink left from an earlier choice would go on scaling a card that has just been given its
  // small size.
  endShrink();
  auto weak = weakSelf();
  _shrinkTimer = rt::setTimeout(
      [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->_shrinkTimer = 0;
        // The index is read when the timer fires, not when it is set. As a size_t a negative value
        // becomes huge and fails the range test below.
        size_t i = size_t(self->_selectedCardIndex);
        if (i >= self->_myCardViewList.size()) return;
        // The picked card shrinks away to nothing while the big card slides in to show it instead.
        self->_shrinkTween =
            tw::TweenLite::to(self->_myCardViewList[i], ShrinkSeconds,
                              tw::Vars{{"scaleX", 0}, {"scaleY", 0}}.setEase(tw::Linear::easeNone));
      },
      ShrinkDelayMs);
  if (_bigCard) _bigCard->setVisible(false);
  // A pending timer or tween of an earlier choice is dropped, so the big card comes in once. The
  // new run then lifts the lock in its place.
  if (_bigCardTimer) rt::clearTimeout(_bigCardTimer);
  if (_bigCardTween) _bigCardTween->kill();
  _bigCardTimer = rt::setTimeout(
      [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->_bigCardTimer = 0;
        auto done = [weak] {
          auto self = weak.lock();
          if (!self) return;
          self->_bigCardTween = nullptr;
          self->_clickMyCardLock = false;
          // The choice was closed while the big card was still on its way, for instance by
          // startFight(), and the timer has shown the card again since. The state is set back
          // first because _animResumeNormalPanel() returns at once in the normal state and would
          // leave the big card on the table.
          if (self->_panelState == Panel_State_Normal) {
            self->_panelState = Panel_State_ChooseSoldier;
            self->_animResumeNormalPanel();
          }
        };
        // Without a big card no tween will ever finish, so the lock is lifted here; otherwise no
        // card could be clicked again.
        if (!self->_bigCard) {
          done();
          return;
        }
        self->_bigCard->setVisible(true);
        // Starts the card its own width to the left of 16.5, so at a width of 200 it runs from
        // -183.5 to 6.6.
        self->_bigCard->setX(16.5 - self->_bigCard->width());
        self->_bigCardTween = tw::TweenLite::to(
            self->_bigCard, BigCardSeconds, tw::Vars{{"x", 6.6}}.setEase(tw::Linear::easeNone).setOnComplete(done));
      },
      BigCardDelayMs);
  if (_chooseNumPanel) {
    _chooseNumPanel->setVisible(true);
    _chooseNumPanel->setX(278);
  }
  if (_timerPanel) {
    _timerPanel->setVisible(true);
    _timerPanel->setX(18.5);
    _timerPanel->setY(82.35);
  }
}

// Stops the shrink in both of its phases, waiting or running, and may be called at any time. A
// killed tween leaves the card at the scale it had reached, so the caller has to set the scale
// afterwards.
void BattleView::endShrink() {
  if (_shrinkTimer) rt::clearTimeout(_shrinkTimer);
  _shrinkTimer = 0;
  if (_shrinkTween) _shrinkTween->kill();
  _shrinkTween = nullptr;
}

// Restores scale and position but not visibility, which the cards-in and cards-out steps control.
void BattleView::placeRowsNormal() {
  // Each row on its own count (the sides may differ in length, see BattleTableRows::build).
  for (auto [row, y] : {std::pair{&_myCardViewList, MyCardNormalY}, std::pair{&_oppoCardViewList, OppoCardNormalY}}) {
    const size_t n = row->size();
    for (size_t i = 0; i < row->size(); ++i) {
      auto& view = (*row)[i];
      view->setScaleX(1);
      view->setScaleY(1);
      view->setX(BattleTableRows::rowX(n, i));
      view->setY(y);
    }
  }
}

void BattleView::_animResumeNormalPanel() {
  // Duel pushes call this again and again during the opponent's turn. Without the early return
  // each of them would put the rows back in place and disturb cards that are moving out.
  if (_panelState == Panel_State_Normal) return;
  _panelState = Panel_State_Normal;
  if (_chooseNumPanel) _chooseNumPanel->setVisible(false);
  if (_bigCard) _bigCard->setVisible(false);
  // A shrink still running would set its scale after the one below.
  endShrink();
  placeRowsNormal();
  if (_timerPanel) {
    _timerPanel->setVisible(true);
    _timerPanel->setX(355.45);
    _timerPanel->setY(308.5);
  }
}

void BattleView::_onClickCloseChooseNumButton(rt::Event&) {
  // Closing is refused while the big card is on its way, in the same way as a second card click.
  if (_clickMyCardLock) return;
  _animResumeNormalPanel();
  _showNormalRuleTip();
  for (const auto& oppo : _oppoCardViewList) oppo->removeElementalTip();
}

// Draws the choose panel from _choice. Of each button pair one is shown: the selected one while
// the option is on, the plain one otherwise.
void BattleView::_refreshChooseSoldierNumShow(bool forceGrid) {
  for (auto [off, on, active] : {std::tuple{"inspireButton", "inspireSelectedButton", _choice.inspire()},
                                 std::tuple{"abuseButton", "abuseSelectedButton", _choice.abuse()}}) {
    if (auto b = child(_chooseNumPanel, off)) b->setVisible(!active);
    if (auto b = child(_chooseNumPanel, on)) b->setVisible(active);
  }
  // Comes before the label and the knob, which both take their values from the refreshed choice.
  _choice.refresh();
  if (_chooseNumLabel) _chooseNumLabel->setText(_choice.label());
  if (_soldierSliderButton)
    _setSoldierSliderButtonX(_choice.knobAfterRefresh(_soldierSliderButton->x(), forceGrid));
  _refreshBigCardStrength();
}

void BattleView::_setSoldierSliderButtonX(double x) {
  if (_soldierSliderButton) _soldierSliderButton->setX(x);
  // The bar reaches from SLIDER_MIN_X to the knob, so a knob 40 to the right of it gives a width
  // of 40. The lower bound of 0 keeps a knob further left from giving a negative width.
  if (_soldierBarMask) _soldierBarMask->setWidth(std::max(0.0, x - SLIDER_MIN_X));
}

void BattleView::_onClickAddSoldierNum(rt::Event&) {
  showStrengthTip(true);
  hideStrengthTip();
  choosedSoliderNum(choosedSoliderNum() + 1);
}

void BattleView::_onClickReduceSoldierNum(rt::Event&) {
  showStrengthTip(true);
  hideStrengthTip();
  choosedSoliderNum(choosedSoliderNum() - 1);
}

// Removes an existing registration before adding one, so repeated calls leave a single pair of
// listeners. They sit on the stage because the pointer can leave the small knob during a drag.
void BattleView::listenStage(bool on) {
  auto stage = _stage.lock();
  if (!stage) return;
  if (_stageListening) {
    stage->removeEventListener(fl::MouseEvent::MOUSE_MOVE, _onSliderMove);
    stage->removeEventListener(fl::MouseEvent::MOUSE_UP, _onSliderUp);
    _stageListening = false;
  }
  if (!on) return;
  stage->addEventListener(fl::MouseEvent::MOUSE_MOVE, _onSliderMove);
  stage->addEventListener(fl::MouseEvent::MOUSE_UP, _onSliderUp);
  _stageListening = true;
}

void BattleView::_onSodierSliderDown(rt::Event&) {
  showStrengthTip(true);
  listenStage(false);
  listenStage(true);
  // Remembers where on the knob the press landed, so the knob does not jump to the pointer. With
  // the pointer at 130 and the knob at 120 the offset is 10, and moving the pointer to 150 puts
  // the knob at 140, if the range allows it.
  _sliderOffsetX = mouseX() - (_soldierSliderButton ? _soldierSliderButton->x() : 0);
}

void BattleView::_onSodierSliderMove(rt::Event& e) {
  auto* m = dynamic_cast<fl::MouseEvent*>(&e);
  // The button can be released where the stage does not hear of it. Moves without a pressed button
  // are therefore ignored.
  if (!m || !m->buttonDown) return;
  double x = std::clamp(mouseX() - _sliderOffsetX, SLIDER_MIN_X, SLIDER_MAX_X);
  // The knob follows the pointer freely here; the count is then derived from the clamped position.
  _setSoldierSliderButtonX(x);
  choosedSoliderNum(_choice.countAt(x));
}

void BattleView::_onSodierSliderUp(rt::Event&) {
  clickSound();
  // On release the knob jumps from where the pointer left it to the exact place of the chosen
  // count.
  _setSoldierSliderButtonX(_choice.knobFor(_choice.chosen()));
  hideStrengthTip();
  listenStage(false);
}

// Moves the guide on only while its clip is on display. After the removal the clip has no parent,
// so a second click on the option does not advance the guide again. The position is reset because
// addUnlockGuide() had shifted the clip.
void BattleView::clearGuideClip(std::shared_ptr<fl::DisplayObject>& clip, const char* guideName) {
  if (!clip || !clip->parent()) return;
  GuideService::inst()->nextGuide(guideName);
  clip->parent()->removeChild(clip);
  clip->setX(0);
  clip->setY(0);
}

void BattleView::_onClickInspireButton(rt::Event&) {
  clearGuideClip(_inspireGuideMC, "battle_inspire");
  // A refused toggle changes nothing, so nothing is redrawn.
  if (_choice.toggleInspire()) _refreshChooseSoldierNumShow(false);
}

void BattleView::_onClickAbuseButton(rt::Event&) {
  clearGuideClip(_abuseGuideMC, "battle_abuse");
  if (_choice.toggleAbuse()) _refreshChooseSoldierNumShow(false);
}

// Decides per option, by the user's level and the configuration row, whether its button stays and
// whether a guide points at it. It has to run after initChooseNumPanel(), whose buttons it
// removes. Without user data the level counts as 0.
void BattleView::initOptionUnlocks() {
  rt::Value user = CEngine::getData("CDataUserInfo");
  int lv = user.isObject() ? user["level"].toInt() : 0;
  rt::Value xdata = JsonManager::o()->getJson("xdata", true);
  struct Option {
    size_t row;
    const char* button;
    bool (BattleView::*guide)();
  };
  for (const Option& o : {Option{OptionUnlocks::InspireRow, "inspireButton", &BattleView::_addInspireUnlockGuide},
                          Option{OptionUnlocks::AbuseRow, "abuseButton", &BattleView::_addAbuseUnlockGuide}}) {
    auto answer = OptionUnlocks::check(lv, xdata, o.row);
    if (!answer.keepButton) {
      if (auto b = child(_chooseNumPanel, o.button)) _chooseNumPanel->removeChild(b);
    } else if (answer.open && !hasGuide) {
      hasGuide = (this->*o.guide)();
    }
  }
}

// Puts the guide clip on the choose panel and returns true if it is now showing. The clip is
// handed back through the reference, so that clearGuideClip() can take it away later.
bool BattleView::addUnlockGuide(std::shared_ptr<fl::DisplayObject>& clip, const char* guideName, int frame) {
  if (GuideService::inst()->isGuide(guideName, 1) || !_chooseNumPanel) return false;
  clip = GuideManager::inst()->getGuideAsset("battleGuide1_1");
  if (!clip) {
    log(std::string("no guide clip battleGuide1_1; the option stays without its guide ") + guideName);
    return false;
  }
  if (auto mc = std::dynamic_pointer_cast<fl::MovieClip>(clip)) mc->gotoAndStop(frame);
  // Cancels the panel's own offset, so the clip lines up with the table's origin: with the panel
  // at 278, 229.6 it goes to -278, -229.6.
  clip->setX(-_chooseNumPanel->x());
  clip->setY(-_chooseNumPanel->y());
  _chooseNumPanel->addChild(clip);
  return true;
}

bool BattleView::_addInspireUnlockGuide() { return addUnlockGuide(_inspireGuideMC, "battle_inspire", 54); }
bool BattleView::_addAbuseUnlockGuide() { return addUnlockGuide(_abuseGuideMC, "battle_abuse", 62); }

void BattleView::_refreshBigCardStrength() {
  size_t i = size_t(_selectedCardIndex);
  auto card = i < _myCardViewList.size() ? cardOf(_myCardViewList[i].get()) : nullptr;
  if (!card) return;
  // The strength for 0 soldiers is passed on as the factor that refreshStrengthTip() multiplies.
  refreshStrengthTip(choosedSoliderNum(), SoldierChoice::strength(0, card));
}

void BattleView::refreshStrengthTip(int soldierNum, int leadership) {
  // The card itself counts as one more unit: 3 soldiers at a leadership of 50 show (3 + 1) * 50 =
  // 200.
  if (auto text = textChild(_chooseNumPanel, "strengthText")) text->setText(std::to_string((soldierNum + 1) * leadership));
}

// Compares each card with the whole list of its own side and marks those that share no group with
// another. The loops stop at the shorter of list and row, so a card without a view is compared but
// not marked.
void BattleView::showNoGroupTip() {
  auto duel = CDataModuleDuel::current();
  if (!duel) return;
  for (auto [player, row] : {std::pair{duel->myself(), &_myCardViewList}, std::pair{duel->opponent(), &_oppoCardViewList}}) {
    if (!player || !player->cardList().isArray()) continue;
    size_t n = player->cardList().size();
    for (size_t i = 0; i < n && i < row->size(); ++i) {
      auto card = player->cardAt(int(i));
      if (!card) continue;
      int g1 = card->get("groupid").toInt(), g2 = card->get("groupid2").toInt();
      int count = 0;
      for (size_t k = 0; k < n; ++k) {
        auto other = player->cardAt(int(k));
        if (!other) continue;
        int o1 = other->get("groupid").toInt(), o2 = other->get("groupid2").toInt();
        // Either group of one card may match either group of the other: 5 and 0 match 7 and 5
        // through the 5. A second group of 0 means none, and without that test two cards lacking
        // one would count as related.
        if (o1 == g1 || o2 == g1 || (g2 != 0 && (o1 == g2 || o2 == g2))) ++count;
      }
      // The card also meets itself in the inner loop and counts once, so it takes 2 to prove a
      // partner.
      if (count > 1) {
        card->set("hasSameGroup", true);
        (*row)[i]->hideNoGroupTip();
      } else {
        (*row)[i]->showNoGroupTip();
      }
    }
  }
}

void BattleView::_onClickStartFightButton(rt::Event&) {
  // Starting the fight also finishes any option guide still on display, whether or not the option
  // was used.
  clearGuideClip(_abuseGuideMC, "battle_abuse");
  clearGuideClip(_inspireGuideMC, "battle_inspire");
  startFight(_choice.chosen(), _selectedCardIndex, _choice.abuse(), _choice.inspire());
}

// The answer to the request is ignored. The table changes through the local record made in
// startFight() and through later duel events.
void BattleView::_startFightRequest(int soldierNum, int cardIndex, bool abuse, bool inspire) {
  CRemoteCall::o()->request(
      "battle.battleHandler.chooseCardFight",
      rt::Value::object({{"cardIndex", cardIndex}, {"soldierNum", soldierNum}, {"abuse", abuse}, {"inspire", inspire}}),
      CRemoteCall::Action([](const rt::Value&) {}));
}

// Sends the choice and brings the table back to normal without waiting for the server. The
// arguments are copies, so resetting _choice further down cannot change what was sent.
void BattleView::startFight(int soldierNum, int cardIndex, bool abuse, bool inspire) {
  _startFightRequest(soldierNum, cardIndex, abuse, inspire);
  _animResumeNormalPanel();
  _hideSoldierRuleTip();
  auto duel = CDataModuleDuel::current();
  // Notes the own card in the duel at once, then stores the duel again under its name, so that the
  // data store holds the changed state.
  recordLocalChoice(duel, cardIndex);
  if (duel) CEngine::setData(CDataModuleDuel::NAME, rt::Value(std::static_pointer_cast<rt::Object>(duel)));
  _choice.reset();
  _timer.clearTotal();
  CEngine::exitModule("CModuleCardShow");
}

void BattleView::_onEnterFrame(rt::Event&) {
  if (_timer.stopped()) return;
  // The timer gives the filled part of the bar as a fraction: 0.25 on a 200 wide background makes
  // the mask 50 wide. It is worked out from the clock, so a slow frame rate does not slow the
  // countdown.
  double fill = _timer.frame(rt::wallTimeMs(), myTurnNow());
  auto bar = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(_timerBar);
  auto bg = child(bar, "barbg"), mask = child(bar, "barmask");
  if (bg && mask) mask->setWidth(fill * bg->width());
}

// ---------------------------------------------------------------- entrusting

void BattleView::_onClickEntrust() {
  clickSound();
  // The question box can stay open longer than the table. The plain this is used only if the flag
  // still exists and is true, which fails after both dispose() and destruction.
  std::weak_ptr<bool> alive = _alive;
  QuestionBox::popWithData(CToolLanguage::o()->getLanguageString("BATTLE_ENTRUST_QUES"), [alive, this] {
    if (auto live = alive.lock(); live && *live) _entrust();
  });
}

// Reached from the player's confirmation and from the expired timer, so a second call while
// already entrusting does nothing.
void BattleView::_entrust() {
  if (_isEntrusting) return;
  if (auto overlay = battleStarlingView()) {
    if (auto b = overlay->entrustButton()) b->setVisible(false);
    if (auto b = overlay->cancelEntrustButton()) b->setVisible(true);
  }
  showEntrustTip(true);
  // Set before the controller starts, so whatever the controller calls already finds the table in
  // automatic play and own card clicks no longer choose.
  _isEntrusting = true;
  _stopEntrusController();
  _entrustController = std::make_shared<EntrustController>();
  _entrustController->startEntrust(std::dynamic_pointer_cast<BattleView>(self()));
}

// The reverse of _entrust(): the buttons swap back, the banner goes and the controller stops. A
// choice that was already sent is not taken back.
void BattleView::_onClickCancelEntrust() {
  clickSound();
  if (auto overlay = battleStarlingView()) {
    if (auto b = overlay->entrustButton()) b->setVisible(true);
    if (auto b = overlay->cancelEntrustButton()) b->setVisible(false);
  }
  showEntrustTip(false);
  _isEntrusting = false;
  _stopEntrusController();
}

void BattleView::_stopEntrusController() {
  if (!_entrustController) return;
  _entrustController->stopEntrust();
  _entrustController = nullptr;
}

void BattleView::showEntrustTip(bool v) {
  auto own = _myPlayerPanel ? _myPlayerPanel->content() : nullptr;
  auto tip = own ? own->getChildByName("entrustTip") : nullptr;
  if (!tip) return;
  tip->setVisible(v);
  // The banner lies over the panel and must not catch clicks, so neither it nor its children take
  // part in mouse handling.
  if (auto interactive = std::dynamic_pointer_cast<fl::InteractiveObject>(tip)) interactive->setMouseEnabled(false);
  if (auto container = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(tip)) container->setMouseChildren(false);
}

// ---------------------------------------------------------------- chat

void BattleView::_onClickChatButton(rt::Event&) {
  clickSound();
  if (_chatButton) _chatButton->setVisible(false);
  // The phrase panel is made on the first click and kept; closing only takes it off the display
  // list.
  if (!_chatChoosePanel) {
    _chatChoosePanel = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(symbol("battle.chat.choosePanel"));
    if (!_chatChoosePanel) return;
    if (auto bg = _chatChoosePanel->getChildByName("bg")) bg->addEventListener(fl::MouseEvent::CLICK, _onPhraseBg);
    // The ids are part of the button names, and _onChooseChat() reads them back from there.
    for (int id = 1; id <= 6; ++id) {
      auto button = _chatChoosePanel->getChildByName("chatChooseButton" + std::to_string(id));
      if (!button) continue;
      if (auto c = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(button)) c->setMouseChildren(false);
      button->addEventListener(fl::MouseEvent::CLICK, _onPhrase);
    }
  }
  _chatChoosePanel->addEventListener(fl::MouseEvent::MOUSE_DOWN, _onPress);
  addChild(_chatChoosePanel);
}

void BattleView::_onClickChatChoosePanelBg(rt::Event&) {
  if (auto sound = CSoundManager::getInstance()) sound->playClosePanelSound();
  _hideChatChoosePanel();
}

void BattleView::_hideChatChoosePanel() {
  if (_chatChoosePanel && _chatChoosePanel->parent()) _chatChoosePanel->parent()->removeChild(_chatChoosePanel);
  if (_chatButton) _chatButton->setVisible(true);
}

void BattleView::_onChooseChat(rt::Event& e) {
  auto* button = dynamic_cast<fl::DisplayObject*>(e.currentTarget());
  static const std::string prefix = "chatChooseButton";
  std::string name = button ? button->name() : std::string();
  // The id is the single digit after the prefix: "chatChooseButton3" has 17 characters and gives
  // 3. A name with two digits has the wrong length and gives 0. Another character in the last
  // place falls outside 1 to 6 and is rejected below.
  int id = name.size() == prefix.size() + 1 && name.compare(0, prefix.size(), prefix) == 0 ? name.back() - '0' : 0;
  if (id < 1 || id > 6) return;
  clickSound();
  _hideChatChoosePanel();
  if (_myPlayerPanel) _myPlayerPanel->hideChatButton();
  CRemoteCall::o()->notify("battle.battleHandler.sendChat", rt::Value::object({{"chatID", id}}));
}

// Shows a chat push as a bar on the panel of the player it names, with a voice if there is one. A
// push that battlechat::accepts() turns down for this duel is dropped without a log line.
void BattleView::_onRecevieChat(const rt::Value& data) {
  if (!battlechat::accepts(data, CDataModuleDuel::current())) return;
  // A push that names no panel of this battle shows nothing, and says so once.
  auto dropped = [&data](const char* why) {
    CToolLog::o()->warn(std::string("BattleView: a battle.onChat push ") + why + "; dropped: " +
                        rt::JSON::stringify(data));
  };
  if (!data.isObject()) return dropped("is no object");
  rt::Value name = data["playerName"];
  if (!name.isString()) return dropped("has no text playerName");
  // The name is looked up among those registered by _initSpriteMap(). A card name also finds an
  // entry, but the cast to PlayerPanel gives null and the push is dropped.
  auto panel = SpriteController::o().getSpriteByName(name.toString()).as<PlayerPanel>();
  if (!panel) return dropped("names no player panel");
  panel->showChatBar(battlechat::text(data));
  if (auto player = panel->playerInfo()) {
    // The voice depends on the speaker's gender and the phrase; an empty name means that the
    // phrase is shown silently.
    std::string voice = battlechat::voice(player->get("gender"), data["chatid"]);
    if (!voice.empty())
      if (auto sound = CSoundManager::getInstance()) sound->LoadAndPlaySoundByName(battlechat::VOICE_DIR, voice, 1, 1);
  }
}

void BattleView::_onClickOppentPlayerPanel(gpu::Event&) {
  clickSound();
  auto player = _oppoPlayerPanel ? _oppoPlayerPanel->playerInfo() : nullptr;
  int uid = battlechat::uid(player ? player->get("uid") : rt::Value());
  // The module opens only for a uid that has a profile, so a click on an opponent without one
  // makes the sound and nothing else.
  if (battlechat::hasProfile(uid)) CEngine::enterModule("CModuleUserInfo", rt::Value::object({{"uid", uid}}));
}

void BattleView::_onClickMyPlayerPanel(rt::Event&) {
  clickSound();
  CEngine::enterModule("CModulePlayerInfo", rt::Value::object({{"noEdit", true}}));
}

void BattleView::_onPlayerStartChoose(gpu::Event&) {
  if (myTurnNow()) _showNormalRuleTip();
}

// ---------------------------------------------------------------- rule tips

void BattleView::_showNormalRuleTip() {
  rt::Value params = BattleParams::params();
  int frame = battlechat::ruleTipFrame(params.isObject() ? params["level"] : rt::Value(), battlechat::RuleTip::Normal);
  // Frame 0 means that this level has no tip.
  if (frame) addChild(BattleRuleTip::getRuleTipWithFrame(frame));
}

void BattleView::_showSoldierRuleTip() {
  rt::Value params = BattleParams::params();
  auto duel = CDataModuleDuel::current();
  auto round = duel ? duel->getCurrentRound() : nullptr;
  // The first round has its own tip. Without a round the tip of the later rounds is used.
  auto kind = round && round->roundNum() == 1 ? battlechat::RuleTip::SoldierFirstRound
                                              : battlechat::RuleTip::SoldierLaterRounds;
  int frame = battlechat::ruleTipFrame(params.isObject() ? params["level"] : rt::Value(), kind);
  if (frame) addChild(BattleRuleTip::getRuleTipWithFrame(frame));
}

void BattleView::_hideSoldierRuleTip() { BattleRuleTip::removeTipFromParent(); }

// ---------------------------------------------------------------- round start, cards out, skill clips

void BattleView::playRoundStart(std::function<void()> callback) {
  // Hidden until the cards are in; _playStartCardIn() shows it again on both of its ways.
  if (_timerPanel) _timerPanel->setVisible(false);
  auto weak = weakSelf();
  rt::setTimeout(
      [weak, callback] {
        auto self = weak.lock();
        if (!self || !*self->_alive) return;
        auto duel = CDataModuleDuel::current();
        if (!duel) {
          // Nothing to show a tip for: the cards come in and the round goes on.
          CToolLog::o()->warn("BattleView.playRoundStart: no duel; the cards come in without a tip");
          self->_playStartCardIn(callback);
          return;
        }
        auto overlay = self->battleStarlingView();
        if (!overlay) {
          // A tip off the overlay never plays out: the cards come in at once.
          self->_playStartCardIn(callback);
          return;
        }
        overlay->addChild(std::make_shared<RoundTipView>(duel->currentRound(), [weak, callback] {
          if (auto table = weak.lock(); table && *table->_alive) table->_playStartCardIn(callback);
        }));
      },
      300);
}

void BattleView::_playStartCardIn(std::function<void()> callback) {
  auto* engine = gpu::Starling::current();
  // Without the GPU engine there is no juggler to run tweens, so the cards are put in place at
  // once and the round goes on.
  if (!engine) {
    resetCardPosition();
    if (_timerPanel) _timerPanel->setVisible(true);
    log("the cards of the round are in");
    if (callback) callback();
    return;
  }
  auto weak = weakSelf();
  engine->juggler().delayCall(
      [weak, callback] {
        auto self = weak.lock();
        if (!self || !*self->_alive) return;
        auto* engine = gpu::Starling::current();
        if (!engine) return;
        // The round goes on when the opponent's last card arrives (it has no delay, so it is the first
        // in); the card with the longest delay is the last in, and the log says when it is.
        std::shared_ptr<gpu::Tween> last, slowest;
        double slowestDelay = -1;
        auto slide = [&](const std::vector<std::shared_ptr<BattleCardView>>& row, double y) {
          size_t n = row.size();
          for (size_t i = 0; i < n; ++i) {
            row[i]->setVisible(true);
            auto tween = std::make_shared<gpu::Tween>(row[i], 0.15, "linear");
            tween->animate("y", y);
            // The last card starts first: in a row of 4 the delays are 0.09, 0.06, 0.03 and 0, so
            // the last card arrives after 0.15 s and the first after 0.24 s.
            const double delay = static_cast<double>(n - 1 - i) * 0.03;
            tween->setDelay(delay);
            engine->juggler().add(tween);
            last = tween;
            // With equal delays the later tween wins. For rows of the same length that is the
            // opponent's first card.
            if (delay >= slowestDelay) {
              slowestDelay = delay;
              slowest = tween;
            }
          }
        };
        slide(self->_myCardViewList, MyCardNormalY);
        slide(self->_oppoCardViewList, OppoCardNormalY);
        auto done = [weak, callback] {
          auto table = weak.lock();
          if (!table || !*table->_alive) return;
          if (table->_timerPanel) table->_timerPanel->setVisible(true);
          if (callback) callback();
        };
        auto in = [] { log("the cards of the round are in"); };
        // With both rows empty no tween would ever end, so the callback has to be called directly.
        if (!last) {
          in();
          done();
        } else if (slowest != last) {
          slowest->onComplete = in;
          last->onComplete = done;
        } else {
          // A tween has one onComplete slot. When the opponent's row has a single card and the own
          // row no more than that, both jobs fall on the same tween and share it.
          last->onComplete = [in, done] {
            in();
            done();
          };
        }
      },
      0);
}

// Slides the cards that were not chosen off the table, own ones down and the opponent's up, then
// sends One_Anim_End. The chosen cards stay for the fight.
void BattleView::playCardsOut() {
  if (_timerPanel) _timerPanel->setVisible(false);
  auto weak = weakSelf();
  size_t n = _myCardViewList.size();
  // An earlier run is killed so that its end does not report a step that is no longer the current
  // one.
  if (_cardsOut) _cardsOut->kill();
  _cardsOut = tw::TimelineLite::create([weak, n] {
    auto self = weak.lock();
    if (!self || !*self->_alive) return;
    self->_cardsOut = nullptr;
    for (size_t i = 0; i < n; ++i) {
      // Hides the cards that moved out and keeps the selected ones. The sizes are tested again
      // because the rows may have changed during the animation.
      if (i < self->_myCardViewList.size()) self->_myCardViewList[i]->setVisible(self->_myCardViewList[i]->selected());
      if (i < self->_oppoCardViewList.size())
        self->_oppoCardViewList[i]->setVisible(self->_oppoCardViewList[i]->selected());
    }
    rt::Event e(BattleEvent::One_Anim_End);
    self->dispatchEvent(e);
  });
  auto slide = [&](const std::vector<std::shared_ptr<BattleCardView>>& row, double y) {
    for (size_t i = 0; i < n && i < row.size(); ++i) {
      if (row[i]->selected()) continue;
      // All tweens are inserted at time 0 and staggered by their own delay, so they overlap: in a
      // row of 4 the last one starts at 0.09 s and ends at 0.24 s.
      _cardsOut->insert(tw::TweenLite::to(row[i], 0.15,
                                          tw::Vars{{"y", y}}.setEase(tw::Linear::easeNone).setDelay(static_cast<double>(i) * 0.03)),
                        0);
    }
  };
  slide(_myCardViewList, MyCardOutY);
  slide(_oppoCardViewList, OppoCardOutY);
  _cardsOut->play();
}

// Plays the clip of a skill over the table and sends One_Anim_End when it is over. GPU animation
// stands still meanwhile.
void BattleView::showSkillEffect(const rt::Value& opp) {
  auto type = tableart::wholeNumber(opp["type"]);
  // The previous clip leaves first. Its end callback compares itself with _skillMC and so cannot
  // end the new step.
  _removeSkillEffect();
  auto weak = weakSelf();
  auto endAtOnce = [weak] {
    // The step waits for the table: a clip that cannot be made ends it at once.
    if (auto self = weak.lock(); self && *self->_alive) {
      rt::Event e(BattleEvent::One_Anim_End);
      self->dispatchEvent(e);
    }
  };
  // The range is tested before the cast to int, where a larger number would be cut down to some
  // other skill code.
  if (!type || *type < INT32_MIN || *type > INT32_MAX) {
    CToolLog::o()->warn("BattleView.showSkillEffect: the type is no whole number: " + opp["type"].toString());
    endAtOnce();
    return;
  }
  int code = static_cast<int>(*type);
  std::string name = "battle.skill_" + std::to_string(code);
  std::shared_ptr<BattleCardView> source;
  double half = CApplicationConfig::o()->STAGE_WIDTH / 2.0;
  // This code has two clips, picked by the side of the stage its source card stands on. On a stage
  // 960 wide a card at x 149.95 takes "_2" and one at 618.05 takes "_1"; an unknown source also
  // takes "_1".
  if (code == 40) {
    rt::Value src = opp["source"];
    // The source may come as a name or as a list holding one name.
    if (src.isArray() && src.size() == 1) src = src[size_t(0)];
    if (src.isString()) source = SpriteController::o().getSpriteByName(src.asString()).as<BattleCardView>();
    name += source && source->x() < half ? "_2" : "_1";
  }
  auto cls = CClass::getClassDirect(name, "battle_skill.swf");
  auto clip = std::dynamic_pointer_cast<fl::MovieClip>(cls ? cls->create() : nullptr);
  if (!clip) {
    CToolLog::o()->warn("BattleView.showSkillEffect: no clip " + name);
    endAtOnce();
    return;
  }
  _skillMC = clip;
  if (source) {
    bool left = source->x() < half;
    // The clip is shifted for two of the four cases: down for an own card on the left half, up for
    // an opponent's card on the right half. In the other two it stays where it was drawn.
    if (source->isMyCard() && left) clip->setY(clip->y() + 280.95);
    if (!source->isMyCard() && !left) clip->setY(clip->y() - 280.95);
  }
  rt::Value sound = BattleManager::getSkillSoundName(std::to_string(code));
  if (sound.isString() && !sound.asString().empty())
    CSoundManager::getInstance()->playSoundByName(sound.asString(), 1, 1, 0);
  addChild(clip);
  if (auto root = VFlashRootNode::o(); root && root->stage())
    root->stage()->setFrameRate(std::round(30 * BattleParams::battleSpeed()));
  if (auto* engine = gpu::Starling::current()) {
    engine->stop();
    // Remembers that this table stopped the engine, so restartEngine() does not start one that it
    // had not stopped.
    _engineStopped = true;
  }
  // The run's listener lives on the clip: it holds the clip weakly, so a clip cut off goes.
  std::weak_ptr<fl::MovieClip> weakClip = clip;
  CToolMovieClip::o()->playToEnd(clip, [weak, weakClip] {
    auto self = weak.lock();
    // Only the clip still shown ends its step; a replaced clip ends nothing.
    if (!self || !*self->_alive || !self->_skillMC || self->_skillMC != weakClip.lock()) return;
    if (auto root = VFlashRootNode::o(); root && root->stage()) root->stage()->setFrameRate(30);
    // Everything is put back before the event goes out, because a listener may start the next
    // step, even another skill clip, from inside the dispatch.
    self->restartEngine();
    self->_removeSkillEffect();
    rt::Event e(BattleEvent::One_Anim_End);
    self->dispatchEvent(e);
  });
  clip->play();
}

void BattleView::_removeSkillEffect() {
  if (!_skillMC || !_skillMC->parent()) return;
  _skillMC->parent()->removeChild(_skillMC);
  _skillMC = nullptr;
}

// Starts the engine at most once per stop, so the end of the clip and the disposal can both call
// it.
void BattleView::restartEngine() {
  if (!_engineStopped) return;
  _engineStopped = false;
  if (auto* engine = gpu::Starling::current()) engine->start();
}

// ---------------------------------------------------------------- disposal

void BattleView::detach() {
  // Called from dispose() and again from the destructor, so each part has to bear a second run.
  // The listeners removed here are the same member objects that were added, since a newly made one
  // would not match.
  if (_timerPanel) _timerPanel->removeEventListener(rt::Event::ENTER_FRAME, _onFrame);
  // The twins stay on the overlay, which may outlive the table.
  for (const auto& view : _myCardViewList) view->sBattleCardView()->removeEventListener(gpu::Event::TRIGGERED, _onMyCard);
  for (const auto& view : _oppoCardViewList)
    view->sBattleCardView()->removeEventListener(gpu::Event::TRIGGERED, _onOppoCard);
  if (_oppoPlayerPanel)
    if (auto button = _oppoPlayerPanel->sPlayerPanel()->playerInfoButton)
      button->removeEventListener(gpu::Event::TRIGGERED, _onOppoPanel);
  // The table may go in the middle of a slider drag, and the stage would keep the listeners.
  listenStage(false);
  // The names stay while a later table has not replaced them.
  if (_mapped) SpriteController::o().clearSpriteMap();
  _mapped = false;
  // False if onInitialize() never got as far as the bus, or if the listeners have already been
  // taken off.
  if (!_listening) return;
  _listening = false;
  auto* bus = CEventBus::sharedBus();
  bus->removeEventListener(CDataModuleDuel::KDataDuel, _onDuel);
  bus->removeEventListener("KBattlePlayerStartChoose", _onStartChoose);
  bus->removeEventListener("KBattleShowFlashLayer", _onShow);
  bus->removeEventListener("KBattleHideFlashLayer", _onHide);
  bus->removeEventListener("KBattleHideStarlingLayer", _onHideStarling);
  CRemoteCall::o()->removeEventListener("battle.onChat", _onChatPush);
}

void BattleView::dispose() {
  *_alive = false;
  // The shared rule tip outlives the table: it leaves before the table disposes its children.
  BattleRuleTip::removeTipFromParent();
  // The timers and tweens act on child views, so they end before the base class disposes those
  // children.
  endShrink();
  if (_bigCardTimer) rt::clearTimeout(_bigCardTimer);
  _bigCardTimer = 0;
  if (_bigCardTween) _bigCardTween->kill();
  _bigCardTween = nullptr;
  VFlashLayer::dispose();
  _stopEntrusController();
  detach();
  _hideSoldierRuleTip();
  // A skill clip may have raised the rate for the whole stage, and the screens that follow would
  // keep running at battle speed.
  if (auto root = VFlashRootNode::o(); root && root->stage()) root->stage()->setFrameRate(30);
  // A clip cut off by the disposal would have started the GPU engine again at its end.
  restartEngine();
  // Stopped before it is removed, so the clip does not play on for anyone who still holds it.
  if (_skillMC) _skillMC->stop();
  _removeSkillEffect();
  // Killed so that an unfinished cards-out run does not go on moving views of a disposed table.
  if (_cardsOut) _cardsOut->kill();
  _cardsOut = nullptr;
  _battleStarlingView.reset();
}
