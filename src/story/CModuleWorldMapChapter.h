// The chapter map module ("CModuleWorldMapChapter"), entered with {chapterId}: shows the wait overlay,
// preloads the chapter's background ("chapterBG" c ".jpg") and its stages' head pictures (each stage's
// difficulty-1 headpic; chapter 1 stage 5 "card_head_7011_1.png" from version 2.2.0 on), then loads the
// art list (the front panel's "chapterFront.swf" and every chapter art asked for so far), builds
// WorldMapChapterView over "vux.game.view.story.ChapterView" c in a scene of both halves and pushes it.
//
// Only the current entry builds: a preload or load that ends after the module was left (or entered
// again) does nothing. A missing art symbol takes the overlay down and leaves the module (logged).
// Leaving pops the scene; its end detaches the view.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "rt/Value.h"
#include "ui/CModuleScene.h"

class VFlashStarlingScene;
class WorldMapChapterView;

class CModuleWorldMapChapter : public CModuleScene {
  KESTROVE_CLASS(CModuleWorldMapChapter, CModuleScene, "kestrove.story")
 public:
  static constexpr const char* NAME = "CModuleWorldMapChapter";
  static constexpr const char* FRONT_LIBRARY = "chapterFront.swf";
  CModuleWorldMapChapter() : CModuleScene(NAME) {}

  // The chapter's art file, symbol and background picture.
  static std::string artFile(int chapter);
  static std::string artSymbol(int chapter);
  static std::string background(int chapter);
  // The head picture of a stage ("" for none): the story row's difficulty-1 headpic, or chapter 1
  // stage 5's replacement from version 2.2.0 on. A headpic that is no content key counts as none (logged).
  static std::string headPicture(int chapter, int stage);

  const std::shared_ptr<WorldMapChapterView>& mainView() const { return _mainView; }
  const std::shared_ptr<VFlashStarlingScene>& mainScene() const { return _mainScence; }
  int currentChapterId() const { return _currentChapterId; }
  const std::vector<std::string>& uiList() const { return _uiList; }
  // The pictures of the last entry's preload, in order.
  const std::vector<std::string>& pictureList() const { return _pictureList; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  void moduleUI(unsigned entry);
  void onModuleUILoaded(unsigned entry);
  void onModuleRequestComplete(unsigned entry);

  int _currentChapterId = 0;
  std::shared_ptr<WorldMapChapterView> _mainView;
  std::shared_ptr<VFlashStarlingScene> _mainScence;
  rt::Value _enterParam;
  std::vector<std::string> _uiList{FRONT_LIBRARY};
  std::vector<std::string> _pictureList;
};
