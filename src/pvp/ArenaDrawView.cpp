/*
 * Drives the draft as a loop of callbacks. initView builds the screen and shows the first offer;
 * _refreshCardlistView fills the faces and starts the entry animation, whose end opens picking. A
 * press then runs through onSelect, onDrawReply and afterPick, which either asks for the next
 * offer and returns to _refreshCardlistView after the leave animation, or hands the picks to the
 * deck editor. _allowSubmit and _offer decide whether a press counts, and _disposed stops
 * callbacks that arrive late.
 */
#include "pvp/ArenaDrawView.h"

#include <cmath>
#include <utility>

#include "artlib/Button.h"
#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "artlib/SwfButton.h"
#include "artlib/SwfMovieClip.h"
#include "artlib/SwfSprite.h"
#include "assets/CFontUtils.h"
#include "assets/VFlashImagePreload.h"
#include "ctl/List.h"
#include "data/Card.h"
#include "gpu/AssetManager.h"
#include "gpu/Image.h"
#include "gpu/Starling.h"
#include "gpu/TextField.h"
#include "gpu/Tween.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLog.h"
#include "pvp/ArenaCardRenderer.h"
#include "pvp/ArenaHintRenderer.h"
#include "rewards/GpuCardFaces.h"
#include "rt/Json.h"
#include "rt/Loop.h"
#include "ui/CToolMovieClip.h"
#include "ui/VUXList.h"

namespace {

constexpr const char* kDrawViewOverlay = "CModuleNetworkLoading";

void warnDrawView(const std::string& what) { CToolLog::o()->warn("ArenaDrawView: " + what); }

// Null when no GPU engine is running, so callers test the result before they add or remove a
// tween.
gpu::Juggler* drawJuggler() {
  auto* engine = gpu::Starling::current();
  return engine ? &engine->juggler() : nullptr;
}

// Passes a null clip through, so a missing art part can be wrapped without a test at the call.
std::shared_ptr<SwfMovieClip> stoppedAtZero(std::shared_ptr<SwfMovieClip> clip) {
  if (clip) {
    clip->setLoop(false);
    clip->gotoAndStop(0);
  }
  return clip;
}

}  // namespace

const rt::ClassInfo& ArenaDrawView::cls() {
  using G = double (ArenaDrawView::*)() const;
  using S = void (ArenaDrawView::*)(double);
  // Getter and setter share one name, so the casts pick the overload. The names make the heights
  // reachable for a tween, which addresses a property by its text.
  static const rt::ClassInfo c =
      rt::ClassInfo::make<ArenaDrawView>("kestrove.pvp.ArenaDrawView", &VUXSprite::cls())
          .prop("cardviewLClipRectHeight", static_cast<G>(&ArenaDrawView::cardviewLClipRectHeight),
                static_cast<S>(&ArenaDrawView::cardviewLClipRectHeight))
          .prop("cardviewMClipRectHeight", static_cast<G>(&ArenaDrawView::cardviewMClipRectHeight),
                static_cast<S>(&ArenaDrawView::cardviewMClipRectHeight))
          .prop("cardviewRClipRectHeight", static_cast<G>(&ArenaDrawView::cardviewRClipRectHeight),
                static_cast<S>(&ArenaDrawView::cardviewRClipRectHeight));
  return c;
}

namespace {
// The comma expression turns the registration into an initializer, so it runs during static
// initialization, before a view can ask for its properties by name.
const bool drawViewRegistered = (rt::registerClass(ArenaDrawView::cls()), true);
// Indexed by slot. The texts must match the property names registered in cls(), or the reveal
// tween has nothing to drive.
constexpr const char* kClipProps[3] = {"cardviewLClipRectHeight", "cardviewMClipRectHeight",
                                       "cardviewRClipRectHeight"};
}  // namespace

// A drawList that is no array becomes an empty one, so that onDrawReply can push to it.
ArenaDrawView::ArenaDrawView(rt::Value cardlist, std::string requestUrl, unsigned progress, rt::Value drawList)
    : VUXSprite("ArenaDrawView"),
      _cardlist(std::move(cardlist)),
      _requestUrl(std::move(requestUrl)),
      _drawCount(progress),
      _drawList(drawList.isArray() ? std::move(drawList) : rt::Value::array()) {}

ArenaDrawView::~ArenaDrawView() = default;

