/*
 * Lays out the forms of one card type in six art slots, marks the current one and shows the skill
 * and source texts. _init does nearly all the work once: it loads the card and its type's ids,
 * fills the level slots, then the awakened slot, then places the markers. Position i in
 * _cardMCArray, _cardIdArray and the handler table refers to the same slot, and openForm relies on
 * that when it hands the ids to CardShowFullView. A locked view shows the same layout with
 * replaced thumbnails and no slot clicks.
 */
#include "detail/CardShowSkillView.h"

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "cards/SmallCardView.h"
#include "data/Card.h"
#include "data/CardDataManager.h"
#include "detail/CardShowFullView.h"
#include "fl/Bitmap.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"

namespace {
constexpr unsigned kSlots = 6;

std::string text(const std::string& key) { return CToolLanguage::o()->getLanguageString(key); }

std::shared_ptr<fl::BitmapData> stageData(bool transparent) {
  auto* config = CApplicationConfig::o();
  return std::make_shared<fl::BitmapData>(static_cast<int>(config->STAGE_WIDTH),
                                          static_cast<int>(config->STAGE_HEIGHT), transparent, 0);
}

// Answers a Card even when the id is unknown, so callers can use the result without a null test;
// the failure is just logged.
std::shared_ptr<Card> formCard(int32_t id) {
  auto card = std::make_shared<Card>();
  if (!card->initWithCardid(id)) CToolLog::o()->warn("CardShowSkillView: no card " + std::to_string(id));
  return card;
}

// A small face scaled 0.88, added to the slot.
std::shared_ptr<SmallCardView> addFace(const std::shared_ptr<fl::MovieClip>& slot) {
  auto face = std::make_shared<SmallCardView>();
  face->setScaleX(0.88);
  face->setScaleY(0.88);
  // SmallCardView builds its parts on reaching the stage, so it has to be attached before
  // refreshWithData is called on it; otherwise that call logs and draws nothing.
  slot->addChild(face);
  return face;
}
}  // namespace

CardShowSkillView::CardShowSkillView(uint32_t cardId, bool locked)
    : VFlashLayer("CardShowSkillView"), _cardId(cardId), _locked(locked) {}

void CardShowSkillView::onInitialize() {
  VFlashLayer::onInitialize();
  _init();
}

// Gives the click listener for a slot, counted from 0, with the last entry for the awakened form.
// _init uses it to add listeners and onDispose to name the same ones for removal. The index is not
// checked, so it must be below kSlots.
rt::EventListener CardShowSkillView::slotListener(unsigned index) {
  using Handler = void (CardShowSkillView::*)(rt::Event&);
  static constexpr Handler handlers[kSlots] = {
      &CardShowSkillView::onCardMCLv1Clicked, &CardShowSkillView::onCardMCLv2Clicked,
      &CardShowSkillView::onCardMCLv3Clicked, &CardShowSkillView::onCardMCLv4Clicked,
      &CardShowSkillView::onCardMCLv5Clicked, &CardShowSkillView::onCardMCAwakenClicked};
  std::weak_ptr<CardShowSkillView> me = std::static_pointer_cast<CardShowSkillView>(shared_from_this());
  return rt::EventListener::bindWeak(me, handlers[index]);
}

