/*
 * Builds the VIP screen and runs its daily claims. The user record and the info record passed in
 * decide the buttons, badge and time; _initList then turns the info record into rows whose buttons
 * call back into _claim. A claim asks the server, and a success marks the row record, redraws the
 * list and pops up the reward. Callbacks that may outlive the screen hold it weakly and do nothing
 * to it once it is gone.
 */
#include "shop/VipMainView.h"

#include <algorithm>
#include <cmath>

#include "assets/CFontUtils.h"
#include "assets/VFlashImageLoader.h"
#include "common/MessageBox.h"
#include "common/QuestionBox.h"
#include "data/Card.h"
#include "data/DataManagers.h"
#include "extensions/UmengameManager.h"
#include "fl/Bitmap.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/FPathUtils.h"
#include "rewards/RewardBox.h"
#include "rewards/RewardBoxBigCard.h"
#include "rt/Json.h"
#include "shop/VipBriefView.h"
#include "shop/VipItemRenderer.h"
#include "shop/VipRows.h"
#include "ui/CReuseScrollGrid.h"

namespace {

std::string vipScreenText(const std::string& key, const rt::Value& params = nullptr) {
  return CToolLanguage::o()->getLanguageString(key, params);
}

uint32_t heldLevel() {
  // Read afresh for each claim result, unlike the level used to build the screen. Without a record
  // the level is 0.
  rt::Value record = CEngine::getData("CDataUserVipInfo");
  return record.isObject() ? rt::toUint32(record.get("viplevel").toNumber()) : 0;
}

struct Claim {
  const char* key;
  const char* route;
};
// The keys must match those VipRows::privilegeRows gives to its claim rows. A key without an entry
// here makes _claim return before any request is sent.
constexpr Claim kClaims[] = {{"diamond", "main.vipHandler.getVipDiamond"},   {"energy", "main.vipHandler.getVipEnergy"},
                             {"hamburg", "main.vipHandler.getVipCardHamburg"}, {"bcardId", "main.vipHandler.getVipCardB"},
                             {"acardId", "main.vipHandler.getVipCardA"},       {"scardId", "main.vipHandler.getVipCardS"}};

// A card claim's reply names the cards given: a non-empty list of ids of the card table.
bool cardListGiven(const rt::Value& reply) {
  const rt::Value cards = reply.get("cardlist");
  if (!cards.isArray() || cards.empty()) return false;
  for (const auto& id : cards.items()) {
    // Values other than numbers and strings become NaN, so the finite check below refuses them
    // too. The string "12" can pass, while 0, -3 and 12.5 fail, and one bad id refuses the whole
    // list.
    const double n = id.isNumber() || id.isString() ? id.toNumber() : NAN;
    if (!std::isfinite(n) || n <= 0 || n != std::floor(n) || !Card().initWithCardid(rt::toInt32(n))) return false;
  }
  return true;
}

}  // namespace

// Takes milliseconds and picks the largest fitting unit. 5400000 is one and a half hours: days is
// 1, so the hours branch gives 1 in red. At 1800000 the hours are 0 and the minutes give 30. Under
// a minute nothing is shown and the field keeps its text.
VipMainView::LeftTime VipMainView::leftTime(double lefttime) {
  LeftTime out;
  if (!std::isfinite(lefttime)) {
    CToolLog::o()->warn("VipMainView: lefttime is no number; the time field keeps its text");
    return out;
  }
  // Counts a started day as a whole one. The minus 1 keeps exact multiples from gaining a day:
  // 172800000 gives 1.99…, cut to 1, plus 1 is 2, where without it the result would be 3.
  const uint32_t days = rt::toUint32((lefttime - 1) / 86400 / 1000) + 1;
  auto part = [lefttime](double unit, double mod) {
    // fmod keeps the sign of its first operand, so a negative time is shifted back into 0 to mod.
    double v = std::fmod(std::floor(lefttime / unit), mod);
    return v < 0 ? v + mod : v;
  };
  const double hours = part(3600000, 24), minutes = part(60000, 60);
  if (days >= 2) {
    out = {true, std::to_string(days) + vipScreenText("TIME_DAY"), 0xFFFFFF};
  } else if (hours != 0) {
    out = {true, rt::Value(hours).toString() + vipScreenText("TIME_HOUR"), 0xFC0000};
  } else if (minutes != 0) {
    out = {true, rt::Value(minutes).toString() + vipScreenText("TIME_MIN"), 0xFC0000};
  }
  return out;
}

