/*
 * Fills a ready-made art clip with the values of one card and decides which of its buttons can be
 * seen. The named children are looked up once when the view is built, and a child the art lacks
 * stays null and its part is skipped. Each refresh depends on flags set beforehand, so
 * refreshParams has to come before refreshWithData where the flags matter. The two skill blocks
 * are stacked by measured text height, so the upper one must be filled before the lower one.
 * Buttons lead on to other modules, which are handed a callback that takes this screen away.
 */
#include "detail/CardShowView.h"

#include <algorithm>
#include <cmath>

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "assets/CImageUtils.h"
#include "cards/FlashCardView.h"
#include "data/ButtonService.h"
#include "data/Card.h"
#include "data/CardDataManager.h"
#include "data/GuideService.h"
#include "data/UserCardData.h"
#include "detail/CardShowSkillView.h"
#include "fl/Bitmap.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolArray.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "guide/GuideManager.h"
#include "tw/TweenLite.h"
#include "ui/VFlashRootNode.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"
#include "assets/JsonManager.h"

namespace {
constexpr const char* kModule = "CModuleCardShow";
// A card of this type has no skill-tree button, and its upgrade button opens the hero's own edit
// module.
constexpr int kHeroType = 101;

std::string text(const std::string& key) { return CToolLanguage::o()->getLanguageString(key); }

// A null field is skipped here, so callers can pass on whatever the art lookup gave them.
void setText(const std::shared_ptr<fl::TextField>& tf, const std::string& value) {
  if (tf) CFontUtils::setEmbeddedFonts(tf, rt::Value(value));
}

void clickSound() {
  if (auto* sound = CSoundManager::getInstance()) sound->playClickSound();
}
void closeSound() {
  if (auto* sound = CSoundManager::getInstance()) sound->playClosePanelSound();
}

int intOf(const Card& card, const char* key) { return card.get(key).toInt(); }
// Both tests count: a text such as "0" can pass as truthy, yet its number is 0 and the field is
// then treated as unset.
bool isSet(const Card& card, const char* key) { return card.get(key).truthy() && card.get(key).toNumber() != 0; }

// The owned-card record of the card shown, read by key name as a server record is.
std::shared_ptr<UserCardData> recordOf(const Card& card) {
  rt::Value fields = rt::Value::object();
  for (const auto& key : card.keys()) fields.set(key, card.get(key));
  // Set after the loop so that the values of the card's accessors replace any plain fields of the
  // same names.
  fields.set("power", card.power());
  fields.set("leadership", card.leadership());
  return std::make_shared<UserCardData>(fields, true);
}

// The function captures nothing of the view, so it can still run after the view is gone. The
// upgrade module calls it once its own scene is pushed; if its libraries fail to load it is not
// called, and this screen stays.
rt::Value exitCallback() {
  return rt::Value::function([](const rt::ValueList&) {
    CEngine::exitModule(kModule);
    return rt::Value();
  });
}
}  // namespace

FlashCardShowView::FlashCardShowView(std::shared_ptr<fl::MovieClip> movieclip)
    : CardShowView("CardShowView"), _contentMovieClip(std::move(movieclip)) {}

// The tween works on the clip, not on this view, so it is stopped here rather than left running on
// a clip that has lost its owner.
FlashCardShowView::~FlashCardShowView() {
  if (_tween1) _tween1->kill();
}

std::shared_ptr<fl::SimpleButton> FlashCardShowView::button(const std::string& name) const {
  return _contentMovieClip ? _contentMovieClip->getChild<fl::SimpleButton>(name) : nullptr;
}

// The listener holds the view weakly: the view owns the targets, and a strong reference back would
// keep both alive. It uses shared_from_this, so it cannot be called from the constructor.
void FlashCardShowView::listen(const std::shared_ptr<fl::DisplayObject>& target,
                               void (FlashCardShowView::*method)(rt::Event&)) {
  if (!target) return;
  std::weak_ptr<FlashCardShowView> me = std::static_pointer_cast<FlashCardShowView>(shared_from_this());
  target->addEventListener("click", rt::EventListener::bindWeak(me, method));
}

