/*
 * Builds the hero-card editor screen from the supplied art, wires its buttons and repaints it from
 * the global data records. onInitialize adds the art and calls _initView, which looks up the
 * parts, attaches listeners, fills the race list and then runs both refreshes. The hero is read
 * anew from "CHeroCard" at each refresh, so the view holds no copy that could go stale. Clicks
 * attached through listen are recorded in _clicks, which lets unlisten and dispose take them off
 * again. The skill and race lists built here also supply the texts on the two name buttons.
 * closeHandler writes the hero back to the owned cards and leaves the module, while dispose
 * detaches everything.
 */
#include "hero/CardHeroEditView.h"

#include <algorithm>
#include <cmath>

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "assets/CImageUtils.h"
#include "assets/JsonManager.h"
#include "data/CAccountInfo.h"
#include "data/CDataCards.h"
#include "data/Card.h"
#include "data/CardDataManager.h"
#include "data/GuideService.h"
#include "data/HeroCardDataManager.h"
#include "data/UserCardData.h"
#include "fl/Bitmap.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "hero/CHeroCardInfo.h"
#include "hero/CardHeroPhotoEditView.h"
#include "hero/HeroEditCommon.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CToolArray.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/CToolString.h"
#include "rewards/CardFaces.h"
#include "guide/GuideManager.h"

namespace {

constexpr const char* LIBRARY = "card_hero_edit.swf";
constexpr const char* LIGHT_STAR = "hero.card.lightStar";
constexpr const char* EMPTY_STAR = "hero.card.emptyStar";
using heroedit::lang;
using heroedit::RACE_SKILL_INDEX;

// A star bitmap of the art, snapped and unsmoothed; null (logged) when the library lacks it.
std::shared_ptr<fl::Bitmap> starBitmap(const char* symbol) {
  auto cls = CClass::getClassDirect(symbol, LIBRARY);
  auto bitmap = cls ? cls->createAs<fl::Bitmap>() : nullptr;
  if (!bitmap) {
    CToolLog::o()->error(std::string("CardHeroEditView: no star bitmap ") + symbol);
    return nullptr;
  }
  bitmap->setPixelSnapping("auto");
  bitmap->setSmoothing(false);
  return bitmap;
}

// The effect value of a skill level: "skilllevel<lvl>value_<n>" of the skill's row, 1 when absent.
rt::Value levelValue(const rt::Value& row, int lvl, int n) {
  // Level 3 with n = 2 reads "skilllevel3value_2".
  const std::string key = "skilllevel" + std::to_string(lvl) + "value_" + std::to_string(n);
  return row.isObject() && row.has(key) ? row[key] : rt::Value(1);
}

}  // namespace

// Only stores its arguments. Building the screen waits for onInitialize, because _initView needs
// shared_from_this, which does not work inside a constructor.
CardHeroEditView::CardHeroEditView(std::shared_ptr<fl::MovieClip> mc, std::shared_ptr<CAccountInfo> playerInfo,
                                   std::shared_ptr<CHeroCardInfo> heroCard, int freeResetTimes)
    : VFlashLayer("CardHeroEditView"),
      _contentMC(std::move(mc)),
      _playerInfo(std::move(playerInfo)),
      _heroCard(std::move(heroCard)),
      _freeResetTimes(freeResetTimes) {}

CardHeroEditView::~CardHeroEditView() = default;

// May return null, so heroCardRefresh and closeHandler both test the result before using it.
std::shared_ptr<Card> CardHeroEditView::hero() { return CEngine::getData("CHeroCard").as<Card>(); }

double CardHeroEditView::spendableExp() { return heroedit::spendable(CEngine::getData("CDataUserInfo")["exp"].toNumber()); }

// Returns null after logging when the art lacks the child, so one missing button does not stop the
// rest of the screen from being built. Users of the stored pointer must allow for null; listen and
// unlisten already do.
std::shared_ptr<fl::InteractiveObject> CardHeroEditView::button(const char* name) {
  auto b = _contentMC->getChild<fl::InteractiveObject>(name);
  if (!b) CToolLog::o()->error(std::string("CardHeroEditView: the art has no ") + name);
  return b;
}

