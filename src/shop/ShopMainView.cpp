/*
 * Drives one shop screen by switching pieces of a single art clip on and off instead of building a
 * screen for each page. onInitialize finds the pieces by name, builds the three page views and
 * then attaches the listeners. The page methods record the current page in _viewState, which the
 * close button, the pay-type tabs and the tutorial read to decide what to do. Bus events hide the
 * screen during an opening sequence and bring it back with the cards won, while account events
 * refresh the balances. Callbacks hold the view weakly, and onDispose takes back the bus
 * listeners, the timers and the shared guide picture.
 */
#include "shop/ShopMainView.h"

#include <cmath>
#include <utility>

#include "assets/CFontUtils.h"
#include "assets/JsonManager.h"
#include "common/MessageBox.h"
#include "data/CDataDigInfo.h"
#include "data/CardCountsCheckService.h"
#include "data/GuideService.h"
#include "extensions/UmengameManager.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CModuleManager.h"
#include "kernel/CToolLog.h"
#include "kernel/CToolString.h"
#include "rewards/RewardBox.h"
#include "rt/Json.h"
#include "shop/CModuleShop.h"
#include "shop/ShopAfterBuyStaringView.h"
#include "shop/ShopChargeView.h"
#include "shop/ShopPackageItem.h"
#include "shop/ShopPackageView.h"
#include "shop/ShopVIPView.h"
#include "guide/GuideManager.h"

namespace {

constexpr const char* MAIN_VIEW_GUIDE_ART = "guide5";
// The module name that selects the second shop's luck counter, info button and bar background; any
// other name gets the first shop's.
constexpr const char* MAIN_VIEW_SECOND_SHOP = "CModuleShopB";

// A piece the art lacks stays null and is skipped here, so the page methods can list pieces
// without checking each one.
void show(const std::shared_ptr<fl::DisplayObject>& o, bool visible) {
  if (o) o->setVisible(visible);
}

// Turns a named child clip to frame n; a missing clip or child is ignored.
void frame(const std::shared_ptr<fl::MovieClip>& clip, const char* child, int n) {
  if (!clip) return;
  if (auto c = clip->getChild<fl::MovieClip>(child)) c->gotoAndStop(n);
}

rt::Value account() { return CEngine::getData("CDataUserInfo"); }

// A missing field reads "0", so the label never shows a null and setLuckColor can parse the text
// back into a number.
std::string balanceText(const rt::Value& v) { return v.isNullish() ? std::string("0") : v.toString(); }

}  // namespace

// The bands include both ends: 20 is still 0xFFFFFF and 21 is already 0x32FE98. Whatever lies
// outside 0..120 falls through to the last colour, so 121 and a negative value both give 0xFE6500.
uint32_t ShopMainView::luckColor(int luck) {
  if (luck >= 0 && luck <= 20) return 0xFFFFFF;
  if (luck >= 21 && luck <= 50) return 0x32FE98;
  if (luck >= 51 && luck <= 120) return 0x6633FF;
  return 0xFE6500;
}

// A size of 100 comes back as 72 and 3 as 8. NaN fails every comparison and would come back as the
// minimum, which is why refreshRebateTip turns away non-finite numbers before calling.
double ShopMainView::boundedFontSize(double size) {
  if (size >= MIN_FONT_SIZE && size <= MAX_FONT_SIZE) return size;
  const double kept = size > MAX_FONT_SIZE ? MAX_FONT_SIZE : MIN_FONT_SIZE;
  CToolLog::o()->warn("ShopMainView: font size " + rt::Value(size).toString() + " kept at " +
                      rt::Value(kept).toString());
  return kept;
}

// viewState is only stored here; no page is shown until a page method runs, so page() stays -1
// while viewState() already answers. The strip view is handed in and only shown or hidden, not
// added as a child, unlike the art.
ShopMainView::ShopMainView(std::shared_ptr<fl::MovieClip> ui,
                           std::shared_ptr<ShopAfterBuyStaringView> staringAfterView, int viewState)
    : VFlashLayer("CShopView"),
      _ui(std::move(ui)),
      _staringAfterView(std::move(staringAfterView)),
      _viewState(viewState) {
  if (_ui) addChild(_ui);
}

