/*
 * Runs the card-draw screen: entering loads the art behind the loading module, builds the view and
 * pushes its scene, after which draws come in through getTowerAward. The callbacks for loading,
 * pushing, confirming and drawing carry the entry number current when they were made, and drop
 * their result if the module has since been left or entered again. _drawOut allows one draw
 * request at a time, while _currentGetCardNum and _againDiamond decide whether the next draw asks
 * first and which price it names.
 */
#include "tower/CModuleGetCard.h"

#include <cmath>

#include "assets/CClass.h"
#include "common/MessageBox.h"
#include "common/NoMoneyDialog.h"
#include "common/QuestionBox.h"
#include "fl/MovieClip.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rt/Json.h"
#include "tower/GetCardMainView.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

namespace {
constexpr int kDrawNoMoney = 2002;
// A reply that is not an object also reads as 0, the success code, which is why getRealAward asks
// drawReadable as well before it counts a draw.
int drawCodeOf(const rt::Value& reply) { return reply.isObject() ? reply.get("errcode").toInt() : 0; }

// A draw's success names the cards (the drawn one first) and the next draw's price; without them nothing
// was drawn that could be shown.
bool drawReadable(const rt::Value& reply) {
  const rt::Value cards = reply.isObject() ? reply.get("cards") : rt::Value();
  // The array test comes first: it fails for a reply that is not an object, so the price is never
  // looked up on one.
  return cards.isArray() && cards.size() > 0 && std::isfinite(reply.get("diamond").toNumber());
}
}  // namespace

std::shared_ptr<CModuleGetCard> CModuleGetCard::registered() {
  return std::dynamic_pointer_cast<CModuleGetCard>(CEngine::sharedEngine()->moduleManager()->getModule("CModuleGetCard"));
}

void CModuleGetCard::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  // Makes callbacks from the previous entry stale before this one starts anything.
  newEntry();
  _currentGetCardNum = 0;
  // A draw still out from the previous entry cannot clear this itself, since its reply is dropped
  // by the entry check.
  _drawOut = false;
  _enterParam = params;
  // Entered again while shown: the earlier draw screen goes.
  if (auto old = std::exchange(_mainScence, nullptr)) VUXDirector::o()->removeScene(old);
  _mainView = nullptr;
  CEngine::enterModule("CModuleNetworkLoading");
  moduleUI();
}

void CModuleGetCard::moduleUI() {
  std::weak_ptr<CModuleGetCard> me = std::static_pointer_cast<CModuleGetCard>(shared_from_this());
  CClass::loadSwf(_uiList, nullptr, [me, entry = entryNumber()](const rt::ValueList&) {
    auto self = me.lock();
    if (self && self->inEntry(entry)) self->onModuleUILoaded();
  });
}

void CModuleGetCard::onModuleUILoaded() {
  auto cls = CClass::getClassDirect(SYMBOL, LIBRARY);
  auto clip = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  // The loading module has to be closed here too, as the usual place, onModuleRequestComplete, is
  // not reached. No scene exists then, and onExit allows for that.
  if (!clip) {
    CToolLog::o()->error(std::string("CModuleGetCard: no ") + SYMBOL + " in " + LIBRARY + "; no draw");
    CEngine::exitModule("CModuleNetworkLoading");
    return;
  }
  _mainView = std::make_shared<GetCardMainView>(clip);
  _mainScence = std::make_shared<VFlashStarlingScene>();
  _mainScence->flashScene->normalLayer()->addChild(_mainView);
  // The screen needs no data request of its own, so the completion step is called directly with an
  // empty value.
  onModuleRequestComplete(rt::Value());
}

void CModuleGetCard::onModuleRequestComplete(const rt::Value&) {
  CEngine::exitModule("CModuleNetworkLoading");
  std::weak_ptr<CModuleGetCard> me = std::static_pointer_cast<CModuleGetCard>(shared_from_this());
  VUXDirector::o()->pushScene(
      _mainScence,
      [me, entry = entryNumber()] {
        auto self = me.lock();
        // The view is filled only once its scene is up, and by then an exit may have dropped it.
        if (!self || !self->inEntry(entry) || !self->_mainView) return;
        self->_mainView->show(self->_enterParam);
        CEngine::playBackgroundMusic(false);
      },
      true);
}

