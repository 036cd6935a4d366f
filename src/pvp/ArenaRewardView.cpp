/*
 * Stages the reward of a finished arena run: it picks the table row for the run's wins, lays out
 * that row's packs, prizes and optional special package, and requests the cards once something is
 * opened. The packs play in first, and only then do the open buttons take taps. The reply is kept
 * in _rewardData, which the packs and the package share, so whichever is opened second uses the
 * reply already held. Cards are then shown one by one from _pending, ending in a summary and a
 * share. Clip, tween and reply callbacks hold the view weakly and test _disposed, because they can
 * outlast the screen.
 */
#include "pvp/ArenaRewardView.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "artlib/Button.h"
#include "artlib/CToolStarlingImage.h"
#include "artlib/DynamicTextureAtlas.h"
#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "artlib/SwfButton.h"
#include "artlib/SwfMovieClip.h"
#include "artlib/SwfSprite.h"
#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "assets/CImageUtils.h"
#include "assets/JsonManager.h"
#include "assets/VUXImageLoader.h"
#include "common/MessageBox.h"
#include "data/Card.h"
#include "data/CardCountsCheckService.h"
#include "fl/Bitmap.h"
#include "fl/MovieClip.h"
#include "gpu/Image.h"
#include "gpu/Starling.h"
#include "gpu/TextField.h"
#include "gpu/Texture.h"
#include "gpu/Tween.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "pvp/ArenaDraft.h"
#include "rewards/BigCardTextures.h"
#include "rewards/CardFaces.h"
#include "rewards/RewardBox.h"
#include "rt/Json.h"
#include "tw/Ease.h"
#include "tw/TweenLite.h"
#include "ui/CToolMovieClip.h"
#include "ui/VFlashScene.h"
#include "ui/VUX3DImage.h"
#include "ui/VUXDirector.h"
#include "ui/VUXTextureImage.h"

namespace {

// Entered when the reward request goes out and left again as soon as its reply arrives.
constexpr const char* kRewardOverlay = "CModuleNetworkLoading";
// Upper bound on the cards taken from one reply; _dealtCards drops those past it.
constexpr size_t kMaxRewardCards = 64;

void warnReward(const std::string& what) { CToolLog::o()->warn("ArenaRewardView: " + what); }

// Null when no engine is running, so callers test the result before they add or remove tweens.
gpu::Juggler* rewardJuggler() {
  auto* engine = gpu::Starling::current();
  return engine ? &engine->juggler() : nullptr;
}

// Splits at the first dash only: "p1-3" gives "p1" and "3". Without a dash the whole text comes
// first and the second part is empty, which uintOf then reads as 0.
std::pair<std::string, std::string> splitAtDash(const std::string& text) {
  auto dash = text.find('-');
  if (dash == std::string::npos) return {text, ""};
  return {text.substr(0, dash), text.substr(dash + 1)};
}

// uint() of a count text: its leading digits, 0 when there are none (bounded, never wraps past 2^32 - 1).
unsigned uintOf(const std::string& text) {
  unsigned long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    // Clamping after each digit keeps v * 10 far inside 64 bits however long the text is. "12x"
    // gives 12, and "99999999999" stays at 4294967295.
    v = std::min<unsigned long long>(v * 10 + unsigned(c - '0'), 0xFFFFFFFFull);
  }
  return unsigned(v);
}

}  // namespace

// Returns the row whose win text equals the run's at once, and otherwise the best lower row seen
// on the way through. With rows "0", "3" and "7" and 5 wins, "0" is kept, "3" replaces it, "7" is
// not below 5, and row "3" is returned. The rows need no sorting. Null means that nothing fitted.
rt::Value ArenaRewardView::rewardRow(const rt::Value& info) {
  // `type` equal to 0 (loosely, as a number, text or flag) is the ordinary run; anything else is elite.
  const rt::Value type = info.isObject() ? info.get("type") : rt::Value();
  const bool ordinary = (type.isNumber() || type.isString() || type.isBool()) && type.toNumber() == 0;
  const char* table = ordinary ? "arenaM" : "arenaE";
  const rt::Value win = info.isObject() ? info.get("win") : rt::Value(nullptr);
  // A missing, null or zero win count is looked up as "0".
  const std::string wins = win.truthy() ? win.toString() : "0";
  rt::Value rows = JsonManager::o()->getJson(table, true);
  // The tables hold the rows the rules pop-up shows, a row from a win count on: a count between two rows
  // takes the row below it (the one for the most wins not above the run's).
  const bool countIsNumber = !wins.empty() && wins.find_first_not_of("0123456789") == std::string::npos;
  const unsigned count = uintOf(wins);
  rt::Value below(nullptr);
  unsigned belowWins = 0;
  if (rows.isArray())
    for (size_t i = 0; i < rows.size(); ++i) {
      const rt::Value& w = rows[i].isObject() ? rows[i].get("win") : rt::Value(nullptr);
      if (!w.isString()) continue;
      if (w.asString() == wins) return rows[i];
      const std::string& text = w.asString();
      // A win count or row text that is not made of digits alone can match by equal text only; it
      // takes no part in the search for a lower row.
      if (!countIsNumber || text.empty() || text.find_first_not_of("0123456789") != std::string::npos) continue;
      const unsigned rowWins = uintOf(text);
      // The isNull test lets a row for 0 wins be taken: belowWins also starts at 0, so the
      // comparison alone would refuse that row.
      if (rowWins < count && (below.isNull() || rowWins > belowWins)) {
        below = rows[i];
        belowWins = rowWins;
      }
    }
  if (!below.isNull()) return below;
  warnReward(std::string("no row of ") + table + " for " + wins + " wins");
  return nullptr;
}