// No handle is kept from listen. A second listener is built from the same view and method, and the
// removal relies on the two being seen as equal.
void FlashCardShowView::forget(const std::shared_ptr<fl::DisplayObject>& target,
                               void (FlashCardShowView::*method)(rt::Event&)) {
  if (!target) return;
  std::weak_ptr<FlashCardShowView> me = std::static_pointer_cast<FlashCardShowView>(shared_from_this());
  target->removeEventListener("click", rt::EventListener::bindWeak(me, method));
}

void FlashCardShowView::onInitialize() {
  CardShowView::onInitialize();
  _initView();
}

// Runs once, on initialization. Until then the fields are null, which is why refreshWithData turns
// away earlier calls.
void FlashCardShowView::_initView() {
  if (!_contentMovieClip) {
    CToolLog::o()->error("CardShowView: built without its content clip; nothing shown");
    return;
  }
  addChild(_contentMovieClip);
  auto field = [this](const char* name) { return _contentMovieClip->getChild<fl::TextField>(name); };
  _cardIntro = field("card_intro");
  _card_shili_text = field("card_shili");
  _card_attribute_text = field("card_attribute");
  _card_level_text = field("card_level");
  _card_name_text = field("card_name");
  _exp_value_text = field("exp_value");
  for (const auto& tf : {_cardIntro, _card_shili_text, _card_attribute_text, _card_level_text, _card_name_text,
                         _exp_value_text})
    if (tf) CFontUtils::setEmbeddedFonts(tf);
  // These two lines grow around their middle instead of wrapping. The awakening marks are later
  // placed from the measured width of the name, which assumes a single centred line.
  for (const auto& tf : {_card_name_text, _exp_value_text})
    if (tf) {
      tf->setWordWrap(false);
      tf->setAutoSize("center");
    }
  _hero_skill_desp_text = field("hero_skill_description");
  _hero_skill_text = field("hero_skill");
  _race_skill_text = field("race_skill");
  _race_skill_desp_text = field("race_skill_description");
  // Clicks on children bubble up to this listener too, so _onClickHitBtn has to sort out the
  // buttons that must not close the screen.
  listen(_contentMovieClip, &FlashCardShowView::_onClickHitBtn);
  _cardViewPos = _contentMovieClip->getChild<fl::MovieClip>("cardViewpos");
  // The face is made even when the art has no holder for it, so later refreshes can fill it
  // without asking where it sits.
  _bigCard = std::make_shared<FlashCardView>();
  if (_cardViewPos)
    _cardViewPos->addChild(_bigCard);
  else
    CToolLog::o()->warn("CardShowView: the art has no cardViewpos; the big face is not shown");
  listen(button("upgradeTreeButton"), &FlashCardShowView::_onClickUpgradeTreeBtn);
  _sharePanel = _contentMovieClip->getChild<fl::MovieClip>("sharePanel");
  if (_sharePanel) {
    listen(_sharePanel->getChild<fl::SimpleButton>("weiboBtn"), &FlashCardShowView::onWeiboBtnClicked);
    listen(_sharePanel->getChild<fl::SimpleButton>("WXBtn"), &FlashCardShowView::onWXBtnClicked);
    _sharePanel->setVisible(false);
  }
  listen(button("shareBtn"), &FlashCardShowView::_onShareBtnClick);
  _skipBtn = button("skipBtn");
  listen(_skipBtn, &FlashCardShowView::onSkipBtnClick);
  // Hidden until refreshParams reports inShop, so a view that never gets flags shows no skip
  // button.
  if (_skipBtn) _skipBtn->setVisible(false);
}

// A missing key counts as off, as does a value that is not an object. The inShop flag is not
// stored but goes straight to the button, so it takes effect only once the view has been built.
void FlashCardShowView::refreshParams(const rt::Value& params) {
  auto flag = [&](const char* key) { return params.isObject() && params.get(key).truthy(); };
  setSkipBtnVisible(flag("inShop"));
  _tweenEnable = flag("tweenEnable");
  _showUpgrade = flag("showUpgrade");
  _showGuide = flag("showGuide");
}

void FlashCardShowView::setSkipBtnVisible(bool v) {
  if (_skipBtn) _skipBtn->setVisible(v);
}

void FlashCardShowView::stopContentTweenEffect() {
  if (_tween1) _tween1->kill();
  _tween1 = nullptr;
}

