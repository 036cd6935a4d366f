/*
 * Shows one player of a battle on two display lists and reports when each animated step is over.
 * PlayerPanel owns the Flash art, the timers and the rolls, and creates its GPU twin SPlayerPanel,
 * which draws the numbers, bars and head picture. Both work on the same player record. A step
 * starts a clip, roll or timer whose end leads to endStep. The callbacks of timers and animation
 * ends hold the panel weakly, so they do nothing once it is gone.
 */
#include "views/PlayerPanel.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "artlib/Button.h"
#include "artlib/CToolStarlingImage.h"
#include "artlib/SwfImage.h"
#include "artlib/SwfMovieClip.h"
#include "artlib/SwfSprite.h"
#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "assets/VUXImageLoader.h"
#include "fl/MovieClip.h"
#include "fl/SymbolLibrary.h"
#include "fl/TextField.h"
#include "gpu/Image.h"
#include "gpu/TextField.h"
#include "gpu/Texture.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLog.h"
#include "model/BattleConsts.h"
#include "model/Player.h"
#include "model/SkillConsts.h"
#include "rt/Loop.h"
#include "ui/CToolMovieClip.h"
#include "views/TableArt.h"

namespace {

constexpr double kSkillX = 303.95, kSkillY = -82.05, kSoldierSkillX = 156.95, kSoldierSkillY = -79.05;

// The first max characters (UTF-8 code points) of text.
std::string capChars(const std::string& text, size_t max) {
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character and are not counted, so the cut falls
    // between characters. With max 2, "aéb" is cut before the b and keeps 3 bytes.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (chars == max) return text.substr(0, i);
      ++chars;
    }
  }
  return text;
}

// parseInt of a number or a text: leading spaces, a sign and at most nine digits; nothing otherwise.
std::optional<int> parseInteger(const rt::Value& v) {
  if (v.isNumber()) {
    double d = v.asNumber();
    // The range is checked before the cast, because casting a double that does not fit an int is
    // undefined.
    if (!std::isfinite(d) || std::fabs(d) > 999999999.0) return std::nullopt;
    return static_cast<int>(std::trunc(d));
  }
  if (!v.isString()) return std::nullopt;
  const std::string& s = v.asString();
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  size_t start = i;
  while (i < s.size() && i - start < 10 && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
  // The scan takes up to ten digits, so a tenth shows that the number is too long. Nine digits fit
  // an int, so stoi cannot throw. " -12abc" gives -12, as the scan stops at the first non-digit.
  if (i == start || i - start > 9) return std::nullopt;
  int n = std::stoi(s.substr(start, i - start));
  return negative ? -n : n;
}

// Returns null after logging when the symbol is missing, so callers have to test the result.
std::shared_ptr<fl::DisplayObject> flashSymbol(const std::string& symbol, const std::string& library) {
  auto cls = CClass::getClassDirect(symbol, library);
  auto made = cls ? cls->create() : nullptr;
  if (!made) CToolLog::o()->warn("player panel: no symbol " + symbol + " in " + library);
  return made;
}

std::optional<int> skillType(const rt::Value& v) {
  auto n = tableart::wholeNumber(v);
  if (!n) {
    CToolLog::o()->warn("player panel: skill type is no whole number: " + v.toString());
    return std::nullopt;
  }
  return static_cast<int>(*n);
}

}  // namespace

// ---------------------------------------------------------------- PlayerPanel

PlayerPanel::PlayerPanel(const std::string& className, const std::string& starlingClassName)
    : VFlashLayer("PlayerPanel"),
      _className(className),
      _sPlayerPanel(std::make_shared<SPlayerPanel>(this, starlingClassName)) {}

PlayerPanel::~PlayerPanel() {
  // The twin may outlive this panel, as a display list can share it, so its raw pointer back is
  // cleared here.
  if (_sPlayerPanel) _sPlayerPanel->playerPanel(nullptr);
  if (_chatTimeOut) rt::clearTimeout(_chatTimeOut);
  for (uint32_t id : _stepTimers) rt::clearTimeout(id);
}

