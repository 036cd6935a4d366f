/*
 * Draws one package record as a shop cell and turns taps on it into an announcement or a module
 * change. onInitialize builds the priced face once and attaches the click listeners; refreshData
 * then picks the free or the priced face for the current record, and the free face and lock panel
 * are created when first needed. A cell can be redrawn with another record, so a drawing has to
 * undo what an earlier one hid, moved or locked. Taps end in realBuy, which routes by package id.
 */
#include "shop/ShopPackageItem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "assets/JsonManager.h"
#include "assets/VFlashImageLoader.h"
#include "data/GuideService.h"
#include "extensions/UmengameManager.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLog.h"
#include "kernel/FPathUtils.h"
#include "guide/GuideManager.h"
#include "rt/RegExp.h"

namespace {

constexpr const char* GUIDE = "guide_first_in_shop";
constexpr const char* GUIDE_ART = "guide5";

// Gives null after logging when the class or its instance cannot be had, so callers test the
// result before using it.
std::shared_ptr<fl::MovieClip> makeClip(const char* symbol) {
  auto cls = CClass::getClassDirect(symbol, "shop.swf");
  auto clip = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!clip) CToolLog::o()->error(std::string("ShopPackageItem: no ") + symbol + " in shop.swf");
  return clip;
}

// Compares as text, so an id matches whether the record holds it as a number or as a string.
bool sameId(const rt::Value& id, const char* text) { return id.toString() == text; }

int iconFrame(const rt::Value& cost) {
  const std::string c = cost.isString() ? cost.asString() : std::string();
  if (c == "diamond") return 2;
  if (c == "ticket") return 3;
  return 1;  // coin, and any currency the map does not know
}

// A missing field becomes empty text.
std::string plainText(const rt::Value& v) { return v.isNullish() ? std::string() : v.toString(); }

}  // namespace

// Rounds to one decimal: 0.888 becomes 8.88 and is written "8.9".
std::string ShopPackageItem::discountText(double discount) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", discount * 10);
  return buf;
}

// A key needs a digit after 1013 to count. With "package_10131_level" at 12 and
// "package_10132_level" at 8 the result is 8, while "package_1013_level" is passed over. The -1
// for no match is read by drawPriced as "no lock".
double ShopPackageItem::lowestUnlockLevel(const rt::Value& table) {
  static const rt::RegExp key("(package_(1013\\d)+_)level");
  std::vector<double> levels;
  if (table.isObject())
    for (const auto& [k, v] : table.entries())
      if (key.matchAt(k, 0)) levels.push_back(v.toNumber());
  if (levels.empty()) return -1;
  return *std::min_element(levels.begin(), levels.end());
}

void ShopPackageItem::onInitialize() {
  CListItemRender::onInitialize();
  // Comes before the listeners, which are attached to the buttons found here.
  buildFace();
  std::weak_ptr<ShopPackageItem> me = std::static_pointer_cast<ShopPackageItem>(shared_from_this());
  addEventListener("click", rt::EventListener::bindWeak(me, &ShopPackageItem::onCellClick), false, 0, true);
  for (const auto& b : {_buyBtn, _buyBtn2, _buyBtn3})
    if (b)
      b->addEventListener("click", rt::EventListener::bindWeak(me, &ShopPackageItem::onButtonClick), false, 0,
                          true);
  if (_tenBtn)
    _tenBtn->addEventListener("click", rt::EventListener::bindWeak(me, &ShopPackageItem::onTenClick), false,
                              0, true);
}

void ShopPackageItem::buildFace() {
  _ui = makeClip(SYMBOL);
  // With _ui null, refreshData returns early, which keeps drawPriced from using a _packageImg that
  // was not created.
  if (!_ui) return;
  addChild(_ui);
  _descTxt = _ui->getChild<fl::TextField>("tipsTxt");
  _moneyIcon = _ui->getChild<fl::MovieClip>("moneyMC");
  _moneyTxt = _ui->getChild<fl::TextField>("moneyTxt");
  _buyBtn = _ui->getChildByName("buyBtn");
  _buyBtn2 = _ui->getChildByName("buyBtn2");
  _buyBtn3 = _ui->getChildByName("buyBtn3");
  _tenBtn = _ui->getChildByName("tenbtn");
  _discountMC = _ui->getChild<fl::MovieClip>("discountMC");
  if (_descTxt) CFontUtils::setEmbeddedFonts(_descTxt);
  if (_moneyTxt) {
    CFontUtils::setEmbeddedFonts(_moneyTxt);
    // Lets the field's width follow its text; drawPriced needs that width to centre the price.
    _moneyTxt->setAutoSize("left");
    _moneyTxt->setMouseEnabled(false);
  }
  if (_moneyIcon) _moneyIcon->setMouseEnabled(false);
  _packageImg = std::make_shared<VFlashImageLoader>();
  if (auto pic = _ui->getChild<fl::MovieClip>("picContainer")) pic->addChild(_packageImg);
  // The resting height is kept so that drawPriced sets the picture from it and repeated drawings
  // do not add up their shifts.
  _packageImgY = _packageImg->y();
  // ShopPackageView moves the whole grid up by the same 21.5, so the two shifts cancel out for the
  // face.
  _ui->setY(FACE_Y);
  if (_discountMC) _discountMC->setVisible(false);
}

