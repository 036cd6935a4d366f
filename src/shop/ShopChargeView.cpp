/*
 * Lists recharge offers in a grid and starts the payment for the one tapped. The page asks the
 * shop module for the offers, keeps the full list in _data, filters it by pay type into _shown and
 * hands that to the grid, whose rows draw one offer record each. A tap on a row runs realBuy,
 * which reports it, checks the offer and calls pay to branch on the offer's type. Subclasses can
 * change the art symbol, the badge, the buying condition, the grid size and the row factory.
 */
#include "shop/ShopChargeView.h"

#include <cstdio>
#include <utility>

#include "assets/CFontUtils.h"
#include "assets/VFlashImageLoader.h"
#include "extensions/UmengameManager.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CModuleManager.h"
#include "kernel/CPublicConfig.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLog.h"
#include "kernel/FPathUtils.h"
#include "rt/Http.h"
#include "rt/Json.h"
#include "rt/Loop.h"
#include "session/CDataAuth.h"
#include "shop/CModuleShop.h"
#include "shop/ShopMainView.h"
#include "ui/CReuseScrollGrid.h"

namespace {

void showPart(const std::shared_ptr<fl::DisplayObject>& o, bool visible) {
  if (o) o->setVisible(visible);
}

// Only null and undefined count as absent; 0 and an empty text are present, so callers test for
// those themselves.
bool offerHas(const rt::Value& v) { return !v.isNullish(); }

// Everything but the unreserved characters as %XX.
std::string percentEncoded(const std::string& text) {
  std::string out;
  // Bytes are read as unsigned so that one above 0x7F formats as two hex digits and not as a
  // sign-extended number. That bounds each escape to three characters plus the terminator, which
  // is what buf holds. A space becomes %20 and "/" becomes %2F.
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

}  // namespace

// The path is appended with no separator, so base must end with its own slash. An eid of 12 and a
// uid of "a b" give the query "?eid=12&uid=a%20b"; an absent eid leaves its value empty.
std::string ShopChargeItem::webPaymentAddress(const std::string& base, const rt::Value& eid, const std::string& uid) {
  return base + WEB_PAYMENT_PATH + "?eid=" + percentEncoded(offerHas(eid) ? eid.toString() : std::string()) +
         "&uid=" + percentEncoded(uid);
}

void ShopChargeItem::onInitialize() {
  CListItemRender::onInitialize();
  // The parts must be looked up first, as initListeners attaches to the buttons that initUI finds.
  initUI();
  initListeners();
}

void ShopChargeItem::initUI() {
  auto cls = CClass::getClassDirect(symbol(), "shop.swf");
  _ui = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!_ui) {
    CToolLog::o()->error(std::string(classInfo().name()) + ": no " + symbol() + " in shop.swf");
    return;
  }
  addChild(_ui);
  _diamandTxt = _ui->getChild<fl::TextField>("diamandTxt");
  _priceTxt = _ui->getChild<fl::TextField>("priceTxt");
  _buyBtn = _ui->getChildByName("buyBtn");
  _moneyMC = _ui->getChild<fl::MovieClip>("moneyMC");
  _freeBtn = _ui->getChildByName("freeBtn");
  _rebateMC = _ui->getChild<fl::MovieClip>("rebateMC");
  _rebateTxt = _rebateMC ? _rebateMC->getChild<fl::TextField>("rebateTxt") : nullptr;
  _diamondMC = _ui->getChild<fl::MovieClip>("diamondMC");
  for (const auto& t : {_diamandTxt, _priceTxt, _rebateTxt})
    if (t) CFontUtils::setEmbeddedFonts(t);
  if (_priceTxt) {
    _priceTxt->setMouseEnabled(false);
    // Lets the field's width follow its text; refreshData relies on that width to centre the price
    // on the button.
    _priceTxt->setAutoSize("left");
  }
  if (_moneyMC) _moneyMC->setMouseEnabled(false);
  _packageImg = std::make_shared<VFlashImageLoader>();
  if (auto pic = _ui->getChild<fl::MovieClip>("picContainer")) pic->addChild(_packageImg);
}

void ShopChargeItem::initListeners() {
  std::weak_ptr<ShopChargeItem> me = std::static_pointer_cast<ShopChargeItem>(shared_from_this());
  // The whole row buys on a tap, and the two buttons have a listener of their own. The listeners
  // hold the row weakly, so they do not keep it alive.
  addEventListener(fl::MouseEvent::CLICK, rt::EventListener::bindWeak(me, &ShopChargeItem::onMouseClick), false, 0,
                   true);
  for (const auto& b : {_buyBtn, _freeBtn})
    if (b)
      b->addEventListener(fl::MouseEvent::CLICK, rt::EventListener::bindWeak(me, &ShopChargeItem::onBuyBtnClick), false,
                          0, true);
}

void ShopChargeItem::onBuyBtnClick(rt::Event& e) {
  // The click would otherwise bubble up to the row's own listener and run realBuy a second time
  // for one tap.
  e.stopImmediatePropagation();
  e.stopPropagation();
  realBuy();
}

