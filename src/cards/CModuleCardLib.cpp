/*
 * Opens the card library once the art and the replies to the card and deck requests are in; the
 * account data is read from the engine at once. Every successful arrival ends in check(), which
 * first sums the data flags up in _networkLoaded and then waits for the art. _failed stops check()
 * for the rest of the entry. After the scene is pushed, the owned cards are measured against the
 * capacity that CModuleCardCountsCheck keeps, and a message box tells the player when they exceed
 * it.
 */
#include "cards/CModuleCardLib.h"

#include "assets/CClass.h"
#include "cards/CModuleCardCountsCheck.h"
#include "cards/CardEditFailure.h"
#include "cards/CardLibraryView.h"
#include "common/MessageBox.h"
#include "data/CAccountInfo.h"
#include "data/DeckData.h"
#include "data/UserCardData.h"
#include "fl/MovieClip.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "ui/DropScreen.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

namespace {
constexpr const char* kOverlay = "CModuleNetworkLoading";
}

void CModuleCardLib::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  // Must come before the forThisEntry calls below, which bind their callbacks to the entry it
  // starts.
  newEntry();
  // check() builds nothing while a _view is set, so the one from an earlier entry has to go first.
  dropScreen(_view, _scene);
  _mc = nullptr;
  _uiLoaded = _networkLoaded = _isPlayerDataLoaded = _isCardDataLoaded = _isDeckDataLoaded = false;
  _failed = false;
  _userCardsArr = nullptr;
  auto loaded = forThisEntry([](CModuleCardLib& self, const rt::Value& cls) { self.onArt(cls); });
  CClass::getClassAsync("card.lib", "card_lib.swf", nullptr, [loaded](const rt::ValueList& args) {
    loaded(args.empty() ? rt::Value(nullptr) : args[0]);
  });
  CEngine::enterModule(kOverlay);
  _overlayUp = true;
  _userData = std::make_shared<CAccountInfo>();
  _userData->initWithData(CEngine::getData("CDataUserInfo"));
  // True without waiting, as the account data comes from the engine and not from a request.
  _isPlayerDataLoaded = true;
  CRemoteCall::o()->request(CARDS_ROUTE, rt::Value::object(),
                            CRemoteCall::Action(forThisEntry([](CModuleCardLib& self, const rt::Value& r) { self.onCards(r); })));
  CRemoteCall::o()->request(DECKS_ROUTE, rt::Value::object(),
                            CRemoteCall::Action(forThisEntry([](CModuleCardLib& self, const rt::Value& r) { self.onDecks(r); })));
}

void CModuleCardLib::onArt(const rt::Value& cls) {
  auto symbol = cls.as<fl::SymbolClass>();
  // A missing symbol and a failed creation both end as a null clip, so one test covers them.
  _mc = symbol ? symbol->createAs<fl::MovieClip>() : nullptr;
  if (!_mc) {
    CToolLog::o()->error("CModuleCardLib: card.lib of card_lib.swf cannot be had; no library");
    // Replies arriving later are still stored, but check() returns at this flag.
    _failed = true;
    overlayDown();
    return;
  }
  _uiLoaded = true;
  check();
}

void CModuleCardLib::overlayDown() {
  // Makes the call harmless when the overlay is already down, so every ending can call it, and the
  // overlay is exited once per raise.
  if (!_overlayUp) return;
  _overlayUp = false;
  CEngine::exitModule(kOverlay);
}

bool CModuleCardLib::failed(const rt::Value& reply, const char* what) {
  if (!NetWorkCheckUtil::checkObjectData(reply)) return false;
  failWith(reply, std::string("CModuleCardLib: the ") + what + " request failed");
  return true;
}

void CModuleCardLib::failWith(const rt::Value& reply, const std::string& context) {
  overlayDown();
  // Stays quiet after an earlier failure, so two failed requests give one message, and also once
  // the library is on screen.
  if (!_failed && !_view) CardEditFailure::show(context, reply);
  _failed = true;
}

