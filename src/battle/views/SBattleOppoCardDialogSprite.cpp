/*
 * Shows one opponent card over a dark shade until the player confirms or a timeout passes.
 * popWithData creates the dialog and open places it on the end-gate layer, fills it and starts the
 * timer. Button, timer and the fallback for a missing layer all meet in close, which restores the
 * table's layers and runs the confirm callback at most once. OppoCardDialogSeam keeps a weak link
 * to the dialog so that soldier counts can be added while it lives.
 */
#include "views/SBattleOppoCardDialogSprite.h"

#include "artlib/SwfButton.h"
#include "artlib/SwfSprite.h"
#include "assets/CFontUtils.h"
#include "data/Card.h"
#include "gpu/Image.h"
#include "gpu/TextField.h"
#include "kernel/CEventBus.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "rt/Loop.h"
#include "ui/VUXNode.h"
#include "views/SSmallCardView.h"
#include "views/TableArt.h"

namespace {

// Red marks a value below its base, blue one above it, white an unchanged one.
uint32_t colourAgainst(int shown, int base) {
  if (shown < base) return 0xFF0000;
  if (shown > base) return 0x0099FF;
  return 0xFFFFFF;
}

void showValue(const std::shared_ptr<gpu::TextField>& text, const Card& card, const char* actualKey, int base) {
  if (!text) return;
  // The actual value counts only if the card carries that dynamic key; otherwise the base stands
  // in and shows white. Base 5 with an actual 3 gives a red 3.
  int shown = card.dynamicValues().has(actualKey) ? card.get(actualKey).toInt() : base;
  text->setText(std::to_string(shown));
  text->setColor(colourAgainst(shown, base));
}

}  // namespace

SBattleOppoCardDialogSprite::SBattleOppoCardDialogSprite() : VUXSprite("") {}

SBattleOppoCardDialogSprite::~SBattleOppoCardDialogSprite() {
  if (_closeTimeout) rt::clearTimeout(_closeTimeout);
  // The listener is bound to this object, so it is taken off the button before the object goes.
  if (_content)
    if (auto button = _content->getButton("confirmButton"))
      button->removeEventListener(gpu::Event::TRIGGERED, _onConfirmButton);
}

std::shared_ptr<SBattleOppoCardDialogSprite> SBattleOppoCardDialogSprite::popWithData(
    const std::shared_ptr<Card>& cardInfo, std::function<void()> onConfirm) {
  auto dialog = std::make_shared<SBattleOppoCardDialogSprite>();
  dialog->open(cardInfo, std::move(onConfirm));
  return dialog;
}

void SBattleOppoCardDialogSprite::initialize() {
  VUXSprite::initialize();
  _initView();
}

void SBattleOppoCardDialogSprite::_initView() {
  // Added first so that it lies beneath the dialog's content.
  auto shade = std::make_shared<gpu::Quad>(960, 640, 0x000000);
  shade->setAlpha(0.65);
  addChild(shade);
  content(tableart::sprite(LIBRARY, "spr_selectCardDialog"));
  // Made even when the dialog art is absent, so refreshWithData still has a card face to fill.
  _smallCardView = std::make_shared<SSmallCardView>();
  if (!_content) return;
  addChild(_content);
  if (auto button = _content->getButton("confirmButton"))
    button->addEventListener(gpu::Event::TRIGGERED, _onConfirmButton);
  if (auto pos = _content->getSprite("smallCardPos")) pos->addChild(_smallCardView);
}

void SBattleOppoCardDialogSprite::open(const std::shared_ptr<Card>& cardInfo, std::function<void()> onConfirm) {
  // These two events are undone by the pair in close. They go out before the layer is looked up,
  // and the fallback below also passes through close, so the pairs stay balanced.
  CEventBus::sharedBus()->dispatchEventWith("KBattleHideFlashLayer");
  CEventBus::sharedBus()->dispatchEventWith("KBattlePopOppoCardLayer");
  _onConfirm = std::move(onConfirm);
  auto self = std::static_pointer_cast<SBattleOppoCardDialogSprite>(shared_from_this());
  auto layer = BattleSeams::o().endGateLayer ? BattleSeams::o().endGateLayer() : nullptr;
  if (!layer) {
    CToolLog::o()->warn("opponent card pop-up: no GPU scene to show it on; it closes on the next turn");
    // No layer holds the dialog here, so the timer keeps it alive with a strong pointer until
    // close has run the callback.
    rt::setTimeout([self] { self->close(); }, 0);
    return;
  }
  layer->addChild(self);
  // Fills only what _initView has built, so it has to follow addChild.
  refreshWithData(cardInfo);
  // Weak, unlike the fallback above: on this route the layer owns the dialog, and the timer must
  // not prolong its life.
  std::weak_ptr<SBattleOppoCardDialogSprite> weak = self;
  _closeTimeout = rt::setTimeout(
      [weak] {
        if (auto me = weak.lock()) {
          me->_closeTimeout = 0;
          me->close();
        }
      },
      kCloseMs);
}

