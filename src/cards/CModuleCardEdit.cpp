/*
 * Runs three loads side by side that meet in _checkAllLoaded: each arrival sets its own flag and
 * calls it, and only the call that finds all three set goes on to build. Each load remembers the
 * entry number it started under, and an arrival with another number is dropped. _failed bars the
 * build for the rest of the entry, and _overlayUp keeps the overlay's enter and exit calls in
 * pairs.
 */
#include "cards/CModuleCardEdit.h"

#include "assets/CClass.h"
#include "cards/CardEditFailure.h"
#include "cards/CardEditView.h"
#include "data/DeckData.h"
#include "data/UserCardData.h"
#include "fl/MovieClip.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rt/Error.h"
#include "rt/Json.h"
#include "ui/DropScreen.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

namespace {
constexpr const char* kOverlay = "CModuleNetworkLoading";
}

void CModuleCardEdit::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  _deckId = params.isNullish() ? 0 : params.get("deckId").toNumber();
  // The earlier screen goes first, because a _view still set would make _checkAllLoaded return
  // before building a new one.
  dropScreen(_view, _scene);
  _mc = nullptr;
  _uiLoaded = _isCardDataLoaded = _isDeckDataLoaded = false;
  _failed = false;
  _converteddecksArr = rt::Value::array();
  // Must come before the two loads, which take entryNumber() for their callbacks.
  newEntry();
  _loadUI();
  _preloadNetwork();
}

void CModuleCardEdit::onExit(const rt::Value& params) {
  CModuleBase::onExit(params);
  // Outstanding art and replies carry the old number from here on, so none of them can push a
  // scene after the exit.
  newEntry();
  if (_overlayUp) {
    _overlayUp = false;
    CEngine::exitModule(kOverlay);
  }
  auto scene = std::move(_scene);
  _scene = nullptr;
  if (!scene) {
    _view = nullptr;
    return;
  }
  std::weak_ptr<CModuleCardEdit> me = std::static_pointer_cast<CModuleCardEdit>(shared_from_this());
  // The view is held until the director reports the scene removed. The weak pointer covers a
  // module destroyed before that.
  VUXDirector::o()->removeScene(scene, [me] {
    if (auto self = me.lock()) self->_view = nullptr;
  });
}

void CModuleCardEdit::_loadUI() {
  std::weak_ptr<CModuleCardEdit> me = std::static_pointer_cast<CModuleCardEdit>(shared_from_this());
  unsigned entry = entryNumber();
  CClass::getClassAsync("card.edit", "card_edit.swf", nullptr, [me, entry](const rt::ValueList& args) {
    auto self = me.lock();
    if (!self || !self->inEntry(entry)) return;
    // No argument and an argument of another type both give null here and end in the failure
    // branch below.
    auto cls = args.empty() ? nullptr : args[0].as<fl::SymbolClass>();
    self->_mc = cls ? cls->createAs<fl::MovieClip>() : nullptr;
    if (!self->_mc) {
      CToolLog::o()->error("CModuleCardEdit: card.edit of card_edit.swf cannot be had; no editor");
      // Replies still under way may be stored after this, but _checkAllLoaded stops at the flag,
      // and a failed one shows no second message.
      self->_failed = true;
      if (self->_overlayUp) {
        self->_overlayUp = false;
        CEngine::exitModule(kOverlay);
      }
      return;
    }
    self->_uiLoaded = true;
    self->_checkAllLoaded();
  });
}

void CModuleCardEdit::_preloadNetwork() {
  // The overlay goes up before the requests, so even an immediate failure finds it marked as up
  // and can take it down.
  CEngine::enterModule(kOverlay);
  _overlayUp = true;
  std::weak_ptr<CModuleCardEdit> me = std::static_pointer_cast<CModuleCardEdit>(shared_from_this());
  unsigned entry = entryNumber();
  CRemoteCall::o()->request(CARDS_ROUTE, rt::Value::object(), CRemoteCall::Action([me, entry](const rt::Value& r) {
                              if (auto self = me.lock()) self->onCards(r, entry);
                            }));
  CRemoteCall::o()->request(DECKS_ROUTE, rt::Value::object(), CRemoteCall::Action([me, entry](const rt::Value& r) {
                              if (auto self = me.lock()) self->onDecks(r, entry);
                            }));
}

