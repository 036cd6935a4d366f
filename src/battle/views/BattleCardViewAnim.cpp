// The round animations of a table card view: skill clips, number scrolls with their change numbers,
// experience, continuous-effect icons, the elemental highlight and the strength tip with its march.
#include <algorithm>
#include <cmath>

#include "artlib/SwfImage.h"
#include "artlib/SwfMovieClip.h"
#include "artlib/SwfSprite.h"
#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "data/Card.h"
#include "fl/MovieClip.h"
#include "gpu/TextField.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLog.h"
#include "model/BattleConsts.h"
#include "model/CDataModuleDuel.h"
#include "model/Duel.h"
#include "model/Player.h"
#include "model/Round.h"
#include "model/SkillConsts.h"
#include "rt/DynamicObject.h"
#include "rt/Loop.h"
#include "rt/System.h"
#include "tw/TweenLite.h"
#include "ui/CToolMovieClip.h"
#include "views/BattleCardView.h"
#include "views/PlayerPanel.h"
#include "views/SBattleCardView.h"
#include "views/SSmallCardView.h"
#include "views/SpriteController.h"
#include "views/TableArt.h"

namespace {

constexpr const char* kSkillLibrary = "battle_skill.swf";
// How much lower than the own cards' the opponent's strength expression is drawn (see _showStrengthTip).
constexpr double kOpponentExpressionDrop = 28;

// Durations are divided by this value: at speed 2 the 300 ms pause of addContEffect lasts 150 ms.
double speed() { return BattleParams::battleSpeed(); }

// Returns null, after a warning, when the class is missing or its instance is not a movie clip, so
// callers must be able to finish without a picture.
std::shared_ptr<fl::MovieClip> skillClip(const std::string& symbol) {
  auto cls = CClass::getClassDirect(symbol, kSkillLibrary);
  auto clip = std::dynamic_pointer_cast<fl::MovieClip>(cls ? cls->create() : nullptr);
  if (!clip) CToolLog::o()->warn("card view: no clip " + symbol + " in " + kSkillLibrary);
  return clip;
}

int parsedInt(const rt::Value& v) {
  auto n = tableart::wholeNumber(v);
  return n ? static_cast<int>(*n) : 0;
}

int parsedText(const std::shared_ptr<gpu::TextField>& field) {
  return field ? parsedInt(rt::Value(field->text())) : 0;
}

uint32_t colourAgainst(int shown, int base) {
  if (shown < base) return BattleCardView::DebuffTextColor;
  if (shown > base) return BattleCardView::BuffTextColor;
  return BattleCardView::NormalTextColor;
}

// Halves go up, also below zero: 2.5 becomes 3 and -2.5 becomes -2.
int rounded(double v) { return static_cast<int>(std::floor(v + 0.5)); }

void playOnce(const std::string& sound) {
  if (!sound.empty()) CSoundManager::getInstance()->playSoundByName(sound, 1, 1, 0);
}

std::shared_ptr<SwfSprite> childSprite(const std::shared_ptr<SwfSprite>& parent, const char* name) {
  return parent ? parent->getSprite(name) : nullptr;
}

std::shared_ptr<gpu::TextField> childText(const std::shared_ptr<SwfSprite>& parent, const char* name) {
  return parent ? parent->getTextField(name) : nullptr;
}

}  // namespace

// Callbacks capture this weak pointer and lock it when they run, so a pending timer, clip or tween
// does not keep the view alive.
std::weak_ptr<BattleCardView> BattleCardView::weakSelf() {
  return std::static_pointer_cast<BattleCardView>(shared_from_this());
}

std::shared_ptr<Card> BattleCardView::cardRecord() const { return _cardContent ? _cardContent->cardinfo() : nullptr; }

// Tells listeners that the current step is over. The skill, value, experience and
// continuous-effect steps end here; the elemental highlight and the strength tip report through
// their callback instead.
void BattleCardView::endStep() {
  rt::Event e(BattleEvent::One_Anim_End);
  dispatchEvent(e);
}

// Used when the clip of a step is missing: the event comes with a frame event, after the calling
// method has returned, not from inside it.
void BattleCardView::endStepNextFrame() {
  auto weak = weakSelf();
  addOnceListener(rt::Event::ENTER_FRAME, rt::EventListener([weak](rt::Event&) {
                    if (auto self = weak.lock(); self && !self->_animDisposed) self->endStep();
                  }));
}

