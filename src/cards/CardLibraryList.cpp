/*
 * Draws one row of the scrolling card library and builds the list that reuses such rows. A row
 * takes a UserCardData record as its data; refreshData() turns it into a Card and fills pictures,
 * texts, stars, experience bar and buttons, then applySellState() adds the marks of sell mode.
 * Because rows are reused for other records, each refresh has to undo what the previous record
 * left behind. The sell selection is kept in the record, not in the row, so it survives scrolling.
 * Taps lead to the card detail, the hero editor or the upgrade module, or in sell mode flip the
 * selection and announce it on the shared bus.
 */
#include "cards/CardLibraryList.h"

#include <algorithm>
#include <cmath>

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "assets/VFlashImageLoader.h"
#include "common/MessageBox.h"
#include "data/ButtonService.h"
#include "data/Card.h"
#include "data/CardDataManager.h"
#include "data/UserCardData.h"
#include "fl/Bitmap.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/FPathUtils.h"
#include "ui/CReuseScrollGrid.h"

namespace {
constexpr const char* kLibrary = "card_lib.swf";

// Names of cards and races the text table may lack: empty then.
std::string text(const std::string& key) {
  if (!CToolLanguage::o()->hasLanguageString(key)) return "";
  return CToolLanguage::o()->getLanguageString(key);
}

// Returns null after logging when the symbol is missing, so callers test the class before creating
// anything from it.
std::shared_ptr<fl::SymbolClass> symbol(const char* name) {
  auto cls = CClass::getClassDirect(name, kLibrary);
  if (!cls) CToolLog::o()->error(std::string("CardLibraryUnit: ") + name + " of card_lib.swf is missing");
  return cls;
}

// A picture by name, when the name is a content key (else logged and the placeholder stays).
void showPicture(const std::shared_ptr<VFlashImageLoader>& view, const std::string& name) {
  if (!view || name.empty()) return;
  if (!FPathUtils::isValidKey(CApplicationConfig::o()->RESOURCE_PATH_MEDIA + name)) {
    CToolLog::o()->warn("CardLibraryUnit: the picture " + name + " is no content key; none is shown");
    return;
  }
  view->setImageSource(name);
}

// Goes through an integer so that a number becomes a plain key suffix: 3 gives "3", never "3.0",
// which would miss the text key or picture name.
std::string intText(const rt::Value& v) { return std::to_string(v.toInt()); }
}  // namespace

CardLibraryUnit::CardLibraryUnit() = default;

// The level test comes first, so a finished card shows a full bar whatever its exp. Writing
// !(needexp > 0) also catches NaN, besides zero and negatives, and so guards the division. Below
// the top level, exp 30 of 120 gives 0.25, 150 of 120 is cut to 1, and a non-finite exp gives 0.
double CardLibraryUnit::expRatio(int level, int maxLevel, double exp, double needexp) {
  if (level >= maxLevel || !(needexp > 0)) return 1;
  return std::isfinite(exp) ? std::clamp(exp / needexp, 0.0, 1.0) : 0;
}

// The result is {upgrade, awaken}, and at most one of them is true. Sell mode, a locked upgrade
// feature or an already awakened card hides both. A card at its top level can only offer
// awakening, and only if an awakened form exists; below it only upgrading is offered.
CardLibraryUnit::Buttons CardLibraryUnit::buttonsFor(bool sellMode, bool unlocked, bool awakened, bool top,
                                                     bool hasAwakenedForm) {
  if (sellMode || !unlocked || awakened) return {false, false};
  if (top) return {false, hasAwakenedForm};
  return {true, false};
}

// Null when the row has no clip yet or the clip lacks the child, so each use of a part checks it
// first.
std::shared_ptr<fl::DisplayObject> CardLibraryUnit::part(const char* name) const {
  return _item ? _item->getChildByName(name) : nullptr;
}