bool CModuleCardEdit::failedReply(const rt::Value& reply, const char* what) {
  if (!NetWorkCheckUtil::checkObjectData(reply)) return false;
  failWith(reply, what);
  return true;
}

void CModuleCardEdit::failWith(const rt::Value& reply, const char* what) {
  if (_overlayUp) {
    _overlayUp = false;
    CEngine::exitModule(kOverlay);
  }
  // If both requests fail, the first shows its reason and sets the flag; the second then only
  // finds the overlay down already.
  if (!_failed) CardEditFailure::show(std::string("CModuleCardEdit: the ") + what + " request failed", reply);
  _failed = true;
}

void CModuleCardEdit::onCards(const rt::Value& reply, unsigned entry) {
  // The order matters: failedReply takes the overlay down and shows a message, so stale and
  // repeated replies must be sorted out before it is called.
  if (!inEntry(entry) || _isCardDataLoaded || failedReply(reply, "card")) return;
  if (!(reply.isObject() && reply.get("allcards").isArray())) {
    // Without the owned cards no deck can be edited (a save would drop them): as a failed request.
    CToolLog::o()->warn("CModuleCardEdit: the card reply carries no card list: " +
                        rt::JSON::stringify(reply));
    failWith(reply, "card");
    return;
  }
  _isCardDataLoaded = true;
  _userCardsParser = std::make_shared<UserCardsParser>();
  _userCardsArr = _userCardsParser->initWithData(reply, true);
  _checkAllLoaded();
}

void CModuleCardEdit::onDecks(const rt::Value& reply, unsigned entry) {
  if (!inEntry(entry) || _isDeckDataLoaded || failedReply(reply, "deck")) return;
  _isDeckDataLoaded = true;
  _deckParser = std::make_shared<DeckParser>();
  try {
    // Decks are treated more leniently than cards: a reply that is no object leaves them null, and
    // the editor still opens, with an empty deck list.
    _decksArr = reply.isObject() ? _deckParser->initWithData(reply) : rt::Value(nullptr);
  } catch (const rt::Error& e) {
    CToolLog::o()->error(std::string("CModuleCardEdit: the decks cannot be read: ") + e.what());
    // The parser that threw may be partly filled, so a fresh one takes its place. _checkAllLoaded
    // uses the pointer without a null test.
    _deckParser = std::make_shared<DeckParser>();
    _decksArr = nullptr;
  }
  _checkAllLoaded();
}

void CModuleCardEdit::_checkAllLoaded() {
  if (_failed || !_isCardDataLoaded || !_isDeckDataLoaded || !_uiLoaded) return;
  if (_overlayUp) {
    _overlayUp = false;
    CEngine::exitModule(kOverlay);
  }
  // The deck parser gets the owned cards before it converts any deck to them, which is why the
  // conversion waits for both replies.
  _deckParser->_configAllUserCardsParser(_userCardsParser);
  rt::Value converted = _decksArr.isArray()
                            ? _deckParser->_convertToUserCardWithParser(_decksArr, _converteddecksArr)
                            : rt::Value(nullptr);
  // Null decks or a conversion without an array become an empty list, so the view is given an
  // array in either case.
  _converteddecksArr = converted.isArray() ? converted : rt::Value::array();
  if (_view) return;
  _view = std::make_shared<CardEditView>(_mc, _userCardsArr, _converteddecksArr, _deckId);
  _scene = std::make_shared<VFlashLayerScene>();
  _scene->normalLayer()->addChild(_view);
  VUXDirector::o()->pushScene(_scene, nullptr, true);
}
