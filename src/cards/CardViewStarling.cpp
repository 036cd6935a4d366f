/*
 * Looks up the named children of one library sprite at construction, then repaints them on each
 * refresh. refreshWithData shows either an unknown card or the given one, with facerules turning
 * card fields into ids, texts and star steps; refreshWithAwardData reuses the name, picture and
 * border for a reward and hides the card's own icons and values. Named children can be absent, so
 * the helpers show, empty and setText accept null. The race names and the card kept from the last
 * card refresh decide whether the race icon is rebuilt and feed the skill texts and the grey star
 * lookup.
 */
#include "cards/CardViewStarling.h"

#include "artlib/Button.h"
#include "artlib/CToolStarlingImage.h"
#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "artlib/SwfImage.h"
#include "artlib/SwfMovieClip.h"
#include "artlib/SwfSprite.h"
#include "assets/CFontUtils.h"
#include "assets/VUXImageLoader.h"
#include "data/Card.h"
#include "fl/Filters.h"
#include "gpu/Image.h"
#include "gpu/TextField.h"
#include "kernel/CToolLog.h"
#include "rewards/FaceRules.h"
#include "guide/CardPlaceHolder.h"

namespace {

constexpr const char* kFace = "GPU big card face";
constexpr double kFaceHeight = 600;  // the face's height when the library is missing

void warn(const std::string& what) { CToolLog::o()->warn(std::string(kFace) + ": " + what); }

// A new image of the library, named after its symbol.
std::shared_ptr<SwfImage> libraryImage(Swf& swf, const std::string& name) {
  auto img = swf.createImage(name);
  if (img) img->setName(name);
  return img;
}

void show(const std::shared_ptr<gpu::DisplayObject>& o, bool shown) {
  if (o) o->setVisible(shown);
}

void empty(const std::shared_ptr<gpu::DisplayObjectContainer>& c) {
  // The end index -1 reaches the last child, and true disposes the children as well as detaching
  // them.
  if (c) c->removeChildren(0, -1, true);
}

void setText(const std::shared_ptr<gpu::TextField>& field, const std::string& text) {
  if (field) CFontUtils::setStarlingEmbeddedFonts(field, rt::Value(text));
}

}  // namespace

// During construction the virtual call runs this class's _initView, so an override in a derived
// class is not reached from here.
CardViewStarling::CardViewStarling() : VUXSprite("CardViewStarling") { _initView(); }

void CardViewStarling::_initView() {
  auto swf = StarlingSwfManager::o()->getSwf(LIBRARY);
  if (swf && swf->hasSprite("spr_bigcard")) _contentSprite = swf->createSprite("spr_bigcard");
  double w = kFaceWidth, h = kFaceHeight;
  if (_contentSprite) {
    addChild(_contentSprite);
    // Created even when cardImagePos is absent. The refreshes use _cardImage without a null check
    // once _contentSprite is known to exist, so the two must be set together.
    _cardImage = std::make_shared<VUXImageLoader>();
    _cardImage->setScaleX(1.03);
    _cardImage->setScaleY(1.03);
    if (auto pos = _contentSprite->getSprite("cardImagePos")) pos->addChild(_cardImage);
    _starContainer = _contentSprite->getSprite("starImagePos");
    _cardNameTF = _contentSprite->getTextField("card_image_name");
    _fightValueTF = _contentSprite->getTextField("fight_value");
    _powerValueTF = _contentSprite->getTextField("power_value");
    for (const auto& tf : {_cardNameTF, _fightValueTF, _powerValueTF})
      if (tf) CFontUtils::setStarlingEmbeddedFonts(tf);
    _fightImage = _contentSprite->getImage("fightIcon");
    _powerImage = _contentSprite->getImage("powerIcon");
    _awardSprite = _contentSprite->getSprite("awardMC");
    if (_awardSprite) {
      _awrdValueTF = _awardSprite->getTextField("awardValue");
      if (_awrdValueTF) CFontUtils::setStarlingEmbeddedFonts(_awrdValueTF);
    }
    // Kept from this moment, before a card picture is set, because later content can change the
    // sprite's measured width. refreshWithAwardData centres the badge against this value.
    _faceWidth = _contentSprite->width();
    w = _contentSprite->width();
    h = _contentSprite->height();
  } else {
    warn(std::string("no sprite spr_bigcard of the art library ") + LIBRARY + "; the face stays empty");
  }
  // The invisible skin gives the button its size, 5% beyond the face. Without the library the
  // fallback 415 x 600 yields 435.75 x 630, so clickLayer exists in both cases. It is added last
  // to lie above the art.
  auto skin = std::make_shared<gpu::Quad>(w * 1.05, h * 1.05, 0xFFFFFF);
  skin->setAlpha(0);
  clickLayer = std::make_shared<tqv::Button>(skin);
  addChild(clickLayer);
}

