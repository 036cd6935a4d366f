/*
 * Builds the cell's display objects once in _init and redraws them from the current record in
 * refreshData. _init finds the art's parts, stacks picture, tap zone and lock, and binds their
 * taps through _listen, which remembers the bindings for destroy. refreshData resolves the card
 * through Card and leaves rarity look, lock and VIP mark to _setRarityAndNameMC. The selection
 * mark lives in the record, not in the cell, so a reused cell shows what its present record says.
 * Art parts that were not found stay null and are passed over by showIf and _listen.
 */
#include "workshop/CardFragmentRenderer.h"

#include <string>
#include <utility>

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "assets/VFlashImageLoader.h"
#include "common/MessageBox.h"
#include "data/ButtonService.h"
#include "data/Card.h"
#include "fl/Bitmap.h"
#include "fl/MovieClip.h"
#include "fl/Sprite.h"
#include "fl/SymbolLibrary.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"

namespace {

std::string cellText(const std::string& key) { return CToolLanguage::o()->getLanguageString(key); }

void showIf(const std::shared_ptr<fl::MovieClip>& clip, bool visible) {
  if (clip) clip->setVisible(visible);
}

}  // namespace

void CardFragmentRenderer::onInitialize() {
  CListItemRender::onInitialize();
  _init();
}

// A null target is skipped, so callers may pass optional art parts unchecked. The listener is kept
// beside its target because destroy has to remove the very one that was added.
void CardFragmentRenderer::_listen(const std::shared_ptr<fl::DisplayObject>& target, rt::EventListener listener) {
  if (!target) return;
  target->addEventListener(fl::MouseEvent::CLICK, listener);
  _listeners.emplace_back(target, std::move(listener));
}

void CardFragmentRenderer::_init() {
  auto cls = CClass::getClassDirect(SYMBOL, LIBRARY);
  _itemMC = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!_itemMC) {
    CToolLog::o()->error(std::string("CardFragmentRenderer: ") + SYMBOL + " of " + LIBRARY +
                         " is missing; an empty cell stands in");
    _itemMC = std::make_shared<fl::MovieClip>();
  }
  addChild(_itemMC);
  auto clip = [this](const char* name) { return _itemMC->getChild<fl::MovieClip>(name); };
  _background = clip("background");
  _selectedBg = clip("selectBg");
  _rarityA = clip("rarityA");
  _rarityS = clip("rarityS");
  _nameBgA = clip("nameBgA");
  _nameBgS = clip("nameBgS");
  _avatarPos = clip("avatarPos");
  _viplogo = clip("viplogo");
  _locked = clip("locked");
  _itemNameTF = _itemMC->getChild<fl::TextField>("itemName");
  _fragmentTF = _itemMC->getChild<fl::TextField>("fragment");
  // A missing text field is replaced by an unattached one, so refreshData can set texts without
  // null checks.
  for (auto* t : {&_itemNameTF, &_fragmentTF}) {
    if (!*t) *t = std::make_shared<fl::TextField>();
    CFontUtils::setEmbeddedFonts(*t);
  }

  // The cell owns _listeners and so these closures; a strong pointer in them would form a cycle
  // and keep the cell alive.
  std::weak_ptr<CardFragmentRenderer> weak = std::static_pointer_cast<CardFragmentRenderer>(shared_from_this());
  auto onClick = [weak](void (CardFragmentRenderer::*handler)()) {
    return rt::EventListener([weak, handler](rt::Event&) {
      if (auto self = weak.lock()) (self.get()->*handler)();
    });
  };
  // The tap zone: a transparent bitmap fill, which takes presses wherever it is drawn.
  _clickLayer = std::make_shared<fl::Sprite>();
  _clickLayer->graphics().beginBitmapFill(std::make_shared<fl::BitmapData>(static_cast<int>(kTapWidth),
                                                                            static_cast<int>(kTapHeight), true, 0));
  // The zone runs from x = 130 to 130 + 243 = 373, which leaves the part left of it to the
  // picture's own listener.
  _clickLayer->graphics().drawRect(kTapX, 0, kTapWidth, kTapHeight);
  _clickLayer->graphics().endFill();
  _listen(_clickLayer, onClick(&CardFragmentRenderer::_onItemSelect));
  addChild(_clickLayer);

  _imageLoader = std::make_shared<VFlashImageLoader>();
  if (_avatarPos)
    _avatarPos->addChild(_imageLoader);
  else
    _itemMC->addChild(_imageLoader);
  _listen(_imageLoader, onClick(&CardFragmentRenderer::_onCardImageClick));

  // The lock lies above the tap zone and takes the taps where it covers it.
  if (_locked) {
    // addChild takes the lock out of _itemMC and puts it on top of the cell. Left inside _itemMC
    // it would lie under _clickLayer and get no taps there.
    addChild(_locked);
    _listen(_locked, onClick(&CardFragmentRenderer::_onCardLockImageClick));
  }
}