// Needs a shared_ptr that already owns the panel, so it must not be called from the constructor.
std::weak_ptr<PlayerPanel> PlayerPanel::weakSelf() {
  return std::static_pointer_cast<PlayerPanel>(shared_from_this());
}

void PlayerPanel::setX(double v) {
  VFlashLayer::setX(v);
  _sPlayerPanel->setX(v);
}

void PlayerPanel::setY(double v) {
  VFlashLayer::setY(v);
  _sPlayerPanel->setY(v);
}

bool PlayerPanel::isOpponentPanel() const { return _sPlayerPanel->className() == OPPO_CLASS; }

void PlayerPanel::onInitialize() {
  VFlashLayer::onInitialize();
  _initView();
}

void PlayerPanel::_initView() {
  content(std::dynamic_pointer_cast<fl::DisplayObjectContainer>(flashSymbol(_className, FLASH_LIBRARY)));
  // Without the symbol _content stays null, and the chat methods test for that.
  if (!_content) return;
  addChild(_content);
  if (auto bar = _content->getChildByName("chatBar")) bar->setVisible(false);
  if (auto button = _content->getChildByName("chatButton")) {
    rt::Value params = BattleParams::params();
    const rt::Value& types = CBattleConsts::Battle_Type();
    // The button starts hidden when there are no battle params or the type is none of the four
    // below.
    bool shown = false;
    if (params.isObject()) {
      rt::Value type = params["battleType"];
      for (const char* name : {"Free", "Ladder", "Friend", "Arena"}) shown = shown || type == types[name];
    }
    button->setVisible(shown);
  }
}

void PlayerPanel::initStarlingView(const std::shared_ptr<gpu::DisplayObjectContainer>& starlingView) {
  if (starlingView) starlingView->addChild(_sPlayerPanel);
  // Read after addChild, because the twin builds its content in initialize; until that has run,
  // content() is null and both images stay unset.
  if (auto c = _sPlayerPanel->content()) {
    firstPlayerImage = c->getImage("firstPlayerImage");
    secondPlayerImage = c->getImage("secondPlayerImage");
  }
}

void PlayerPanel::refreshWithPlayerData(const std::shared_ptr<Player>& player) {
  _playerInfo = player;
  _sPlayerPanel->refreshWithPlayerData(player);
}

void PlayerPanel::restartChatTimer() {
  // Cancelling the earlier timer gives a new message its full time: messages at 0 s and 3 s close
  // the bubble at 8 s, not at 5 s.
  if (_chatTimeOut) rt::clearTimeout(_chatTimeOut);
  auto weak = weakSelf();
  _chatTimeOut = rt::setTimeout(
      [weak] {
        if (auto self = weak.lock()) {
          // The timer has fired, so its id is forgotten before anything else can try to clear it.
          self->_chatTimeOut = 0;
          self->_hideChatBar();
        }
      },
      kChatMs);
}

void PlayerPanel::showChatBar(const std::string& text) {
  if (!_content) return;
  auto bar = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(_content->getChildByName("chatBar"));
  if (bar) bar->setVisible(true);
  // The button gives way to the bubble until the timer swaps them back.
  if (auto button = _content->getChildByName("chatButton")) button->setVisible(false);
  restartChatTimer();
  if (auto field = bar ? bar->getChild<fl::TextField>("chatText") : nullptr)
    CFontUtils::setEmbeddedFonts(field, rt::Value(capChars(text, kMaxChat)));
}

void PlayerPanel::_hideChatBar() {
  if (!_content) return;
  if (auto bar = _content->getChildByName("chatBar")) bar->setVisible(false);
  if (auto button = _content->getChildByName("chatButton")) button->setVisible(true);
}

// Hides the button for kChatMs. It shares the bubble's timer, so calling it while a bubble is open
// also keeps that bubble open longer.
void PlayerPanel::hideChatButton() {
  if (_content)
    if (auto button = _content->getChildByName("chatButton")) button->setVisible(false);
  restartChatTimer();
}

