// The start-up module between the splash and the login screen, on its loading screen (AutoUpdateView):
//
// 1. Its screen's two libraries load under the splash; then the splash and the logo state go and the
//    loading scene is pushed in the same step.
// 2. The loading tip and the version check run side by side. The check's reply may stop the start-up
//    at a forced update (a confirm-only box that never closes), offer an update (cancel goes on), or go
//    straight on to the content update. The update shows "资源更新中" as it begins; one that brings no
//    file for kSlowUpdateMs asks the player (kSlowUpdate): confirm tries again, cancel goes on without
//    it (the table archive then comes from the bundle unless a current copy is stored).
// 3. Once both the tip and the content update are done, the gate starts the preload chain, once: six
//    steps strictly one after another (Flash libraries, tables, first art libraries, home-screen art
//    and card placeholders, sounds, battle asset groups), the bar at (step - 1 + ratio) / 6. It ends
//    with the text table and the state "CStateNotLogin".
//
// A table archive that did not come from the bundle and cannot be read (a failed download, a broken
// copy), inflates to more than the setting "tables.maxInflatedBytes" (32 MiB by default), has a member
// that does not parse (as JSON text, within "json.maxValues") or lacks one of neededTables() is refused,
// logged as an error: its stored copy is forgotten and the bundle's copy read instead, once; its MD5 is
// remembered, so that a later start reads the bundle's copy at once rather than fetch the same archive. When the
// bundle's copy fails too, a box says "加载错误" and the start-up stops (logged). An archive is taken
// whole or not at all. A sound archive that cannot be read is logged and
// the chain goes on without sounds.
//
// Every callback holds the module weakly. The login module leaves this module once its own screen is
// up; leaving pops the loading scene.
#pragma once

#include <cstddef>
#include <cstdint>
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
  // A content update that brings no file this long (after it began, or since its last file) asks the
  // player: try again, or go on with what is on the device (the bundle's tables where no current copy
  // is stored).
  static constexpr double kSlowUpdateMs = 10000;
  static constexpr const char* kSlowUpdate = "资源更新缓慢，是否重试？";
  static constexpr const char* kTableArchiveMaxBytesSetting = "tables.maxInflatedBytes";
  static constexpr size_t kDefaultTableArchiveMaxBytes = size_t{32} << 20;
  // The values all members of a table archive may build together (each member is also bounded on its
  // own by json.maxValues), counted before any is built: an archive past it is refused whole. The sample
  // pack's 37 tables build 8,613 values (0.5 MB); a pack of real size, the sample's rows forty times
  // over (6 MB of text), 344,521 (22 MB). The bound is about three times that; a value costs at most
  // about 120 bytes (an empty object), so an archive within it holds at most about 120 MB.
  static constexpr const char* kTableArchiveMaxValuesSetting = "tables.maxValues";
  static constexpr size_t kDefaultTableArchiveMaxValues = 1000000;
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
  void _watchUpdate();
  void _updateIsSlow(int run);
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
  bool _archiveArrived = false;  // the table archive last read had bytes
  int _updateRun = 0;            // the content update's attempt; callbacks of an earlier one are let go
  uint32_t _slowTimer = 0;
  bool _wentOnWithoutUpdate = false;
  rt::Value _step;
  std::shared_ptr<rt::Zip> _zip;
};
