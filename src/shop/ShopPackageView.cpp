/*
 * Shows a shop's packages in a grid and runs the sequence that follows a purchase. A cell's open
 * event stores its record and asks the shop module to open it; the reply fills a queue of cards,
 * and the detail screen's exit event moves the queue on through showNextCard until the end event
 * is sent to the main view. Skipping walks the same queue without showing the cards. The _opened,
 * _skip and _hasShared flags carry the state between these events, and the timers and replies hold
 * the page weakly because they can arrive after it is gone.
 */
#include "shop/ShopPackageView.h"

#include <cmath>
#include <utility>

#include "assets/CClass.h"
#include "assets/CImageUtils.h"
#include "data/Card.h"
#include "fl/Bitmap.h"
#include "fl/MovieClip.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CModuleManager.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "rewards/CardFaces.h"
#include "rewards/RewardBox.h"
#include "shop/CModuleShop.h"
#include "shop/ShopMainView.h"
#include "shop/ShopPackageItem.h"
#include "ui/CReuseScrollGrid.h"

namespace {

constexpr const char* PACKAGE_VIEW_SECOND_SHOP = "CModuleShopB";

// Returns a Card even when the id is not finite or not in the tables, so the reply's card count is
// kept. A fraction is cut off: 1203.7 looks up 1203.
std::shared_ptr<Card> newCard(const rt::Value& cardid) {
  auto card = std::make_shared<Card>();
  const double id = cardid.toNumber();
  if (!std::isfinite(id) || !card->initWithCardid(static_cast<int32_t>(std::trunc(id))))
    CToolLog::o()->warn("ShopPackageView: no card " + cardid.toString() + " in the card tables");
  return card;
}

}  // namespace

// The module is held weakly, so the page does not keep its shop alive; a module of another type
// leaves the pointer empty and againOpen then warns and stops.
ShopPackageView::ShopPackageView(std::shared_ptr<fl::MovieClip> ui, const std::string& moduleName)
    : VFlashNode("ShopPackageView"),
      open_package(std::string(ShopPackageItem::OPEN_EVENT) + moduleName),
      _ui(std::move(ui)),
      _moduleName(moduleName),
      _controller(std::dynamic_pointer_cast<CModuleShop>(CEngine::sharedEngine()->moduleManager()->getModule(moduleName))) {
  if (_ui) addChild(_ui);
}

std::shared_ptr<CModuleShop> ShopPackageView::controller() const { return _controller.lock(); }

void ShopPackageView::onInitialize() {
  VFlashNode::onInitialize();
  _listContainer = _ui ? _ui->getChild<fl::MovieClip>("listContainer") : nullptr;
  _packageList = std::make_shared<CReuseScrollGrid>(940, 450, 1, 1, 331, 431, 1, 0, true);
  if (_listContainer)
    _listContainer->addChild(_packageList);
  else
    addChild(_packageList);
  _packageList->setY(_packageList->y() - 21.5);
  _packageList->itemRendererFactory = [] { return std::make_shared<ShopPackageItem>(); };
  _packageList->initReuseItem(8);
  // Takes up sell data that setSellData may have stored before the grid existed.
  _packageList->dataProvider = _data;
  _packageList->reload();
  std::weak_ptr<ShopPackageView> me = std::static_pointer_cast<ShopPackageView>(shared_from_this());
  _onOpen = gpu::EventListener::bindWeak(me, &ShopPackageView::toOpenPackage);
  _onExit = gpu::EventListener::bindWeak(me, &ShopPackageView::onCardShowExit);
  // Bound here but not yet registered; onOpenPackage adds it to the bus for the length of an
  // opening.
  _onSkip = gpu::EventListener::bindWeak(me, &ShopPackageView::onSkip);
  CEventBus::sharedBus()->addEventListener(open_package, _onOpen);
  CEventBus::sharedBus()->addEventListener(CARD_SHOW_EXIT, _onExit);
}

void ShopPackageView::onDispose() {
  auto* bus = CEventBus::sharedBus();
  bus->removeEventListener(open_package, _onOpen);
  bus->removeEventListener(CARD_SHOW_EXIT, _onExit);
  bus->removeEventListener(SKIP, _onSkip);
  // A share offer still waiting would snapshot a view that is gone.
  _shareTimer.cancel();
  // Stops a card queued for the next turn from entering the detail screen after the page is
  // disposed.
  _nextCard.cancel();
  _shareView = nullptr;
  VFlashNode::onDispose();
}

void ShopPackageView::setSellData(const rt::Value& data) {
  // Anything but an array becomes an empty list, so the grid is cleared instead of keeping old
  // packages.
  _data = data.isArray() ? data : rt::Value::array();
  if (!_packageList) return;
  _packageList->dataProvider = _data;
  _packageList->reload();
}