void PlayerPanel::endStep() {
  rt::Event e(BattleEvent::One_Anim_End);
  dispatchEvent(e);
}

// Waits a frame so that the step end does not reach listeners while the method that began the step
// is still running.
void PlayerPanel::endStepNextFrame() {
  auto weak = weakSelf();
  addOnceListener(rt::Event::ENTER_FRAME, rt::EventListener([weak](rt::Event&) {
                    if (auto self = weak.lock()) self->endStep();
                  }));
}

void PlayerPanel::showSkillEffect(const rt::Value& opp) {
  _removeSkillEffect();
  auto type = skillType(opp["type"]);
  auto clip = type ? std::dynamic_pointer_cast<fl::MovieClip>(
                         flashSymbol("battle.skill_" + std::to_string(*type), SKILL_LIBRARY))
                   : nullptr;
  if (!clip) {
    endStepNextFrame();
    return;
  }
  _skillMC = clip;
  // Anything but the text "soldier", a missing subtarget included, puts the clip at the kSkillX,
  // kSkillY place.
  bool soldier = opp["subtarget"].isString() && opp["subtarget"].asString() == "soldier";
  clip->setX(soldier ? kSoldierSkillX : kSkillX);
  clip->setY(soldier ? kSoldierSkillY : kSkillY);
  addChild(clip);
  auto weak = weakSelf();
  std::weak_ptr<fl::MovieClip> weakClip = clip;
  CToolMovieClip::o()->playToEndByFrameStep(clip, BattleParams::battleSpeed(), [weak, weakClip] {
    auto self = weak.lock();
    // The clip may have been removed or replaced since it started; its callback must then neither
    // remove the newer clip nor end that clip's step.
    if (!self || !self->_skillMC || self->_skillMC != weakClip.lock()) return;
    self->_removeSkillEffect();
    self->endStep();
  });
  // type holds a value here: without one clip would be null and the method would have returned
  // above.
  rt::Value sound = BattleManager::getSkillSoundName(std::to_string(*type));
  if (sound.isString() && !sound.asString().empty()) CSoundManager::getInstance()->playSoundByName(sound.asString(), 1, 1);
  // On the opponent's panel this type sits 3 higher, at -85.05 instead of -82.05 in the default
  // place. addContEffect has a matching shift, so change the two together.
  if (*type == 73) {
    if (isOpponentPanel()) clip->setY(clip->y() - 3);
    CToolMovieClip::o()->addOnceEventAtFrame(clip, 1, [] { CSoundManager::getInstance()->playSoundByName("s_skill_73_2", 1, 1); });
  }
}

void PlayerPanel::_removeSkillEffect() {
  if (!_skillMC || !_skillMC->parent()) return;
  _skillMC->stop();
  _skillMC->parent()->removeChild(_skillMC);
  _skillMC = nullptr;
}

void PlayerPanel::showAnimation(const rt::Value& result, int direction, bool life) {
  // The result is the new total, not the change: life 20 with result 17 and direction 0 rolls the
  // label from 20 to 17 and shows "-3".
  auto to = parseInteger(result);
  if (!to || !_playerInfo) {
    CToolLog::o()->warn(std::string("player panel: ") + (life ? "life" : "soldier") +
                        " result is no integer: " + result.toString());
    // The step still ends, so whoever waits for it can go on.
    endStep();
    return;
  }
  // A flattened twin would go on showing its old picture, so it is opened for the roll; the change
  // clip's completion flattens it again.
  _sPlayerPanel->unflatten();
  double from = life ? _playerInfo->life() : _playerInfo->remainSoldierNum();
  auto weak = weakSelf();
  _scrollNumberEffect(
      from, *to,
      [weak, life](double v) {
        if (auto self = weak.lock()) life ? self->_onLifeScrollFrame(v) : self->_onSoldierScrollFrame(v);
      },
      [weak] {
        if (auto self = weak.lock()) self->endStep();
      });
  _addChangeNumMC(*to - from, direction, life ? "Life" : "Soldier");
  // The record takes the end value at once, while the label is still rolling. That is why from is
  // read earlier, and why a second call during the roll starts from the new total.
  if (life)
    _playerInfo->life(*to);
  else
    _playerInfo->remainSoldierNum(*to);
}

