/*
 * Draws one reusable list row from its record and reports clicks on it. _init finds the art's
 * parts once and wires the listeners; refreshData then runs for each record the cell is given and
 * must reset what an earlier record left behind. The record's fields choose the look: gotItem
 * makes a claim row, imgFrame an icon, cardId a card picture. drawValues is static because the
 * overview panel's rows share it.
 */
#include "shop/VipItemRenderer.h"

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "assets/VFlashImageLoader.h"
#include "data/Card.h"
#include "fl/Bitmap.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLog.h"

bool VipItemRenderer::letterColour(const rt::Value& frame, uint32_t& colour) {
  // A frame that is no string becomes the empty text and matches no letter. On false, colour is
  // left untouched.
  const std::string letter = frame.isString() ? frame.asString() : std::string();
  if (letter == "A") colour = 0xAD35FD;
  else if (letter == "S") colour = 0xFC3E20;
  else if (letter == "B") colour = 0x0066FF;
  else return false;
  return true;
}

void VipItemRenderer::drawValues(const Cells& cells, const std::shared_ptr<fl::TextField>& name, const rt::Value& row) {
  const rt::Value frame = row.get("frame");
  for (size_t n = 0; n < cells.size(); ++n) {
    const auto& cell = cells[n];
    if (!cell) continue;
    const rt::Value value = row.get("value" + std::to_string(n + 1));
    // A string frame means the values are themselves frame numbers: with frame "B" and value2 = 2,
    // the second cell goes to frame 2. With a numeric frame the values are texts: frame 5 and
    // "50%" go to frame 5 and fill its field.
    if (frame.isString()) {
      cell->gotoAndStop(value);
      continue;
    }
    // The move comes before the field lookup because the "value" field belongs to the text frames.
    // A value of 0 then sends the cell back to frame 1.
    cell->gotoAndStop(frame);
    if (rt::Value::looseEquals(value, 0)) {
      cell->gotoAndStop(1);
    } else if (auto field = cell->getChild<fl::TextField>("value")) {
      field->setText(value.toString());
      CFontUtils::setEmbeddedFonts(field);
    }
  }
  uint32_t colour = 0;
  if (name && letterColour(frame, colour)) name->setTextColor(colour);
}

void VipItemRenderer::onInitialize() {
  CListItemRender::onInitialize();
  _init();
}

void VipItemRenderer::_init() {
  auto cls = CClass::getClassDirect(SYMBOL, "vip.swf");
  _itemMC = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!_itemMC) {
    CToolLog::o()->error("VipItemRenderer: no symbol game.vip.item in vip.swf; the row stays empty");
    // With _itemMC null, refreshData returns at once, so the members left unset below are not
    // touched.
    return;
  }
  addChild(_itemMC);
  _itemNameTF = _itemMC->getChild<fl::TextField>("mName");
  if (_itemNameTF) CFontUtils::setEmbeddedFonts(_itemNameTF);
  _imgPos = _itemMC->getChild<fl::MovieClip>("imgPos");
  for (size_t n = 0; n < _values.size(); ++n) _values[n] = _itemMC->getChild<fl::MovieClip>("value" + std::to_string(n + 1));
  _buttonMC = _itemMC->getChild<fl::MovieClip>("buttonMC");
  std::weak_ptr<VipItemRenderer> me = std::static_pointer_cast<VipItemRenderer>(shared_from_this());
  if (auto button = _buttonMC ? _buttonMC->getChild<fl::DisplayObject>("button") : nullptr)
    button->addEventListener("click", rt::EventListener::bindWeak(me, &VipItemRenderer::_onReceiveBtnClick), false, 0,
                             true);
  _imageloader = std::make_shared<VFlashImageLoader>();
  // Without the slot the loader stays unattached; refreshData also stops at this check before it
  // would use the loader.
  if (!_imgPos) return;
  _imgPos->gotoAndStop(1);
  _imgPos->addChild(std::make_shared<fl::Bitmap>(std::make_shared<fl::BitmapData>(210, 70, true, 0x00000000)));
  _imgPos->addChild(_imageloader);
  _imageloader->setScaleX(0.53);
  _imageloader->setScaleY(0.53);
  _imgPos->addEventListener("click", rt::EventListener::bindWeak(me, &VipItemRenderer::_onCardImageClick), false, 0, true);
}

void VipItemRenderer::refreshData() {
  if (!_itemMC || !data().isObject()) return;
  const rt::Value& row = data();
  if (_itemNameTF) {
    _itemNameTF->setText(row.get("itemName").isNullish() ? std::string() : row.get("itemName").toString());
    _itemNameTF->setAutoSize("center");
  }
  if (_buttonMC) {
    auto got = _buttonMC->getChild<fl::DisplayObject>("got");
    auto button = _buttonMC->getChild<fl::DisplayObject>("button");
    // The presence of gotItem, not its value, marks a claim row. Absent hides both parts, false
    // shows the button, true shows the received mark.
    const bool claimRow = row.has("gotItem");
    const bool taken = row.get("gotItem").truthy();
    if (got) got->setVisible(claimRow && taken);
    if (button) button->setVisible(claimRow && !taken);
  }
  drawValues(_values, _itemNameTF, row);
  // Restores the normal position, since a reused cell may have been moved to 10 by a row without a
  // picture.
  if (_itemNameTF) _itemNameTF->setX(80);
  // Cleared before the early returns, so a reused cell cannot open the card of its former row.
  _cardInfo = nullptr;
  if (!_imgPos) return;
  if (row.has("imgFrame")) {
    _imgPos->gotoAndStop(row.get("imgFrame"));
    return;
  }
  _imgPos->gotoAndStop(1);
  if (row.has("cardId")) {
    auto card = std::make_shared<Card>();
    const int32_t id = rt::toInt32(row.get("cardId").toNumber());
    if (card->initWithCardid(id)) {
      _cardInfo = card;
      const rt::Value headpic = card->get("headpic");
      showPicture(headpic.isString() ? headpic.asString() : std::string());
    } else {
      CToolLog::o()->warn("VipItemRenderer: no card " + std::to_string(id) + " in the card table; no picture");
      showPicture("");
    }
    return;
  }
  if (_itemNameTF) _itemNameTF->setX(10);
  showPicture("");
}

void VipItemRenderer::showPicture(const std::string& name) {
  // No name: the picture is hidden (a reused cell shows none); nothing is loaded.
  _imageloader->setVisible(!name.empty());
  if (!name.empty()) _imageloader->setImageSource(name);
}

void VipItemRenderer::_onReceiveBtnClick(rt::Event&) {
  const rt::Value& row = data();
  if (!row.isObject() || !row.has("onClick")) return;
  const rt::Value handler = row.get("onClick");
  // The handler receives the row record itself, which lets the claim mark it as received later.
  if (handler.isFunction()) handler.call({row});
}

void VipItemRenderer::_onCardImageClick(rt::Event&) {
  if (_cardInfo) CEngine::enterModule("CModuleCardShow", rt::Value(_cardInfo));
}
