// The prologue: six guided battles before the story chapters. Its progress is guide steps on the
// server: "guide_prelude_0_0" (the introduction seen), each level's start and end guides (a level is
// completed once its end guide is at step 1) and "guide_prelude_7_0" (the closing cut-scene seen).
//
// CDataPrelude holds the six level rows: built-in ones whose dramas, heads, names, titles and
// descriptions the table "prelude" replaces row by row (sorted on "levelid" as text; an empty or
// missing description reads "点击开始战斗"; ids and guides are never replaced). Table rows beyond the
// sixth have no level and are left out (logged); a head that is no content key keeps the built-in one.
//
// CModulePrelude ("CModuleWorldPrelude") enters with optional {callback, cb}: the wait overlay while
// the head pictures, "drama.swf" and "prelude.swf", and the GPU art "prelude_movie" load side by side;
// then a scene of its own with sound. A player who has seen the introduction gets the map at once;
// otherwise the introduction clip and movie play, then cut-scene 325, whose end marks the introduction
// seen and builds the map with the (hidden) fight panel above it. Leaving removes the scene, if one was
// pushed; the removal's end lets the map go (unless the module was entered again meanwhile) and calls
// cb; callback is called right after the module is marked left (the world map's tutorial then enters an
// unfinished prologue anew). Loads that finish after a leave build nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kernel/CModuleBase.h"
#include "rt/Value.h"
#include "ui/CModuleScene.h"

class PreludeFightView;
class PreludeMainView;
class SwfMovieClip;
class VFlashStarlingScene;
namespace fl {
class MovieClip;
}

class CModulePrelude : public CModuleScene {
  KESTROVE_CLASS(CModulePrelude, CModuleScene, "kestrove.story")
 public:
  static constexpr const char* NAME = "CModuleWorldPrelude";
  static constexpr const char* LIBRARY = "prelude.swf";
  static constexpr const char* MOVIE_LIBRARY = "prelude_movie";
  static constexpr const char* DESC_SYMBOL = "vux.game.view.prelude.mc_desc";
  static constexpr const char* MAIN_SYMBOL = "vux.game.view.prelude.Main";
  static constexpr const char* FIGHT_SYMBOL = "vux.game.view.prelude.Fight";
  static constexpr int INTRO_DRAMA = 325;
  CModulePrelude() : CModuleScene(NAME) {}

  // Replaces the callback of the current entry parameters.
  void setCallback(const rt::Value& cb);
  const rt::Value& params() const { return _params; }
  const rt::Value& enterParam() const { return _params; }

  // For the views.
  void showFightView(const rt::Value& row);
  void hideBottomTxt();
  void reflashUI();
  void enterDrama();
  void onModuleUILoaded();

  const std::shared_ptr<PreludeMainView>& mainView() const { return _mainView; }
  const std::shared_ptr<PreludeFightView>& fightView() const { return _fightView; }
  const std::shared_ptr<VFlashStarlingScene>& scene() const { return _mainScence; }
  const std::shared_ptr<SwfMovieClip>& movie() const { return _movie; }
  const std::shared_ptr<fl::MovieClip>& descClip() const { return _desc; }
  const std::vector<std::string>& uiList() const { return _uiList; }

 public:
  void exit(const rt::Value& params = nullptr) override;

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  void moduleUI();
  void loaded();
  void playMovie();

  std::shared_ptr<PreludeMainView> _mainView;
  std::shared_ptr<VFlashStarlingScene> _mainScence;
  std::shared_ptr<PreludeFightView> _fightView;
  rt::Value _params = rt::Value::object();
  std::vector<std::string> _uiList{"drama.swf", LIBRARY};
  std::shared_ptr<SwfMovieClip> _movie;
  std::shared_ptr<fl::MovieClip> _desc;
  // The entry's callback, from its leaving until exit has marked the module left.
  rt::Value _leftCallback = nullptr;
};

class CDataPrelude : public CDataModuleBase {
  KESTROVE_CLASS(CDataPrelude, CDataModuleBase, "kestrove.story")
 public:
  static constexpr const char* NAME = "CDataPrelude";
  static constexpr const char* TABLE = "prelude";
  static constexpr int LEVELS = 6;
  CDataPrelude() : CDataModuleBase(NAME) {}

  const rt::Value& data() const { return _data; }
  void data(const rt::Value& v) { _data = v; }
  rt::Value getData(const rt::Value& params = nullptr) override;
  void setData(const rt::Value& data, const rt::Value& params = nullptr) override;
  // The six built-in rows.
  static rt::Value builtInRows();

 protected:
  void onInit(const rt::Value& params) override;
  void onDestroy(const rt::Value& params) override;

 private:
  rt::Value _data;
};
