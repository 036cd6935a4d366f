/*
 * Shows a stage's three difficulties with the player's energy, shop and card buttons, and an
 * optional hint and drama. The constructor only reads the parameters and attaches the art;
 * onInitialize then looks up the children, adds the listeners and starts the guide, in that order,
 * since each step uses what the one before found. Missing art is tolerated throughout: a child
 * that was not found is null and is skipped. User data drives the energy display both at the start
 * and on each change event. Closing goes through the module, and the drama button closes the
 * chooser and opens it again afterwards with the same parameters.
 */
#include "story/ChooseHardView.h"

#include <cmath>

#include "assets/CFontUtils.h"
#include "data/ButtonService.h"
#include "data/CDataDigInfo.h"
#include "data/DataManagers.h"
#include "data/GuideService.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "guide/DramasHelper.h"
#include "guide/GuideManager.h"
#include "guide/TipEffectManager.h"
#include "story/DifficultyLevelItem.h"
#include "story/StoryData.h"
#include "ui/ShopServices.h"

namespace {

// Walks down the named children one level at a time. The result is null if a name is missing, if a
// step on the way is no container, or if the last object is not a T.
template <class T>
std::shared_ptr<T> chooserChild(const std::shared_ptr<fl::DisplayObject>& root, std::initializer_list<const char*> path) {
  std::shared_ptr<fl::DisplayObject> o = root;
  for (const char* name : path) {
    auto c = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(o);
    if (!c) return nullptr;
    o = c->getChildByName(name);
  }
  return std::dynamic_pointer_cast<T>(o);
}

// Missing user data and values that are no finite number count as 0, which reads as level 0 or no
// energy; fractions are cut.
int chooserUserInt(const rt::Value& user, const char* key) {
  if (!user.isObject()) return 0;
  const double v = user[key].toNumber();
  return std::isfinite(v) ? static_cast<int>(v) : 0;
}

void chooserShow(const std::shared_ptr<fl::DisplayObject>& o, bool visible) {
  if (o) o->setVisible(visible);
}

}  // namespace

// Parameters that are no object become an empty one, so the reads below always have an object to
// ask.
ChooseHardView::ChooseHardView(std::shared_ptr<fl::MovieClip> ui, rt::Value enterParam)
    : VFlashLayer("ChooseHardView"), _ui(std::move(ui)), _enterParam(enterParam.isObject() ? enterParam : rt::Value::object()) {
  _nowChapter = story::cellInt(_enterParam.get("currentStage"));
  _nowChapterLevel = story::cellInt(_enterParam.get("pickedStageLevel"));
  _nowHardPass = story::cellInt(_enterParam.get("currentDifficult"));
  if (_ui) addChild(_ui);
}

void ChooseHardView::onInitialize() {
  initUI();
  initListeners();
  startGuide();
}