void ShopPackageView::reload() {
  if (_packageList) _packageList->reload();
}

void ShopPackageView::toOpenPackage(gpu::Event& e) {
  const rt::Value d = e.data();
  // Kept after the opening so that againOpen can repeat the purchase without a new tap on a cell.
  _prePackData = d.isObject() ? d.get("data") : rt::Value();
  againOpen();
}

void ShopPackageView::againOpen() {
  if (!_prePackData.isObject()) return;
  auto shop = controller();
  if (!shop) {
    CToolLog::o()->warn("ShopPackageView: no shop " + _moduleName + " to open a package");
    return;
  }
  std::weak_ptr<ShopPackageView> me = std::static_pointer_cast<ShopPackageView>(shared_from_this());
  // The count is held between 1 and 10: 3.7 gives 3, 50 gives 10, and 0, a negative or a NaN gives
  // 1.
  const double n = _prePackData.get("numOpen").toNumber();
  shop->openCardPackage(
      _prePackData.get("id"),
      [me](const rt::Value& reply) {
        if (auto self = me.lock()) self->onOpenPackage(reply);
      },
      std::isfinite(n) && n >= 1 ? static_cast<int>(std::min(n, 10.0)) : 1);
}

// Takes the event name from the shop's main view, and builds it from the module name when the shop
// or its view is not there.
std::string ShopPackageView::mainViewEvent(bool end) const {
  auto shop = controller();
  auto view = shop ? shop->mainView() : nullptr;
  if (view) return end ? view->show_cards : view->hide_main;
  return std::string(end ? "vuxt.game.ui.shop.showcards" : "vuxt.game.ui.shop.hideMain") + _moduleName;
}

// Starts a new opening and drops what was left of the previous one. The reply is turned into two
// lists with separate Card objects: _tmpshowCardInfo is used up as cards are shown, while
// _showCardInfo stays whole for the end event.
void ShopPackageView::onOpenPackage(const rt::Value& reply) {
  _tmpshowCardInfo.clear();
  _showCardInfo = rt::Value::array();
  _opened = true;
  const rt::Value data = reply.isObject() ? reply.get("data") : rt::Value();
  if (data.isArray()) {
    if (data.size() > MAX_CARDS)
      CToolLog::o()->warn("ShopPackageView: " + std::to_string(data.size()) + " cards in one opening; the first " +
                          std::to_string(MAX_CARDS) + " shown");
    for (size_t i = 0; i < data.size() && i < MAX_CARDS; ++i) {
      _tmpshowCardInfo.push_back(newCard(data.at(i)));
      _showCardInfo.push(rt::Value(newCard(data.at(i))));
    }
  }
  auto* bus = CEventBus::sharedBus();
  bus->dispatchEventWith(mainViewEvent(false), false, rt::Value::object({{"data", _showCardInfo}}));
  RewardBox::SetDoNotDisturbMode(true);
  // Allows one share offer again for this opening.
  _hasShared = false;
  if (_tmpshowCardInfo.empty()) {
    // Nothing to show: the sequence ends at once rather than leave the shop hidden.
    CToolLog::o()->warn("ShopPackageView: an opening without cards");
    _prevCardInfo = nullptr;
    bus->dispatchEventWith(mainViewEvent(true), false, rt::Value::object({{"data", _showCardInfo}}));
    return;
  }
  // The first card leaves the queue at once, so with three cards two remain while the first is on
  // screen.
  _prevCardInfo = _tmpshowCardInfo.front();
  _tmpshowCardInfo.pop_front();
  // Removing first leaves a single registration even if the last opening ended without a skip or
  // an end.
  bus->removeEventListener(SKIP, _onSkip);
  bus->addEventListener(SKIP, _onSkip);
  showCard();
}

void ShopPackageView::showCard() {
  CEngine::enterModule(CARD_SHOW, rt::Value::object({{"card", rt::Value(_prevCardInfo)},
                                                     {"tweenEnable", true},
                                                     {"inShop", true}}));
}

void ShopPackageView::onSkip(gpu::Event&) {
  // Removed before the walk, so a second skip event does not start it again.
  CEventBus::sharedBus()->removeEventListener(SKIP, _onSkip);
  _skip = true;
  showNextCard();
}