int VipMainView::badgeFrame(const rt::Value& viplevel, int totalFrames) {
  const double level = viplevel.isNumber() ? viplevel.toNumber() : NAN;
  int frame = 1;
  // Level 2 in a clip of 4 frames gives frame 3; level 5 would give 6 and is held at 4. The inner
  // max keeps the upper bound at 1 or more, because clamp needs low <= high.
  if (std::isfinite(level)) frame = int(std::clamp(std::floor(level) + 1, 1.0, double(std::max(totalFrames, 1))));
  // Also true for a fractional level: 1.5 gives frame 2, which differs from 2.5, so it is logged.
  if (!std::isfinite(level) || frame != level + 1)
    CToolLog::o()->warn("VipMainView: VIP level " + rt::JSON::stringify(viplevel) + " has no badge; frame " +
                        std::to_string(frame) + " shown");
  return frame;
}

VipMainView::VipMainView(std::shared_ptr<fl::MovieClip> movieClip, rt::Value userVipInfo, bool showBrief)
    : VFlashLayer("VipMainView"), _movieClip(std::move(movieClip)), _userVipInfo(std::move(userVipInfo)),
      _showBrief(showBrief) {}

void VipMainView::onInitialize() {
  VFlashLayer::onInitialize();
  _initView();
}

void VipMainView::_initView() {
  const rt::Value vip = CEngine::getData("CDataUserVipInfo");
  const rt::Value account = CEngine::getData("CDataUserInfo");
  auto* config = CApplicationConfig::o();
  auto backdrop = std::make_shared<fl::Bitmap>(
      std::make_shared<fl::BitmapData>(config->STAGE_WIDTH, config->STAGE_HEIGHT, false, 0xFF000000), "auto");
  backdrop->setAlpha(0.5);
  // Added before the mode is chosen, so both modes have it, and at index 0 so that what follows
  // lies above it.
  addChildAt(backdrop, 0);
  const rt::Value cardlist = _userVipInfo.isObject() ? _userVipInfo.get("vipcardlist") : rt::Value();
  if (_showBrief) {
    // In this mode the panel's close callback leaves the module, as there is no main art to return
    // to.
    addChild(std::make_shared<VipBriefView>(cardlist, [] { CEngine::exitModule("CModuleVip", nullptr); }));
    return;
  }
  if (!_movieClip) return;
  addChild(_movieClip);
  std::weak_ptr<VipMainView> me = std::static_pointer_cast<VipMainView>(shared_from_this());
  // Wires a named button and returns it, or null when the art lacks it, so the caller can go on to
  // set its visibility.
  auto listen = [&](const char* name, void (VipMainView::*handler)(rt::Event&)) {
    auto button = _movieClip->getChild<fl::DisplayObject>(name);
    if (button) button->addEventListener("click", rt::EventListener::bindWeak(me, handler), false, 0, true);
    return button;
  };
  listen("closeBtn", &VipMainView::_onCloseBtnCLick);
  listen("briefBtn", &VipMainView::_onBriefBtnClick);
  const rt::Value level = vip.isObject() ? vip.get("viplevel") : rt::Value();
  // A missing record or a level that is no number does not compare above 0 and counts as no VIP.
  const bool isVip = level.toNumber() > 0;
  // Just the button that fits the level gets a listener and is shown; the other one is hidden.
  auto shown = listen(isVip ? "upgradeBtn" : "buyBtn", &VipMainView::_onGoShopping);
  if (shown) shown->setVisible(true);
  if (auto hidden = _movieClip->getChild<fl::DisplayObject>(isVip ? "buyBtn" : "upgradeBtn")) hidden->setVisible(false);
  const rt::Value headpic = account.isObject() ? account.get("headpic") : rt::Value();
  const std::string head = headpic.isNullish() ? std::string() : headpic.toString();
  auto loader = std::make_shared<VFlashImageLoader>();
  // The name becomes part of a path under "media/", so it is checked before loading. If refused,
  // the loader is still added but has no source.
  if (FPathUtils::isValidKey("media/" + head)) {
    loader->setImageSource(head);
  } else {
    CToolLog::o()->warn("VipMainView: refused head picture \"" + head + "\"; none shown");
  }
  loader->setScaleX(0.7);
  loader->setScaleY(0.7);
  if (auto avatar = _movieClip->getChild<fl::DisplayObjectContainer>("avatar")) avatar->addChild(loader);
  auto timeField = _movieClip->getChild<fl::TextField>("leftTime");
  if (timeField) CFontUtils::setEmbeddedFonts(timeField);
  auto badge = _movieClip->getChild<fl::MovieClip>("vipMC");
  auto frame = _movieClip->getChild<fl::DisplayObject>("vipframe");
  const rt::Value status = _userVipInfo.isObject() ? _userVipInfo.get("status") : rt::Value();
  // Status -1 means no VIP: first badge frame, no golden frame and dashes for the time. Status 200
  // fills them from the level and lefttime. Other statuses leave the art as it is.
  if (rt::Value::looseEquals(status, -1)) {
    if (badge) badge->gotoAndStop(1);
    if (frame) frame->setVisible(false);
    if (timeField) timeField->setText("--:--:--");
  } else if (rt::Value::looseEquals(status, 200)) {
    if (badge) badge->gotoAndStop(badgeFrame(level, badge->totalFrames()));
    if (frame) frame->setVisible(VipDataManager::hasUserGodenFrame(rt::toUint32(level.toNumber())));
    // Status 200 can only have come from an object, so the record needs no second check here.
    LeftTime left = leftTime(_userVipInfo.get("lefttime").toNumber());
    if (timeField && left.shown) {
      timeField->setTextColor(left.colour);
      timeField->setText(left.text);
    }
  }
  _initList();
}