// Runs f once after ms unless the view has been disposed or destroyed by then. The id sits in a
// shared cell because the closure is built before setTimeout returns it.
void BattleCardView::later(double ms, std::function<void(BattleCardView&)> f) {
  auto weak = weakSelf();
  auto id = std::make_shared<uint32_t>(0);
  *id = rt::setTimeout(
      [weak, id, f = std::move(f)] {
        auto self = weak.lock();
        if (!self || self->_animDisposed) return;
        std::erase(self->_timers, *id);
        f(*self);
      },
      ms);
  _timers.push_back(*id);
}

// ---------------------------------------------------------------- skill clip

void BattleCardView::showSkillEffect(int type) {
  _showUnselectedCard();
  _removeSkillEffect();
  auto clip = skillClip("battle.skill_" + std::to_string(type));
  if (!clip) {
    // The step must end even without a picture, or a listener for One_Anim_End would wait on.
    endStepNextFrame();
    return;
  }
  _skillMC = clip;
  // The clip becomes a child of the view, not of _cardContainer, so it has to copy the container's
  // position to lie over the card.
  if (_cardContainer) {
    clip->setX(_cardContainer->x());
    clip->setY(_cardContainer->y());
  }
  addChild(clip);
  auto weak = weakSelf();
  std::weak_ptr<fl::MovieClip> weakClip = clip;
  CToolMovieClip::o()->playToEndByFrameStep(clip, speed(), [weak, weakClip] {
    auto self = weak.lock();
    // The comparison with weakClip makes sure that the end of a replaced clip neither removes the
    // newer clip nor ends its step.
    if (!self || self->_animDisposed || !self->_skillMC || self->_skillMC != weakClip.lock()) return;
    self->_removeSkillEffect();
    self->endStep();
  });
  clip->play();
  rt::Value sound = BattleManager::getSkillSoundName(std::to_string(type));
  if (sound.isString()) playOnce(sound.asString());
}

void BattleCardView::_removeSkillEffect() {
  if (!_skillMC || !_skillMC->parent()) return;
  _skillMC->stop();
  _skillMC->parent()->removeChild(_skillMC);
  _skillMC = nullptr;
}

// ---------------------------------------------------------------- value changes

void BattleCardView::showLeadershipAnimation(const rt::Value& result, int direction) {
  showValueAnimation(result, direction, "Leadership");
}
void BattleCardView::showPowerAnimation(const rt::Value& result, int direction) {
  showValueAnimation(result, direction, "Power");
}
void BattleCardView::showStrengthAnimation(const rt::Value& result, int direction) {
  showValueAnimation(result, direction, "Strength");
}

// Scrolls a number from what is shown now to result while the change number plays, and ends the
// step when the scroll is done. kind selects the label, the frame handler and the record fields;
// whatever is neither "Leadership" nor "Power" takes the strength branch.
void BattleCardView::showValueAnimation(const rt::Value& result, int direction, const std::string& kind) {
  _showUnselectedCard();
  auto card = cardRecord();
  bool face = kind != "Strength";
  // Leadership and power are drawn on the flattened card face, so it is unflattened for the scroll
  // and flattened again in the end handler; strength has its own label.
  if (face && _cardContent) _cardContent->unflatten();
  int from = 0;
  if (kind == "Leadership")
    from = _cardContent ? parsedText(_cardContent->leadershipText()) : 0;
  else if (kind == "Power")
    from = _cardContent ? parsedText(_cardContent->powerText()) : 0;
  else if (_strengthLabel)
    from = parsedText(_strengthLabel);
  else
    from = card ? parsedInt(card->get("strength")) : 0;  // no strength tip in this fight
  int to = parsedInt(result);
  auto weak = weakSelf();
  _scrollNumberEffect(
      from, to,
      [weak, kind](double v) {
        auto self = weak.lock();
        if (!self) return;
        if (kind == "Leadership")
          self->_onLeadershipScrollFrame(v);
        else if (kind == "Power")
          self->_onPowerScrollFrame(v);
        else
          self->_onStrengthScrollFrame(v);
      },
      [weak, face] {
        auto self = weak.lock();
        if (!self || self->_animDisposed) return;
        self->later(500, [](BattleCardView& v) { v._hideUnselectedCard(); });
        if (face && self->_cardContent) self->_cardContent->flatten();
        self->endStep();
      });
  // Nothing from here on waits for the end handler: the record gets its new values in the same
  // call that starts the scroll.
  _addChangeNumMC(to - from, direction, kind);
  if (!card) return;
  if (kind == "Leadership") {
    int lead = parsedInt(result);
    card->set("leadership_actual", lead);
    // The card itself counts as one fighter beside its soldiers: leadership 5 with 3 soldiers
    // gives 5 * 4 = 20.
    card->set("strength_actual", lead * (_soldierNum + 1));
    card->set("strength", lead * (_soldierNum + 1));
  } else if (kind == "Power") {
    card->set("power_actual", parsedInt(result));
  } else {
    card->set("strength_actual", result);
  }
}

