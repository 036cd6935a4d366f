/*
 * Plays one card's elemental hit on another as a chain of callbacks, in which a tween, clip or
 * delayed call starts the next step when it ends. showEffect runs _start, whose tweens lead to the
 * element's own _showEffect; that ends in bombCard or, for the dark element, in _pullCard, and
 * both lead on to complete and then _complete. The sound is scheduled beside this chain and no
 * step waits for it. A branch must reach its follow-up even when a clip or image is missing, or
 * the caller's callback would not run and the library would keep the changed frame rate.
 */
#include "anim/SHitEffect.h"

#include <cmath>
#include <numbers>

#include "anim/EffectArt.h"
#include "anim/SBombCard.h"
#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "artlib/SwfImage.h"
#include "artlib/SwfMovieClip.h"
#include "assets/CClass.h"
#include "fl/MovieClip.h"
#include "gpu/DisplayObject.h"
#include "gpu/Starling.h"
#include "gpu/Tween.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLog.h"
#include "ui/CToolMovieClip.h"
#include "views/BattleCardView.h"
#include "views/BattleStarlingView.h"
#include "views/BattleView.h"
#include "views/SBattleCardView.h"

namespace {

constexpr const char* kHitSkillLibrary = "battle_skill.swf";

void hitWarn(const std::string& text) { CToolLog::o()->warn("SHitEffect: " + text); }

// Without a current engine the tween is dropped and its onComplete does not run, so showEffect
// checks for an engine before it starts the chain.
void hitTween(const std::shared_ptr<gpu::Tween>& tween) {
  if (auto* engine = gpu::Starling::current()) engine->juggler().add(tween);
}

void hitDelay(std::function<void()> call, double seconds) {
  if (auto* engine = gpu::Starling::current()) engine->juggler().delayCall(std::move(call), seconds);
}

// Passing true disposes of the clip as well as detaching it, so a dropped clip must not be shown
// again.
void dropClip(const std::shared_ptr<gpu::DisplayObject>& clip) {
  if (clip) clip->removeFromParent(true);
}

}  // namespace

// Only gathers what the hit needs. The chain cannot start here, because shared_from_this works
// only once a shared_ptr owns the effect.
SHitEffectBase::SHitEffectBase(const std::shared_ptr<BattleView>& battleView,
                               const std::shared_ptr<BattleCardView>& fromCardView,
                               const std::shared_ptr<BattleCardView>& targetCardView, std::function<void()> onComplete)
    : _battleView(battleView), _fromCardView(fromCardView), _targetCardView(targetCardView),
      _onComplete(std::move(onComplete)) {
  _starlingSwf = StarlingSwfManager::o()->getSwf(_swfName);
  if (_starlingSwf) {
    // The former rate has to be read before 30 is set, since _complete puts it back from _oldFps.
    _oldFps = _starlingSwf->fps();
    _starlingSwf->setFps(30);
  }
  if (battleView) _battleStarlingView = battleView->battleStarlingView();
}

// The call through the member pointer is virtual, so later(&SHitEffectBase::_showEffect) reaches
// the element's override. The captured self keeps the effect alive while a tween or clip holds the
// callback.
std::function<void()> SHitEffectBase::later(void (SHitEffectBase::*f)()) {
  auto self = shared_from_this();
  return [self, f] { ((*self).*f)(); };
}

// The delay counts from showEffect, not from the start of the attack 11/30 s later. Water passes
// -11/30 + 25/30 = 14/30 s, while wind passes -11/30 + 7/30 = -4/30 s. The name is copied into a
// string so that the delayed call does not depend on the caller's pointer.
void SHitEffectBase::sound(const char* name, double delay) {
  std::string n = name;
  hitDelay([n] { CSoundManager::getInstance()->playSoundByName(n, 1, 1, 0); }, delay);
}

double SHitEffectBase::fromX() const {
  return _fromCardView->sBattleCardView()->x() + _fromCardView->cardContainer()->x();
}
double SHitEffectBase::fromY() const {
  return _fromCardView->sBattleCardView()->y() + _fromCardView->cardContainer()->y();
}
double SHitEffectBase::targetX() const { return _targetCardView->sBattleCardView()->x(); }
double SHitEffectBase::targetY() const { return _targetCardView->sBattleCardView()->y(); }

