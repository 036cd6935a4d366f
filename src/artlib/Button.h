// The art toolkit's light button: one skin in a content sprite. A press ("began") shrinks the content
// to 90 % about its centre; a move outside the button's stage bounds (measured as drawn, shrunk)
// cancels the press for good; release while pressed restores the look and sends "triggered"
// (bubbling). Disabling swaps in the disabled skin when one is set, else fades to alpha 0.5 (1 when
// enabled again); a disabled button is untouchable and ignores touches. The optional label is a yellow
// text field with a black glow over the skin. The button owns and disposes its skins and label.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "gpu/DisplayObject.h"
#include "gpu/TextField.h"
#include "gpu/Touch.h"

namespace tqv {

class Button : public gpu::DisplayObjectContainer {
 public:
  static constexpr double MAX_DRAG_DIST = 0;

  explicit Button(std::shared_ptr<gpu::DisplayObject> skin, std::optional<std::string> text = std::nullopt,
                  std::optional<std::string> textFont = std::nullopt);
  ~Button() override;
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  bool enabled() const { return _enabled; }
  void setEnabled(bool value);
  void setDisabledSkin(std::shared_ptr<gpu::DisplayObject> skin) { _disabledSkin = std::move(skin); }
  const std::shared_ptr<gpu::DisplayObject>& skin() const { return _skin; }
  const std::shared_ptr<gpu::Sprite>& content() const { return _content; }
  const std::shared_ptr<gpu::TextField>& textField() const { return _textfield; }
  // Null while there is no label.
  std::optional<std::string> text() const;
  void setText(const std::string& value);
  void setTextFont(const std::string& font);
  bool isDown() const { return _isDown; }

  void dispose() override;

 private:
  void resetContents();
  void onTouch(gpu::Event& e);
  void createTextfield();
  void layoutTextField();

  bool _enabled = true, _isDown = false;
  std::shared_ptr<gpu::DisplayObject> _skin, _disabledSkin;
  std::shared_ptr<gpu::Sprite> _content;
  std::shared_ptr<gpu::TextField> _textfield;
  std::optional<std::string> _textFont;
  double _w = 0, _h = 0;
  gpu::EventListener onTouch_ = gpu::EventListener::bind(this, &Button::onTouch);
};

}  // namespace tqv
