/*
 * Drives the buttons, energy bar, counters and shop tips laid over a chapter map. The constructor
 * creates the clip and finds its parts, onInitialize attaches the listeners, and user info events
 * from the shared bus keep the energy bar current. checkGuide reads guide progress to decide which
 * buttons show and which get a tip effect. The shop and card handlers remove those effects and
 * advance the guides before they enter their modules. A part absent from the clip leaves a null
 * pointer, which the methods here test before use.
 */
#include "story/WorldMapChapterFrontView.h"

#include <cmath>

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "data/ButtonService.h"
#include "data/CDataDigInfo.h"
#include "data/DataManagers.h"
#include "data/GuideService.h"
#include "extensions/UmengameManager.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CModuleManager.h"
#include "kernel/CToolLog.h"
#include "guide/GuideManager.h"
#include "guide/TipEffectManager.h"
#include "story/CModuleWorldMapChapter.h"
#include "story/WorldMapChapterView.h"
#include "ui/ShopServices.h"
#include "ui/VFlashRootNode.h"

namespace {

// Walks down the tree one name at a time, so {"actionPanel", "addEnergyBtn"} looks for the button
// inside the panel. A missing step, a step that is no container, or a last node of another type
// gives null.
template <class T>
std::shared_ptr<T> frontChild(const std::shared_ptr<fl::DisplayObject>& root, std::initializer_list<const char*> path) {
  std::shared_ptr<fl::DisplayObject> o = root;
  for (const char* name : path) {
    auto c = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(o);
    if (!c) return nullptr;
    o = c->getChildByName(name);
  }
  return std::dynamic_pointer_cast<T>(o);
}

bool frontGuideAt(const char* guide, int step) { return GuideService::inst()->isGuide(guide, step); }
void frontAdvance(const char* guide) { GuideService::inst()->nextGuide(guide); }

// The "guide5" clip, when it lies on the root's above layer.
void frontDropGuide5() {
  auto clip = GuideManager::inst()->getGuideAsset("guide5");
  auto above = VFlashRootNode::o()->aboveLayer();
  // The parent is compared first because the clip may be absent or lie under another parent, and
  // removeChild should only get a real child of this layer.
  if (clip && above && clip->parent() == above.get()) above->removeChild(clip);
}

// Missing or non-numeric energy counts as 0, and fractions are cut off, so 7.9 gives 7.
int frontEnergyOf(const rt::Value& user) {
  if (!user.isObject()) return 0;
  const double e = user["energy"].toNumber();
  return std::isfinite(e) ? static_cast<int>(e) : 0;
}

}  // namespace

WorldMapChapterFrontView::WorldMapChapterFrontView() : VFlashLayer("WorldMapChapterFrontView") {
  auto cls = CClass::getClassDirect(SYMBOL, LIBRARY);
  _ui = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  // Without the symbol the view still exists but stays empty: initUI returns at once and the part
  // pointers remain null.
  if (_ui)
    addChild(_ui);
  else
    CToolLog::o()->error(std::string("WorldMapChapterFrontView: no symbol ") + SYMBOL);
  initUI();
}