// Appends to the event names, so a second call would append twice. onDispose removes the listeners
// under these same strings; changing them after onInitialize would leave the old registrations on
// the bus.
void ShopMainView::moduleName(const std::string& name) {
  _moduleName = name;
  show_cards += name;
  hide_main += name;
  show_main += name;
}

// The drawn listener goes on the bus before initUI builds the package page, so no drawn event sent
// during the building is missed by the count. initListeners comes last because it needs the
// buttons that initUI finds.
void ShopMainView::onInitialize() {
  VFlashLayer::onInitialize();
  _initCount = 0;
  std::weak_ptr<ShopMainView> me = std::static_pointer_cast<ShopMainView>(shared_from_this());
  _onDrawn = gpu::EventListener::bindWeak(me, &ShopMainView::onPackageDrawn);
  CEventBus::sharedBus()->addEventListener(ShopPackageItem::DRAWN_EVENT, _onDrawn);
  initUI();
  initListeners();
}

// Looks up the pieces by name, builds the page views over their parts of the art and leaves every
// page hidden. Without art it returns early, and the null checks elsewhere let the remaining
// methods run with nothing to show.
void ShopMainView::initUI() {
  if (!_ui) {
    CToolLog::o()->error("ShopMainView: no art; the screen stays empty");
    return;
  }
  _closeBtn = _ui->getChildByName("closeBtn");
  _titleMC = _ui->getChild<fl::MovieClip>("titleMC");
  _luckMC = _ui->getChild<fl::MovieClip>("luckMC");
  _bgMC = _ui->getChild<fl::MovieClip>("bgMC");
  _rechargeBG = _ui->getChild<fl::MovieClip>("rechargeBG");
  _vipBtn = _ui->getChildByName("vipbtn");
  _vipDescBtn = _ui->getChildByName("vipDescBtn");
  _changeToAliPayBtn = _ui->getChild<fl::MovieClip>("alipayBtn");
  _changeToAppPayBtn = _ui->getChild<fl::MovieClip>("appPayBtn");
  _rebateTip = _ui->getChild<fl::MovieClip>("rebateTip");
  _paybackTip = _ui->getChild<fl::MovieClip>("paybackTip");
  _rbg1 = _ui->getChild<fl::MovieClip>("rbg1");
  _rbg2 = _ui->getChild<fl::MovieClip>("rbg2");
  show(_vipDescBtn, false);
  if (_luckMC) {
    _luckTxt = _luckMC->getChild<fl::TextField>("luckTxt");
    if (_luckTxt) CFontUtils::setEmbeddedFonts(_luckTxt);
  }
  _shopPackageView = std::make_shared<ShopPackageView>(_ui->getChild<fl::MovieClip>("cards"), _moduleName);
  _shopChargeView = std::make_shared<ShopChargeView>(_ui->getChild<fl::MovieClip>("chargeMC"), _moduleName);
  _shopVIPView = std::make_shared<ShopVIPView>(_ui->getChild<fl::MovieClip>("vipMC"), _moduleName);
  addChild(_shopPackageView);
  addChild(_shopChargeView);
  addChild(_shopVIPView);
  // setSellData may have been called before the package page existed; the list kept since then is
  // handed over now.
  _shopPackageView->setSellData(_sellData);
  if (_staringAfterView) _staringAfterView->hide();
  _shopPackageView->hide();
  _shopChargeView->hide();
  _shopVIPView->hide();
  _bMC = _ui->getChild<fl::MovieClip>("bMC");
  if (_bMC) {
    _buyBtn = _bMC->getChildByName("rechargBtn");
    _continueBtn = _bMC->getChildByName("continueBtn");
    _freeDiamondBtn = _bMC->getChildByName("freediamondBtn");
    _goldTxt = _bMC->getChild<fl::TextField>("goldTxt");
    _diamondTxt = _bMC->getChild<fl::TextField>("diamondTxt");
    _ticketTxt = _bMC->getChild<fl::TextField>("ticketTxt");
    for (const auto& t : {_goldTxt, _diamondTxt, _ticketTxt})
      if (t) CFontUtils::setEmbeddedFonts(t);
  }
  // Runs after the text fields are found, so the balances and the luck colour are filled from the
  // stored account without waiting for the next account event.
  setUserInfo(account());
  for (const std::shared_ptr<fl::DisplayObject>& o :
       std::initializer_list<std::shared_ptr<fl::DisplayObject>>{_changeToAliPayBtn, _changeToAppPayBtn, _rebateTip,
                                                                 _freeDiamondBtn, _vipBtn, _rechargeBG, _rbg2, _rbg1,
                                                                 _paybackTip})
    show(o, false);
}

