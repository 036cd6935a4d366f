// The notice board module ("CModuleBoard"): loads the banner art of "board.swf" and pushes the board in a
// scene of its own. Entered with a parameter object it opens the tab parseInt(defaultView) (0 when that
// does not parse); entered without one it opens the tab of its previous entry (1 at first).
// CBoardFlags::inBoard is true from the banner's arrival until the exit starts. Leaving takes away only
// a scene this module pushed; a banner that arrives after the exit builds nothing.
#pragma once

#include <memory>

#include "kernel/CModuleBase.h"
#include "quests/QuestsModules.h"

class BoardView;
class VFlashLayerScene;
namespace fl {
class MovieClip;
}

class CModuleBoard : public CModuleBase, public CBoardFlags {
  KESTROVE_CLASS(CModuleBoard, CModuleBase, "kestrove.quests.board")
 public:
  static constexpr const char* NAME = "CModuleBoard";
  static constexpr const char* LIBRARY = "board.swf";
  static constexpr const char* BANNER = "board.banner";
  CModuleBoard() : CModuleBase(NAME) {}

  int defaultView() const { return _defaultView; }
  const std::shared_ptr<BoardView>& view() const { return _view; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  void onLoaded(unsigned entry, const rt::Value& cls);

  std::shared_ptr<fl::MovieClip> _movieClip;
  std::shared_ptr<BoardView> _view;
  std::shared_ptr<VFlashLayerScene> _scene;
  int _defaultView = 1;
};