void WorldMapChapterFrontView::initUI() {
  if (!_ui) return;
  _addEnergyBtn = frontChild<fl::InteractiveObject>(_ui, {"actionPanel", "addEnergyBtn"});
  _closeBtn = _ui->getChild<fl::InteractiveObject>("closeBtn");
  // The close button gets its own sound here, which is why addButtonSound passes it over;
  // otherwise it would be given two.
  if (_closeBtn) addCloseSound(_closeBtn);
  _shopBtn = frontChild<fl::InteractiveObject>(_ui, {"myShopContainer", "shopBtn"});
  _cardBtn = frontChild<fl::InteractiveObject>(_ui, {"myCardContainer", "cardBtn"});
  _actionTxt = frontChild<fl::TextField>(_ui, {"actionPanel", "actionTxt"});
  _actionImg = frontChild<fl::DisplayObject>(_ui, {"actionPanel", "actionImg", "maskMC"});
  _chapterNameMC = _ui->getChild<fl::MovieClip>("chapterNameMC");
  if (_chapterNameMC) _chapterNameMC->stop();
  // The bar is filled once from the data at hand, since the bus reports only later changes.
  updateAction(frontEnergyOf(CEngine::getData(CModules::D_USER)), AccountDataManager::Max_Energy());
  if (_actionTxt) CFontUtils::setEmbeddedFonts(_actionTxt);
  _progressTxt = _ui->getChild<fl::TextField>("progressTxt");
  _comeinTxt = _ui->getChild<fl::TextField>("comeinTxt");
  for (const auto& t : {_progressTxt, _comeinTxt})
    if (t) CFontUtils::setEmbeddedFonts(t);
  _paybackTip = frontChild<fl::DisplayObject>(_ui, {"myShopContainer", "payBackTip"});
  _discountTip = frontChild<fl::DisplayObject>(_ui, {"myShopContainer", "discountTip"});
  for (const auto& tip : {_paybackTip, _discountTip})
    if (auto io = std::dynamic_pointer_cast<fl::InteractiveObject>(tip)) {
      // The tips sit in the same container as the shop button, so they are made deaf to the mouse
      // and can't take a tap meant for it.
      io->setMouseEnabled(false);
      if (auto c = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(io)) c->setMouseChildren(false);
    }
  setShopTips();
}

void WorldMapChapterFrontView::setShopTips() {
  const rt::Value tips = ShopMainMenuTip::data();
  const bool payback = tips.isObject() && tips["payback"].truthy();
  // Payback wins: when both flags are set, only the payback tip shows, so the two never appear
  // together.
  const bool discount = !payback && tips.isObject() && tips["discount"].truthy();
  if (_paybackTip) _paybackTip->setVisible(payback);
  if (_discountTip) _discountTip->setVisible(discount);
}

void WorldMapChapterFrontView::onInitialize() {
  initListeners();
}

void WorldMapChapterFrontView::initListeners() {
  addEventListener(fl::MouseEvent::CLICK, _onPanelClick);
  if (_addEnergyBtn) _addEnergyBtn->addEventListener(fl::MouseEvent::CLICK, _onAddEnergy);
  if (_closeBtn) _closeBtn->addEventListener(fl::MouseEvent::CLICK, _onClose);
  if (_shopBtn) _shopBtn->addEventListener(fl::MouseEvent::CLICK, _onShop);
  if (_cardBtn) _cardBtn->addEventListener(fl::MouseEvent::CLICK, _onCard);
  std::weak_ptr<WorldMapChapterFrontView> me = std::static_pointer_cast<WorldMapChapterFrontView>(self());
  _onUser = gpu::EventListener::bindWeak(me, &WorldMapChapterFrontView::onUserInfoChanged);
  // The bus is shared and outlives this view, so onDispose has to take the listener off again;
  // _onUser keeps it for that.
  CEventBus::sharedBus()->addEventListener(CDataEventConsts::KDataUserInfo, _onUser);
}

void WorldMapChapterFrontView::onDispose() {
  if (_closeBtn) _closeBtn->removeEventListener(fl::MouseEvent::CLICK, _onClose);
  if (_shopBtn) _shopBtn->removeEventListener(fl::MouseEvent::CLICK, _onShop);
  if (_cardBtn) _cardBtn->removeEventListener(fl::MouseEvent::CLICK, _onCard);
  CEventBus::sharedBus()->removeEventListener(CDataEventConsts::KDataUserInfo, _onUser);
}

// The text shows the raw numbers while the bar is clamped: 15 of 60 fills a quarter of BAR_WIDTH,
// and 70 of 60 reads "70/60" with a full bar. The order of tests also rules out a division by
// zero, since the last branch needs now to be at least 1 and total to be greater than now.
void WorldMapChapterFrontView::updateAction(int now, int total) {
  if (_actionTxt) _actionTxt->setText(std::to_string(now) + "/" + std::to_string(total));
  double width = 0;
  if (now < 1)
    width = 0;
  else if (now >= total)
    width = BAR_WIDTH;
  else
    width = static_cast<double>(now) / total * BAR_WIDTH;
  if (_actionImg) _actionImg->setWidth(width);
}