void PlayerPanel::showLifeAnimation(const rt::Value& result, int direction) { showAnimation(result, direction, true); }
void PlayerPanel::showSoldierAnimation(const rt::Value& result, int direction) {
  showAnimation(result, direction, false);
}
void PlayerPanel::_onLifeScrollFrame(double life) { _sPlayerPanel->life(life); }
void PlayerPanel::_onSoldierScrollFrame(double soldier) { _sPlayerPanel->soldier(soldier); }

// Changes the record without redrawing: the label and bar follow at the next refresh or roll.
void PlayerPanel::minusASoldier() {
  if (_playerInfo) _playerInfo->remainSoldierNum(_playerInfo->remainSoldierNum() - 1);
}

void PlayerPanel::_scrollNumberEffect(double from, double to, std::function<void(double)> onFrame,
                                      std::function<void()> onEnd) {
  _rolls.addPaced(from, to, std::move(onFrame), std::move(onEnd));
}

// At speed 1 a roll takes 12 frames, at speed 2 it takes 6; a change of speed during a roll counts
// from the next frame.
double PlayerPanel::rollPace() const { return BattleParams::battleSpeed() / _numberMaxFrame; }

void PlayerPanel::_addChangeNumMC(double delta, int direction, const std::string& type) {
  // The direction chooses the sign and the art; delta gives just the size. A delta of 3 reads "+3"
  // with direction 1 and "-3" with direction 0.
  bool gain = direction >= 1;
  auto clip = tableart::movieClip(SPlayerPanel::LIBRARY, (gain ? "mc_cardAdd" : "mc_cardSub") + type);
  if (!clip) return;
  std::string text = (gain ? "+" : "-") + rt::numberToText(std::fabs(delta));
  struct Place {
    bool gain;
    const char* type;
    double x, y;
  } places[] = {{true, "Soldier", 346.85, 10.5},
                {true, "Life", 504.35, 17.95},
                {false, "Soldier", 351.85, 18},
                {false, "Life", 490.85, 16.45}};
  // A type outside the table, such as the default "Leadership", leaves the clip where its art puts
  // it.
  for (const auto& p : places)
    if (p.gain == gain && type == p.type) {
      clip->setX(p.x);
      clip->setY(p.y);
    }
  if (auto holder = clip->getSprite("changeNumMC"))
    if (auto field = holder->getTextField("changeNumText")) CFontUtils::setStarlingEmbeddedFonts(field, rt::Value(text));
  clip->setLoop(false);
  _sPlayerPanel->addChild(clip);
  _beforeAddChangeNumMC(clip);
  auto weak = weakSelf();
  clip->setCompleteFunction([weak](SwfMovieClip& c) {
    auto self = weak.lock();
    if (!self) return;
    // Removal may drop the display list's hold on the clip, so this pointer keeps it alive until
    // the callback is done.
    auto kept = std::static_pointer_cast<SwfMovieClip>(c.shared_from_this());
    self->_afterAddChangeNumMC(kept);
    self->_sPlayerPanel->flatten();
    kept->removeFromParent();
  });
  clip->gotoAndPlay(0);
}