void ShopChargeItem::refreshData() {
  const rt::Value d = data();
  if (!d.isObject() || !_ui) return;
  const double rmb = d.get("rmb").toNumber();
  // Written as a negation so that NaN, from a missing or unreadable price, is treated as free
  // along with 0 and negative numbers. Rows are refreshed with new records, so both branches set
  // the visibility of the parts they share.
  if (!(rmb > 0)) {
    showPart(_freeBtn, true);
    showPart(_buyBtn, false);
    showPart(_priceTxt, false);
    showPart(_moneyMC, false);
    if (_diamandTxt) {
      _diamandTxt->setText("");
      _diamandTxt->setVisible(false);
    }
    showPart(_diamondMC, false);
    showPart(_rebateMC, false);
  } else {
    showPart(_freeBtn, false);
    showPart(_buyBtn, true);
    showPart(_priceTxt, true);
    if (_priceTxt) {
      const std::string price = " " + d.get("rmb").toString() + ".00";
      _priceTxt->setText(price);
      fl::TextFormat small;
      small.size = 20;
      const int n = _priceTxt->length();
      // Shrinks just the last three characters, the ".00". For an rmb of 30 the text is " 30.00",
      // n is 6, and the range 3 to 6 is made small.
      _priceTxt->setTextFormat(small, n - 3, n);
    }
    if (_buyBtn && _priceTxt && _moneyMC) {
      // Centres the currency sign and the price as one group on the button, after the text and its
      // format have settled the width. With a button at x 10 and 160 wide, a sign 30 wide and a
      // price 70 wide, left is (160 - 70 - 30) * 0.5 + 10 = 40, so the sign stands at 40 and the
      // price at 70.
      const double left = (_buyBtn->width() - _priceTxt->width() - _moneyMC->width()) * 0.5 + _buyBtn->x();
      _priceTxt->setX(left + _moneyMC->width());
      _moneyMC->setX(_priceTxt->x() - _moneyMC->width());
    }
    showPart(_moneyMC, true);
    if (hasDiamonds()) {
      const rt::Value diamond = d.get("diamond");
      // A diamond count of 0 hides the number just as an absent one does.
      const bool has = offerHas(diamond) && diamond.toNumber() != 0;
      if (_diamandTxt) {
        if (has) _diamandTxt->setText(diamond.toString());
        _diamandTxt->setVisible(has);
      }
      showPart(_diamondMC, true);
    }
    drawBadge(d);
  }
  const rt::Value pic = d.get("pic");
  const std::string name = offerHas(pic) ? pic.toString() : std::string();
  // The name comes from the offer record, so it is checked as a key under "media/" before the
  // loader gets it. _packageImg exists here because the early return above requires _ui, and
  // initUI creates both.
  if (FPathUtils::isValidKey("media/" + name))
    _packageImg->setImageSource(name);
  else
    CToolLog::o()->warn(std::string(classInfo().name()) + ": refused picture \"" + name + "\"");
}

// A ready text in rebateStr wins over the numeric rebate, and only that text can bring its own
// font size. Without it, a rebate of 20 reads "充值返利20%"; a rebate that is absent, 0 or negative
// hides the badge.
void ShopChargeItem::drawBadge(const rt::Value& d) {
  const rt::Value str = d.get("rebateStr");
  if (offerHas(str) && !str.toString().empty()) {
    if (_rebateTxt) {
      _rebateTxt->setText(str.toString());
      const rt::Value size = d.get("rebateSize");
      if (offerHas(size)) {
        const double n = size.toNumber();
        if (std::isfinite(n))
          CFontUtils::setFontSize(_rebateTxt, ShopMainView::boundedFontSize(n));
        else
          CToolLog::o()->warn("ShopChargeItem: rebateSize " + rt::JSON::stringify(size) + " is no number");
      }
    }
    showPart(_rebateMC, true);
    return;
  }
  const rt::Value rebate = d.get("rebate");
  if (offerHas(rebate) && rebate.toNumber() > 0) {
    if (_rebateTxt) _rebateTxt->setText("充值返利" + rebate.toString() + "%");
    showPart(_rebateMC, true);
    return;
  }
  showPart(_rebateMC, false);
}

void ShopChargeItem::realBuy() {
  const rt::Value d = data();
  if (!d.isObject()) return;
  const double rmb = d.get("rmb").toNumber();
  // Reported before mayBuy is asked, so a tap on a priced offer is counted even when the purchase
  // is then refused.
  if (rmb > 0) UmengameManager::EventWithAttributes("EVENT_RECHARGE_ITEM_CLICK", d);
  if (!mayBuy(d)) return;
  if (!(rmb > 0)) return;
  pay(d);
}