void BattleCardView::_onLeadershipScrollFrame(double v) {
  int shown = rounded(v);
  if (_cardContent)
    if (auto text = _cardContent->leadershipText()) {
      text->setText(std::to_string(shown));
      auto card = cardRecord();
      text->setColor(colourAgainst(shown, card ? card->leadership() : shown));
    }
  // The sum is taken from the unrounded value, so it moves in finer steps than the leadership: at
  // 4.5 with 3 soldiers the labels read 5 and 18.
  if (_strengthLabel) _strengthLabel->setText(std::to_string(rounded((_soldierNum + 1) * v)));
}

void BattleCardView::_onPowerScrollFrame(double v) {
  int shown = rounded(v);
  if (_cardContent)
    if (auto text = _cardContent->powerText()) {
      text->setText(std::to_string(shown));
      auto card = cardRecord();
      text->setColor(colourAgainst(shown, card ? card->power() : shown));
    }
}

void BattleCardView::_onStrengthScrollFrame(double v) {
  if (_strengthLabel) _strengthLabel->setText(std::to_string(rounded(v)));
}

void BattleCardView::_scrollNumberEffect(double from, double to, std::function<void(double)> onFrame,
                                         std::function<void()> onEnd) {
  _rolls.add(from, to, _numberMaxFrame / speed(), std::move(onFrame), std::move(onEnd));
}

// The sign and the clip come from direction, the digits from the size of delta: delta -3 with
// direction 0 shows "-3" in a "mc_cardSub" clip.
void BattleCardView::_addChangeNumMC(double delta, int direction, const std::string& type) {
  bool gain = direction >= 1;
  auto clip = tableart::movieClip(LIBRARY, (gain ? "mc_cardAdd" : "mc_cardSub") + type);
  if (!clip) return;
  struct Place {
    const char* type;
    double addX, addY, subX, subY;
  } places[] = {{"Leadership", 11.35, 118.15, 13.95, 117.3},
                {"Power", 145.95, 118.15, 144.55, 117.3},
                {"Strength", 129.2, 102.15, 129.2, 101.3}};
  for (const auto& p : places)
    if (type == p.type) {
      clip->setX(gain ? p.addX : p.subX);
      clip->setY(gain ? p.addY : p.subY);
    }
  std::string text = (gain ? "+" : "-") + rt::numberToText(std::fabs(delta));
  if (auto field = childText(childSprite(clip, "changeNumMC"), "changeNumText"))
    CFontUtils::setStarlingEmbeddedFonts(field, rt::Value(text));
  twinContainer()->addChild(clip);
  clip->setCompleteFunction([](SwfMovieClip& c) { c.removeFromParent(); });
  clip->gotoAndPlay(0);
}

// ---------------------------------------------------------------- experience

void BattleCardView::showAddExpAnimation(const rt::Value& exp) {
  auto card = cardRecord();
  if (card) {
    card->set("exp", parsedInt(card->get("exp")) + parsedInt(exp));
    refreshWithData(card);
  }
  auto clip = tableart::movieClip(LIBRARY, "mc_cardaddexp");
  if (!clip) {
    endStepNextFrame();
    return;
  }
  clip->setLoop(false);
  twinContainer()->addChild(clip);
  if (auto field = childText(childSprite(clip, "addExpSpr"), "addExpText"))
    CFontUtils::setStarlingEmbeddedFonts(field, rt::Value("+" + exp.toString() + " EXP"));
  auto weak = weakSelf();
  clip->setCompleteFunction([weak](SwfMovieClip& c) {
    c.setCompleteFunction(nullptr);
    // Holds the clip until the handler returns, because removing it from its parent may drop the
    // last other reference.
    auto kept = c.shared_from_this();
    c.removeFromParent(true);
    if (auto self = weak.lock(); self && !self->_animDisposed) self->endStep();
  });
  clip->gotoAndPlay(0);
}

// ---------------------------------------------------------------- continuous effects