// The caller must remove the returned clip itself, with dropClip, once its flight is over. On null
// the caller has to go straight on to the step that would follow the flight.
std::shared_ptr<SwfMovieClip> SHitEffectBase::overlayClip(const std::string& name, double x, double y, double scale) {
  auto overlay = _battleStarlingView.lock();
  if (!_starlingSwf || !effectart::holdsClip(*_starlingSwf, name) || !overlay) {
    hitWarn("no " + name + " in " + _swfName + ": its flight is skipped");
    return nullptr;
  }
  auto clip = _starlingSwf->createMovieClip(name);
  clip->setX(x);
  clip->setY(y);
  clip->setScaleX(scale);
  clip->setScaleY(scale);
  overlay->addChild(clip);
  return clip;
}

void SHitEffectBase::showEffect() {
  if (!_fromCardView || !_targetCardView || !gpu::Starling::current()) {
    hitWarn("no attacking card, beaten card or GPU engine: the hit ends");
    // Calls _complete and not complete, because complete reads the attacking card and needs
    // running tweens, and either may be missing here. _complete checks both cards for null.
    _complete();
    return;
  }
  _start();
  _playSound();
}

// Chains two tweens: the lift takes 15/60 s and the glow 7/60 s, so the element's _showEffect
// begins 22/60 = 11/30 s after showEffect.
void SHitEffectBase::_start() {
  _fromCardView->hideAllContEffect();
  _targetCardView->hideAllContEffect();
  auto twin = _fromCardView->sBattleCardView();
  auto lift = std::make_shared<gpu::Tween>(twin, 0.25, gpu::Transitions::LINEAR);
  // The target is relative to the twin's present place: a local card at y 400 rises to 370.
  // complete later adds the 30 back to whatever y the twin has then.
  lift->animate("y", twin->y() + (_fromCardView->isMyCard() ? -30 : 30));
  lift->scaleTo(1.1);
  auto glowBg = _fromCardView->cardSelectedBg();
  if (glowBg) {
    // Made visible at alpha 0 first, so that the glow can fade in from nothing.
    glowBg->setVisible(true);
    glowBg->setAlpha(0);
  }
  // A card without a selection background gets an empty sprite as the tween's target. The tween
  // then still takes its 7/60 s and still calls _showEffect, so the chain does not stop.
  std::shared_ptr<rt::Object> glowTarget = glowBg;
  auto glow = std::make_shared<gpu::Tween>(glowTarget ? glowTarget : std::make_shared<gpu::Sprite>(), 7.0 / 60,
                                           gpu::Transitions::LINEAR);
  glow->animate("alpha", 1);
  glow->onComplete = later(&SHitEffectBase::_showEffect);
  lift->nextTween = glow;
  hitTween(lift);
}

// The callback holds the effect until the shatter ends. Each call starts a shatter of its own, so
// an element must reach this once per hit.
void SHitEffectBase::bombCard() {
  auto self = shared_from_this();
  SBombCard().bomb(_targetCardView, [self] { self->complete(); });
}

// Undoes _start in reverse order: the glow fades first, then the twin is lowered and _complete
// runs. _completed makes a second call do nothing; otherwise the twin would be moved by 30 again
// and the ending played twice.
void SHitEffectBase::complete() {
  if (_completed) return;
  _completed = true;
  auto glowBg = _fromCardView->cardSelectedBg();
  std::shared_ptr<rt::Object> glowTarget = glowBg;
  auto fade = std::make_shared<gpu::Tween>(glowTarget ? glowTarget : std::make_shared<gpu::Sprite>(), 7.0 / 60,
                                           gpu::Transitions::LINEAR);
  fade->animate("alpha", 0);
  fade->onComplete = [glowBg] {
    if (glowBg) glowBg->setVisible(false);
  };
  auto twin = _fromCardView->sBattleCardView();
  auto lower = std::make_shared<gpu::Tween>(twin, 0.25, gpu::Transitions::LINEAR);
  // Computed from the y at this moment, so a twin lifted from 400 to 370 returns to 400 as long as
  // the attack has left its y alone.
  lower->animate("y", twin->y() + (_fromCardView->isMyCard() ? 30 : -30));
  lower->scaleTo(1);
  lower->onComplete = later(&SHitEffectBase::_complete);
  fade->nextTween = lower;
  hitTween(fade);
}