std::shared_ptr<fl::TextField> CardHeroEditView::textField(const char* name) {
  auto t = _contentMC->getChild<fl::TextField>(name);
  if (t)
    CFontUtils::setEmbeddedFonts(t);
  else
    CToolLog::o()->error(std::string("CardHeroEditView: the art has no text ") + name);
  return t;
}

std::shared_ptr<fl::MovieClip> CardHeroEditView::clip(const char* name) {
  auto c = _contentMC->getChild<fl::MovieClip>(name);
  if (!c) CToolLog::o()->error(std::string("CardHeroEditView: the art has no clip ") + name);
  return c;
}

// Accepts null, so the result of button can be passed in unchecked. The listener is first
// registered as a copy and only then moved into _clicks; moving it earlier would leave nothing to
// register.
void CardHeroEditView::listen(const std::shared_ptr<fl::InteractiveObject>& target, rt::EventListener listener) {
  if (!target) return;
  target->addEventListener(fl::MouseEvent::CLICK, listener);
  _clicks.emplace_back(target, std::move(listener));
}

// Removes every recorded click listener of the target, not just the latest. A null target matches
// nothing, since listen never records one. The iterator is taken from erase because the old one is
// invalid after it.
void CardHeroEditView::unlisten(const std::shared_ptr<fl::InteractiveObject>& target) {
  for (auto it = _clicks.begin(); it != _clicks.end();) {
    if (it->first == target) {
      target->removeEventListener(fl::MouseEvent::CLICK, it->second);
      it = _clicks.erase(it);
    } else {
      ++it;
    }
  }
}

void CardHeroEditView::onInitialize() {
  VFlashLayer::onInitialize();
  // Without art an empty clip stands in, so the child lookups in _initView have an object to
  // search and report each missing part instead of dereferencing null.
  if (!_contentMC) _contentMC = std::make_shared<fl::MovieClip>();
  addChild(_contentMC);
  _initView();
}

