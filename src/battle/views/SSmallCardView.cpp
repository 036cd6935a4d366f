/*
 * Shows a card as a small face built from symbols of one art library. The constructor builds the
 * display tree once through _initView; refreshWithData can then run many times on the same view,
 * replacing an icon or the star row when the stored name or level differs and ending with a
 * flatten. The card art loads on its own time, and its completion event flattens the face again.
 * Parts whose symbol was not found stay null, so later steps test a part before using it.
 */
#include "views/SSmallCardView.h"

#include <cmath>

#include "artlib/Button.h"
#include "artlib/CToolStarlingImage.h"
#include "artlib/SwfImage.h"
#include "artlib/SwfSprite.h"
#include "assets/CFontUtils.h"
#include "assets/VUXImageLoader.h"
#include "data/Card.h"
#include "gpu/Image.h"
#include "gpu/TextField.h"
#include "gpu/Texture.h"
#include "kernel/CToolLog.h"
#include "model/BattleConsts.h"
#include "rewards/FaceRules.h"
#include "guide/CardPlaceHolder.h"
#include "views/TableArt.h"

namespace {

// Prefers the texture's width to the image's own; an image without a texture gives its own width,
// and a null image gives 0.
double textureWidth(const std::shared_ptr<gpu::Image>& image) {
  return image && image->texture() ? image->texture()->width() : (image ? image->width() : 0);
}

void showBar(const std::shared_ptr<gpu::Image>& bar, bool shown) {
  if (bar) bar->setVisible(shown);
}

// When the id is refused, ok turns false and the text is empty. Callers must test ok before using
// the text: an empty one would make the std::stoll for the rarity throw.
std::string idText(const Card& card, const char* what, bool& ok) {
  auto n = facerules::nameId(card, what, "small card face");
  ok = n.has_value();
  return ok ? std::to_string(*n) : "";
}

}  // namespace

// NaN equals nothing, so the first setCardStarLevel gets past its unchanged test and builds the
// row even for level 0 of 0.
SSmallCardView::SSmallCardView() : _levelvalue(NAN), _maxLevelValue(NAN) {
  _initView();
  // The guide flag: read once, from the parameters of the battle now held.
  rt::Value params = BattleParams::params();
  _isInGuideLevel = params.isObject() && params["battleType"].isNumber() &&
                    params["battleType"].asNumber() == CBattleConsts::GuideLevel;
}

SSmallCardView::~SSmallCardView() {
  // _onArt is bound to a plain this, and the shared loader may outlive the view, so the listener
  // has to come off here.
  if (cardImage_) cardImage_->removeEventListener(VUXImageLoader::EVENT_IMAGE_COMPLETE, _onArt);
}

void SSmallCardView::_initView() {
  _contentSprite = tableart::sprite(LIBRARY, "spr_smallcard");
  if (!_contentSprite) return;
  addChild(_contentSprite);
  cardImage_ = std::make_shared<VUXImageLoader>();
  if (auto pos = _contentSprite->getSprite("cardImagePos")) pos->addChild(cardImage_);
  cardImage_->addEventListener(VUXImageLoader::EVENT_IMAGE_COMPLETE, _onArt);
  attrImage_ = _contentSprite->getSprite("smallCardAttrPos");
  raceImage_ = _contentSprite->getSprite("smallCardRacePos");
  rarityImage_ = _contentSprite->getSprite("smallCardBorderPos");
  starContainer_ = _contentSprite->getSprite("starContainer");
  leadershipText_ = _contentSprite->getTextField("leadershipLabel");
  powerText_ = _contentSprite->getTextField("powerLabel");
  if (leadershipText_) CFontUtils::setStarlingEmbeddedFonts(leadershipText_);
  if (powerText_) CFontUtils::setStarlingEmbeddedFonts(powerText_);
  _fullExpBar = _contentSprite->getImage("fullExpBar");
  _normalExpBar = _contentSprite->getImage("normalExpBar");
  // The transparent quad gives the button its click area. It is measured after the content was
  // added, so width() and height() cover the face; a face 100 wide gets a layer 105 wide. Added
  // last, it lies above the content.
  auto skin = std::make_shared<gpu::Quad>(width() * 1.05, height() * 1.05, 0xFFFFFF);
  skin->setAlpha(0);
  clickLayer_ = std::make_shared<tqv::Button>(skin);
  addChild(clickLayer_);
}