void PlayerPanel::addContEffect(int type, const std::string& subtarget) {
  auto clip = std::dynamic_pointer_cast<fl::MovieClip>(
      flashSymbol("battle.skill_cont_" + std::to_string(type), SKILL_LIBRARY));
  if (clip) {
    bool soldier = subtarget == "soldier";
    clip->setX(soldier ? kSoldierSkillX : kSkillX);
    clip->setY(soldier ? kSoldierSkillY : kSkillY);
    if (!soldier && type == 73 && isOpponentPanel()) clip->setY(clip->y() - 3);
    addChild(clip);
    // Listed with its type so that removeContEffect can find it; the clip stays on the panel until
    // then.
    _contEffectList.push_back({type, clip});
  }
  auto weak = weakSelf();
  // The id is known only after setTimeout returns, so the callback reads it through this shared
  // cell to strike its own entry from _stepTimers. The delay is 300 ms at speed 1 and 150 ms at
  // speed 2, and the step ends this way with or without a clip.
  auto id = std::make_shared<uint32_t>(0);
  *id = rt::setTimeout(
      [weak, id] {
        auto self = weak.lock();
        if (!self) return;
        std::erase(self->_stepTimers, *id);
        self->endStep();
      },
      300 / BattleParams::battleSpeed());
  _stepTimers.push_back(*id);
}

void PlayerPanel::removeContEffect(int type) {
  // The same type can be listed more than once; each call removes the one added first.
  auto it = std::find_if(_contEffectList.begin(), _contEffectList.end(),
                         [type](const ContEffect& e) { return e.type == type; });
  if (it != _contEffectList.end()) {
    if (it->sprite && it->sprite->parent()) it->sprite->parent()->removeChild(it->sprite);
    _contEffectList.erase(it);
  }
  // Ends the step even when no effect of this type was found.
  endStep();
}

void PlayerPanel::dispose() {
  if (_chatTimeOut) rt::clearTimeout(_chatTimeOut);
  // The id and the list are reset so that the destructor does not clear the same timers again.
  _chatTimeOut = 0;
  for (uint32_t id : _stepTimers) rt::clearTimeout(id);
  _stepTimers.clear();
  // Dropped rolls do not call their end callbacks, so a step cut off here dispatches no end.
  _rolls.clear();
  VFlashLayer::dispose();
}

// ---------------------------------------------------------------- SPlayerPanel

SPlayerPanel::SPlayerPanel(PlayerPanel* playerPanel, const std::string& className)
    : VUXLayer(""), _className(className), _playerPanel(playerPanel) {}

SPlayerPanel::~SPlayerPanel() {
  // The loader is shared through headpic() and the display list and may outlive this object, to
  // which the listener is bound.
  if (_headpic) _headpic->removeEventListener(VUXImageLoader::EVENT_IMAGE_COMPLETE, _onHead);
}

void SPlayerPanel::initialize() {
  VUXLayer::initialize();
  _initView();
}

void SPlayerPanel::_initView() {
  _content = tableart::sprite(LIBRARY, _className);
  if (_content) {
    addChild(_content);
    _headpic = std::make_shared<VUXImageLoader>();
    if (auto pos = _content->getSprite("headpic_position")) pos->addChild(_headpic);
    // Listening starts before refreshWithPlayerData sets a source, so a picture that completes
    // quickly is not missed.
    _headpic->addEventListener(VUXImageLoader::EVENT_IMAGE_COMPLETE, _onHead);
    _lifeLabel = _content->getTextField("lifeLabel");
    _remainSoldierLabel = _content->getTextField("remainSoldierLabel");
    if (_lifeLabel) CFontUtils::setStarlingEmbeddedFonts(_lifeLabel);
    if (_remainSoldierLabel) CFontUtils::setStarlingEmbeddedFonts(_remainSoldierLabel);
  }
  // The quad gives the button an area of 246 by 62 without showing anything. It is added last, so
  // it lies over the art, and it is made even when the content is missing.
  auto skin = std::make_shared<gpu::Quad>(246, 62, 0xFFFFFF);
  skin->setAlpha(0);
  playerInfoButton = std::make_shared<tqv::Button>(skin);
  addChild(playerInfoButton);
}