// The order matters towards the end: the race list must be filled before heroCardRefresh looks up
// the race text in it, and the guide comes last because it locks and darkens buttons that must
// already be fetched.
void CardHeroEditView::_initView() {
  const rt::Value account = CEngine::getData("CDataUserInfo");
  _closeBtn = button("closeBtn");
  // The click listeners capture a plain this, so they must not outlive the view; dispose removes
  // them.
  listen(_closeBtn, rt::EventListener([this](rt::Event&) { closeHandler(); }));
  _expbar = clip("expbar");
  _expPoolText = textField("exp_pool_text");
  _allExpText = textField("all_exp_value_text");
  if (_allExpText)
    CFontUtils::setEmbeddedFonts(_allExpText, rt::Value("/ " + CToolNumberChange::numberToString(account["exp"], 10000000)));
  _diamondText = textField("diamondText");
  _buyBtn = button("buyBtn");
  listen(_buyBtn, rt::EventListener([](rt::Event&) { CEngine::enterModule("CModuleShop"); }));
  _resetBtn = button("resetBtn");
  _vipLogo = clip("viplogo");
  if (_vipLogo) {
    _vipLogo->setMouseEnabled(false);
    _vipLogo->setMouseChildren(false);
  }
  // Only a count of exactly 0 selects the paid reset and hides the logo. Any other value wires the
  // free one.
  if (_freeResetTimes != 0) {
    _wireReset(true);
  } else {
    if (_vipLogo) _vipLogo->setVisible(false);
    _wireReset(false);
  }
  _editImageBtn = button("editImageBtn");
  // Both members are read at the moment of the click, so the photo editor receives the account
  // copy made by the latest refreshPlayerView, not the one given to the constructor.
  listen(_editImageBtn, rt::EventListener([this](rt::Event&) { CardHeroPhotoEditView::show(_heroCard, _playerInfo); }));
  _upgradeBtn = button("upgradeBtn");
  listen(_upgradeBtn, rt::EventListener([this](rt::Event&) {
           CEngine::enterModule("CModuleHeroCardUpgrade",
                                rt::Value::object({{"heroCard", rt::Value(std::static_pointer_cast<rt::Object>(_heroCard))},
                                                   {"playerData", CEngine::getData("CDataUserInfo")}}));
         }));
  _powerbarMC = clip("powerbarMC");
  _leaderbarMC = clip("leaderbarMC");
  _leaderShipValueText = textField("leaderShipValueText");
  _powerValueText = textField("powerValueText");
  _skillNameBtn = button("skillNameBtn");
  _groupNameBtn = button("groupNameBtn");
  listen(_groupNameBtn, rt::EventListener([this](rt::Event&) { _onGroupNameBtnClick(); }));
  _skillNameText = textField("skillNameText");
  _GroupNameText = textField("GroupNameText");
  // Both names start with the "none" text until heroCardRefresh sets them. Their mouse input is
  // off so that they do not take clicks meant for the skill and race buttons.
  for (const auto& t : {_skillNameText, _GroupNameText}) {
    if (!t) continue;
    CFontUtils::setEmbeddedFonts(t, rt::Value(lang("NONE_TEXT")));
    t->setMouseEnabled(false);
  }
  _groupSkillText = textField("groupSkill");
  _awakenSkillText = textField("awakenSkill");
  // The shared event bus gets weak references: it neither keeps the view alive nor calls into a
  // destroyed one. shared_from_this requires the view to be owned by a shared_ptr by now.
  std::weak_ptr<CardHeroEditView> me = std::static_pointer_cast<CardHeroEditView>(shared_from_this());
  _onHeroCardDataChanged = gpu::EventListener([me](gpu::Event&) {
    if (auto self = me.lock()) self->heroCardRefresh();
  });
  _onRemoteUserAccountChanged = gpu::EventListener([me](gpu::Event&) {
    if (auto self = me.lock()) self->refreshPlayerView();
  });
  CEventBus::sharedBus()->addEventListener(CDataEventConsts::KDataHeroCard, _onHeroCardDataChanged);
  CEventBus::sharedBus()->addEventListener(CDataEventConsts::KDataUserInfo, _onRemoteUserAccountChanged);
  // Created even when the art has no place for it, so heroCardRefresh can use _cardView without a
  // null test.
  _cardView = CardFaces::newCardView();
  _cardView->setScaleX(0.7);
  _cardView->setScaleY(0.7);
  if (auto pos = _contentMC->getChild<fl::DisplayObjectContainer>("herocardViewPos"))
    pos->addChild(_cardView);
  else
    CToolLog::o()->error("CardHeroEditView: the art has no herocardViewPos");
  // Kept in its own member rather than in _clicks, so dispose has to remove it separately.
  _onCardClick = rt::EventListener([this](rt::Event&) { _openCardShow(); });
  _cardView->addEventListener(fl::MouseEvent::CLICK, _onCardClick);
  _upgradeLevelBtn = button("upgradeLevelBtn");
  _upgradeLeaderBtn = button("upgradeLeaderBtn");
  _upgradePowerBtn = button("upgradePowerBtn");
  listen(_upgradeLevelBtn, rt::EventListener([this](rt::Event&) { _onUpgradeLevelBtnClick(); }));
  listen(_upgradeLeaderBtn, rt::EventListener([this](rt::Event&) { _onUpgradeLeadershipBtnClick(); }));
  listen(_upgradePowerBtn, rt::EventListener([this](rt::Event&) { _onUpgradePowerBtnClick(); }));
  // The "none" choice with value 0 comes first, followed by one entry per race from
  // _initGroupListContent.
  _groupListContentArr = rt::Value::array({rt::Value::object({{"type", CSelectListItemTypeConsts::SSLIST_FILTER_RACE},
                                                               {"value", 0},
                                                               {"text", lang("NONE_TEXT")},
                                                               {"isSelected", false}})});
  const rt::Value races = _initGroupListContent();
  for (const auto& entry : races.items()) _groupListContentArr.push(entry);
  // The account copy is refreshed before the hero, because heroCardRefresh ends up in
  // _updateLabelExppool, which divides by that copy's total experience.
  refreshPlayerView();
  heroCardRefresh();
  _checkGuide();
}