void SSmallCardView::refreshWithData(const std::shared_ptr<Card>& card) {
  if (!card) return;
  cardinfo(card);
  if (cardImage_) {
    std::string thumb = card->get("thumbnail").isString() ? card->get("thumbnail").asString() : "";
    // After a refused name the placeholder is added only while the loader has neither a path nor
    // children, so repeated refreshes do not stack placeholders.
    if (tableart::acceptedPicture(thumb, "card art"))
      cardImage_->setImageSource(thumb, CardPlaceHolder::getSmallStarlingHolder());
    else if (cardImage_->path().empty() && cardImage_->numChildren() == 0)
      if (auto holder = CardPlaceHolder::getSmallStarlingHolder()) cardImage_->addChild(holder);
  }

  // Race icon.
  bool ok1 = true, ok2 = true;
  rt::Value group2 = card->get("groupid2");
  std::string id1 = idText(*card, "groupid", ok1);
  // A missing or zero groupid2 means a one-race card and leaves ok2 true. A truthy one that is no
  // whole number turns ok2 false, and the race icon is left as it was.
  std::string id2 = group2.truthy() ? idText(*card, "groupid2", ok2) : "";
  if (raceImage_ && ok1 && ok2) {
    std::string name1 = _isInGuideLevel ? "img_group_sguide" : "img_group_s" + id1;
    std::string name2 = id2.empty() ? "" : "img_group_s" + id2;
    // Taken from the card even in the guide level, where the symbol name is fixed; the loose
    // picture used as a fallback is named by this id.
    _raceId = tableart::wholeNumber(card->get("groupid")).value_or(0);
    if (!name2.empty()) {
      if (name1 != _raceImageName || name2 != _raceImageName2) {
        // Names and ids must be stored before _refreshDoubleRace, which takes no arguments and
        // reads them from the members.
        _raceImageName = name1;
        _raceImageName2 = name2;
        _raceId2 = *tableart::wholeNumber(group2);
        raceImage_->removeChildren();
        _refreshDoubleRace();
      }
    } else if (name1 != _raceImageName || !_raceImageName2.empty()) {
      // Also reached when the first name is unchanged but a second is still stored, as when a card
      // of races 1 and 2 is followed by one of race 1 alone.
      _raceImageName = name1;
      _raceImageName2.clear();
      raceImage_->removeChildren();
      if (tableart::hasImage(LIBRARY, name1))
        raceImage_->addChild(tableart::image(LIBRARY, name1));
      else
        raceImage_->addChild(looseRace(_raceId, -1, -1));
    }
  }

  // Element icon.
  bool okE = true;
  std::string idE = idText(*card, "elementalid", okE);
  if (attrImage_ && okE) {
    std::string name = _isInGuideLevel ? "img_elemental_sguide" : "img_elemental_s" + idE;
    if (name != _attrImageName) {
      // Stored even if the symbol turns out to be missing, so that the miss is logged once and not
      // again at each refresh of the same name.
      _attrImageName = name;
      attrImage_->removeChildren();
      if (auto img = tableart::image(LIBRARY, name)) attrImage_->addChild(img);
    }
  }

  // Border.
  bool okR = true;
  std::string idR = idText(*card, "rarity", okR);
  if (rarityImage_ && okR) {
    std::string name = "img_smallCardBorder_" + std::to_string(facerules::borderRarity(std::stoll(idR)));
    if (name != _rarityImageName) {
      _rarityImageName = name;
      rarityImage_->removeChildren();
      if (auto img = tableart::image(LIBRARY, name)) rarityImage_->addChild(img);
    }
  }

  if (leadershipText_) leadershipText_->setText(std::to_string(card->leadership()));
  if (powerText_) powerText_->setText(std::to_string(card->power()));
  setCardStarLevel(card->get("level").toInt(), card->get("cardmaxlevel").toInt());

  // Experience bars, first matching rule. A card without `awaken` or `exp` counts 0; a `needexp` that
  // is no number counts as missing, as does an `exp` that is none.
  rt::Value needexp = card->get("needexp");
  // A missing needexp becomes NaN here. Together with -1 and 0 it takes the branch with the whole
  // normal bar, so a numeric 0 never reaches the division below.
  double need = needexp.toNumber();
  double exp = tableart::numberOrZero(card->get("exp"));
  if (std::isnan(exp)) exp = 0;
  if (facerules::fullExperience(*card, false)) {
    showBar(_fullExpBar, true);
    showBar(_normalExpBar, false);
  } else if (need == -1 || !needexp.truthy() || std::isnan(need)) {
    showBar(_fullExpBar, false);
    showBar(_normalExpBar, true);
    // Ratio 1 brings back the full width in case an earlier card left the bar cut.
    if (_normalExpBar) CToolStarlingImage::cutImageWidth(_normalExpBar, 1, textureWidth(_normalExpBar));
  } else if (exp == 0) {
    showBar(_fullExpBar, false);
    showBar(_normalExpBar, false);
  } else {
    showBar(_fullExpBar, false);
    showBar(_normalExpBar, true);
    // With exp 30 and needexp 120 the ratio is 0.25, and a quarter of the bar's width stays.
    if (_normalExpBar) CToolStarlingImage::cutImageWidth(_normalExpBar, exp / need, textureWidth(_normalExpBar));
  }
  flatten();
}