// The bus listeners and the close listener are kept in members because onDispose must pass the
// same ones to remove them.
void ShopMainView::initListeners() {
  std::weak_ptr<ShopMainView> me = std::static_pointer_cast<ShopMainView>(shared_from_this());
  auto* bus = CEventBus::sharedBus();
  _onShowCards = gpu::EventListener::bindWeak(me, &ShopMainView::onShowCards);
  _onHideMain = gpu::EventListener::bindWeak(me, &ShopMainView::onHideMain);
  _onShowMain = gpu::EventListener::bindWeak(me, &ShopMainView::onShowMain);
  _onUser = gpu::EventListener::bindWeak(me, &ShopMainView::onUserInfo);
  bus->addEventListener(show_cards, _onShowCards);
  bus->addEventListener(hide_main, _onHideMain);
  bus->addEventListener(show_main, _onShowMain);
  bus->addEventListener(CDataEventConsts::KDataUserInfo, _onUser);
  _onClose = rt::EventListener::bindWeak(me, &ShopMainView::onCloseBtnClick);
  if (_closeBtn) _closeBtn->addEventListener(fl::MouseEvent::CLICK, _onClose);
  // Attaches a click handler to a button that may be missing. The listener is not kept, so it
  // holds the view weakly: a click arriving after the view is destroyed finds nothing to lock and
  // does nothing.
  auto click = [&](const std::shared_ptr<fl::DisplayObject>& o, std::function<void(ShopMainView&)> f) {
    if (!o) return;
    o->addEventListener(fl::MouseEvent::CLICK, rt::EventListener([me, f](rt::Event&) {
                          if (auto self = me.lock()) f(*self);
                        }),
                        false, 0, true);
  };
  click(_buyBtn, [](ShopMainView& v) { v.toBuy(); });
  click(_continueBtn, [](ShopMainView& v) {
    if (v._shopPackageView) v._shopPackageView->againOpen();
  });
  click(_vipBtn, [](ShopMainView& v) {
    UmengameManager::EventWithLabel("EVENT_VIP_BUY", "shop");
    v.toShowVip();
  });
  click(_vipDescBtn, [](ShopMainView&) {
    UmengameManager::EventWithLabel("EVENT_VIP_BRIEF_CLICK", "shop");
    CEngine::enterModule("CModuleVip", rt::Value::object({{"showBrief", true}}));
  });
  click(_changeToAppPayBtn, [](ShopMainView& v) { v.selectPayType(true); });
  click(_changeToAliPayBtn, [](ShopMainView& v) { v.selectPayType(false); });
  if (_luckMC) {
    click(_luckMC->getChildByName("infoBtn"), [](ShopMainView&) { RuleBox::popWithData(LUCK_RULE); });
    click(_luckMC->getChildByName("infoBtn2"), [](ShopMainView&) { RuleBox::popWithData(LUCK_RULE2); });
  }
}

void ShopMainView::onUserInfo(gpu::Event& e) { setUserInfo(e.data()); }

// A record that is not an object is ignored and the old balances stay. The luck text must be
// written before setLuckColor, which takes its value from that text.
void ShopMainView::setUserInfo(const rt::Value& r) {
  if (!r.isObject()) return;
  if (_goldTxt) _goldTxt->setText(CToolNumberChange::numberToString(r.get("coin"), 10000000));
  if (_diamondTxt) _diamondTxt->setText(CToolNumberChange::numberToString(r.get("diamond"), 100000));
  if (_ticketTxt) _ticketTxt->setText(balanceText(r.get("ldticket")));
  if (_luckTxt) _luckTxt->setText(balanceText(r.get(_moduleName == MAIN_VIEW_SECOND_SHOP ? "luck_in_shop2" : "luck_in_shop")));
  setLuckColor();
}

