// A button: skins and icons for the states "up", "down", "hover" and "disabled" (each state falls
// back to the default skin or icon), or a stateToIconFunction that picks the icon (once per state
// change; the icon it answers becomes the button's child). A touch that began
// on the button presses it; released over the button, it sends "triggered" (bubbling), unless a
// scroller has claimed the touch (FeathersControl::claimTouch). The hit area is
// the button's size, widened about its centre to minTouchWidth x minTouchHeight; children take no
// touches of their own. The layout centres the icon by its unscaled size, so an icon scaled about its
// pivot stays in place. A label text, when set, is drawn centred above the icon in the text format
// of the default label properties (unset fields: "Verdana", 12, black).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ctl/FeathersControl.h"
#include "fl/TextField.h"
#include "gpu/TextField.h"
#include "gpu/Touch.h"

namespace ctl {

class Button : public FeathersControl {
 public:
  static constexpr const char* STATE_UP = "up";
  static constexpr const char* STATE_DOWN = "down";
  static constexpr const char* STATE_HOVER = "hover";
  static constexpr const char* STATE_DISABLED = "disabled";

  using Slot = std::shared_ptr<gpu::DisplayObject>;
  // (button, state, icon shown now) -> icon to show.
  using StateToIcon = std::function<Slot(Button& target, const std::string& state, const Slot& oldIcon)>;

  Button();
  ~Button() override;
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  const std::string& currentState() const { return state_; }
  void setIsEnabled(bool v) override;

  const Slot& defaultSkin() const { return skins_[0]; }
  void setDefaultSkin(Slot s) { setSlot(skins_[0], std::move(s)); }
  const Slot& downSkin() const { return skins_[1]; }
  void setDownSkin(Slot s) { setSlot(skins_[1], std::move(s)); }
  const Slot& hoverSkin() const { return skins_[2]; }
  void setHoverSkin(Slot s) { setSlot(skins_[2], std::move(s)); }
  const Slot& disabledSkin() const { return skins_[3]; }
  void setDisabledSkin(Slot s) { setSlot(skins_[3], std::move(s)); }
  const Slot& defaultIcon() const { return icons_[0]; }
  void setDefaultIcon(Slot s) { setSlot(icons_[0], std::move(s)); }
  const Slot& downIcon() const { return icons_[1]; }
  void setDownIcon(Slot s) { setSlot(icons_[1], std::move(s)); }
  const Slot& hoverIcon() const { return icons_[2]; }
  void setHoverIcon(Slot s) { setSlot(icons_[2], std::move(s)); }
  const Slot& disabledIcon() const { return icons_[3]; }
  void setDisabledIcon(Slot s) { setSlot(icons_[3], std::move(s)); }
  const StateToIcon& stateToIconFunction() const { return stateToIcon_; }
  void setStateToIconFunction(StateToIcon f);
  // The skin and icon on show.
  const Slot& currentSkin() const { return currentSkin_; }
  const Slot& currentIcon() const { return currentIcon_; }

  const std::string& label() const { return label_; }
  void setLabel(const std::string& t);
  // The text format of the default label properties.
  const fl::TextFormat& labelTextFormat() const { return labelFormat_; }
  void setLabelTextFormat(const fl::TextFormat& f);
  // The label's text field, once drawn with a label.
  const std::shared_ptr<gpu::TextField>& labelTextRenderer() const { return labelRenderer_; }

  double minTouchWidth() const { return minTouchWidth_; }
  void setMinTouchWidth(double v) { minTouchWidth_ = v; }
  double minTouchHeight() const { return minTouchHeight_; }
  void setMinTouchHeight(double v) { minTouchHeight_ = v; }

  gpu::DisplayObject* hitTest(const gpu::Point& local, bool forTouch = false) override;

 protected:
  void draw() override;
  void setCurrentState(const std::string& s);
  // A completed press (released over the button); sends "triggered".
  virtual void trigger();

 private:
  void setSlot(Slot& slot, Slot value);
  void onTouch(gpu::Event& e);
  void show(Slot& current, const Slot& next, int index);
  static int stateIndex(const std::string& state);

  std::string state_ = STATE_UP;
  std::string iconState_;  // the state the state-to-icon function last ran for
  Slot skins_[4], icons_[4];
  Slot currentSkin_, currentIcon_;
  StateToIcon stateToIcon_;
  double minTouchWidth_ = 0, minTouchHeight_ = 0;
  std::string label_;
  fl::TextFormat labelFormat_;
  std::shared_ptr<gpu::TextField> labelRenderer_;
  gpu::EventListener onTouch_ = gpu::EventListener::bind(this, &Button::onTouch);
};

}  // namespace ctl