// Turns the package's contents into the id text of the award picture, such as "coin:100", or
// "ldticket:2" for a ticket entry of 2. If several known keys are present, the last one in key
// order decides. The result is empty when there is none, and _openSpPackage then leaves the
// package unturned.
std::string ArenaRewardView::awardCardId(const rt::Value& sp) {
  std::string id;
  if (!sp.isObject()) return id;
  for (const auto& key : sp.keys()) {
    const std::string amount = sp.get(key).toString();
    if (key == "coin" || key == "diamond" || key == "fragment")
      id = key + ":" + amount;
    else if (key == "ticket")
      id = "ldticket:" + amount;
  }
  return id;
}

// Stores its arguments only. The staging needs shared_from_this, which works only once a
// shared_ptr owns the object, so create runs _initView after construction.
ArenaRewardView::ArenaRewardView(std::shared_ptr<VUXTextureImage> screenImage, rt::Value info)
    : VUXSprite("ArenaRewardView"), _screenImage(std::move(screenImage)), _userArenaInfo(std::move(info)) {}

ArenaRewardView::~ArenaRewardView() = default;

std::shared_ptr<ArenaRewardView> ArenaRewardView::create(std::shared_ptr<VUXTextureImage> screenImage,
                                                         rt::Value info) {
  auto view = std::make_shared<ArenaRewardView>(std::move(screenImage), std::move(info));
  view->_initView();
  std::weak_ptr<ArenaRewardView> weak = view;
  // The two bus listeners are kept as members because dispose has to hand the same objects back to
  // the bus to remove them.
  view->_onCardShowExit = gpu::EventListener::bindWeak(weak, &ArenaRewardView::onCardShowExit);
  view->_onSkip = gpu::EventListener::bindWeak(weak, &ArenaRewardView::onSkipEvent);
  auto* bus = CEventBus::sharedBus();
  bus->addEventListener(CARD_SHOW_EXIT, view->_onCardShowExit);
  bus->addEventListener(SKIP, view->_onSkip);
  view->_listeningSkip = true;
  return view;
}

// Wraps a step of the view for use as a later callback. The callback holds the view weakly, so it
// does not prolong its life, and the step is dropped if the view is gone or disposed by then. It
// may be called only while a shared_ptr owns the view.
template <class F>
std::function<void()> ArenaRewardView::guarded(F f) {
  std::weak_ptr<ArenaRewardView> weak = std::static_pointer_cast<ArenaRewardView>(shared_from_this());
  return [weak, f]() mutable {
    auto self = weak.lock();
    if (self && !self->_disposed) f(*self);
  };
}

