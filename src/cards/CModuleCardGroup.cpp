/*
 * Builds the deck overview from one card request, one art load and the decks the engine already
 * holds. The work starts after a short delay, runs through callbacks bound to the current entry,
 * and meets in _networkResMix, which the later of cards and art gets past. A failure leaves its
 * own loaded flag false, and that alone keeps the screen from being built. Success, failure and
 * exit may each call overlayDown, since it acts once per raised overlay.
 */
#include "cards/CModuleCardGroup.h"

#include "assets/CClass.h"
#include "assets/VFlashImagePreload.h"
#include "cards/CardEditFailure.h"
#include "cards/CardGroupMainView.h"
#include "data/DeckData.h"
#include "data/UserCardData.h"
#include "fl/MovieClip.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rt/Error.h"
#include "ui/DropScreen.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

namespace {
constexpr const char* kOverlay = "CModuleNetworkLoading";
}

void CModuleCardGroup::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  // Must come before the first forThisEntry below, so that the callbacks belong to the new entry.
  newEntry();
  _isPlayerDataLoaded = _isCardDataLoaded = _isUILoaded = false;
  _mc = nullptr;
  dropScreen(_view, _scene);
  _userCardsArr = nullptr;
  // Made here and not on a reply, because no decks are requested; _networkResMix uses it without a
  // null test.
  _deckParser = std::make_shared<DeckParser>();
  CEngine::enterModule(kOverlay);
  _overlayUp = true;
  // There are two guards: start covers the wait for the timer, and loaded, made when the timer
  // fires, covers the wait for the art.
  auto start = forThisEntry([](CModuleCardGroup& self, const rt::Value&) {
    auto loaded = self.forThisEntry([](CModuleCardGroup& s, const rt::Value& cls) { s._loadUIComplete(cls); });
    CClass::getClassAsync("card.group", "card_group.swf", nullptr, [loaded](const rt::ValueList& args) {
      // A load without a result is passed on as null, which _loadUIComplete handles as missing
      // art.
      loaded(args.empty() ? rt::Value(nullptr) : args[0]);
    });
    self._onRemoteCall();
  });
  // The handle is kept so that onExit can cancel a start that is still waiting.
  _delay = rt::TimerHandle::timeout(rt::Loop::Callback([start] { start(rt::Value()); }), DELAY_MS);
}

void CModuleCardGroup::overlayDown() {
  if (!_overlayUp) return;
  _overlayUp = false;
  CEngine::exitModule(kOverlay);
}

void CModuleCardGroup::_onRemoteCall() {
  // Nothing is fetched for this flag: it is set as the card request goes out, so it holds
  // _networkResMix back only until the delay has passed.
  _isPlayerDataLoaded = true;
  CRemoteCall::o()->request(CARDS_ROUTE, rt::Value::object(),
                            CRemoteCall::Action(forThisEntry([](CModuleCardGroup& self, const rt::Value& r) { self.onCards(r); })));
}

void CModuleCardGroup::onCards(const rt::Value& reply) {
  // Tested before the failure check, so a repeated reply that failed cannot show a message over a
  // screen already built.
  if (!isEnter() || _isCardDataLoaded) return;
  if (NetWorkCheckUtil::checkObjectData(reply)) {
    overlayDown();
    CardEditFailure::show("CModuleCardGroup: the card request failed", reply);
    return;
  }
  if (!(reply.isObject() && reply.get("allcards").isArray())) {
    // An overview without the owned cards would show every deck empty: as a failed request.
    overlayDown();
    CardEditFailure::show("CModuleCardGroup: the card reply carries no card list", reply);
    return;
  }
  // Set only after both failure exits, so a failed reply leaves it false and _networkResMix does
  // not get past its first line.
  _isCardDataLoaded = true;
  _userCardsParser = std::make_shared<UserCardsParser>();
  _userCardsArr = _userCardsParser->initWithData(reply, true);
  _networkResMix();
}

void CModuleCardGroup::_loadUIComplete(const rt::Value& symbol) {
  if (!isEnter()) return;
  auto cls = symbol.as<fl::SymbolClass>();
  if (!cls) {
    CToolLog::o()->error("CModuleCardGroup: card.group of card_group.swf cannot be had; no overview");
    overlayDown();
    return;
  }
  rt::Value borders = rt::Value::array({"smallCardBorder_1.png", "smallCardBorder_3.png", "smallCardBorder_4.png",
                                        "smallCardBorder_5.png"});
  // _isUILoaded is set only here, after the borders, so it stands for the art and the borders
  // together. The symbol class is captured because the clip is created only at this point.
  auto preloaded = forThisEntry([cls](CModuleCardGroup& self, const rt::Value&) {
    if (!self.isEnter()) return;
    if (!self._mc) self._mc = cls->createAs<fl::MovieClip>();
    self._isUILoaded = true;
    self._networkResMix();
  });
  VFlashImagePreload::preloadList(borders, [preloaded] { preloaded(rt::Value()); });
}

void CModuleCardGroup::_networkResMix() {
  if (!_isCardDataLoaded || !_isPlayerDataLoaded || !_isUILoaded) return;
  // No card to fill: an empty list for the screen; the card module keeps what it holds.
  if (_userCardsArr.isArray())
    CEngine::setData("CDataCards", _userCardsArr, false);
  else
    _userCardsArr = rt::Value::array();
  // The parser needs the owned cards before the decks are converted to them below.
  _deckParser->_configAllUserCardsParser(_userCardsParser);
  overlayDown();
  rt::Value decks = CEngine::getData("CDataDeck");
  rt::Value converted = nullptr;
  if (decks.isArray()) {
    // Decks that cannot be resolved are logged and shown as an empty list. Uncaught, the error
    // would leave this method before the screen is pushed.
    try {
      converted = _deckParser->_convertToUserCardWithParser(decks, _converteddecksArr);
    } catch (const rt::Error& e) {
      CToolLog::o()->error(std::string("CModuleCardGroup: the decks cannot be resolved: ") + e.what());
    }
  }
  _converteddecksArr = converted.isArray() ? converted : rt::Value::array();
  if (_view) return;
  _view = std::make_shared<CardGroupMainView>(_mc, _converteddecksArr, _userCardsArr);
  _scene = std::make_shared<VFlashLayerScene>();
  _scene->normalLayer()->addChild(_view);
  VUXDirector::o()->pushScene(_scene, nullptr, true);
}

void CModuleCardGroup::onExit(const rt::Value& params) {
  CModuleBase::onExit(params);
  newEntry();
  _delay.cancel();
  overlayDown();
  auto scene = std::move(_scene);
  _scene = nullptr;
  // _view stays set after this; the next onEnter or onDestroy hands it to dropScreen.
  if (scene) VUXDirector::o()->removeScene(scene);
}

void CModuleCardGroup::onDestroy(const rt::Value& params) {
  _converteddecksArr = rt::Value::array();
  _userCardsArr = nullptr;
  _deckParser = nullptr;
  _userCardsParser = nullptr;
  dropScreen(_view, _scene);
  CModuleBase::onDestroy(params);
}
