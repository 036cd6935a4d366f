/*
 * Drives the battle movie from its parameters to the win or lose effect. A frame listener moves
 * the soldiers and runs the test that belongs to the current state, while timers and tween
 * callbacks lead from one state to the next: white fade, walking in, standing, then either a
 * finisher, with or without a critical hit before it, or the march, with or without arrows, and
 * the castle assault. The soldiers, castles and effect layer made in InitView are shared by these
 * steps, so it has to run before them.
 */
#include "movie/BattleMovieRootView.h"

#include <cmath>

#include "assets/CClass.h"
#include "data/Card.h"
#include "fl/MovieClip.h"
#include "gpu/AssetManager.h"
#include "gpu/Image.h"
#include "gpu/Starling.h"
#include "gpu/Touch.h"
#include "gpu/Tween.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/GameSlot.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLog.h"
#include "model/BattleConsts.h"
#include "model/Round.h"
#include "model/SkillConsts.h"
#include "movie/BattleEffectLayer.h"
#include "movie/BattleSoldier.h"
#include "movie/BattleSoldierLayer.h"
#include "movie/BattleTower.h"
#include "movie/MovieArt.h"
#include "rt/Loop.h"
#include "tw/TimelineLite.h"
#include "tw/TweenLite.h"
#include "ui/CToolMovieClip.h"
#include "ui/VFlashRootNode.h"
#include "ui/VFlashScene.h"

namespace {
// Held weakly, so that the record of the current movie doesn't keep a closed scene alive; o() then
// gives null.
struct CurrentRoot {
  std::weak_ptr<BattleMovieRootView> root;
};
CurrentRoot& current() {
  return GameSlot::current().single<CurrentRoot>([] { return std::make_shared<CurrentRoot>(); });
}
// A missing round or choice gives null here, which cardInt reads as 0.
std::shared_ptr<Card> chosenCard(const std::shared_ptr<Round>& round, bool mine) {
  if (!round) return nullptr;
  auto choose = mine ? round->myChoose() : round->oppoChoose();
  return choose ? choose->card() : nullptr;
}
int chosenCount(const std::shared_ptr<Round>& round, bool mine) {
  if (!round) return 0;
  auto choose = mine ? round->myChoose() : round->oppoChoose();
  return choose ? choose->soldierNum() : 0;
}
int cardInt(const std::shared_ptr<Card>& card, const char* key) { return card ? card->get(key).toInt() : 0; }
}  // namespace

std::shared_ptr<BattleMovieRootView> BattleMovieRootView::o() { return current().root.lock(); }
void BattleMovieRootView::o(const std::shared_ptr<BattleMovieRootView>& root) { current().root = root; }

BattleMovieRootView::BattleMovieRootView() = default;
BattleMovieRootView::~BattleMovieRootView() = default;

// Only a root made here has _plays set. One constructed directly builds nothing when initialized
// and leaves the module alone when disposed.
std::shared_ptr<BattleMovieRootView> BattleMovieRootView::create(rt::Value params) {
  auto root = std::make_shared<BattleMovieRootView>();
  root->_plays = true;
  root->_movieParams = std::move(params);
  o(root);
  return root;
}

// The root must already be owned by a shared_ptr, so this can't be used in the constructor or
// destructor.
std::weak_ptr<BattleMovieRootView> BattleMovieRootView::weakSelf() {
  return std::static_pointer_cast<BattleMovieRootView>(shared_from_this());
}

// f runs only while the scene exists and isn't disposed, which is why callers may capture a bare
// this or raw pointer. A change of state doesn't cancel the timer, so f must cope with coming
// late.
void BattleMovieRootView::later(double seconds, std::function<void()> f) {
  auto weak = weakSelf();
  movie_art::later(seconds, [weak, f = std::move(f)] {
    auto self = weak.lock();
    if (self && !self->_disposed) f();
  });
}

