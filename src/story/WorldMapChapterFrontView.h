// The fixed panel over a chapter map, over "game.vux.story.view.Froground" of "chapterFront.swf": the
// chapter's name (one frame per chapter), its stars now/total and its income, and the close button,
// which clears every highlight and leaves the chapter map.
#pragma once

#include <memory>

#include "rt/Event.h"
#include "ui/VFlashLayer.h"

namespace fl {
class InteractiveObject;
class MovieClip;
class TextField;
}  // namespace fl

class WorldMapChapterFrontView : public VFlashLayer {
  KESTROVE_CLASS(WorldMapChapterFrontView, VFlashLayer, "vux.game.view.story")
 public:
  static constexpr const char* SYMBOL = "game.vux.story.view.Froground";
  static constexpr const char* LIBRARY = "chapterFront.swf";
  WorldMapChapterFrontView();

  void updateProgress(int now, int total);
  void updateComeIn(int comeIn);
  void setChapterName(int chapterId);
  // The feature buttons' tutorial marks (the panel's guides fill it).
  virtual void checkGuide() {}

  const std::shared_ptr<fl::MovieClip>& ui() const { return _ui; }
  const std::shared_ptr<fl::TextField>& progressTxt() const { return _progressTxt; }
  const std::shared_ptr<fl::TextField>& comeinTxt() const { return _comeinTxt; }
  const std::shared_ptr<fl::MovieClip>& chapterNameMC() const { return _chapterNameMC; }
  const std::shared_ptr<fl::InteractiveObject>& closeBtn() const { return _closeBtn; }

 protected:
  void onInitialize() override;
  void onDispose() override;
  void addButtonSound(const std::shared_ptr<fl::DisplayObject>& displayObject) override;

 private:
  void initUI();
  void onCloseBtnClick(rt::Event&);

  std::shared_ptr<fl::MovieClip> _ui;
  std::shared_ptr<fl::TextField> _progressTxt, _comeinTxt;
  std::shared_ptr<fl::MovieClip> _chapterNameMC;
  std::shared_ptr<fl::InteractiveObject> _closeBtn;
  rt::EventListener _onClose = rt::EventListener::bind(this, &WorldMapChapterFrontView::onCloseBtnClick);
};