void CardLibraryUnit::onInitialize() {
  CListItemRender::onInitialize();
  if (auto cls = symbol("card.lib.item")) _item = cls->createAs<fl::MovieClip>();
  // An empty clip stands in for a missing symbol: every part() is then null and the row stays
  // blank instead of failing.
  if (!_item) _item = std::make_shared<fl::MovieClip>();
  addChild(_item);
  _imageStarCls = symbol("card.lib.item.lightstar");
  _imageEmptyStarCls = symbol("card.lib.item.blackstar");
  _sellMode = false;
  _upgradeBtn = std::dynamic_pointer_cast<fl::InteractiveObject>(part("upgrade_btn"));
  _awakeBtn = std::dynamic_pointer_cast<fl::InteractiveObject>(part("awake_btn"));
  if (_upgradeBtn) _upgradeBtn->addEventListener(fl::MouseEvent::CLICK, _onUpgrade);
  if (_awakeBtn) _awakeBtn->addEventListener(fl::MouseEvent::CLICK, _onAwaken);
  _selectedBg = part("selectedBg");
  _itemBackgroud = part("item_bk");
  _awakenIcon = part("awakenIcon");
  _cardtip = part("cardtip");
  if (_cardtip) _cardtip->setVisible(false);
  if (auto tip = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(_cardtip))
    _tipText = tip->getChild<fl::TextField>("mtext");
  if (_tipText) CFontUtils::setEmbeddedFonts(_tipText);
  _cardInfo = std::make_shared<Card>();
  // The loader is returned even when its holder is missing; it is then simply not on the display
  // list, and the code below can use it without a check.
  auto holder = [&](const char* name) {
    auto view = std::make_shared<VFlashImageLoader>();
    if (auto h = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(part(name)))
      h->addChild(view);
    else
      CToolLog::o()->error(std::string("CardLibraryUnit: the row has no ") + name);
    return view;
  };
  _cardImage = holder("head_photo_pos");
  _attrImage = holder("attr_photo_pos");
  _cardRarityRankImage = holder("rarityPos");
  _cardImage->addEventListener(fl::MouseEvent::CLICK, _onPicture);
  auto textField = [&](const char* name) {
    auto t = std::dynamic_pointer_cast<fl::TextField>(part(name));
    // A detached field replaces a missing one, which lets refreshData() write to the four text
    // fields without null checks.
    if (!t) t = std::make_shared<fl::TextField>();
    t->setAutoSize("left");
    CFontUtils::setEmbeddedFonts(t);
    return t;
  };
  _cardNameText = textField("card_name");
  _groupNameTF = textField("groupName");
  _fightValueText = textField("fight_value");
  _powerValueText = textField("power_value");
  _starBar = part("star_bar_background");
  if (auto bar = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(_starBar)) _barMask = bar->getChildByName("barMask");
  // Must be read before the first refresh, since refreshData() overwrites the mask's width. Every
  // later width is a share of this full one, so the bar does not shrink from refresh to refresh.
  _starBarInitWidth = _barMask ? _barMask->width() : 0;
  // Data may have arrived before the parts existed; refreshData() returned early then, so the row
  // is filled now.
  if (!data().isNullish()) refreshData();
}

double CardLibraryUnit::barWidth() const { return _barMask ? _barMask->width() : 0; }

std::shared_ptr<fl::DisplayObject> CardLibraryUnit::GetUpgradeButton() const { return _upgradeBtn; }