std::shared_ptr<VUXImageLoader> SSmallCardView::looseRace(long long groupId, double from, double to) {
  return facerules::cutPicture("group_s" + std::to_string(groupId) + ".png", from, to, kLooseRaceWidth);
}

// Joins the left part of the first race picture to the right part of the second. Each side falls
// back to its loose picture on its own, so the two kinds can be mixed. hasImage is asked first
// because image would log a missing symbol. The caller must have emptied raceImage_.
void SSmallCardView::_refreshDoubleRace() {
  if (!raceImage_) return;
  std::shared_ptr<gpu::DisplayObject> first, second;
  if (auto img = tableart::hasImage(LIBRARY, _raceImageName) ? tableart::image(LIBRARY, _raceImageName) : nullptr) {
    CToolStarlingImage::cutImageWidth(img, 0.5, img->width());
    first = img;
  } else {
    first = looseRace(_raceId, 0, kLooseRaceCut);
  }
  if (auto img = tableart::hasImage(LIBRARY, _raceImageName2) ? tableart::image(LIBRARY, _raceImageName2) : nullptr) {
    CToolStarlingImage::cutImageWidth2(img, 0.5, 1, img->width());
    second = img;
  } else {
    second = looseRace(_raceId2, kLooseRaceCut, 1);
  }
  // The right part begins where the loose left part ends: 94 * 0.4574468 is 43.
  second->setX(43);
  raceImage_->addChild(first);
  raceImage_->addChild(second);
}

// The art usually arrives after refreshWithData has flattened the face, so the face is flattened
// anew to take the picture in.
void SSmallCardView::_onImageLoaded() { flatten(); }

void SSmallCardView::setCardStarLevel(int level, int max) {
  // Capped before the comparison, so maxima of 25 and 30 both count as 20 and do not rebuild the
  // row.
  if (max > kMaxStars) max = kMaxStars;
  if (level == _levelvalue && max == _maxLevelValue) return;
  _levelvalue = level;
  _maxLevelValue = max;
  if (starContainer_) starContainer_->removeChildren();
  _imageStarArr.clear();
  if (!starContainer_) return;
  for (const auto& step : facerules::starRow(level, max, 58.95, 22.1, 20.1, kMaxStars)) {
    auto star = tableart::image(LIBRARY, step.lit ? "img_cardstar" : "img_cardblankstar");
    if (!star) continue;
    star->setX(step.x);
    star->setY(1);
    starContainer_->addChild(star);
    _imageStarArr.push_back(star);
  }
}

void SSmallCardView::dispose() {
  gpu::Sprite::dispose();
  _imageStarArr.clear();
}
