/*
 * Turns touches into a pressed look and a triggered event, with the skin and the label as children
 * of one content sprite. The touch listener drives a small state machine on _isDown: a press sets
 * it, and a release or a move outside clears it through resetContents. _w and _h hold the size of
 * the skin last shown; press offset, label size and label position are derived from them, so a
 * skin swap must refresh them before the label is laid out.
 */
#include "artlib/Button.h"

#include "fl/Filters.h"

namespace tqv {

const rt::ClassInfo& Button::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<Button>("tqv.starling.display.Button", &gpu::DisplayObjectContainer::cls())
          .prop("enabled", &Button::enabled, &Button::setEnabled);
  return c;
}

Button::Button(std::shared_ptr<gpu::DisplayObject> skin, std::optional<std::string> text,
               std::optional<std::string> textFont) {
  _enabled = true;
  _content = std::make_shared<gpu::Sprite>();
  addChild(_content);
  _skin = std::move(skin);
  // Without a skin _w and _h stay 0, and a label is then made with size 0 x 0.
  if (_skin) {
    _content->addChild(_skin);
    _w = _skin->width();
    _h = _skin->height();
  }
  // The font is stored before setText, because createTextfield reads _textFont when it makes the
  // label.
  _textFont = std::move(textFont);
  if (text) setText(*text);
  addEventListener(gpu::TouchEvent::TOUCH, onTouch_);
}

// The listener is bound to this object, so it is taken off before the members go.
Button::~Button() { removeEventListener(gpu::TouchEvent::TOUCH, onTouch_); }

void Button::onTouch(gpu::Event& e) {
  auto* te = dynamic_cast<gpu::TouchEvent*>(&e);
  const gpu::Touch* touch = te ? te->getTouch(this) : nullptr;
  if (!touch || !_enabled) return;
  if (touch->phase == gpu::Touch::BEGAN && !_isDown) {
    _content->setScaleY(0.9);
    _content->setScaleX(0.9);
    // Scaling works from the top-left corner, so half of the lost 10 % is added as an offset. A
    // skin 200 wide is drawn 180 wide from about x = 10 to 190, and its centre stays at 100.
    _content->setX(_w * 0.04999999999999999);
    _content->setY(_h * 0.04999999999999999);
    _isDown = true;
  } else if (touch->phase == gpu::Touch::MOVED && _isDown) {
    gpu::Rectangle b = getBounds(stage());
    if (touch->globalX < b.x - MAX_DRAG_DIST || touch->globalY < b.y - MAX_DRAG_DIST ||
        touch->globalX > b.x + b.width + MAX_DRAG_DIST || touch->globalY > b.y + b.height + MAX_DRAG_DIST)
      resetContents();
  } else if (touch->phase == gpu::Touch::ENDED && _isDown) {
    // The pressed state is cleared before the event goes out, so listeners find isDown() false and
    // the normal look.
    resetContents();
    // A listener may drop the last outside reference to the button; this one keeps it alive until
    // the dispatch has returned.
    auto keep = weak_from_this().lock();
    dispatchEventWith(gpu::Event::TRIGGERED, true);
  }
}

void Button::resetContents() {
  _isDown = false;
  _content->setY(0);
  _content->setX(0);
  _content->setScaleY(1);
  _content->setScaleX(1);
}

void Button::setEnabled(bool value) {
  if (value == _enabled) return;
  _enabled = value;
  setTouchable(value);
  if (_disabledSkin) {
    // The skin lies at index 0, beneath the label, so the swap takes out and puts in at that
    // index.
    if (_content->numChildren() > 0) _content->removeChildAt(0);
    auto shown = _enabled ? _skin : _disabledSkin;
    if (shown) {
      _content->addChildAt(shown, 0);
      _w = shown->width();
      _h = shown->height();
    }
    if (_textfield) {
      _textfield->setWidth(_w);
      _textfield->setHeight(_h);
    }
    layoutTextField();
  } else {
    setAlpha(_enabled ? 1 : 0.5);
  }
}

std::optional<std::string> Button::text() const {
  if (!_textfield) return std::nullopt;
  return _textfield->text();
}

void Button::setText(const std::string& value) {
  createTextfield();
  _textfield->setText(value);
}

void Button::setTextFont(const std::string& font) {
  _textFont = font;
  if (_textfield) _textfield->setFontName(font);
}

void Button::createTextfield() {
  // The field is made once, on the first text; later calls just fit it to the current _w and _h
  // and centre it again.
  if (!_textfield) {
    _textfield = std::make_shared<gpu::TextField>(int(_w), int(_h), "", _textFont.value_or("Verdana"), 12,
                                                  0x000000, false);
    _textfield->setVAlign("center");
    _textfield->setHAlign("center");
    _textfield->setTouchable(false);
    _textfield->setColor(0xffff00);
    _textfield->setNativeFilters({std::make_shared<fl::GlowFilter>(0x000000, 1, 6, 6, 6, 1, false, false)});
    _content->addChild(_textfield);
  }
  _textfield->setWidth(_w);
  _textfield->setHeight(_h);
  layoutTextField();
}

void Button::layoutTextField() {
  if (!_textfield) return;
  // The difference is cut to a whole number and then halved, so the label sits on whole pixels:
  // 25.9 becomes 25, then 12.
  _textfield->setX(int(_w - _textfield->width()) >> 1);
  _textfield->setY(int(_h - _textfield->height()) >> 1);
}

void Button::dispose() {
  if (_textfield) {
    _textfield->removeFromParent();
    _textfield->dispose();
    _textfield.reset();
  }
  if (_skin) {
    _skin->removeFromParent();
    _skin->dispose();
    _skin.reset();
  }
  // The skin not on show has no parent in the content sprite, so both are disposed through their
  // own references. Each reference is then cleared, which makes a second call skip them.
  if (_disabledSkin) {
    _disabledSkin->removeFromParent();
    _disabledSkin->dispose();
    _disabledSkin.reset();
  }
  DisplayObjectContainer::dispose();
}

}  // namespace tqv
