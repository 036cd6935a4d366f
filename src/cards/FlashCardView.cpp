/*
 * Draws a large card face by filling a fixed set of picture loaders, text fields and star symbols,
 * which are created once and reused by later refreshes. onInitialize leads through _initView to
 * initial, which collects the named children of the symbol; until that has worked, the refresh
 * methods do nothing but log. refreshWithData and refreshWithAwardData then each switch the same
 * parts on or off, so each has to undo what the other, or an empty face, left behind. The star row
 * is rebuilt from two small pools each time.
 */
#include "cards/FlashCardView.h"

#include <algorithm>

#include "assets/CFontUtils.h"
#include "assets/CImageUtils.h"
#include "assets/VFlashImageLoader.h"
#include "fl/SymbolLibrary.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CToolLog.h"
#include "rewards/FaceRules.h"
#include "guide/CardPlaceHolder.h"

namespace {

constexpr const char* kFace = "big card face";

constexpr facerules::RaceLayout kRaces{"group_", "raceImagePos", 49, 52, 98};

std::shared_ptr<fl::DisplayObject> newSymbol(const char* name) {
  return facerules::newSymbol(name, FlashCardView::LIBRARY, kFace);
}

std::shared_ptr<VFlashImageLoader> pictureIn(const std::shared_ptr<fl::MovieClip>& card, const char* pos,
                                             double scale = 1) {
  return facerules::pictureIn(card, pos, kFace, scale);
}

// Accepts null, so a part the symbol lacks can be passed without a check by the caller.
void show(const std::shared_ptr<fl::DisplayObject>& o, bool shown) {
  if (o) o->setVisible(shown);
}

void centredValue(const std::shared_ptr<fl::TextField>& field, const std::string& value) {
  if (!field) return;
  field->setWordWrap(false);
  field->setAutoSize("center");
  field->setText(value);
  CFontUtils::setEmbeddedFonts(field, rt::Value(value), CApplicationConfig::o()->FONT_NAME);
}

}  // namespace

// With mouse children off, mouse events target the face as a whole and not the icon or text under
// the pointer.
FlashCardView::FlashCardView(const rt::Value&) {
  setMouseChildren(false);
  _isInGuideLevel = facerules::inGuideLevel();
}

void FlashCardView::onInitialize() {
  CardView::onInitialize();
  _initView();
}

// If the symbol is missing or is no movie clip, _cardContentMC stays null, and built() uses that
// to hold back later refreshes. The star container is added after the content, so the stars are
// drawn above the card.
void FlashCardView::_initView() {
  auto clip = std::dynamic_pointer_cast<fl::MovieClip>(newSymbol("bigCard.info"));
  if (!clip) return;
  _cardContentMC = initial(clip);
  addChild(_cardContentMC);
  _starContainer = std::make_shared<fl::Sprite>();
  addChild(_starContainer);
  if (_fightValueText) CFontUtils::setEmbeddedFonts(_fightValueText);
  if (_powerValueText) CFontUtils::setEmbeddedFonts(_powerValueText);
}

// The returned clip becomes _cardContentMC, so an override has to return the clip to display. Text
// fields, icons and the money clip may be null afterwards and are tested where used, but the
// picture loaders are used without a test.
std::shared_ptr<fl::MovieClip> FlashCardView::initial(const std::shared_ptr<fl::MovieClip>& card) {
  _cardImage = pictureIn(card, "CardImagePos", 1.03);
  _races.single = pictureIn(card, "raceImagePos");
  _attrImage = pictureIn(card, "cardAttrPos", 0.65);
  _rarityImage = pictureIn(card, "rarityImagePos");
  _borderImage = pictureIn(card, "cardBorderPos");
  _cardImageNameText = card->getChild<fl::TextField>("card_image_name");
  if (_cardImageNameText) CFontUtils::setEmbeddedFonts(_cardImageNameText);
  _fightValueText = card->getChild<fl::TextField>("fight_value");
  _powerValueText = card->getChild<fl::TextField>("power_value");
  _fightIconMC = card->getChild<fl::MovieClip>("fightIcon");
  _powerIconMC = card->getChild<fl::MovieClip>("powerIcon");
  _moneyMc = card->getChild<fl::MovieClip>("momeyMC");
  if (_moneyMc)
    if (auto text = _moneyMc->getChild<fl::TextField>("moneyTxt")) CFontUtils::setEmbeddedFonts(text);
  return card;
}

bool FlashCardView::built(const char* caller) const {
  if (_cardContentMC) return true;
  CToolLog::o()->warn(std::string(kFace) + ": " + caller + " before the face was built (add it to the stage first)");
  return false;
}