// Disposing the view also destroys the module by name, so whoever disposes it ends the module as
// well.
void FlashCardShowView::dispose() {
  CardShowView::dispose();
  stopContentTweenEffect();
  CEngine::destroyModule(kModule);
}

// May run many times on one view, so each step sets both outcomes (shown and hidden, moved and
// moved back) instead of counting on the state the art started with. A null card leaves the former
// content in place.
void FlashCardShowView::refreshWithData(const std::shared_ptr<Card>& cardInfo) {
  if (!cardInfo) return;
  if (!isInitialized() || !_contentMovieClip) {
    CToolLog::o()->warn("CardShowView: refreshed before it was built on the stage; nothing shown");
    return;
  }
  _cardInfo = cardInfo;
  const Card& card = *cardInfo;
  if (_tweenEnable) _contentMovieClip->setAlpha(0.5);
  _setCardStarLevel(intOf(card, "level"), intOf(card, "cardmaxlevel"));
  setText(_cardIntro, text("CARD_TYPE_DESP_" + card.get("cardtype").toString()));
  // A second faction lengthens the faction line, so the element icon and its text move 80 to the
  // right (718.95 to 798.95, 781.45 to 861.45). The other branch moves them back when the next
  // card has one faction.
  bool twoFactions = isSet(card, "groupid2");
  setText(_card_shili_text,
          isSet(card, "groupid") ? text("GROUP_NAME_" + card.get("groupid").toString()) : text("NONE_TEXT"));
  auto icon = _contentMovieClip->getChild<fl::DisplayObject>("attrTipImage");
  if (twoFactions) {
    if (_card_shili_text) {
      _card_shili_text->setWidth(300);
      // The first name is already in the field, so it is read back and the second is joined to it.
      setText(_card_shili_text,
              _card_shili_text->text() + "、" + text("GROUP_NAME_" + card.get("groupid2").toString()));
    }
    if (icon) icon->setX(798.95);
    if (_card_attribute_text) _card_attribute_text->setX(861.45);
  } else {
    if (icon) icon->setX(718.95);
    if (_card_attribute_text) _card_attribute_text->setX(781.45);
  }
  setText(_card_attribute_text, text("CARD_ATTR_NAME_" + card.get("elementalid").toString()));
  setText(_card_name_text, text("CARD_NAME_" + card.get("cardtype").toString()));
  if (_tweenEnable) {
    // The former fade is killed first, or two tweens would drive the same alpha. The new one runs
    // from the 0.5 set above to 0.95, so the content ends slightly translucent.
    stopContentTweenEffect();
    // The view owns the tween and the tween owns this callback, so the callback holds the view
    // weakly to avoid a cycle.
    std::weak_ptr<FlashCardShowView> me = std::static_pointer_cast<FlashCardShowView>(shared_from_this());
    _tween1 = tw::TweenLite::to(_contentMovieClip, 1, tw::Vars{{"alpha", 0.95}}.setOnComplete([me] {
      if (auto self = me.lock()) self->stopContentTweenEffect();
    }));
  }
  // Has to follow the setting of the name, because the marks are placed by the width of its text.
  _setAwakenLogoVisibleByCard(card);
  // With two factions both skill blocks are taken by faction skills, and the hero skill is not
  // shown. In either branch the upper block goes first, since the lower one is placed beneath it.
  if (twoFactions) {
    _setRace1SkillTextByCard(cardInfo);
    _setRace2SkillTextByCard(cardInfo);
  } else {
    _setSkillTextByCard(cardInfo);
    _setRaceSkillTextByCard(cardInfo);
  }
  _refreshExpShow(card);
  if (_bigCard) _bigCard->refreshWithData(cardInfo);
  refreshButtons(card);
}