void ChooseHardView::initUI() {
  if (!_ui) return;
  const rt::Value user = CEngine::getData(CModules::D_USER);
  _addEnergyBtn = chooserChild<fl::InteractiveObject>(_ui, {"actionPanel", "addEnergyBtn"});
  _actionTxt = chooserChild<fl::TextField>(_ui, {"actionPanel", "actionTxt"});
  _energyBar = chooserChild<fl::DisplayObject>(_ui, {"actionPanel", "actionImg", "maskMC"});
  _refreshUserInfo(user);

  // Chapter 1 stage 5 gives "1_5", which ends both language keys used here:
  // "STAGE_LEVEL_TITLE_1_5" for the title and "STAGE_LEVEL_HIDE_CONDITION_1_5" for the hint.
  const std::string stage = std::to_string(_nowChapter) + "_" + std::to_string(_nowChapterLevel);
  _levelName = _ui->getChild<fl::TextField>("levelName");
  if (_levelName) {
    CFontUtils::setEmbeddedFonts(_levelName);
    _levelName->setText(std::to_string(_nowChapter) + "-" + std::to_string(_nowChapterLevel) + "  " +
                        CToolLanguage::o()->getLanguageString("STAGE_LEVEL_TITLE_" + stage));
  }

  _myCardBtn = chooserChild<fl::InteractiveObject>(_ui, {"myCardBtnContainer", "myCardBtn"});
  _shopBtn = chooserChild<fl::InteractiveObject>(_ui, {"goShopBtnContainer", "goShopBtn"});
  _paybackTip = chooserChild<fl::DisplayObject>(_ui, {"goShopBtnContainer", "payBackTip"});
  _discountTip = chooserChild<fl::DisplayObject>(_ui, {"goShopBtnContainer", "discountTip"});
  // The tips share the shop button's container; with the mouse off they do not take clicks meant
  // for the button.
  for (const auto& tip : {_paybackTip, _discountTip})
    if (auto io = std::dynamic_pointer_cast<fl::InteractiveObject>(tip)) io->setMouseEnabled(false);
  if (GuideService::inst()->isGuide("gudie_shop", 1)) {
    chooserShow(_shopBtn, true);
    const rt::Value tips = ShopMainMenuTip::data();
    const bool payback = tips.isObject() && tips["payback"].truthy();
    // At most one tip shows, and payback wins when both are set.
    const bool discount = !payback && tips.isObject() && tips["discount"].truthy();
    chooserShow(_paybackTip, payback);
    chooserShow(_discountTip, discount);
  } else {
    chooserShow(_shopBtn, false);
    chooserShow(_paybackTip, false);
    chooserShow(_discountTip, false);
  }

  // The player's level gates normal and hard together, and progress gates each one on top. With
  // the level reached and _nowHardPass at 1, easy and normal are enabled and hard is not; below
  // the level, only easy can be.
  const bool open = chooserUserInt(user, "level") >= OPEN_LEVEL;
  chooserShow(chooserChild<fl::DisplayObject>(_ui, {"normalMC", "main", "lockMC"}), !open);
  chooserShow(chooserChild<fl::DisplayObject>(_ui, {"hardMC", "main", "lockMC"}), !open);
  chooserShow(_myCardBtn, ButtonService::inst()->cardUnlocked());

  // Below the open level normal and hard stay disabled, as their lock marks say.
  _easyBtn = makeEntry("easyMC", 1, _nowHardPass >= 0);
  _normalBtn = makeEntry("normalMC", 2, open && _nowHardPass > 0);
  _hardBtn = makeEntry("hardMC", 3, open && _nowHardPass > 1);

  _closeBtn = _ui->getChild<fl::InteractiveObject>("closeBtn");
  if (_closeBtn) addCloseSound(_closeBtn);
  _dramaBtn = _ui->getChild<fl::InteractiveObject>("dramaBtn");

  _hideMsgMC = _ui->getChild<fl::MovieClip>("hideMsg");
  _hideMsgTxt = _hideMsgMC ? _hideMsgMC->getChild<fl::TextField>("txt") : nullptr;
  chooserShow(_hideMsgMC, false);
  if (_hideMsgTxt) CFontUtils::setEmbeddedFonts(_hideMsgTxt);
  const std::string hintKey = "STAGE_LEVEL_HIDE_CONDITION_" + stage;
  auto* language = CToolLanguage::o();
  // The hint panel was hidden above and comes back only for a stage that has a text. The literal
  // text "NULL" in the language table also means no hint.
  if (language->hasLanguageString(hintKey)) {
    std::string hint = language->getLanguageString(hintKey);
    if (hint != "NULL") {
      chooserShow(_hideMsgMC, true);
      if (_hideMsgTxt) _hideMsgTxt->setText(hint);
    }
  }
}