// Expects a priced offer, which realBuy has checked. A type that is neither PAY_STORE nor PAY_WEB
// does nothing.
void ShopChargeItem::pay(const rt::Value& d) {
  const std::string type = offerHas(d.get("type")) ? d.get("type").toString() : std::string();
  if (type == ShopChargeView::PAY_STORE) {
    CSoundManager::getInstance()->playClickSound();
    CEventBus::sharedBus()->dispatchEventWith(CEventConsts::KEVENT_IAP_REQUESTPRODUCT_COMPLETE, false,
                                              rt::Value::object({{"iapproductid", d.get("iapproductid")}}));
  } else if (type == ShopChargeView::PAY_WEB) {
    const rt::Value base = CPublicConfig::o()->PHP_SERVER_BASE();
    const std::string address =
        webPaymentAddress(offerHas(base) ? base.toString() : std::string(), d.get("eid"), AuthManager::getUid());
    const double now = rt::Loop::main().now();
    // With a page opened at 10000, a tap at 12500 is ignored and one at 13000 opens it again. An
    // ignored tap leaves the stored time alone, so repeated tapping does not extend the wait, and
    // a different address opens at once.
    if (address == _webOpened && now - _webOpenedAt < WEB_PAYMENT_GUARD_MS) {
      CToolLog::o()->info(std::string(classInfo().name()) + ": the payment page was opened just now; the tap is ignored");
      return;
    }
    _webOpened = address;
    _webOpenedAt = now;
    rt::navigateToURL(rt::URLRequest(address));
  }
}

void ShopChargeItem::onDispose() {
  CToolLog::o()->debug(std::string(classInfo().name()) + " dispose");
  CListItemRender::onDispose();
}

std::string ShopChargeView::defaultPayType() {
  return CApplicationConfig::CHANID() == CApplicationConfig::CHANID_APPSTORE ? PAY_STORE : PAY_WEB;
}

ShopChargeView::ShopChargeView(std::shared_ptr<fl::MovieClip> ui, const std::string& moduleName)
    : ShopChargeView(std::move(ui), moduleName, "ShopChargeView", Grid{940, 410, 274, 360},
                     [] { return std::make_shared<ShopChargeItem>(); }) {}

// The grid size and row factory are just stored here; onInitialize uses them when it builds the
// grid.
ShopChargeView::ShopChargeView(std::shared_ptr<fl::MovieClip> ui, const std::string& moduleName,
                               const std::string& name, Grid grid, RowFactory rows)
    : VFlashNode(name),
      _ui(std::move(ui)),
      _moduleName(moduleName),
      _currentType(defaultPayType()),
      _gridSize(grid),
      _rows(std::move(rows)) {
  if (_ui) addChild(_ui);
}

// Looked up by name at each call, so no module pointer is kept; null when the module is absent or
// is not a CModuleShop.
std::shared_ptr<CModuleShop> ShopChargeView::controller() const {
  return std::dynamic_pointer_cast<CModuleShop>(CEngine::sharedEngine()->moduleManager()->getModule(_moduleName));
}

void ShopChargeView::onInitialize() {
  VFlashNode::onInitialize();
  _buyCardList = std::make_shared<CReuseScrollGrid>(_gridSize.width, _gridSize.height, 1, 1, _gridSize.itemWidth,
                                                    _gridSize.itemHeight, 10, 0, true);
  auto container = _ui ? _ui->getChild<fl::MovieClip>("listContainer") : nullptr;
  if (container)
    container->addChild(_buyCardList);
  else
    addChild(_buyCardList);
  _buyCardList->itemRendererFactory = _rows;
  _buyCardList->initReuseItem(8);
  // Offers that arrived before the grid existed are already in _shown, since refresh does nothing
  // without a grid; this is where they get displayed.
  _buyCardList->dataProvider = _shown;
  _buyCardList->reload();
}

void ShopChargeView::show() {
  setVisible(true);
  request();
}

void ShopChargeView::request() {
  auto shop = controller();
  if (!shop) return;
  // The reply may come after the page is gone, so the callback holds it weakly and then drops the
  // data.
  std::weak_ptr<ShopChargeView> me = std::static_pointer_cast<ShopChargeView>(shared_from_this());
  shop->getRechargePackage([me](const rt::Value& data) {
    if (auto self = me.lock()) self->realShow(data);
  });
}

// A reply that is no array counts as an empty list. Records without a type are left out: with one
// "AppStore" offer, two "alipay" ones and one untyped, the "alipay" page shows two, while _data
// keeps all four for setPayType.
void ShopChargeView::realShow(const rt::Value& data) {
  _data = data.isArray() ? data : rt::Value::array();
  _shown = rt::Value::array();
  for (const auto& r : _data.items())
    if (r.isObject() && offerHas(r.get("type")) && r.get("type").toString() == _currentType) _shown.push(r);
  refresh(_shown);
  if (_buyCardList) _buyCardList->scrollToIndex(0, 0, 100);
}

void ShopChargeView::refresh(const rt::Value& list) {
  if (!_buyCardList) return;
  _buyCardList->dataProvider = list;
  _buyCardList->reload();
}

void ShopChargeView::setPayType(const std::string& type) {
  _currentType = type;
  // Before the first reply _data is no array, so just the type is stored and the coming realShow
  // filters by it.
  if (_data.isArray()) realShow(_data);
}
