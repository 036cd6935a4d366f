/*
 * Supplies the prologue's level rows and runs its screen, from loading through the introduction to
 * the map. CDataPrelude lays table rows over built-in ones, and CModulePrelude enters that data
 * module first because the heads it preloads come from those rows. Control then moves through
 * callbacks: the joined loads lead to the scene and the movie, the movie's end to the cut-scene,
 * and its end to the views. Late steps hold a weak pointer and an entry number, so one from an
 * entry already left builds nothing. Leaving is split: onExit starts the scene's removal, and exit
 * runs the caller's callback afterwards.
 */
#include "story/CModulePrelude.h"

#include <algorithm>

#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "artlib/SwfMovieClip.h"
#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "assets/JsonManager.h"
#include "assets/VFlashImagePreload.h"
#include "data/GuideService.h"
#include "fl/MovieClip.h"
#include "gpu/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CToolArray.h"
#include "kernel/CToolAsync.h"
#include "kernel/CToolLog.h"
#include "kernel/FPathUtils.h"
#include "story/PreludeViews.h"
#include "story/StoryData.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"
#include "ui/VUXScene.h"

// ---- CDataPrelude -------------------------------------------------------------------------------------

rt::Value CDataPrelude::builtInRows() {
  // The order here is the level order. Index 0 becomes level 1, with guides "guide_prelude_1_0"
  // and "guide_prelude_1_1" and the texts "name1", "title1" and "desc1".
  static const struct {
    const char* head;
    const char* drama;
  } kRows[LEVELS] = {{"card_head_8010_1.png", "351"}, {"card_head_8011_1.png", "353"}, {"card_head_8013_1.png", "355"},
                     {"card_head_8014_1.png", "357"}, {"card_head_8012_1.png", "359"}, {"card_head_3000_1.png", "349"}};
  rt::Value rows = rt::Value::array();
  for (int i = 0; i < LEVELS; ++i) {
    const std::string n = std::to_string(i + 1);
    rows.push(rt::Value::object({{"levelid", i + 1},
                                 {"head", kRows[i].head},
                                 {"guideid", "guide_prelude_" + n + "_0"},
                                 {"endguideid", "guide_prelude_" + n + "_1"},
                                 {"dramaid", kRows[i].drama},
                                 {"name", "name" + n},
                                 {"title", "title" + n},
                                 {"desc", "desc" + n}}));
  }
  return rows;
}

rt::Value CDataPrelude::getData(const rt::Value&) { return _data; }
void CDataPrelude::setData(const rt::Value& data, const rt::Value&) { _data = data; }

void CDataPrelude::onInit(const rt::Value& params) {
  CDataModuleBase::onInit(params);
  // The built-in rows go in first, so a missing or empty table still leaves a full set of levels.
  _data = builtInRows();
  rt::Value table = JsonManager::o()->getJson(TABLE);
  if (!table.isArray() || table.size() == 0) return;
  // Table rows pair with levels by their position after this sort, not by the levelid itself: the
  // first sorted row fills level 1 even if its levelid is 2.
  table = CToolArray::sortOn(table, "levelid");
  if (table.size() > static_cast<size_t>(LEVELS))
    CToolLog::o()->warn("CDataPrelude: the table has " + std::to_string(table.size()) + " rows; those beyond the " +
                        std::to_string(LEVELS) + " levels are left out");
  for (size_t i = 0; i < table.size() && i < static_cast<size_t>(LEVELS); ++i) {
    const rt::Value src = table[i];
    rt::Value row = _data[i];
    // A table entry that is not an object gives an empty value for every key, so its level still
    // ends up with the default description.
    auto field = [&src](const char* key) { return src.isObject() ? src.get(key) : rt::Value(); };
    row.set("dramaid", field("dramaid"));
    rt::Value head = field("head");
    if (head.isString() && !FPathUtils::isValidKey(head.asString()))
      CToolLog::o()->warn("CDataPrelude: level " + std::to_string(i + 1) + " keeps its head; not a picture name: " +
                          head.asString());
    else
      row.set("head", head);
    row.set("title", field("title"));
    row.set("name", field("name"));
    rt::Value desc = field("desc");
    row.set("desc", desc.truthy() ? desc : rt::Value("点击开始战斗"));
  }
}

void CDataPrelude::onDestroy(const rt::Value& params) {
  _data = nullptr;
  CDataModuleBase::onDestroy(params);
}

// ---- CModulePrelude -----------------------------------------------------------------------------------

