#include "cards/SmallCardView.h"

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "assets/VFlashImageLoader.h"
#include "data/Card.h"
#include "fl/MovieClip.h"
#include "fl/SymbolLibrary.h"
#include "fl/TextField.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CToolLog.h"
#include "rewards/FaceRules.h"
#include "startup/CardPlaceHolder.h"

namespace {

constexpr const char* kFace = "small card face";

// The id of the card's field as text for a picture name; "" (logged) when it is no whole number.
std::string idOf(const Card& card, const char* field) {
  auto n = facerules::nameId(card, field, kFace);
  return n ? std::to_string(*n) : "";
}

std::shared_ptr<VFlashImageLoader> pictureIn(const std::shared_ptr<fl::MovieClip>& card, const char* pos) {
  auto loader = std::make_shared<VFlashImageLoader>();
  if (auto holder = card ? card->getChild<fl::DisplayObjectContainer>(pos) : nullptr)
    holder->addChild(loader);
  else
    CToolLog::o()->warn(std::string(kFace) + ": the symbol has no " + pos);
  return loader;
}

std::shared_ptr<fl::Shape> maskRect(double x, double y, double w, double h) {
  auto shape = std::make_shared<fl::Shape>();
  shape->graphics().beginFill(0xFF0000);
  shape->graphics().drawRect(x, y, w, h);
  shape->graphics().endFill();
  return shape;
}

std::shared_ptr<fl::DisplayObject> newSymbol(const char* name) {
  auto cls = CClass::getClassDirect(name, SmallCardView::LIBRARY);
  if (!cls) {
    CToolLog::o()->warn(std::string(kFace) + ": no symbol " + name + " in " + SmallCardView::LIBRARY);
    return nullptr;
  }
  return cls->create();
}

}  // namespace

SmallCardView::SmallCardView() : VFlashLayer("SmallCardView") { setMouseChildren(false); }

void SmallCardView::onInitialize() {
  VFlashLayer::onInitialize();
  _initView();
}

void SmallCardView::_initView() {
  auto clip = std::dynamic_pointer_cast<fl::MovieClip>(newSymbol("smallcard.info"));
  if (!clip) return;
  _cardContentMC = initial(clip);
  addChild(_cardContentMC);
  CFontUtils::setEmbeddedFonts(_fightValueText);
  CFontUtils::setEmbeddedFonts(_powerValueText);
}

std::shared_ptr<fl::MovieClip> SmallCardView::initial(const std::shared_ptr<fl::MovieClip>& card) {
  _cardImage = pictureIn(card, "cardImagePos");
  _attrImage = pictureIn(card, "smallCardAttrPos");
  _raceImage = pictureIn(card, "smallCardRacePos");
  _rarityImage = pictureIn(card, "smallCardBorderPos");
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

  std::string race = idOf(*card, "groupid");
  if (!race.empty()) _raceImage->setImageSource("group_s" + race + ".png");
  if (card->get("groupid2").truthy()) {
    std::string race2 = idOf(*card, "groupid2");
    if (!_doubleRaceContainer) _initDoubleGroupImage();
    _raceImage->setVisible(false);
    _doubleRaceContainer->setVisible(true);
    if (!race.empty()) _raceImage1->setImageSource("group_s" + race + ".png");
    if (!race2.empty()) _raceImage2->setImageSource("group_s" + race2 + ".png");
  } else {
    _raceImage->setVisible(true);
    if (_doubleRaceContainer) _doubleRaceContainer->setVisible(false);
  }

  std::string element = idOf(*card, "elementalid");
  if (!element.empty()) _attrImage->setImageSource("elemental_s" + element + ".png");
  if (auto rarity = facerules::nameId(*card, "rarity", kFace))
    _rarityImage->setImageSource("smallCardBorder_" + std::to_string(facerules::borderRarity(*rarity)) + ".png");

  setFightValueText(std::to_string(card->leadership()));
  setPowerValueText(std::to_string(card->power()));
  setCardStarLevel(card->get("level").toInt(), card->get("cardmaxlevel").toInt());
  refreshExperience(*card);
}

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

void SmallCardView::_initDoubleGroupImage() {
  _doubleRaceContainer = std::make_shared<fl::Sprite>();
  _raceImage1 = std::make_shared<VFlashImageLoader>();
  _raceImage2 = std::make_shared<VFlashImageLoader>();
  auto left = maskRect(0, 0, 43, 78);
  auto right = maskRect(43, 0, 51, 78);
  _doubleRaceContainer->addChild(_raceImage1);
  _doubleRaceContainer->addChild(left);
  _raceImage1->setMask(left);
  _doubleRaceContainer->addChild(_raceImage2);
  _doubleRaceContainer->addChild(right);
  _raceImage2->setMask(right);
  if (auto pos = _cardContentMC->getChild<fl::DisplayObjectContainer>("smallCardRacePos"))
    pos->addChild(_doubleRaceContainer);
}

void SmallCardView::setCardStarLevel(int levelValue, int maxValue) {
  for (const auto& star : _imageStarArr)
    if (star->parent()) star->parent()->removeChild(star);
  _imageStarArr.clear();
  if (!_cardContentMC) return;
  for (const auto& step : facerules::starRow(levelValue, maxValue, 58.95, 22.1, 20.1, kMaxStars)) {
    auto star = newSymbol(step.lit ? "smallcard.star" : "smallcard.blankstar");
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
  _imageStarArr.clear();
  VFlashLayer::dispose();
}
