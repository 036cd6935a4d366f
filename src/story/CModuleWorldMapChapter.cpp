/*
 * Opens one chapter's map: it works out which pictures the chapter needs, preloads them, loads the
 * art, and pushes a scene built from both. The static helpers turn chapter and stage numbers into
 * file, symbol and picture names, so that loading and lookup agree. Every step after onEnter
 * carries the entry number and stops if that entry is no longer current. No request is sent:
 * onModuleRequestComplete is called directly once the view is built.
 */
#include "story/CModuleWorldMapChapter.h"

#include <cmath>

#include "assets/CClass.h"
#include "assets/VFlashImageLoader.h"
#include "assets/VFlashImagePreload.h"
#include "data/CDataStory.h"
#include "fl/MovieClip.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CToolLog.h"
#include "kernel/CUpdateManager.h"
#include "kernel/FPathUtils.h"
#include "story/StoryData.h"
#include "story/WorldMapChapterView.h"
#include "ui/VUXDirector.h"


std::string CModuleWorldMapChapter::artFile(int chapter) { return "worldmapchapter" + std::to_string(chapter) + ".swf"; }
std::string CModuleWorldMapChapter::artSymbol(int chapter) {
  return "vux.game.view.story.ChapterView" + std::to_string(chapter);
}
std::string CModuleWorldMapChapter::background(int chapter) { return "chapterBG" + std::to_string(chapter) + ".jpg"; }

std::string CModuleWorldMapChapter::headPicture(int chapter, int stage) {
  // This stage's picture is settled before the story data is consulted, so it holds even when that
  // data is absent.
  if (chapter == 1 && stage == 5 &&
      CUpdateManager::compareVersion(CUpdateManager::getApplicationVersionNumber(), "2.2.0"))
    return "card_head_7011_1.png";
  auto data = story::storyData();
  if (!data) return "";
  // Row ids are chapter, stage and difficulty: chapter 3 stage 4 reads "3_4_1".
  std::string id = std::to_string(chapter) + "_" + std::to_string(stage) + "_1";
  rt::Value head;
  // A row that cannot be read costs only its own picture; the exception must not escape, as
  // onEnter calls this in a loop with the overlay already up.
  try {
    head = data->getConfig(id).get("headpic");
  } catch (const std::exception& e) {
    CToolLog::o()->warn(std::string("CModuleWorldMapChapter: ") + e.what());
    return "";
  }
  std::string name = head.isString() ? head.asString() : "";
  if (!FPathUtils::isValidKey(name)) {
    CToolLog::o()->warn("CModuleWorldMapChapter: stage " + id + " has no usable head picture: " + head.toString());
    return "";
  }
  return name;
}

void CModuleWorldMapChapter::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  _enterParam = params;
  // Parameters that are no object, or a chapterId that is no finite number, give chapter 0; a
  // fraction is cut, so 2.7 gives 2.
  double chapter = params.isObject() ? params.get("chapterId").toNumber() : NAN;
  _currentChapterId = std::isfinite(chapter) ? static_cast<int>(std::trunc(chapter)) : 0;
  unsigned entry = openEntry();
  CEngine::enterModule(story::OVERLAY);
  auto data = story::storyData();
  int stages = data ? data->getNumOfChaptLevel(_currentChapterId) : 0;
  // The list is rebuilt on each entry, background first, then the heads in stage order. Stages
  // without a usable head are skipped, so a position in the list is not a stage number.
  _pictureList = {background(_currentChapterId)};
  for (int n = 1; n <= stages; ++n)
    if (std::string head = headPicture(_currentChapterId, n); !head.empty()) _pictureList.push_back(head);
  rt::Value list = rt::Value::array();
  for (const auto& p : _pictureList) list.push(p);
  std::weak_ptr<CModuleWorldMapChapter> me = std::static_pointer_cast<CModuleWorldMapChapter>(shared_from_this());
  VFlashImagePreload::preloadList(list, [me, entry] {
    if (auto self = me.lock()) self->moduleUI(entry);
  });
}

void CModuleWorldMapChapter::moduleUI(unsigned entry) {
  if (!current(entry)) return;
  // Unlike the picture list, this one grows over the module's life: after chapters 1 and 2 it
  // holds "chapterFront.swf", "worldmapchapter1.swf" and "worldmapchapter2.swf". It is extended
  // only once the preload has ended for a current entry.
  _uiList.push_back(artFile(_currentChapterId));
  std::weak_ptr<CModuleWorldMapChapter> me = std::static_pointer_cast<CModuleWorldMapChapter>(shared_from_this());
  CClass::loadSwf(_uiList, nullptr, [me, entry](const rt::ValueList&) {
    if (auto self = me.lock()) self->onModuleUILoaded(entry);
  });
}

void CModuleWorldMapChapter::onModuleUILoaded(unsigned entry) {
  if (!current(entry)) return;
  auto cls = CClass::getClassDirect(artSymbol(_currentChapterId), artFile(_currentChapterId));
  auto mc = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  // The overlay is still up at this point, so it is taken down before the module leaves itself.
  if (!mc) {
    CToolLog::o()->error("CModuleWorldMapChapter: no symbol " + artSymbol(_currentChapterId) + " after loading " +
                         artFile(_currentChapterId) + "; the chapter is left");
    CEngine::exitModule(story::OVERLAY);
    CEngine::exitModule(NAME);
    return;
  }
  auto bg = std::make_shared<VFlashImageLoader>();
  bg->setImageSource(background(_currentChapterId));
  _mainView = std::make_shared<WorldMapChapterView>(mc, _currentChapterId, bg);
  _mainScence = std::make_shared<VFlashStarlingScene>();
  _mainScence->flashScene->normalLayer()->addChild(_mainView);
  onModuleRequestComplete(entry);
}

void CModuleWorldMapChapter::onModuleRequestComplete(unsigned entry) {
  if (!current(entry)) return;
  // The overlay makes way just before the push, when the view is complete.
  CEngine::exitModule(story::OVERLAY);
  pushOwnScene(_mainScence);
}

void CModuleWorldMapChapter::onExit(const rt::Value& params) {
  // Closing the entry first turns any preload or load still running into a no-op, and a repeated
  // leave returns here.
  if (!closeEntry()) return;
  CModuleBase::onExit(params);
  CEngine::exitModule(story::OVERLAY);
  // The chapter goes once its scene has, unless the module was entered again meanwhile.
  auto view = _mainView;
  // Holding the view by value ties the detaching to the chapter being left, whatever _mainView
  // holds by the time the scene has gone.
  auto unhook = [view] {
    if (view) view->removeFromParent(false);
  };
  popOwnScene(unhook, [this] {
    _mainView = nullptr;
    _mainScence = nullptr;
  });
}