// Lit stars come first and are wider and 3 higher than empty ones. Level 2 of 4 puts lit stars at
// x 665.45 and 696.60, then empty ones at 727.75 and 753.75. A level above the maximum simply
// lights all of them.
void FlashCardShowView::_setCardStarLevel(int level, int maxValue) {
  auto full = CClass::getClassDirect("card.show.level.star", LIBRARY);
  auto empty = CClass::getClassDirect("card.show.level.emptyStar", LIBRARY);
  // The stars of the former card go first, even when the new maximum is below 1 and none are
  // drawn.
  for (const auto& star : _imageStarArr) _contentMovieClip->removeChild(star);
  _imageStarArr.clear();
  if (maxValue < 1) return;
  if (maxValue > kMaxStars) {
    CToolLog::o()->warn("CardShowView: " + std::to_string(maxValue) + " stars asked; " +
                        std::to_string(kMaxStars) + " drawn");
    maxValue = kMaxStars;
  }
  double x = 665.45;
  for (int i = 1; i <= maxValue; ++i) {
    bool lit = i <= level;
    auto cls = lit ? full : empty;
    auto made = cls ? std::dynamic_pointer_cast<fl::Bitmap>(cls->create()) : nullptr;
    // If the class is missing, a bitmap without data still takes its place, so spacing and the
    // number of stars stay the same. The lack is logged once after the loop, not for each star.
    auto star = std::make_shared<fl::Bitmap>(made ? made->bitmapData() : nullptr, "auto", false);
    star->setX(x);
    star->setY(lit ? 216.95 : 219.95);
    x += lit ? 31.15 : 26;
    _contentMovieClip->addChild(star);
    _imageStarArr.push_back(star);
  }
  if (!full || !empty) CToolLog::o()->warn("CardShowView: the star bitmaps of cardshow.swf are missing");
}

void FlashCardShowView::_setAwakenLogoVisibleByCard(const Card& card) {
  auto left = _contentMovieClip->getChild<fl::DisplayObject>("awaken_left");
  auto right = _contentMovieClip->getChild<fl::DisplayObject>("awaken_right");
  bool awakened = isSet(card, "awaken");
  for (const auto& mark : {left, right})
    if (mark) mark->setVisible(awakened);
  if (!awakened || !_card_name_text) return;
  const auto& n = _card_name_text;
  // The middle of the field less half the text width is the left edge of the text. With x 100,
  // width 200 and text width 80, the text spans 160 to 240, so the marks go to 132 and 248.
  if (left) left->setX(n->x() + n->width() / 2 - n->textWidth() / 2 - 28);
  if (right) right->setX(n->x() + n->width() / 2 + n->textWidth() / 2 + 8);
}

void FlashCardShowView::_setSkillTextByCard(const std::shared_ptr<Card>& card) {
  rt::Value info = CardDataManager::getSkillInfo(intOf(*card, "skilleffecttype"), intOf(*card, "skillcond_1"),
                                                 intOf(*card, "skillcond_2"), intOf(*card, "skilleffectvalue_1"),
                                                 card->get("skilleffectvalue_2"));
  std::string title = text("HERO_SKILL_TEXT");
  // The skill is shown for an awakened card and for one that has no awakened form (id below 1). A
  // card that could still be awakened gets the "not awakened" texts instead.
  bool shown = isSet(*card, "awaken") || CardDataManager::getAwakendCardId(card->get("cardid").toUint()) < 1;
  if (shown) {
    setText(_hero_skill_text, title + info["short"].toString());
    setText(_hero_skill_desp_text, info["detail"].toString());
  } else {
    setText(_hero_skill_text, title + text("CARD_NOT_AWAKEN"));
    setText(_hero_skill_desp_text, text("CARD_NOT_AWAKEN_TIPS"));
  }
  // Placed after the texts are set, because the height of the title depends on what it now holds.
  if (_hero_skill_text && _hero_skill_desp_text)
    _hero_skill_desp_text->setY(_hero_skill_text->y() + _hero_skill_text->textHeight() + 2.1);
}

// Fills the lower block and hangs it under the upper one, whose text must already be set. If the
// upper description is at y 300 and 40 high, this title goes to 369.8; with a title 20 high, its
// description goes to 391.9.
void FlashCardShowView::_setRaceSkillTextByCard(const std::shared_ptr<Card>& card) {
  rt::Value info = CardDataManager::getCardGroupSkillText(rt::Value(std::static_pointer_cast<rt::Object>(card)));
  setText(_race_skill_text, text("RACE_SKILL_TEXT") + info["short"].toString());
  setText(_race_skill_desp_text, info["detail"].toString());
  if (_race_skill_text && _hero_skill_desp_text)
    _race_skill_text->setY(_hero_skill_desp_text->y() + _hero_skill_desp_text->textHeight() + 29.8);
  if (_race_skill_text && _race_skill_desp_text)
    _race_skill_desp_text->setY(_race_skill_text->y() + _race_skill_text->textHeight() + 2.1);
}