void VipMainView::_initList() {
  std::weak_ptr<VipMainView> me = std::static_pointer_cast<VipMainView>(shared_from_this());
  // VipRows stays free of this class: it asks this factory for a handler per claim key and stores
  // it in the row. A click calls the handler with the row record, which is passed on to _claim.
  rt::Value rows = VipRows::privilegeRows(_userVipInfo, [me](const std::string& key) {
    return rt::Value::function([me, key](const rt::ValueList& args) {
      if (auto self = me.lock()) self->_claim(key, args.empty() ? rt::Value() : args[0]);
      return rt::Value();
    });
  });
  _scroller = std::make_shared<CReuseScrollGrid>(812, 360, 2, 1, 812, 68, 0, 0, true);
  _scroller->itemRendererFactory = [] { return std::make_shared<VipItemRenderer>(); };
  _scroller->initReuseItem(10);
  addChild(_scroller);
  _scroller->dataProvider = rows;
  _scroller->setX(58.95);
  _scroller->setY(256.45);
  _scroller->reload();
}

void VipMainView::_onCloseBtnCLick(rt::Event&) { CEngine::exitModule("CModuleVip", nullptr); }

void VipMainView::_onBriefBtnClick(rt::Event&) {
  UmengameManager::EventWithLabel("EVENT_VIP_BRIEF_CLICK", "mainScene");
  // The panel's callback holds the art weakly, so closing it after the art is gone does nothing.
  std::weak_ptr<fl::MovieClip> art = _movieClip;
  const rt::Value cardlist = _userVipInfo.isObject() ? _userVipInfo.get("vipcardlist") : rt::Value();
  addChild(std::make_shared<VipBriefView>(cardlist, [art] {
    if (auto clip = art.lock()) clip->setVisible(true);
  }));
  // Hidden while the panel is open; the callback above makes it visible again.
  if (_movieClip) _movieClip->setVisible(false);
}

// Shared end point of the buy and upgrade buttons and of both question boxes.
void VipMainView::_goShopping() {
  UmengameManager::EventWithLabel("EVENT_VIP_BUY", "mainScene");
  CEngine::enterModule("CModuleShop", rt::Value::object({{"showVip", true}}));
  CEngine::exitModule("CModuleVip", nullptr);
}

void VipMainView::_showNotVipMessage() {
  std::weak_ptr<VipMainView> me = std::static_pointer_cast<VipMainView>(shared_from_this());
  // The box may outlive the screen; its callback then finds no view and does not go shopping.
  QuestionBox::popWithData(vipScreenText("CARD_VIP_A_ERR_MESSAGE1"), [me] {
    if (auto self = me.lock()) self->_goShopping();
  });
}

void VipMainView::_showVipWarnMessage() { MessageBox::popWithData(vipScreenText("CARD_VIP_A_ERR_MESSAGE2")); }

void VipMainView::_showVipWarnMessage2() {
  std::weak_ptr<VipMainView> me = std::static_pointer_cast<VipMainView>(shared_from_this());
  QuestionBox::popWithData(vipScreenText("CARD_VIP_A_ERR_MESSAGE3"), [me] {
    if (auto self = me.lock()) self->_goShopping();
  });
}