void SBattleOppoCardDialogSprite::refreshWithData(const std::shared_ptr<Card>& cardInfo) {
  if (!cardInfo) return;
  if (_content)
    if (auto name = _content->getTextField("cardNameText")) {
      // A cardtype that is no whole number leaves the name empty and logs a warning; the rest of
      // the card is still filled.
      auto type = tableart::wholeNumber(cardInfo->get("cardtype"));
      std::string text = type ? CToolLanguage::o()->getLanguageString("CARD_NAME_" + std::to_string(*type)) : "";
      if (!type) CToolLog::o()->warn("opponent card pop-up: cardtype is no whole number");
      CFontUtils::setStarlingEmbeddedFonts(name, rt::Value(text));
    }
  if (!_smallCardView) return;
  _smallCardView->refreshWithData(cardInfo);
  showValue(_smallCardView->leadershipText(), *cardInfo, "leadership_actual", cardInfo->leadership());
  showValue(_smallCardView->powerText(), *cardInfo, "power_actual", cardInfo->power());
  // Comes after the values and colours, since a flattened Starling sprite does not show later
  // changes until it is flattened again.
  _smallCardView->flatten();
}

// Abuse takes precedence over inspire, so at most one word follows the count: soldierNum 3 with
// only inspire set gives "士兵数3 圣光".
std::string SBattleOppoCardDialogSprite::soldierNumText(const rt::Value& choose) {
  std::string text = "士兵数" + std::to_string(choose["soldierNum"].toInt()) + " ";
  if (choose["abuse"].truthy())
    text += "狂化";
  else if (choose["inspire"].truthy())
    text += "圣光";
  return text;
}

void SBattleOppoCardDialogSprite::showSoldierNum(const rt::Value& choose) {
  _soldierText = std::make_shared<gpu::TextField>(200, 200, "", "Verdana", 30, 0xFF0000);
  CFontUtils::setStarlingEmbeddedFonts(_soldierText, rt::Value(soldierNumText(choose)));
  addChild(_soldierText);
}

void SBattleOppoCardDialogSprite::close() {
  // Button and timer can both arrive here; the first one wins.
  if (_closed) return;
  _closed = true;
  CEventBus::sharedBus()->dispatchEventWith("KBattleShowFlashLayer");
  CEventBus::sharedBus()->dispatchEventWith("KBattleCloseOppoCardLayer");
  if (_closeTimeout) rt::clearTimeout(_closeTimeout);
  _closeTimeout = 0;
  auto keep = shared_from_this();
  // Taken and run before the removal, because dispose clears _onConfirm. The callback therefore
  // finds the table's layers restored but the dialog still on its layer.
  if (auto confirm = std::move(_onConfirm)) {
    _onConfirm = nullptr;
    confirm();
  }
  removeFromParent(true);
}

void SBattleOppoCardDialogSprite::_onClickConfirmButton(gpu::Event&) {
  CSoundManager::getInstance()->playClickSound();
  close();
}

void SBattleOppoCardDialogSprite::dispose() {
  if (_closeTimeout) rt::clearTimeout(_closeTimeout);
  _closeTimeout = 0;
  // A dialog disposed before close drops its callback without running it.
  _onConfirm = nullptr;
  VUXSprite::dispose();
}

void OppoCardDialogSeam::popWithData(const rt::Value& card, std::function<void()> onConfirm) {
  _dialog = SBattleOppoCardDialogSprite::popWithData(card.as<Card>(), std::move(onConfirm));
}

void OppoCardDialogSeam::showSoldierNum(const rt::Value& choose) {
  SBattleOppoCardDialog::showSoldierNum(choose);
  // Once the dialog is gone only the base class hears of the count.
  if (auto d = _dialog.lock()) d->showSoldierNum(choose);
}

void installOppoCardDialogSeam() {
  BattleSeams::o().oppoCardDialog = [] { return std::make_shared<OppoCardDialogSeam>(); };
}