void BattleCardView::addContEffect(int type) {
  if (auto clip = skillClip("battle.skill_cont_" + std::to_string(type))) {
    clip->setX(0);
    clip->setY(0);
    if (_cardContainer) _cardContainer->addChild(clip);
    _contEffectList.push_back({type, clip});
  }
  later(300 / speed(), [](BattleCardView& v) { v.endStep(); });
}

void BattleCardView::removeContEffect(int type) {
  // Just the first entry of the type goes, so an effect added twice needs two removals. An unknown
  // type changes nothing and still ends the step.
  auto it = std::find_if(_contEffectList.begin(), _contEffectList.end(),
                         [type](const ContEffect& e) { return e.type == type; });
  if (it != _contEffectList.end()) {
    if (it->sprite && it->sprite->parent()) it->sprite->parent()->removeChild(it->sprite);
    _contEffectList.erase(it);
  }
  endStep();
}

// Visibility alone changes; the entries stay in _contEffectList, so showAllContEffect can bring
// the same icons back.
void BattleCardView::hideAllContEffect() {
  for (auto& e : _contEffectList)
    if (e.sprite) e.sprite->setVisible(false);
}

void BattleCardView::showAllContEffect() {
  for (auto& e : _contEffectList)
    if (e.sprite) e.sprite->setVisible(true);
}

// ---------------------------------------------------------------- elemental highlight

void BattleCardView::showElementalHightLight(std::function<void()> callback) {
  auto holder = _cardContent ? _cardContent->attrImage() : nullptr;
  if (_cardContent) _cardContent->unflatten();
  // The highlight needs a picture in the holder and a clip with a "container"; otherwise the
  // callback runs at once so that the caller can go on.
  auto clip = holder && holder->numChildren() > 0 ? tableart::movieClip(LIBRARY, "mc_cardelemlight") : nullptr;
  auto container = childSprite(clip, "container");
  if (!clip || !container) {
    if (callback) callback();
    return;
  }
  auto child = holder->getChildAt(0);
  container->addChild(child);
  clip->setLoop(false);
  holder->addChild(clip);
  auto weak = weakSelf();
  std::weak_ptr<SwfSprite> weakHolder = holder;
  clip->setCompleteFunction([weak, weakHolder, child, callback](SwfMovieClip& c) {
    c.setCompleteFunction(nullptr);
    auto kept = c.shared_from_this();
    // The picture returns to the holder before the clip is removed, so it does not go away with
    // the clip. This happens even when the view is already disposed, as long as the holder exists.
    if (auto h = weakHolder.lock()) h->addChild(child);
    c.removeFromParent(true);
    auto self = weak.lock();
    if (!self || self->_animDisposed) return;
    if (self->_cardContent) self->_cardContent->flatten();
    if (callback) callback();
  });
  clip->gotoAndPlay(0);
}

// ---------------------------------------------------------------- strength tip and march

void BattleCardView::showStrengthTip(std::function<void()> callback) {
  // The tip is built when startTriggerSkill calls back, and only if the view still lives then;
  // callback is handed on to march, which runs it last.
  auto weak = weakSelf();
  startTriggerSkill(
      [weak, callback] {
        if (auto self = weak.lock(); self && !self->_animDisposed) self->_showStrengthTip(callback);
      },
      false);
}

std::string BattleCardView::_getPlayerPanelName() const {
  auto duel = CDataModuleDuel::current();
  auto round = duel ? duel->getCurrentRound() : nullptr;
  if (!round) return "player1";
  bool first = round->myPlayerName() == rt::Value("player1");
  // The name is "player1" when both tests agree: if my name is "player2", an opponent's card gives
  // false == false and so "player1". With no current round the answer above is "player1" for
  // either side.
  return first == _isMyCard ? "player1" : "player2";
}

