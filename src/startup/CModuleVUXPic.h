// The two modules that open the start-up: the splash picture on the display list's above layer from
// the engine's start until the loading screen replaces it, and the logo state's module, which moves the
// game on to the update state at once.
#pragma once

#include <functional>
#include <memory>

#include "fl/Bitmap.h"
#include "kernel/CModuleBase.h"

// Puts the splash picture at (0, 0) of the display-list root's above layer, unscaled, until removeView.
class VUXPicView {
 public:
  // Makes a new splash picture (the application's "Default" picture); null when it has none.
  static inline std::function<std::shared_ptr<fl::Bitmap>()> splashClass;

  explicit VUXPicView(const rt::Value& params = nullptr);
  void removeView();
  const std::shared_ptr<fl::Bitmap>& logo() const { return _logo; }

 private:
  std::shared_ptr<fl::Bitmap> _logo;
};

class CModuleVUXPic : public CModuleBase {
  KESTROVE_CLASS(CModuleVUXPic, CModuleBase, "kestrove.startup")
 public:
  CModuleVUXPic() : CModuleBase("CModuleVUXPic") {}
  const std::unique_ptr<VUXPicView>& view() const { return _view; }

 protected:
  void onEnter(const rt::Value& params) override;
  // Only while entered: the picture goes.
  void onExit(const rt::Value& params) override;

 private:
  std::unique_ptr<VUXPicView> _view;
};

class CModuleLogo : public CModuleBase {
  KESTROVE_CLASS(CModuleLogo, CModuleBase, "kestrove.startup")
 public:
  CModuleLogo() : CModuleBase("CModuleLogo") {}

 protected:
  // Enters the update state; the logo state stays entered until the loading screen leaves it.
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
};