// Shows the info button and background of this shop and hides the other shop's pair, then colours
// the luck text by the number it currently holds.
void ShopMainView::setLuckColor() {
  if (!_luckMC) return;
  const bool second = _moduleName == MAIN_VIEW_SECOND_SHOP;
  show(_luckMC->getChildByName("infoBtn"), !second);
  show(_luckMC->getChildByName("bg1"), !second);
  show(_luckMC->getChildByName("infoBtn2"), second);
  show(_luckMC->getChildByName("bg2"), second);
  if (!_luckTxt) return;
  const double v = std::trunc(rt::Value(_luckTxt->text()).toNumber());
  // The clamp comes before the cast because converting a double outside the int range is undefined
  // in C++. Text that is no number counts as 0 and gets the first colour; 5000000 is cut to
  // 1000000 and still lands in the last band.
  const int luck = std::isfinite(v) ? static_cast<int>(std::clamp(v, -1.0, 1e6)) : 0;
  fl::TextFormat format;
  format.color = luckColor(luck);
  _luckTxt->setTextFormat(format);
}

void ShopMainView::setPayback() {
  const rt::Value tip = ShopMainMenuTip::data();
  const bool on = tip.isObject() && tip.get("payback").truthy();
  show(_paybackTip, on);
  // The tip must not take the mouse, or it would swallow clicks meant for what lies under it.
  if (on && _paybackTip) {
    _paybackTip->setMouseEnabled(false);
    _paybackTip->setMouseChildren(false);
  }
}

// Anything but an array becomes an empty list, so deletePackage and the package page can rely on
// an array. Both sides must hold the same one, hence the hand-over whenever it is replaced.
void ShopMainView::setSellData(const rt::Value& data) {
  _sellData = data.isArray() ? data : rt::Value::array();
  if (_shopPackageView) _shopPackageView->setSellData(_sellData);
}

// Also the page the close button falls back to, so it has to turn on again what other pages
// switched off, such as the balance bar hidden by the VIP page and the background hidden by the
// card page.
void ShopMainView::showPackageView() {
  _viewState = _page = PACKAGES;
  if (_titleMC) _titleMC->gotoAndStop(2);
  show(_bMC, true);
  show(_bgMC, true);
  show(_rechargeBG, false);
  show(_luckMC, true);
  show(_buyBtn, true);
  show(_continueBtn, false);
  show(_vipBtn, true);
  show(_vipDescBtn, false);
  show(_freeDiamondBtn, false);
  setPayback();
  for (const auto& o : {_changeToAliPayBtn, _changeToAppPayBtn, _rbg1, _rbg2, _rebateTip}) show(o, false);
  if (_shopPackageView) _shopPackageView->show();
  if (_staringAfterView) _staringAfterView->hide();
  if (_shopChargeView) _shopChargeView->hide();
  if (_shopVIPView) _shopVIPView->hide();
}

// Shows the cards won. The background is switched off here, so pages reached from this one must
// show it again. A value that is not an array is shown as an empty list of cards.
void ShopMainView::showAfterBuyView(const rt::Value& cards) {
  _viewState = _page = AFTER_BUY;
  _afterBuyCards = cards.isArray() ? cards : rt::Value::array();
  if (_titleMC) _titleMC->gotoAndStop(3);
  show(_bgMC, false);
  show(_rechargeBG, false);
  show(_luckMC, CModuleShop::showLuck);
  show(_buyBtn, false);
  auto shop = std::dynamic_pointer_cast<CModuleShop>(CEngine::sharedEngine()->moduleManager()->getModule(_moduleName));
  // With "exitim" set, the continue button is withheld; the same flag makes the close button leave
  // the shop from this page instead of going back to the packages.
  show(_continueBtn, !(shop && shop->enterParam().get("exitim").truthy()));
  show(_vipBtn, false);
  show(_vipDescBtn, false);
  show(_freeDiamondBtn, false);
  for (const auto& o : {_changeToAliPayBtn, _changeToAppPayBtn, _rbg1, _rbg2, _rebateTip}) show(o, false);
  if (_shopPackageView) _shopPackageView->hide();
  if (_shopChargeView) _shopChargeView->hide();
  if (_shopVIPView) _shopVIPView->hide();
  if (_staringAfterView) {
    _staringAfterView->show();
    _staringAfterView->card(_afterBuyCards);
  }
}

