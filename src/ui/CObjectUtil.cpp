/*
 * Detaches, swaps and wraps display objects within their parents, and destroys values through a
 * destroy function looked up by name.
 */
#include "ui/CObjectUtil.h"

void CObjectUtil::destroyObject(const rt::Value& object) {
  rt::Value destroy;
  if (auto handle = object.asHandle()) {
    if (auto d = std::dynamic_pointer_cast<fl::DisplayObject>(handle)) {
      if (auto* parent = d->parent()) parent->removeChild(d);
    }
    // A missing property becomes an empty value, which the isFunction test below skips.
    destroy = handle->getProperty("destroy").value_or(rt::Value());
  } else if (object.isObject()) {
    destroy = object.get("destroy");
  }
  if (destroy.isFunction()) destroy.call();
}

void CObjectUtil::removeAllChildren(fl::DisplayObjectContainer& container) {
  while (container.numChildren() > 0) container.removeChildAt(0);
}

void CObjectUtil::replaceDisplayObject(const std::shared_ptr<fl::DisplayObject>& old,
                                       const std::shared_ptr<fl::DisplayObject>& replacement) {
  if (!old || !replacement) return;
  auto* parent = old->parent();
  if (!parent) return;
  // The replacement takes the old object's index and pushes it one place up; removing the old one
  // closes the gap, so the siblings keep their order.
  parent->addChildAt(replacement, parent->getChildIndex(old.get()));
  parent->removeChild(old);
  replacement->setX(old->x());
  replacement->setY(old->y());
}

void CObjectUtil::wrapDisplayObject(const std::shared_ptr<fl::DisplayObject>& object,
                                    const std::shared_ptr<fl::DisplayObjectContainer>& wrapper) {
  if (!object || !wrapper) return;
  // The index must be read while the object is still the parent's child, before the wrapper takes
  // it.
  if (auto* parent = object->parent()) parent->addChildAt(wrapper, parent->getChildIndex(object.get()));
  wrapper->addChild(object);
}
