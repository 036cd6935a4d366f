// The editor's attribute upgrades: cutting a star, raising power and raising leadership. Each checks its
// limit, asks with its cost, checks the spendable experience (signed) and sends its request; the server
// decides and the card, the spent counter and the screen follow its answer.
#include <cmath>
#include <functional>

#include "common/MessageBox.h"
#include "common/QuestionBox.h"
#include "data/CDataCards.h"
#include "data/Card.h"
#include "data/HeroCardDataManager.h"
#include "data/CAccountInfo.h"
#include "hero/CardHeroEditView.h"
#include "hero/HeroEditCommon.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/CToolString.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rt/Json.h"

using heroedit::errorText;

namespace {
// The routes of the attribute actions, by Attribute.
constexpr const char* kAttributeRoutes[] = {CardHeroEditView::STAR_ROUTE, CardHeroEditView::POWER_ROUTE,
                                            CardHeroEditView::LEADERSHIP_ROUTE};
}  // namespace
using heroedit::isOk;

// Price of the next step for the card as it stands now, so the result changes as soon as the card
// does. Without a card it is not-a-number, which fails the comparison in _expIsEnough and so
// counts as not affordable.
double CardHeroEditView::_attributeCost(Attribute which) {
  auto card = hero();
  if (!card) return std::nan("");
  switch (which) {
    case Attribute::Star:
      // The star table is asked with the current star number, while the two tables below are asked
      // with the level to be reached: power 3 looks up level 4.
      return HeroCardDataManager::getStarCutNeedExpByCurStarNum(static_cast<int32_t>(card->get("cardmaxlevel").toUint()));
    case Attribute::Power:
      return HeroCardDataManager::getPowerUpgradeExpInfoByLevel(static_cast<uint32_t>(card->power()) + 1);
    case Attribute::Leadership:
      return HeroCardDataManager::getLeadershipUpgradeExpInfoByLevel(static_cast<uint32_t>(card->leadership()) + 1);
  }
  return std::nan("");
}

// A missing card counts as being at the limit, so _askAttribute stops before it works out a cost.
bool CardHeroEditView::_atLimit(Attribute which) {
  auto card = hero();
  if (!card) return true;
  switch (which) {
    case Attribute::Star:
      // Tests the number left after the cut: 4 stars may go to 3, but 3 may not go to 2. The
      // subtraction is done in double, so 0 gives -1 and not a huge unsigned number.
      return static_cast<double>(card->get("cardmaxlevel").toUint()) - 1 < 3;
    case Attribute::Power:
      // Tests the level to be reached: 8 may rise to 9, and 9 is the end.
      return static_cast<double>(static_cast<uint32_t>(card->power())) + 1 > 9;
    case Attribute::Leadership:
      return static_cast<double>(static_cast<uint32_t>(card->leadership())) + 1 > 9;
  }
  return true;
}

bool CardHeroEditView::_expIsEnough(Attribute which) {
  // What is left after both spent counters, kept signed so that an overspent player gets a
  // negative pool. With 1000 experience, 600 spent on attributes and 300 on skills the pool is
  // 100: a cost of 100 passes and 101 does not.
  const double pool = rt::toInt32(_playerInfo->exp() - static_cast<double>(CHeroCard::attriCostExp) -
                                  static_cast<double>(CHeroCard::skillCostExp));
  return pool - _attributeCost(which) >= 0;
}

bool CardHeroEditView::_checkNextLevelExpIsEnough() { return _expIsEnough(Attribute::Star); }
bool CardHeroEditView::_checkNextPowerExpIsEnough() { return _expIsEnough(Attribute::Power); }
bool CardHeroEditView::_checkNextLeadshipExpIsEnough() { return _expIsEnough(Attribute::Leadership); }

// Checks only the limit and shows the price; whether the player can pay is tested after the
// confirmation, in the onConfirm methods.
void CardHeroEditView::_askAttribute(Attribute which) {
  // Indexed by the value of Attribute, as kAttributeRoutes is, so both lists have to follow the
  // order star, power, leadership.
  static const char* const kQuestions[] = {"HEROCARD_MSG_QUEST_SUB_STAR", "HEROCARD_MSG_QUEST_LVUP_POWER",
                                           "HEROCARD_MSG_QUEST_LVUP_LEAD"};
  if (_atLimit(which)) {
    MessageBox::popWithData(heroedit::lang("HEROCARD_MSG_IS_MAX"));
    return;
  }
  // This cost is for display only. The check on confirming and the charge after the reply each
  // work it out again from the card.
  const std::string cost = CToolNumberChange::numberToString(_attributeCost(which), 10000000);
  // The question can outlast the screen, so its callback holds the view weakly and does nothing
  // once the view is gone.
  std::weak_ptr<CardHeroEditView> me = std::static_pointer_cast<CardHeroEditView>(shared_from_this());
  QuestionBox::popWithData(heroedit::lang(kQuestions[static_cast<int>(which)], rt::Value::object({{"value1", cost}})), [me, which] {
    auto self = me.lock();
    if (!self) return;
    if (which == Attribute::Star) self->onConfirmUpgradeLevel();
    if (which == Attribute::Power) self->onConfirmUpgradePower();
    if (which == Attribute::Leadership) self->onConfirmUpgradeLeadership();
  });
}

void CardHeroEditView::_onUpgradeLevelBtnClick() { _askAttribute(Attribute::Star); }
void CardHeroEditView::_onUpgradePowerBtnClick() { _askAttribute(Attribute::Power); }
void CardHeroEditView::_onUpgradeLeadershipBtnClick() { _askAttribute(Attribute::Leadership); }