void CardLibraryUnit::refreshData() {
  if (!_item) return;
  auto record = data().as<UserCardData>();
  if (!record) return;
  // A new Card for each refresh: one already handed to the card detail is not rewritten when this
  // row moves on to another record.
  _cardInfo = std::make_shared<Card>();
  _cardInfo->initWithData(record->generateCardData());
  const Card& card = *_cardInfo;
  // Pictures.
  rt::Value head = card.get("headpic");
  showPicture(_cardImage, head.isString() ? head.asString() : "");
  showPicture(_attrImage, "elemental_sx" + intText(card.get("elementalid")) + ".png");
  int rarity = card.get("rarity").toInt();
  showPicture(_cardRarityRankImage, "rarity_small_" + std::to_string(rarity) + ".png");
  // Texts.
  CFontUtils::setEmbeddedFonts(_cardNameText, rt::Value(text("CARD_NAME_" + intText(card.get("cardtype")))));
  std::string races = text("GROUP_NAME_" + intText(card.get("groupid")));
  if (card.get("groupid2").truthy()) {
    _groupNameTF->setWidth(300);
    races += "、" + text("GROUP_NAME_" + intText(card.get("groupid2")));
  }
  CFontUtils::setEmbeddedFonts(_groupNameTF, rt::Value(races));
  _fightValueText->setText(std::to_string(card.leadership()));
  _powerValueText->setText(std::to_string(card.power()));
  // Name frame by rarity.
  if (auto p = part("nameS")) p->setVisible(rarity == 5);
  if (auto p = part("nameA")) p->setVisible(rarity == 4);
  if (auto p = part("nameBCD")) p->setVisible(rarity != 5 && rarity != 4);
  // Stars: light up to the level, dark after it; at most MAX_STARS.
  for (const auto& s : _imageStarArray)
    if (s->parent()) s->parent()->removeChild(s);
  // Stars are made per record, so the old set goes first; otherwise a reused row would pile them
  // up.
  _imageStarArray.clear();
  int level = std::clamp(card.get("level").toInt(), 0, MAX_STARS);
  int maxLevel = card.get("cardmaxlevel").toInt();
  if (maxLevel > MAX_STARS) {
    CToolLog::o()->warn("CardLibraryUnit: card " + intText(card.get("cardid")) + " has " + std::to_string(maxLevel) +
                        " levels; " + std::to_string(MAX_STARS) + " stars are shown");
    maxLevel = MAX_STARS;
  }
  // If the level exceeds the maximum, the loop still ends at the maximum and all stars are light.
  for (int i = 1; i <= maxLevel; ++i) {
    bool light = i <= level;
    auto cls = light ? _imageStarCls : _imageEmptyStarCls;
    auto star = cls ? cls->create() : nullptr;
    if (!star) continue;
    if (light) {
      star->setX(148 + (i - 1) * 31);
      star->setY(101);
    } else {
      // Dark stars follow the last light one at a narrower step, 28 instead of 31. With level 3 of
      // 5 the light stars sit at x 148, 179 and 210, the dark ones at 153 + 62 + 28 = 243 and at
      // 271.
      star->setX(153 + (level - 1) * 31 + (i - level) * 28);
      star->setY(103);
    }
    _item->addChild(star);
    _imageStarArray.push_back(star);
  }
  // Experience bar: exp / needexp within 0..1; full at the top level or without a positive needexp.
  if (_barMask)
    _barMask->setWidth(_starBarInitWidth * expRatio(card.get("level").toInt(), card.get("cardmaxlevel").toInt(),
                                                    card.get("exp").toNumber(), card.get("needexp").toNumber()));
  // Shown again by default, because an earlier record in this row may have hidden it; the two
  // cases further down swap it for the full bar.
  if (_starBar) _starBar->setVisible(true);
  auto barMax = part("star_bar_background_max");
  if (barMax) barMax->setVisible(false);
  // Buttons.
  bool awakened = card.get("awaken").truthy();
  bool top = card.get("level").toInt() == card.get("cardmaxlevel").toInt();
  // Sell mode hides both buttons anyway, so the lookup of the awakened form is skipped there.
  bool hasForm = !_sellMode && CardDataManager::getAwakendCardId(card.get("cardid").toUint()) > 0;
  Buttons shown = buttonsFor(_sellMode, ButtonService::inst()->cardUpUnlocked(), awakened, top, hasForm);
  if (_upgradeBtn) _upgradeBtn->setVisible(shown.upgrade);
  if (_awakeBtn) _awakeBtn->setVisible(shown.awaken);
  // Awakened look.
  auto valueLabel = std::dynamic_pointer_cast<fl::MovieClip>(part("valueLabel"));
  if (awakened) {
    if (_awakenIcon) _awakenIcon->setVisible(true);
    // Frame 2 is the awakened look; a clip with a single frame stays on frame 1.
    if (valueLabel) valueLabel->gotoAndStop(std::min(2, std::max(1, valueLabel->totalFrames())));
    if (_itemBackgroud) _itemBackgroud->setVisible(false);
    if (_starBar) _starBar->setVisible(false);
    if (barMax) barMax->setVisible(true);
    if (auto icon = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(_awakenIcon))
      if (auto logo = icon->getChildByName("vipLogo")) logo->setVisible(card.get("vipcard").truthy());
  } else {
    if (_awakenIcon) _awakenIcon->setVisible(false);
    if (valueLabel) valueLabel->gotoAndStop(1);
    if (_itemBackgroud) _itemBackgroud->setVisible(true);
  }
  // Has to come after the awakened branch, whose icon setting it overrides: this card shows the
  // full bar without the awakened icon.
  if (card.get("cardid").toInt() == 1011 && card.get("skilleffecttype").truthy()) {
    if (_awakenIcon) _awakenIcon->setVisible(false);
    if (_starBar) _starBar->setVisible(false);
    if (barMax) barMax->setVisible(true);
  }
  applySellState();
}

// Outside sell mode this also clears the record's selection, so a refresh there drops a choice
// made earlier. In sell mode a hero card or a card in a deck gets a caption instead of the
// selection frame.
void CardLibraryUnit::applySellState() {
  auto record = data().as<UserCardData>();
  if (!record) return;
  auto tip = [&](const std::string& t) {
    if (_selectedBg) _selectedBg->setVisible(false);
    if (_cardtip) _cardtip->setVisible(true);
    if (_tipText) CFontUtils::setEmbeddedFonts(_tipText, rt::Value(t));
  };
  if (!_sellMode) {
    if (_cardtip) _cardtip->setVisible(false);
    if (_selectedBg) _selectedBg->setVisible(false);
    record->isSelected(false);
    return;
  }
  if (record->isHeroCard) {
    tip("英雄卡");
  } else if (record->deckRowId >= 0) {
    // deckRowId counts from 0 and is negative for a card in no deck; row 0 is captioned as deck 1.
    tip("第" + std::to_string(record->deckRowId + 1) + "卡组");
  } else {
    if (_cardtip) _cardtip->setVisible(false);
    if (_selectedBg) _selectedBg->setVisible(record->isSelected());
  }
}

