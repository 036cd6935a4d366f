/*
 * Builds the parts of a list row once from a library symbol and rewrites them from the current
 * record at each refreshData. The chosen state lives in the record's isSelected, not in the row:
 * taps and redraws both end in setChosen, which writes it back and shows the background for it. A
 * part the symbol lacks may be null, so the parts are tested before they are used. Visible changes
 * end with flatten, also when the portrait arrives later.
 */
#include "upgrade/CardItemRendererStarling.h"

#include <algorithm>

#include "artlib/Button.h"
#include "artlib/CToolStarlingImage.h"
#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "artlib/SwfImage.h"
#include "artlib/SwfMovieClip.h"
#include "artlib/SwfScale9Image.h"
#include "artlib/SwfSprite.h"
#include "assets/CFontUtils.h"
#include "assets/VUXImageLoader.h"
#include "data/Card.h"
#include "fl/Bitmap.h"
#include "fl/Sprite.h"
#include "gpu/Image.h"
#include "gpu/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLog.h"
#include "rewards/FaceRules.h"

namespace {

constexpr const char* kRow = "workshop list row";
constexpr const char* kLibrary = "card_upgrade_item";

void showPart(const std::shared_ptr<gpu::DisplayObject>& o, bool shown) {
  if (o) o->setVisible(shown);
}

void setRowText(const std::shared_ptr<gpu::TextField>& field, const std::string& text) {
  if (field) field->setText(text);
}

// A whole number of the record's field, without a log line (0 when it is none).
long long whole(const Card& card, const char* field) { return facerules::wholeNumber(card.get(field)).value_or(0); }

}  // namespace

CardItemRendererStarling::CardItemRendererStarling() = default;

CardItemRendererStarling::~CardItemRendererStarling() {
  // The listeners are bound to this row, while the buttons and the loader are shared objects that
  // may outlive it. They are therefore taken off here too, for a row released without dispose.
  if (_clickLayer) _clickLayer->removeEventListener(gpu::Event::TRIGGERED, _onSelectTap);
  if (_clickLayer2) _clickLayer2->removeEventListener(gpu::Event::TRIGGERED, _onAvatarTap);
  if (_avatarImg) _avatarImg->removeEventListener(VUXImageLoader::EVENT_IMAGE_COMPLETE, _onPicture);
}

void CardItemRendererStarling::initialize() {
  VUXListItem::initialize();
  _init();
}

void CardItemRendererStarling::_init() {
  // Both initialize and refreshData come here, and the first of them builds. A second build would
  // add the children again and double the star arrays.
  if (_built) return;
  _built = true;
  setItemHeight(kRowHeight);
  auto swf = StarlingSwfManager::o()->getSwf(kLibrary);
  if (swf && swf->hasSprite("spr_item")) _contentSprite = swf->createSprite("spr_item");
  if (!_contentSprite) {
    CToolLog::o()->warn(std::string(kRow) + ": no sprite spr_item in " + kLibrary + "; the row stays empty");
    // The lookups below use _contentSprite without a test, so an empty sprite takes the place of
    // the missing one.
    _contentSprite = std::make_shared<SwfSprite>();
  }
  addChild(_contentSprite);
  _background = _contentSprite->getScale9Image("bg");
  _selectedBg = _contentSprite->getScale9Image("selectedBg");
  _awakenIcon = _contentSprite->getImage("awakenIcon");
  _vipIcon = _contentSprite->getImage("vipLogo");
  _valueLabel = _contentSprite->getMovie("valueLabel");
  _starBarMaxMC = _contentSprite->getImage("starbarmax");
  _nameS = _contentSprite->getImage("nameS");
  _nameA = _contentSprite->getImage("nameA");
  _nameBCD = _contentSprite->getImage("nameBCD");

  _avatarImg = std::make_shared<VUXImageLoader>();
  _avatarImg->addEventListener(VUXImageLoader::EVENT_IMAGE_COMPLETE, _onPicture);
  if (auto avatar = _contentSprite->getSprite("avatar")) avatar->addChild(_avatarImg);

  _elementMC = _contentSprite->getSprite("element");
  _rarityPos = _contentSprite->getSprite("rarityPos");
  _cardNameField = _contentSprite->getTextField("cardName");
  _groupNameTF = _contentSprite->getTextField("groupName");
  _leadershipField = _contentSprite->getTextField("leadership");
  _powerField = _contentSprite->getTextField("power");
  for (const auto& tf : {_cardNameField, _groupNameTF, _leadershipField, _powerField})
    if (tf) CFontUtils::setStarlingEmbeddedFonts(tf);

  _starBarMC = _contentSprite->getImage("starbar");
  // Star k is kept at index k - 2, so stars 2 to 5 fill indexes 0 to 3. A missing image is pushed
  // as null as well, or the later stars would shift to the wrong index.
  for (unsigned k = 2; k <= MAX_LEVEL_STARS; ++k) {
    _greyStarArray.push_back(_contentSprite->getImage("greystar" + std::to_string(k)));
    _lightStarArray.push_back(_contentSprite->getImage("lightstar" + std::to_string(k)));
  }

  // The quad gives the button its touch area of 550 by 130, and alpha 0 keeps it unseen.
  auto skin = std::make_shared<gpu::Quad>(kSelectWidth, kRowHeight, 0xFFFFFF);
  skin->setAlpha(0);
  _clickLayer = std::make_shared<tqv::Button>(skin);
  _clickLayer->setX(kSelectX);
  _clickLayer->addEventListener(gpu::Event::TRIGGERED, _onSelectTap);
  addChild(_clickLayer);

  auto skin2 = std::make_shared<gpu::Quad>(kAvatarWidth, kRowHeight, 0xFFFFFF);
  skin2->setAlpha(0);
  _clickLayer2 = std::make_shared<tqv::Button>(skin2);
  _clickLayer2->addEventListener(gpu::Event::TRIGGERED, _onAvatarTap);
  addChild(_clickLayer2);
}