// Unlike the buy button, this can be called from outside while the card page has the background
// hidden, so the background is shown first.
void ShopMainView::showRecharge() {
  show(_bgMC, true);
  toBuy();
}

// Shared by the buy button and showRecharge, so both count as a recharge click in the statistics.
// It leaves the background as it is.
void ShopMainView::toBuy() {
  UmengameManager::Event("EVENT_RECHARGE_CLICK");
  _viewState = _page = RECHARGE;
  if (_titleMC) _titleMC->gotoAndStop(1);
  show(_rechargeBG, true);
  for (const auto& o : {_luckMC, _paybackTip}) show(o, false);
  for (const auto& o : {_buyBtn, _continueBtn, _vipBtn, _vipDescBtn, _freeDiamondBtn}) show(o, false);
  if (_shopPackageView) _shopPackageView->hide();
  if (_staringAfterView) _staringAfterView->hide();
  if (_shopVIPView) _shopVIPView->hide();
  if (_shopChargeView) _shopChargeView->show();
}

void ShopMainView::showVIP() { toShowVip(); }

void ShopMainView::toShowVip() {
  _viewState = _page = VIP;
  if (_titleMC) _titleMC->gotoAndStop(4);
  show(_bMC, false);
  show(_rechargeBG, true);
  for (const auto& o : {_luckMC, _paybackTip, _rebateTip}) show(o, false);
  for (const auto& o : {_buyBtn, _continueBtn, _vipBtn, _freeDiamondBtn}) show(o, false);
  show(_vipDescBtn, true);
  if (_shopPackageView) _shopPackageView->hide();
  if (_staringAfterView) _staringAfterView->hide();
  if (_shopVIPView) _shopVIPView->show();
}

// With ids 1003, 1004 and 1005, an id of "1004" matches index 1 and leaves 1003 and 1005. The loop
// works on a copied list and returns right after the erase, so the changed indexes are never used.
// If no id matches, neither the array nor the page is touched.
void ShopMainView::deletePackage(const rt::Value& id) {
  rt::ValueList items = _sellData.items();
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i].isObject() || !rt::Value::looseEquals(items[i].get("id"), id)) continue;
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
    // In place: the package page shows this same array.
    _sellData.resize(0);
    for (auto& p : items) _sellData.push(p);
    if (_shopPackageView) _shopPackageView->reload();
    return;
  }
}

// Sets up the two pay-type tabs for the channel. On the app store channel the web tab appears only
// when enable is true and the player's level reaches the table's minimum; on other channels it is
// the single tab, shown whatever enable says.
void ShopMainView::enableAliPayInApp(bool enable) {
  _aliPayValid = enable;
  const rt::Value user = account();
  const rt::Value table = JsonManager::o()->getJson("xdataDic", false);
  const rt::Value level = user.isObject() ? user.get("level") : rt::Value();
  const rt::Value minimum = table.isObject() ? table.get("alipayLevel") : rt::Value();
  // A missing level or minimum becomes NaN and fails the finite check, so absent data means not
  // eligible. Level 12 against a minimum of 10 passes; level 12 with no minimum does not.
  const double l = level.isNullish() ? NAN : level.toNumber(), m = minimum.isNullish() ? NAN : minimum.toNumber();
  const bool eligible = std::isfinite(l) && std::isfinite(m) && l >= m;
  const std::string channel = CApplicationConfig::CHANID();
  if (channel == CApplicationConfig::CHANID_APPSTORE) {
    show(_changeToAliPayBtn, true);
    show(_changeToAppPayBtn, true);
    frame(_changeToAliPayBtn, "bgMC", 1);
    frame(_changeToAliPayBtn, "labelMC", 1);
    frame(_changeToAppPayBtn, "bgMC", 2);
    show(_rbg2, true);
    show(_rbg1, false);
    // These last two calls decide the visibility: the web tab and its background appear together
    // or not at all.
    show(_changeToAliPayBtn, enable && eligible);
    show(_rbg2, enable && eligible);
    return;
  }
  // With the store tab hidden, the web tab moves into its place so that no gap is left. Frame 2 of
  // "bgMC" is the selected look, as in selectPayType.
  if (_changeToAliPayBtn && _changeToAppPayBtn) _changeToAliPayBtn->setX(_changeToAppPayBtn->x());
  if (_rbg2 && _changeToAppPayBtn) _rbg2->setX(_changeToAppPayBtn->x());
  frame(_changeToAliPayBtn, "labelMC", 1);
  frame(_changeToAliPayBtn, "bgMC", 2);
  show(_rbg1, false);
  show(_rbg2, false);
  show(_changeToAppPayBtn, false);
  show(_changeToAliPayBtn, true);
  if (channel == CApplicationConfig::CHANID_WDJ || channel == CApplicationConfig::CHANID_360)
    frame(_changeToAliPayBtn, "labelMC", 2);
}

