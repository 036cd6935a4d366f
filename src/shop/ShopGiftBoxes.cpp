/*
 * Puts four gift and code boxes on the layer above the game and handles their buttons. Each pop()
 * creates its box and then calls _initView, which has the shared base load the art and add the box
 * to the layer, and then wires the buttons through listen. Two boxes send a request under the wait
 * overlay and report failures through showOutcome; another claims cards through the shop module.
 * The boxes are reached through the GiftBoxes service installed at the end.
 */
#include "shop/ShopGiftBoxes.h"

#include <string>

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "common/MessageBox.h"
#include "data/CardCountsCheckService.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CEventConsts.h"
#include "kernel/CModuleManager.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLog.h"
#include "kernel/CToolString.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rewards/RewardBox.h"
#include "rt/Clipboard.h"
#include "rt/Json.h"
#include "shop/CModuleShop.h"
#include "ui/ShopServices.h"
#include "ui/VFlashRootNode.h"

namespace {

constexpr const char* GIFT_BOX_OVERLAY = "CModuleNetworkLoading";

bool failedReply(const rt::Value& reply) {
  // A reply that is not an object is given a nonzero code and so counts as failed. An object
  // without errcode, or with 0, is a success; a code that is no number turns into NaN, which
  // differs from 0 and so is a failure.
  const rt::Value code = reply.isObject() ? reply.get("errcode") : rt::Value(201);
  return !code.isNullish() && code.toNumber() != 0;
}

// A failure (errcode set and not 0) tells the server's text, else the general failure text, with a
// warning naming the route; a success shows its text under successKey, nothing when it has none.
void showOutcome(const rt::Value& reply, const char* successKey, const char* route) {
  if (failedReply(reply)) {
    CToolLog::o()->warn(std::string("ShopGiftBox: ") + route + " was refused: " + rt::JSON::stringify(reply));
    MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply)));
    return;
  }
  // Past the failure check the reply is known to be an object, so its fields can be read directly.
  const rt::Value text = reply.get(successKey);
  if (!text.isNullish() && !text.toString().empty()) MessageBox::popWithData(rt::Value(text.toString()));
}

struct Boxes : GiftBoxes::Service {
  void popFirstCharge() override { FirstChargeBox::pop(); }
  void popNewerGift() override { NewerGiftBox::pop(); }
  void popDHM() override { DHMBox::pop(); }
  void popSBM() override { SBMBox::pop(); }
};

}  // namespace

// Uses shared_from_this, so it cannot run in a constructor; that is why each pop() first makes the
// shared pointer and then calls _initView. When the art is missing, _content stays null and
// callers must check it before looking up parts.
void ShopGiftBox::build(const char* symbol) {
  auto cls = CClass::getClassDirect(symbol, "msgbox.swf");
  _content = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (_content) {
    addChild(_content);
    _bgMC = _content->getChild<fl::MovieClip>("bgMC");
  } else {
    CToolLog::o()->error(name() + ": no " + symbol + " in msgbox.swf");
  }
  VFlashRootNode::o()->aboveLayer()->addChild(std::static_pointer_cast<ShopGiftBox>(shared_from_this()));
}

// The handler is typed as a method of the base, so subclasses cast theirs with static_cast; that
// holds as long as the method belongs to the box's actual class. A button the art lacks is
// skipped. The weak pointer keeps the button, a descendant of the box, from holding the box in a
// cycle.
void ShopGiftBox::listen(const std::shared_ptr<fl::DisplayObject>& button, void (ShopGiftBox::*handler)()) {
  if (!button) return;
  std::weak_ptr<ShopGiftBox> me = std::static_pointer_cast<ShopGiftBox>(shared_from_this());
  button->addEventListener(fl::MouseEvent::CLICK, rt::EventListener([me, handler](rt::Event&) {
                             if (auto self = me.lock()) ((*self).*handler)();
                           }),
                           false, 0, true);
}

void ShopGiftBox::close() {
  // The layer may hold the last owning reference, so this one keeps the box alive until
  // removeFromParent has returned.
  auto keep = shared_from_this();
  removeFromParent(true);
}

std::shared_ptr<DHMBox> DHMBox::pop() {
  auto box = std::make_shared<DHMBox>();
  box->_initView();
  return box;
}

void DHMBox::_initView() {
  build(SYMBOL);
  if (!_content) return;
  _dhmTxt = _content->getChild<fl::TextField>("dhmTxt");
  if (_dhmTxt) {
    CFontUtils::setEmbeddedFonts(_dhmTxt, rt::Value(""));
    _dhmTxt->setType("input");
  }
  listen(_content->getChildByName("dhmBtn"), static_cast<void (ShopGiftBox::*)()>(&DHMBox::onDHMBtnClick));
  listen(_content->getChildByName("cancelBtn"), &ShopGiftBox::close);
}