// The last step of the hit, also reached directly from showEffect when the hit cannot play; hence
// the null checks on both cards.
void SHitEffectBase::_complete() {
  if (_fromCardView) _fromCardView->showAllContEffect();
  if (_targetCardView) _targetCardView->showAllContEffect();
  if (_starlingSwf) {
    try {
      _starlingSwf->setFps(static_cast<int>(_oldFps));
    } catch (...) {
      hitWarn("the library " + _swfName + " went during the hit: its rate stays");
    }
  }
  // The callback is moved out and the member cleared before the call, so it runs at most once and
  // the effect no longer holds what it captured, even if the callback comes back to this object.
  auto done = std::move(_onComplete);
  _onComplete = nullptr;
  if (done) done();
}

// Plays a clip over a card and returns it at once, so the caller can still scale or move it while
// it runs. On failure the callback has already run by the time null is returned, so the caller
// must not call the follow-up again.
std::shared_ptr<fl::MovieClip> SHitEffectBase::_showFlashEffect(const std::shared_ptr<BattleCardView>& cardView,
                                                                const std::string& className,
                                                                std::function<void()> callback, double x, double y,
                                                                bool isFromCard) {
  auto cls = CClass::getClassDirect(className, kHitSkillLibrary);
  auto clip = std::dynamic_pointer_cast<fl::MovieClip>(cls ? cls->create() : nullptr);
  if (!clip || !cardView) {
    hitWarn("no clip " + className + " in " + kHitSkillLibrary);
    if (callback) callback();
    return nullptr;
  }
  clip->setX(cardView->cardContainer()->x() + x);
  double cy = cardView->cardContainer()->y() + y;
  // For example, with the container at y 10 and an offset of 0, a clip on the local player's
  // attacking card lands at -20 and one on the opponent's at 50.
  if (isFromCard) cy += cardView->isMyCard() ? FromDeltaY_Mine : FromDeltaY_Oppo;
  clip->setY(cy);
  cardView->addChild(clip);
  // Held weakly so that the end callback does not itself keep the clip alive. The follow-up runs
  // even if the clip has gone by then.
  std::weak_ptr<fl::MovieClip> weak = clip;
  CToolMovieClip::o()->playToEndByFrameStep(clip, _speed, [weak, callback] {
    // The parent is looked up at the end and not assumed to be cardView, because _showEndAnim
    // moves its clip to the table.
    if (auto c = weak.lock())
      if (auto* parent = c->parent()) parent->removeChild(c);
    if (callback) callback();
  });
  return clip;
}

// ---------------------------------------------------------------- water

void SHitEffectShui::_playSound() { sound("hitcard_shui", _soundOffset + 25.0 / 30); }

void SHitEffectShui::_showEffect() {
  auto self = std::static_pointer_cast<SHitEffectShui>(shared_from_this());
  _showFlashEffect(_fromCardView, "battle.skill_hitcard_shui_1", [self] { self->_throwShui(); }, 0, 0, true);
}

// Gives the direction of flight plus half a turn. Flying left along a level line gives 0, flying
// right gives pi, and flying straight up from (100, 500) to (100, 100) gives atan(-infinity) + pi
// = pi / 2.
double SHitEffectShui::throwAngle(double fx, double fy, double tx, double ty) {
  double a = std::atan((ty - fy) / (tx - fx));
  // Equal points divide 0 by 0; the slope then counts as level and the result is pi.
  if (std::isnan(a)) a = 0;
  if (tx >= fx) a += std::numbers::pi;
  return a;
}