// Building takes two steps because initView uses shared_from_this, which works only once a
// shared_ptr owns the view; the constructor is too early for it.
std::shared_ptr<ArenaDrawView> ArenaDrawView::create(const rt::Value& cardlist, const std::string& requestUrl,
                                                     unsigned progress, const rt::Value& drawList) {
  auto view = std::make_shared<ArenaDrawView>(cardlist, requestUrl, progress, drawList);
  view->initView();
  return view;
}

// Wraps f for use as a later callback. The weak pointer does not keep the view alive while
// waiting, the lock keeps it alive during the call, and a view that is gone or disposed turns the
// call into nothing.
template <class F>
std::function<void()> ArenaDrawView::guarded(F f) {
  std::weak_ptr<ArenaDrawView> weak = std::static_pointer_cast<ArenaDrawView>(shared_from_this());
  return [weak, f]() mutable {
    auto self = weak.lock();
    if (self && !self->_disposed) f(*self);
  };
}

void ArenaDrawView::initView() {
  auto swf = StarlingSwfManager::o()->getSwf(LIBRARY);
  _main = swf && swf->hasSprite("spr_main") ? swf->createSprite("spr_main") : nullptr;
  if (!_main) {
    warnDrawView(std::string("no sprite spr_main in ") + LIBRARY + "; the screen is empty");
  } else {
    addChild(_main);
    if (auto bg = _main->getSprite("bg")) {
      auto* config = CApplicationConfig::o();
      // A view without a size of its own falls back to the stage size for the dimmed background.
      auto quad = std::make_shared<gpu::Quad>(width() > 0 ? width() : config->STAGE_WIDTH,
                                              height() > 0 ? height() : config->STAGE_HEIGHT, 0x000000);
      quad->setAlpha(0.5);
      bg->addChild(quad);
    }
    _closeBtn = _main->getButton("closeBtn");
    _hintBtn = _main->getButton("hintBtn");
    if (_closeBtn) _closeBtn->addEventListener(gpu::Event::TRIGGERED, _onClose);
    if (_hintBtn) _hintBtn->addEventListener(gpu::Event::TRIGGERED, _onHint);
    for (int i = 0; i < 3; ++i) {
      _selectBtns[i] = _main->getButton("selectBtn" + std::to_string(i + 1));
      if (_selectBtns[i]) _selectBtns[i]->addEventListener(gpu::Event::TRIGGERED, _onSelect);
    }
    _hintPanel = stoppedAtZero(_main->getMovie("hintPanel"));
    _hintMc = _hintPanel ? _hintPanel->getSprite("mc") : nullptr;
    _closeHintBtn = _hintMc ? _hintMc->getButton("closeHintBtn") : nullptr;
    if (_closeHintBtn) {
      _closeHintBtn->setVisible(false);
      _closeHintBtn->addEventListener(gpu::Event::TRIGGERED, _onCloseHint);
    }
  }

  // The summary list is made even when the art lacks its place, so the other methods can use
  // _hintList without a null test.
  _hintList = std::make_shared<VUXList>();
  _hintList->setX(12);
  _hintList->setY(0);
  _hintList->setSize(180, 640);
  ctl::ListLayout vertical;
  vertical.gap = 10;
  _hintList->setLayout(vertical);
  _hintList->setItemRendererFactory([] { return std::make_shared<ArenaHintRenderer>(); });
  _hintList->setVisible(false);
  if (auto listPos = _hintMc ? _hintMc->getSprite("listPos") : nullptr) listPos->addChild(_hintList);
  else warnDrawView("no hintPanel.mc.listPos; the summary list is not shown");
  if (_main) {
    _progressTF = _main->getTextField("progress");
    _totalLevelTF = _main->getTextField("totalLevel");
  }
  if (_progressTF) CFontUtils::setStarlingEmbeddedFonts(_progressTF);
  if (_totalLevelTF) CFontUtils::setStarlingEmbeddedFonts(_totalLevelTF);

  for (int i = 0; i < 3; ++i) {
    Slot& slot = _slots[i];
    auto pos = _main ? _main->getSprite("cardPos" + std::to_string(i + 1)) : nullptr;
    slot.slide = stoppedAtZero(pos ? pos->getMovie("slide") : nullptr);
    auto card = slot.slide ? slot.slide->getSprite("card") : nullptr;
    if (!card) warnDrawView("slot " + std::to_string(i + 1) + " has no slide.card; its face is not shown");
    slot.fireS = card ? card->getMovie("fireS") : nullptr;
    slot.fireA = card ? card->getMovie("fireA") : nullptr;
    for (const auto& fire : {slot.fireS, slot.fireA})
      if (fire) fire->setLoop(false);
    // The face is made even when the slot has no card sprite, so later code can reach it without a
    // test. It goes in at index 0, beneath the fire clips.
    slot.face = GpuCardFaces::newFace(GpuCardFaces::Kind::Big);
    slot.face->view()->setScaleX(kFaceScale);
    slot.face->view()->setScaleY(kFaceScale);
    if (card) card->addChildAt(slot.face->view(), 0);
    if (slot.face->clickLayer()) slot.face->clickLayer()->addEventListener(gpu::Event::TRIGGERED, _onFace);
  }

  _list = std::make_shared<VUXList>();
  _list->setX(20);
  _list->setY(503);
  _list->setSize(940, 130);
  ctl::ListLayout horizontal;
  horizontal.direction = ctl::ListLayout::Direction::Horizontal;
  horizontal.gap = 5;
  _list->setLayout(horizontal);
  _list->setItemRendererFactory([] { return std::make_shared<ArenaCardRenderer>(); });
  addChild(_list);

  // The pool comes first: showPool shows its lists and _refreshProgress prints its level sum.
  // Later rounds do not rebuild it; afterPick adds to it instead.
  _pool.rebuild(_drawList);
  showPool();
  _refreshCardlistView(_cardlist);
  _refreshProgress();
}