void BattleMovieRootView::onInitialize() {
  if (!_plays) return;
  // The counts, winner and finisher kind must be known before changeToInit builds the armies from
  // them.
  receiveDataFromServer();
  addEventListener(gpu::Event::ENTER_FRAME, _onFrame);
  changeToInit();
}

// ---------------------------------------------------------------- round data and the scene

void BattleMovieRootView::receiveDataFromServer() {
  if (!_movieParams.isNullish()) {
    auto round = _movieParams["round"].as<Round>();
    _leftBloodNum = BattleSoldierLayer::playedCount(chosenCount(round, true));
    _rightBloodNum = BattleSoldierLayer::playedCount(chosenCount(round, false));
    _leftWin = _movieParams["win"].truthy();
    _blastType = 0;
    rt::Value crit = _movieParams["hasCrit"];
    _hasCrit = crit.isNullish() ? 0 : crit.toInt();
    auto mine = chosenCard(round, true), theirs = chosenCard(round, false);
    // A critical hit picks the finisher only if its side also wins: 1 stands for the left side, 2
    // for the right. With 1 and a right win the kind stays 0 unless the next test sets it.
    if (_leftWin && _hasCrit == 1)
      _blastType = cardInt(mine, "blastid");
    else if (!_leftWin && _hasCrit == 2)
      _blastType = cardInt(theirs, "blastid");
    // A winner without soldiers has nobody to march, so its card's finisher is used even without a
    // critical hit.
    if (_leftWin && _leftBloodNum == 0)
      _blastType = cardInt(mine, "blastid");
    else if (!_leftWin && _rightBloodNum == 0)
      _blastType = cardInt(theirs, "blastid");
  } else {
    _leftWin = false;
    _blastType = 1;
    _leftBloodNum = _rightBloodNum = 12;
    _hasCrit = 1;
  }
  _leftBloodValue = _leftBloodNum;
  _rightBloodValue = _rightBloodNum;
}

// The order of the children is their depth: background, soldiers, effects. changeToBlast relies on
// it when it slips its backdrop in at position 1.
void BattleMovieRootView::InitView() {
  rt::Value battle = BattleParams::params();
  rt::Value bgName = battle["animBgName"];
  if (auto bg = movie_art::texture(bgName.isNullish() ? std::string() : bgName.toString())) {
    auto image = std::make_shared<gpu::Image>(bg);
    image->readjustSize();
    addChild(image);
  }
  _currentSceneState = "Init";
  _soldierLayer = std::make_shared<BattleSoldierLayer>(_leftBloodNum, _rightBloodNum, "", _movieParams);
  addChild(_soldierLayer);
  _effectLayer = std::make_shared<BattleEffectLayer>(_currentSceneState, _movieParams);
  addChild(_effectLayer);
  _leftSoldiers = _soldierLayer->getLeftSoldiers();
  _rightSoldiers = _soldierLayer->getRightSoldiers();
  _leftTower = _soldierLayer->leftTower();
  _rightTower = _soldierLayer->rightTower();

  int type = battle["battleType"].toInt();
  rt::Value levelValue = battle["level"];
  std::string level = levelValue.isNullish() ? std::string() : levelValue.toString();
  // No hint also means no skipping, because _addSkipAnim is what adds the touch listener. Level
  // "0-2" of type 6 gets both after 3 seconds.
  if (type == 6 && level == "0-1") return;
  if (type == 6 && level == "0-2") {
    later(3, [this] { _addSkipAnim(); });
    return;
  }
  if (type == 1 && level == "1-1-1") return;
  _addSkipAnim();
}

// ---------------------------------------------------------------- the frame step

void BattleMovieRootView::onEnterFrame(gpu::Event&) {
  double now = rt::Loop::main().now();
  // The first frame has no earlier time to compare with, so its step is 0 instead of the whole
  // clock value.
  if (!_hasLastTime || _lastTime == 0) {
    _lastTime = now;
    _hasLastTime = true;
  }
  double delta = now - _lastTime;
  _lastTime = now;
  update(delta);
}