// Without the image or the overlay the end animation starts at once, so the hit still finishes.
void SHitEffectShui::_throwShui() {
  auto overlay = _battleStarlingView.lock();
  if (!_starlingSwf || !effectart::holdsImage(*_starlingSwf, "img_hitcard_shui") || !overlay) {
    hitWarn("no img_hitcard_shui in " + _swfName + ": its flight is skipped");
    _showEndAnim();
    return;
  }
  auto image = _starlingSwf->createImage("img_hitcard_shui");
  // The bounds are taken in the image's own space, before it is turned, to put the pivot at its
  // centre. It then turns and shrinks about that centre, and x and y place the centre on the two
  // cards.
  auto bounds = image->getBounds(image.get());
  image->setPivotX(bounds.width * 0.5);
  image->setPivotY(bounds.height * 0.5);
  double fx = fromX(), fy = fromY(), tx = targetX(), ty = targetY();
  image->setX(fx);
  image->setY(fy);
  image->setRotation(throwAngle(fx, fy, tx, ty));
  overlay->addChild(image);
  auto fly = std::make_shared<gpu::Tween>(image, 0.3, gpu::Transitions::LINEAR);
  fly->scaleTo(0.836);
  fly->moveTo(tx, ty);
  auto self = std::static_pointer_cast<SHitEffectShui>(shared_from_this());
  fly->onComplete = [self, image] {
    image->removeFromParent(true);
    self->_showEndAnim();
  };
  hitTween(fly);
}

// The clip gets no callback: bombCard starts right away and the card shatters while the splash is
// still playing.
void SHitEffectShui::_showEndAnim() {
  auto clip = _showFlashEffect(_targetCardView, "battle.skill_hitcard_shui_2", nullptr, -50.65, -71.1);
  auto table = _battleView.lock();
  if (clip) {
    clip->setScaleX(2.0513);
    clip->setScaleY(2.0513);
    // The clip was placed relative to the card view, so the card's own position is added before
    // the clip moves to the table, where it keeps the same spot.
    clip->setX(clip->x() + _targetCardView->x());
    clip->setY(clip->y() + _targetCardView->y());
    if (table) table->addChild(clip);
  }
  bombCard();
}

// ---------------------------------------------------------------- fire

void SHitEffectHuo::_playSound() { sound("hitcard_huo", 1.0 / 3); }

// There is no flight: a single clip plays on the beaten card and its end starts the shatter.
void SHitEffectHuo::_showEffect() {
  _showFlashEffect(_targetCardView, "battle.skill_hitcard_huo", later(&SHitEffectBase::bombCard), 223.5, 147.45);
}

// ---------------------------------------------------------------- thunder

void SHitEffectLei::_playSound() { sound("hitcard_lei", _soundOffset + 13.0 / 30); }

// A growing bolt flies for 17/30 s, then strike plays the hit on the beaten card, whose end starts
// the shatter. strike is a separate lambda because it also runs at once when the bolt cannot be
// made.
void SHitEffectLei::_showEffect() {
  auto self = std::static_pointer_cast<SHitEffectLei>(shared_from_this());
  auto strike = [self] {
    auto clip = self->_showFlashEffect(self->_targetCardView, "battle.skill_hitcard_lei",
                                       self->later(&SHitEffectBase::bombCard));
    if (clip) {
      clip->setScaleX(1.424652);
      clip->setScaleY(1.424652);
    }
  };
  auto leiMC = overlayClip("mc_hitcard_lei", fromX(), fromY(), 0.641);
  if (!leiMC) {
    strike();
    return;
  }
  auto fly = std::make_shared<gpu::Tween>(leiMC, 17.0 / 30, gpu::Transitions::LINEAR);
  fly->scaleTo(1);
  fly->moveTo(targetX(), targetY());
  fly->onComplete = [leiMC, strike] {
    dropClip(leiMC);
    strike();
  };
  hitTween(fly);
}

// ---------------------------------------------------------------- wind

void SHitEffectFeng::_playSound() { sound("hitcard_feng", _soundOffset + 7.0 / 30); }