void ShopPackageItem::onButtonClick(rt::Event& e) {
  // The cell listens for clicks too; without this a tap on a button would also reach onCellClick
  // and buy twice.
  e.stopPropagation();
  realBuy(1);
}

void ShopPackageItem::onTenClick(rt::Event& e) {
  e.stopPropagation();
  realBuy(10);
}

void ShopPackageItem::refreshData() {
  const rt::Value r = data();
  if (!r.isObject() || !_ui) return;
  if (_tenBtn) _tenBtn->setVisible(r.get("numOpen").toNumber() > 1);
  const rt::Value id = r.get("id");
  // One buy button shows per record: buyBtn for 1001, buyBtn3 for 1003 and buyBtn2 for the rest.
  if (_buyBtn) _buyBtn->setVisible(sameId(id, "1001"));
  if (_buyBtn3) _buyBtn3->setVisible(sameId(id, "1003"));
  if (_buyBtn2) _buyBtn2->setVisible(!sameId(id, "1001") && !sameId(id, "1003"));
  // A price that converts to NaN fails this test and takes the priced face.
  if (r.get("price").toNumber() <= 0)
    drawFree(r);
  else
    drawPriced(r);
  CEventBus::sharedBus()->dispatchEventWith(DRAWN_EVENT);
}

void ShopPackageItem::drawFree(const rt::Value& r) {
  _ui->setVisible(false);
  // Created once, so the FACE_Y shift and the click listeners are applied a single time however
  // often the cell is redrawn.
  if (!_ui2) {
    _ui2 = makeClip(SYMBOL2);
    if (_ui2) {
      addChild(_ui2);
      _ui2->setY(_ui2->y() + FACE_Y);
      std::weak_ptr<ShopPackageItem> me = std::static_pointer_cast<ShopPackageItem>(shared_from_this());
      for (const char* name : {"getBtn", "buyBtn"})
        if (auto b = _ui2->getChildByName(name))
          b->addEventListener("click", rt::EventListener::bindWeak(me, &ShopPackageItem::onButtonClick),
                              false, 0, true);
    }
  }
  if (_ui2) {
    _ui2->setVisible(true);
    const bool recharged = r.get("isRecharged").truthy();
    if (auto get = _ui2->getChildByName("getBtn")) get->setVisible(recharged);
    if (auto buy = _ui2->getChildByName("buyBtn")) buy->setVisible(!recharged);
  }
  // The cell may have shown the locked entry row before, which left its touches off.
  unlock();
}

