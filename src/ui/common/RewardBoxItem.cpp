/*
 * Shows a reward of one or two amounts as a dialog that waits its turn in the dialog queue.
 * popWithData settles the text and only queues the box; showMessage later writes the message and
 * fills the slots through fillSlot, which picks icon and colour from the item's "name".
 * closeDialog is where the callback runs, ahead of the base's close.
 */
#include "common/RewardBoxItem.h"

#include "assets/CFontUtils.h"
#include "common/CommonSymbols.h"
#include "common/RewardBoxMsg.h"
#include "fl/TextField.h"
#include "kernel/CSoundManager.h"
#include "ui/VUXDialogQueue.h"

namespace {

// Characters of a text (UTF-8 code points).
size_t length(const std::string& s) {
  size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so "é5", three bytes long,
  // counts as 2.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

RewardBoxItem::RewardBoxItem(std::string msg, rt::Value firstItem, rt::Value secItem, Callback onConfirm)
    : _msg(std::move(msg)),
      _firstItem(std::move(firstItem)),
      _secItem(std::move(secItem)),
      _onConfirm(std::move(onConfirm)) {}

std::shared_ptr<RewardBoxItem> RewardBoxItem::popWithData(const rt::Value& msg, const rt::Value& firstItem,
                                                          const rt::Value& secItem, Callback onConfirm) {
  auto box = std::make_shared<RewardBoxItem>(rewardBoxText(msg, "REWARDBOX_ITEM"), firstItem, secItem,
                                             std::move(onConfirm));
  VUXDialogQueue::o()->AddQueue(box);
  return box;
}

// Only "coin" looks at the slot: slot 0 gives 0xFBEC00, any other slot a darker gold. An unlisted
// kind gives nullopt, and fillSlot then leaves the text colour alone.
std::optional<uint32_t> RewardBoxItem::amountColour(const std::string& kind, int slot) {
  auto rgb = [](uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; };
  if (kind == "coin") return slot == 0 ? rgb(251, 236, 0) : rgb(244, 194, 34);
  if (kind == "diamond") return rgb(102, 255, 102);
  if (kind == "exp" || kind == "fragment") return rgb(51, 204, 255);
  return std::nullopt;
}

void RewardBoxItem::_initView() {
  // Added before the base builds its view, so that the base's click area comes to lie over the
  // art.
  _msgboxMC = CommonSymbols::createClip("messagebox.show", "msgbox.swf");
  if (_msgboxMC) addChild(_msgboxMC);
  VUXDialogBase::_initView();
}

// Needs _msgboxMC to be set, which showMessage checks. Icon and amount are independent: a kind
// without a symbol still gets its number. Each call adds another icon, so a slot is to be filled
// once.
void RewardBoxItem::fillSlot(const char* slotName, const rt::Value& item, int slot) {
  auto holder = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(_msgboxMC->getChildByName(slotName));
  if (!holder) return;
  std::string kind = item.get("name").toString();
  if (auto container =
          std::dynamic_pointer_cast<fl::DisplayObjectContainer>(holder->getChildByName("item"))) {
    if (auto icon = CommonSymbols::create("item." + kind, "msgbox.swf")) container->addChild(icon);
  }
  if (auto value = std::dynamic_pointer_cast<fl::TextField>(holder->getChildByName("value"))) {
    value->setText("\u00D7 " + item.get("value").toString());
    if (auto colour = amountColour(kind, slot)) value->setTextColor(*colour);
    CFontUtils::setEmbeddedFonts(value);
  }
}

void RewardBoxItem::showMessage() {
  VUXDialogBase::showMessage();
  if (_msgboxMC) {
    CFontUtils::setEmbeddedFonts(std::dynamic_pointer_cast<fl::TextField>(_msgboxMC->getChildByName("msg")),
                                 rt::Value(_msg));
    fillSlot("item0", _firstItem, 0);
    if (_secItem.truthy()) {
      fillSlot("item1", _secItem, 1);
      // Amounts "100" and "2500" give (3 + 4) * 5 + 80 = 115, so the slots end up 230 further
      // apart. The shift is relative to the current x, so running it again would push them out
      // further. A single item stays where the art has it.
      double d =
          double(length(_firstItem.get("value").toString()) + length(_secItem.get("value").toString())) * 5 +
          80;
      if (auto first = _msgboxMC->getChildByName("item0")) first->setX(first->x() - d);
      if (auto second = _msgboxMC->getChildByName("item1")) second->setX(second->x() + d);
    }
  }
  CSoundManager::getInstance()->playSoundByName("s_explore", 1, 1, 0);
}

void RewardBoxItem::closeDialog() {
  // Keeps the box alive should the callback release the last other reference. The exchange empties
  // the field first, so a second close has no callback left to run.
  auto keep = self();
  runCallback(std::exchange(_onConfirm, nullptr));
  VUXDialogBase::closeDialog();
}