void DHMBox::onDHMBtnClick() {
  const std::string code = _dhmTxt ? CToolString::trim(_dhmTxt->text()) : std::string();
  // A code that is empty after trimming sends nothing and leaves the box open for another try.
  if (code.empty()) return;
  CEngine::enterModule(GIFT_BOX_OVERLAY);
  // The callback captures nothing of the box, so the outcome is shown even if the box was closed
  // while waiting.
  CRemoteCall::o()->request(ROUTE, rt::Value::object({{"keyid", code}}), CRemoteCall::Action([](const rt::Value& reply) {
                              CEngine::exitModule(GIFT_BOX_OVERLAY);
                              showOutcome(reply, "msg", ROUTE);
                            }));
}

std::shared_ptr<SBMBox> SBMBox::pop() {
  auto box = std::make_shared<SBMBox>();
  box->_initView();
  // Asked after _initView, which looks up the field that the reply fills in.
  box->request();
  return box;
}

void SBMBox::_initView() {
  build(SYMBOL);
  if (!_content) return;
  _sbmTxt = _content->getChild<fl::TextField>("sbmTxt");
  if (_sbmTxt) CFontUtils::setEmbeddedFonts(_sbmTxt, rt::Value(""));
  listen(_content->getChildByName("sbmBtn"), &ShopGiftBox::close);
  listen(_content->getChildByName("copyBtn"), static_cast<void (ShopGiftBox::*)()>(&SBMBox::onCopyBtnClick));
}

void SBMBox::request() {
  CEngine::enterModule(GIFT_BOX_OVERLAY);
  std::weak_ptr<SBMBox> me = std::static_pointer_cast<SBMBox>(shared_from_this());
  CRemoteCall::o()->request(ROUTE, rt::Value::object(), CRemoteCall::Action([me](const rt::Value& reply) {
                              // Comes before the box is looked up, so the overlay is removed even
                              // when the box was closed in the meantime.
                              CEngine::exitModule(GIFT_BOX_OVERLAY);
                              if (failedReply(reply)) {
                                // Only the failure side of showOutcome can run here, so the "sbm"
                                // key is not used; on success the code goes into the field and not
                                // into a message box.
                                showOutcome(reply, "sbm", ROUTE);
                                return;
                              }
                              auto self = me.lock();
                              const rt::Value code = reply.get("sbm");
                              if (self && self->_sbmTxt) self->_sbmTxt->setText(code.isNullish() ? "" : code.toString());
                            }));
}

void SBMBox::onCopyBtnClick() {
  auto& clipboard = rt::Clipboard::generalClipboard();
  clipboard.clear();
  // Copies whatever the field holds at that moment; without the field the clipboard ends up with
  // an empty text.
  clipboard.setText(_sbmTxt ? _sbmTxt->text() : std::string());
}

std::shared_ptr<FirstChargeBox> FirstChargeBox::pop() {
  auto box = std::make_shared<FirstChargeBox>();
  box->_initView();
  return box;
}

void FirstChargeBox::_initView() {
  build(SYMBOL);
  if (!_content) return;
  listen(_content->getChildByName("doBtn"), static_cast<void (ShopGiftBox::*)()>(&FirstChargeBox::onDoBtnClick));
  listen(_content->getChildByName("closeBtn"), &ShopGiftBox::close);
}

void FirstChargeBox::onDoBtnClick() {
  // The box leaves the screen before the claim starts. It stays valid for the rest of this method
  // because the listener made in listen holds a strong pointer during the call, and the claim's
  // callback does not use the box.
  close();
  auto shop = std::dynamic_pointer_cast<CModuleShop>(CEngine::sharedEngine()->moduleManager()->getModule(CModules::SHOP));
  if (!shop) {
    CToolLog::o()->error("FirstChargeBox: no shop module to claim the gift");
    return;
  }
  shop->openCardPackage(
      1004,
      [](const rt::Value& reply) {
        // Turns the card ids of the reply into the records RewardBox is given: a data array of
        // [101, 205] becomes two items named "cardid" with the values 101 and 205.
        rt::Value items = rt::Value::array();
        const rt::Value cards = reply.isObject() ? reply.get("data") : rt::Value();
        if (cards.isArray())
          for (const auto& id : cards.items()) items.push(rt::Value::object({{"name", "cardid"}, {"value", id}}));
        // Claimed outside the opening sequence: nothing else lifts the capacity check's block.
        RewardBox::popWithData(CARDS_WON, items, [] { CardCountsCheckService::toBlock(false); });
      },
      1);
}

std::shared_ptr<NewerGiftBox> NewerGiftBox::pop() {
  auto box = std::make_shared<NewerGiftBox>();
  box->_initView();
  return box;
}

void NewerGiftBox::_initView() {
  build(SYMBOL);
  if (!_content) return;
  // The fields are named txt1 to txt14; a number the art lacks is skipped.
  for (int i = 1; i <= 14; ++i)
    if (auto t = _content->getChild<fl::TextField>("txt" + std::to_string(i))) CFontUtils::setEmbeddedFonts(t);
  listen(_content->getChildByName("closeBtn"), &ShopGiftBox::close);
}

// Has to run before GiftBoxes is used to open one of these boxes.
void installGiftBoxes() { GiftBoxes::install(std::make_shared<Boxes>()); }