void BattleMovieRootView::update(double delta) {
  // Soldiers move first, so the test below sees this frame's positions. In the other states they
  // are updated but nothing is tested.
  updateSoldiers(delta);
  if (_movieState == State_March)
    collisionDetect();
  else if (_movieState == State_Castle)
    castleCollisionDetect();
  else if (_movieState == State_Blast)
    _blastCollisionDetect();
}

void BattleMovieRootView::updateSoldiers(double delta) {
  for (auto& s : _leftSoldiers) s->update(delta);
  for (auto& s : _rightSoldiers) s->update(delta);
}

// ---------------------------------------------------------------- states

void BattleMovieRootView::changeToInit() {
  // InitView comes first because the blood count needs its soldiers and castles, and because the
  // white sheet must lie on top of what it adds. The sheet waits 0.1 s, fades for 1 s, and its end
  // starts changeToComeIn.
  _movieState = State_Init;
  InitView();
  _updateBloodShow();
  auto white = std::make_shared<gpu::Quad>(960, 640, 0xFFFFFF);
  addChild(white);
  std::weak_ptr<gpu::Quad> weakWhite = white;
  auto weak = weakSelf();
  later(0.1, [weakWhite, weak] {
    auto quad = weakWhite.lock();
    if (!quad) return;
    tw::TweenLite::to(quad, 1, tw::Vars{{"alpha", 0}}.setOnComplete([weakWhite, weak] {
      if (auto q = weakWhite.lock()) q->removeFromParent(true);
      if (auto self = weak.lock(); self && !self->_disposed) self->changeToComeIn();
    }));
  });
}

void BattleMovieRootView::changeToComeIn() {
  // The tweens are all inserted at time 0, so both armies walk in together for 2.5 s. Each soldier
  // moves 570 towards the other side: a left one from x -100 gets to 470. The end of the timeline
  // calls changeToStand.
  _movieState = State_Comein;
  auto weak = weakSelf();
  auto timeline = tw::TimelineLite::create([weak] {
    if (auto self = weak.lock(); self && !self->_disposed) self->changeToStand();
  });
  for (auto* army : {&_leftSoldiers, &_rightSoldiers}) {
    for (auto& s : *army) {
      s->changeToComein();
      double by = s->isLeftSoldier() ? 570 : -570;
      timeline->insert(tw::TweenLite::to(s, 2.5, tw::Vars{{"x", s->x() + by}}.setEase(tw::Sine::easeOut)), 0);
    }
  }
  timeline->play();
  // The timeline lives while the scene holds it.
  _comeinTimeline = timeline;
}

void BattleMovieRootView::changeToStand() {
  _movieState = State_Stand;
  bool archers = false;
  for (auto* army : {&_leftSoldiers, &_rightSoldiers}) {
    for (auto& s : *army) {
      s->changeToStop();
      archers = archers || !s->look().arc.empty();
    }
  }
  // The first match decides. A critical hit goes on to the finisher by itself, so arrows and march
  // are played only when there is neither a critical hit nor a finisher kind.
  if (_hasCrit != 0)
    later(0.45, [this] { changeToCrit(); });
  else if (_blastType != 0)
    later(0.45, [this] { changeToBlast(); });
  else if (archers)
    later(0.45, [this] { changeToArc(); });
  else
    later(0.95, [this] { changeToMarch(); });
}