// Stacks the screen in drawing order, with the screen picture lowest, then the dimming layer, then
// the art. It then lays out the packs and starts their entrance. Each early return leaves a screen
// with less on it; the members not reached stay null, and the later methods test for that.
void ArenaRewardView::_initView() {
  auto* config = CApplicationConfig::o();
  if (_screenImage) addChild(_screenImage);
  auto dim = std::make_shared<gpu::Quad>(config->STAGE_WIDTH, config->STAGE_HEIGHT, 0x000000);
  dim->setAlpha(0.8);
  addChild(dim);
  auto swf = StarlingSwfManager::o()->getSwf(LIBRARY);
  _mainSprite = swf && swf->hasSprite("spr_main") ? swf->createSprite("spr_main") : nullptr;
  if (!_mainSprite) {
    warnReward(std::string("no sprite spr_main in ") + LIBRARY + "; the screen is empty");
    return;
  }
  addChild(_mainSprite);
  _closeBtn = _mainSprite->getButton("closeBtn");
  if (_closeBtn) _closeBtn->addEventListener(gpu::Event::TRIGGERED, _onClose);
  _shineMC = _mainSprite->getMovie("shineMC");
  if (_shineMC) {
    // The shine and the open button are parked on their first frame and hidden here; packsIn
    // reveals them once the last pack has played in.
    _shineMC->gotoAndStop(0);
    _shineMC->setVisible(false);
    _shineMC->setColor(0xFBE100);
  }
  _openBtnMC = _mainSprite->getMovie("openBtnMC");
  if (_openBtnMC) {
    _openBtnMC->setLoop(false);
    _openBtnMC->gotoAndStop(0);
    _openBtnMC->setVisible(false);
    _openBtn = _openBtnMC->getButton("openBtn");
  }
  _mcX = _mainSprite->getMovie("mcX");
  if (_mcX) {
    _mcX->setLoop(false);
    _mcX->gotoAndStop(0);
    _cardMC = _mcX->getMovie("cardMC");
  }
  // Must run before the staging below, which relies on the _row, _packNum and _hasSpPackage that
  // it fills in.
  if (!readRow()) {
    // Nothing this screen can stage: only the close button is left.
    for (const char* name : {"item1", "item2", "labelMC", "mcX"})
      if (auto part = _mainSprite->getChildByName(name)) part->setVisible(false);
    return;
  }
  if (!_cardMC) {
    warnReward("no mcX.cardMC; the packs are not shown and only the close button works");
    return;
  }

  const std::string picture =
      _row.get("prize1").toString().rfind("p1", 0) == 0 ? "cardPackage1.png" : "cardPackage2.png";
  // Capped at the largest int so that a huge count from the table cannot turn negative in the
  // conversion.
  const int N = int(std::min(_packNum, 0x7FFFFFFFu));
  // Moves the pack area to the frame laid out for this number of packs. The frame is a 64-bit
  // number so that N + 4 cannot overflow, and a frame past the end is replaced by the last one:
  // frame 7 of a clip with 6 frames becomes frame 5, with a warning.
  auto goToFrame = [this](long long frame) {
    const long long last = std::max(_cardMC->totalFrames() - 1, 0);
    if (frame > last)
      warnReward("the pack area has no frame " + std::to_string(frame) + "; its last one shows");
    _cardMC->gotoAndStop(int(std::clamp(frame, 0LL, last)), false);
  };
  if (!_hasSpPackage) {
    // Packs without a package use frame N - 1 and packs with one use frame N + 4, so 3 packs are
    // laid out by frame 2 or by frame 7.
    goToFrame(N - 1LL);
    // The loop has no body: preparePack does the work in the condition, and its false for a
    // missing clip ends the loop.
    for (int i = 0; i < N && preparePack(i, picture, kPackScale); ++i) {
    }
    if (_openBtnMC) _openBtnMC->setY(559);
    if (N == 1) {
      auto card0 = _cardMC->getMovie("card0");
      if (_shineMC) {
        _shineMC->setWidth(484);
        _shineMC->setHeight(591);
        if (card0) {
          _shineMC->setX(card0->x());
          _shineMC->setY(card0->y());
        }
      }
      if (_openBtnMC) _openBtnMC->setY(505.7);
      // The second call for pack 0 finds the picture placed by the loop above and only changes its
      // scale.
      preparePack(0, picture, kSinglePackScale);
    }
  } else {
    goToFrame(N + 4LL);
    if (_openBtnMC) {
      _openBtnMC->setX(311);
      _openBtnMC->setY(505.7);
    }
    if (_shineMC) {
      _shineMC->setWidth(484);
      _shineMC->setHeight(591);
    }
    // The package gets its own open button, a second copy of the clip placed to the right of the
    // first. It is a child of the view rather than of the main sprite, and packsIn starts it along
    // with the first button.
    _openBtnMC2 = swf->hasMovieClip("mc_openBtn") ? swf->createMovieClip("mc_openBtn") : nullptr;
    if (_openBtnMC2) {
      _openBtnMC2->setLoop(false);
      _openBtnMC2->setX(671);
      _openBtnMC2->setY(_openBtnMC ? _openBtnMC->y() : 505.7);
      _openBtnMC2->gotoAndStop(0);
      _openBtn2 = _openBtnMC2->getButton("openBtn");
      addChild(_openBtnMC2);
    } else {
      warnReward("no clip mc_openBtn; the package cannot be opened");
    }
    for (int i = 0; i < N && preparePack(i, picture, N == 1 ? kSinglePackScale : kPackScale); ++i) {
    }
    if (auto card0 = _cardMC->getMovie("card0"); card0 && _shineMC) {
      // With one pack the shine sits exactly on it; with more it is moved 30 left and 30 down from
      // the first pack.
      _shineMC->setX(card0->x() - (N > 1 ? 30 : 0));
      _shineMC->setY(card0->y() + (N > 1 ? 30 : 0));
    }
    _spCardSpr = _cardMC->getMovie("cardsp");
    if (_spCardSpr) {
      _spCardSpr->setLoop(false);
      _imgLoader = std::make_shared<VUXImageLoader>();
      _imgLoader->setImageSource("cardPackSP.png");
      _imgLoader->setPivotX(139);
      _imgLoader->setPivotY(185);
      if (auto holder = _spCardSpr->getSprite("card")) holder->addChild(_imgLoader);
      std::weak_ptr<ArenaRewardView> weak = std::static_pointer_cast<ArenaRewardView>(shared_from_this());
      _spCardSpr->setCompleteFunction([weak](SwfMovieClip& clip) {
        // The handler clears itself first, so it runs once even if the clip is played to its end
        // again. The second shine waits for this moment because it is placed at the package clip's
        // position.
        clip.setCompleteFunction(nullptr);
        auto self = weak.lock();
        if (self && !self->_disposed) self->addPurpleShine();
      });
      _spCardSpr->play();
    } else {
      warnReward("no cardMC.cardsp; the package is not shown");
    }
  }
  _playToFrameThenPlayNext(0, 3);
  // The packs start one after another, so the last one, card2 of 3 packs, marks the end of the
  // entrance. Its completion brings in the open buttons; without that clip they are brought in
  // directly, as nothing else would call packsIn.
  if (auto last = _cardMC->getMovie("card" + std::to_string(N - 1))) {
    std::weak_ptr<ArenaRewardView> weak = std::static_pointer_cast<ArenaRewardView>(shared_from_this());
    last->setCompleteFunction([weak](SwfMovieClip& clip) {
      clip.setCompleteFunction(nullptr);
      auto self = weak.lock();
      if (self && !self->_disposed) self->packsIn();
    });
  } else {
    warnReward("no pack clip card" + std::to_string(N - 1) + "; the open buttons come at once");
    packsIn();
  }
  CSoundManager::getInstance()->playSoundByName("sfx_player_levelup", 1, 1);
}