void CardShowSkillView::_init() {
  auto cls = CClass::getClassDirect("cardshow.skilltree", "cardshow.swf");
  _movieclip = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  addChild(std::make_shared<fl::Bitmap>(stageData(false)));
  _clickLayer = std::make_shared<fl::Sprite>();
  auto data = stageData(true);
  _clickLayer->graphics().beginBitmapFill(data, std::nullopt, false, false);
  _clickLayer->graphics().drawRect(0, 0, data->width(), data->height());
  std::weak_ptr<CardShowSkillView> me = std::static_pointer_cast<CardShowSkillView>(shared_from_this());
  _clickLayer->addEventListener("click", rt::EventListener::bindWeak(me, &CardShowSkillView::onScreenClicked));
  addChild(_clickLayer);
  if (!_movieclip) {
    CToolLog::o()->error("CardShowSkillView: no symbol cardshow.skilltree in cardshow.swf; only the backdrop shows");
    return;
  }
  // Added after the click layer, so the slots lie above it and get their clicks first.
  addChild(_movieclip);
  // The slots, their icons and the awakening marker show only when used.
  for (unsigned i = 1; i <= kSlots; ++i)
    for (const auto& name : {"level" + std::to_string(i), "icon" + std::to_string(i)})
      if (auto o = _movieclip->getChild<fl::DisplayObject>(name)) o->setVisible(false);
  if (auto o = _movieclip->getChild<fl::DisplayObject>("awakenLogo")) o->setVisible(false);
  auto card = formCard(static_cast<int32_t>(_cardId));
  _cardIdArray = CardDataManager::getAllCardIdWithType(card->get("cardtype").toString());
  _cardMCArray.clear();
  for (unsigned i = 0; i < kSlots; ++i) {
    auto slot = _movieclip->getChild<fl::MovieClip>("level" + std::to_string(i + 1));
    // A slot absent from the art is stored as null rather than skipped, which keeps later slots at
    // their own index.
    _cardMCArray.push_back(slot);
    if (slot && !_locked) slot->addEventListener("click", slotListener(i));
  }
  int maxLevel = card->get("cardmaxlevel").toInt();
  // A negative maximum would become a huge unsigned number, so anything below 1 counts as no
  // levels.
  unsigned top = maxLevel > 0 ? static_cast<unsigned>(maxLevel) : 0;
  if (top > kLevelSlots) {
    CToolLog::o()->warn("CardShowSkillView: card " + std::to_string(_cardId) + " has " + std::to_string(top) +
                        " levels; the art shows " + std::to_string(kLevelSlots));
    top = kLevelSlots;
  }
  // With a maximum level of 4, indexes 0 to 3 are filled here and index 4 is left for the awakened
  // form. Slots without an id stay hidden.
  for (unsigned i = 0; i < top; ++i) {
    const auto& slot = _cardMCArray[i];
    if (!slot || i >= _cardIdArray.size()) continue;
    slot->setVisible(true);
    auto face = addFace(slot);
    auto form = formCard(_cardIdArray[i]);
    // The thumbnail is replaced before the refresh, because the face reads it from the card at
    // that moment.
    if (_locked) form->set("thumbnail", rt::Value(LOCKED_THUMBNAIL));
    face->refreshWithData(form);
    if (auto icon = _movieclip->getChild<fl::DisplayObject>("icon" + std::to_string(i + 1))) icon->setVisible(true);
  }
  auto awakenLogo = _movieclip->getChild<fl::InteractiveObject>("awakenLogo");
  auto currentLogo = _movieclip->getChild<fl::InteractiveObject>("currentLogo");
  // The markers can lie over a slot, so they ignore the mouse and let the click reach what is
  // beneath.
  for (const auto& logo : {awakenLogo, currentLogo})
    if (logo) logo->setMouseEnabled(false);
  // Turning off mouseEnabled does not cover an object's children, so containers need this second
  // switch.
  if (auto* container = dynamic_cast<fl::DisplayObjectContainer*>(awakenLogo.get())) container->setMouseChildren(false);
  if (auto* container = dynamic_cast<fl::DisplayObjectContainer*>(currentLogo.get())) container->setMouseChildren(false);
  int32_t awakened = CardDataManager::getAwakendCardId(_cardId);
  int level = card->get("level").toInt();
  // Levels count from 1 and slots from 0: level 3 gives index 2. A level of 0 or less falls back
  // to the first slot.
  _currentIndex = level > 0 ? static_cast<unsigned>(level - 1) : 0;
  rt::Value info;
  if (awakened >= 1) {
    auto form = formCard(awakened);
    info = CardDataManager::getCardSkillText(form);
    // The awakened form takes the slot right after the last level. The array has kSlots entries,
    // so this index is valid as long as kLevelSlots stays below kSlots.
    const auto& slot = _cardMCArray[top];
    if (slot) {
      slot->setVisible(true);
      auto face = addFace(slot);
      if (awakenLogo) awakenLogo->setVisible(true);
      // When the card shown is itself the awakened form, that slot becomes the current one and the
      // logo moves 100 below the slot's origin, leaving that spot to the current marker. Otherwise
      // the logo sits at the slot's origin.
      if (static_cast<uint32_t>(awakened) == _cardId) {
        _currentIndex = top;
        if (awakenLogo) {
          awakenLogo->setX(slot->x());
          awakenLogo->setY(slot->y() + 100);
        }
      } else {
        form->set("thumbnail", rt::Value(LOCKED_THUMBNAIL));
        // The minus sign tells CardShowFullView that this form is not attained yet: 1205 becomes
        // -1205, which it draws as card 1205 with the awakening art.
        if (top < _cardIdArray.size()) _cardIdArray[top] = -_cardIdArray[top];
        if (awakenLogo) {
          awakenLogo->setX(slot->x());
          awakenLogo->setY(slot->y());
        }
      }
      if (_locked) form->set("thumbnail", rt::Value(LOCKED_THUMBNAIL));
      face->refreshWithData(form);
    }
  } else {
    info = CardDataManager::getCardSkillText(card);
  }
  // A level beyond the art is held to the last slot, so level 9 gives 8 and then 5. This keeps the
  // array accesses below in range.
  if (_currentIndex >= kSlots) _currentIndex = kSlots - 1;
  if (currentLogo && _cardMCArray[_currentIndex]) {
    currentLogo->setX(_cardMCArray[_currentIndex]->x());
    currentLogo->setY(_cardMCArray[_currentIndex]->y());
  }
  // Adding the board here takes it out of the symbol, as a display object has one parent. Clicks
  // on it now bubble to the click layer and close the view like clicks on the backdrop.
  if (auto board = _movieclip->getChild<fl::DisplayObject>("skillBoard")) _clickLayer->addChild(board);
  if (auto tf = _movieclip->getChild<fl::TextField>("skillShort"))
    CFontUtils::setEmbeddedFonts(tf, rt::Value(text("CARD_AWAKEN_SKILL") + info["short"].toString()));
  if (auto tf = _movieclip->getChild<fl::TextField>("skillDetail"))
    CFontUtils::setEmbeddedFonts(tf, rt::Value(info["detail"].toString()));
  rt::Value from = card->get("cardfrom");
  // A card without a source uses number 0, and so the text under "CARD_FROM_0".
  int source = from.isNullish() ? 0 : from.toInt();
  if (auto tf = _movieclip->getChild<fl::TextField>("cardfrom"))
    CFontUtils::setEmbeddedFonts(tf, rt::Value(text("CARD_FROM_TEXT") + text("CARD_FROM_" + std::to_string(source))));
}