std::shared_ptr<Card> CardItemRendererStarling::record() const { return data().as<Card>(); }

void CardItemRendererStarling::refreshData() {
  auto d = record();
  if (!d || _disposed) return;
  // The list may hand over a record before initialize has run, and the parts must exist by then.
  _init();

  const rt::Value headpic = d->get("headpic");
  const std::string pic = headpic.isString() ? headpic.asString() : headpic.isNullish() ? "" : headpic.toString();
  if (_avatarImg && facerules::acceptedPicture(pic, kRow, "the portrait")) _avatarImg->setImageSource(pic);

  std::string races;
  if (auto g = facerules::nameId(*d, "groupid", kRow)) races = facerules::text("GROUP_NAME_" + std::to_string(*g));
  const rt::Value second = d->get("groupid2");
  const bool twoRaces = !second.isNullish() && second.truthy();
  if (twoRaces) {
    if (_groupNameTF) _groupNameTF->setWidth(300);
    if (auto g2 = facerules::nameId(*d, "groupid2", kRow))
      races += "、" + facerules::text("GROUP_NAME_" + std::to_string(*g2));
  }
  // Set even when no race was found, so that a recycled row does not keep the races of its former
  // record.
  setRowText(_groupNameTF, races);

  if (auto e = facerules::nameId(*d, "elementalid", kRow))
    replacePicture(_elementMC, _attrImageName, "img_elemental_sx" + std::to_string(*e));
  if (auto r = facerules::nameId(*d, "rarity", kRow))
    replacePicture(_rarityPos, _rarityImageName, "img_rarity_small_" + std::to_string(*r));

  if (auto t = facerules::nameId(*d, "cardtype", kRow))
    setRowText(_cardNameField, facerules::text("CARD_NAME_" + std::to_string(*t)));
  setRowText(_leadershipField, d->get("leadership").toString());
  setRowText(_powerField, d->get("power").toString());

  if (_starBarMC) {
    const double width = _starBarMC->texture() ? _starBarMC->texture()->width() : _starBarMC->width();
    // Back to the full width first: this undoes the cut made for the former record, and a card at
    // its maximum level keeps it. Below the maximum the share is exp over needexp, so 30 of 120
    // leaves a quarter of the bar.
    CToolStarlingImage::cutImageWidth(_starBarMC, 1, width);
    if (d->get("level").toNumber() < d->get("cardmaxlevel").toNumber())
      CToolStarlingImage::cutImageWidth(_starBarMC, d->get("exp").toNumber() / d->get("needexp").toNumber(), width);
  }

  refreshStars(whole(*d, "level"), whole(*d, "cardmaxlevel"));

  const rt::Value awaken = d->get("awaken");
  const bool awakened = facerules::parseIntToInt(awaken.isNullish() ? "" : awaken.toString()) != 0;
  showPart(_awakenIcon, awakened);
  if (_valueLabel) _valueLabel->gotoAndStop(awakened ? 1 : 0);
  showPart(_background, !awakened);
  // An awakened card shows the starbarmax image in place of the experience bar, so the cut made
  // above is not seen on it.
  showPart(_starBarMC, !awakened);
  showPart(_starBarMaxMC, awakened);

  const rt::Value vip = d->get("vipcard");
  // Only a boolean true shows the mark; a number or a string does not count.
  showPart(_vipIcon, vip.isBool() && vip.asBool());

  const rt::Value selected = d->get("isSelected");
  // The two names tell the state that is left, not the one entered: _onUncheckedClicked chooses
  // the row. A missing or non-boolean isSelected takes the other branch and is stored in the
  // record as false.
  if (selected.isBool() && selected.asBool()) _onUncheckedClicked();
  else _onCheckedClicked();

  // One of the three plates is shown for any value: 5 gives nameS, 4 gives nameA, and the rest,
  // with the 0 of an unreadable rarity, gives nameBCD.
  const long long rarity = whole(*d, "rarity");
  showPart(_nameS, rarity == 5);
  showPart(_nameA, rarity == 4);
  showPart(_nameBCD, rarity != 5 && rarity != 4);
  // setChosen has flattened already, but the name plates were changed after it.
  flatten();
}