// Looks up the reward row and fills in the prize items and the label. It returns false when there
// are no packs to stage, and _initView then leaves only the close button. A prize1 of "p1-3" gives
// the kind "p1" and a _packNum of 3, while "p1-0" or another kind is refused.
bool ArenaRewardView::readRow() {
  _row = rewardRow(_userArenaInfo);
  if (!_row.isObject()) return false;
  auto [kind, count] = splitAtDash(_row.get("prize1").toString());
  _packNum = uintOf(count);
  if ((kind != "p1" && kind != "p2") || _packNum < 1) {
    warnReward("the row's packs \"" + _row.get("prize1").toString() +
               "\" are not p1/p2 with a count; only close works");
    // The fade and the clean-up in dispose both count by _packNum, so a refused row must not leave
    // a number behind.
    _packNum = 0;
    return false;
  }
  const int kindIndex = kind == "p1" ? 0 : 1;
  const char* prizes[2] = {"prize2", "prize3"};
  bool item2Shown = false;
  for (int i = 0; i < 2; ++i) {
    auto item = _mainSprite->getMovie("item" + std::to_string(i + 1));
    if (!item) continue;
    const rt::Value prize = _row.get(prizes[i]);
    // A missing, empty or "0" prize hides its item. For any other, the text before the dash names
    // the frame and the text after it is the amount shown.
    if (!prize.truthy() || prize.toString() == "0") {
      item->setVisible(false);
      continue;
    }
    if (i == 1) item2Shown = true;
    auto [label, amount] = splitAtDash(prize.toString());
    if (item->hasLabel(label))
      item->gotoAndStop(label);
    else
      warnReward("the item clip has no frame \"" + label + "\"");
    if (auto tf = item->getTextField("valueTF"))
      CFontUtils::setStarlingEmbeddedFonts(tf, rt::Value("× " + amount));
  }
  const rt::Value sp = _row.get("sp");
  // Only the text "0" stands for no package; any other value selects the layout with one.
  _hasSpPackage = !(sp.isString() && sp.asString() == "0");
  auto label = _mainSprite->getMovie("labelMC");
  // The label has one frame for each kind, 0 for p1 and 1 for p2, held to the clip's last frame.
  if (label) label->gotoAndStop(std::min(kindIndex, label->totalFrames() - 1));
  // When the second item is hidden or absent, the first item and the label move 70 to the right.
  if (!item2Shown) {
    if (auto item1 = _mainSprite->getMovie("item1")) item1->setX(item1->x() + 70);
    if (label) label->setX(label->x() + 70);
  }
  return true;
}

// Rewinds one pack clip and puts the picture into its "card" holder. Only a missing clip gives
// false, which stops the caller's loop; a clip without a holder still counts as prepared. A
// repeated call for the same pack keeps its picture and just sets the new scale.
bool ArenaRewardView::preparePack(int index, const std::string& picture, double scale) {
  auto clip = _cardMC->getMovie("card" + std::to_string(index));
  if (!clip) {
    warnReward("no pack clip card" + std::to_string(index) + "; the packs from it on are not shown");
    return false;
  }
  clip->setLoop(false);
  clip->gotoAndStop(0);
  auto holder = clip->getSprite("card");
  if (!holder) return true;
  std::shared_ptr<VUXImageLoader> loader;
  for (int i = 0; i < holder->numChildren() && !loader; ++i)
    loader = std::dynamic_pointer_cast<VUXImageLoader>(holder->getChildAt(i));
  if (!loader) {
    loader = std::make_shared<VUXImageLoader>();
    loader->setImageSource(picture);
    loader->setPivotX(153);
    loader->setPivotY(210);
    holder->addChild(loader);
  }
  loader->setScaleX(scale);
  loader->setScaleY(scale);
  return true;
}

// Staggers the entrance: this pack starts now, and reaching the given frame starts the pack with
// the next index by calling this method again. The chain ends by itself at the first index that
// has no clip.
void ArenaRewardView::_playToFrameThenPlayNext(int index, int frame) {
  auto clip = _cardMC ? _cardMC->getMovie("card" + std::to_string(index)) : nullptr;
  if (!clip) return;
  clip->gotoAndPlay(0);
  CToolMovieClip::o()->playToFrameSwfMovieClip(
      clip, uint32_t(frame), false,
      guarded([index, frame](ArenaRewardView& self) { self._playToFrameThenPlayNext(index + 1, frame); }));
}

void ArenaRewardView::packsIn() {
  if (_shineMC) {
    _shineMC->setVisible(true);
    _shineMC->gotoAndPlay(0);
  }
  std::weak_ptr<ArenaRewardView> weak = std::static_pointer_cast<ArenaRewardView>(shared_from_this());
  // Makes a completion handler that runs the given step once. A button therefore starts to take
  // taps only when its entrance has finished. If the first button's clip is missing, its step is
  // called directly, so the packs can still be opened through the tap layer.
  auto onEnd = [weak](void (ArenaRewardView::*step)()) {
    return [weak, step](SwfMovieClip& clip) {
      clip.setCompleteFunction(nullptr);
      auto self = weak.lock();
      if (self && !self->_disposed) ((*self).*step)();
    };
  };
  if (_openBtnMC) {
    _openBtnMC->setVisible(true);
    _openBtnMC->setCompleteFunction(onEnd(&ArenaRewardView::openBtnIn));
    _openBtnMC->gotoAndPlay(0);
  } else {
    openBtnIn();
  }
  if (_openBtnMC2) {
    _openBtnMC2->setVisible(true);
    _openBtnMC2->setCompleteFunction(onEnd(&ArenaRewardView::openBtn2In));
    _openBtnMC2->gotoAndPlay(0);
  }
}

// Lets the packs be opened, through the button or through an invisible layer over the pack area
// that raises the same event.
void ArenaRewardView::openBtnIn() {
  if (_openBtn) _openBtn->addEventListener(gpu::Event::TRIGGERED, _onOpen);
  if (!_cardMC) return;
  // The height is 480 less 80 for each pack, but at least 360: 1 pack gives 400, and 2 packs would
  // give 320 and so get 360. The sum is done in doubles, so a large unsigned count cannot wrap.
  auto skin =
      std::make_shared<gpu::Quad>(_cardMC->width() * 0.9, std::max(480.0 - 80.0 * _packNum, 360.0), 0xFFFFFF);
  skin->setAlpha(0);
  _clickLayer = std::make_shared<tqv::Button>(skin);
  _clickLayer->setX(475);
  _clickLayer->setY(360);
  // With the pivot at the centre, the position set above is the middle of the layer.
  _clickLayer->setPivotX(_clickLayer->width() / 2);
  _clickLayer->setPivotY(_clickLayer->height() / 2);
  _cardMC->addChild(_clickLayer);
  _clickLayer->addEventListener(gpu::Event::TRIGGERED, _onOpen);
}