// Passes the pay type to the page on screen, VIP or recharge; on the other pages only the tabs
// change. The choice is not stored in this view.
void ShopMainView::selectPayType(bool store) {
  const char* type = store ? ShopChargeView::PAY_STORE : ShopChargeView::PAY_WEB;
  if (_viewState == VIP) {
    if (_shopVIPView) _shopVIPView->setPayType(type);
    if (_titleMC) _titleMC->gotoAndStop(4);
  } else if (_viewState == RECHARGE) {
    if (_shopChargeView) _shopChargeView->setPayType(type);
    if (_titleMC) _titleMC->gotoAndStop(1);
  }
  std::weak_ptr<ShopMainView> me = std::static_pointer_cast<ShopMainView>(shared_from_this());
  // The tabs are redrawn by a zero-delay timer, after the current click has been handled. The
  // handle is kept so that onDispose can cancel it, and the weak pointer covers a view already
  // gone.
  _tabTimer = rt::TimerHandle::timeout(
      [me, store] {
        auto self = me.lock();
        if (!self) return;
        frame(self->_changeToAliPayBtn, "bgMC", store ? 1 : 2);
        frame(self->_changeToAppPayBtn, "bgMC", store ? 2 : 1);
        if (store) {
          // The background _rbg2 goes with the web tab, so it stays hidden where enableAliPayInApp
          // did not show that tab.
          show(self->_rbg2, self->_changeToAliPayBtn && self->_changeToAliPayBtn->visible());
          show(self->_rbg1, false);
        } else {
          show(self->_rbg1, true);
          show(self->_rbg2, false);
        }
      },
      0);
}

// The reply is kept even if it has no text, but then the tip stays as it was. The font size is
// optional: missing or 0 leaves the field's size alone, 100 is applied as 72, and a value that is
// no number is logged and skipped while the text stays.
void ShopMainView::refreshRebateTip(const rt::Value& reply) {
  _rebateReply = reply;
  const rt::Value text = reply.isObject() ? reply.get("rebateStr") : rt::Value();
  if (text.isNullish() || text.toString().empty()) return;
  show(_rebateTip, true);
  auto field = _rebateTip ? _rebateTip->getChild<fl::TextField>("rebateText") : nullptr;
  if (!field) return;
  // Plain text: a server's string never reaches the markup.
  CFontUtils::setEmbeddedFonts(field, rt::Value(text.toString()));
  const rt::Value size = reply.get("fontSize");
  if (!size.truthy()) return;
  const double n = size.toNumber();
  if (!std::isfinite(n)) {
    CToolLog::o()->warn("ShopMainView: font size " + rt::JSON::stringify(size) + " is no number; not applied");
    return;
  }
  CFontUtils::setFontSize(field, boundedFontSize(n));
}

void ShopMainView::leave() { CEngine::exitModule(_moduleName); }

// Goes back one page or leaves the shop. A page flag in the enter parameters, such as
// "showRecharge" on the recharge page, makes close leave directly instead of falling back to the
// packages. The packages page itself always leaves.
void ShopMainView::onCloseBtnClick(rt::Event&) {
  auto shop = std::dynamic_pointer_cast<CModuleShop>(CEngine::sharedEngine()->moduleManager()->getModule(_moduleName));
  const rt::Value p = shop ? shop->enterParam() : rt::Value::object();
  auto flag = [&p](const char* key) { return p.isObject() && p.get(key).truthy(); };
  switch (_viewState) {
    case AFTER_BUY:
      if (flag("exitim")) return leave();
      showPackageView();
      guideTipBuyDiamondPackage();
      return;
    case RECHARGE:
      if (flag("showRecharge")) return leave();
      return showPackageView();
    case VIP:
      if (flag("showVip")) return leave();
      return showPackageView();
    default:
      return leave();
  }
}

