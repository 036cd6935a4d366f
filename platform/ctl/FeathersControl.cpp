/*
 * Collects invalidation flags and hands them to draw() in one batch, and settles a control's size
 * from two pairs of numbers: the explicit size, NaN until set, and the actual size in use. Flags
 * raised before the control is initialised stay in flags_ until validate() may run. Touch claims
 * sit apart from this in one table shared by the controls.
 */
#include "ctl/FeathersControl.h"

#include <map>
#include <utility>

namespace ctl {

namespace {
std::map<int, const void*>& claims() {
  static std::map<int, const void*> m;
  return m;
}
}  // namespace

void FeathersControl::claimTouch(int id, const void* by) { claims()[id] = by; }

const void* FeathersControl::touchClaim(int id) {
  auto it = claims().find(id);
  return it == claims().end() ? nullptr : it->second;
}

void FeathersControl::releaseTouch(int id) { claims().erase(id); }

const rt::ClassInfo& FeathersControl::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<FeathersControl>("feathers.core.FeathersControl", &gpu::Sprite::cls())
          .prop("isEnabled", &FeathersControl::isEnabled, &FeathersControl::setIsEnabled);
  return c;
}

FeathersControl::FeathersControl() { addEventListener(gpu::Event::ADDED_TO_STAGE, onAdded_); }

FeathersControl::~FeathersControl() { removeEventListener(gpu::Event::ADDED_TO_STAGE, onAdded_); }

void FeathersControl::onAddedToStage(gpu::Event& e) {
  // Events aimed at another object are ignored, and a second arrival on the stage does not
  // initialise again. The flag is set before initialize(), so isInitialized() already answers true
  // inside it.
  if (e.target() != this || initialized_) return;
  initialized_ = true;
  initialize();
  invalidate();
}

void FeathersControl::invalidate(const std::string& flag) {
  flags_.insert(flag);
  requestValidation();
}

bool FeathersControl::isInvalid(const std::string& flag) const {
  // While drawing: what the validation is bringing up to date.
  const auto& set = validating_ ? drawing_ : flags_;
  if (flag.empty()) return !set.empty();
  // A control invalidated without a named flag answers yes whichever flag is asked for.
  return set.count(flag) || set.count(INVALIDATION_FLAG_ALL);
}

void FeathersControl::validate() {
  // The validating_ test makes a validate() called from inside draw() return at once.
  if (!initialized_ || validating_ || flags_.empty()) return;
  validating_ = true;
  // Emptying flags_ before draw() separates the work in hand from flags raised meanwhile; whatever
  // is in flags_ afterwards needs another validation.
  drawing_ = std::exchange(flags_, {});
  draw();
  drawing_.clear();
  validating_ = false;
  if (!flags_.empty()) requestValidation();
}

// A size set from outside is in the parent's coordinates, as width() answers it: the scale comes off.
void FeathersControl::setWidth(double w) {
  // At scale 2 a width of 200 is stored as 100. A scale of 0 cannot be divided out, so the value
  // is then taken as it stands.
  if (scaleX() != 0) w /= scaleX();
  if (!std::isfinite(w) || w == explicitWidth_) return;
  explicitWidth_ = w;
  // An explicit size equal to the measured one is still recorded, so later measurements cannot
  // change it, but nothing needs redrawing.
  if (w != actualWidth_) {
    actualWidth_ = w;
    pictureChanged();
    invalidate(INVALIDATION_FLAG_SIZE);
  }
}

void FeathersControl::setHeight(double h) {
  if (scaleY() != 0) h /= scaleY();
  if (!std::isfinite(h) || h == explicitHeight_) return;
  explicitHeight_ = h;
  if (h != actualHeight_) {
    actualHeight_ = h;
    pictureChanged();
    invalidate(INVALIDATION_FLAG_SIZE);
  }
}

bool FeathersControl::setSizeInternal(double w, double h) {
  // NaN means no explicit size, and each axis is decided alone: with an explicit width of 80, a
  // measured 50 by 20 becomes 80 by 20.
  if (!std::isnan(explicitWidth_)) w = explicitWidth_;
  if (!std::isnan(explicitHeight_)) h = explicitHeight_;
  bool changed = w != actualWidth_ || h != actualHeight_;
  actualWidth_ = w, actualHeight_ = h;
  if (changed) pictureChanged();
  return changed;
}

void FeathersControl::setIsEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  invalidate(INVALIDATION_FLAG_STATE);
}

gpu::Rectangle FeathersControl::boundsIn(const gpu::Matrix& m) const {
  gpu::Rectangle own = m.transformRect({0, 0, actualWidth_, actualHeight_});
  // Without children the control's own rectangle counts, unless it is empty; with children the two
  // areas are joined, so children reaching outside the size are included.
  if (numChildren() == 0) return own.isEmpty() ? gpu::DisplayObjectContainer::boundsIn(m) : own;
  return own.united(gpu::DisplayObjectContainer::boundsIn(m));
}

}  // namespace ctl