void CModuleGetCard::getTowerAward(CardsCallback callback, int index) {
  if (_drawOut) {
    CToolLog::o()->warn("CModuleGetCard: a draw is out already; this tap is ignored");
    return;
  }
  // The first draw of an entry goes out unasked; later ones name the price that the last
  // successful draw returned.
  if (_currentGetCardNum <= 0) return getRealAward(std::move(callback), index);
  std::weak_ptr<CModuleGetCard> me = std::static_pointer_cast<CModuleGetCard>(shared_from_this());
  QuestionBox::popWithData(rt::Value("再次抽卡需要花费" + std::to_string(_againDiamond) + "晶钻,是否继续?"),
                           [me, entry = entryNumber(), callback, index] {
                             auto self = me.lock();
                             if (self && self->inEntry(entry)) self->getRealAward(callback, index);
                           });
}

void CModuleGetCard::getRealAward(CardsCallback callback, int index) {
  // Checked again because the question may be confirmed well after getTowerAward looked, when
  // another draw could already be out.
  if (_drawOut) {
    CToolLog::o()->warn("CModuleGetCard: a draw is out already; this confirm is ignored");
    return;
  }
  _drawOut = true;
  CEngine::enterModule("CModuleNetworkLoading");
  std::weak_ptr<CModuleGetCard> me = std::static_pointer_cast<CModuleGetCard>(shared_from_this());
  CRemoteCall::o()->request(DRAW_ROUTE, rt::Value::object({{"index", index}}),
                            CRemoteCall::Action([me, entry = entryNumber(), callback](const rt::Value& reply) {
                              // Closed ahead of the entry check, so a reply that comes too late
                              // still ends the loading display.
                              CEngine::exitModule("CModuleNetworkLoading");
                              auto self = me.lock();
                              if (!self || !self->inEntry(entry)) return;
                              // Released on success and refusal alike, so another try is possible.
                              // A stale reply returns above, or it could release a draw belonging
                              // to a newer entry.
                              self->_drawOut = false;
                              int code = drawCodeOf(reply);
                              if (code == 0 && drawReadable(reply)) {
                                // Only a successful draw counts, so after a refused first draw the
                                // next still goes out unasked. Count and price are updated before
                                // the callback, which may start another draw.
                                ++self->_currentGetCardNum;
                                self->_againDiamond = reply.get("diamond").toInt();
                                if (callback) callback(reply.get("cards"));
                              } else if (code == kDrawNoMoney) {
                                NoMoneyDialog::popNoDiamondDialog();
                              } else {
                                CToolLog::o()->warn("CModuleGetCard: the draw was refused or unreadable: " +
                                                    rt::JSON::stringify(reply));
                                MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply)));
                              }
                            }));
}

// Leaves _drawOut, the draw count and the price alone, so it neither blocks a draw nor brings on
// the confirmation.
void CModuleGetCard::getAwardGetted(CardsCallback cb) {
  CEngine::enterModule("CModuleNetworkLoading");
  std::weak_ptr<CModuleGetCard> me = std::static_pointer_cast<CModuleGetCard>(shared_from_this());
  CRemoteCall::o()->request(DRAWN_ROUTE, rt::Value::object(),
                            CRemoteCall::Action([me, entry = entryNumber(), cb](const rt::Value& reply) {
                              CEngine::exitModule("CModuleNetworkLoading");
                              auto self = me.lock();
                              if (!self || !self->inEntry(entry)) return;
                              int code = drawCodeOf(reply);
                              if (code == 0) {
                                if (cb) cb(reply.get("cards"));
                              } else if (code == kDrawNoMoney) {
                                NoMoneyDialog::popNoDiamondDialog();
                              } else {
                                rt::Value m = reply.isObject() ? reply.get("errmsg") : rt::Value();
                                MessageBox::popWithData(rt::Value(m.truthy() ? m.toString() : ""));
                              }
                            }));
}

// The reply is ignored and the callback holds nothing of the module, so it may arrive after the
// exit has finished.
void CModuleGetCard::removeAward() {
  CRemoteCall::o()->request(COMPLETE_ROUTE, rt::Value::object(), CRemoteCall::Action([](const rt::Value&) {}));
}

void CModuleGetCard::onExit(const rt::Value& params) {
  // A second exit does nothing, so the completion request is not sent again and no further scene
  // is popped.
  if (!isEnter()) return;
  newEntry();
  _drawOut = false;
  removeAward();
  CModuleBase::onExit(params);
  auto view = _mainView;
  std::weak_ptr<CModuleGetCard> me = std::static_pointer_cast<CModuleGetCard>(shared_from_this());
  if (!_mainScence) {
    _mainView = nullptr;
    return;
  }
  // Let go before the pop starts, so that an entry made meanwhile does not try to remove this
  // scene as its old one.
  _mainScence = nullptr;
  VUXDirector::o()->popScene([me, view] {
    auto self = me.lock();
    // The captured pointer keeps the view alive until the pop is over. The comparison protects a
    // newer view that a re-entry may have put in its place.
    if (self && self->_mainView == view) self->_mainView = nullptr;
  });
}