void ShopMainView::onHideMain(gpu::Event&) {
  setVisible(false);
  if (_staringAfterView) _staringAfterView->hide();
}

// Undoes onHideMain and turns the VIP and buy buttons on whatever the page, so a caller that wants
// another page must choose it afterwards.
void ShopMainView::restoreAfterSequence() {
  setVisible(true);
  show(_vipBtn, true);
  show(_buyBtn, true);
  show(_freeDiamondBtn, false);
  if (_staringAfterView) _staringAfterView->show();
  setPayback();
}

void ShopMainView::onShowMain(gpu::Event&) { restoreAfterSequence(); }

// The order matters: restoreAfterSequence shows the buy and VIP buttons, and showAfterBuyView then
// hides them for the card page. The reward box's do-not-disturb mode and the card count block are
// lifted only once the cards are up.
void ShopMainView::onShowCards(gpu::Event& e) {
  restoreAfterSequence();
  const rt::Value d = e.data();
  showAfterBuyView(d.isObject() ? d.get("data") : rt::Value());
  RewardBox::SetDoNotDisturbMode(false);
  CardCountsCheckService::toBlock(false);
}

// Waits for three drawn events: the first two raise the count to 2, and the third resets it and
// starts the guide. Because of the reset, three further events start it again.
void ShopMainView::onPackageDrawn(gpu::Event&) {
  if (_initCount == 2) {
    _initCount = 0;
    startGuide();
  } else {
    ++_initCount;
  }
}

// The picture is shared between screens, so holding a pointer to it does not mean it is still
// here; the parent check tells.
std::shared_ptr<fl::DisplayObject> ShopMainView::guideArt() const {
  return _guideArt && _guideArt->parent() == this ? _guideArt : nullptr;
}

// Runs only on the packages page. If isGuide(GUIDE, 1) already holds, it skips the first picture,
// adds the gesture hint when step 2 does not hold yet, and tries the coin package tip. Otherwise
// it puts the picture up and waits for a click.
void ShopMainView::startGuide() {
  if (_viewState != PACKAGES) return;
  auto* guides = GuideService::inst();
  std::weak_ptr<ShopMainView> me = std::static_pointer_cast<ShopMainView>(shared_from_this());
  if (guides->isGuide(GUIDE, 1)) {
    if (!guides->isGuide(GUIDE, 2))
      _gestureTimer = rt::TimerHandle::timeout(
          [me] {
            if (auto self = me.lock(); self && self->_shopPackageView) self->_shopPackageView->addGuideGusture();
          },
          0);
    guideTipBuyDiamondPackage();
    return;
  }
  auto art = GuideManager::inst()->getGuideAsset(MAIN_VIEW_GUIDE_ART);
  auto clip = std::dynamic_pointer_cast<fl::MovieClip>(art);
  if (!clip) {
    CToolLog::o()->warn("ShopMainView: no guide picture " + std::string(MAIN_VIEW_GUIDE_ART));
    return;
  }
  // The old listener must come off before _onGuideClick is overwritten, since afterwards it could
  // no longer be removed and one click would advance the guide twice.
  if (_onGuideClick) clip->removeEventListener(fl::MouseEvent::CLICK, _onGuideClick);
  _guideArt = clip;
  clip->gotoAndStop(7);
  clip->setMouseEnabled(true);
  clip->setMouseChildren(true);
  addChild(clip);
  // The picture is held weakly by its own listeners.
  std::weak_ptr<fl::MovieClip> weakClip = clip;
  _onGuideClick = [me, weakClip](rt::Event&) {
    GuideService::inst()->nextGuide(GUIDE, [me, weakClip] {
      auto self = me.lock();
      auto clip = weakClip.lock();
      if (!self || !clip) return;
      if (clip->parent()) clip->parent()->removeChild(clip);
      clip->removeEventListener(fl::MouseEvent::CLICK, self->_onGuideClick);
      // The reward box gets a callback that runs startGuide again, so the next tutorial step is
      // looked for after the reward rather than beneath it.
      RewardBox::popWithData("", rt::Value::array({rt::Value::object({{"name", "coin"}, {"value", 10000}})}),
                             [me] {
                               if (auto s = me.lock()) s->startGuide();
                             });
      UmengameManager::Event("EVENT_C1_SHOP1");
    });
  };
  clip->addEventListener(fl::MouseEvent::CLICK, _onGuideClick);
  guideTipBuyDiamondPackage();
}

