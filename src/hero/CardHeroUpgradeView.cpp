/*
 * Fills the skill-tree screen from data the engine holds and redraws the parts that change when
 * the event bus reports news. The hero card is read again at each tree refresh, while the account
 * is kept as a copy that the diamonds, the pool text and the bar are worked out from. onInitialize
 * must run first: it builds the account copy and the tree view, which the redraw methods and bus
 * handlers use without a null test. dispose takes the button and bus listeners off again.
 */
#include "hero/CardHeroUpgradeView.h"

#include <algorithm>
#include <string>

#include "assets/CFontUtils.h"
#include "data/CAccountInfo.h"
#include "data/CDataCards.h"
#include "data/Card.h"
#include "data/HeroCardDataManager.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "hero/HeroCardSkillTreeNode.h"
#include "hero/HeroEditCommon.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CToolLog.h"
#include "kernel/CToolString.h"

namespace {

// Yields a null value when no card is stored or the stored object is not a Card, so callers test
// isArray before they index the result.
rt::Value heroTree() {
  auto card = CEngine::getData("CHeroCard").as<Card>();
  return card ? card->get("skillTree") : rt::Value();
}

}  // namespace

// ---- CardHeroUpgradeSkillView

CardHeroUpgradeSkillView::CardHeroUpgradeSkillView(std::shared_ptr<fl::MovieClip> mc, rt::Value aidArr)
    : _contentMC(std::move(mc)), _aidArr(std::move(aidArr)) {
  if (_contentMC)
    if (auto tf = _contentMC->getChild<fl::TextField>("_SomeTF")) CFontUtils::setEmbeddedFonts(tf);
}

CardHeroUpgradeSkillView::~CardHeroUpgradeSkillView() = default;

void CardHeroUpgradeSkillView::initView() {
  // Without art there are no nodes and no bars; refreshView still works then, since its node map
  // is empty and it tests each bar.
  if (!_contentMC) return;
  const rt::Value tree = heroTree();
  _redbar = _contentMC->getChild<fl::MovieClip>("redbar");
  _bluebar = _contentMC->getChild<fl::MovieClip>("bluebar");
  _purplebar = _contentMC->getChild<fl::MovieClip>("purplebar");
  const int count = tree.isArray() ? static_cast<int>(tree.size()) : 0;
  for (int i = 0; i < count; ++i) {
    // Skill ids are whole numbers before they name a clip.
    const int32_t id = HeroCardDataManager::getSkillIdByIndexInSkillTree(i);
    // Skipping here leaves the skill out of the map altogether, so the node's constructor does not
    // log an error for a clip this art does not have.
    if (!_contentMC->getChildByName("skill" + std::to_string(id))) continue;
    _skillTree[id] = std::make_shared<HeroCardSkillTreeNode>(_contentMC, id);
  }
  // This first refresh also hooks up the taps, because a node adds its click listener in
  // refreshState and not in its constructor.
  refreshView();
}

void CardHeroUpgradeSkillView::refreshView() {
  const rt::Value tree = heroTree();
  for (auto& [id, node] : _skillTree) node->refreshState(tree, _aidArr);
  const std::shared_ptr<fl::MovieClip> bars[] = {_redbar, _bluebar, _purplebar};
  for (int branch = 0; branch < 3; ++branch) {
    int learned = 0;
    // A skill counts once whatever its level, and positions past the end of a short tree count as
    // not learned. Levels 2, 1, 0, 1, 0 at positions 5 to 9 give learned = 3, so the blue mask
    // becomes 3 * 640 * 0.25 = 480 wide.
    for (int i = branch * 5; i < branch * 5 + 5; ++i)
      if (tree.isArray() && static_cast<size_t>(i) < tree.size() && tree[i].toNumber() != 0) ++learned;
    auto mask = bars[branch] ? bars[branch]->getChild<fl::DisplayObject>("barMask") : nullptr;
    if (mask) mask->setWidth(learned * 640 * 0.25);
  }
}

// ---- CardHeroUpgradeView

CardHeroUpgradeView::CardHeroUpgradeView(std::shared_ptr<fl::MovieClip> mc, rt::Value aidArr)
    : VFlashLayer("CardHeroUpgradeView"), _contentMC(std::move(mc)), _aidArr(std::move(aidArr)) {}

CardHeroUpgradeView::~CardHeroUpgradeView() = default;

void CardHeroUpgradeView::onInitialize() {
  VFlashLayer::onInitialize();
  _initView();
}