void CardShowSkillView::openForm(unsigned index) {
  // A slot can exist without an id behind it, for instance when the type has fewer ids than the
  // art has slots. The log counts slots from 1, as the art names do.
  if (index >= _cardIdArray.size()) {
    CToolLog::o()->warn("CardShowSkillView: no form in slot " + std::to_string(index + 1));
    return;
  }
  _currentIndex = index;
  // The full view gets its own copy of the ids and its own index, so paging there doesn't move
  // _currentIndex here. It is a child of this view and lies on top of it.
  addChild(std::make_shared<CardShowFullView>(_currentIndex, _cardIdArray));
}

void CardShowSkillView::onScreenClicked(rt::Event&) {
  if (auto* sound = CSoundManager::getInstance()) sound->playClosePanelSound();
  removeFromParent(true);
}

// slotListener calls shared_from_this, so this must run while a shared_ptr still owns the view,
// not from a destructor. The listeners come off before the array is cleared, since the array is
// how the slots are found.
void CardShowSkillView::onDispose() {
  for (unsigned i = 0; i < _cardMCArray.size(); ++i)
    if (_cardMCArray[i]) _cardMCArray[i]->removeEventListener("click", slotListener(i));
  _cardMCArray.clear();
  VFlashLayer::onDispose();
}
