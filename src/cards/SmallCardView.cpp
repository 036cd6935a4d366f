/*
 * Builds a small card face from a library symbol, then fills it from a Card. onInitialize runs
 * _initView, which creates the symbol, lets initial() pick the picture holders and text fields out
 * of it and attaches it; refreshWithData later writes into those stored handles. _cardContentMC
 * doubles as the "built" flag: while it is null, a refresh stops before it touches a picture.
 * Stars are removed and created anew on each refresh, whereas the text fields and the experience
 * bar are updated in place.
 */
#include "cards/SmallCardView.h"

#include "assets/CFontUtils.h"
#include "assets/VFlashImageLoader.h"
#include "data/Card.h"
#include "fl/MovieClip.h"
#include "fl/SymbolLibrary.h"
#include "fl/TextField.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CToolLog.h"
#include "rewards/FaceRules.h"
#include "guide/CardPlaceHolder.h"

namespace {

constexpr const char* kFace = "small card face";

constexpr facerules::RaceLayout kRaces{"group_s", "smallCardRacePos", 43, 51, 78};

std::shared_ptr<fl::DisplayObject> newSymbol(const char* name) {
  return facerules::newSymbol(name, SmallCardView::LIBRARY, kFace);
}

}  // namespace

// With mouse children off, a click anywhere on the face reports the face itself as its target, not
// an inner icon or label.
SmallCardView::SmallCardView() : VFlashLayer("SmallCardView") { setMouseChildren(false); }

void SmallCardView::onInitialize() {
  VFlashLayer::onInitialize();
  _initView();
}

void SmallCardView::_initView() {
  auto clip = std::dynamic_pointer_cast<fl::MovieClip>(newSymbol("smallcard.info"));
  if (!clip) return;
  // initial() must run before the two font calls below, since it is what sets the text field
  // members they receive.
  _cardContentMC = initial(clip);
  addChild(_cardContentMC);
  CFontUtils::setEmbeddedFonts(_fightValueText);
  CFontUtils::setEmbeddedFonts(_powerValueText);
}

std::shared_ptr<fl::MovieClip> SmallCardView::initial(const std::shared_ptr<fl::MovieClip>& card) {
  _cardImage = facerules::pictureIn(card, "cardImagePos", kFace);
  _attrImage = facerules::pictureIn(card, "smallCardAttrPos", kFace);
  _races.single = facerules::pictureIn(card, "smallCardRacePos", kFace);
  _rarityImage = facerules::pictureIn(card, "smallCardBorderPos", kFace);
  _fightValueText = card->getChild<fl::TextField>("leadershipLabel");
  _powerValueText = card->getChild<fl::TextField>("powerLabel");
  return card;
}

void SmallCardView::refreshWithData(const std::shared_ptr<Card>& card) {
  if (!card) return;
  if (!_cardContentMC) {
    CToolLog::o()->warn(std::string(kFace) + ": refreshed before it was built (add it to the stage first)");
    return;
  }
  _cardinfo = card;
  rt::Value thumb = card->get("thumbnail");
  std::string thumbnail = thumb.isString() ? thumb.asString() : "";
  if (facerules::acceptedPicture(thumbnail, kFace, "the thumbnail"))
    _cardImage->setImageSource(thumbnail, CardPlaceHolder::getSmallHolder());
  else if (_cardImage->numChildren() == 0)
    _cardImage->addChild(CardPlaceHolder::getSmallHolder());

  facerules::showRaces(_races, *card, kRaces, *_cardContentMC, kFace);

  std::string element = facerules::idText(*card, "elementalid", kFace);
  // An empty id text means no usable id, so no picture name is built from it. An id text of "3"
  // asks for "elemental_s3.png".
  if (!element.empty()) _attrImage->setImageSource("elemental_s" + element + ".png");
  if (auto rarity = facerules::nameId(*card, "rarity", kFace))
    _rarityImage->setImageSource("smallCardBorder_" + std::to_string(facerules::borderRarity(*rarity)) + ".png");

  setFightValueText(std::to_string(card->leadership()));
  setPowerValueText(std::to_string(card->power()));
  setCardStarLevel(card->get("level").toInt(), card->get("cardmaxlevel").toInt());
  refreshExperience(*card);
}

// Two bars share one place and exactly one is meant to show: the full one or the normal one. The
// mask sits at x 0 when full; otherwise its x is worked out from the card and the mask's own
// width. Each part is optional in the art and skipped when absent.
void SmallCardView::refreshExperience(const Card& card) {
  auto bar = _cardContentMC->getChild<fl::DisplayObjectContainer>("expBar");
  if (!bar) return;
  auto mask = bar->getChildByName("expMask");
  auto full = bar->getChildByName("fullExpBar");
  auto normal = bar->getChildByName("normalExpBar");
  bool isFull = facerules::fullExperience(card);
  if (full) full->setVisible(isFull);
  if (normal) normal->setVisible(!isFull);
  if (mask) mask->setX(isFull ? 0 : facerules::expMaskX(card, mask->width()));
}

void SmallCardView::setCardStarLevel(int levelValue, int maxValue) {
  // The old stars leave the face before its width is read below, because a container's width
  // covers its children and a previous row could otherwise stretch the limit for the new one.
  for (const auto& star : _imageStarArr)
    if (star->parent()) star->parent()->removeChild(star);
  _imageStarArr.clear();
  if (!_cardContentMC) return;
  // The row stays on the face: its last star ends the label's margin (6) short of the face's right edge.
  const double faceWidth = _cardContentMC->width();
  // This star is created just to be measured and is never added to the face. With a face 150 wide
  // and a star 20 wide, lastX is 150 - 6 - 20 = 124.
  std::shared_ptr<fl::DisplayObject> probe = newSymbol("smallcard.star");
  const double lastX = faceWidth - 6 - (probe ? probe->width() : 0);
  for (const auto& step : facerules::starRow(levelValue, maxValue, 58.95, 22.1, 20.1, kMaxStars, lastX)) {
    auto star = newSymbol(step.lit ? "smallcard.star" : "smallcard.blankstar");
    // A missing symbol leaves a gap at that step; the other stars keep their places because each x
    // comes from the step, not from a running sum.
    if (!star) continue;
    star->setX(step.x);
    star->setY(1);
    _imageStarArr.push_back(star);
    _cardContentMC->addChild(star);
  }
}

void SmallCardView::setFightValueText(const std::string& fightValue) {
  if (!_fightValueText) return;
  _fightValueText->setText(fightValue);
  CFontUtils::setEmbeddedFonts(_fightValueText, rt::Value(fightValue), CApplicationConfig::o()->FONT_NAME);
}

void SmallCardView::setPowerValueText(const std::string& powerValue) {
  if (!_powerValueText) return;
  _powerValueText->setText(powerValue);
  CFontUtils::setEmbeddedFonts(_powerValueText, rt::Value(powerValue), CApplicationConfig::o()->FONT_NAME);
}

void SmallCardView::dispose() {
  // Drops the handles held here; the star objects themselves are children of the face content.
  _imageStarArr.clear();
  VFlashLayer::dispose();
}