std::shared_ptr<SwfSprite> CardViewStarling::position(const std::string& name) const {
  return _contentSprite ? _contentSprite->getSprite(name) : nullptr;
}

void CardViewStarling::placeImage(const std::shared_ptr<SwfSprite>& pos, const std::string& name) {
  if (!pos) return;
  // Clearing comes before the library lookup, so a missing image cannot leave the previous card's
  // icon in place.
  empty(pos);
  auto swf = StarlingSwfManager::o()->getSwf(LIBRARY);
  if (!swf || !swf->hasImage(name)) {
    warn(std::string("no image ") + name + " in " + LIBRARY + "; left empty");
    return;
  }
  pos->addChild(libraryImage(*swf, name));
}

// Covers only the parts that the unknown card and the reward both hide. Name, border, picture and
// stars are handled by each refresh path itself.
void CardViewStarling::showParts(bool shown) {
  show(_fightImage, shown);
  show(_powerImage, shown);
  show(_fightValueTF, shown);
  show(_powerValueTF, shown);
  for (const char* name : {"cardAttrPos", "rarityImagePos", "raceImagePos"}) show(position(name), shown);
}

void CardViewStarling::refreshWithData(const std::shared_ptr<Card>& card) {
  if (!_contentSprite) {
    warn("refreshWithData without the face's art; nothing shown");
    return;
  }
  // A face that last showed a reward still has its badge visible.
  show(_awardSprite, false);
  auto border = position("cardBorderPos");
  if (!card) {
    placeImage(border, "img_bigCardBorder_1");
    if (_cardNameTF) _cardNameTF->setColor(0);
    setText(_cardNameTF, "????");
    if (_cardImage) _cardImage->setImageSource("card_big_awaken.jpg", CardPlaceHolder::getBigStarlingHolder());
    // This hides the race icon without emptying its position, so the stored race names still
    // describe what the position holds and a later card of the same race can show it again. The
    // two value fields are turned back on below, but blank.
    showParts(false);
    show(_fightValueTF, true);
    show(_powerValueTF, true);
    if (_fightValueTF) _fightValueTF->setText("");
    if (_powerValueTF) _powerValueTF->setText("");
    empty(_starContainer);
    return;
  }
  showParts(true);
  _cardinfo = card;
  facerules::applyPortrait(*card);

  rt::Value pic = card->get("originpic");
  std::string art = pic.isString() ? pic.asString() : "";
  if (facerules::acceptedPicture(art, kFace, "the card art"))
    _cardImage->setImageSource(art, CardPlaceHolder::getBigStarlingHolder());
  else if (_cardImage->path().empty() && _cardImage->numChildren() == 0)
    if (auto holder = CardPlaceHolder::getBigStarlingHolder()) _cardImage->addChild(holder);

  auto rarity = facerules::nameId(*card, "rarity", kFace);
  auto rarityPos = position("rarityImagePos");
  if (rarity)
    placeImage(rarityPos, "img_rarity_" + std::to_string(*rarity));
  else
    empty(rarityPos);
  auto attrPos = position("cardAttrPos");
  if (auto element = facerules::nameId(*card, "elementalid", kFace))
    placeImage(attrPos, "img_elemental_" + std::to_string(*element));
  else
    empty(attrPos);
  // Without a usable rarity the border is chosen as if the rarity were 1, while the rarity icon
  // stays empty.
  placeImage(border, "img_bigCardBorder_" + std::to_string(facerules::borderRarity(rarity.value_or(1))));

  if (auto type = facerules::nameId(*card, "cardtype", kFace))
    setText(_cardNameTF, facerules::text("CARD_NAME_" + std::to_string(*type)));
  _setCardTextColor(card->get("rarity").toNumber());
  if (_fightValueTF) _fightValueTF->setText(std::to_string(card->leadership()));
  if (_powerValueTF) _powerValueTF->setText(std::to_string(card->power()));
  _setCardStarLevel(card->get("level").toInt(), card->get("cardmaxlevel").toInt());

  // Race: rebuilt only when the pair of names changes.
  auto race = facerules::nameId(*card, "groupid", kFace);
  bool two = card->get("groupid2").truthy();
  // The second race as a plain number (0 without one): an optional here trips GCC's optimiser into a
  // false "may be used uninitialized".
  long long race2 = 0;
  bool race2Known = false;
  if (two) {
    if (auto second = facerules::nameId(*card, "groupid2", kFace)) race2 = *second, race2Known = true;
  }
  auto racePos = position("raceImagePos");
  if (!racePos) return;
  // One unusable id drops the whole icon, even if the other is good. The stored names must be
  // cleared too: otherwise race 3, then a bad id, then race 3 again would match the old name below
  // and leave the position empty.
  if (!race || (two && !race2Known)) {
    _raceImageName.clear();
    _raceImageName2.clear();
    empty(racePos);
    return;
  }
  std::string u = "img_group_" + std::to_string(*race);
  std::string v = two ? "img_group_" + std::to_string(race2) : "";
  // Races 2 and 5 give "img_group_2" and "img_group_5"; another card with the same pair in the
  // same order keeps the icons already there, and a swapped pair rebuilds them.
  if (u == _raceImageName && v == _raceImageName2) return;
  _raceImageName = u;
  _raceImageName2 = v;
  // The numeric ids are stored beside the names because the file fallback builds its name from the
  // id, such as "group_2.png".
  _raceId = *race;
  _raceId2 = race2;
  empty(racePos);
  if (two) {
    // It reads the names and ids set above and only adds children, so both the assignments and the
    // emptying must come first.
    _refreshDoubleRace();
    return;
  }
  auto swf = StarlingSwfManager::o()->getSwf(LIBRARY);
  if (swf && swf->hasImage(u))
    racePos->addChild(libraryImage(*swf, u));
  else
    racePos->addChild(raceFile(_raceId, -1, -1));
}