void BattleMovieRootView::changeToCrit() {
  // The state stays "Stand": the crit has no per-frame work.
  std::string name = "battle.skill_" + SkillConsts::SkillTriggerAnimType()["Crit"].toString() + "_" +
                     std::to_string(_hasCrit);
  auto cls = CClass::getClassDirect(name, "battle_skill.swf");
  auto clip = std::dynamic_pointer_cast<fl::MovieClip>(cls ? cls->create() : nullptr);
  auto above = VFlashRootNode::o() ? VFlashRootNode::o()->aboveLayer() : nullptr;
  // onCritClipEnd is the only way from here to the finisher, so a missing clip or layer has to
  // call it as well.
  if (!clip || !above) {
    CToolLog::o()->error("battle movie: no critical-hit clip " + name + "; the movie goes on without it");
    onCritClipEnd();
    return;
  }
  _skillMC = clip;
  clip->setX(0);
  clip->setY(_hasCrit == 1 ? -114.15 : 170);
  rt::Value sound = BattleManager::getSkillSoundName("40");
  if (sound.isString() && !sound.asString().empty()) movie_art::sound(sound.asString());
  // The clip hangs in a layer outside this scene, so disposing the scene's children doesn't reach
  // it; onCritClipEnd and dispose each take it out.
  above->addChild(clip);
  auto weak = weakSelf();
  clip->play();
  CToolMovieClip::o()->playToEnd(clip, [weak] {
    if (auto self = weak.lock(); self && !self->_disposed) self->onCritClipEnd();
  });
}

// Once the clip is gone, the strength number of the side that struck runs up, and only its
// callback starts the finisher.
void BattleMovieRootView::onCritClipEnd() {
  if (_skillMC) {
    if (auto* parent = _skillMC->parent()) parent->removeChild(_skillMC);
    _skillMC = nullptr;
  }
  auto weak = weakSelf();
  auto done = [weak] {
    auto self = weak.lock();
    if (!self || self->_disposed) return;
    // Read by dispose: while this is unset, closing a movie that has a critical hit sends
    // KEvent_Replay_Crit.
    self->_critPlayEnd = true;
    self->changeToBlast();
  };
  if (_effectLayer)
    _effectLayer->showStrengthAnimation(_hasCrit == 1, 0, done);
  else
    done();
}

void BattleMovieRootView::changeToArc() {
  // The three times count from here: shots at 0.2 s, hits at 0.5 s, march at 1.2 s. Archers on one
  // side bring hits on the whole opposite army, so each call gets the other side's list.
  _movieState = State_Arc;
  bool leftShoots = false, rightShoots = false;
  for (auto& s : _leftSoldiers) leftShoots = leftShoots || !s->look().arc.empty();
  for (auto& s : _rightSoldiers) rightShoots = rightShoots || !s->look().arc.empty();
  later(0.2, [this] {
    movie_art::sound("sb_arc");
    for (auto* army : {&_leftSoldiers, &_rightSoldiers})
      for (auto& s : *army)
        if (!s->look().arc.empty() && !s->isDead()) s->changeToArc();
  });
  if (leftShoots) later(0.5, [this] { _arcHitSoldiers(_rightSoldiers); });
  if (rightShoots) later(0.5, [this] { _arcHitSoldiers(_leftSoldiers); });
  later(1.2, [this] { changeToMarch(); });
}

void BattleMovieRootView::changeToMarch() {
  // From now on update runs collisionDetect each frame, until it calls changeToCastle or
  // changeToEnd.
  _movieState = State_March;
  // A fallen soldier stays down (it would otherwise run on unseen).
  for (auto* army : {&_leftSoldiers, &_rightSoldiers})
    for (auto& s : *army)
      if (!s->isDead()) s->changeToRun();
}

void BattleMovieRootView::changeToCastle() {
  // Comes when either side has run out of soldiers. If the winner still has some,
  // castleCollisionDetect takes over from the next frame.
  _movieState = State_Castle;
  for (auto* army : {&_leftSoldiers, &_rightSoldiers})
    for (auto& s : *army) s->aimY = 389;
  // Nobody of the winner left to strike: the loser's castle falls at once.
  bool striker = false;
  for (auto& s : _leftWin ? _leftSoldiers : _rightSoldiers) striker = striker || s->bloodValue() > 0;
  if (striker) return;
  auto tower = loserTower();
  if (!tower) return;
  CToolLog::o()->info("battle movie: no soldier of the winner left; the castle breaks at once");
  // The test has to stand before breakLoserCastle, after which the castle would already count as
  // broken and no end would be scheduled.
  if (!tower->isBroken()) later(1, [this] { changeToEnd(); });
  breakLoserCastle();
}