void SPlayerPanel::refreshWithPlayerData(const std::shared_ptr<Player>& player) {
  if (!player) return;
  // Stored before life() and soldier() run, since both read the start values from _player for
  // their bars.
  _player = player;
  life(player->life());
  soldier(player->remainSoldierNum());
  if (_content)
    if (auto name = _content->getTextField("nameLabel"))
      CFontUtils::setStarlingEmbeddedFonts(name, rt::Value(player->nickname()));
  if (_headpic) {
    std::string head = player->headpic();
    // A picture name that is not accepted is replaced by the default, so the loader does not keep
    // the previous player's picture.
    if (!tableart::acceptedPicture(head, "a head picture")) head = Player::DEFAULT_HEADPIC;
    _headpic->setImageSource(head);
  }
  // The head picture may arrive later; _onImageLoaded then flattens again to take it in.
  flatten();
}

namespace {
// A ratio of the player record: v / the record's own key when it is a number other than 0; else
// nothing (the bar draws full).
std::optional<double> ratioOf(const Player* player, const char* key, double v) {
  if (!player || !player->dynamicValues().has(key)) return std::nullopt;
  double start = player->get(key).toNumber();
  if (std::isnan(start)) return std::nullopt;
  if (start == 0) return std::nullopt;
  return v / start;
}
// Takes the full width from the texture rather than the image, so a bar that was already cut short
// is measured the same way.
double barWidth(const std::shared_ptr<gpu::Image>& bar) {
  return bar && bar->texture() ? bar->texture()->width() : 0;
}
}  // namespace

void SPlayerPanel::life(double v) {
  if (std::isnan(v)) v = 0;
  // A roll passes fractions: 4.4 shows as 4 and 4.5 as 5.
  long long n = std::llround(v);
  if (_lifeLabel) {
    _lifeLabel->setText(std::to_string(n));
    // Follows the rounded number: blue from 13 up, white from 5 to 12, red from 4 down.
    _lifeLabel->setColor(n >= 13 ? 0x00A8FF : (n <= 4 ? 0xFF1D1D : 0xFFFFFF));
  }
  // Uses the unrounded value, so the bar glides while the label jumps by whole numbers. 15 with a
  // lifeStart of 20 gives 0.75.
  double ratio = ratioOf(_player.get(), "lifeStart", v).value_or(1);
  if (auto bar = _content ? _content->getImage("lifeBar") : nullptr)
    CToolStarlingImage::cutImageWidth(bar, ratio, barWidth(bar));
}

void SPlayerPanel::soldier(double v) {
  // The march can pass zero: the count shows 0, never a wrapped unsigned value.
  if (std::isnan(v) || v < 0) v = 0;
  long long n = std::llround(v);
  if (_remainSoldierLabel) _remainSoldierLabel->setText(std::to_string(n));
  double ratio = 1;
  if (_player && _player->dynamicValues().has("soldierStart")) {
    double start = _player->get("soldierStart").toNumber();
    // A start of 0 cannot be divided by, so the bar is full while there are soldiers and empty at
    // 0. Otherwise 30 of 40 gives 0.75, and a start that is no number leaves the bar full.
    if (!std::isnan(start)) ratio = start == 0 ? (v > 0 ? 1 : 0) : v / start;
  }
  if (auto bar = _content ? _content->getImage("soldierBar") : nullptr)
    CToolStarlingImage::cutImageWidth(bar, ratio, barWidth(bar));
}

void SPlayerPanel::_onImageLoaded(gpu::Event&) {
  if (_headpic && _headpic->image()) {
    auto image = _headpic->image();
    // Size and corners are set on every load, because a new source can bring a new image.
    image->setWidth(kHeadWidth);
    image->setHeight(kHeadHeight);
    // The corners, in the order top left, top right, bottom left, bottom right, move inwards by
    // about an eighth, so roughly the middle three quarters of the picture fill the frame each
    // way.
    image->setTexCoords(0, {0.1271186440677966, 0.1271186440677966});
    image->setTexCoords(1, {0.8728813559322034, 0.12658227848101267});
    image->setTexCoords(2, {0.1271186440677966, 0.8728813559322034});
    image->setTexCoords(3, {0.8728813559322034, 0.8728813559322034});
  }
  flatten();
}

void SPlayerPanel::dispose() { VUXLayer::dispose(); }