// Shows the second tutorial picture only while GUIDE step 2 and COIN_GUIDE step 1 hold and
// COIN_GUIDE step 2 does not. Called from several places, it does nothing outside that window.
void ShopMainView::guideTipBuyDiamondPackage() {
  auto* guides = GuideService::inst();
  if (!(guides->isGuide(GUIDE, 2) && guides->isGuide(COIN_GUIDE, 1) && !guides->isGuide(COIN_GUIDE, 2))) return;
  auto clip = std::dynamic_pointer_cast<fl::MovieClip>(GuideManager::inst()->getGuideAsset(MAIN_VIEW_GUIDE_ART));
  if (!clip) return;
  std::weak_ptr<ShopMainView> me = std::static_pointer_cast<ShopMainView>(shared_from_this());
  if (_onGuideClick) clip->removeEventListener(fl::MouseEvent::CLICK, _onGuideClick);
  _guideArt = clip;
  clip->gotoAndStop(15);
  clip->setMouseEnabled(true);
  clip->setMouseChildren(true);
  addChild(clip);
  std::weak_ptr<fl::MovieClip> weakClip = clip;
  _onGuideClick = [me, weakClip](rt::Event&) {
    GuideService::inst()->nextGuide(GUIDE, [me, weakClip] {
      auto self = me.lock();
      auto clip = weakClip.lock();
      if (!self || !clip) return;
      if (clip->parent()) clip->parent()->removeChild(clip);
      GuideService::inst()->nextGuide(COIN_GUIDE);
      // The picture's own listener goes before the picture returns at frame 23: clicks on the hit
      // area bubble up to it and would otherwise run this step again.
      clip->removeEventListener(fl::MouseEvent::CLICK, self->_onGuideClick);
      UmengameManager::Event("EVENT_C1_SHOP3");
      clip->gotoAndStop(23);
      auto hit = clip->getChildByName("hitAreaMC");
      if (hit) {
        std::weak_ptr<fl::DisplayObject> weakHit = hit;
        // A click on the hit area takes the picture down and then acts as the close button. The
        // picture goes first because closing may leave the shop, and it is shared with other
        // screens.
        self->_onGuideHit = [me, weakClip, weakHit](rt::Event& e) {
          auto s = me.lock();
          if (auto h = weakHit.lock()) h->removeEventListener(fl::MouseEvent::CLICK, s ? s->_onGuideHit : rt::EventListener());
          if (auto c = weakClip.lock(); c && c->parent()) c->parent()->removeChild(c);
          if (s) s->onCloseBtnClick(e);
        };
        hit->addEventListener(fl::MouseEvent::CLICK, self->_onGuideHit, false, 0, true);
      }
      self->addChild(clip);
    });
  };
  clip->addEventListener(fl::MouseEvent::CLICK, _onGuideClick);
}

// Undoes the registrations of onInitialize and initListeners using the same event names and kept
// listeners. The timers are cancelled so that no delayed tab or gesture update runs on a disposed
// view.
void ShopMainView::onDispose() {
  auto* bus = CEventBus::sharedBus();
  bus->removeEventListener(ShopPackageItem::DRAWN_EVENT, _onDrawn);
  bus->removeEventListener(show_cards, _onShowCards);
  bus->removeEventListener(hide_main, _onHideMain);
  bus->removeEventListener(show_main, _onShowMain);
  bus->removeEventListener(CDataEventConsts::KDataUserInfo, _onUser);
  if (_closeBtn) _closeBtn->removeEventListener(fl::MouseEvent::CLICK, _onClose);
  _tabTimer.cancel();
  _gestureTimer.cancel();
  // The guide picture is shared by every screen: it leaves with this one, without its listeners.
  if (_guideArt) {
    if (_onGuideClick) _guideArt->removeEventListener(fl::MouseEvent::CLICK, _onGuideClick);
    // Another screen may have taken the picture over in the meantime; it is removed only while
    // this view is still its parent.
    if (_guideArt->parent() == this) removeChild(_guideArt);
  }
  VFlashLayer::onDispose();
}
