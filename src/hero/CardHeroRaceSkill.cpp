// The editor's race and skill choice: unlocking the race skill (the last node of the skill tree), the
// race list and the skill list through the pop-up selector, and the server's answers to each choice.
#include "assets/CFontUtils.h"
#include "assets/JsonManager.h"
#include "common/MessageBox.h"
#include "common/OpenScrollSelector.h"
#include "common/QuestionBox.h"
#include "data/CDataCards.h"
#include "data/Card.h"
#include "data/CardDataManager.h"
#include "data/HeroCardDataManager.h"
#include "fl/TextField.h"
#include "hero/CHeroCardInfo.h"
#include "hero/CardHeroEditView.h"
#include "hero/HeroEditCommon.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolArray.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rewards/CardFaces.h"
#include "rt/Json.h"

namespace {

using heroedit::RACE_SKILL_INDEX;
using heroedit::errorText;
using heroedit::isOk;

// True only for a skill tree array long enough to hold the race node with a value above 0. A
// missing card, a missing or short tree and a non-numeric entry all count as not yet unlocked.
bool raceSkillOpenOn(const std::shared_ptr<Card>& card) {
  const rt::Value tree = card ? card->get("skillTree") : rt::Value();
  return tree.isArray() && tree.size() > RACE_SKILL_INDEX && tree[RACE_SKILL_INDEX].toNumber() > 0;
}

}  // namespace

// An unlocked race skill leads straight to the race list; otherwise the player is asked to pay for
// the unlock, with the price taken from the level1exp field of the node's upgrade row.
void CardHeroEditView::_onGroupNameBtnClick() {
  if (raceSkillOpenOn(hero())) {
    openScrollSelector(_groupListContentArr, std::static_pointer_cast<CardHeroEditView>(shared_from_this()),
                       &CardHeroEditView::_onUserScrollListSelectHandler);
    return;
  }
  const int32_t id = HeroCardDataManager::getSkillIdByIndexInSkillTree(RACE_SKILL_INDEX);
  const rt::Value row = HeroCardDataManager::getSkillUpgradeInfoByID(static_cast<uint32_t>(id));
  // The question can outlast the editor, so it holds a weak pointer; agreeing after the editor is
  // gone does nothing.
  std::weak_ptr<CardHeroEditView> me = std::static_pointer_cast<CardHeroEditView>(shared_from_this());
  QuestionBox::popWithData(rt::Value("确认消耗" + row["level1exp"].toString() + "EXP开启英雄势力技能吗？"), [me] {
    if (auto self = me.lock()) self->_onUnlockGruopSKill();
  });
}

void CardHeroEditView::_onUnlockGruopSKill() {
  // Id and price are looked up again rather than passed on from the question, so this method
  // stands alone and checks the price against the experience spendable now.
  const int32_t id = HeroCardDataManager::getSkillIdByIndexInSkillTree(RACE_SKILL_INDEX);
  const rt::Value row = HeroCardDataManager::getSkillUpgradeInfoByID(static_cast<uint32_t>(id));
  // Signed: spent counters above the account's exp leave nothing to spend rather than wrapping.
  if (!(spendableExp() >= row["level1exp"].toNumber())) {
    MessageBox::popWithData(heroedit::lang("HEROCARD_MSG_NOT_ENOUGH_EXP"));
    return;
  }
  CEngine::enterModule("CModuleNetworkLoading");
  std::weak_ptr<CardHeroEditView> me = std::static_pointer_cast<CardHeroEditView>(shared_from_this());
  CRemoteCall::o()->request(SKILL_TREE_ROUTE, rt::Value::object({{"skillId", id}}),
                            CRemoteCall::Action([me, id, row](const rt::Value& reply) {
                              CEngine::exitModule("CModuleNetworkLoading");
                              if (NetWorkCheckUtil::checkObjectData(reply)) {
                                MessageBox::popWithData(heroedit::lang("CARD_UPGRADE_ERR"));
                                return;
                              }
                              // An answer that is neither an error nor ok ends here without a
                              // message, leaving tree and counter as they were.
                              if (!isOk(reply)) return;
                              auto card = hero();
                              const rt::Value tree = card ? card->get("skillTree") : rt::Value();
                              if (!tree.isArray()) return;
                              const int32_t index = HeroCardDataManager::getIndexBySkillIdInSkillTree(id);
                              // A negative index would become a huge one in the cast to size_t
                              // below, so it has to stop here.
                              if (index < 0) {
                                CToolLog::o()->warn("CardHeroEditView: the race skill " + std::to_string(id) +
                                                    " has no place in the skill tree");
                                return;
                              }
                              // The tree is never set back on the card, so this write relies on
                              // the value sharing its array with the card.
                              tree.setAt(static_cast<size_t>(index), 1);
                              // Booked only after the server agreed, so a failed unlock costs
                              // nothing; spendableExp goes by the spent counters.
                              CHeroCard::skillCostExp += static_cast<uint32_t>(row["level1exp"].toInt());
                              CEngine::setData("CHeroCard", rt::Value(std::static_pointer_cast<rt::Object>(card)), true);
                              (void)me;
                            }));
}