// Can be called again to switch the button between the two resets. The old listener goes first;
// otherwise one click would start both the free and the paid reset.
void CardHeroEditView::_wireReset(bool free) {
  unlisten(_resetBtn);
  _resetFree = free;
  if (free)
    listen(_resetBtn, rt::EventListener([this](rt::Event&) { _onFreeRestButtonClick(); }));
  else
    listen(_resetBtn, rt::EventListener([this](rt::Event&) { _onResetExpBtnClick(); }));
}

void CardHeroEditView::_openCardShow() {
  CEngine::enterModule("CModuleCardShow", rt::Value::object({{"card", CEngine::getData("CHeroCard")}, {"showUpgrade", false}}));
}

void CardHeroEditView::refreshPlayerView() {
  // A new record replaces the old one instead of being refilled, so whoever still holds the
  // earlier pointer keeps the earlier values.
  _playerInfo = std::make_shared<CAccountInfo>();
  _playerInfo->initWithData(CEngine::getData("CDataUserInfo"));
  if (_diamondText)
    CFontUtils::setEmbeddedFonts(_diamondText, rt::Value(CToolNumberChange::numberToString(_playerInfo->diamond(), 100000)));
}

// Without a hero the screen stays as it was. The skill list is rebuilt first, since
// _refreshSkillButton depends on its size and _fitSkillName on the text it puts in the label.
void CardHeroEditView::heroCardRefresh() {
  auto card = hero();
  if (!card) {
    CToolLog::o()->warn("CardHeroEditView: no hero card to show");
    return;
  }
  _refreshSkillList(card);
  _refreshSkillButton();
  _refreshGroupName(card);
  const rt::Value cardValue(std::static_pointer_cast<rt::Object>(card));
  if (_groupSkillText) _groupSkillText->setText(CardDataManager::getCardGroupSkillText(cardValue)["detail"].toString());
  if (_awakenSkillText) _awakenSkillText->setText(CardDataManager::getCardSkillText(card)["detail"].toString());
  _cardView->refreshWithData(card);
  if (_leaderShipValueText) CFontUtils::setEmbeddedFonts(_leaderShipValueText, rt::Value(std::to_string(card->leadership())));
  if (_powerValueText) CFontUtils::setEmbeddedFonts(_powerValueText, rt::Value(std::to_string(card->power())));
  setCardStarLevel(card->get("level").toInt(), card->get("cardmaxlevel").toInt());
  // The attribute value is used directly as the frame number: a power of 40 stops the bar at frame
  // 40.
  if (_powerbarMC) _powerbarMC->gotoAndStop(card->power());
  if (_leaderbarMC) _leaderbarMC->gotoAndStop(card->leadership());
  _updateLabelExppool();
  _fitSkillName();
}

// The font is reduced only when the text is wider than its button, and before the height is
// measured, since the size changes it. The text is then centred in the button's height less 9:
// with y 100, height 39 and text height 20, it lands at 100 + (39 - 9 - 20) * 0.5 = 105.
void CardHeroEditView::_fitSkillName() {
  if (!_skillNameText || !_skillNameBtn) return;
  if (_skillNameText->textWidth() > _skillNameBtn->width()) CFontUtils::setFontSize(_skillNameText, SKILL_NAME_FIT_SIZE);
  _skillNameText->setY(_skillNameBtn->y() + (_skillNameBtn->height() - 9 - _skillNameText->textHeight()) * 0.5);
}