void CModulePrelude::setCallback(const rt::Value& cb) {
  // onExit reads the callback out of these parameters, so a replacement counts until the moment of
  // leaving. onEnter installs new parameters, so one set before an entry is lost.
  if (!_params.isObject()) _params = rt::Value::object();
  _params.set("callback", cb);
}

void CModulePrelude::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  _params = params.isObject() ? params : rt::Value::object();
  // The overlay goes up before the loads start, because cached loads can end inside moduleUI and
  // their completion takes it down.
  CEngine::enterModule(story::OVERLAY);
  moduleUI();
}

void CModulePrelude::moduleUI() {
  // Entering the data module runs its onInit, which fills the rows read on the next line.
  CEngine::enterDataModule(CDataPrelude::NAME);
  rt::Value rows = CEngine::getData(CDataPrelude::NAME);
  // A row whose head is not a string has no picture to preload and is passed over.
  rt::Value heads = rt::Value::array();
  if (rows.isArray())
    for (const auto& row : rows.items())
      if (rt::Value head = row.get("head"); head.isString()) heads.push(head);
  const unsigned entry = openEntry();
  std::weak_ptr<CModulePrelude> weak = std::static_pointer_cast<CModulePrelude>(shared_from_this());
  std::vector<std::string> libraries = _uiList;
  // The tasks hold copies of their lists and no pointer to the module, so they can outlive it.
  // Each reports an empty result, since only the end of all three matters.
  CToolAsync::parallel(
      std::vector<CToolAsync::Task>{
          [heads](CToolAsync::Done done) { VFlashImagePreload::preloadList(heads, [done] { done({}); }); },
          [libraries](CToolAsync::Done done) {
            CClass::loadSwf(libraries, nullptr, [done](const rt::ValueList&) { done({}); });
          },
          [](CToolAsync::Done done) {
            StarlingSwfManager::o()->loadStarlingSwf(MOVIE_LIBRARY, [done] { done({}); }, 30,
                                                     StarlingSwfManager::FORMAT_DEFAULT);
          }},
      [weak, entry](const CToolAsync::Args&) {
        // This comes before the entry check on purpose: onExit does not take the overlay down, so
        // a leave during the loads would otherwise keep it on screen.
        CEngine::exitModule(story::OVERLAY);
        auto self = weak.lock();
        // Cached loads may end inside the entry itself; a leave moves the entry on.
        if (!self || !self->inEntry(entry)) return;
        self->loaded();
      });
}

void CModulePrelude::loaded() {
  // The scene must exist before playMovie, which puts its clips on the scene's two halves, and
  // onModuleUILoaded builds nothing without it.
  _mainScence = std::make_shared<VFlashStarlingScene>();
  pushOwnScene(_mainScence);
  playMovie();
}

void CModulePrelude::playMovie() {
  if (GuideService::inst()->isGuide("guide_prelude_0_0", 1)) {
    onModuleUILoaded();
    return;
  }
  // The description clip is optional: without its symbol the movie still plays alone.
  auto cls = CClass::getClassDirect(DESC_SYMBOL, LIBRARY);
  _desc = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (_desc) {
    _desc->gotoAndStop(1);
    _desc->setX(128.8);
    _desc->setY(565.45);
    _mainScence->flashScene->normalLayer()->addChild(_desc);
  } else {
    CToolLog::o()->warn(std::string("CModulePrelude: no symbol ") + DESC_SYMBOL);
  }
  auto swf = StarlingSwfManager::o()->getSwf(MOVIE_LIBRARY);
  _movie = swf ? swf->createMovieClip("mc_move") : nullptr;
  if (!_movie) {
    // Without the movie the introduction goes on to its cut-scene.
    CToolLog::o()->warn(std::string("CModulePrelude: no movie in ") + MOVIE_LIBRARY);
    enterDrama();
    return;
  }
  auto txtMC = std::dynamic_pointer_cast<gpu::DisplayObjectContainer>(_movie->getChildByName("txtMC"));
  if (auto txt = txtMC ? std::dynamic_pointer_cast<gpu::TextField>(txtMC->getChildByName("txt")) : nullptr)
    CFontUtils::setStarlingEmbeddedFonts(txt);
  _mainScence->starlingScene->normalLayer()->addChild(_movie);
  const unsigned entry = entryNumber();
  std::weak_ptr<CModulePrelude> weak = std::static_pointer_cast<CModulePrelude>(shared_from_this());
  // The handler is set before the movie starts. It holds the module weakly because the module owns
  // the movie, and a strong pointer would keep both alive.
  _movie->setCompleteFunction([weak, entry](SwfMovieClip& clip) {
    // Once: the movie stops on its last run.
    clip.setCompleteFunction(nullptr);
    auto self = weak.lock();
    if (self && self->inEntry(entry)) self->enterDrama();
  });
  // Both clips start together here. The GPU movie is started at frame 0, while the Flash clip's
  // first frame is 1, where gotoAndStop has held it since it was made.
  _movie->gotoAndPlay(0);
  if (_desc) _desc->gotoAndPlay(1);
}

