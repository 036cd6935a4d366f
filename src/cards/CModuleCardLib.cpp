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
#include "rt/Json.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

namespace {
constexpr const char* kOverlay = "CModuleNetworkLoading";
}

void CModuleCardLib::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  ++_entry;
  _view = nullptr;
  _mc = nullptr;
  _uiLoaded = _networkLoaded = _isPlayerDataLoaded = _isCardDataLoaded = _isDeckDataLoaded = false;
  _failed = false;
  _userCardsArr = nullptr;
  std::weak_ptr<CModuleCardLib> me = std::static_pointer_cast<CModuleCardLib>(shared_from_this());
  unsigned entry = _entry;
  CClass::getClassAsync("card.lib", "card_lib.swf", nullptr, [me, entry](const rt::ValueList& args) {
    auto self = me.lock();
    if (!self || entry != self->_entry) return;
    auto cls = args.empty() ? nullptr : args[0].as<fl::SymbolClass>();
    self->_mc = cls ? cls->createAs<fl::MovieClip>() : nullptr;
    if (!self->_mc) {
      CToolLog::o()->error("CModuleCardLib: card.lib of card_lib.swf cannot be had; no library");
      self->_failed = true;
      self->overlayDown();
      return;
    }
    self->_uiLoaded = true;
    self->check();
  });
  CEngine::enterModule(kOverlay);
  _overlayUp = true;
  _userData = std::make_shared<CAccountInfo>();
  _userData->initWithData(CEngine::getData("CDataUserInfo"));
  _isPlayerDataLoaded = true;
  CRemoteCall::o()->request(CARDS_ROUTE, rt::Value::object(), CRemoteCall::Action([me, entry](const rt::Value& r) {
                              if (auto self = me.lock()) self->onCards(r, entry);
                            }));
  CRemoteCall::o()->request(DECKS_ROUTE, rt::Value::object(), CRemoteCall::Action([me, entry](const rt::Value& r) {
                              if (auto self = me.lock()) self->onDecks(r, entry);
                            }));
}

void CModuleCardLib::overlayDown() {
  if (!_overlayUp) return;
  _overlayUp = false;
  CEngine::exitModule(kOverlay);
}

bool CModuleCardLib::failed(const rt::Value& reply, const char* what) {
  if (!NetWorkCheckUtil::checkObjectData(reply)) return false;
  overlayDown();
  if (!_failed && !_view) CardEditFailure::show(std::string("CModuleCardLib: the ") + what + " request failed", reply);
  _failed = true;
  return true;
}

void CModuleCardLib::onCards(const rt::Value& reply, unsigned entry) {
  if (entry != _entry || !isEnter() || _isCardDataLoaded || failed(reply, "card")) return;
  _isCardDataLoaded = true;
  _userCardsParser = std::make_shared<UserCardsParser>();
  if (reply.isObject() && reply.get("allcards").isArray())
    _userCardsArr = _userCardsParser->initWithData(reply, true);
  else
    CToolLog::o()->warn("CModuleCardLib: the card reply carries no card list: " + rt::JSON::stringify(reply));
  check();
}

void CModuleCardLib::onDecks(const rt::Value& reply, unsigned entry) {
  if (entry != _entry || !isEnter() || _isDeckDataLoaded || failed(reply, "deck")) return;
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
  if (!_networkLoaded || !_uiLoaded) return;
  overlayDown();
  if (_view) return;
  _view = std::make_shared<CardLibraryView>(_mc, _userCardsArr, _userData);
  _scene = std::make_shared<VFlashLayerScene>();
  _scene->normalLayer()->addChild(_view);
  std::weak_ptr<CModuleCardLib> me = std::static_pointer_cast<CModuleCardLib>(shared_from_this());
  unsigned entry = _entry;
  VUXDirector::o()->pushScene(
      _scene,
      [me, entry] {
        if (auto self = me.lock(); self && entry == self->_entry) self->toCardCountsLimitCheck();
      },
      true);
}

void CModuleCardLib::toCardCountsLimitCheck() {
  if (!_userCardsArr.isArray() || _userCardsArr.size() <= CModuleCardCountsCheck::cardCapacity()) return;
  uint32_t cap = CModuleCardCountsCheck::cardCapacity();
  MessageBox::popWithData(CToolLanguage::o()->getLanguageString(cap > 499 ? "CARD_COUNT_OVERMAX3" : "CARD_COUNT_OVERMAX2",
                                                                 rt::Value::object({{"cap", cap}})));
}

void CModuleCardLib::onExit(const rt::Value& params) {
  CModuleBase::onExit(params);
  ++_entry;
  overlayDown();
  auto scene = std::move(_scene);
  _scene = nullptr;
  if (scene) VUXDirector::o()->removeScene(scene);
}

void CModuleCardLib::onDestroy(const rt::Value& params) {
  _mc = nullptr;
  _userCardsParser = nullptr;
  _userData = nullptr;
  _userCardsArr = nullptr;
  _view = nullptr;
  CModuleBase::onDestroy(params);
}