// Gives both lists fresh collections over the pool's current arrays.
void ArenaDrawView::showPool() {
  _hintList->setDataProvider(std::make_shared<ctl::ListCollection>(_pool.rows()));
  _list->setDataProvider(std::make_shared<ctl::ListCollection>(_pool.strip()));
}

// Runs on each step of a reveal tween. With 325 stored and 333 coming in, the top goes to 620 -
// 325 = 295 and the height becomes 333, so the opening grows upward from near the bottom edge. A
// height that is not finite becomes 0.
void ArenaDrawView::setClipHeight(int slot, double v) {
  Slot& s = _slots[slot];
  s.clip.y = kRevealBottom - s.clip.height;
  s.clip.height = std::isfinite(v) ? v : 0;
  if (s.face) s.face->view()->setClipRect(s.clip);
}

// Puts an offer on the three faces and arranges for picking to open. The order is fill, preload,
// overlay off, entry animation, and only then _allowSubmit.
void ArenaDrawView::_refreshCardlistView(const rt::Value& cardlist) {
  _offer = ArenaDraft::offerIds(cardlist);
  if (!_offer) {
    // Nothing to pick from: the overlay goes, the picks stay refused, and only the close button works.
    CEngine::exitModule(kDrawViewOverlay);
    _allowSubmit = false;
    warnDrawView("the offer is not shown; only the close button works");
    return;
  }
  rt::Value pictures = rt::Value::array();
  for (int i = 0; i < 3; ++i) {
    auto card = std::make_shared<Card>();
    // An unknown id is logged but does not stop the round; the face is still refreshed with that
    // card.
    if (!card->initWithCardid(static_cast<int32_t>((*_offer)[i])))
      warnDrawView("card " + std::to_string((*_offer)[i]) + " is not in the card tables");
    _slots[i].face->refreshWithData(card);
    // Kept for _playEntryAnimation, which chooses between flare and slide by it.
    _slots[i].rarity = card->get("rarity").toNumber();
    if (card->get("originpic").truthy()) pictures.push(card->get("originpic").toString());
  }
  // Both steps are guarded separately, because the view can be disposed while the pictures load as
  // well as while the animation runs. With _drawCount 3 the log speaks of round 4.
  auto entry = guarded([](ArenaDrawView& self) {
    self._playEntryAnimation(self.guarded([](ArenaDrawView& me) {
      me._allowSubmit = true;
      CToolLog::o()->debug("ArenaDrawView: round " + std::to_string(me._drawCount + 1) + " of " +
                           std::to_string(ArenaDraft::kMaxCount) + " dealt, open for its pick");
    }));
  });
  // The callback holds only the guarded entry, so the overlay leaves even if the view has been
  // disposed meanwhile; just the animation is dropped.
  VFlashImagePreload::preloadList(
      pictures,
      [entry] {
        CEngine::exitModule(kDrawViewOverlay);
        rt::setTimeout(entry, 0);
      },
      true);
}