// Runs one claim from click to result. A known non-VIP is answered without a request; otherwise
// the loading module covers the wait and the reply's status picks the outcome. The row record r
// changes on a checked success alone, so after a refusal the button is still there.
void VipMainView::_claim(const std::string& claimKey, const rt::Value& r) {
  if (_userVipInfo.isObject() && rt::Value::looseEquals(_userVipInfo.get("status"), -1)) {
    _showNotVipMessage();
    return;
  }
  const char* route = nullptr;
  for (const auto& c : kClaims)
    if (claimKey == c.key) route = c.route;
  // Must come before the loading module is entered, since nothing would leave it without a reply.
  if (!route) return;
  CEngine::enterModule("CModuleNetworkLoading");
  std::weak_ptr<VipMainView> me = std::static_pointer_cast<VipMainView>(shared_from_this());
  // Keys not named here count as card claims, whose replies need a valid cardlist. A new claim
  // that gives no card has to be added to this test.
  const bool cardClaim = claimKey != "diamond" && claimKey != "energy" && claimKey != "hamburg";
  CRemoteCall::o()->request(route, rt::Value::object(), CRemoteCall::Action([me, claimKey, r, route, cardClaim](const rt::Value& reply) {
                              // Done before any return below, so the loading module is left even
                              // when the reply is an error or the screen is gone.
                              CEngine::exitModule("CModuleNetworkLoading");
                              auto self = me.lock();
                              // Tested before self, so a refused claim is logged even after the
                              // screen has closed.
                              if (!reply.isObject() || reply.has("errcode")) {
                                // Nothing is shown: the button stays, to try again.
                                CToolLog::o()->warn(std::string("VipMainView: ") + route +
                                                    " was refused: " + rt::JSON::stringify(reply));
                                return;
                              }
                              if (!self) return;
                              const rt::Value status = reply.get("status");
                              // Must precede the success branch, which marks the row and reads the
                              // card ids without testing them again.
                              if (rt::Value::looseEquals(status, 200) && cardClaim && !cardListGiven(reply)) {
                                // Nothing is shown as received: the row stays as it was.
                                CToolLog::o()->warn(std::string("VipMainView: ") + route +
                                                    " answered a card claim without a list of known cards: " +
                                                    rt::JSON::stringify(reply.get("cardlist")));
                                return;
                              }
                              if (rt::Value::looseEquals(status, 200)) {
                                // The mark goes on the record first, because reload redraws the
                                // row from it and then swaps the button for the received mark.
                                if (r.isObject()) r.set("gotItem", true);
                                if (self->_scroller) self->_scroller->reload();
                                self->_showClaimResult(claimKey, reply);
                              } else if (rt::Value::looseEquals(status, -1)) {
                                self->_showNotVipMessage();
                              } else if (rt::Value::looseEquals(status, -2)) {
                                self->_showVipWarnMessage();
                              } else if (rt::Value::looseEquals(status, -3)) {
                                self->_showVipWarnMessage2();
                              } else {
                                CToolLog::o()->warn(std::string("VipMainView: ") + route +
                                                    " answered no known status; the row is unchanged: " +
                                                    rt::JSON::stringify(reply));
                              }
                            }));
}

void VipMainView::_showClaimResult(const std::string& claimKey, const rt::Value& reply) {
  // Diamond, energy and hamburg amounts come from the local tables for this level, not from the
  // reply; for cards the reply's ids are used.
  const uint32_t level = heldLevel();
  if (claimKey == "diamond") {
    rt::Value item = rt::Value::object({{"name", "diamond"}, {"value", VipDataManager::GetUserFreeDiamond(level)}});
    RewardBox::popWithData(vipScreenText("CARD_VIP_GETREWARD_OK"), rt::Value::array({item}));
  } else if (claimKey == "energy") {
    MessageBox::popWithData(
        vipScreenText("CARD_VIP_ENERGY_OK", rt::Value::object({{"value1", VipDataManager::GetUserFreeEnergy(level)}})));
  } else if (claimKey == "hamburg") {
    const uint32_t count = VipDataManager::GetUserFreeHamburg(level);
    // The count is copied into the callback, which can run after this method has returned.
    RewardBoxBigCard::popWithData(2001, [count] {
      MessageBox::popWithData(vipScreenText("CARD_VIP_HAMBURG_OK", rt::Value::object({{"value1", count}})));
    });
  } else {
    const rt::Value cards = reply.get("cardlist");
    if (!cards.isArray()) return;
    for (size_t i = 0; i < cards.size(); ++i) {
      const double id = cards[i].toNumber();
      Card card;
      // The result is not tested because _claim has already looked up each id through
      // cardListGiven.
      card.initWithCardid(rt::toInt32(id));
      // The name is looked up by card type, not by id: cardtype 12 asks for "CARD_NAME_12".
      const std::string name = vipScreenText("CARD_NAME_" + card.get("cardtype").toString());
      // One big-card box per entry, so an id listed twice is shown twice. Each callback keeps its
      // own copy of the name.
      RewardBoxBigCard::popWithData(rt::toUint32(id), [name] {
        MessageBox::popWithData(vipScreenText("CARD_VIP_GET_OK", rt::Value::object({{"value1", name}})));
      });
    }
  }
}