std::shared_ptr<DifficultyLevelItem> ChooseHardView::makeEntry(const char* art, int difficulty, bool enabled) {
  auto clip = _ui->getChild<fl::MovieClip>(art);
  // Missing art leaves a null entry, which lockMark and startGuide both check for.
  if (!clip) {
    CToolLog::o()->error(std::string("ChooseHardView: the art has no ") + art);
    return nullptr;
  }
  // "isPassed" carries whether this difficulty may be played, as worked out in initUI, while
  // "nowPass" carries the stage's progress itself.
  auto entry = std::make_shared<DifficultyLevelItem>(
      clip, rt::Value::object({{"chapter", _nowChapter}, {"level", _nowChapterLevel}, {"isPassed", enabled},
                               {"difficulty", difficulty}, {"nowPass", _nowHardPass}}));
  _ui->addChild(entry);
  return entry;
}

std::shared_ptr<fl::DisplayObject> ChooseHardView::lockMark(int difficulty) const {
  // Any difficulty other than 1 or 2 is taken as hard.
  const auto& entry = difficulty == 1 ? _easyBtn : difficulty == 2 ? _normalBtn : _hardBtn;
  return entry ? chooserChild<fl::DisplayObject>(entry->ui(), {"main", "lockMC"}) : nullptr;
}

void ChooseHardView::initListeners() {
  // shared_from_this needs an owning shared pointer, so this cannot move into the constructor. The
  // weak binding keeps the buttons and the shared bus from holding the view alive.
  std::weak_ptr<ChooseHardView> me = std::static_pointer_cast<ChooseHardView>(shared_from_this());
  _onClose = rt::EventListener::bindWeak(me, &ChooseHardView::onCloseClick);
  _onShop = rt::EventListener::bindWeak(me, &ChooseHardView::onShopClick);
  _onCard = rt::EventListener::bindWeak(me, &ChooseHardView::onCardClick);
  _onDrama = rt::EventListener::bindWeak(me, &ChooseHardView::onDramaClick);
  _onAddEnergy = rt::EventListener::bindWeak(me, &ChooseHardView::_onClickAddEnergy);
  // The bus takes the gpu kind of listener and the Flash buttons the rt kind. All are kept in
  // members because onDispose must pass the same objects to remove them.
  _onUser = gpu::EventListener::bindWeak(me, &ChooseHardView::_onUserInfoChanged);
  if (_addEnergyBtn) _addEnergyBtn->addEventListener(fl::MouseEvent::CLICK, _onAddEnergy);
  if (_closeBtn) _closeBtn->addEventListener(fl::MouseEvent::CLICK, _onClose);
  if (_shopBtn) _shopBtn->addEventListener(fl::MouseEvent::CLICK, _onShop);
  if (_myCardBtn) _myCardBtn->addEventListener(fl::MouseEvent::CLICK, _onCard);
  if (_dramaBtn) _dramaBtn->addEventListener(fl::MouseEvent::CLICK, _onDrama);
  CEventBus::sharedBus()->addEventListener(CDataEventConsts::KDataUserInfo, _onUser);
}

void ChooseHardView::startGuide() {
  // The pointer shows only in chapter 1, up to stage 5, while nothing is passed there, and only if
  // the easy entry has a button to point at.
  if (_nowChapter != 1 || _nowChapterLevel > 5 || _nowHardPass != 0 || !_easyBtn || !_easyBtn->challengeBtn()) return;
  GuideManager::inst()->autoPoint(_easyBtn->challengeBtn(), 4, true, false, _ui);
}

void ChooseHardView::removeTips() {
  if (_shopBtn) TipEffectManager::removeTipEffect(_shopBtn);
  if (_myCardBtn) TipEffectManager::removeTipEffect(_myCardBtn);
}

void ChooseHardView::onDispose() {
  removeTips();
  if (_addEnergyBtn) _addEnergyBtn->removeEventListener(fl::MouseEvent::CLICK, _onAddEnergy);
  if (_closeBtn) _closeBtn->removeEventListener(fl::MouseEvent::CLICK, _onClose);
  if (_shopBtn) _shopBtn->removeEventListener(fl::MouseEvent::CLICK, _onShop);
  if (_myCardBtn) _myCardBtn->removeEventListener(fl::MouseEvent::CLICK, _onCard);
  if (_dramaBtn) _dramaBtn->removeEventListener(fl::MouseEvent::CLICK, _onDrama);
  // The shared bus outlives this view, so its listener has to be taken off here along with the
  // buttons' own.
  CEventBus::sharedBus()->removeEventListener(CDataEventConsts::KDataUserInfo, _onUser);
}