// Gives the package its own tap layer. The packs' layer covers the whole pack area until now, so
// it is first narrowed and moved from x 475 to x 295 to make room for the package's layer at 660.
void ArenaRewardView::openBtn2In() {
  if (_openBtn2) _openBtn2->addEventListener(gpu::Event::TRIGGERED, _onOpenSp);
  if (!_cardMC) return;
  auto card0 = _cardMC->getMovie("card0");
  double height = 360;
  if (_clickLayer) {
    // Narrowed to the first pack, moved left (pivot kept at the centre).
    if (auto skin = _clickLayer->skin(); skin && card0) skin->setWidth(std::max(card0->width() - 50, 1.0));
    _clickLayer->setPivotX(_clickLayer->width() / 2);
    _clickLayer->setX(_clickLayer->x() - 180);
    height = _clickLayer->height();
  }
  // Falls back to a width of 1 when there is no package clip; the maximum below also keeps a very
  // narrow clip from giving a zero or negative width.
  const double width = _spCardSpr ? _spCardSpr->width() - 50 : 1;
  auto skin = std::make_shared<gpu::Quad>(std::max(width, 1.0), height, 0xFFFFFF);
  skin->setAlpha(0);
  _clickLayerSp = std::make_shared<tqv::Button>(skin);
  _clickLayerSp->setName("spOpenLayer");  // shown once the package's open button takes taps
  _clickLayerSp->setX(660);
  _clickLayerSp->setY(360);
  _clickLayerSp->setPivotX(_clickLayerSp->width() / 2);
  _clickLayerSp->setPivotY(_clickLayerSp->height() / 2);
  _cardMC->addChild(_clickLayerSp);
  _clickLayerSp->addEventListener(gpu::Event::TRIGGERED, _onOpenSp);
}

// Puts a second, purple shine behind the package. It takes its x from the package clip, and its y
// and scale from the first shine, so both glow at the same height and size.
void ArenaRewardView::addPurpleShine() {
  auto swf = StarlingSwfManager::o()->getSwf(LIBRARY);
  if (!swf || !swf->hasMovieClip("mc_shine") || !_shineMC || !_spCardSpr) {
    warnReward("no purple shine (mc_shine, shineMC or cardsp missing)");
    return;
  }
  _shineMC2 = swf->createMovieClip("mc_shine");
  _shineMC2->setColor(0x9100F0);
  // Inserting at the first shine's index pushes that shine up by one, so the new one lies directly
  // beneath it. The maximum turns the -1 for a shine that is not a child into the bottom position.
  _mainSprite->addChildAt(_shineMC2, std::max(_mainSprite->getChildIndex(_shineMC.get()), 0));
  _shineMC2->setX(_spCardSpr->x());
  _shineMC2->setY(_shineMC->y());
  _shineMC2->setScaleX(_shineMC->scaleX());
  _shineMC2->setScaleY(_shineMC->scaleY());
}

// Plays the opening first and asks for the cards only afterwards. If the package was opened
// earlier, _rewardData already holds the reply and no second request is made. After a failed
// request the reply is null, and _doCardShow returns without dealing anything.
void ArenaRewardView::_onOpenBtnClick() {
  CSoundManager::getInstance()->playClickSound();
  _playOpenPackageAnimation(guarded([](ArenaRewardView& self) {
    if (self._rewardData.isObject()) {
      self._doCardShow();
      return;
    }
    std::weak_ptr<ArenaRewardView> weak = std::static_pointer_cast<ArenaRewardView>(self.shared_from_this());
    self._queryReward([weak](const rt::Value& reply) {
      auto me = weak.lock();
      if (!me || me->_disposed) return;
      me->_rewardData = reply;
      me->_doCardShow();
    });
  }));
}

// Hides what invites a tap, plays the opening and then calls cb. Without a package the whole pack
// clip plays on. With one, the packs are faded singly, so that the package beside them stays in
// view. If there is nothing to animate, cb is called right away so that the cards still follow.
void ArenaRewardView::_playOpenPackageAnimation(std::function<void()> cb) {
  if (_openBtn) _openBtn->setVisible(false);
  if (_clickLayer) _clickLayer->setVisible(false);
  if (_shineMC) {
    _shineMC->gotoAndStop(0);
    _shineMC->setVisible(false);
  }
  if (!_hasSpPackage) {
    if (!_mcX) {
      cb();
      return;
    }
    _mcX->setCompleteFunction([cb](SwfMovieClip& clip) {
      clip.setCompleteFunction(nullptr);
      cb();
    });
    _mcX->gotoAndPlay(0, false);
    return;
  }
  // Every pack fades out; the last one carries on.
  auto* juggler = rewardJuggler();
  std::shared_ptr<gpu::Tween> last;
  for (unsigned i = 0; i < _packNum; ++i) {
    auto pack = _cardMC ? _cardMC->getMovie("card" + std::to_string(i)) : nullptr;
    if (!pack) break;
    auto tween = std::make_shared<gpu::Tween>(pack, 0.5, gpu::Transitions::LINEAR);
    tween->scaleTo(1.3);
    tween->fadeTo(0);
    // The tween owns its own onComplete, so capturing it strongly there would make a cycle that
    // keeps it alive.
    std::weak_ptr<gpu::Tween> weakTween = tween;
    tween->onComplete =
        guarded([weakTween](ArenaRewardView& self) { self._removeTween(weakTween.lock(), nullptr); });
    _openTweens.push_back(tween);
    last = tween;
  }
  if (!last || !juggler) {
    if (!juggler) warnReward("no GPU engine; the packs open without their fade");
    _openTweens.clear();
    cb();
    return;
  }
  std::weak_ptr<gpu::Tween> weakLast = last;
  // Replaces the plain handler set in the loop. With 3 packs the first two tweens only remove
  // themselves, while the third also calls cb. The tweens join the juggler only after this, when
  // their handlers are final.
  last->onComplete =
      guarded([weakLast, cb](ArenaRewardView& self) { self._removeTween(weakLast.lock(), cb); });
  for (const auto& t : _openTweens) juggler->add(t);
}