void WorldMapChapterFrontView::onUserInfoChanged(gpu::Event& e) {
  // The event is expected to carry the user object; any other data makes the energy read 0.
  updateAction(frontEnergyOf(e.data()), AccountDataManager::Max_Energy());
}

void WorldMapChapterFrontView::_onClickAddEnergy(rt::Event&) { CEnergyManager::popBuyEnergy(); }

void WorldMapChapterFrontView::addTip(const std::shared_ptr<fl::InteractiveObject>& button, const char* container) {
  if (!button || !_ui) return;
  TipEffectManager::addTipEffect(button, frontChild<fl::DisplayObject>(_ui, {container, "container"}), 2);
}

void WorldMapChapterFrontView::addShopTip() { addTip(_shopBtn, "myShopContainer"); }

void WorldMapChapterFrontView::addCardTip() {
  if (ButtonService::inst()->cardUnlocked()) addTip(_cardBtn, "myCardContainer");
}

void WorldMapChapterFrontView::checkGuide() {
  if (_cardBtn) _cardBtn->setVisible(ButtonService::inst()->cardUnlocked());
  // The shop button appears once step 1 of this guide is reached. Before that both tips are hidden
  // with it, whatever setShopTips chose earlier.
  if (frontGuideAt("gudie_shop", 1)) {
    if (_shopBtn) _shopBtn->setVisible(true);
    setShopTips();
  } else {
    for (const auto& o : {std::static_pointer_cast<fl::DisplayObject>(_shopBtn), _paybackTip, _discountTip})
      if (o) o->setVisible(false);
  }
  // This has to follow the block above, because it reads the visibility just set there. The effect
  // is for a shop that is open but not yet visited, as the first click advances the guide.
  if (!frontGuideAt("gudie_shop", 2) && _shopBtn && _shopBtn->visible()) addTip(_shopBtn, "myShopContainer");
  if (frontGuideAt("gudie_card_up_unlock", 1) && !frontGuideAt("gcard_upgrade", 1)) addTip(_cardBtn, "myCardContainer");
  if (frontGuideAt("guide_eight_unlocked", 1) && !frontGuideAt("guide_eight_unlocked", 2)) addTip(_cardBtn, "myCardContainer");
}

void WorldMapChapterFrontView::onShopBtnClick(rt::Event* e) {
  // Stops the click from bubbling up to the view's own click listener. The handler may also be
  // called without an event.
  if (e) e->stopPropagation();
  // Reads "gudie_shop" before the next block advances it, so the two blocks must keep this order.
  if (!frontGuideAt("guide_home_shop_btn", 1) && ButtonService::inst()->shopUnlocked() && !frontGuideAt("gudie_shop", 2)) {
    UmengameManager::Event("EVENT_C1_SHOP0");
    frontAdvance("guide_home_shop_btn");
  }
  if (!frontGuideAt("gudie_shop", 2)) {
    if (_shopBtn) TipEffectManager::removeTipEffect(_shopBtn);
    frontAdvance("gudie_shop");
  }
  CEngine::enterModule(CModules::SHOP);
}