void CardFragmentRenderer::refreshData() {
  if (!_itemMC) return;
  const rt::Value& record = data();
  if (!record.isObject()) return;
  _fragmentTF->setText(record.get("fragment").toString());
  const int32_t cardid = record.get("cardid").toInt();
  // -1 is the random S entry and -2 the random A entry. They stand for no particular card, so
  // their name and look are set without a table lookup.
  if (cardid == -1 || cardid == -2) {
    _setRarityAndNameMC(cardid == -1);
    _itemNameTF->setText(cellText(cardid == -1 ? "CARD_FRAGMENT_RS" : "CARD_FRAGMENT_RA"));
    _imageLoader->setImageSource(HEAD_PLACEHOLDER);
  } else {
    auto cardPtr = std::make_shared<Card>();
    Card& card = *cardPtr;
    // A reused cell keeps nothing of its previous card: a card without a head picture, or one the
    // tables lack, shows the placeholder head.
    std::string head = HEAD_PLACEHOLDER;
    if (!card.initWithCardid(cardid)) {
      CToolLog::o()->warn("CardFragmentRenderer: card " + std::to_string(cardid) + " is not in the tables");
      _itemNameTF->setText("");
    } else {
      _itemNameTF->setText(cellText("CARD_NAME_" + card.get("cardtype").toString()));
      const rt::Value headpic = card.get("headpic");
      if (headpic.isString() && !headpic.asString().empty()) head = headpic.asString();
    }
    _imageLoader->setImageSource(head);
    const double rarity = card.get("rarity").toNumber();
    if (rarity == 4 || rarity == 5) {
      _setRarityAndNameMC(rarity == 5);
    } else {
      // Only rarities 4 and 5 are composed: another shows neither look and no lock.
      showIf(_locked, false);
      showIf(_viplogo, record.get("vip") == rt::Value(true));
    }
  }
  _showSelection(record.get("isSelected").truthy());
}

void CardFragmentRenderer::_setRarityAndNameMC(bool isRarityS) {
  showIf(_rarityS, isRarityS);
  showIf(_nameBgS, isRarityS);
  showIf(_rarityA, !isRarityS);
  showIf(_nameBgA, !isRarityS);
  // The order matters: an S entry is first locked while cardFragmentS() is false, then the VIP
  // test below takes the lock off again.
  showIf(_locked, isRarityS && !ButtonService::inst()->cardFragmentS());
  const bool vip = data().has("vip") && data().get("vip") == rt::Value(true);
  if (vip) showIf(_locked, false);
  showIf(_viplogo, vip);
}

void CardFragmentRenderer::_showSelection(bool selected) {
  showIf(_selectedBg, selected);
  showIf(_background, !selected);
}

void CardFragmentRenderer::_onItemSelect() {
  // Held as a local value because onSelect may reload the grid; the flip below must still land on
  // the entry that was tapped.
  rt::Value record = data();
  if (!record.isObject()) return;
  const rt::Value onSelect = record.get("onSelect");
  if (onSelect.isFunction()) onSelect.call({record});
  // Flipped after the call, on the record itself. When CardFragmentView gets the entry already
  // chosen, it only drops its own selection, and this line turns the mark from true to false.
  record.set("isSelected", !record.get("isSelected").truthy());
  _showSelection(record.get("isSelected").truthy());
}

void CardFragmentRenderer::_onCardImageClick() {
  const rt::Value& record = data();
  // Random entries (-1, -2) and a missing record (0) fail the test below, so they open no detail.
  const int32_t cardid = record.isObject() ? record.get("cardid").toInt() : 0;
  if (cardid <= 0) return;
  auto card = std::make_shared<Card>();
  if (!card->initWithCardid(cardid)) {
    CToolLog::o()->warn("CardFragmentRenderer: card " + std::to_string(cardid) + " has no detail");
    return;
  }
  CEngine::enterModule("CModuleCardShow", rt::Value(card));
}

void CardFragmentRenderer::_onCardLockImageClick() { MessageBox::popWithData(cellText("CARD_FRAGMENT_LOCKED")); }

void CardFragmentRenderer::destroy() {
  for (auto& [target, listener] : _listeners) target->removeEventListener(fl::MouseEvent::CLICK, listener);
  // With the list emptied, a second call does nothing; onDispose may follow an earlier destroy.
  _listeners.clear();
}

void CardFragmentRenderer::onDispose() {
  destroy();
  CListItemRender::onDispose();
}
