#include "story/WorldMapChapterView.h"

#include "assets/VFlashImageLoader.h"
#include "data/CDataStory.h"
#include "fl/Bitmap.h"
#include "fl/MovieClip.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "story/StoryData.h"

bool WorldMapChapterView::_isGuiding6 = false;

WorldMapChapterView::WorldMapChapterView(std::shared_ptr<fl::MovieClip> ui, int currentChapterID,
                                         std::shared_ptr<VFlashImageLoader> bgMC)
    : VFlashLayer(""), _ui(std::move(ui)), _bgMC(std::move(bgMC)), _currentChapterId(currentChapterID) {
  addChild(std::make_shared<fl::Bitmap>(std::make_shared<fl::BitmapData>(960, 640, true, 0)));
  _isRefreshUI = _isHeroMove = false;
  _isGuiding6 = false;
  if (_ui) {
    addChild(_ui);
    auto layer = _ui->getChild<fl::DisplayObjectContainer>("map_bg_layer");
    auto pos = layer ? layer->getChild<fl::DisplayObjectContainer>("chapterMapImagePos") : nullptr;
    if (pos && _bgMC) pos->addChild(_bgMC);
  }
  auto data = story::storyData();
  _numLevel = data ? data->getNumOfChaptLevel(_currentChapterId) : 0;
}

void WorldMapChapterView::addButtonSound(const std::shared_ptr<fl::DisplayObject>& displayObject) {
  if (!displayObject || displayObject.get() == this) return;
  VFlashLayer::addButtonSound(displayObject);
}