void ChooseHardView::_refreshUserInfo(const rt::Value& user) {
  const int energy = chooserUserInt(user, "energy");
  const int max = AccountDataManager::Max_Energy();
  if (_actionTxt) {
    CFontUtils::setEmbeddedFonts(_actionTxt);
    _actionTxt->setText(std::to_string(energy) + "/" + std::to_string(max));
  }
  double width = 0;
  // The outer cases keep the bar between empty and full, and also keep the division away from a
  // max of 0: energy above 0 then already counts as full. The cast avoids integer division, so 30
  // of 120 gives a quarter of BAR_WIDTH instead of 0. The text is not limited: 150 of 120 reads
  // "150/120" beside a full bar.
  if (energy <= 0)
    width = 0;
  else if (energy >= max)
    width = BAR_WIDTH;
  else
    width = static_cast<double>(energy) / max * BAR_WIDTH;
  if (_energyBar) _energyBar->setWidth(width);
}

// The event's data is taken as the whole user record, the same shape that initUI reads from the
// user data module.
void ChooseHardView::_onUserInfoChanged(gpu::Event& e) { _refreshUserInfo(e.data()); }

void ChooseHardView::_onClickAddEnergy(rt::Event&) { CEnergyManager::popBuyEnergy(); }

void ChooseHardView::onClosedBtnClicked(rt::Event*) {
  auto keep = shared_from_this();  // leaving the module lets the view go
  removeTips();
  CEngine::exitModule(CModules::STORY_HARD_CHOOSE);
}

void ChooseHardView::onClickGoShopBtn(rt::Event*) {
  // The guide moves on only while it is not yet at step 2, so later visits to the shop leave it
  // alone.
  if (!GuideService::inst()->isGuide("gudie_shop", 2)) GuideService::inst()->nextGuide("gudie_shop");
  CEngine::enterModule(CModules::SHOP);
}

void ChooseHardView::onClickMyCardGroupBtn(rt::Event*) {
  if (_myCardBtn) TipEffectManager::removeTipEffect(_myCardBtn);
  CEngine::enterModule(CModules::CARD_GROUP);
}

void ChooseHardView::showDrama(rt::Event*) {
  auto keep = shared_from_this();
  // These are copied because reopen runs after this chooser has closed and must not depend on the
  // view.
  const int chapter = _nowChapter, stage = _nowChapterLevel, passed = _nowHardPass;
  // The chooser is left before the drama opens, so that reopen makes a fresh entry when the drama
  // ends.
  onClosedBtnClicked(nullptr);
  auto reopen = [chapter, stage, passed] {
    CEngine::enterModule(CModules::STORY_HARD_CHOOSE,
                         rt::Value::object({{"pickedStageLevel", stage}, {"currentStage", chapter},
                                            {"currentDifficult", passed}}));
  };
  const std::string name = "story_" + std::to_string(chapter) + "_" + std::to_string(stage);
  rt::Value drama = DramasHelper::getDramaByName(name);
  // With no drama for the stage, no callback would ever bring the chooser back, so it is reopened
  // here directly.
  if (!drama.isObject()) {
    CToolLog::o()->warn("ChooseHardView: no drama " + name + "; the chooser opens again at once");
    reopen();
    return;
  }
  CEngine::enterModule(CModules::DRAMA, rt::Value::object({{"dramaID", drama.get("dramaid").toString()},
                                                           {"callback", rt::Value::function([reopen](const rt::ValueList&) {
                                                              reopen();
                                                              return rt::Value();
                                                            })}}));
}