void ShopPackageItem::drawPriced(const rt::Value& r) {
  _ui->setVisible(true);
  if (_ui2) _ui2->setVisible(false);
  if (_moneyIcon) {
    // Undoes the hiding done for the 1013 row further down. The frame is set before the icon's
    // width is used for centring.
    _moneyIcon->setVisible(true);
    _moneyIcon->gotoAndStop(iconFrame(r.get("cost")));
  }
  if (_moneyTxt) _moneyTxt->setText(plainText(r.get("price")));
  if (_descTxt) {
    _descTxt->setText(plainText(r.get("desc")));
    // Keeps the lower 24 bits, so 0xFFFF8800 becomes 0xFF8800.
    _descTxt->setTextColor(r.get("descColor").toUint() & 0xFFFFFF);
    // Holds the bottom edge at 336.5, so the text has to be set first: a height of 40 gives y
    // 296.5.
    _descTxt->setY(DESC_BOTTOM - _descTxt->height());
  }
  if (_buyBtn && _moneyTxt && _moneyIcon) {
    // Centres icon and price as one group on the button. With the button at 100 and 120 wide, an
    // icon of 30 and a text of 50, x0 is 100 + (120 - 80) / 2 = 120 and the text starts at 150.
    const double x0 = _buyBtn->x() + (_buyBtn->width() - _moneyTxt->width() - _moneyIcon->width()) / 2;
    _moneyIcon->setX(x0);
    _moneyTxt->setX(x0 + _moneyIcon->width());
  }
  const std::string pic = plainText(r.get("pic"));
  _packageImg->setY(pic == "cardPackage5.png" ? _packageImgY - FACE_Y : _packageImgY);
  if (FPathUtils::isValidKey("media/" + pic))
    _packageImg->setImageSource(pic);
  else if (!pic.empty())
    CToolLog::o()->warn("ShopPackageItem: refused picture \"" + pic + "\"");
  if (_discountMC) {
    const rt::Value discount = r.get("discount");
    // A missing discount is neither number nor string and hides the badge without being converted;
    // 0.85 shows it, 1 does not.
    const bool shown = discount.isNumber() || discount.isString() ? discount.toNumber() < 1 : false;
    _discountMC->setVisible(shown);
    if (shown) {
      if (auto t = _discountMC->getChild<fl::TextField>("txt"))
        CFontUtils::setEmbeddedFontsForHtmlTxt(t, "<font size='32'>限时</font>");
      // Built from the number alone: no server text reaches the markup.
      if (auto t = _discountMC->getChild<fl::TextField>("txt2"))
        CFontUtils::setEmbeddedFontsForHtmlTxt(
            t, "<font size='50'>" + discountText(discount.toNumber()) + "折</font>");
    }
  }
  if (!sameId(r.get("id"), "1013")) {
    unlock();
    return;
  }
  // The entry row replaces the price and icon drawn above, and its text is placed from the
  // button's left edge instead of being centred.
  if (_moneyIcon) _moneyIcon->setVisible(false);
  if (_moneyTxt) {
    _moneyTxt->setText("点击进入");
    if (_buyBtn) _moneyTxt->setX(_buyBtn->x() + 25);
  }
  const double lowest = lowestUnlockLevel(JsonManager::o()->getJson("xdataDic", true));
  rt::Value user = CEngine::getData("CDataUserInfo");
  const double level = user.isObject() ? std::trunc(user.get("level").toNumber()) : 0;
  // With a lowest level of 10, level 9 locks and level 10 unlocks. A missing user record counts as
  // level 0, and a NaN level does not lock.
  if (lowest < 0 || !(level < lowest)) {
    unlock();
    return;
  }
  if (!_lockPanel) {
    _lockPanel = makeClip(LOCK_SYMBOL);
    if (_lockPanel) {
      if (auto label = _lockPanel->getChild<fl::TextField>("labelTxt"))
        CFontUtils::setEmbeddedFonts(label, rt::Value(rt::Value(lowest).toString() + "级解锁"));
      _lockPanel->setY(_lockPanel->y() + FACE_Y);
    }
  } else if (auto label = _lockPanel->getChild<fl::TextField>("labelTxt")) {
    CFontUtils::setEmbeddedFonts(label, rt::Value(rt::Value(lowest).toString() + "级解锁"));
  }
  // unlock takes the panel off the cell but keeps the object, so it is added again here.
  if (_lockPanel) addChild(_lockPanel);
  setMouseEnabled(false);
  setMouseChildren(false);
}

// Can run on a cell that was not locked: the panel is removed only if it has a parent.
void ShopPackageItem::unlock() {
  if (_lockPanel && _lockPanel->parent()) _lockPanel->parent()->removeChild(_lockPanel);
  setMouseEnabled(true);
  setMouseChildren(true);
}

void ShopPackageItem::addGuideMC() {
  auto art = GuideManager::inst()->getGuideAsset(GUIDE_ART);
  if (!art) return;
  addChild(art);
  if (auto clip = std::dynamic_pointer_cast<fl::MovieClip>(art)) clip->gotoAndStop(8);
}

void ShopPackageItem::realBuy(int numOpen) {
  rt::Value r = data();
  if (!r.isObject()) return;
  r.set("numOpen", numOpen);
  auto art = GuideManager::inst()->getGuideAsset(GUIDE_ART);
  // The parent test ties the guide to the cell that addGuideMC gave the art to; a purchase from
  // another cell does not advance it.
  if (!GuideService::inst()->isGuide(GUIDE, 2) && art && art->parent() == this) {
    removeChild(art);
    GuideService::inst()->nextGuide(GUIDE);
    UmengameManager::Event("EVENT_C1_SHOP2");
  }
  CSoundManager::getInstance()->playClickSound();
  const std::string id = plainText(r.get("id"));
  // The entry row sells nothing itself, so no open event is sent.
  if (id == "1013") {
    CEngine::enterModule("CModuleShopB");
    return;
  }
  // A prefix test: "10131" goes to CModuleShopB, "1001" to CModuleShop. The event name built from
  // it must equal the open_package name of that shop's ShopPackageView.
  const std::string shop = id.rfind("1013", 0) == 0 ? "CModuleShopB" : "CModuleShop";
  CEventBus::sharedBus()->dispatchEventWith(OPEN_EVENT + shop, false, rt::Value::object({{"data", r}}));
}

void ShopPackageItem::onDispose() {
  setData(nullptr);
  CToolLog::o()->debug(classInfo().name() + " dispose");
  CListItemRender::onDispose();
}