// Sends three gusts one after another and plays a single hit on the beaten card. The hit runs on
// its own timer and does not wait for the flights, so it comes even if no gust could be made.
void SHitEffectFeng::_showEffect() {
  double sx = _fromCardView->x() + _fromCardView->cardContainer()->x() + 86.55;
  double sy = _fromCardView->y() + _fromCardView->cardContainer()->y() + 79.55;
  // Each flight takes 10/30 s, so the gusts arrive at 10/30, 12/30 and 14/30 s. The hit starts at
  // 11/30 s, when the first has landed and the other two are still flying.
  struct Flight {
    double dx, dy, delay;
  } flights[] = {{49.45, 25.85, 0}, {1.95, 82.85, 2.0 / 30}, {99.45, 66.95, 4.0 / 30}};
  std::vector<std::shared_ptr<SwfMovieClip>> clips;
  for (int i = 0; i < 3; ++i) {
    auto clip = overlayClip("mc_hitcard_feng", sx, sy, 0.582);
    if (!clip) break;
    clips.push_back(clip);
    // The later gusts stay hidden until their delay is over, or they would be seen waiting at the
    // attacker.
    if (i > 0) clip->setVisible(false);
    auto fly = std::make_shared<gpu::Tween>(clip, 1.0 / 3, gpu::Transitions::LINEAR);
    fly->scaleTo(0.836);
    fly->moveTo(_targetCardView->x() + flights[i].dx, _targetCardView->y() + flights[i].dy);
    fly->setDelay(flights[i].delay);
    std::weak_ptr<SwfMovieClip> weak = clip;
    fly->onStart = [weak] {
      if (auto c = weak.lock()) c->setVisible(true);
    };
    hitTween(fly);
  }
  auto self = std::static_pointer_cast<SHitEffectFeng>(shared_from_this());
  hitDelay(
      [self, clips] {
        self->_showFlashEffect(self->_targetCardView, "battle.skill_hitcard_feng", [self, clips] {
          // The gusts stay where they landed until the hit clip ends, then all go together just
          // before the shatter.
          for (const auto& c : clips) dropClip(c);
          self->bombCard();
        });
      },
      11.0 / 30);
}

// ---------------------------------------------------------------- earth

void SHitEffectTu::_playSound() { sound("hitcard_tu", _soundOffset + 8.0 / 30); }

// Plays three copies of one clip at different places and scales, all at the same time. Only the
// first piece carries the follow-up, because three callbacks would start three shatters.
void SHitEffectTu::_showEffect() {
  struct Piece {
    double x, y, sx, sy;
    bool ends;
  } pieces[] = {{16.5, -310.75, 1, 1.767242, true},
                {-20, -128.55, 0.642365, 1.135193, false},
                {93, -194, 0.770844, 1.362244, false}};
  for (const auto& p : pieces) {
    auto clip = _showFlashEffect(_targetCardView, "battle.skill_hitcard_tu",
                                 p.ends ? later(&SHitEffectBase::bombCard) : nullptr, p.x, p.y);
    // If the first piece is missing, _showFlashEffect has already called bombCard, so skipping it
    // here loses nothing.
    if (!clip) continue;
    clip->setScaleX(p.sx);
    clip->setScaleY(p.sy);
  }
}

// ---------------------------------------------------------------- light

void SHitEffectGuang::_playSound() { sound("hitcard_guang", _soundOffset + 0.2); }

// The attacker's clip has no follow-up; the hit on the beaten card starts 7/30 s later by timer,
// whether or not the first clip has ended.
void SHitEffectGuang::_showEffect() {
  _showFlashEffect(_fromCardView, "battle.skill_hitcard_guang_1", nullptr, -139.6, -150.1, true);
  auto self = std::static_pointer_cast<SHitEffectGuang>(shared_from_this());
  hitDelay(
      [self] {
        auto clip = self->_showFlashEffect(self->_targetCardView, "battle.skill_hitcard_guang_2",
                                           self->later(&SHitEffectBase::bombCard), -71.8, -82.25);
        if (clip) clip->setScaleX(1.321747);
      },
      7.0 / 30);
}