// Reuses the hero-skill fields for the first faction, so _setRace2SkillTextByCard can stack below
// them just as the single-faction layout does.
void FlashCardShowView::_setRace1SkillTextByCard(const std::shared_ptr<Card>& card) {
  rt::Value info = CardDataManager::getCardGroupSkillText(rt::Value(std::static_pointer_cast<rt::Object>(card)));
  setText(_hero_skill_text, "势力技能一：" + info["short"].toString());
  setText(_hero_skill_desp_text, info["detail"].toString());
  if (_hero_skill_text && _hero_skill_desp_text)
    _hero_skill_desp_text->setY(_hero_skill_text->y() + _hero_skill_text->textHeight() + 2.1);
}

// The card itself stands for its first faction, so the second is looked up in the "group" table by
// groupid2 and that row is passed in its place. Without a row, both texts read as "none" and a
// warning is logged.
void FlashCardShowView::_setRace2SkillTextByCard(const std::shared_ptr<Card>& card) {
  rt::Value rows = JsonManager::o()->getJson("group", true);
  rt::Value row = rows.isArray() ? CToolArray::findSingleByAttr(rows, "groupid", card->get("groupid2")) : rt::Value();
  rt::Value info = row.isNullish() ? rt::Value::object({{"short", text("NONE_TEXT")}, {"detail", text("NONE_TEXT")}})
                                   : CardDataManager::getCardGroupSkillText(row);
  if (row.isNullish())
    CToolLog::o()->warn("CardShowView: no group row " + card->get("groupid2").toString() + " for the second faction");
  setText(_race_skill_text, "势力技能二：" + info["short"].toString());
  setText(_race_skill_desp_text, info["detail"].toString());
  if (_race_skill_text && _hero_skill_desp_text)
    _race_skill_text->setY(_hero_skill_desp_text->y() + _hero_skill_desp_text->textHeight() + 29.8);
  if (_race_skill_text && _race_skill_desp_text)
    _race_skill_desp_text->setY(_race_skill_text->y() + _race_skill_text->textHeight() + 2.1);
}

void FlashCardShowView::_refreshExpShow(const Card& card) {
  auto bar = _contentMovieClip->getChild<fl::MovieClip>("expBar");
  auto full = _contentMovieClip->getChild<fl::DisplayObject>("exp_full");
  rt::Value needexp = card.get("needexp");
  double need = needexp.toNumber();
  // Checked before the experience needed, so an awakened card shows the full mark instead of the
  // bar whatever its needexp holds.
  if (isSet(card, "awaken")) {
    if (full) full->setVisible(true);
    if (bar) bar->setVisible(false);
    setText(_exp_value_text, "MAX");
    return;
  }
  // This also keeps zero and NaN away from the division at the end of the method.
  if (need == -1 || !needexp.truthy() || need == 0 || std::isnan(need)) {
    // The top level without an awakened form: the bar is shown full.
    if (full) full->setVisible(false);
    setText(_exp_value_text, "MAX");
    if (bar) {
      bar->setVisible(true);
      if (auto mask = bar->getChild<fl::DisplayObject>("expBarMask")) mask->setWidth(kExpBarWidth);
    }
    return;
  }
  if (bar) bar->setVisible(true);
  if (full) full->setVisible(false);
  double exp = card.get("exp").isNullish() ? 0 : card.get("exp").toNumber();
  if (std::isnan(exp)) exp = 0;
  setText(_exp_value_text, text("CARD_DETAIL_EXP") + rt::Value(exp).toString() + "/" + needexp.toString());
  // Experience is held between 0 and the amount needed so the mask stays within the bar: 150 of
  // 600 gives 77.5 of 310, and 700 of 600 gives 310. The text above still shows the real number.
  if (bar)
    if (auto mask = bar->getChild<fl::DisplayObject>("expBarMask"))
      mask->setWidth(std::max(0.0, std::min(exp, need)) * kExpBarWidth / need);
}