// Three picks read as "3 / 12". The level comes from the pool, so afterPick must have added the
// card before this runs.
void ArenaDrawView::_refreshProgress() {
  if (_progressTF)
    CFontUtils::setStarlingEmbeddedFonts(_progressTF, rt::Value(std::to_string(_drawCount) + " / " +
                                                                std::to_string(ArenaDraft::kMaxCount)));
  if (_totalLevelTF) CFontUtils::setStarlingEmbeddedFonts(_totalLevelTF, rt::Value(std::to_string(_pool.drawLevel())));
}

void ArenaDrawView::playRareSound() {
  auto swf = StarlingSwfManager::o()->getSwf(LIBRARY);
  auto sound = swf && swf->assets() ? swf->assets()->getSound(SOUND_RARE) : nullptr;
  if (!sound) {
    warnDrawView(std::string("no sound ") + SOUND_RARE + " in " + LIBRARY);
    return;
  }
  CSoundManager::getInstance()->playSound(sound, 1, 1);
}

// Starts all three slots together and hands cb to the last one alone, so it runs once.
void ArenaDrawView::_playEntryAnimation(std::function<void()> cb) {
  if (_slots[0].slide) _slots[0].slide->setCompleteFunction(nullptr);
  bool rare = false;
  // One rare card is enough, and several still give a single sound.
  for (const Slot& s : _slots) rare = rare || s.rarity >= 4;
  if (rare) playRareSound();
  // Flares left from the round before are hidden, rewound and cut from their completions before
  // new ones start.
  for (Slot& s : _slots)
    for (const auto& fire : {s.fireS, s.fireA})
      if (fire) {
        fire->setVisible(false);
        fire->gotoAndStop(0);
        fire->setCompleteFunction(nullptr);
      }
  for (int i = 0; i < 3; ++i) {
    Slot& s = _slots[i];
    std::function<void()> done = i == 2 ? cb : nullptr;
    // Rarity 5 and up takes fireS, 4 takes fireA. The slide is then set straight to its rest frame
    // and the clip rectangle does the revealing; a card below 4 plays its slide up to the dealt
    // frame.
    if (s.rarity >= 4) {
      if (auto fire = s.rarity >= 5 ? s.fireS : s.fireA) {
        fire->setCompleteFunction([](SwfMovieClip& clip) {
          clip.gotoAndStop(0);
          clip.setVisible(false);
        });
        fire->gotoAndPlay(0);
        fire->setVisible(true);
      }
      if (s.slide) s.slide->gotoAndStop(kRareFrame[i]);
      _tweenClipRect(i, done);
    } else if (s.slide) {
      s.slide->gotoAndPlay(0);
      CToolMovieClip::o()->playToFrameSwfMovieClip(s.slide, kDealtFrame[i], true,
                                                   done ? guarded([done](ArenaDrawView&) { done(); }) : nullptr);
    } else if (done) {
      done();
    }
  }
}

// Reveals a face by growing its clip rectangle from height 0 to 650 at even speed: after 0.4 of
// the 0.8 seconds the height is 325. cb runs through _removeTween.
void ArenaDrawView::_tweenClipRect(int slot, std::function<void()> cb) {
  Slot& s = _slots[slot];
  s.clip = fl::Rectangle{0, 0, kRevealWidth, 0};
  s.face->view()->setClipRect(s.clip);
  // A tween still running on this slot would go on writing the same height, so it leaves the
  // juggler first.
  if (s.tween)
    if (auto* j = drawJuggler()) j->remove(s.tween.get());
  s.tween = std::make_shared<gpu::Tween>(std::static_pointer_cast<ArenaDrawView>(shared_from_this()),
                                         kRevealSeconds, gpu::Transitions::LINEAR);
  s.tween->animate(kClipProps[slot], kRevealHeight);
  s.tween->onComplete = guarded([slot, cb](ArenaDrawView& self) { self._removeTween(slot, cb); });
  // With no juggler the tween would never complete. Calling _removeTween directly shows the whole
  // face and still runs cb, so the round goes on.
  if (auto* j = drawJuggler()) {
    j->add(s.tween);
  } else {
    warnDrawView("no GPU engine; the card is shown without its reveal");
    _removeTween(slot, cb);
  }
}