// The pool is tested here and not before the question, so the answer rests on the counters at the
// moment of confirming.
void CardHeroEditView::onConfirmUpgradeLevel() {
  if (!_checkNextLevelExpIsEnough()) {
    MessageBox::popWithData(heroedit::lang("HEROCARD_MSG_NOT_ENOUGH_EXP"));
    return;
  }
  _sendAttribute(Attribute::Star);
}

void CardHeroEditView::onConfirmUpgradePower() {
  if (!_checkNextPowerExpIsEnough()) {
    MessageBox::popWithData(heroedit::lang("HEROCARD_MSG_NOT_ENOUGH_EXP"));
    return;
  }
  _sendAttribute(Attribute::Power);
}

void CardHeroEditView::onConfirmUpgradeLeadership() {
  if (!_checkNextLeadshipExpIsEnough()) {
    MessageBox::popWithData(heroedit::lang("HEROCARD_MSG_NOT_ENOUGH_EXP"));
    return;
  }
  _sendAttribute(Attribute::Leadership);
}

// The request carries no data; the route alone tells the server which attribute is meant. Nothing
// changes on the card until the reply is accepted.
void CardHeroEditView::_sendAttribute(Attribute which) {
  const char* const* kRoutes = kAttributeRoutes;
  CEngine::enterModule("CModuleNetworkLoading");
  std::weak_ptr<CardHeroEditView> me = std::static_pointer_cast<CardHeroEditView>(shared_from_this());
  CRemoteCall::o()->request(kRoutes[static_cast<int>(which)], rt::Value::object(),
                            CRemoteCall::Action([me, which](const rt::Value& reply) {
                              // Taken down before the view is looked up, so the overlay goes even
                              // when the screen was closed in the meantime.
                              CEngine::exitModule("CModuleNetworkLoading");
                              if (auto self = me.lock()) self->_onAttributeReply(which, reply);
                            }));
}

// A reply has to pass the error check, then isOk and, for a star cut, the test for both numbers.
// Each failure returns before the card or the spent counter is touched.
void CardHeroEditView::_onAttributeReply(Attribute which, const rt::Value& reply) {
  if (NetWorkCheckUtil::checkObjectData(reply)) {
    // Every action tells its failure (the star cut and the leadership too): no tap is left unanswered.
    CToolLog::o()->warn(std::string("CardHeroEditView: ") + kAttributeRoutes[static_cast<int>(which)] +
                        " failed: " + rt::JSON::stringify(reply));
    MessageBox::popWithData(errorText(reply));
    return;
  }
  if (!isOk(reply)) {
    CToolLog::o()->warn(std::string("CardHeroEditView: ") + kAttributeRoutes[static_cast<int>(which)] +
                        " was refused: " + rt::JSON::stringify(reply));
    if (which == Attribute::Power)
      MessageBox::popWithData(rt::Value("fail!"));
    else
      MessageBox::popWithData(heroedit::lang("CARD_UPGRADE_ERR"));
    return;
  }
  auto card = hero();
  if (!card) return;
  // A star cut is taken only with both new numbers: without them nothing changes and nothing is charged.
  auto number = [&reply](const char* key) {
    // Null is refused before the conversion so that it cannot pass as a number; text that is no
    // number fails the finite test.
    const rt::Value v = reply[key];
    return !v.isNullish() && std::isfinite(v.toNumber());
  };
  if (which == Attribute::Star && !(number("maxlevel") && number("level"))) {
    CToolLog::o()->warn(std::string("CardHeroEditView: ") + STAR_ROUTE + " answered without maxlevel and level: " +
                        rt::JSON::stringify(reply));
    MessageBox::popWithData(heroedit::lang("CARD_UPGRADE_ERR"));
    return;
  }
  // Has to be read before the switch changes the card: going from power 3 to 4 costs the level 4
  // price, and read afterwards it would be the price of level 5.
  const double cost = _attributeCost(which);
  // Wraps the same card object that is changed below, not a copy.
  const rt::Value cardValue(std::static_pointer_cast<rt::Object>(card));
  // Raises the counter that _expIsEnough subtracts, so the pool shrinks by the price just paid.
  auto addCost = [cost] { CHeroCard::attriCostExp += rt::toUint32(cost); };
  switch (which) {
    case Attribute::Star:
      // A star cut takes both numbers from the server, while power and leadership are raised by
      // one here without reading a level from the reply.
      card->set("cardmaxlevel", reply["maxlevel"].toNumber());
      card->set("level", reply["level"].toNumber());
      addCost();
      // The cost is already counted at this point, so a redraw set off by the store shows the new
      // pool.
      CEngine::setData("CHeroCard", cardValue, true);
      _updateLabelExppool();
      // The stars are drawn from the values just stored on the card; the other two upgrades leave
      // them alone.
      setCardStarLevel(card->get("level").toInt(), card->get("cardmaxlevel").toInt());
      break;
    case Attribute::Power:
      card->power(card->power() + 1);
      addCost();
      CEngine::setData("CHeroCard", cardValue, true);
      _updateLabelExppool();
      break;
    case Attribute::Leadership:
      // Stored before the cost is counted: the redraw the store brings shows the old pool a moment.
      card->leadership(card->leadership() + 1);
      CEngine::setData("CHeroCard", cardValue, true);
      addCost();
      _updateLabelExppool();
      break;
  }
}