// Shows lit stars up to the level, grey ones from there to the maximum, and none above. With level
// 2 and maximum 4, star 2 is lit, 3 and 4 are grey and 5 is hidden.
void CardItemRendererStarling::refreshStars(long long level, long long maxLevel) {
  // Only stars 2..MAX_LEVEL_STARS are the row's: levels are bounded to that range, which changes none of them.
  const long long top = MAX_LEVEL_STARS;
  const long long L = std::clamp<long long>(level, 0, top);
  const long long M = std::clamp<long long>(maxLevel, 0, top);
  auto star = [](const std::vector<std::shared_ptr<gpu::Image>>& stars, long long k) -> std::shared_ptr<gpu::Image> {
    const long long i = k - 2;
    // Star 1 has no image in the arrays: k = 1 gives index -1 and so null, which showPart passes
    // over.
    return i >= 0 && i < static_cast<long long>(stars.size()) ? stars[static_cast<size_t>(i)] : nullptr;
  };
  for (_loopCount = static_cast<unsigned>(M); _loopCount < MAX_LEVEL_STARS; ++_loopCount) {
    showPart(star(_greyStarArray, _loopCount + 1), false);
    showPart(star(_lightStarArray, _loopCount + 1), false);
  }
  // Runs after the hiding loop, so a level above the maximum still gets its lit stars: level 4
  // with maximum 3 hides star 4 first and lights it here.
  for (_loopCount = 1; _loopCount < L; ++_loopCount) {
    showPart(star(_lightStarArray, _loopCount + 1), true);
    showPart(star(_greyStarArray, _loopCount + 1), false);
  }
  // The first grey star takes the x of the lit star it replaces and the others follow 30 apart.
  // With level 2 and maximum 4, grey star 3 stands at the x of lit star 3, and grey star 4 stands
  // 30 to its right.
  double x0 = 0;
  if (maxLevel - level > 0)
    if (auto lit = star(_lightStarArray, L + 1)) x0 = lit->x();
  int j = 0;
  for (_loopCount = static_cast<unsigned>(L); _loopCount < M; ++_loopCount, ++j) {
    showPart(star(_lightStarArray, _loopCount + 1), false);
    if (auto grey = star(_greyStarArray, _loopCount + 1)) {
      grey->setVisible(true);
      grey->setX(x0 + j * GREY_STAR_DIST);
    }
  }
}