// The cases are tried in order: upgrading off, hero, below the top level, top level. The upgrade
// and awaken buttons are never shown together.
void FlashCardShowView::refreshButtons(const Card& card) {
  auto upgrade = button("upgradeBtn"), awaken = button("awakenBtn"), tree = button("upgradeTreeButton");
  bool hero = intOf(card, "cardtype") == kHeroType;
  if (tree) tree->setVisible(!hero);
  // While upgrading is locked the flag is cleared for good, and only another refreshParams can
  // turn it on again.
  if (!ButtonService::inst()->cardUpUnlocked()) _showUpgrade = false;
  auto show = [](const std::shared_ptr<fl::SimpleButton>& b, bool v) {
    if (b) b->setVisible(v);
  };
  if (!_showUpgrade) {
    show(upgrade, false);
    show(awaken, false);
    return;
  }
  if (hero) {
    show(upgrade, true);
    // One button serves two handlers, and the view may go from a hero to another card. Without
    // this removal a single click would enter both modules.
    forget(upgrade, &FlashCardShowView::_onClickUpgradeBtn);
    listen(upgrade, &FlashCardShowView::_onClickUpgradeBtnHero);
    show(awaken, false);
    return;
  }
  if (card.get("level").toNumber() < card.get("cardmaxlevel").toNumber()) {
    show(awaken, false);
    show(upgrade, true);
    forget(upgrade, &FlashCardShowView::_onClickUpgradeBtnHero);
    listen(upgrade, &FlashCardShowView::_onClickUpgradeBtn);
    // The guide is shown only while its step 2 is not done. _showGuide is cleared below so that
    // the next refresh does not add a second guide clip.
    if (_showGuide && ButtonService::inst()->cardUpUnlocked() && !GuideService::inst()->isGuide(GUIDE, 2)) {
      GuideManager::inst()->autoLock(upgrade, 0, "", 0, 0, 0, 0, nullptr);
      _guideMC = GuideManager::inst()->getGuideAsset("cardupgrade");
      if (_guideMC) {
        addChild(_guideMC);
        if (auto clip = std::dynamic_pointer_cast<fl::MovieClip>(_guideMC)) clip->gotoAndStop(2);
      }
      for (const auto& b : {tree, awaken, button("shareBtn")})
        if (b) b->setFilters(CImageUtils::GetBrigtnessFilter(-100));
      _showGuide = false;
    }
    return;
  }
  show(upgrade, false);
  // At the top level the awaken button needs an awakened form to exist and the card not to be that
  // form already; otherwise both buttons stay hidden.
  bool canAwaken = CardDataManager::getAwakendCardId(card.get("cardid").toUint()) > 0 && !isSet(card, "awaken");
  show(awaken, canAwaken);
  if (canAwaken) listen(awaken, &FlashCardShowView::_onClickAwakenBtn);
}

void FlashCardShowView::_onClickHitBtn(rt::Event& e) {
  auto* target = e.target();
  // The click has bubbled up from one of these buttons, whose own handler deals with it. Closing
  // here as well would take the screen away under the action just started.
  for (const char* name : {"upgradeTreeButton", "upgradeBtn", "awakenBtn", "shareBtn"})
    if (auto b = button(name); b && target == b.get()) return;
  closeSound();
  _exitModuleCardShow();
}

void FlashCardShowView::_onClickUpgradeBtnHero(rt::Event&) {
  clickSound();
  CEngine::enterModule("CModuleHeroCardEdit", rt::Value::array({exitCallback()}));
}

void FlashCardShowView::_onClickUpgradeBtn(rt::Event&) {
  clickSound();
  if (!_cardInfo) return;
  // The array must have exactly three entries, or the upgrade module ignores the callback. The
  // false picks upgrading; _onClickAwakenBtn passes true for awakening.
  CEngine::enterModule("CModuleCardUpgraderStarling",
                       rt::Value::array({rt::Value(recordOf(*_cardInfo)), false, exitCallback()}));
}

void FlashCardShowView::_onClickAwakenBtn(rt::Event&) {
  clickSound();
  if (!_cardInfo) return;
  CEngine::enterModule("CModuleCardUpgraderStarling",
                       rt::Value::array({rt::Value(recordOf(*_cardInfo)), true, exitCallback()}));
}