void CModuleCardLib::onCards(const rt::Value& reply) {
  // failed() comes last because it takes the overlay down and may show a message; a repeated reply
  // has to be turned away before that.
  if (!isEnter() || _isCardDataLoaded || failed(reply, "card")) return;
  if (!(reply.isObject() && reply.get("allcards").isArray())) {
    // A library without the owned cards would show none and sell none: as a failed request.
    failWith(reply, "CModuleCardLib: the card reply carries no card list");
    return;
  }
  _isCardDataLoaded = true;
  _userCardsParser = std::make_shared<UserCardsParser>();
  _userCardsArr = _userCardsParser->initWithData(reply, true);
  check();
}

void CModuleCardLib::onDecks(const rt::Value& reply) {
  if (!isEnter() || _isDeckDataLoaded || failed(reply, "deck")) return;
  // Only the successful arrival of the deck reply counts here; its content is not read.
  _isDeckDataLoaded = true;
  _deckParser = std::make_shared<DeckParser>();
  check();
}

void CModuleCardLib::check() {
  if (_failed) return;
  if (_isPlayerDataLoaded && _isCardDataLoaded && _isDeckDataLoaded) {
    _networkLoaded = true;
    // No card to fill: the screen gets an empty list; the card module keeps what it holds.
    if (_userCardsArr.isArray())
      CEngine::setData("CDataCards", _userCardsArr, false);
    else
      _userCardsArr = rt::Value::array();
  }
  // Either half may come last: replies without art stop here, and so does art without replies. The
  // arrival that completes the pair goes on.
  if (!_networkLoaded || !_uiLoaded) return;
  overlayDown();
  if (_view) return;
  _view = std::make_shared<CardLibraryView>(_mc, _userCardsArr, _userData);
  _scene = std::make_shared<VFlashLayerScene>();
  _scene->normalLayer()->addChild(_view);
  // The capacity message waits for the end of the push and is bound to this entry, so leaving
  // before then drops it.
  auto pushed = forThisEntry([](CModuleCardLib& self, const rt::Value&) { self.toCardCountsLimitCheck(); });
  VUXDirector::o()->pushScene(_scene, [pushed] { pushed(rt::Value()); }, true);
}

void CModuleCardLib::toCardCountsLimitCheck() {
  // Exactly full is still allowed: with a capacity of 200, 200 cards give no message and 201 do.
  if (!_userCardsArr.isArray() || _userCardsArr.size() <= CModuleCardCountsCheck::cardCapacity()) return;
  uint32_t cap = CModuleCardCountsCheck::cardCapacity();
  // The text changes with the capacity and not with the card count: 499 still takes
  // CARD_COUNT_OVERMAX2, 500 takes CARD_COUNT_OVERMAX3.
  MessageBox::popWithData(CToolLanguage::o()->getLanguageString(cap > 499 ? "CARD_COUNT_OVERMAX3" : "CARD_COUNT_OVERMAX2",
                                                                 rt::Value::object({{"cap", cap}})));
}

void CModuleCardLib::onExit(const rt::Value& params) {
  CModuleBase::onExit(params);
  // Cuts off art, replies and the push callback still under way, so none of them acts on a library
  // that has been left.
  newEntry();
  overlayDown();
  // The member is emptied before the director is called, so a second exit finds no scene to
  // remove.
  auto scene = std::move(_scene);
  _scene = nullptr;
  if (scene) VUXDirector::o()->removeScene(scene);
}

void CModuleCardLib::onDestroy(const rt::Value& params) {
  _mc = nullptr;
  _userCardsParser = nullptr;
  _userData = nullptr;
  _userCardsArr = nullptr;
  // onExit removes the scene but leaves _view set, so the view is released here, before the base
  // class is torn down.
  dropScreen(_view, _scene);
  CModuleBase::onDestroy(params);
}