void BattleCardView::_showStrengthTip(std::function<void()> callback) {
  auto card = cardRecord();
  bool mirrored = cardIndex == 3;
  auto twin = twinContainer();
  _strengthTip = tableart::movieClip(LIBRARY, "mc_strengthTip");
  if (_strengthTip) {
    _strengthTip->setLoop(false);
    _strengthTip->setX(-262.65);
    _strengthTip->setY(-335.4);
    twin->addChild(_strengthTip);
  }
  if (_strengthExp) _strengthExp->removeFromParent(true);
  _strengthExp = tableart::movieClip(LIBRARY, mirrored ? "mc_strengthExp_2" : "mc_strengthExp_1");
  if (_strengthExp) {
    _strengthExp->setLoop(false);
    _strengthExp->setX(mirrored ? -504.3 : -262.65);
    // The opponent's cards stand right under its player panel: its expression is drawn lower, so that the
    // leadership and the sum above the soldiers' rows stay clear of the panel.
    _strengthExp->setY((mirrored ? -99.45 : -335.4) + (_isMyCard ? 0 : kOpponentExpressionDrop));
    int rarity = card ? parsedInt(card->get("rarity")) : 0;
    // Rarity 4 and 5 have their own backgrounds; other values, and a missing record, which counts
    // as 0, get the blue one.
    const char* bgName = rarity == 4 ? "img_strength_purpleBg" : rarity == 5 ? "img_strength_redBg" : "img_strength_blueBg";
    if (auto bg = tableart::image(LIBRARY, bgName)) {
      if (mirrored) {
        bg->setScaleX(-1);
        bg->setX(bg->width() - 101.5);
      } else {
        bg->setX(-116.5);
      }
      bg->setY(-98);
      bg->setHeight(195);
      if (auto holder = childSprite(_strengthExp, "strengthBg")) holder->addChild(bg);
    }
    twin->addChildAt(_strengthExp, 0);
  }
  auto expression = childSprite(_strengthExp, "strengthExpressionMC");
  auto labels = childSprite(_strengthTip, "strengthLabelMC");
  auto leadText = childText(expression, "leadershipText");
  auto exprText = childText(expression, "expressionText");
  _strengthLabel = childText(labels, "strengthLabel");
  auto tipText = childText(labels, "strengthTip");
  rt::Value actual = card ? card->get("leadership_actual") : rt::Value();
  // A leadership stored by showValueAnimation comes first; a missing or zero "leadership_actual"
  // falls back to the card's own leadership.
  int lead = actual.truthy() ? actual.toInt() : (card ? card->leadership() : 0);
  for (const auto& field : {leadText, exprText, _strengthLabel, tipText})
    if (field) CFontUtils::setStarlingEmbeddedFonts(field, rt::Value(field->text()));
  if (leadText) leadText->setText(std::to_string(lead));
  if (exprText) exprText->setText("x0=0");
  if (_strengthLabel) _strengthLabel->setText("0");
  if (!_strengthExp) {
    march(std::move(callback), lead);
    return;
  }
  auto weak = weakSelf();
  _strengthExp->setCompleteFunction([weak, callback, lead](SwfMovieClip& c) {
    c.setCompleteFunction(nullptr);
    if (auto self = weak.lock(); self && !self->_animDisposed) self->march(callback, lead);
  });
  _strengthExp->gotoAndPlay(0);
}

