// The start-up module between the splash and the login screen, on its loading screen (AutoUpdateView):
//
// 1. Its screen's two libraries load under the splash; then the splash and the logo state go and the
//    loading scene is pushed in the same step.
// 2. The loading tip and the version check run side by side. The check's reply may stop the start-up
//    at a forced update (a confirm-only box that never closes), offer an update (cancel goes on), or go
//    straight on to the content update.
// 3. Once both the tip and the content update are done, the gate starts the preload chain, once: six
//    steps strictly one after another (Flash libraries, tables, first art libraries, home-screen art
//    and card placeholders, sounds, battle asset groups), the bar at (step - 1 + ratio) / 6. It ends
//    with the text table and the state "CStateNotLogin".
//
// A table archive that did not come from the bundle and cannot be read (a failed download, a broken
// copy), inflates to more than the setting "tables.maxInflatedBytes" (32 MiB by default), has a member
// that does not parse (as JSON text, within "json.maxValues") or lacks one of neededTables() is refused,
// logged as an error: its stored copy is forgotten and the bundle's copy read instead, once. When the
// bundle's copy fails too, a box says "加载错误" and the start-up stops (logged). An archive is taken
// whole or not at all. A sound archive that cannot be read is logged and
// the chain goes on without sounds.
//
// Every callback holds the module weakly. The login module leaves this module once its own screen is
// up; leaving pops the loading scene.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/CModuleBase.h"
#include "rt/ByteArray.h"
#include "rt/Value.h"
#include "rt/Zip.h"
#include "startup/AutoUpdateView.h"

class CModuleLoadingAndUpdate : public CModuleBase {
  KESTROVE_CLASS(CModuleLoadingAndUpdate, CModuleBase, "kestrove.startup")
 public:
  static constexpr int STEP_LOADINGSWF = 1;
  static constexpr int STEP_LOADINGJSON = 2;
  static constexpr int STEP_LOADINGSTARLINGSWF = 3;
  static constexpr int STEP_LOADINGMAIN = 4;
  static constexpr int STEP_LOADINGSound = 5;
  static constexpr int STEP_LOADINGBattle = 6;
  static constexpr int STEP_NUM = 6;

  // The Flash libraries of the first step, in loading order.
  static const std::vector<std::string>& swfList();
  static constexpr const char* kTableArchive = "alljson.zip";
  static constexpr const char* kSoundArchive = "app:/asset/media/allsound.zip";
  static constexpr const char* kLoadError = "加载错误";
  static constexpr const char* kTableArchiveMaxBytesSetting = "tables.maxInflatedBytes";
  static constexpr size_t kDefaultTableArchiveMaxBytes = size_t{32} << 20;
  // The values all members of a table archive may build together (each member is also bounded on its
  // own by json.maxValues): an archive past it is refused whole.
  static constexpr const char* kTableArchiveMaxValuesSetting = "tables.maxValues";
  static constexpr size_t kDefaultTableArchiveMaxValues = 4000000;
  // The tables a table archive must have: those the login and game initialisation read.
  static const std::vector<std::string>& neededTables();

  CModuleLoadingAndUpdate() : CModuleBase("CModuleLoadingAndUpdate") {}

  // Whether the version text is lower than the rule's value: texts compare code unit by code unit (a
  // proper prefix is lower); a number compares with the version read as a number (a dotted version is
  // no number: false); anything else, or nothing, is not lower.
  static bool isVersionLower(const std::string& version, const rt::Value& value);
  // The art of the home screen for the time of day.
  static std::string mainSceneLibrary();

  const std::shared_ptr<AutoUpdateView>& view() const { return _view; }
  const rt::Value& step() const { return _step; }
  bool updateComplete() const { return _updateComplete; }
  bool loadTipComplete() const { return _loadTipComplete; }
  // Whether the start-up stopped on a load error.
  bool stopped() const { return _stopped; }

  // The decision on the version check's reply (public for the decision table's tests).
  void onCheckVersionCmp(const rt::Value& reply);

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  std::weak_ptr<CModuleLoadingAndUpdate> weakSelf();

  void onModuleUILoaded();
  void _loadingTips();
  void checkVersion();
  void openDownload(const rt::Value& url);
  void _checkUpdate();
  void _checkLoadStart();
  void setRatioWithStep(double ratio);

  void _loadSwf();
  void _loadJson();
  void _readTableArchive(const std::shared_ptr<rt::ByteArray>& bytes, bool fromBundle);
  void _takeTables(bool fromBundle);
  void _tableArchiveFailed(bool fromBundle, const std::string& why);
  void _loadStarlingSwf();
  void _loadMainSceneBg();
  void _loadSound();
  void _loadBattle();
  void _allLoadEnd();

  std::shared_ptr<AutoUpdateView> _view;
  bool _updateComplete = false;
  bool _loadTipComplete = false;
  bool _loadStarted = false;
  bool _ended = false;
  bool _stopped = false;
  rt::Value _step;
  std::shared_ptr<rt::Zip> _zip;
};