void CardHeroUpgradeView::_initView() {
  // An empty clip stands in for absent art, so the lookups below can run on it; what they fail to
  // find is tested before use.
  if (!_contentMC) _contentMC = std::make_shared<fl::MovieClip>();
  addChild(_contentMC);
  // Must come before _refreshDiamonds and _updateLabelExppool, which both read _playerInfo
  // unchecked.
  _playerInfo = std::make_shared<CAccountInfo>();
  _playerInfo->initWithData(CEngine::getData("CDataUserInfo"));
  _closeBtn = _contentMC->getChild<fl::InteractiveObject>("close_btn");
  _buyBtn = _contentMC->getChild<fl::InteractiveObject>("buyBtn");
  _onClose = rt::EventListener([](rt::Event&) { CEngine::exitModule("CModuleHeroCardUpgrade"); });
  _onBuy = rt::EventListener([](rt::Event&) { CEngine::enterModule("CModuleShop"); });
  if (_closeBtn) _closeBtn->addEventListener(fl::MouseEvent::CLICK, _onClose);
  if (_buyBtn) _buyBtn->addEventListener(fl::MouseEvent::CLICK, _onBuy);
  _allExpText = _contentMC->getChild<fl::TextField>("all_exp_value_text");
  _expPoolText = _contentMC->getChild<fl::TextField>("exp_pool_text");
  _expbar = _contentMC->getChild<fl::MovieClip>("expbar");
  _diamondText = _contentMC->getChild<fl::TextField>("diamondText");
  for (const auto& t : {_allExpText, _expPoolText, _diamondText})
    if (t) CFontUtils::setEmbeddedFonts(t);
  _refreshDiamonds();
  _skillViewMC = _contentMC->getChild<fl::MovieClip>("skill_view");
  if (!_skillViewMC) CToolLog::o()->error("CardHeroUpgradeView: the art has no skill_view");
  // Built even when skill_view is absent, so the hero-card handler can call _skillView without a
  // test.
  _skillView = std::make_shared<CardHeroUpgradeSkillView>(_skillViewMC, _aidArr);
  _skillView->initView();
  // The view stores these listeners itself, so a strong pointer inside them would form a cycle and
  // keep the view alive. It also means the view must already be owned by a shared_ptr here.
  std::weak_ptr<CardHeroUpgradeView> me = std::static_pointer_cast<CardHeroUpgradeView>(shared_from_this());
  _onHeroCard = gpu::EventListener([me](gpu::Event&) {
    if (auto self = me.lock()) self->_skillView->refreshView();
  });
  _onCostExp = gpu::EventListener([me](gpu::Event&) {
    if (auto self = me.lock()) self->_updateLabelExppool();
  });
  _onUserInfo = gpu::EventListener([me](gpu::Event&) {
    auto self = me.lock();
    if (!self) return;
    // The pool text and bar are left as they are; they pick up the new copy at the next
    // KCostExpUpdate.
    self->_playerInfo = std::make_shared<CAccountInfo>();
    self->_playerInfo->initWithData(CEngine::getData("CDataUserInfo"));
    self->_refreshDiamonds();
  });
  CEventBus::sharedBus()->addEventListener(CDataEventConsts::KDataHeroCard, _onHeroCard);
  CEventBus::sharedBus()->addEventListener(CEventConsts::KCostExpUpdate, _onCostExp);
  CEventBus::sharedBus()->addEventListener(CDataEventConsts::KDataUserInfo, _onUserInfo);
  // Set before the label is drawn, which would otherwise read "/ 0". Later account news does not
  // change this total.
  _allExpValue = rt::toInt32(_playerInfo->exp());
  _updateLabelExppool();
}

void CardHeroUpgradeView::_refreshDiamonds() {
  if (_diamondText)
    CFontUtils::setEmbeddedFonts(_diamondText, rt::Value(CToolNumberChange::numberToString(_playerInfo->diamond(), 100000)));
}

void CardHeroUpgradeView::_updateLabelExppool() {
  const double exp = _playerInfo->exp();
  // The editor's rule: a pool below 0 shows 0.
  const double shown = heroedit::shownPool(exp);
  if (_expPoolText) CFontUtils::setEmbeddedFonts(_expPoolText, rt::Value(CToolNumberChange::numberToString(shown, 10000000)));
  if (_allExpText)
    CFontUtils::setEmbeddedFonts(_allExpText, rt::Value("/ " + CToolNumberChange::numberToString(_allExpValue, 10000000)));
  // The bar compares the pool with the current account copy, not with _allExpValue. With exp 1000
  // and 500 already spent, the mask is 500 * 382 / 1000 = 191 wide; the exp > 0 test also keeps
  // the division from a zero divisor.
  auto mask = _expbar ? _expbar->getChild<fl::DisplayObject>("barMask") : nullptr;
  // No experience at all draws an empty bar.
  if (mask) mask->setWidth(exp > 0 ? std::min(shown, exp) * BAR_WIDTH / exp : 0);
}

void CardHeroUpgradeView::dispose() {
  // The flag is set before the base class is called, so a repeated or nested call returns at once
  // and the listeners are removed a single time.
  if (_disposed) return;
  _disposed = true;
  VFlashLayer::dispose();
  if (_closeBtn) _closeBtn->removeEventListener(fl::MouseEvent::CLICK, _onClose);
  if (_buyBtn) _buyBtn->removeEventListener(fl::MouseEvent::CLICK, _onBuy);
  CEventBus::sharedBus()->removeEventListener(CDataEventConsts::KDataHeroCard, _onHeroCard);
  CEventBus::sharedBus()->removeEventListener(CEventConsts::KCostExpUpdate, _onCostExp);
  CEventBus::sharedBus()->removeEventListener(CDataEventConsts::KDataUserInfo, _onUserInfo);
}
