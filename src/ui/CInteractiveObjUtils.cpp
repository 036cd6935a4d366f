/*
 * Switches a control between its normal look and a grey one without input. Both ways replace the
 * whole filter list, so filters set elsewhere are lost.
 */
#include "ui/CInteractiveObjUtils.h"

#include "fl/Filters.h"
#include "ui/CColorMatrices.h"

void CInteractiveObjUtils::setGreyAndDisable(const std::shared_ptr<fl::InteractiveObject>& target,
                                             bool enable) {
  if (!target) return;
  // Null for a target that cannot have children.
  auto container = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(target);
  if (enable) {
    target->setFilters({});
    target->setMouseEnabled(true);
    if (container) container->setMouseChildren(true);
  } else {
    target->setFilters({std::make_shared<fl::ColorMatrixFilter>(CColorMatrices::grey(0))});
    target->setMouseEnabled(false);
    if (container) container->setMouseChildren(false);
  }
}
