// The loading screen: one instance of the symbol "startloading.loading" with its status line
// ("loadingText"), its loading tip ("tipText") and its progress bar ("Bar", whose "maskMC" is
// ratio x 310 points wide).
#pragma once

#include <memory>
#include <string>

#include "fl/Sprite.h"
#include "fl/TextField.h"
#include "ui/VFlashLayer.h"

class AutoUpdateView : public VFlashLayer {
  KESTROVE_CLASS(AutoUpdateView, VFlashLayer, "kestrove.startup")
 public:
  static constexpr double kBarWidth = 310;

  explicit AutoUpdateView(std::shared_ptr<fl::DisplayObject> content = nullptr);
  void setLoadingText(const std::string& text);
  // ratio from 0 to 1.
  void setPercent(double ratio);
  const std::shared_ptr<fl::DisplayObjectContainer>& content() const { return _content; }
  std::shared_ptr<fl::TextField> loadingText() const;
  std::shared_ptr<fl::DisplayObject> maskMC() const;

  std::shared_ptr<fl::TextField> tipText;

 protected:
  void onInitialize() override;

 private:
  std::shared_ptr<fl::DisplayObjectContainer> _content;
};
