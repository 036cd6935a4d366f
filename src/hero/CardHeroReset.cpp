// The editor's resets: free while free resets remain (the badge shows), else paid with diamonds. A
// success rebuilds the hero as the default of the player's level and makes all its experience
// spendable again.
#include "common/MessageBox.h"
#include "common/NoMoneyDialog.h"
#include "common/QuestionBox.h"
#include "data/CAccountInfo.h"
#include "data/CDataCards.h"
#include "data/Card.h"
#include "data/HeroCardDataManager.h"
#include "fl/MovieClip.h"
#include "hero/CHeroCardInfo.h"
#include "hero/CardHeroEditView.h"
#include "hero/HeroEditCommon.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLog.h"
#include "rt/Json.h"

// Only asks. The request goes out once the player agrees, and only if the editor still exists by
// then.
void CardHeroEditView::_onFreeRestButtonClick() {
  std::weak_ptr<CardHeroEditView> me = std::static_pointer_cast<CardHeroEditView>(shared_from_this());
  QuestionBox::popWithData(rt::Value(heroedit::lang("HEROCARD_MSG_FREERESET")), [me] {
    if (auto self = me.lock()) self->toResetCostDiamondFree();
  });
}

// Sends without looking at _freeResetTimes: the server decides whether a free reset is left, and
// the local count follows its answer.
void CardHeroEditView::toResetCostDiamondFree() {
  CEngine::enterModule("CModuleNetworkLoading");
  std::weak_ptr<CardHeroEditView> me = std::static_pointer_cast<CardHeroEditView>(shared_from_this());
  CRemoteCall::o()->request(FREE_RESET_ROUTE, rt::Value::object(), CRemoteCall::Action([me](const rt::Value& reply) {
                              CEngine::exitModule("CModuleNetworkLoading");
                              auto self = me.lock();
                              // A closed editor, a reply that is no object and one carrying
                              // errcode all end here without a message; the loading module has
                              // already been left.
                              if (!self || !reply.isObject() || reply.has("errcode")) return;
                              const double status = reply["status"].toNumber();
                              if (status == 200) {
                                self->reInitHeroCard();
                                // The count drops only after a successful reset. Going from 2 to 1
                                // changes nothing on screen; going from 1 to 0 hides the badge and
                                // rewires the reset as no longer free.
                                if (--self->_freeResetTimes == 0) {
                                  if (self->_vipLogo) self->_vipLogo->setVisible(false);
                                  self->_wireReset(false);
                                }
                              } else if (status == -1) {
                                MessageBox::popWithData(rt::Value(heroedit::lang("HEROCARD_MSG_FREERESET_ERR1")));
                              } else {
                                // Another refusal: nothing is shown and nothing changes.
                                CToolLog::o()->warn(std::string("CardHeroEditView: ") + FREE_RESET_ROUTE +
                                                    " answered no known status: " + rt::JSON::stringify(reply));
                              }
                            }));
}

// Puts the current price into the question text as value1. toResetCostDiamond asks for the price
// again, so its check does not depend on what the question showed.
void CardHeroEditView::_onResetExpBtnClick() {
  std::weak_ptr<CardHeroEditView> me = std::static_pointer_cast<CardHeroEditView>(shared_from_this());
  QuestionBox::popWithData(
      rt::Value(heroedit::lang("HEROCARD_MSG_RESET", rt::Value::object({{"value1", HeroCardDataManager::resetHeoCardCost()}}))),
      [me] {
        if (auto self = me.lock()) self->toResetCostDiamond();
      });
}

void CardHeroEditView::toResetCostDiamond() {
  // A balance equal to the price is enough. The negated comparison also turns down a NaN balance,
  // and in either refusal no request is sent.
  if (!(_playerInfo->diamond() >= HeroCardDataManager::resetHeoCardCost())) {
    NoMoneyDialog::popNoDiamondDialog();
    return;
  }
  CEngine::enterModule("CModuleNetworkLoading");
  std::weak_ptr<CardHeroEditView> me = std::static_pointer_cast<CardHeroEditView>(shared_from_this());
  CRemoteCall::o()->request(RESET_ROUTE, rt::Value::object(), CRemoteCall::Action([me](const rt::Value& reply) {
                              CEngine::exitModule("CModuleNetworkLoading");
                              auto self = me.lock();
                              if (!self || !reply.isObject() || reply.has("errcode")) return;
                              if (!heroedit::isOk(reply)) {
                                // A refusal: nothing is shown and nothing changes.
                                CToolLog::o()->warn(std::string("CardHeroEditView: ") + RESET_ROUTE +
                                                    " was refused: " + rt::JSON::stringify(reply));
                                return;
                              }
                              // The diamonds are not deducted here; the account is read again from
                              // the shared user data inside this call.
                              self->reInitHeroCard();
                            }));
}

// Shared by the free and the paid reset, and to be called only after the server has accepted one,
// since it replaces the hero card outright.
void CardHeroEditView::reInitHeroCard() {
  _playerInfo = std::make_shared<CAccountInfo>();
  // The account has to be loaded before the card is made, because its level decides which default
  // hero the player gets.
  _playerInfo->initWithData(CEngine::getData("CDataUserInfo"));
  auto card = CHeroCardInfo::makeInitCardData(rt::toInt32(_playerInfo->level()));
  CEngine::setData("CHeroCard", rt::Value(std::static_pointer_cast<rt::Object>(card)), true);
  CHeroCard::attriCostExp = 0;
  CHeroCard::skillCostExp = 0;
  // Comes after both counters are zeroed, so that the label is not worked out from the old hero's
  // spending.
  _updateLabelExppool();
}