void FlashCardView::refreshWithData(const std::shared_ptr<Card>& card) {
  if (!built("refreshWithData")) return;
  show(_moneyMc, false);
  if (!card) {
    _borderImage->setImageSource("bigCardBorder_1.png");
    _borderImage->setFilters(CImageUtils::GetGreyFilter(0));
    if (_cardImageNameText) {
      _cardImageNameText->setTextColor(0);
      CFontUtils::setEmbeddedFonts(_cardImageNameText, rt::Value("????"));
    }
    show(_fightIconMC, false);
    show(_powerIconMC, false);
    show(_attrImage, false);
    if (_fightValueText) _fightValueText->setText("");
    if (_powerValueText) _powerValueText->setText("");
    facerules::hideRaces(_races);
    show(_rarityImage, false);
    removeAllStars();
    return;
  }
  // An empty face or a reward pack may have hidden these parts, so they are shown again before
  // being filled.
  show(_fightIconMC, true);
  show(_powerIconMC, true);
  show(_attrImage, true);
  show(_rarityImage, true);
  _cardinfo = card;
  facerules::applyPortrait(*card);

  // A locked card gets this fixed picture and its originpic is not looked at.
  if (card->get("locked").truthy()) {
    _cardImage->setImageSource("card_big_awaken.jpg", CardPlaceHolder::getBigHolder());
  } else {
    // A value that is not a string becomes an empty name and goes through the same acceptance
    // check. The placeholder is added only to a loader that has no children, so repeated refreshes
    // do not stack placeholders.
    rt::Value pic = card->get("originpic");
    std::string name = pic.isString() ? pic.asString() : "";
    if (facerules::acceptedPicture(name, kFace, "the card art"))
      _cardImage->setImageSource(name, CardPlaceHolder::getBigHolder());
    else if (_cardImage->numChildren() == 0)
      _cardImage->addChild(CardPlaceHolder::getBigHolder());
  }

  facerules::showRaces(_races, *card, kRaces, *_cardContentMC, kFace);

  // The icon takes the rarity number as it is (3 gives rarity_3.png), while the border number goes
  // through borderRarity first, so the two need not match.
  auto rarity = facerules::nameId(*card, "rarity", kFace);
  if (rarity) _rarityImage->setImageSource("rarity_" + std::to_string(*rarity) + ".png");
  std::string element = facerules::idText(*card, "elementalid", kFace);
  if (!element.empty()) _attrImage->setImageSource("elemental_" + element + ".png");
  // The border loader is reused, so the grey filter of an empty face has to be cleared here.
  _borderImage->setFilters({});
  if (rarity) _borderImage->setImageSource("bigCardBorder_" + std::to_string(facerules::borderRarity(*rarity)) + ".png");

  if (auto type = facerules::nameId(*card, "cardtype", kFace)) setCardImageNameText(std::to_string(*type));
  setCardTextColor(card->get("rarity").toNumber());
  setFightValueText(std::to_string(card->leadership()));
  setPowerValueText(std::to_string(card->power()));
  setCardStarLevel(card->get("level").toInt(), card->get("cardmaxlevel").toInt());

  // Comes last so that the guide pictures replace the race and attribute pictures set above. The
  // attribute loader was created with scale 0.65 and is brought to full scale for its guide
  // picture.
  if (_isInGuideLevel) {
    _races.single->setImageSource("group_guide.png");
    _attrImage->setImageSource("elemental_guide.png");
    _attrImage->setScaleX(1);
    _attrImage->setScaleY(1);
  }
}

void FlashCardView::refreshWithAwardData(const std::string& awardData) {
  if (!built("refreshWithAwardData")) return;
  auto award = facerules::parseAward(awardData);
  std::shared_ptr<fl::MovieClip> clip;
  std::shared_ptr<fl::TextField> text;
  if (_moneyMc) {
    show(_moneyMc, true);
    // The factors differ slightly, about 1.313 across and 1.323 down, so the clip is not scaled
    // quite evenly.
    _moneyMc->setScaleX(382.0 / 291);
    _moneyMc->setScaleY(578.0 / 437);
    clip = _moneyMc->getChild<fl::MovieClip>("moneyMC");
    text = _moneyMc->getChild<fl::TextField>("moneyTxt");
  }
  if (_cardImageNameText) CFontUtils::setEmbeddedFonts(_cardImageNameText, rt::Value(award.caption));
  if (clip) {
    clip->gotoAndStop(award.flashFrame);
    clip->setVisible(!award.hideBadge);
  }
  if (text) {
    text->setVisible(!award.hideBadge);
    text->setAutoSize("left");
    std::string count = "× " + std::to_string(award.count);
    CFontUtils::setEmbeddedFonts(text, rt::Value(count));
    // Only the first character, the multiplication sign, gets size 26. This follows the setting of
    // the text because the range refers to characters already in the field.
    fl::TextFormat sign;
    sign.size = 26;
    text->setTextFormat(sign, 0, 1);
  }
  // Centres badge and count as one row in a width of 289. A badge 60 wide and a count 89 wide give
  // (289 - 149) / 2 = 70 for the badge and 130 for the count. The frame, text and format must be
  // set before this, since they decide the widths.
  if (clip && text) {
    clip->setX((289 - clip->width() - text->width()) / 2);
    text->setX(clip->x() + clip->width());
  }
  _cardImage->setImageSource(award.art, CardPlaceHolder::getBigHolder());
  show(_fightIconMC, false);
  show(_powerIconMC, false);
  show(_attrImage, false);
  facerules::hideRaces(_races);
  if (_fightValueText) _fightValueText->setText("");
  if (_powerValueText) _powerValueText->setText("");
  show(_rarityImage, true);
  show(_cardImageNameText, true);
  // The pack uses a fixed border and rarity picture, and the filter is cleared in case an empty
  // face was shown before.
  _borderImage->setFilters({});
  _borderImage->setImageSource("bigCardBorder_x.png");
  _rarityImage->setImageSource("rarity_1.png");
  removeAllStars();
}