void WorldMapChapterFrontView::onCardBtnClick(rt::Event* e) {
  auto* buttons = ButtonService::inst();
  if (e) e->stopPropagation();
  if (_cardBtn) TipEffectManager::removeTipEffect(_cardBtn);
  // The guide checks from here on run in sequence, and an earlier one may advance a guide that a
  // later one tests: "guide_home_card_btn" is asked for steps 2, 1 and 3 in turn. Reordering them
  // can change which events are reported and how far the guide moves in one click.
  if (!frontGuideAt("guide5", 1) && !frontGuideAt("gcard_deck_edit", 1) && buttons->cardEditUnlocked()) overGuide5_1();
  if (!frontGuideAt("gcard_deck_edit", 1) && !frontGuideAt("guide_home_card_btn", 2) && buttons->cardEditUnlocked()) {
    UmengameManager::Event("EVENT_C1_EDITCARDDECK0");
    frontAdvance("guide_home_card_btn");
  }
  if (!frontGuideAt("gcard_upgrade", 1) && !frontGuideAt("guide_home_card_btn", 1) && buttons->cardUpUnlocked()) {
    UmengameManager::Event("EVENT_C1_CARDTUTORIAL0");
    frontAdvance("guide_home_card_btn");
  }
  if (!frontGuideAt("guide_home_card_btn", 3) && buttons->cardEightUnlocked()) {
    UmengameManager::Event("EVENT_C1_8CARD0");
    frontAdvance("guide_home_card_btn");
  }
  if (frontGuideAt("guide_eight_unlocked", 1) && !frontGuideAt("guide_eight_unlocked", 2)) {
    if (_cardBtn) TipEffectManager::removeTipEffect(_cardBtn);
    frontAdvance("guide_eight_unlocked");
  }
  if (!frontGuideAt("guide_first_card", 1)) frontAdvance("guide_first_card");
  // On the first entry after card upgrading is unlocked, the guide's input lock and the chapter
  // map's scroll lock are both released. The map is reached through the chapter module, which may
  // have no main view at this moment.
  if (!frontGuideAt("guide_card_up_first_in", 1) && frontGuideAt("gudie_card_up_unlock", 1)) {
    frontAdvance("guide_card_up_first_in");
    GuideManager::inst()->unlock();
    auto chapter = std::dynamic_pointer_cast<CModuleWorldMapChapter>(
        CEngine::sharedEngine()->moduleManager()->getModule(CModules::STORY_CHAPTER));
    if (chapter && chapter->mainView()) chapter->mainView()->lockMoveMap(false);
  }
  frontDropGuide5();
  // The "guide1" clip is removed only if it lies directly on this view; elsewhere it belongs to
  // another parent.
  if (auto guide1 = GuideManager::inst()->getGuideAsset("guide1"); guide1 && guide1->parent() == this) removeChild(guide1);
  CEngine::enterModule(CModules::CARD_GROUP);
}

void WorldMapChapterFrontView::overGuide5_1() {
  // The clip and the lock go in the callback passed to nextGuide. It captures nothing, so it does
  // not depend on this view still being there.
  GuideService::inst()->nextGuide("guide5", [] {
    frontDropGuide5();
    GuideManager::inst()->unlock();
  });
}

void WorldMapChapterFrontView::removeGUDIEMC(rt::Event*) { frontDropGuide5(); }

void WorldMapChapterFrontView::addButtonSound(const std::shared_ptr<fl::DisplayObject>& displayObject) {
  // Also skips the view itself, so that only its parts are given a sound.
  if (!displayObject || displayObject == _closeBtn || displayObject.get() == this) return;
  VFlashLayer::addButtonSound(displayObject);
}

void WorldMapChapterFrontView::updateProgress(int now, int total) {
  if (_progressTxt) _progressTxt->setText(std::to_string(now) + "/" + std::to_string(total));
}

void WorldMapChapterFrontView::updateComeIn(int comeIn) {
  if (_comeinTxt) _comeinTxt->setText(std::to_string(comeIn));
}

void WorldMapChapterFrontView::setChapterName(int chapterId) {
  // The chapter id is used directly as the frame number, so chapter 4 shows frame 4 of the clip.
  if (_chapterNameMC) _chapterNameMC->gotoAndStop(chapterId);
}

void WorldMapChapterFrontView::onCloseBtnClick(rt::Event&) {
  // Tip effects are held by TipEffectManager rather than by this view, so they are cleared before
  // the module is left.
  TipEffectManager::removeAllTipEffects();
  CEngine::exitModule(CModules::STORY_CHAPTER);
}
