/*
 * Crops a bar image to a share of its width: the whole component is scaled across while the
 * image's right-hand texture edge moves in by the same ratio, so the picture is not squeezed.
 */
#include "artlib/Gauge.h"

#include <algorithm>
#include <cmath>

#include "kernel/CToolLog.h"

void Gauge::initialization(const std::shared_ptr<SwfSprite>& componetContent) {
  auto first =
      componetContent && componetContent->numChildren() > 0 ? componetContent->getChildAt(0) : nullptr;
  _gagueImage = std::dynamic_pointer_cast<gpu::Image>(first);
  if (!_gagueImage) {
    CToolLog::o()->error("Gauge: component " +
                         (componetContent ? componetContent->classLink : std::string()) +
                         " has no bar image as its first child");
    return;
  }
  addChild(_gagueImage);
}

void Gauge::update() {
  setScaleX(_ratio);
  if (!_gagueImage) return;
  // Corners 1 and 3 form the right edge, top and bottom; the left corners stay put.
  _gagueImage->setTexCoords(1, {_ratio, 0});
  _gagueImage->setTexCoords(3, {_ratio, 1});
}

void Gauge::setRatio(double value) {
  if (std::isnan(value)) {
    CToolLog::o()->error("Gauge " + name() + ": a ratio that is not a number is ignored");
    return;
  }
  // Compared before clamping, so 1.5 on a full gauge still runs update.
  if (value == _ratio) return;
  _ratio = std::max(0.0, std::min(1.0, value));
  update();
}

rt::Value Gauge::editableProperties() const { return rt::Value::object({{"ratio", _ratio}}); }

void Gauge::setEditableProperties(const rt::Value& properties) { setRatio(properties["ratio"].toNumber()); }
