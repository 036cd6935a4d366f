// The art library's button: the game's button with the skin sprite as its default icon. text and
// textFont are accepted and not used.
#pragma once

#include <string>

#include "ui/VUXButton.h"

class SwfButton : public VUXButton {
 public:
  explicit SwfButton(std::shared_ptr<gpu::DisplayObject> skin, const std::string& text = "",
                     const std::string& textFont = "") {
    (void)text, (void)textFont;
    setDefaultIcon(std::move(skin));
  }
  std::string classLink;
};