// Moves the opening one step on: first a possible share offer for the card just seen, then the
// next card, or the end when the queue is empty. An exit that comes before the first opening stops
// at the _opened test.
void ShopPackageView::showNextCard() {
  if (_moduleName != PACKAGE_VIEW_SECOND_SHOP) {
    auto second = CEngine::sharedEngine()->moduleManager()->getModule(PACKAGE_VIEW_SECOND_SHOP);
    if (second && second->isEnter()) return;
  }
  // Has to come before _prevCardInfo is replaced below, since it looks at the card just left.
  // Rarity 4 qualifies, 3 does not.
  if (_prevCardInfo && _prevCardInfo->get("rarity").toNumber() > 3 && !_hasShared) offerShare();
  if (!_opened) return;
  auto* bus = CEventBus::sharedBus();
  if (!_tmpshowCardInfo.empty()) {
    _prevCardInfo = _tmpshowCardInfo.front();
    _tmpshowCardInfo.pop_front();
    // While skipping, the function calls itself once per remaining card, so rarities are still
    // checked for the offer; MAX_CARDS bounds the depth.
    if (_skip) {
      showNextCard();
    } else {
      // On the next turn: the detail screen sends its exit while it is still leaving, and an entry
      // made then would be undone by the end of that exit.
      std::weak_ptr<ShopPackageView> me = std::static_pointer_cast<ShopPackageView>(shared_from_this());
      _nextCard = rt::TimerHandle::timeout(
          [me] {
            if (auto self = me.lock(); self && self->_prevCardInfo) self->showCard();
          },
          0);
    }
    return;
  }
  bus->removeEventListener(SKIP, _onSkip);
  // Cleared so that a later exit outside an opening makes no new offer for this card.
  _prevCardInfo = nullptr;
  // A skip ends without the end event. With the flag cleared and the queue empty, the next exit
  // event reaches the dispatch below and sends it.
  if (_skip) {
    _skip = false;
    _timeout = 0;
    return;
  }
  bus->dispatchEventWith(mainViewEvent(true), false, rt::Value::object({{"data", _showCardInfo}}));
  _skip = false;
  _timeout = 0;
}

void ShopPackageView::offerShare() {
  // Set before anything can fail, so an offer without a view is not tried again for the next rare
  // card.
  _hasShared = true;
  // After a skip the offer waits 0 + 1000 = 1000 ms; otherwise the timer is armed with 0.
  _timeout = _skip ? _timeout + SKIPPED_SHARE_DELAY : 0;
  auto cls = CClass::getClassDirect("vuxt.cardShow", "cardshow.swf");
  auto clip = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  auto view = clip ? CardFaces::newCardShowView(clip) : nullptr;
  if (!view) {
    CToolLog::o()->warn("ShopPackageView: no card detail view to share; no offer");
    return;
  }
  addChild(view);
  view->refreshWithData(_prevCardInfo);
  _shareView = view;
  const Card& card = *_prevCardInfo;
  auto* lang = CToolLanguage::o();
  // The card's values form the language keys, so rarity 4 looks up "SSLIST_RARITY_4".
  rt::Value params = rt::Value::object(
      {{"value1", lang->getLanguageString("SSLIST_RARITY_" + card.get("rarity").toString())},
       {"value2", lang->getLanguageString("CARD_NAME_" + card.get("cardtype").toString())},
       {"productName", CApplicationConfig::o()->productName()}});
  const std::string text = lang->getLanguageString("WEIBO_SHARE_CARDSHOW22", params);
  std::weak_ptr<ShopPackageView> me = std::static_pointer_cast<ShopPackageView>(shared_from_this());
  _shareTimer = rt::TimerHandle::timeout(
      [me, view, text] {
        if (!me.lock()) return;
        CImageUtils::GetSnapShotBitmapData(view, [me, view, text](const std::shared_ptr<fl::BitmapData>& data) {
          auto self = me.lock();
          // Drops a snapshot that arrives after the page was disposed or after another offer
          // replaced this view.
          if (!self || self->_shareView != view) return;
          if (data) {
            auto image = std::make_shared<fl::Bitmap>(data, "auto", false);
            CEngine::enterModule(SHARE, rt::Value::object({{"style", 3},
                                                           {"defaultTxt", text},
                                                           {"image", rt::Value(std::static_pointer_cast<rt::Object>(image))}}));
          } else {
            CToolLog::o()->warn("ShopPackageView: no snapshot of the card to share");
          }
          // Runs with or without a picture, so a failed snapshot does not leave the view on the
          // page.
          if (view->parent()) view->parent()->removeChild(view);
          self->_shareView = nullptr;
        });
      },
      _timeout);
}

// Puts the guide art on the first cell, in child order, whose cost is "coin". Children of another
// type and cells without a record are passed over, and without a match no art is added.
void ShopPackageView::addGuideGusture() {
  if (!_packageList) return;
  auto grid = _packageList->getGrid();
  if (!grid) return;
  for (int i = 0; i < grid->numChildren(); ++i) {
    auto cell = std::dynamic_pointer_cast<ShopPackageItem>(grid->getChildAt(i));
    if (!cell || !cell->data().isObject()) continue;
    if (cell->data().get("cost").toString() == "coin") {
      cell->addGuideMC();
      return;
    }
  }
}