// Rebuilds the whole row: maxValue stars, of which the first levelValue are lit. Level 2 of 3 puts
// lit stars at x 458.95 and 490.05 and an empty one at 524. A level above the maximum just lights
// them all.
void CardHeroEditView::setCardStarLevel(int levelValue, int maxValue) {
  // The parent is checked first because a star may no longer be a child of the art, and only its
  // children can be removed from it.
  for (const auto& star : _imageStarArr)
    if (star->parent() == _contentMC.get()) _contentMC->removeChild(star);
  _imageStarArr.clear();
  if (maxValue < 1) return;
  for (int i = 0; i < maxValue; ++i) {
    const bool lit = i + 1 <= levelValue;
    auto star = starBitmap(lit ? LIGHT_STAR : EMPTY_STAR);
    // A missing bitmap leaves a gap: positions come from i, so the later stars do not move up.
    if (!star) continue;
    // Lit and empty stars have separate offsets and spacing, so a change to one set does not move
    // the other.
    if (lit) {
      star->setX(458.95 + 31.1 * i);
      star->setY(117.95);
    } else {
      star->setX(462 + 31 * i);
      star->setY(120);
    }
    _imageStarArr.push_back(star);
    _contentMC->addChild(star);
  }
}

// Shows the pool as a number and as the width of the bar's mask. With a pool of 500 and a total of
// 2000 the mask is 500 * 382 / 2000 = 95.5 wide. The pool is capped at the total, so the mask
// never exceeds BAR_WIDTH. The number is still updated when the art has no mask.
void CardHeroEditView::_updateLabelExppool() {
  const double pool = heroedit::shownPool(CEngine::getData("CDataUserInfo")["exp"].toNumber());
  if (_expPoolText) CFontUtils::setEmbeddedFonts(_expPoolText, rt::Value(CToolNumberChange::numberToString(pool, 10000000)));
  auto mask = _expbar ? _expbar->getChild<fl::DisplayObject>("barMask") : nullptr;
  if (!mask) return;
  const double total = _playerInfo ? _playerInfo->exp() : 0;
  // No experience at all draws an empty bar.
  mask->setWidth(total > 0 ? std::min(pool, total) * BAR_WIDTH / total : 0);
}

// Makes one unselected entry per race row, without the "none" choice, which _initView puts in
// front. Group id 3 takes its text from "GROUP_NAME_3".
rt::Value CardHeroEditView::_initGroupListContent() const {
  rt::Value out = rt::Value::array();
  const rt::Value rows = CardDataManager::getGroupInfo();
  for (const auto& row : rows.items()) {
    const rt::Value id = row["groupid"];
    out.push(rt::Value::object({{"type", CSelectListItemTypeConsts::SSLIST_FILTER_RACE},
                                {"value", rt::Value(static_cast<double>(id.toInt()))},
                                {"text", lang("GROUP_NAME_" + id.toString())},
                                {"isSelected", false}}));
  }
  return out;
}

// Id 0 finds the leading "none" entry, and an id that is not in the list falls back to the same
// text.
std::string CardHeroEditView::_getRaceTextByGroupid(double id) const {
  for (const auto& entry : _groupListContentArr.items())
    if (entry["value"].toNumber() == id) return entry["text"].toString();
  return lang("NONE_TEXT");
}

void CardHeroEditView::_setGroupListDefaultSelect(double id) {
  // By the entry's race id, not its place in the list: the two agree only for ids 1..n in table order.
  for (const auto& entry : _groupListContentArr.items()) entry.set("isSelected", entry["value"].toNumber() == id);
}