// Ends a reveal: the clip is lifted so the face shows in full, the slot forgets its tween, and cb
// comes last, when the slot is at rest.
void ArenaDrawView::_removeTween(int slot, const std::function<void()>& cb) {
  Slot& s = _slots[slot];
  s.face->view()->setClipRect(std::nullopt);
  if (auto tween = std::exchange(s.tween, nullptr))
    if (auto* j = drawJuggler()) j->remove(tween.get());
  if (cb) cb();
}

// One listener serves the three buttons; the slot is found by comparing the event's target with
// each of them.
void ArenaDrawView::_onSelectButtonClick(gpu::Event& e) {
  for (int i = 0; i < 3; ++i)
    if (_selectBtns[i] && e.currentTarget() == _selectBtns[i].get()) {
      onSelect(i);
      return;
    }
}

// The click sounds even when the press is then refused because picking is closed or there is no
// offer.
void ArenaDrawView::onSelect(int slot) {
  CSoundManager::getInstance()->playClickSound();
  if (!_allowSubmit || !_offer) return;
  // The id is fixed at the press and travels with the request, so the reply is booked for the card
  // that was sent.
  const uint32_t cardid = (*_offer)[slot];
  CEngine::enterModule(kDrawViewOverlay);
  std::weak_ptr<ArenaDrawView> weak = std::static_pointer_cast<ArenaDrawView>(shared_from_this());
  CRemoteCall::o()->request(ArenaDraft::DRAW_ROUTE, rt::Value::object({{"cardid", cardid}}),
                            CRemoteCall::Action([weak, slot, cardid](const rt::Value& reply) {
                              auto self = weak.lock();
                              if (!self || self->_disposed) return;
                              self->onDrawReply(slot, cardid, reply);
                            }));
}

// The overlay leaves on either outcome. A refusal changes nothing else, so _allowSubmit stays as
// it was and the player can pick again.
void ArenaDrawView::onDrawReply(int slot, uint32_t cardid, const rt::Value& reply) {
  CEngine::exitModule(kDrawViewOverlay);
  if (!ArenaDraft::changeAccepted(reply)) {
    warnDrawView("the pick of " + std::to_string(cardid) + " was refused: " + rt::JSON::stringify(reply));
    return;
  }
  // Picking closes here and reopens at the end of the next entry animation. The slot is remembered
  // so that _playLeaveAnimation can skip it.
  _drawList.push(cardid);
  _allowSubmit = false;
  _selectedSlot = slot;
  auto after = guarded([cardid](ArenaDrawView& self) { self.afterPick(cardid); });
  Slot& s = _slots[slot];
  if (!s.slide) {
    after();
    return;
  }
  // The pick run starts where the dealt card rests: the middle slot plays from frame 17 to 35, and
  // then afterPick follows.
  s.slide->gotoAndPlay(kPickFrom[slot]);
  CToolMovieClip::o()->playToFrameSwfMovieClip(s.slide, kPickTo[slot], true, after);
}

// Books the pick in the pool, shows it, and decides how the draft goes on. It must run once per
// accepted pick, as each call adds a card and raises the count.
void ArenaDrawView::afterPick(uint32_t cardid) {
  const int index = _pool.add(cardid);
  _list->setDataProvider(std::make_shared<ctl::ListCollection>(_pool.strip()));
  // add answers -1 for an id the tables do not know; there is then no card to scroll to, yet the
  // pick still counts as a round.
  if (index >= 0) _list->scrollToDisplayIndex(index, 0);
  _hintList->setDataProvider(std::make_shared<ctl::ListCollection>(_pool.rows()));
  _hintList->refreshAll();
  ++_drawCount;
  // After the eleventh pick the count is 11 and another offer is requested; after the twelfth it
  // is 12 and the deck editor opens.
  if (_drawCount < ArenaDraft::kMaxCount) {
    _queryNextCardlist();
    return;
  }
  // The last round has no further reply to refresh the texts, so it is done here.
  _refreshProgress();
  std::weak_ptr<ArenaDrawView> weak = std::static_pointer_cast<ArenaDrawView>(shared_from_this());
  // The editor gets a callback that closes this screen. It holds the view weakly, and it passes no
  // event, so no click sound plays.
  CEngine::enterModule("CModuleArenaCardEdit",
                       rt::Value::object({{"cardlist", _drawList}, {"enterCallback", rt::Value::function([weak](const rt::ValueList&) {
                                                                      if (auto self = weak.lock()) self->_onCloseClicked();
                                                                      return rt::Value();
                                                                    })}}));
}