std::shared_ptr<VUXImageLoader> CardViewStarling::raceFile(long long groupId, double from, double to) {
  return facerules::cutPicture("group_" + std::to_string(groupId) + ".png", from, to, kRaceFileWidth);
}

// Joins the left half of the first race's picture to the right half of the second's. Each half is
// looked up separately, so a library image can stand next to one loaded from a file.
void CardViewStarling::_refreshDoubleRace() {
  auto racePos = position("raceImagePos");
  if (!racePos) return;
  auto swf = StarlingSwfManager::o()->getSwf(LIBRARY);
  std::shared_ptr<gpu::DisplayObject> first, second;
  if (swf && swf->hasImage(_raceImageName)) {
    auto img = libraryImage(*swf, _raceImageName);
    CToolStarlingImage::cutImageWidth(img, 0.5, img->width());
    first = img;
  } else {
    first = raceFile(_raceId, 0, 0.5);
  }
  if (swf && swf->hasImage(_raceImageName2)) {
    auto img = libraryImage(*swf, _raceImageName2);
    CToolStarlingImage::cutImageWidth2(img, 0.5, 1, img->width());
    img->setX(43);
    second = img;
  } else {
    second = raceFile(_raceId2, 0.5, 1);
    // Half of the file width, 98 / 2 = 49, puts this half right after the first one. The library
    // image above has its own offset, 43.
    second->setX(49);
  }
  racePos->addChild(first);
  racePos->addChild(second);
}