// Shares its selection handler with the race list; the type field of the chosen item tells the two
// apart.
void CardHeroEditView::_onSkillNameBtnClick() {
  openScrollSelector(_skillListContentArr, std::static_pointer_cast<CardHeroEditView>(shared_from_this()),
                     &CardHeroEditView::_onUserScrollListSelectHandler);
}

void CardHeroEditView::_onUserScrollListSelectHandler(const rt::Value& item) {
  if (!item.isObject()) return;
  const int type = item["type"].toInt();
  std::weak_ptr<CardHeroEditView> me = std::static_pointer_cast<CardHeroEditView>(shared_from_this());
  // The has check keeps an item without a type from passing as a race choice, should its converted
  // value happen to equal the constant.
  if (type == CSelectListItemTypeConsts::SSLIST_FILTER_RACE && item.has("type")) {
    double value = item["value"].toNumber();
    // Negative numbers and NaN both fail the comparison and become 0, the value for which
    // _onRaceReply clears the race skill.
    if (!(value >= 0)) value = 0;
    CEngine::enterModule("CModuleNetworkLoading");
    CRemoteCall::o()->request(GROUP_ROUTE, rt::Value::object({{"groupid", value}}),
                              CRemoteCall::Action([me, item, value](const rt::Value& reply) {
                                CEngine::exitModule("CModuleNetworkLoading");
                                // The loading module is left before this test, so it closes even
                                // when the editor is gone and the reply is dropped.
                                if (auto self = me.lock()) self->_onRaceReply(item, value, reply);
                              }));
  } else if (type == CSelectListItemTypeConsts::SSLIST_HEROCARD_SKILL) {
    CEngine::enterModule("CModuleNetworkLoading");
    CRemoteCall::o()->request(SKILL_ROUTE, rt::Value::object({{"skillId", item["value"]}}),
                              CRemoteCall::Action([me, item](const rt::Value& reply) {
                                CEngine::exitModule("CModuleNetworkLoading");
                                if (auto self = me.lock()) self->_onSkillReply(item, reply);
                              }));
  }
}

// Label and card change only once the server has said ok, so after an error or a refusal both
// still show the old race.
void CardHeroEditView::_onRaceReply(const rt::Value& item, double value, const rt::Value& reply) {
  if (NetWorkCheckUtil::checkObjectData(reply)) {
    MessageBox::popWithData(rt::Value(errorText(reply)));
    return;
  }
  if (!isOk(reply)) {
    MessageBox::popWithData(rt::Value("fail!"));
    return;
  }
  if (_GroupNameText) CFontUtils::setEmbeddedFonts(_GroupNameText, rt::Value(item["text"].toString()));
  auto card = hero();
  if (!card) return;
  // Set before the lookup, which searches the group table by the card's own groupid. Every field
  // of the row found is then copied onto the card, replacing those of the earlier race; with no
  // row, only the id changes.
  card->set("groupid", value);
  const rt::Value row = CToolArray::findSingleByAttr(JsonManager::o()->getJson("group"), "groupid", card->get("groupid"));
  if (row.isObject())
    for (const auto& [key, v] : row.entries()) card->set(key, v);
  // Runs after the row has been copied, so for group 0 the nulls win over anything the row brought
  // in and no race skill is left from before.
  if (card->get("groupid").toNumber() == 0)
    for (const char* key : CHeroCardInfo::RACE_SKILL_KEYS) card->set(key, nullptr);
  _cardView->refreshWithData(card);
  // The card is stored and announced last, when all its fields already fit the new race.
  CEngine::setData("CHeroCard", rt::Value(std::static_pointer_cast<rt::Object>(card)), true);
}

// Follows the same path as _onRaceReply, but the new values come from the chosen list item and not
// from a table.
void CardHeroEditView::_onSkillReply(const rt::Value& item, const rt::Value& reply) {
  if (NetWorkCheckUtil::checkObjectData(reply)) {
    MessageBox::popWithData(rt::Value(errorText(reply)));
    return;
  }
  if (!isOk(reply)) {
    MessageBox::popWithData(rt::Value("fail!"));
    return;
  }
  if (_skillNameText) CFontUtils::setEmbeddedFonts(_skillNameText, rt::Value(item["text"].toString()));
  auto card = hero();
  if (!card) return;
  // The item and the card name some fields differently: the item's value becomes skilltype, and
  // skillvalue1 and skillvalue2 become skilleffectvalue_1 and skilleffectvalue_2. A value of 0
  // means no skill and takes the clearing branch.
  if (item["value"].toNumber() != 0) {
    card->set("skillcond_1", item["skillcond_1"]);
    card->set("skillcond_2", item["skillcond_2"]);
    card->set("skilleffecttype", item["skilleffecttype"]);
    card->set("skilltype", item["value"]);
    card->set("skilleffectvalue_1", item["skillvalue1"]);
    card->set("skilleffectvalue_2", item["skillvalue2"]);
  } else {
    for (const char* key : CHeroCardInfo::SKILL_KEYS) card->set(key, nullptr);
    // Set after the loop so that the type ends as 0 even if the cleared keys include it.
    card->set("skilltype", 0);
  }
  _cardView->refreshWithData(card);
  CEngine::setData("CHeroCard", rt::Value(std::static_pointer_cast<rt::Object>(card)), true);
}