void ArenaDrawView::_queryNextCardlist() {
  CEngine::enterModule(kDrawViewOverlay, rt::Value::object({{"blanktime", 1000}}));
  std::weak_ptr<ArenaDrawView> weak = std::static_pointer_cast<ArenaDrawView>(shared_from_this());
  CRemoteCall::o()->request(_requestUrl, rt::Value::object(), CRemoteCall::Action([weak](const rt::Value& reply) {
                              auto self = weak.lock();
                              if (!self || self->_disposed) return;
                              // Picking has been closed since the accepted pick and stays so on
                              // this path; the overlay must leave here, or it would cover the
                              // close button.
                              if (ArenaDraft::replyFailed(reply)) {
                                CEngine::exitModule(kDrawViewOverlay);
                                warnDrawView("the next round failed: " + rt::JSON::stringify(reply) +
                                             "; only the close button works");
                                return;
                              }
                              // The reply's count and list replace the ones kept locally,
                              // including the step afterPick has just added.
                              self->_cardlist = reply.get("cardlist");
                              self->_drawCount = reply.get("progress").toUint();
                              self->_drawList = reply.get("drawList").isArray() ? reply.get("drawList")
                                                                                : rt::Value::array();
                              // The new offer waits until the old cards have left, so a face does
                              // not change while it is still on view. The overlay stays up until
                              // _refreshCardlistView takes it down.
                              self->_playLeaveAnimation(self->guarded([](ArenaDrawView& me) {
                                me._refreshCardlistView(me._cardlist);
                                me._refreshProgress();
                              }));
                            }));
}

// Sends off the cards that were not picked, then runs cb once.
void ArenaDrawView::_playLeaveAnimation(std::function<void()> cb) {
  // A completion left on a slot by an earlier round must not run again when that slot next leaves.
  for (Slot& s : _slots)
    if (s.slide) s.slide->setCompleteFunction(nullptr);
  bool carried = false;
  for (int i = 0; i < 3; ++i) {
    Slot& s = _slots[i];
    // The first slot that leaves carries cb. With slot 0 picked, slot 1 carries it and slot 2 just
    // plays along.
    if (i == _selectedSlot || !s.slide) continue;
    s.slide->gotoAndPlay(kLeaveFrom[i]);
    if (!carried) {
      carried = true;
      s.slide->setCompleteFunction([cb](SwfMovieClip& clip) {
        clip.setCompleteFunction(nullptr);
        if (cb) cb();
      });
    }
  }
  // If no slot could play, cb runs at once so that the next round still appears.
  if (!carried && cb) cb();
}

void ArenaDrawView::_onCardViewClick(gpu::Event& e) {
  for (int i = 0; i < 3; ++i)
    if (_slots[i].face->clickLayer() && e.currentTarget() == _slots[i].face->clickLayer().get()) {
      onCardView(i);
      return;
    }
}

// Shows the card of a slot in the card window, on a Card made for it and not the one the face
// holds. Unlike onSelect, a refused press stays silent.
void ArenaDrawView::onCardView(int slot) {
  if (!_allowSubmit || !_offer) return;
  CSoundManager::getInstance()->playClickSound();
  auto card = std::make_shared<Card>();
  card->initWithCardid(static_cast<int32_t>((*_offer)[slot]));
  CEngine::enterModule("CModuleCardShow", rt::Value(card));
}