// Lets the hero and then the soldiers jump in one by one while a tweened counter runs from 0 to
// _soldierNum + 1. Each of them adds lead to the sum, and each soldier is also taken off the
// player panel. The total goes into the card record before callback runs.
void BattleCardView::march(std::function<void()> callback, int lead) {
  auto panel = SpriteController::o().getSpriteByName(_getPlayerPanelName()).as<PlayerPanel>();
  bool mirrored = cardIndex == 3;
  std::string side = _isMyCard ? "my" : "oppo";
  std::vector<std::shared_ptr<SwfMovieClip>> clips;
  std::vector<std::shared_ptr<gpu::Sprite>> rows;
  if (_strengthExp) {
    for (int r = 0; r < 3; ++r) {
      auto row = std::make_shared<gpu::Sprite>();
      row->setX(mirrored ? 292.9 : 455.95);
      row->setY((mirrored ? 105.3 : 345.4) + 42 * r);
      row->setClipRect(gpu::Rectangle{-1.35, -20.85, 220, 68.35});
      _strengthExp->addChild(row);
      rows.push_back(row);
    }
  }
  for (int i = 0; i <= _soldierNum; ++i) {
    auto clip = tableart::movieClip(LIBRARY, "mc_" + side + (i == 0 ? "HeroJump" : "SoldierJump"));
    if (clip && !rows.empty()) {
      clip->setLoop(false);
      // The hero stands alone in row 0, soldiers 1 to 6 fill row 1 and the rest row 2: soldier 8
      // lands in row 2 at x = 1 * 33.05.
      int row = i == 0 ? 0 : i <= 6 ? 1 : 2;
      clip->setX(i == 0 ? 0 : (i <= 6 ? i - 1 : i - 7) * 33.05);
      clip->setClipRect(gpu::Rectangle{-1.35, -20.85, 65.7, 68.35});
      clip->setVisible(false);
      clip->stop(true);
      rows[static_cast<size_t>(row)]->addChild(clip);
    }
    // Missing clips are kept as null entries, so the index still equals the marcher's number and
    // the count reaches its full sum without pictures.
    clips.push_back(clip);
  }
  int remain = panel && panel->playerInfo() ? panel->playerInfo()->remainSoldierNum() : 0;
  if (panel) panel->sPlayerPanel()->unflatten();
  auto counter = std::make_shared<rt::DynamicObject>();
  counter->set("num", 0);
  _marchCounter = counter;
  int draw = static_cast<int>(rt::random() * 100);
  // A draw up to 69 gives an even march of 0.8 s; a higher one gives 1.2 s that slows down towards
  // the end.
  double seconds = (draw <= 69 ? 0.8 : 1.2) / speed();
  tw::Ease ease = draw <= 69 ? tw::Linear::easeNone : tw::Circ::easeOut;
  struct March {
    int shown = 0, strength = 0;
  };
  // complete holds its own copy of update, so the progress lives in one shared object; with plain
  // values the two copies would count separately.
  auto state = std::make_shared<March>();
  auto weak = weakSelf();
  std::weak_ptr<PlayerPanel> weakPanel = panel;
  std::weak_ptr<rt::DynamicObject> weakCounter = counter;
  auto update = [weak, weakPanel, weakCounter, state, clips, lead, remain] {
    auto self = weak.lock();
    auto c = weakCounter.lock();
    if (!self || self->_animDisposed || !c) return;
    double num = c->get("num").toNumber();
    auto panel = weakPanel.lock();
    auto expression = childSprite(self->_strengthExp, "strengthExpressionMC");
    auto exprText = childText(expression, "expressionText");
    // One update may carry the counter past several whole numbers, and the loop then catches up:
    // going from 1.2 to 3.4 brings in numbers 2 and 3.
    while (state->shown < static_cast<int>(num) && state->shown < static_cast<int>(clips.size())) {
      if (auto& clip = clips[static_cast<size_t>(state->shown)]) {
        clip->setVisible(true);
        clip->gotoAndPlay(0);
      }
      ++state->shown;
      state->strength = static_cast<int>(state->shown * lead);
      if (exprText) exprText->setText("x" + std::to_string(state->shown) + "=" + std::to_string(state->strength));
      if (self->_strengthLabel) self->_strengthLabel->setText(std::to_string(state->strength));
      // The first marcher is the hero, who does not come out of the panel's soldiers.
      if (state->shown >= 2 && panel) panel->minusASoldier();
      playOnce("s_soldier");
    }
    // The panel gets a fractional count for a smooth fall: 10 remaining and num 3.5 give 10 - 2.5
    // = 7.5.
    if (num > 1 && panel) panel->sPlayerPanel()->soldier(remain - (num - 1));
  };
  auto complete = [weak, weakPanel, state, remain, callback, update] {
    // A last pass brings in whoever is still due before the panel gets its final whole count and
    // is flattened again.
    update();
    auto self = weak.lock();
    if (!self || self->_animDisposed) return;
    if (auto panel = weakPanel.lock()) {
      panel->sPlayerPanel()->soldier(remain - self->_soldierNum);
      panel->sPlayerPanel()->flatten();
    }
    self->_marchCounter = nullptr;
    // The record is written after this pause and just before callback, so code run by callback
    // already reads the new strength.
    self->later(500 / speed(), [state, callback](BattleCardView& v) {
      if (auto card = v.cardRecord()) {
        card->set("strength_actual", state->strength);
        card->set("strength", state->strength);
      }
      if (callback) callback();
    });
  };
  tw::TweenLite::to(counter, seconds,
                    tw::Vars{{"num", _soldierNum + 1}}.setEase(ease).setOnUpdate(update).setOnComplete(complete));
}

// The tip is hidden, not removed, so _strengthLabel keeps its text and showValueAnimation can
// still start from it and roll it on.
void BattleCardView::hideStrengthTip() {
  if (_strengthTip) _strengthTip->setVisible(false);
}

// The rows that march added are children of this clip and leave with it; childSprite accepts the
// null left behind.
void BattleCardView::hideStrengthExpression() {
  if (!_strengthExp) return;
  _strengthExp->removeFromParent(true);
  _strengthExp = nullptr;
}