// Rebuilds the list from the hero's skill tree: "none" first, then one entry for each learned
// skill. On the way it marks the entry matching the hero's skilltype and writes its text into the
// skill label.
void CardHeroEditView::_refreshSkillList(const std::shared_ptr<Card>& card) {
  _skillListContentArr = rt::Value::array();
  rt::Value none = rt::Value::object({{"type", CSelectListItemTypeConsts::SSLIST_HEROCARD_SKILL},
                                      {"value", 0},
                                      {"text", lang("NONE_TEXT")},
                                      {"isSelected", false}});
  _skillListContentArr.push(none);
  const rt::Value tree = card->get("skillTree");
  const rt::Value skilltype = card->get("skilltype");
  const int count = tree.isArray() ? static_cast<int>(tree.size()) : 0;
  // The last slot of the tree gets no entry here: a tree of 6 is read at indices 0 to 4. A missing
  // or empty tree gives a count of 0, and the loop does not run.
  for (int i = 0; i < count - 1; ++i) {
    const double lvl = tree[i].toNumber();
    // Written as a negation so that a slot which is not a number is skipped along with levels of 0
    // or less.
    if (!(lvl > 0)) continue;
    const int32_t id = HeroCardDataManager::getSkillIdByIndexInSkillTree(i);
    const rt::Value row = HeroCardDataManager::getSkillUpgradeInfoByID(static_cast<uint32_t>(id));
    rt::Value entry = rt::Value::object({{"type", CSelectListItemTypeConsts::SSLIST_HEROCARD_SKILL}, {"value", id}});
    entry.set("skilleffecttype", row.isObject() && row.has("skilltype") ? row["skilltype"] : rt::Value(1));
    entry.set("skillcond_1", row["skillcond_1"]);
    entry.set("skillcond_2", row["skillcond_2"]);
    // Every level has its values (1 when the row lacks them), not only levels 1 and 2.
    const int level = static_cast<int>(lvl);
    entry.set("skillvalue1", levelValue(row, level, 1));
    entry.set("skillvalue2", levelValue(row, level, 2));
    // The description is built from the effect type, conditions and values set just above, so
    // those fields must be filled in first.
    entry.set("text", CardDataManager::getSkillInfo(entry["skilleffecttype"].toInt(), entry["skillcond_1"].toInt(),
                                                    entry["skillcond_2"].toInt(), entry["skillvalue1"].toInt(),
                                                    entry["skillvalue2"])["short"]);
    // Compared loosely, so the hero's skilltype need not be stored as the same kind of value as
    // the id.
    const bool selected = rt::Value::looseEquals(entry["value"], skilltype);
    entry.set("isSelected", selected);
    if (selected && _skillNameText) CFontUtils::setEmbeddedFonts(_skillNameText, rt::Value(entry["text"].toString()));
    _skillListContentArr.push(entry);
  }
  // A missing or zero skilltype means no skill is chosen. The "none" entry is already in the list
  // at this point, so marking it relies on the list sharing that object.
  if (skilltype.isNullish() || skilltype.toNumber() == 0) {
    none.set("isSelected", true);
    if (_skillNameText) CFontUtils::setEmbeddedFonts(_skillNameText, rt::Value(none["text"].toString()));
  }
}

void CardHeroEditView::_refreshSkillButton() {
  if (!_skillNameBtn) return;
  // "None" is always in the list, so a size above 1 means at least one learned skill to choose
  // from.
  if (_skillListContentArr.size() > 1) {
    _skillNameBtn->setFilters({});
    // Runs on every hero refresh, so the flag prevents a second listener, which would handle one
    // click twice.
    if (!_skillWired) listen(_skillNameBtn, rt::EventListener([this](rt::Event&) { _onSkillNameBtnClick(); }));
    _skillWired = true;
  } else {
    // With nothing to choose, the button turns grey and loses its listener. Clearing the flag lets
    // a later refresh wire it again once a skill is learned.
    _skillNameBtn->setFilters(CImageUtils::GetGreyFilter(0));
    unlisten(_skillNameBtn);
    _skillWired = false;
  }
}

void CardHeroEditView::_refreshGroupName(const std::shared_ptr<Card>& card) {
  if (!_GroupNameText) return;
  const rt::Value tree = card->get("skillTree");
  // The size is tested before the slot is read, so a tree too short to hold the race skill counts
  // as not open.
  const bool open = tree.isArray() && tree.size() > RACE_SKILL_INDEX && tree[RACE_SKILL_INDEX].toNumber() > 0;
  if (!open) {
    // While the race skill is closed, the label shows a prompt to open it instead of a race name.
    CFontUtils::setEmbeddedFonts(_GroupNameText, rt::Value("开启势力！"));
    return;
  }
  const double groupid = card->get("groupid").toNumber();
  // Rejects a negative id as well as one that is not a number; the label and the selection then
  // stay as they were.
  if (!(groupid >= 0)) return;
  CFontUtils::setEmbeddedFonts(_GroupNameText, rt::Value(_getRaceTextByGroupid(groupid)));
  _setGroupListDefaultSelect(groupid);
}

