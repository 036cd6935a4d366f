// The base of the UI controls on the GPU scene graph.
//
// A control initialises once, on its first arrival on the stage (initialize(), then everything is
// invalid). invalidate(flag) marks a part out of date and asks the stage for a validation; the engine
// validates the stage's tree each frame and before it draws, parents first, and validate() runs draw()
// once however often the control was invalidated. Invalidations made during draw() wait for the next
// validation. A control's width and height are its own size times its scale, read and written alike
// (setWidth(width()) changes nothing); an explicit size set from outside wins over the size the
// control measures in draw().
#pragma once

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "gpu/DisplayObject.h"

namespace ctl {

class FeathersControl : public gpu::Sprite {
 public:
  static constexpr const char* INVALIDATION_FLAG_ALL = "all";
  static constexpr const char* INVALIDATION_FLAG_STATE = "state";
  static constexpr const char* INVALIDATION_FLAG_SIZE = "size";
  static constexpr const char* INVALIDATION_FLAG_DATA = "data";
  static constexpr const char* INVALIDATION_FLAG_STYLES = "styles";
  static constexpr const char* INVALIDATION_FLAG_LAYOUT = "layout";
  static constexpr const char* INVALIDATION_FLAG_SELECTED = "selected";

  FeathersControl();
  ~FeathersControl() override;
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  bool isInitialized() const { return initialized_; }
  virtual void invalidate(const std::string& flag = INVALIDATION_FLAG_ALL);
  // Without a flag: whether anything is invalid. Inside draw(): whether the validation that runs it
  // was asked for that flag.
  bool isInvalid(const std::string& flag = "") const;
  void validate() override;

  double width() const override { return actualWidth_ * scaleX(); }
  void setWidth(double w) override;
  double height() const override { return actualHeight_ * scaleY(); }
  void setHeight(double h) override;
  double explicitWidth() const { return explicitWidth_; }
  double explicitHeight() const { return explicitHeight_; }
  double actualWidth() const { return actualWidth_; }
  double actualHeight() const { return actualHeight_; }
  void setSize(double w, double h) {
    setWidth(w);
    setHeight(h);
  }

  bool isEnabled() const { return enabled_; }
  virtual void setIsEnabled(bool v);

  gpu::Rectangle boundsIn(const gpu::Matrix& m) const override;

  // Touches claimed by a scroller that drags with them: a button under a claimed touch goes back up
  // and does not trigger. A claim lasts until released or until a touch of that id begins again.
  static void claimTouch(int id, const void* by);
  static const void* touchClaim(int id);
  static void releaseTouch(int id);

 protected:
  // Runs once, when the control first reaches the stage.
  virtual void initialize() {}
  // Brings the control up to date with what was invalidated.
  virtual void draw() {}
  // The size the control measured; an explicit size keeps its value. Answers whether it changed.
  bool setSizeInternal(double w, double h);

 private:
  void onAddedToStage(gpu::Event& e);

  bool initialized_ = false, validating_ = false, enabled_ = true;
  std::set<std::string> flags_, drawing_;
  double explicitWidth_ = std::numeric_limits<double>::quiet_NaN();
  double explicitHeight_ = std::numeric_limits<double>::quiet_NaN();
  double actualWidth_ = 0, actualHeight_ = 0;
  gpu::EventListener onAdded_ = gpu::EventListener::bind(this, &FeathersControl::onAddedToStage);
};

}  // namespace ctl
