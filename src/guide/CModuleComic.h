// The opening comic: looping battle music, the skip overlay's library "comic/skip" (short name "skip"),
// then the pager on a scene of its own, pushed when the first page has loaded. Leaving pops that scene
// (only it, and only once it was pushed); once the pop has completed the overlay library goes, the
// entry's callback (when the entry had one) runs and the background music comes back, fading in.
// Loads that arrive after the exit build nothing.
#pragma once

#include <memory>

#include "kernel/CModuleBase.h"
#include "rt/Value.h"

class ComicController;
class VUXScene;

class CModuleComic : public CModuleBase {
  KESTROVE_CLASS(CModuleComic, CModuleBase, "kestrove.story")
 public:
  CModuleComic();
  ~CModuleComic() override;

  const std::shared_ptr<ComicController>& comicController() const { return _comicController; }
  const std::shared_ptr<VUXScene>& scene() const { return _scene; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  void _skipLoaded();

  rt::Value _params;
  std::shared_ptr<ComicController> _comicController;
  std::shared_ptr<VUXScene> _scene;
  bool _entered = false;
};