// Takes the tween out of the juggler and the list before cb runs, so the next step finds it gone.
// A null tween skips the removal but still lets cb run.
void ArenaRewardView::_removeTween(const std::shared_ptr<gpu::Tween>& tween,
                                   const std::function<void()>& cb) {
  if (tween) {
    if (auto* j = rewardJuggler()) j->remove(tween.get());
    _openTweens.erase(std::remove(_openTweens.begin(), _openTweens.end(), tween), _openTweens.end());
  }
  if (cb) cb();
}

// Sends the reward request with the card-count check blocked and the loading overlay up. cb gets
// the reply, or null after a failure that has already been reported to the player. After a success
// the block stays on until the summary or dispose lets it go.
void ArenaRewardView::_queryReward(std::function<void(const rt::Value&)> cb) {
  CardCountsCheckService::toBlock(true);
  _blocking = true;
  CEngine::enterModule(kRewardOverlay);
  std::weak_ptr<ArenaRewardView> weak = std::static_pointer_cast<ArenaRewardView>(shared_from_this());
  CRemoteCall::o()->request(REWARD_ROUTE, rt::Value::object(),
                            CRemoteCall::Action([weak, cb](const rt::Value& reply) {
                              // Done before the view is looked at, since the overlay has to go
                              // even when the screen was closed during the request.
                              CEngine::exitModule(kRewardOverlay);
                              // A success without its card list holds no reward to show: a failure.
                              const bool failed = ArenaDraft::replyFailed(reply) || !reply.get("cardlist").isArray();
                              if (failed) {
                                warnReward("the reward request failed: " + rt::JSON::stringify(reply));
                                MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply)));
                              }
                              auto self = weak.lock();
                              // A screen gone has let the capacity check go on its way out.
                              if (!self || self->_disposed) return;
                              // No summary follows: the capacity check is let go here.
                              if (failed) self->_releaseBlock();
                              cb(failed ? rt::Value(nullptr) : reply);
                            }));
}

void ArenaRewardView::_doCardShow() {
  _rewardDataex = rt::Value::array();
  if (!_rewardData.isObject()) return;
  // Tells the close button that these cards have had their showing, so it does not present them
  // again.
  _cardsDealt = true;
  if (_openBtn) {
    _openBtn->removeEventListener(gpu::Event::TRIGGERED, _onOpen);
    _openBtn->setVisible(false);
  }
  _pending.clear();
  _rewardDataex = _dealtCards();
  const rt::Value list = _rewardData.get("cardlist");
  // The ids are counted by the dealt cards rather than by the list, so the limit applies here too:
  // of 70 ids, 64 are queued.
  for (size_t i = 0; i < _rewardDataex.size(); ++i) _pending.push_back(list[i]);
  // Opens the sequence; while this is false, _showNextCard and onSkip do nothing. A reward without
  // cards goes straight to the ending.
  _sequence = true;
  if (_pending.empty()) {
    _showWeiboByDemand();
    return;
  }
  rt::Value id = _pending.front();
  _pending.pop_front();
  showCard(id);
}

// Turns the reply's ids into cards, at most kMaxRewardCards of them. An id that the tables do not
// know is logged but still gets its place, so card i keeps matching entry i of the list, which
// _doCardShow relies on.
rt::Value ArenaRewardView::_dealtCards() const {
  rt::Value cards = rt::Value::array();
  const rt::Value list = _rewardData.isObject() ? _rewardData.get("cardlist") : rt::Value();
  if (!list.isArray() && !list.isUndefined()) warnReward("the reward's cardlist is no list; no cards");
  const size_t count = list.isArray() ? std::min(list.size(), kMaxRewardCards) : 0;
  if (list.isArray() && list.size() > count)
    warnReward("the reward holds more than 64 cards; the rest is dropped");
  for (size_t i = 0; i < count; ++i) {
    auto card = std::make_shared<Card>();
    if (!card->initWithCardid(list[i].toInt()))
      warnReward("card " + list[i].toString() + " is not in the card tables");
    cards.push(rt::Value(card));
  }
  return cards;
}

// Notes a card of rarity above 3 for sharing, a later one replacing an earlier one, and then shows
// the card. The note is made before the skip test, so skipped cards can be shared as well.
void ArenaRewardView::showCard(const rt::Value& id) {
  auto card = std::make_shared<Card>();
  card->initWithCardid(id.toInt());
  if (card->get("rarity").toNumber() > 3) _shareCardInfo = card;
  if (_skip) return;
  CEngine::enterModule(
      "CModuleCardShow",
      rt::Value::object({{"card", rt::Value(card)}, {"tweenEnable", false}, {"inShop", true}}));
}

// Shows one card per call, or runs through all the remaining ones when skipping. If 5 cards are
// dealt and the skip comes at the second, cards 3 to 5 are passed to showCard without being
// displayed, the flag is cleared and the method returns. The summary then comes with the next
// call, which finds the queue empty and the flag down.
void ArenaRewardView::_showNextCard() {
  if (!_sequence) return;
  while (true) {
    if (_pending.empty()) {
      if (!_skip) _showWeiboByDemand();
      _skip = false;
      return;
    }
    rt::Value id = _pending.front();
    _pending.pop_front();
    showCard(id);
    if (!_skip) return;
  }
}

void ArenaRewardView::onSkip() {
  if (!_sequence || _disposed) return;
  // A skip that arrives before the sequence has returned above and keeps its listener. The first
  // one that counts takes the listener off, so the rest of the cards are run through only once.
  if (_listeningSkip) {
    CEventBus::sharedBus()->removeEventListener(SKIP, _onSkip);
    _listeningSkip = false;
  }
  _skip = true;
  _showNextCard();
}