// Does nothing once the guide step is reached. Otherwise it locks input to the skill-tree button,
// hides the close button and darkens the reset and photo buttons until _onGuideDone undoes all of
// it.
void CardHeroEditView::_checkGuide() {
  if (GuideService::inst()->isGuide(GUIDE_NAME, 1)) return;
  std::weak_ptr<CardHeroEditView> me = std::static_pointer_cast<CardHeroEditView>(shared_from_this());
  GuideManager::inst()->autoLock(_upgradeBtn, 0, "", 0, 0, 0, 0, [me] {
    if (auto self = me.lock()) self->_onGuideDone();
  });
  _guideMC = GuideManager::inst()->getGuideAsset("cardheroupgrade");
  // The lock holds even without a guide asset; only the picture is then missing. The cast is
  // needed because the asset is a plain display object, and only a movie clip has frames to stop
  // at.
  if (_guideMC) {
    addChild(_guideMC);
    if (auto mc = std::dynamic_pointer_cast<fl::MovieClip>(_guideMC)) mc->gotoAndStop(1);
  }
  if (_closeBtn) _closeBtn->setVisible(false);
  for (const auto& b : {_resetBtn, _editImageBtn})
    if (b) b->setFilters(CImageUtils::GetBrigtnessFilter(-100));
}

// Reverses _checkGuide step by step, after first advancing the guide so that the next visit is not
// locked again. Anything newly hidden or filtered there has to be restored here too.
void CardHeroEditView::_onGuideDone() {
  GuideService::inst()->nextGuide(GUIDE_NAME);
  if (_guideMC && _guideMC->parent()) _guideMC->parent()->removeChild(_guideMC);
  _guideMC = nullptr;
  GuideManager::inst()->unlock();
  if (_closeBtn) _closeBtn->setVisible(true);
  for (const auto& b : {_resetBtn, _editImageBtn})
    if (b) b->setFilters({});
}

// The copy is made only when there is a hero and the owned list holds card 1011 as a UserCardData.
// In every other case the list stays untouched, and the module is left all the same.
void CardHeroEditView::closeHandler() {
  const rt::Value cards = CEngine::getData("CDataCards");
  auto card = hero();
  if (cards.isArray() && cards.size() > 0 && card) {
    const rt::Value entry = CToolArray::findSingleByAttr(cards, "cardid", 1011);
    if (auto owned = entry.as<UserCardData>()) {
      // The three groups differ in the type they are written as: numbers, integers and strings. A
      // new field belongs in the group that matches its type.
      for (const char* key : {"level", "cardmaxlevel", "leadership", "power", "groupid"})
        entry.set(key, card->get(key).toNumber());
      for (const char* key : {"skilleffecttype", "skilleffectvalue_1", "skilleffectvalue_2", "skillcond_1", "skillcond_2",
                              "gskilleffecttype", "gskillcond_1", "gskillcond_2", "gskilleffectvalue_1",
                              "gskilleffectvalue_2"})
        entry.set(key, card->get(key).toInt());  // a cleared field is 0
      for (const char* key : {"originpic", "thumbnail", "headpic"}) entry.set(key, card->get(key).toString());
      // Stored only after all fields are copied, so listeners to the announcement see the finished
      // card.
      CEngine::setData("CDataCards", cards, true);
    }
  }
  CEngine::exitModule("CModuleHeroCardEdit");
}

void CardHeroEditView::dispose() {
  if (_disposed) return;
  // Set before any teardown, so a call that came back here through destroyModule would return at
  // once.
  _disposed = true;
  if (_cardView) _cardView->removeEventListener(fl::MouseEvent::CLICK, _onCardClick);
  // No null test is needed, because listen never records a null target.
  for (auto& [target, listener] : _clicks) target->removeEventListener(fl::MouseEvent::CLICK, listener);
  _clicks.clear();
  CEventBus::sharedBus()->removeEventListener(CDataEventConsts::KDataHeroCard, _onHeroCardDataChanged);
  CEventBus::sharedBus()->removeEventListener(CDataEventConsts::KDataUserInfo, _onRemoteUserAccountChanged);
  CEngine::destroyModule("CModuleHeroCardEdit");
  VFlashLayer::dispose();
}

