/*
 * Builds the home screen's top buttons and lays them out from right to left, with a countdown on
 * the new player's button and a dig chest beside the row. Three start checks run first, and
 * _reqCmp holds back the first layout until all have reported. _btnArr lists the buttons that
 * belong in the row; changes go into that list, and _refresh turns it into positions and children.
 * Later events on the bus add or remove buttons the same way. Each button object stays in its own
 * member after leaving the row, so it can return as it was.
 */
#include "home/TopButtonContainer.h"

#include <algorithm>
#include <cmath>

#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "artlib/SwfMovieClip.h"
#include "assets/CFontUtils.h"
#include "data/ButtonService.h"
#include "data/CDataDigInfo.h"
#include "extensions/UmengameManager.h"
#include "gpu/TextField.h"
#include "home/BgButton.h"
#include "home/CModuleMainSceneStarling.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolDataStore.h"
#include "kernel/CToolLog.h"
#include "rt/Loop.h"
#include "ui/ShopServices.h"

namespace {

constexpr const char* kBoardAllClear = "KEVENT_BOARD_TUTORIAL_ALL_CLEAR";

// Does not return null: when the library is not there, or the symbol is missing or throws, the
// caller gets an empty sprite, so a button can still be built around it.
std::shared_ptr<gpu::DisplayObject> commonObject(const std::string& symbol, bool clip) {
  std::shared_ptr<gpu::DisplayObject> out;
  if (auto swf = StarlingSwfManager::o()->getSwf(CModuleMainSceneStarling::commonAsset())) {
    try {
      out = clip ? std::static_pointer_cast<gpu::DisplayObject>(swf->createMovieClip(symbol))
                 : swf->createDisplayObject(symbol);
    } catch (const std::exception&) {
      out = nullptr;
    }
  }
  if (!out) {
    CToolLog::o()->error("home: the symbol " + symbol + " is missing from " + CModuleMainSceneStarling::commonAsset());
    out = std::make_shared<gpu::Sprite>();
  }
  return out;
}

// The player's uid as text (the light keys are made of it).
std::string uid() {
  // Without a user record the result is empty, and the light keys are then the bare key names.
  const rt::Value user = CEngine::getData(CModules::D_USER);
  return user.isObject() && !user["uid"].isNullish() ? user["uid"].toString() : std::string();
}

bool pressedBefore(const char* lightKey) {
  // Any stored value counts as pressed; its content is not looked at.
  return !CToolDataStore::instance()->loadData(uid() + lightKey).isNullish();
}

std::string twoDigits(long long n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// parseInt of a record's value (NaN for no number).
double parsedLevel(const rt::Value& v) { return rt::parseInt(v.isNullish() ? std::string() : v.toString()); }


}  // namespace

TopButtonContainer::TopButtonContainer() = default;

TopButtonContainer::~TopButtonContainer() { stopListening(); }

// Gives null when the button is missing, its skin is no container or the child is absent, so
// callers test the result instead of each step.
std::shared_ptr<gpu::DisplayObject> TopButtonContainer::skinChild(const std::shared_ptr<BgButton>& btn,
                                                                  const std::string& name) {
  if (!btn) return nullptr;
  auto skin = std::dynamic_pointer_cast<gpu::DisplayObjectContainer>(btn->getSkin());
  return skin ? skin->getChildByName(name) : nullptr;
}

void TopButtonContainer::initialize() {
  _btnArr.clear();
  auto weak = weakSelf();
  // Each check is counted here and reported once through _reqCmp. _checkVip needs no reply but is
  // counted like the two requests, which makes three on a first run.
  ++_reqMax;
  CRemoteCall::o()->request("main.userAccountHandler.isNewPlayer", rt::Value::object(), [weak](const rt::Value& r) {
    if (auto self = weak.lock()) self->_checkNewPlayer(r);
  });
  ++_reqMax;
  CRemoteCall::o()->request("main.shopHandler.isFirstCharge", rt::Value::object(), [weak](const rt::Value& r) {
    if (auto self = weak.lock()) self->_checkFirstCharge(r);
  });
  ++_reqMax;
  _checkVip();
  if (!_listening) {
    _listening = true;
    auto* bus = CEventBus::sharedBus();
    bus->addEventListener(CDataEventConsts::KDataVipInfo, _onVip);
    bus->addEventListener(CDataEventConsts::KDataDigInfo, _onDig);
    bus->addEventListener(CEventConsts::KReconnectedToServer, _onReconnected);
    bus->addEventListener(kBoardAllClear, _onBoardClear);
  }
}

// ---- start-up checks

void TopButtonContainer::_checkNewPlayer(const rt::Value& reply) {
  const rt::Value np = reply.isObject() ? reply["isNewPlayer"] : rt::Value();
  // Only a real boolean true counts; a missing or oddly typed isNew gives no button, yet _reqCmp
  // below still runs, or the row would never appear.
  if (np.isObject() && np["isNew"].isBool() && np["isNew"].asBool()) {
    static const Kind kind{"spr_ms_gift", "spr_ms_gift1", "newPlayerBtnClick", 5};
    auto btn = _build(kind, _newPlayerBtn, &TopButtonContainer::onNewPlayerBtnClick);
    const double left = np["leftTime"].toNumber();
    // A negative or unreadable time counts as none left.
    _npLeftTime = std::isfinite(left) && left > 0 ? std::floor(std::min(left, 4294967295.0)) : 0;
    _leftTimeTxt = std::dynamic_pointer_cast<gpu::TextField>(skinChild(btn, "leftTimeTxt"));
    if (_leftTimeTxt) {
      auto [text, colour] = format(_npLeftTime);
      CFontUtils::setStarlingEmbeddedFonts(_leftTimeTxt, rt::Value(text));
      _leftTimeTxt->setColor(colour);
    }
    if (_npLeftTime > 0) {
      auto weak = weakSelf();
      // The time left is the server's: a tick a second of the wall clock, whatever the loop's clock rate.
      _leftTimer = rt::TimerHandle::interval(
          [weak] {
            if (auto self = weak.lock()) self->changeLeftTime();
          },
          rt::Loop::main().fromWall(TICK_MS));
    }
  }
  _reqCmp();
}

void TopButtonContainer::_checkFirstCharge(const rt::Value& reply) {
  // The award must be reported as a boolean false. An error reply or a missing field leaves the
  // button out, so it is not offered on a guess.
  if (reply.isObject() && reply["errcode"].isNullish() && reply["isGetFirstChargeAward"].isBool() &&
      !reply["isGetFirstChargeAward"].asBool()) {
    static const Kind kind{"spr_ms_cz", "spr_ms_cz1", "firstChargeBtnClick", 4};
    _build(kind, _firstChargeBtn, &TopButtonContainer::onFirstRecharageBtnClick);
  }
  _reqCmp();
}

void TopButtonContainer::_checkVip() {
  const rt::Value vip = CEngine::getData("CDataUserVipInfo");
  // As at start-up: a level that is no number is not 0 here.
  if (vip.isObject() && parsedLevel(vip["viplevel"]) == 0) _addVipBtn();
  _reqCmp();
}

void TopButtonContainer::_reqCmp() {
  ++_reqNow;
  // Only the report that completes the count goes on. A request that is never answered therefore
  // keeps the whole row hidden.
  if (_reqNow != _reqMax) return;
  _addQuickRechargeBtn();
  // The notice button by its unlock; the one layout follows below.
  _applyNoticeUnlock();
  // Must follow the notice unlock, since the badge is a child of the notice button's skin and
  // without that button there is nothing to switch.
  const rt::Value board = CEngine::getData("CDataBoard");
  bool flag = false;
  if (board.isObject())
    flag = board["hasNewMission"].truthy() || board["hasNewActivity"].truthy() || board["hasNewSysAnnounce"].truthy();
  SetBoardNewIconVisible(flag);
  _refresh();
}

// ---- buttons

std::shared_ptr<BgButton> TopButtonContainer::_build(const Kind& kind, std::shared_ptr<BgButton>& slot,
                                                     void (TopButtonContainer::*click)()) {
  // The slot keeps the button for good, so this part runs once for each kind. A button that was
  // removed and comes back keeps its skin and the state of its light, and only the entry in
  // _btnArr is new.
  if (!slot) {
    auto skin = commonObject(kind.symbol, false);
    skin->setName(kind.skinName);
    auto weak = weakSelf();
    slot = BgButton::make(
        skin,
        [weak, click] {
          if (auto self = weak.lock()) (self.get()->*click)();
        },
        PRESS_SCALE);
    if (auto light = skinChild(slot, "light")) {
      light->setVisible(false);
      if (!pressedBefore(kind.lightKey)) light->setVisible(true);
    }
  }
  _append(slot, kind.index);
  return slot;
}

void TopButtonContainer::_append(const std::shared_ptr<BgButton>& btn, int index) {
  // A button listed twice would be given two places in the layout, so adding one that is already
  // there does nothing.
  if (!containBtn(btn.get())) _btnArr.push_back({btn, index});
}

bool TopButtonContainer::containBtn(const BgButton* btn) const {
  return std::any_of(_btnArr.begin(), _btnArr.end(), [btn](const Entry& e) { return e.btn.get() == btn; });
}

// Takes the button off the list only; it stays on screen until the next _refresh.
void TopButtonContainer::removeBtn(const BgButton* btn) {
  auto it = std::find_if(_btnArr.begin(), _btnArr.end(), [btn](const Entry& e) { return e.btn.get() == btn; });
  if (it != _btnArr.end()) _btnArr.erase(it);
}

void TopButtonContainer::_addVipBtn() {
  static const Kind kind{"spr_ms_vip", "spr_ms_vip1", "beVipBtnClick", 1};
  _build(kind, _beVipBtn, &TopButtonContainer::onBeVipBtnClick);
}

void TopButtonContainer::_addNoticeBtn() {
  static const Kind kind{"spr_ms_notice", "spr_ms_notice1", "noticeBtnClick", 2};
  _build(kind, _noticeBtn, &TopButtonContainer::onNoticeBtnClick);
}

void TopButtonContainer::_addQuickRechargeBtn() {
  static const Kind kind{"spr_ms_cz2", "spr_ms_cz22", "quickChargeBtnClick", 0};
  auto btn = _build(kind, _quickRechargeBtn, &TopButtonContainer::onQuickRechargeBtnClick);
  // The mark follows the shop tip held at this moment and needs a boolean true in payback;
  // otherwise it is hidden.
  if (auto mark = skinChild(btn, "czfl")) {
    const rt::Value tip = ShopMainMenuTip::data();
    mark->setVisible(tip.isObject() && tip["payback"].isBool() && tip["payback"].asBool());
  }
}

void TopButtonContainer::_applyNoticeUnlock() {
  if (ButtonService::inst()->noticeUnlocked())
    _addNoticeBtn();
  else if (_noticeBtn)
    removeBtn(_noticeBtn.get());
}

// May be called before the start checks are done: the list is updated, _refresh returns at once,
// and the first layout shows the result.
void TopButtonContainer::setButtonVisible() {
  _applyNoticeUnlock();
  _refresh();
}

void TopButtonContainer::SetBoardNewIconVisible(bool visible) {
  // The flag stays dark while the notice button is locked, whatever news the board has.
  if (auto flag = skinChild(_noticeBtn, "newflag"))
    flag->setVisible(visible && ButtonService::inst()->noticeUnlocked());
}

// ---- layout

void TopButtonContainer::_refresh() {
  // Nothing shows before the three start checks are done.
  if (_reqMax == 0 || _reqNow < _reqMax) return;
  ++_layouts;
  // This takes off the dig chest as well, which is not in _btnArr. _checkDig at the end asks for
  // the dig record again, and the chest comes back through _onDigInfoChange.
  removeChildren();
  // The indexes are compared as text. For the single digits 0 to 5 in use this equals the order of
  // numbers, but an index of 10 would land between 1 and 2.
  std::stable_sort(_btnArr.begin(), _btnArr.end(),
                   [](const Entry& a, const Entry& b) { return std::to_string(a.index) < std::to_string(b.index); });
  double x = BASE_X;
  _crtLine = 1;
  for (size_t i = 0; i < _btnArr.size(); ++i) {
    auto& btn = _btnArr[i].btn;
    btn->setX(x);
    // x is a left edge, so the step to the next button uses the next one's width, not this one's.
    // If the next were 60 wide and GAP 10, x would drop by 70 and leave 10 between the two.
    if (i + 1 < _btnArr.size()) {
      auto next = _btnArr[i + 1].btn->getUI();
      x -= (next ? next->width() : 0) + GAP;
    }
    auto own = btn->getUI();
    // Buttons of different heights share a bottom edge at BASE_Y times the line number.
    btn->setY(BASE_Y * _crtLine - (own ? own->height() : 0));
    _crtPosX = btn->x();
    _crtPosY = btn->y();
    // x already belongs to the next button here, so it is that one which starts a new line at
    // BASE_X. The last button leaves x unchanged and does not open a line of its own.
    if (x < LEFT_X) {
      x = BASE_X;
      ++_crtLine;
    }
  }
  // Added from the back of the list, so the button with the lowest index is drawn on top where two
  // overlap.
  for (auto it = _btnArr.rbegin(); it != _btnArr.rend(); ++it) addChild(it->btn);
  _checkDig();
}

// ---- VIP, board, shop tips, reconnection

void TopButtonContainer::refreshVIP(gpu::Event&) {
  const rt::Value vip = CEngine::getData("CDataUserVipInfo");
  double level = vip.isObject() ? parsedLevel(vip["viplevel"]) : 0;
  // Unlike in _checkVip, an unreadable level counts as 0 here, so a record without viplevel gives
  // no button at start but does give one on this event.
  if (!std::isfinite(level)) level = 0;
  if (level > 0 && _beVipBtn && containBtn(_beVipBtn.get())) {
    removeBtn(_beVipBtn.get());
    _refresh();
  } else if (level == 0 && (!_beVipBtn || _beVipBtn->parent() != this)) {
    // The parent test also holds for a button that is listed but not yet laid out; _append then
    // keeps it from being entered twice.
    _addVipBtn();
    _refresh();
  }
}

void TopButtonContainer::_checkNewNotice() {
  auto weak = weakSelf();
  CRemoteCall::o()->request("main.guideHandler.hasBoardNewEvent", rt::Value::object(), [weak](const rt::Value& r) {
    auto self = weak.lock();
    // An error reply leaves both the badge and the stored record as they were.
    if (!self || !r.isObject() || r.has("errcode")) return;
    self->SetBoardNewIconVisible(r["hasNewMission"].truthy() || r["hasNewActivity"].truthy() ||
                                 r["hasNewSysAnnounce"].truthy());
    // Stored as well as shown: if the reply comes before the notice button exists, _reqCmp finds
    // the news here and sets the badge then.
    CEngine::setData("CDataBoard", r);
  });
}

void TopButtonContainer::getShopTips() {
  CRemoteCall::o()->request("main.shopHandler.getMainMenuTip", rt::Value::object(),
                            [](const rt::Value& r) { ShopMainMenuTip::storeReply(r); });
}

void TopButtonContainer::onReconnectedToServer(gpu::Event&) {
  _checkNewNotice();
  getShopTips();
}

void TopButtonContainer::onBoardTutorialAllClear(gpu::Event&) {
  if (auto flag = skinChild(_noticeBtn, "newflag")) flag->setVisible(false);
}

// ---- countdown

std::pair<std::string, uint32_t> TopButtonContainer::format(double t) {
  if (!std::isfinite(t) || t < 0) t = 0;
  const long long ms = static_cast<long long>(t);
  const long long days = ms / 86400000;
  const long long hours = (ms - days * 86400000) / 3600000;
  const long long minutes = (ms - days * 86400000 - hours * 3600000) / 60000;
  if (days > 0) return {std::to_string(days) + "天" + std::to_string(hours) + "小时", 0xFFFF99};
  return {twoDigits(hours) + "小时" + twoDigits(minutes) + "分", 0xFF0000};
}

void TopButtonContainer::changeLeftTime() {
  // The remaining time stops at 0 (it never wraps round).
  _npLeftTime = std::max(0.0, _npLeftTime - TICK_MS);
  if (_leftTimeTxt) {
    auto [text, colour] = format(_npLeftTime);
    _leftTimeTxt->setColor(colour);
    _leftTimeTxt->setText(text);
  }
  // Only the timer ends here; the button stays in the row with its zero time.
  if (_npLeftTime <= 0) _leftTimer.cancel();
}

// ---- clicks

void TopButtonContainer::_pressed(const std::shared_ptr<BgButton>& btn, const char* lightKey) {
  if (auto light = skinChild(btn, "light")) light->setVisible(false);
  if (!pressedBefore(lightKey)) CToolDataStore::instance()->saveData(rt::Value::object({{"x", 1}}), uid() + lightKey);
}

void TopButtonContainer::onQuickRechargeBtnClick() {
  _pressed(_quickRechargeBtn, "quickChargeBtnClick");
  CEngine::enterModule(CModules::SHOP, rt::Value::object({{"showRecharge", true}}));
}

void TopButtonContainer::onBeVipBtnClick() {
  _pressed(_beVipBtn, "beVipBtnClick");
  CEngine::enterModule(CModules::SHOP, rt::Value::object({{"showVip", true}}));
}

void TopButtonContainer::onNoticeBtnClick() {
  _pressed(_noticeBtn, "noticeBtnClick");
  CEngine::enterModule("CModuleBoard", rt::Value::object({{"defaultView", 1}}));
  UmengameManager::Event("EVENT_BOARD_CLICK");
}

void TopButtonContainer::onFirstRecharageBtnClick() {
  _pressed(_firstChargeBtn, "firstChargeBtnClick");
  GiftBoxes::service().popFirstCharge();
}

void TopButtonContainer::onNewPlayerBtnClick() {
  _pressed(_newPlayerBtn, "newPlayerBtnClick");
  GiftBoxes::service().popNewerGift();
}

// ---- dig chest

void TopButtonContainer::_checkDig() { CEngine::getRemoteData("CDataDigInfo"); }

// Reacts to each dig record that arrives, so the chest comes and goes without a new layout of the
// row.
void TopButtonContainer::_onDigInfoChange(gpu::Event& e) {
  if (DigManager::isDone(e.data()))
    addBaoXiang();
  else
    removeBaoXiang();
}

// The chest has a fixed place and is not part of _btnArr, so it moves no other button. It is made
// once and then reused.
void TopButtonContainer::addBaoXiang() {
  if (!_digBtn) {
    auto weak = weakSelf();
    _digBtn = BgButton::make(
        commonObject("mc_ms_dig", true),
        [weak] {
          if (auto self = weak.lock()) self->onDigMCClick();
        },
        PRESS_SCALE);
  }
  _digBtn->setX(DIG_X);
  _digBtn->setY(DIG_Y);
  addChild(_digBtn);
}

void TopButtonContainer::removeBaoXiang() {
  if (_digBtn && _digBtn->parent() == this) removeChild(_digBtn);
}

void TopButtonContainer::onDigMCClick() {
  const rt::Value record = CEngine::getData("CDataDigInfo");
  if (!record.isObject()) return;
  // A record without a digid is looked up with an empty id. When no row is found, the module is
  // still entered, with a null chapter.
  const rt::Value row = DigManager::getDigConfigInfo(record["digid"].isNullish() ? "" : record["digid"].toString());
  CEngine::enterModule("CModuleDig",
                       rt::Value::object({{"chapter", row.isObject() ? rt::Value(row["chapter"].toString()) : rt::Value(nullptr)}}));
}

// ---- end

void TopButtonContainer::stopListening() {
  if (!_listening) return;
  _listening = false;
  auto* bus = CEventBus::sharedBus();
  bus->removeEventListener(CDataEventConsts::KDataVipInfo, _onVip);
  bus->removeEventListener(CDataEventConsts::KDataDigInfo, _onDig);
  bus->removeEventListener(CEventConsts::KReconnectedToServer, _onReconnected);
  bus->removeEventListener(kBoardAllClear, _onBoardClear);
}

void TopButtonContainer::dispose() {
  // The button callbacks and the timer hold the container weakly, but the bus listeners are bound
  // to it directly, so they have to be taken off before it goes.
  stopListening();
  _leftTimer.cancel();
  ctl::FeathersControl::dispose();
}