void CModulePrelude::enterDrama() {
  const unsigned entry = entryNumber();
  std::weak_ptr<CModulePrelude> weak = std::static_pointer_cast<CModulePrelude>(shared_from_this());
  CEngine::enterModule("CModuleDRAMA",
                       rt::Value::object({{"dramaID", INTRO_DRAMA},
                                          {"callback", rt::Value::function([weak, entry](const rt::ValueList&) {
                                             // The guide step is recorded outside the entry check,
                                             // so the introduction counts as seen even if the
                                             // module was left during the cut-scene. Only building
                                             // the map needs the entry to be current.
                                             GuideService::inst()->nextGuide("guide_prelude_0_0");
                                             auto self = weak.lock();
                                             if (self && self->inEntry(entry)) self->onModuleUILoaded();
                                             return rt::Value();
                                           })}}));
}

void CModulePrelude::onModuleUILoaded() {
  // onExit clears the scene, so a call after leaving stops here.
  if (!_mainScence) return;
  auto main = CClass::getClassDirect(MAIN_SYMBOL, LIBRARY);
  auto fight = CClass::getClassDirect(FIGHT_SYMBOL, LIBRARY);
  // Both symbols are needed before either view is made, so the map never stands without its fight
  // panel. When both are missing, the log names the main one.
  if (!main || !fight) {
    CToolLog::o()->error(std::string("CModulePrelude: no symbol ") + (main ? FIGHT_SYMBOL : MAIN_SYMBOL) +
                         "; no map");
    return;
  }
  _mainView = std::make_shared<PreludeMainView>(main->createAs<fl::MovieClip>());
  _fightView = std::make_shared<PreludeFightView>(fight->createAs<fl::MovieClip>());
  // The panel starts hidden and is added after the map, which puts it above; showFightView brings
  // it up with a level's row.
  _fightView->hide();
  _mainScence->flashScene->normalLayer()->addChild(_mainView);
  _mainScence->flashScene->normalLayer()->addChild(_fightView);
}

void CModulePrelude::showFightView(const rt::Value& row) {
  if (!_fightView) return;
  _fightView->show();
  _fightView->refreshUI(row);
}

void CModulePrelude::hideBottomTxt() {
  if (_mainView) _mainView->hideBottomTxt();
}

void CModulePrelude::reflashUI() {
  if (_mainView) _mainView->reflashUI();
}

void CModulePrelude::onExit(const rt::Value& params) {
  // A second leave stops here, so the caller's functions are not run twice.
  if (!isEnter()) return;
  closeEntry();
  CModuleBase::onExit(params);
  // The parameters are kept in a local because a new entry may replace _params before the scene's
  // removal ends.
  rt::Value entered = _params;
  _mainScence = nullptr;
  // A new entry made meanwhile keeps its own views.
  auto forget = forThisEntry([](CModulePrelude& self) {
    self._mainView = nullptr;
    self._fightView = nullptr;
    self._movie = nullptr;
    self._desc = nullptr;
  });
  // cb runs once on either path: at the end of the removal, or directly below when there was no
  // scene to remove.
  if (!removeOwnScene([forget, entered] {
        forget();
        if (rt::Value cb = entered.get("cb"); cb.isFunction()) cb.call();
      })) {
    CToolLog::o()->info("CModulePrelude: left before its scene was up; nothing to remove");
    if (rt::Value cb = entered.get("cb"); cb.isFunction()) cb.call();
  }
  // The callback runs once the module is marked left (exit, below), so that it finds the prologue left
  // and may enter it again.
  _leftCallback = entered.get("callback");
}

void CModulePrelude::exit(const rt::Value& params) {
  CModuleBase::exit(params);
  // The member is emptied before the call, so a callback that enters and leaves the prologue again
  // does not find the old function still waiting.
  rt::Value callback = std::exchange(_leftCallback, rt::Value(nullptr));
  if (callback.isFunction()) callback.call();
}