void FlashCardShowView::_onClickUpgradeTreeBtn(rt::Event&) {
  clickSound();
  if (!_cardInfo) return;
  auto panel = std::make_shared<CardShowSkillView>(_cardInfo->get("cardid").toUint(), _cardInfo->get("locked").truthy());
  // The panel goes above the content of the running scene. If that scene has no such layers, the
  // root node's upper layer takes it.
  auto scene = std::dynamic_pointer_cast<VFlashLayerScene>(VUXDirector::o()->runningScene());
  if (scene)
    scene->aboveLayer()->addChild(panel);
  else if (auto root = VFlashRootNode::o())
    root->aboveLayer()->addChild(panel);
}

void FlashCardShowView::onSkipBtnClick(rt::Event&) { CEventBus::sharedBus()->dispatchEventWith("skip_show", false, nullptr); }

void FlashCardShowView::_exitModuleCardShow() { CEngine::exitModule(kModule); }

void FlashCardShowView::_onShareBtnClick(rt::Event&) {
  clickSound();
  auto* config = CApplicationConfig::o();
  // The fill is fully transparent, but it gives the sprite a surface that can be clicked, so a tap
  // anywhere beside the panel reaches onSharePanelTap.
  auto data = std::make_shared<fl::BitmapData>(static_cast<int>(config->STAGE_WIDTH),
                                               static_cast<int>(config->STAGE_HEIGHT), true, 0);
  // A repeated press replaces the backdrop, so no second one is left on the stage.
  if (_sharePanelClicklayer) removeChild(_sharePanelClicklayer);
  _sharePanelClicklayer = std::make_shared<fl::Sprite>();
  _sharePanelClicklayer->graphics().beginBitmapFill(data, std::nullopt, false, false);
  _sharePanelClicklayer->graphics().drawRect(0, 0, data->width(), data->height());
  std::weak_ptr<FlashCardShowView> me = std::static_pointer_cast<FlashCardShowView>(shared_from_this());
  _sharePanelClicklayer->addEventListener("click", rt::EventListener::bindWeak(me, &FlashCardShowView::onSharePanelTap));
  addChild(_sharePanelClicklayer);
  if (_sharePanel) {
    // Added after the backdrop so that it lies on top and its buttons get the clicks. The move
    // also takes it out of the content clip, so its clicks no longer bubble to the listener that
    // closes the screen.
    addChild(_sharePanel);
    _sharePanel->setVisible(true);
  }
}

void FlashCardShowView::_onSharePanelClick(rt::Event* e) {
  if (e) closeSound();
  if (_sharePanelClicklayer) removeChild(_sharePanelClicklayer);
  _sharePanelClicklayer = nullptr;
  if (_sharePanel) _sharePanel->setVisible(false);
}

void FlashCardShowView::onWeiboBtnClicked(rt::Event&) { share("weibo"); }
void FlashCardShowView::onWXBtnClicked(rt::Event&) { share("wechat"); }

void FlashCardShowView::share(const std::string& platform) {
  clickSound();
  // The panel is closed before the snapshot so that it does not appear in the picture. The null
  // event keeps the closing sound from following the click sound.
  _onSharePanelClick(nullptr);
  std::string txt = CToolLanguage::o()->getLanguageString(
      "WEIBO_SHARE_CARDSHOW_NEW", rt::Value::object({{"productName", CApplicationConfig::o()->productName()}}));
  CImageUtils::GetSnapShotBitmapData(
      std::static_pointer_cast<fl::Sprite>(shared_from_this()),
      [platform, txt](const std::shared_ptr<fl::BitmapData>& data) {
        if (!data) {
          CToolLog::o()->warn("CardShowView: no snapshot of the card; nothing shared");
          return;
        }
        auto image = std::make_shared<fl::Bitmap>(data, "auto", false);
        CEngine::enterModule("CModuleShareWeibo",
                             rt::Value::object({{"style", 2},
                                                {"defaultTxt", txt},
                                                {"platform", platform},
                                                {"image", rt::Value(std::static_pointer_cast<rt::Object>(image))}}));
      });
}