// Also fills the pools on first use, which setCardStarLevel relies on. Symbols that cannot be
// created are skipped, so a pool may hold fewer than kPoolSize stars; if both stay empty, the next
// call tries again. Stars are detached but kept for reuse.
void FlashCardView::removeAllStars() {
  if (_solidStarArr.empty() && _emptyStarArr.empty()) {
    for (int i = 0; i < kPoolSize; ++i) {
      if (auto s = newSymbol("card.image.star")) _solidStarArr.push_back(s);
      if (auto s = newSymbol("card.image.emptyStar")) _emptyStarArr.push_back(s);
    }
  }
  for (auto* pool : {&_solidStarArr, &_emptyStarArr})
    for (const auto& star : *pool)
      if (star->parent()) star->parent()->removeChild(star);
}

void FlashCardView::setCardStarLevel(int levelValue, int maxValue) {
  if (!built("setCardStarLevel")) return;
  removeAllStars();
  size_t lit = 0, empty = 0;
  // A negative maximum is raised to 0 first, because std::clamp needs its upper bound to be no
  // less than its lower one. Level 2 of 9 gives 2 lit and 7 empty stars, and 7 is above the pool
  // size of 5, so it is logged.
  int wanted = std::max(maxValue, 0);
  int litWanted = std::clamp(levelValue, 0, wanted);
  if (litWanted > kPoolSize || wanted - litWanted > kPoolSize)
    CToolLog::o()->warn(std::string(kFace) + ": " + std::to_string(wanted) + " stars asked, at most " +
                        std::to_string(kPoolSize) + " of each kind are shown");
  for (const auto& step : facerules::starRow(levelValue, maxValue, 0, 31, 26, 2 * kPoolSize)) {
    auto& pool = step.lit ? _solidStarArr : _emptyStarArr;
    size_t& used = step.lit ? lit : empty;
    // When one pool is used up the loop goes on, since later steps may still need stars of the
    // other kind.
    if (used >= pool.size()) continue;
    auto star = pool[used++];
    star->setX(step.x);
    star->setY(0);
    _starContainer->addChild(star);
  }
  // Dividing by scaleX turns the face's outer width into its own coordinates, in which the
  // container is placed. A width of 150 at scale 0.5 is 300 inside; with a row 130 wide, x becomes
  // 85 + 15 = 100. The stars must already be added, as the row's width is read here.
  _starContainer->setX((width() / scaleX() - _starContainer->width()) / 2 + 15);
  _starContainer->setY(60);
}

// Changes the glow and not the text colour: the field's present filters are passed to nameGlow and
// its result replaces them.
void FlashCardView::setCardTextColor(double rarity) {
  if (!_cardImageNameText) return;
  _cardImageNameText->setFilters(facerules::nameGlow(_cardImageNameText->filters(), rarity));
}

void FlashCardView::setCardImageNameText(const std::string& cardType) {
  if (!_cardImageNameText) return;
  std::string name = facerules::text("CARD_NAME_" + cardType);
  _cardImageNameText->setWordWrap(false);
  _cardImageNameText->setAutoSize("center");
  CFontUtils::setEmbeddedFonts(_cardImageNameText, rt::Value(name));
}

void FlashCardView::setFightValueText(const std::string& fightValue) { centredValue(_fightValueText, fightValue); }

void FlashCardView::setPowerValueText(const std::string& powerValue) { centredValue(_powerValueText, powerValue); }

// The flag passed to skillText picks the card's own skill (false) or the group skill (true). Both
// getters answer an empty text until a card has been shown.
std::string FlashCardView::getSkillText() const {
  return _cardinfo ? facerules::skillText(*_cardinfo, false) : "";
}

std::string FlashCardView::getGroupSkillText() const {
  return _cardinfo ? facerules::skillText(*_cardinfo, true) : "";
}

