// The screen of one story chapter over its art "vux.game.view.story.ChapterView" c: a transparent
// full-stage catcher first, then the art with the background picture placed at
// "map_bg_layer"."chapterMapImagePos".
#pragma once

#include <memory>

#include "ui/VFlashLayer.h"

class VFlashImageLoader;
namespace fl {
class MovieClip;
}

class WorldMapChapterView : public VFlashLayer {
  KESTROVE_CLASS(WorldMapChapterView, VFlashLayer, "vux.game.view.story")
 public:
  WorldMapChapterView(std::shared_ptr<fl::MovieClip> ui = nullptr, int currentChapterID = 0,
                      std::shared_ptr<VFlashImageLoader> bgMC = nullptr);

  // Set false by every construction; the chapter's guide script sets it, the stage node clears it.
  static bool _isGuiding6;

  const std::shared_ptr<fl::MovieClip>& ui() const { return _ui; }
  const std::shared_ptr<VFlashImageLoader>& bgMC() const { return _bgMC; }
  int currentChapterId() const { return _currentChapterId; }
  int numLevel() const { return _numLevel; }

 protected:
  void addButtonSound(const std::shared_ptr<fl::DisplayObject>& displayObject) override;

  std::shared_ptr<fl::MovieClip> _ui;
  std::shared_ptr<VFlashImageLoader> _bgMC;
  int _currentChapterId = 0;
  int _numLevel = 0;
  bool _isRefreshUI = false;
  bool _isHeroMove = false;
};