// Ends the sequence and opens the shop module with the dealt cards. That module's callback reaches
// _onCloseBtnClick without an event, which leaves this screen only if there is no package;
// otherwise it stays so that the package can be opened. Without cards the same rule is applied
// directly.
void ArenaRewardView::_showWeiboByDemand() {
  _sequence = false;
  if (_rewardDataex.isArray() && _rewardDataex.size() > 0) {
    std::weak_ptr<ArenaRewardView> weak = std::static_pointer_cast<ArenaRewardView>(shared_from_this());
    CEngine::enterModule("CModuleShop",
                         rt::Value::object({{"showAfter", _rewardDataex},
                                            {"exitim", true},
                                            {"showBefore", rt::Value::function([weak](const rt::ValueList&) {
                                               auto self = weak.lock();
                                               if (self && !self->_disposed) self->_onCloseBtnClick();
                                               return rt::Value();
                                             })}}));
  } else if (!_hasSpPackage) {
    CEngine::exitModule(MODULE);
  }
  _shareWeibo();
  _releaseBlock();
}

void ArenaRewardView::_releaseBlock() {
  // The exchange reads and clears the flag in one step, so a block is released once although a
  // failure, the summary and dispose all come here.
  if (!std::exchange(_blocking, false)) return;
  CardCountsCheckService::toBlock(false);
}

void ArenaRewardView::_shareWeibo() {
  if (!_shareCardInfo) return;
  // The callbacks below capture the card and not the view, so the share goes on after the screen
  // has closed.
  auto card = _shareCardInfo;
  CClass::getClassAsync("vuxt.cardShow", "cardshow.swf", nullptr, [card](const rt::ValueList& args) {
    auto cls = args.empty() ? nullptr : args[0].as<fl::SymbolClass>();
    auto clip = cls ? std::dynamic_pointer_cast<fl::MovieClip>(cls->create({nullptr})) : nullptr;
    auto view = clip ? CardFaces::newCardShowView(clip) : nullptr;
    if (!view) {
      warnReward("no vuxt.cardShow in cardshow.swf; the card is not shared");
      return;
    }
    auto scene = VUXDirector::o()->currentFlashScene();
    auto layer = scene ? scene->normalLayer() : nullptr;
    // The card view is on the scene's layer, at the bottom, only while it is filled with data; the
    // snapshot is taken after its removal. Without a layer it is filled and drawn all the same.
    if (layer) layer->addChildAt(view, 0);
    view->refreshWithData(card);
    if (layer) layer->removeChild(view);
    auto* lang = CToolLanguage::o();
    // The language keys are built from the card's own fields: a rarity of 4 looks up
    // "SSLIST_RARITY_4".
    rt::Value params = rt::Value::object(
        {{"value1", lang->getLanguageString("SSLIST_RARITY_" + card->get("rarity").toString())},
         {"value2", lang->getLanguageString("CARD_NAME_" + card->get("cardtype").toString())},
         {"productName", CApplicationConfig::o()->productName()}});
    const std::string text = lang->getLanguageString("WEIBO_SHARE_CARDSHOW22", params);
    CImageUtils::GetSnapShotBitmapData(view, [text](const std::shared_ptr<fl::BitmapData>& data) {
      if (!data) {
        warnReward("no snapshot of the card; it is not shared");
        return;
      }
      auto image = std::make_shared<fl::Bitmap>(data, "auto", false);
      CEngine::enterModule(
          "CModuleShareWeibo",
          rt::Value::object({{"style", 3},
                             {"defaultTxt", text},
                             {"image", rt::Value(std::static_pointer_cast<rt::Object>(image))}}));
    });
  });
}

// Serves two callers: the close button passes its event and leaves at once, while the summary's
// callback passes none and leaves only when no package remains on the screen.
void ArenaRewardView::_onCloseBtnClick(gpu::Event* event) {
  if (event) {
    CSoundManager::getInstance()->playClosePanelSound();
    // A reward taken through the package alone: its dealt cards are shown before the screen goes.
    const rt::Value dealt = _rewardData.isObject() && !_cardsDealt ? _dealtCards() : rt::Value::array();
    _cardsDealt = true;
    // Leaving the module can end this view, so the dealt cards were put into a local beforehand
    // and no member is read from here on.
    CEngine::exitModule(MODULE);
    if (dealt.size() > 0)
      CEngine::enterModule("CModuleShop", rt::Value::object({{"showAfter", dealt}, {"exitim", true}}));
    return;
  }
  if (!_hasSpPackage) CEngine::exitModule(MODULE);
}

// The counterpart of _onOpenBtnClick for the package: a reply already held is used directly, and
// otherwise it is requested and stored for the packs as well.
void ArenaRewardView::_onOpenSpBtnClick() {
  CSoundManager::getInstance()->playClickSound();
  if (_rewardData.isObject()) {
    _openSpPackage();
    return;
  }
  std::weak_ptr<ArenaRewardView> weak = std::static_pointer_cast<ArenaRewardView>(shared_from_this());
  _queryReward([weak](const rt::Value& reply) {
    auto self = weak.lock();
    if (!self || self->_disposed) return;
    self->_rewardData = reply;
    self->_openSpPackage();
  });
}