void CardItemRendererStarling::replacePicture(const std::shared_ptr<SwfSprite>& holder, std::string& remembered,
                                              const std::string& name) {
  if (!holder || name == remembered) return;
  // Remembered before the image is looked up, so a missing one is logged once and not at every
  // redraw with the same name.
  remembered = name;
  // Emptied before the lookup, so a missing image leaves the holder empty rather than showing the
  // picture of another record.
  holder->removeChildren(0, -1, false);
  auto swf = StarlingSwfManager::o()->getSwf(kLibrary);
  if (!swf || !swf->hasImage(name)) {
    CToolLog::o()->warn(std::string(kRow) + ": no image " + name + " in " + kLibrary + "; left empty");
    return;
  }
  holder->addChild(swf->createImage(name));
}

void CardItemRendererStarling::_onClickLayerClicked(gpu::Event&) {
  auto d = record();
  if (!d || _disposed || hasScrolled) return;
  const rt::Value selected = d->get("isSelected");
  if (selected.isBool() && selected.asBool()) _onCheckedClicked(true);
  else _onUncheckedClicked(true);
}

void CardItemRendererStarling::_onUncheckedClicked(bool fromTap) { setChosen(true, fromTap); }
void CardItemRendererStarling::_onCheckedClicked(bool fromTap) { setChosen(false, fromTap); }

void CardItemRendererStarling::setChosen(bool chosen, bool fromTap) {
  auto d = record();
  if (!d) return;
  // Written before onSelect is called, so the callback already finds the new state in the record.
  d->set("isSelected", chosen);
  showPart(_selectedBg, chosen);
  if (fromTap) {
    const rt::Value onSelect = d->get("onSelect");
    if (onSelect.isFunction()) onSelect.call({rt::Value(chosen), data()});
    CSoundManager::getInstance()->playClickSound();
  }
  flatten();
}

void CardItemRendererStarling::_onCardAvatarClicked(gpu::Event&) {
  auto d = record();
  if (!d || _disposed) return;
  CSoundManager::getInstance()->playClickSound();
  CEngine::enterModule("CModuleCardShow", rt::Value(d));
}

void CardItemRendererStarling::_onImageLoaded(gpu::Event&) {
  // The portrait can arrive after the row was last flattened, and a flattened row must be
  // flattened again to show it.
  if (!_disposed) flatten();
}

// Each call makes a new sprite, placed for the row's position at that moment; it does not follow
// later scrolling.
std::shared_ptr<fl::Sprite> CardItemRendererStarling::GetClickLayer() const {
  auto sprite = std::make_shared<fl::Sprite>();
  auto bits = std::make_shared<fl::BitmapData>(static_cast<int>(kSelectWidth), static_cast<int>(kRowHeight), true, 0);
  sprite->addChild(std::make_shared<fl::Bitmap>(bits));
  // Over the row's click layer where the GPU stage draws it (the list's scroll, its place and any scale
  // of the containers above it applied); a row on no stage yet stands at the list's usual place.
  auto* stage = _clickLayer ? _clickLayer->stage() : nullptr;
  if (stage) {
    const gpu::Rectangle r = _clickLayer->getBounds(stage);
    sprite->setX(r.x);
    sprite->setY(r.y);
    // The bitmap is made at the unscaled size, so the scale carries the difference: bounds 275
    // wide give 275 / 550 = 0.5.
    sprite->setScaleX(r.width / kSelectWidth);
    sprite->setScaleY(r.height / kRowHeight);
    return sprite;
  }
  const double x = _clickLayer ? _clickLayer->x() : kSelectX;
  const double y = _clickLayer ? _clickLayer->y() : 0;
  // With the button where _init put it, this gives x 140 + 272 = 412 and y 0 + 88 = 88.
  sprite->setX(x + kListX);
  sprite->setY(y + kListY);
  return sprite;
}

void CardItemRendererStarling::dispose() {
  // refreshData and the tap and picture handlers test this flag, so a late call leaves the row
  // alone.
  _disposed = true;
  if (_clickLayer2) _clickLayer2->removeEventListener(gpu::Event::TRIGGERED, _onAvatarTap);
  if (_clickLayer) _clickLayer->removeEventListener(gpu::Event::TRIGGERED, _onSelectTap);
  if (_avatarImg) _avatarImg->removeEventListener(VUXImageLoader::EVENT_IMAGE_COMPLETE, _onPicture);
  VUXListItem::dispose();
}