// ---------------------------------------------------------------- dark

void SHitEffectAn::_playSound() { sound("hitcard_an", _soundOffset + 0.8); }

void SHitEffectAn::_showEffect() {
  auto self = std::static_pointer_cast<SHitEffectAn>(shared_from_this());
  auto clip = _showFlashEffect(_fromCardView, "battle.skill_hitcard_an", [self] { self->_throwBall(); }, 0, 0, true);
  if (clip) {
    clip->setScaleX(1.278687);
    clip->setScaleY(1.278687);
  }
}

// The ball is kept in _anMC and not dropped on arrival, because _pullCard spins it away together
// with the card.
void SHitEffectAn::_throwBall() {
  _anMC = overlayClip("mc_hitcard_an", fromX(), fromY(), 0.095);
  if (!_anMC) {
    _pullCard();
    return;
  }
  auto fly = std::make_shared<gpu::Tween>(_anMC, 17.0 / 30, gpu::Transitions::LINEAR);
  fly->scaleTo(1);
  fly->moveTo(targetX(), targetY());
  auto self = std::static_pointer_cast<SHitEffectAn>(shared_from_this());
  fly->onComplete = [self] { self->_pullCard(); };
  hitTween(fly);
}

// Spins the card's twin and then the ball down to nothing, and ends the hit through complete
// without a shatter. The twin runs from 7/30 to 36/30 s and the ball from 19/30 to 52/30 s, so the
// twin has finished before end resets it.
void SHitEffectAn::_pullCard() {
  auto twin = _targetCardView->sBattleCardView();
  auto spin = [](const std::shared_ptr<rt::Object>& target, double time, double delay) {
    auto t = std::make_shared<gpu::Tween>(target, time, gpu::Transitions::EASE_IN);
    t->animate("rotation", std::numbers::pi);
    t->fadeTo(0);
    t->scaleTo(0);
    t->setDelay(delay);
    return t;
  };
  hitTween(spin(twin, 29.0 / 30, 7.0 / 30));
  auto self = std::static_pointer_cast<SHitEffectAn>(shared_from_this());
  auto end = [self, twin] {
    dropClip(self->_anMC);
    self->_anMC = nullptr;
    // The spin left the twin turned, transparent and at scale 0. These are put back so that it can
    // be shown again, while the card view itself is hidden.
    twin->setRotation(0);
    twin->setAlpha(1);
    twin->setScaleY(1);
    twin->setScaleX(1);
    self->_targetCardView->setVisible(false);
    self->complete();
  };
  if (!_anMC) {
    // Without a ball the same ending comes after the same 52/30 s, which leaves the twin's spin
    // time to finish.
    hitDelay(end, 19.0 / 30 + 1.1);
    return;
  }
  auto ball = spin(_anMC, 1.1, 19.0 / 30);
  ball->onComplete = end;
  hitTween(ball);
}

// Only builds the effect; the caller has to call showEffect. The result must stay in a shared_ptr,
// since the chain relies on shared_from_this.
std::shared_ptr<SHitEffectBase> makeHitEffect(int elementalid, const std::shared_ptr<BattleView>& battleView,
                                              const std::shared_ptr<BattleCardView>& from,
                                              const std::shared_ptr<BattleCardView>& target,
                                              std::function<void()> onComplete) {
  auto cb = std::move(onComplete);
  switch (elementalid) {
    case 2: return std::make_shared<SHitEffectHuo>(battleView, from, target, std::move(cb));
    case 3: return std::make_shared<SHitEffectLei>(battleView, from, target, std::move(cb));
    case 4: return std::make_shared<SHitEffectFeng>(battleView, from, target, std::move(cb));
    case 5: return std::make_shared<SHitEffectTu>(battleView, from, target, std::move(cb));
    case 6: return std::make_shared<SHitEffectGuang>(battleView, from, target, std::move(cb));
    case 7: return std::make_shared<SHitEffectAn>(battleView, from, target, std::move(cb));
    default: return std::make_shared<SHitEffectShui>(battleView, from, target, std::move(cb));
  }
}