void ArenaDrawView::_onHintButtonClick(gpu::Event&) {
  CSoundManager::getInstance()->playClickSound();
  _hintList->setVisible(true);
  // The layer exists while the panel is open, so a second press does not stack another one.
  if (!_clickLayerHint) {
    auto* config = CApplicationConfig::o();
    // The quad is twice the stage and its pivot is half a stage in, so on a stage 1000 wide it
    // reaches from -500 to 1500. Pressing it closes the panel.
    auto skin = std::make_shared<gpu::Quad>(config->STAGE_WIDTH * 2.0, config->STAGE_HEIGHT * 2.0, 0x000000);
    skin->setAlpha(0.5);
    _clickLayerHint = std::make_shared<tqv::Button>(skin);
    _clickLayerHint->setPivotX(config->STAGE_WIDTH / 2.0);
    _clickLayerHint->setPivotY(config->STAGE_HEIGHT / 2.0);
    _clickLayerHint->addEventListener(gpu::Event::TRIGGERED, _onHintPanel);
    addChild(_clickLayerHint);
  }
  if (_closeHintBtn) _closeHintBtn->setVisible(true);
  if (!_hintPanel) return;
  // Added after the layer, so the panel lies above it and its own button can be pressed.
  addChild(_hintPanel);
  // Reopening during the closing run must drop that run's completion, which would otherwise hide
  // the list again.
  _hintPanel->setCompleteFunction(nullptr);
  _hintPanel->gotoAndPlay(0);
  CToolMovieClip::o()->playToFrameSwfMovieClip(_hintPanel, 10, true);
}

void ArenaDrawView::_onCloseHintButtonClick(gpu::Event&) {
  CSoundManager::getInstance()->playClickSound();
  // The member is emptied at once, so a repeated close finds no layer and the next opening makes a
  // new one.
  if (auto layer = std::exchange(_clickLayerHint, nullptr)) {
    layer->removeEventListener(gpu::Event::TRIGGERED, _onHintPanel);
    layer->removeFromParent(true);
  }
  if (!_hintPanel) return;
  std::weak_ptr<ArenaDrawView> weak = std::static_pointer_cast<ArenaDrawView>(shared_from_this());
  // The list and the close button are hidden at the end of the closing run, so they stay on the
  // panel while it leaves.
  _hintPanel->setCompleteFunction([weak](SwfMovieClip& clip) {
    clip.setCompleteFunction(nullptr);
    auto self = weak.lock();
    if (!self || self->_disposed) return;
    if (self->_closeHintBtn) self->_closeHintBtn->setVisible(false);
    self->_hintList->setVisible(false);
  });
  _hintPanel->gotoAndPlay(9);
}

// A null event means the close came from code, such as the deck editor's callback, and not from a
// press.
void ArenaDrawView::_onCloseClicked(gpu::Event* event) {
  if (event) CSoundManager::getInstance()->playClickSound();
  CEngine::exitModule("CModuleArenaDraw");
}

// Cuts every callback path before the display tree goes. The early return makes a second call
// harmless, so the art library is released once per view.
void ArenaDrawView::dispose() {
  if (_disposed) return;
  // Set before anything is torn down, so a guarded callback that fires during the steps below
  // already does nothing.
  _disposed = true;
  _allowSubmit = false;
  auto* j = drawJuggler();
  // Tweens leave the juggler and clips lose their completions, so neither can call back into a
  // disposed slot.
  for (Slot& s : _slots) {
    if (auto tween = std::exchange(s.tween, nullptr); tween && j) j->remove(tween.get());
    for (const auto& clip : {s.slide, s.fireS, s.fireA})
      if (clip) clip->setCompleteFunction(nullptr);
    if (s.face && s.face->clickLayer()) s.face->clickLayer()->removeEventListener(gpu::Event::TRIGGERED, _onFace);
  }
  if (_hintPanel) _hintPanel->setCompleteFunction(nullptr);
  if (_closeBtn) _closeBtn->removeEventListener(gpu::Event::TRIGGERED, _onClose);
  if (_hintBtn) _hintBtn->removeEventListener(gpu::Event::TRIGGERED, _onHint);
  if (_closeHintBtn) _closeHintBtn->removeEventListener(gpu::Event::TRIGGERED, _onCloseHint);
  for (const auto& b : _selectBtns)
    if (b) b->removeEventListener(gpu::Event::TRIGGERED, _onSelect);
  if (_clickLayerHint) _clickLayerHint->removeEventListener(gpu::Event::TRIGGERED, _onHintPanel);
  // The base class takes down the view first; the library its sprites were made from is released
  // after that.
  VUXSprite::dispose();
  StarlingSwfManager::o()->disposeStarlingSwf(LIBRARY);
}