// Replaces the flat package picture with a face that can turn in depth, then has the award's face
// drawn for flip. A _backFace that already exists means the package has been opened, so a further
// call returns. When a step fails, the reason is logged and the method stops there.
void ArenaRewardView::_openSpPackage() {
  if (!_rewardData.isObject() || _backFace) return;
  if (_openBtn2) _openBtn2->setVisible(false);
  if (_clickLayerSp) _clickLayerSp->setVisible(false);
  if (!_imgLoader) {
    warnReward("no package picture; nothing to turn over");
    return;
  }
  _backAtlas = CToolStarlingImage::drawStarlingToTexture(*_imgLoader);
  auto texture = _backAtlas ? _backAtlas->getTexture("t") : nullptr;
  if (!texture) {
    warnReward("the package picture could not be drawn; nothing to turn over");
    return;
  }
  try {
    _backFace = std::make_shared<VUX3DImage>(texture, false, 0, 0);
  } catch (...) {
    warnReward("the package's back face could not be made (no GPU context)");
    return;
  }
  // The face is a child of the view and not of the package clip, so the picture's position has to
  // be converted out of the clip's coordinates.
  auto at = _imgLoader->localToGlobal(gpu::Point{_imgLoader->x(), _imgLoader->y()});
  _backFace->setX(at.x);
  _backFace->setY(at.y);
  addChild(_backFace);
  if (_spCardSpr) _spCardSpr->setVisible(false);
  const std::string award = awardCardId(_rewardData.get("sp"));
  if (award.empty()) {
    warnReward("the package holds no coin, diamond, fragment or ticket; it is not turned over");
    return;
  }
  std::weak_ptr<ArenaRewardView> weak = std::static_pointer_cast<ArenaRewardView>(shared_from_this());
  BigCardTextures::drawBigCardToTextureWithScale(
      rt::Value(award),
      [weak](const std::shared_ptr<gpu::Texture>& face) {
        auto self = weak.lock();
        if (!self || self->_disposed) {
          // With the view gone, nobody else would take over the finished texture, so it is
          // released here.
          if (face) face->dispose();
          return;
        }
        self->flip(face);
      },
      kAwardScaleX, kAwardScaleY);
}

// Turns the package over in two halves. The back goes from 0 to 90 degrees in 0.5 seconds, until
// it is edge-on and can be hidden unnoticed; then the front goes from -90 to 0 in 0.6 seconds, and
// the reward box opens.
void ArenaRewardView::flip(const std::shared_ptr<gpu::Texture>& face) {
  if (!face || !_backFace) {
    warnReward("no award face; the package stays on its back");
    return;
  }
  try {
    _frontFace = std::make_shared<VUX3DImage>(face, true, _backFace->starlingTexture()->width() * 0.5, 0);
    _frontFace->setName("spFront");  // added as the turn starts
  } catch (...) {
    // No face has taken the texture over at this point, so it is disposed here.
    face->dispose();
    warnReward("the award face could not be made (no GPU context)");
    return;
  }
  if (_spCardSpr) {
    _frontFace->setX(_spCardSpr->x());
    _frontFace->setY(_spCardSpr->y());
  }
  _frontFace->setPivotX(137);
  _frontFace->setPivotY(187);
  _frontFace->setRotationY(-90);
  addChild(_frontFace);
  auto back = _backFace, front = _frontFace;
  auto boxed = guarded([](ArenaRewardView& self) {
    rt::Value items = rt::Value::array();
    const rt::Value sp = self._rewardData.get("sp");
    // The box lists each entry of the package, while the turned face shows only the one that
    // awardCardId chose.
    for (const auto& key : sp.keys()) items.push(rt::Value::object({{"name", key}, {"value", sp.get(key)}}));
    RewardBox::popWithData(rt::Value("恭喜获得神秘奖励:"), items);
  });
  auto turnFront = guarded([back, front, boxed](ArenaRewardView&) {
    back->setVisible(false);
    tw::TweenLite::to(front, 0.6,
                      tw::Vars{{"rotationY", 0}}.setEase(&tw::Back::easeOutOvershoot3).setOnComplete(boxed));
  });
  tw::TweenLite::to(back, 0.5,
                    tw::Vars{{"rotationY", 90}}.setEase(&tw::Circ::easeIn).setOnComplete(turnFront));
}

// Takes the view out of everything that could still call it. The flag is set first, so a repeated
// call returns and guarded steps that fire during the clean-up do nothing.
void ArenaRewardView::dispose() {
  if (_disposed) return;
  _disposed = true;
  // Needed when the screen closes during a request or between the cards, as the summary that would
  // release the block no longer comes.
  _releaseBlock();
  auto* bus = CEventBus::sharedBus();
  bus->removeEventListener(CARD_SHOW_EXIT, _onCardShowExit);
  bus->removeEventListener(SKIP, _onSkip);
  if (auto* j = rewardJuggler())
    for (const auto& t : _openTweens) j->remove(t.get());
  _openTweens.clear();
  // Killing the turn also stops its chain: the front's turn and the reward box hang on the
  // completion of the tween before them.
  for (const auto& tweened : {_backFace, _frontFace})
    if (tweened) tw::TweenLite::killTweensOf(tweened.get());
  for (const auto& clip : {_openBtnMC, _openBtnMC2, _mcX, _spCardSpr})
    if (clip) clip->setCompleteFunction(nullptr);
  if (_cardMC)
    for (unsigned i = 0; i < _packNum; ++i) {
      auto pack = _cardMC->getMovie("card" + std::to_string(i));
      if (!pack) break;
      pack->setCompleteFunction(nullptr);
    }
  if (_closeBtn) _closeBtn->removeEventListener(gpu::Event::TRIGGERED, _onClose);
  if (_openBtn) _openBtn->removeEventListener(gpu::Event::TRIGGERED, _onOpen);
  if (_openBtn2) _openBtn2->removeEventListener(gpu::Event::TRIGGERED, _onOpenSp);
  if (_clickLayer) _clickLayer->removeEventListener(gpu::Event::TRIGGERED, _onOpen);
  if (_clickLayerSp) _clickLayerSp->removeEventListener(gpu::Event::TRIGGERED, _onOpenSp);
  VUXSprite::dispose();
  // Released after the base class has disposed the view, since the back face is drawn from this
  // atlas until then.
  if (_backAtlas) _backAtlas->dispose();
  StarlingSwfManager::o()->disposeStarlingSwf(LIBRARY);
}
