// Opening the scroll selector ("CModuleScrollSelector") from a screen: the entries to offer and what to
// do with the one chosen (null when the selector answers without one).
#pragma once

#include <functional>
#include <memory>

#include "rt/Value.h"

void openScrollSelector(const rt::Value& entries, std::function<void(const rt::Value&)> onChoice);

// The choice goes to a member of `owner`, and nowhere once the owner is gone.
template <class T>
void openScrollSelector(const rt::Value& entries, const std::shared_ptr<T>& owner,
                        void (T::*onChoice)(const rt::Value&)) {
  std::weak_ptr<T> weak = owner;
  openScrollSelector(entries, [weak, onChoice](const rt::Value& chosen) {
    if (auto self = weak.lock()) ((*self).*onChoice)(chosen);
  });
}
