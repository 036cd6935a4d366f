/*
 * Runs the life of a text box on the above layer: pop builds it, showMessage places and fills it,
 * close runs the callback and removes it. Two file-wide variables let one connection box rule over
 * the others: showMessage checks them to slip new boxes beneath it, and onDispose uses them to
 * bring the hidden ones back.
 */
#include "common/MessageBox.h"

#include <utility>
#include <vector>

#include "assets/CFontUtils.h"
#include "common/CommonSymbols.h"
#include "fl/Bitmap.h"
#include "fl/TextField.h"
#include "kernel/CApplicationConfig.h"
#include "ui/VFlashRootNode.h"
#include "ui/VUXDialogBase.h"

namespace {
// The connection's box while it is open, and the boxes held hidden beneath it.
std::weak_ptr<MessageBox> g_onTop;
// Weak pointers, so this list keeps no box alive; those gone by the time of showing are skipped.
std::vector<std::weak_ptr<MessageBox>> g_held;

std::shared_ptr<MessageBox> openOnTop() {
  auto top = g_onTop.lock();
  return top && !top->closed() && top->parent() ? top : nullptr;
}

void hold(const std::shared_ptr<MessageBox>& box) {
  box->setVisible(false);
  g_held.push_back(box);
}
}  // namespace

template <class Box>
std::shared_ptr<Box> MessageBox::pop(const rt::Value& contentText, Callback onConfirm, bool autoclose) {
  if (!contentText.truthy()) {
    VUXDialogBase::runCallback(onConfirm);
    return nullptr;
  }
  auto box = std::make_shared<Box>();
  box->showMessage(contentText, std::move(onConfirm), autoclose);
  return box;
}

std::shared_ptr<MessageBox> MessageBox::popWithData(const rt::Value& contentText, Callback onConfirm,
                                                    bool autoclose) {
  return pop<MessageBox>(contentText, std::move(onConfirm), autoclose);
}

std::shared_ptr<MessageBox> MessageBox::popOnTop(const rt::Value& contentText, Callback onConfirm) {
  if (!contentText.truthy()) return pop<MessageBox>(contentText, std::move(onConfirm), false);
  auto layer = VFlashRootNode::o()->aboveLayer();
  for (int i = 0; i < layer->numChildren(); ++i) {
    auto open = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i));
    // The visible() test leaves out boxes already held, so none enters the list twice.
    if (open && !open->closed() && open->visible()) hold(open);
  }
  auto box = std::make_shared<MessageBox>();
  // Set before showMessage, which would otherwise find an earlier connection box still registered
  // and put this one hidden beneath it.
  g_onTop = box;
  box->showMessage(contentText, std::move(onConfirm), false);
  return box;
}

std::shared_ptr<RuleBox> RuleBox::popWithData(const rt::Value& contentText, Callback onConfirm,
                                              bool autoclose) {
  return pop<RuleBox>(contentText, std::move(onConfirm), autoclose);
}

void MessageBox::onInitialize() {
  VFlashLayer::onInitialize();
  _initView();
}

void MessageBox::_initView() {
  _content = CommonSymbols::createClip(symbolName(), "msgbox.swf");
  addChild(_content);
  if (coversStage()) {
    auto* config = CApplicationConfig::o();
    auto data = std::make_shared<fl::BitmapData>(config->STAGE_WIDTH, config->STAGE_HEIGHT, true, 0x00000000);
    addChild(std::make_shared<fl::Bitmap>(data, "auto", false));
  }
  addEventListener(fl::MouseEvent::CLICK, _clickBox, false, 0, true);
}

void MessageBox::placeText(const std::shared_ptr<fl::TextField>& field) {
  auto background = _content->getChildByName("background");
  if (!background) return;
  // Centres the field on the background's height: y 100, height 200 and a field 40 high give 100 +
  // 100 - 20 = 180.
  field->setY(background->y() + background->height() * 0.5 - field->height() * 0.5);
}

void RuleBox::placeText(const std::shared_ptr<fl::TextField>&) {}

void MessageBox::onDispose() {
  VFlashLayer::onDispose();
  // The lock succeeds only while the box is still owned, which close() ensures by holding a
  // reference during the removal.
  if (g_onTop.lock().get() != this) return;
  g_onTop.reset();
  for (auto& weak : std::exchange(g_held, {}))
    if (auto box = weak.lock(); box && !box->closed()) box->setVisible(true);
}

void MessageBox::showMessage(const rt::Value& contentText, Callback onConfirm, bool autoClose) {
  auto layer = VFlashRootNode::o()->aboveLayer();
  if (auto top = openOnTop(); top && top.get() != this) {
    // Taking the top box's own index pushes that box up by one: with the top at 2, this box gets 2
    // and the top moves to 3.
    layer->addChildAt(self(), layer->getChildIndex(top.get()));
    hold(std::static_pointer_cast<MessageBox>(self()));
  } else {
    layer->addChild(self());
  }
  if (_content) {
    if (auto field = std::dynamic_pointer_cast<fl::TextField>(_content->getChildByName("msg"))) {
      // The text and the auto size come before placeText, which measures the resulting height.
      CFontUtils::setEmbeddedFonts(field, rt::Value(contentText.toString()));
      field->setAutoSize("center");
      placeText(field);
    }
  }
  _onConfirm = std::move(onConfirm);
  if (autoClose) {
    std::weak_ptr<MessageBox> me = std::static_pointer_cast<MessageBox>(self());
    // The timer also runs while the box is held hidden, so such a box can close, and call its
    // callback, without having been seen.
    _autoClose = rt::TimerHandle::timeout(
        [me] {
          if (auto box = me.lock()) box->close();
        },
        2000);
  }
}

void MessageBox::_onClickConfirmButton(rt::Event&) { close(); }

void MessageBox::close() {
  if (_closed) return;
  // Set before the callback, so a close() from inside it returns at once, and a box popped there
  // no longer counts this one as the open top box.
  _closed = true;
  auto keep = self();
  removeEventListener(fl::MouseEvent::CLICK, _clickBox);
  VUXDialogBase::runCallback(std::exchange(_onConfirm, nullptr));
  removeFromParent(true);
}