// The tap layer is built once and kept for later switches. Its fill is fully transparent, so it
// spans x 133 to 768 without covering the row visually. Buttons and marks follow the new mode only
// at the next refreshData().
void CardLibraryUnit::changeToSellMode() {
  _sellMode = true;
  if (!_clickLayer) {
    _clickLayer = std::make_shared<fl::Sprite>();
    auto clear = std::make_shared<fl::BitmapData>(635, 137, true, 0);
    _clickLayer->graphics().beginBitmapFill(clear);
    _clickLayer->graphics().drawRect(0, 0, 635, 137);
    _clickLayer->setX(133);
  }
  _clickLayer->addEventListener(fl::MouseEvent::CLICK, _onTap);
  addChild(_clickLayer);
}

void CardLibraryUnit::changeToDefaultMode() {
  _sellMode = false;
  if (!_clickLayer) return;
  _clickLayer->removeEventListener(fl::MouseEvent::CLICK, _onTap);
  removeChild(_clickLayer);
}

void CardLibraryUnit::onTap(rt::Event&) { tapInSellMode(); }

void CardLibraryUnit::tapInSellMode() {
  auto record = data().as<UserCardData>();
  if (!_sellMode || !record) return;
  // VIP cards carry no caption, yet they cannot be selected either.
  if ((_cardtip && _cardtip->visible()) || record->vipcard || record->isHeroCard || record->deckRowId >= 0) return;
  if (auto* sound = CSoundManager::getInstance()) sound->playClickSound();
  // Flipped before the event goes out, so listeners read the new state from the record they
  // receive.
  record->isSelected(!record->isSelected());
  CEventBus::sharedBus()->dispatchEventWith(SELECT_EVENT, false, data());
  refreshData();
}

void CardLibraryUnit::onPicture(rt::Event&) { tapPicture(); }

void CardLibraryUnit::tapPicture() {
  if (!data().as<UserCardData>()) return;
  // The picture also works in sell mode, but the detail then opens without its upgrade option.
  CEngine::enterModule("CModuleCardShow", rt::Value::object({{"card", rt::Value(_cardInfo)},
                                                             {"showUpgrade", !_sellMode},
                                                             {"showGuide", true}}));
}

void CardLibraryUnit::onUpgrade(rt::Event&) {
  auto record = data().as<UserCardData>();
  if (!record) return;
  // Checked before the level, so a hero card goes to its own editor even at the top level.
  if (record->cardType() == CGameConsts::CARD_TYPE_HERO) {
    CEngine::enterModule("CModuleHeroCardEdit");
    return;
  }
  if (record->level() >= _cardInfo->get("cardmaxlevel").toInt()) {
    MessageBox::popWithData("此卡牌已升级到顶级，\n请更换卡牌升级");
    return;
  }
  CEngine::enterModule("CModuleCardUpgraderStarling", rt::Value::array({data(), false}));
}

void CardLibraryUnit::onAwaken(rt::Event&) {
  if (!data().as<UserCardData>()) return;
  // Same module as for upgrading; the second entry, true here and false there, selects awakening.
  CEngine::enterModule("CModuleCardUpgraderStarling", rt::Value::array({data(), true}));
}

void CardLibraryUnit::destroy() {
  if (_upgradeBtn) _upgradeBtn->removeEventListener(fl::MouseEvent::CLICK, _onUpgrade);
  if (_awakeBtn) _awakeBtn->removeEventListener(fl::MouseEvent::CLICK, _onAwaken);
  if (_cardImage) _cardImage->removeEventListener(fl::MouseEvent::CLICK, _onPicture);
  if (_clickLayer) _clickLayer->removeEventListener(fl::MouseEvent::CLICK, _onTap);
}

void CardLibraryList::init() {
  auto grid = std::make_shared<CReuseScrollGrid>(960, 460, 2, 1, 960, 137, 0, 0, true);
  _scrollBox = grid;
  grid->itemRenderClass = &CardLibraryUnit::cls();
  // A value that is not an array counts as no cards. The number of rows stays within 4 to 25: 2
  // cards still get 4 rows, 10 get 10, and 300 share 25 reused ones.
  int n = _userCardsArray.isArray() ? static_cast<int>(_userCardsArray.size()) : 0;
  grid->initReuseItem(std::clamp(n, 4, 25));
  grid->dataProvider = _userCardsArray;
}