void BattleMovieRootView::changeToEnd() {
  // More than one timer or test can lead here; only the first call plays the end.
  if (_movieState == State_End) return;
  _movieState = State_End;
  int stamina = 2;
  if (!_movieParams.isNullish()) {
    // The second argument picks the winner's card: the left one when _leftWin is set. "power" is
    // read when "power_actual" is 0 or missing, and without movie parameters the value stays 2.
    auto card = chosenCard(_movieParams["round"].as<Round>(), _leftWin);
    stamina = cardInt(card, "power_actual");
    if (stamina == 0) stamina = cardInt(card, "power");
  }
  if (_effectLayer)
    _effectLayer->showEffectUpdate(BattleEffectLayer::Effect_WinOrLose,
                                   rt::Value::object({{"Stamina", stamina}, {"LeftOrRightWin", _leftWin}}));
}

// ---------------------------------------------------------------- skip hint and tap

void BattleMovieRootView::_addSkipAnim() {
  // The hint starts invisible and blink fades it in. The touch listener sits on the whole scene,
  // not on the hint.
  auto image = std::make_shared<gpu::Image>(movie_art::texture("B_skip"));
  if (image->texture()) image->readjustSize();
  image->setX(413);
  image->setY(450);
  image->setAlpha(0);
  addChild(image);
  _skipHint = image;
  blink();
  addEventListener(gpu::TouchEvent::TOUCH, _onTouch);
}

// One round takes 3 s: 2/3 fading in, 1 at full, 2/3 fading out and 2/3 hidden before the next
// call. The callbacks hold the scene weakly, and a disposed scene ends the chain at the first
// test.
void BattleMovieRootView::blink() {
  auto* engine = gpu::Starling::current();
  if (!engine || !_skipHint || _disposed) return;
  auto in = std::make_shared<gpu::Tween>(_skipHint, 2.0 / 3);
  in->fadeTo(1);
  auto out = std::make_shared<gpu::Tween>(_skipHint, 2.0 / 3);
  out->setDelay(1);
  out->fadeTo(0);
  auto weak = weakSelf();
  out->onComplete = [weak] {
    auto* e = gpu::Starling::current();
    if (!e) return;
    e->juggler().delayCall(
        [weak] {
          if (auto self = weak.lock()) self->blink();
        },
        2.0 / 3);
  };
  in->nextTween = out;
  engine->juggler().add(in);
}

void BattleMovieRootView::onClickSelf(gpu::Event& e) {
  auto* touchEvent = dynamic_cast<gpu::TouchEvent*>(&e);
  // Without a stage there is no touch to look up. Only the end of a touch counts, so pressing or
  // moving doesn't close the movie.
  const gpu::Touch* touch = touchEvent && stage() ? touchEvent->getTouch(stage()) : nullptr;
  if (touch && touch->phase == gpu::Touch::ENDED) CEngine::exitModule("CModuleBattleMovie");
}

// ---------------------------------------------------------------- dispose

void BattleMovieRootView::dispose() {
  if (_disposed) return;
  // Set before anything else, so that a second call during the clean-up returns at once and
  // pending timers do nothing.
  _disposed = true;
  removeEventListener(gpu::Event::ENTER_FRAME, _onFrame);
  removeEventListener(gpu::TouchEvent::TOUCH, _onTouch);
  BattleSprite::dispose();
  if (_skillMC) {
    if (auto* parent = _skillMC->parent()) parent->removeChild(_skillMC);
    _skillMC = nullptr;
  }
  // A newer movie may already have taken the place of the current one, and its entry must stay.
  if (o().get() == this) o(nullptr);
  if (!_plays) return;
  // Sent only when the movie closes before the critical hit has been played to its end, for
  // instance by a tap.
  if (_hasCrit != 0 && !_critPlayEnd) CEventBus::sharedBus()->dispatchEventWith(CEventConsts::KEvent_Replay_Crit);
  CEngine::destroyModule("CModuleBattleMovie");
}