void CardViewStarling::refreshWithAwardData(const std::string& awardData) {
  if (!_contentSprite) {
    warn("refreshWithAwardData without the face's art; nothing shown");
    return;
  }
  auto award = facerules::parseAward(awardData);
  std::shared_ptr<SwfMovieClip> clip;
  if (_awardSprite) {
    show(_awardSprite, true);
    clip = _awardSprite->getMovie("awardMC");
  }
  if (clip) {
    clip->gotoAndStop(award.gpuFrame);
    clip->setVisible(!award.hideBadge);
  }
  if (_awrdValueTF) {
    _awrdValueTF->setVisible(!award.hideBadge);
    _awrdValueTF->setAutoSize("bothDirections");
    setText(_awrdValueTF, "× " + std::to_string(award.count) + " ");
  }
  if (_awardSprite)
    _awardSprite->setX((_faceWidth - (clip ? clip->width() : 0) - (_awrdValueTF ? _awrdValueTF->width() : 0)) / 2);
  setText(_cardNameTF, award.caption);
  show(_cardNameTF, true);
  _cardImage->setImageSource(award.art, CardPlaceHolder::getBigStarlingHolder());
  showParts(false);
  placeImage(position("cardBorderPos"), "img_bigCardBorder_x");
  empty(_starContainer);
}

void CardViewStarling::_setCardStarLevel(int level, int maxLevel) {
  if (!_starContainer) return;
  // The row is rebuilt from nothing on each call, so stars of the previous card do not add up.
  empty(_starContainer);
  if (maxLevel > kMaxStars)
    warn(std::to_string(maxLevel) + " stars asked, at most " + std::to_string(kMaxStars) + " are shown");
  auto swf = StarlingSwfManager::o()->getSwf(LIBRARY);
  // The cap is applied by passing kMaxStars here; the check above only logs.
  for (const auto& step : facerules::starRow(level, maxLevel, 0, 31, 26, kMaxStars)) {
    const char* name = step.lit ? "img_lightStarBig" : "img_greyStarBig";
    if (!swf || !swf->hasImage(name)) {
      warn(std::string("no image ") + name + " in " + LIBRARY);
      continue;
    }
    auto star = libraryImage(*swf, name);
    star->setX(step.x);
    // Grey stars sit 4 lower than lit ones.
    star->setY(step.lit ? 0 : 4);
    _starContainer->addChild(star);
  }
  // The width is read once the stars are in. A row 155 wide lands at (415 - 155) / 2 = 130.
  _starContainer->setX((kFaceWidth - _starContainer->width()) / 2);
  _starContainer->setY(60);
}

void CardViewStarling::_setCardTextColor(double rarity) {
  if (!_cardNameTF) return;
  // The present filters are passed in and the returned list replaces them all.
  _cardNameTF->setNativeFilters(facerules::nameGlow(_cardNameTF->nativeFilters(), rarity));
}

std::string CardViewStarling::getSkillText() const {
  return _cardinfo ? facerules::skillText(*_cardinfo, false) : "";
}

std::string CardViewStarling::getGroupSkillText() const {
  return _cardinfo ? facerules::skillText(*_cardinfo, true) : "";
}

std::optional<fl::Point> CardViewStarling::GetFirstGreyStarPostion() const {
  if (!_cardinfo || !_starContainer) return std::nullopt;
  double level = _cardinfo->get("level").toNumber();
  double maxLevel = _cardinfo->get("maxlevel").toNumber();
  // The negated comparison also turns away NaN, which a plain level >= maxLevel would let through.
  if (!(level < maxLevel)) return std::nullopt;
  // Lit stars come first in the row, so the level is itself the index of the first grey one: at
  // level 3, children 0 to 2 are lit and child 3 is wanted. The range check covers a row cut short
  // by the cap.
  int index = _cardinfo->get("level").toInt();
  if (index < 0 || index >= _starContainer->numChildren()) return std::nullopt;
  auto star = _starContainer->getChildAt(index);
  // A star's x and y are in its parent's coordinates, so the container does the conversion, not
  // the star.
  return _starContainer->localToGlobal(fl::Point{star->x(), star->y()});
}
