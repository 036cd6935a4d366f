/*
 * Brings the client from the logo to the state before login: it shows the loading screen, checks
 * the version, updates the content and then preloads libraries, tables, art and sounds. The
 * loading tips and the version check start together, and _checkLoadStart() opens the preload chain
 * once the tips and the content update are both done. From there the end of one step calls the
 * next, and _step tells setRatioWithStep() which part of the bar to fill. Asynchronous callbacks
 * hold the module weakly and do nothing once it is gone. Unreadable tables stop the start-up,
 * while missing sounds do not.
 */
#include "startup/CModuleLoadingAndUpdate.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "artlib/StarlingSwfManager.h"
#include "assets/AssetGroupManager.h"
#include "assets/CClass.h"
#include "assets/JsonManager.h"
#include "common/MessageBox.h"
#include "common/QuestionBox.h"
#include "data/CDataEventLog.h"
#include "data/DataManagers.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CHttpRemoteCall.h"
#include "kernel/CToolDate.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/CUpdateManager.h"
#include "kernel/FPathUtils.h"
#include "kernel/ManufacturerUtils.h"
#include "rt/Error.h"
#include "rt/File.h"
#include "rt/Http.h"
#include "rt/Json.h"
#include "rt/Loop.h"
#include "rt/Sound.h"
#include "rt/System.h"
#include "guide/CardPlaceHolder.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

const std::vector<std::string>& CModuleLoadingAndUpdate::swfList() {
  static const std::vector<std::string> list = {
      "login.swf",   "loading.swf",  "msgbox.swf", "guide.swf",         "main.swf",        "card.swf",
      "checkin.swf", "guidepig.swf", "drama.swf",  "battle_normal.swf", "battle_skill.swf"};
  return list;
}

std::weak_ptr<CModuleLoadingAndUpdate> CModuleLoadingAndUpdate::weakSelf() {
  return std::static_pointer_cast<CModuleLoadingAndUpdate>(shared_from_this());
}

// The type of the limit picks the comparison: a string is compared as text, a missing limit is
// never undercut, and other values are compared as numbers, so "1.5" is lower than 2. If either
// side is not a number the answer is false, so an unusable rule does not ask for an update.
bool CModuleLoadingAndUpdate::isVersionLower(const std::string& version, const rt::Value& value) {
  if (value.isString()) return version < value.asString();
  if (value.isNullish()) return false;
  double v = rt::Value(version).toNumber();
  double limit = value.toNumber();
  return !std::isnan(v) && !std::isnan(limit) && v < limit;
}

// Reads the clock at the moment of the call, so the day or night art is settled when the main
// scene step begins.
std::string CModuleLoadingAndUpdate::mainSceneLibrary() {
  return CToolDate::isCurrentTimeAtNight() ? "mainSceneStarling" : "mainSceneStarling_day";
}

// ---- the loading screen ----------------------------------------------------------------------------------

void CModuleLoadingAndUpdate::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  CEventLogManager::addOnceUmengEvent("EVENT_BEGIN_LOAD_START");
  auto me = weakSelf();
  CClass::loadSwf({"msgbox.swf", "startloading.swf"}, nullptr, [me](const rt::ValueList&) {
    if (auto m = me.lock()) m->onModuleUILoaded();
  });
}

void CModuleLoadingAndUpdate::onModuleUILoaded() {
  CEngine::exitModule("CModuleVUXPic");
  auto cls = CClass::getClassDirect("startloading.loading", "startloading.swf");
  if (!cls) CToolLog::o()->error("CModuleLoadingAndUpdate: no symbol startloading.loading");
  // Without the symbol the view is built around null content and the start-up carries on; the log
  // line above is the only sign.
  _view = std::make_shared<AutoUpdateView>(cls ? cls->create() : nullptr);
  auto scene = std::make_shared<VFlashLayerScene>();
  scene->normalLayer()->addChild(_view);
  VUXDirector::o()->pushScene(scene, nullptr, false);
  CEngine::exitState("CStateLogo");
  // The loading screen is drawn once before the tips load and the version check starts: a check that
  // fails at once, followed by the tables' load, would otherwise take the start-up on before any frame
  // showed it.
  auto me = weakSelf();
  // The handler's id is known only once addFrameHandler has returned, so it sits in a shared cell
  // that the closure reads when it runs, in order to remove itself after one frame.
  auto handler = std::make_shared<uint64_t>(0);
  *handler = rt::Loop::main().addFrameHandler([me, handler] {
    rt::Loop::main().removeFrameHandler(*handler);
    // The module may have been left between the registration and the frame; then neither the tips
    // nor the version check start.
    if (auto m = me.lock(); m && m->isEnter()) {
      m->_loadingTips();
      m->checkVersion();
    }
  });
}

// Hides the tip line until there is a tip to show, then loads the table and picks one entry at
// random. Whether or not a tip was found, it sets _loadTipComplete and asks the gate, because the
// preload chain waits for this flag.
void CModuleLoadingAndUpdate::_loadingTips() {
  if (_view && _view->tipText) {
    _view->tipText->setText("");
    _view->tipText->setVisible(false);
  }
  AssetGroupManager::o()->enqueueInGroup("starttips", {rt::Value("starttips.json")});
  auto me = weakSelf();
  // Shared by the calls of the progress callback, so that the end is handled once even if it is
  // reported again.
  auto done = std::make_shared<bool>(false);
  AssetGroupManager::o()->loadQueue([me, done](double progress) {
    auto m = me.lock();
    // Progress that is not a number is taken as the end too, just like 1; otherwise the gate would
    // stay shut.
    if (!m || *done || (!std::isnan(progress) && progress != 1)) return;
    *done = true;
    rt::Value tips = JsonManager::o()->getJson("starttips");
    if (tips.isArray() && tips.size() > 0) {
      // With five tips and a random value of 0.7, floor(3.5) gives index 3. The min below keeps
      // the index within the table should the product ever reach its size.
      auto index = size_t(std::floor(rt::random() * double(tips.size())));
      rt::Value tip = tips.at(std::min(index, tips.size() - 1));
      if (m->_view && m->_view->tipText) {
        m->_view->tipText->setText(tip.isObject() ? tip.get("content").toString() : "");
        m->_view->tipText->setVisible(true);
      }
    } else {
      // An empty or missing table shows no tip; the start-up goes on.
      CToolLog::o()->warn("CModuleLoadingAndUpdate: no loading tips in starttips");
    }
    m->_loadTipComplete = true;
    m->_checkLoadStart();
  });
}

// ---- the version check -----------------------------------------------------------------------------------

void CModuleLoadingAndUpdate::checkVersion() {
  if (_view) {
    _view->setLoadingText("检测更新中");
    _view->setPercent(0);
  }
  rt::Value params = rt::Value::object({{"platform", ManufacturerUtils::getGamePlatform()},
                                        {"channel", CApplicationConfig::CHANID()},
                                        {"version", CUpdateManager::getApplicationVersionNumber()},
                                        {"userLevel", double(LevelDataManager::getLoginLevel())}});
  auto me = weakSelf();
  // Sends what the server needs to choose its rules; the reply is judged in onCheckVersionCmp(),
  // which also handles error replies.
  CHttpRemoteCall::request(CApplicationConfig::o()->UPDATE_SERVER, params, [me](const rt::Value& reply) {
    if (auto m = me.lock()) m->onCheckVersionCmp(reply);
  });
}

// Decides between a forced download, an offered one and going straight to the content update. A
// directUser entry comes first, then min-version, then suggest-update. For version "1.2" with
// min-version "1.1" and suggest-update "1.5", the first test fails and the second holds, so the
// player is offered the download and may go on without it. An error reply or a reply without
// version rules leads directly to _checkUpdate().
void CModuleLoadingAndUpdate::onCheckVersionCmp(const rt::Value& reply) {
  auto log = CToolLog::o();
  if (reply.isObject() && reply.get("errcode").truthy()) {
    _checkUpdate();
    return;
  }
  rt::Value data = reply.isObject() ? reply.get("data") : rt::Value();
  // Kept before the rules are examined, so the public configuration is available even when it
  // carries no version rules.
  if (!data.isNullish()) CEngine::setData("CDataPublicConfig", data);
  rt::Value rules = data.isObject() ? data.get("version") : rt::Value();
  if (!data.isObject() || rules.isNullish()) {
    _checkUpdate();
    log->debug("cannt find version config");
    return;
  }
  auto me = weakSelf();
  auto goOn = [me] {
    if (auto m = me.lock()) m->_checkUpdate();
  };
  rt::Value direct = data.get("directUser");
  // The entry counts only when it has its flag, a text and an address; if one is missing or empty,
  // the ordinary version rules below apply.
  if (direct.isObject() && direct.get("direct").truthy() && direct.get("update-text").truthy() &&
      direct.get("download-url").truthy()) {
    rt::Value msg = direct.get("update-text").toString();
    rt::Value url = direct.get("download-url");
    auto open = [me, url] {
      if (auto m = me.lock()) m->openDownload(url);
    };
    // A forced box is given no second action, so nothing from here leads on to _checkUpdate().
    if (direct.get("force").truthy()) {
      UnHideQuestionBox::popWithData(msg, open);
    } else {
      UnHideQuestionBox::popWithData(msg, open, goOn);
    }
    return;
  }
  std::string version = CUpdateManager::getApplicationVersionNumber();
  rt::Value url = rules.isObject() ? rules.get("download-url") : rt::Value();
  // Yields an empty value when the rules are not an object; isVersionLower() then says false and
  // the start-up goes on to the content update.
  auto rule = [&rules](const char* key) { return rules.isObject() ? rules.get(key) : rt::Value(); };
  // Tested before suggest-update, because a version below the minimum will often be below the
  // suggested one as well, and would then get the box that lets the player continue.
  if (isVersionLower(version, rule("min-version"))) {
    rt::Value text = rule("too-lower-text");
    rt::Value msg = text.truthy() ? text : rt::Value("您的游戏版本过低，需要更新！");
    bool android = ManufacturerUtils::getManufacturerType() == "Android";
    UnHideQuestionBox::popWithData(msg, [me, url, android] {
      if (android) return;
      if (auto m = me.lock()) m->openDownload(url);
    });
    log->debug("must update client");
  } else if (isVersionLower(version, rule("suggest-update"))) {
    rt::Value text = rule("update-text");
    rt::Value msg =
        text.truthy() ? text : rt::Value("游戏有" + rule("max-version").toString() + "版本了，需要更新吗？");
    UnHideQuestionBox::popWithData(
        msg,
        [me, url] {
          if (auto m = me.lock()) m->openDownload(url);
        },
        goOn);
    log->debug("can update client");
  } else {
    _checkUpdate();
    log->debug("dont update client");
  }
}

void CModuleLoadingAndUpdate::openDownload(const rt::Value& url) {
  rt::navigateToURL(rt::URLRequest(url.toString()), "_blank");
}

// ---- the content update and the gate ---------------------------------------------------------------------

void CModuleLoadingAndUpdate::_checkUpdate() {
  auto* update = CUpdateManager::o();
  update->loadAppCheckFile();
  update->loadStorageCheckFile();
  auto me = weakSelf();
  // Numbers this attempt. Callbacks carry the number they were started with and are ignored once
  // it differs from _updateRun, so after a retry neither the progress nor the end of the abandoned
  // attempt has any effect.
  const int run = ++_updateRun;
  // The update is under way from now on: the player sees it, and is asked after a while without its end.
  if (_view) {
    _view->setLoadingText("资源更新中");
    _view->setPercent(0);
  }
  // Started before the request, so that a remote check file which never arrives also leads to the
  // question.
  _watchUpdate();
  update->loadRemoteCheckFile([me, run] {
    CUpdateManager::o()->loadDiffectFiles(
        [me, run](double ratio) {
          auto m = me.lock();
          if (!m || !m->_view || m->_updateRun != run) return;
          m->_watchUpdate();  // a file came: the wait starts over
          m->_view->setLoadingText("资源更新中");
          m->_view->setPercent(ratio);
        },
        [me, run] {
          auto m = me.lock();
          // The end counts once, and only for the current attempt: a late one must not act after a
          // retry or after the player has chosen to go on.
          if (!m || m->_updateRun != run || m->_updateComplete) return;
          // Stops the wait first, or the slow update question could still appear over the preload.
          rt::clearTimeout(m->_slowTimer);
          m->_updateComplete = true;
          m->_checkLoadStart();
        });
  });
}

// Restarts the single wait timer. It is called when an attempt begins and again at each progress
// report of the current attempt, so kSlowUpdateMs measures the silence since the last sign of life
// and not the length of the whole update.
void CModuleLoadingAndUpdate::_watchUpdate() {
  auto me = weakSelf();
  const int run = _updateRun;
  rt::clearTimeout(_slowTimer);
  _slowTimer = rt::setTimeout(
      [me, run] {
        if (auto m = me.lock()) m->_updateIsSlow(run);
      },
      kSlowUpdateMs);
}

// Asks the player whether to try again or go on without the update. It does nothing when the timer
// belongs to an older attempt, when the update has ended in the meantime, or when the module has
// been left.
void CModuleLoadingAndUpdate::_updateIsSlow(int run) {
  if (run != _updateRun || _updateComplete || !_isEnter) return;
  CToolLog::o()->warn("CModuleLoadingAndUpdate: the content update has brought nothing for " +
                      std::to_string(static_cast<int>(kSlowUpdateMs)) + " ms; the player is asked");
  auto me = weakSelf();
  QuestionBox::popWithData(
      kSlowUpdate,
      [me] {
        if (auto m = me.lock()) m->_checkUpdate();  // try again (what is under way is let go)
      },
      [me] {
        auto m = me.lock();
        // The update keeps running while the box is open; if it has finished by the time of the
        // answer, there is nothing left to skip.
        if (!m || m->_updateComplete) return;
        CToolLog::o()->warn("CModuleLoadingAndUpdate: the player goes on without the content update");
        // Raising the number cuts off the running attempt, whose progress reports would otherwise
        // overwrite the bar and text during the preload.
        ++m->_updateRun;
        // _loadJson() reads this flag to take the bundle's tables when no local copy exists,
        // instead of starting a download the player has just declined to wait for.
        m->_wentOnWithoutUpdate = true;
        m->_updateComplete = true;
        m->_checkLoadStart();
      });
}

// The gate for the preload chain. The end of the tips, the end of the update and the player's
// choice to go on all call it, in whichever order they happen; _loadStarted makes sure the chain
// begins once.
void CModuleLoadingAndUpdate::_checkLoadStart() {
  if (!_loadTipComplete || !_updateComplete || _loadStarted) return;
  _loadStarted = true;
  _loadSwf();
}

// Turns the progress within one step, from 0 to 1, into progress over the whole chain. Steps count
// from 1: in step 3 at ratio 0.5 the bar stands at 2.5 / STEP_NUM.
void CModuleLoadingAndUpdate::setRatioWithStep(double ratio) {
  if (_view) _view->setPercent((_step.toNumber() - 1 + ratio) / STEP_NUM);
}

// ---- the preload chain -----------------------------------------------------------------------------------

void CModuleLoadingAndUpdate::_loadSwf() {
  // _step has to be set before setRatioWithStep(), which computes the position from it.
  _step = STEP_LOADINGSWF;
  setRatioWithStep(0);
  auto me = weakSelf();
  CClass::loadSwf(
      swfList(), nullptr,
      [me](const rt::ValueList&) {
        auto m = me.lock();
        if (!m) return;
        m->setRatioWithStep(1);
        m->_loadJson();
      },
      nullptr,
      [me](double fraction) {
        auto m = me.lock();
        // A progress report that comes in after the next step has begun is dropped; it would be
        // drawn in the wrong part of the bar.
        if (m && m->_step.toNumber() == STEP_LOADINGSWF) m->setRatioWithStep(fraction);
      });
}

namespace {
// The setting "tables.maxInflatedBytes": a positive whole number, else the default.
// A bound from a setting: a positive whole number, else the default.
size_t boundSetting(const char* key, size_t fallback) {
  std::string text = rt::Settings::o().get(key);
  // Demanding a leading digit matters because strtoull also accepts blanks and signs, and would
  // turn "-1" into a huge number.
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return fallback;
  char* end = nullptr;
  unsigned long long n = std::strtoull(text.c_str(), &end, 10);
  // Text after the digits, as in "500k", and zero both give the default. The last test matters
  // where size_t is narrower than unsigned long long.
  if (*end != '\0' || n == 0 || n > SIZE_MAX) return fallback;
  return static_cast<size_t>(n);
}

size_t tableArchiveMaxBytes() {
  return boundSetting(CModuleLoadingAndUpdate::kTableArchiveMaxBytesSetting,
                      CModuleLoadingAndUpdate::kDefaultTableArchiveMaxBytes);
}
}  // namespace

// The tables an archive has to contain; _takeTables() refuses one that lacks any of them. The
// names are compared with what AssetGroupManager::getName makes of the member names.
const std::vector<std::string>& CModuleLoadingAndUpdate::neededTables() {
  static const std::vector<std::string> list = {"servers", "lang_cn", "xdataDic", "xdata", "story"};
  return list;
}

// Chooses which copy of the table archive to read. The bundle's copy is read directly when the
// server's was refused before, or when the player skipped the update and there is no local copy;
// otherwise loadFileBytes() supplies it. The fromBundle flag travels with the bytes, so a later
// failure knows whether the bundle is still left to try.
void CModuleLoadingAndUpdate::_loadJson() {
  _step = STEP_LOADINGJSON;
  std::string key = CApplicationConfig::o()->RESOURCE_PATH_MEDIA + kTableArchive;
  // No current local copy: it is downloaded, which is no bundle copy either.
  bool fromBundle = CUpdateManager::o()->getLocalPath(key).rfind(rt::File::kAppScheme, 0) == 0;
  auto me = weakSelf();
  const bool refused = CUpdateManager::o()->isRefused(key);
  if (!fromBundle && (refused || (_wentOnWithoutUpdate && CUpdateManager::o()->getLocalPath(key).empty()))) {
    // The server's copy was refused at an earlier start, or the player went on without the update: the
    // bundle's serves without fetching it (again).
    CToolLog::o()->warn("CModuleLoadingAndUpdate: the server's " + std::string(kTableArchive) +
                        (refused ? " was refused before" : " was not fetched") + "; reading the bundle's");
    if (FPathUtils::o()->readFileToByteArrayAsyncUrl(FPathUtils::o()->getAppPath(key),
                                                     [me](const std::shared_ptr<rt::ByteArray>& bytes) {
                                                       if (auto m = me.lock()) m->_readTableArchive(bytes, true);
                                                     }))
      return;
    // Passing true says that the bundle has already been tried, so the failure goes straight to
    // stopping the start-up.
    _tableArchiveFailed(true, "the bundle has none");
    return;
  }
  CUpdateManager::o()->loadFileBytes(key, [me, fromBundle](const std::shared_ptr<rt::ByteArray>& bytes) {
    if (auto m = me.lock()) m->_readTableArchive(bytes, fromBundle);
  });
}

void CModuleLoadingAndUpdate::_readTableArchive(const std::shared_ptr<rt::ByteArray>& bytes, bool fromBundle) {
  // Remembers whether any bytes came at all: _tableArchiveFailed() treats an archive that came and
  // was unusable differently from one that never arrived.
  _archiveArrived = bytes != nullptr;
  // A fresh object for each attempt, so that the listeners of a failed server copy are not carried
  // over to the bundle's copy. The member keeps it alive until its events have come.
  _zip = std::make_shared<rt::Zip>();
  auto me = weakSelf();
  auto failed = [me, fromBundle](rt::Event& e) {
    auto m = me.lock();
    if (!m) return;
    auto* err = dynamic_cast<rt::ErrorEvent*>(&e);
    m->_tableArchiveFailed(fromBundle, err ? err->text : e.type());
  };
  // The listeners are attached before loadBytes(), so that an outcome announced during that call
  // is not missed.
  _zip->addEventListener(rt::ErrorEvent::IO_ERROR, failed);
  _zip->addEventListener(rt::Zip::PARSE_ERROR, failed);
  _zip->addEventListener(rt::Event::COMPLETE, [me, fromBundle](rt::Event&) {
    if (auto m = me.lock()) m->_takeTables(fromBundle);
  });
  rt::ZipLimits limits;
  limits.totalBytes = tableArchiveMaxBytes();
  // A single member may never be allowed more than the whole archive, so a small total from the
  // settings lowers this limit too.
  limits.memberBytes = std::min(limits.memberBytes, limits.totalBytes);
  _zip->loadBytes(bytes, limits);
}

void CModuleLoadingAndUpdate::_takeTables(bool fromBundle) {
  // Every member is read before any is kept: an archive is taken whole or not at all. The values all
  // members would build are counted first, so that an archive past the bound builds none.
  std::vector<std::pair<std::string, rt::Value>> tables;
  std::string refused;
  const size_t maxValues = boundSetting(kTableArchiveMaxValuesSetting, kDefaultTableArchiveMaxValues);
  size_t counted = 0;
  // Each member is counted against what the earlier ones have left. With a bound of 100 and 70
  // already counted, the next may use 30; a count of 31 refuses the archive and ends the loop. The
  // loop condition also keeps the subtraction from going below zero.
  for (size_t i = 0; i < _zip->getFileCount() && counted <= maxValues; ++i) {
    const rt::ZipFile* file = _zip->getFileAt(i);
    if (file->filename.ends_with('/')) continue;
    std::string_view text(reinterpret_cast<const char*>(file->content->data()), file->content->length());
    counted += rt::JSON::countValues(text, maxValues - counted);
    if (counted > maxValues)
      refused = "its members build more than " + std::to_string(maxValues) + " values (" + file->filename +
                " past them)";
  }
  size_t valuesLeft = maxValues;
  for (size_t i = 0; i < _zip->getFileCount() && refused.empty(); ++i) {
    const rt::ZipFile* file = _zip->getFileAt(i);
    if (file->filename.ends_with('/')) continue;  // a folder
    std::string name;
    // A name that getName() rejects costs only that member. If it was one of the needed tables,
    // the check further down still refuses the archive.
    try {
      name = AssetGroupManager::getName(file->filename);
    } catch (const std::exception& e) {
      CToolLog::o()->warn("CModuleLoadingAndUpdate: table member " + file->filename + " skipped: " + e.what());
      continue;
    }
    // Rewinds the content, since reading starts at the current position and the whole member is
    // wanted.
    file->content->setPosition(0);
    rt::Value table;
    std::string why;
    bool pastBudget = false;
    if (!rt::JSON::tryParseWithin(file->content->readUTFBytes(file->content->length()), valuesLeft, table, &why,
                                  &pastBudget))
      refused = pastBudget ? "its members build more than " + std::to_string(maxValues) + " values (" +
                                 file->filename + " past them)"
                           : "its member " + file->filename + " does not parse: " + why;
    else
      tables.emplace_back(std::move(name), std::move(table));
  }
  // Skipped when there is already a reason to refuse, so that the first reason is the one that
  // gets logged.
  for (const auto& needed : neededTables()) {
    if (!refused.empty()) break;
    bool found = std::any_of(tables.begin(), tables.end(), [&](const auto& t) { return t.first == needed; });
    if (!found) refused = "it has no table \"" + needed + "\"";
  }
  if (!refused.empty()) {
    // Up to here the tables are only in the local list, so a refused archive leaves nothing behind
    // in the asset manager.
    _tableArchiveFailed(fromBundle, refused);
    return;
  }
  setRatioWithStep(1);
  if (auto* assets = CEngine::assetManager()) {
    for (auto& [name, table] : tables) assets->addObject(name, table);
  }
  _loadStarlingSwf();
}

// Gives the start-up one fallback. When the server's copy fails, the bundle's is read with
// fromBundle set to true; if that one fails as well, this method is entered again, skips the
// fallback and stops the start-up.
void CModuleLoadingAndUpdate::_tableArchiveFailed(bool fromBundle, const std::string& why) {
  auto log = CToolLog::o();
  log->error(std::string(kLoadError) + ": " + kTableArchive + " (" + why + ")");
  std::string key = CApplicationConfig::o()->RESOURCE_PATH_MEDIA + kTableArchive;
  std::string bundlePath = FPathUtils::o()->getAppPath(key);
  auto me = weakSelf();
  if (!fromBundle) {
    // Whatever copy failed is not read again: the bundle's copy serves, now and at the next start. An
    // archive that came and was refused is not fetched again either (a failed download may be retried).
    if (_archiveArrived)
      CUpdateManager::o()->refuseStorageCopy(key);
    else
      CUpdateManager::o()->forgetStorageCopy(key);
    // A false result means the read did not begin and the callback will not take over, so control
    // falls through to the stop below.
    if (FPathUtils::o()->readFileToByteArrayAsyncUrl(bundlePath, [me](const std::shared_ptr<rt::ByteArray>& bytes) {
          if (auto m = me.lock()) m->_readTableArchive(bytes, true);
        })) {
      log->warn("CModuleLoadingAndUpdate: reading the bundle's " + std::string(kTableArchive) + " instead");
      return;
    }
  }
  // No further step is called from here, so the preload chain ends with the error box.
  _stopped = true;
  log->error("CModuleLoadingAndUpdate: the start-up stops: no readable " + std::string(kTableArchive));
  MessageBox::popWithData(kLoadError);
}

void CModuleLoadingAndUpdate::_loadStarlingSwf() {
  _step = STEP_LOADINGSTARLINGSWF;
  CEventLogManager::addOnceUmengEvent("EVENT_BEGIN_LOAD_MIDDLE");
  setRatioWithStep(0);
  auto me = weakSelf();
  StarlingSwfManager::o()->loadMultiStarlingSwf(
      {"battle_normal", "smallcard", "battle_gate"},
      [me] {
        auto m = me.lock();
        if (!m) return;
        m->setRatioWithStep(1);
        m->_loadMainSceneBg();
      },
      [me](double ratio) {
        auto m = me.lock();
        // The same guard as in _loadSwf(): only reports that belong to the current step move the
        // bar.
        if (m && m->_step.toNumber() == STEP_LOADINGSTARLINGSWF) m->setRatioWithStep(ratio);
      },
      30, StarlingSwfManager::FORMAT_DEFAULT);
}

void CModuleLoadingAndUpdate::_loadMainSceneBg() {
  _step = STEP_LOADINGMAIN;
  auto me = weakSelf();
  StarlingSwfManager::o()->loadMultiStarlingSwf(
      {"mainSceneStarlingCommon", mainSceneLibrary()},
      [me] {
        auto m = me.lock();
        if (!m) return;
        m->setRatioWithStep(1);
        // The card placeholders are loaded after the scene libraries, and the sound step waits for
        // them although the bar already shows this step as full.
        CardPlaceHolder::loadHolder([me] {
          if (auto m = me.lock()) m->_loadSound();
        });
      },
      [me](double ratio) {
        if (auto m = me.lock()) m->setRatioWithStep(ratio);
      },
      30, StarlingSwfManager::FORMAT_DEFAULT);
}

// Unpacks the sound archive and registers its members. Each way out, whether a missing file, a
// broken archive or a finished one, leads to _loadBattle(), since the chain has no other way to
// continue.
void CModuleLoadingAndUpdate::_loadSound() {
  _step = STEP_LOADINGSound;
  auto me = weakSelf();
  auto failed = [me](const std::string& why) {
    auto m = me.lock();
    if (!m) return;
    // Without sounds the game still runs: the chain goes on.
    CToolLog::o()->error(std::string(kLoadError) + ": " + kSoundArchive + " (" + why +
                         "); going on without it");
    m->_loadBattle();
  };
  bool reading = FPathUtils::o()->readFileToByteArrayAsyncUrl(
      kSoundArchive, [me, failed](const std::shared_ptr<rt::ByteArray>& bytes) {
        auto m = me.lock();
        if (!m) return;
        // Takes the place of the table archive, which is no longer needed once _takeTables() has
        // finished.
        m->_zip = std::make_shared<rt::Zip>();
        auto onError = [failed](rt::Event& e) {
          auto* err = dynamic_cast<rt::ErrorEvent*>(&e);
          failed(err ? err->text : e.type());
        };
        m->_zip->addEventListener(rt::ErrorEvent::IO_ERROR, onError);
        m->_zip->addEventListener(rt::Zip::PARSE_ERROR, onError);
        m->_zip->addEventListener(rt::Event::COMPLETE, [me](rt::Event&) {
          auto m = me.lock();
          if (!m) return;
          m->setRatioWithStep(1);
          // A local reference keeps the archive, and the members pointed to in the loop, alive
          // even if _zip is replaced.
          auto zip = m->_zip;
          auto* assets = CEngine::assetManager();
          for (size_t i = 0; i < zip->getFileCount(); ++i) {
            const rt::ZipFile* file = zip->getFileAt(i);
            // The guard is per member: a name or sound that cannot be used is logged and skipped,
            // and the rest are still added.
            try {
              std::string name = AssetGroupManager::getName(file->filename);
              auto sound = std::make_shared<rt::Sound>();
              std::string why;
              if (!sound->loadCompressedDataFromByteArray(*file->content, file->content->length(), &why)) {
                CToolLog::o()->debug("CModuleLoadingAndUpdate: sound member " + file->filename +
                                     " skipped: " + why);
                continue;
              }
              if (assets) assets->addSound(name, sound);
            } catch (const std::exception& e) {
              CToolLog::o()->debug("CModuleLoadingAndUpdate: sound member " + file->filename +
                                   " skipped: " + e.what());
            }
          }
          m->_loadBattle();
        });
        m->_zip->loadBytes(bytes);
      });
  // When the read cannot begin, the callback above will not report it, so the failure is handled
  // here.
  if (!reading) failed("no such file");
}

void CModuleLoadingAndUpdate::_loadBattle() {
  _step = STEP_LOADINGBattle;
  auto* groups = AssetGroupManager::o();
  // Both groups are queued before the one loadQueue() call, so its progress covers them together.
  groups->enqueueInGroup("battlemusic", {rt::Value("battle.mp3")});
  groups->enqueueInGroup("BattleMC_battleMovie", {rt::Value("B_others.xml"), rt::Value("B_s_dead.xml"),
                                                  rt::Value("B_minusAtlas.xml"), rt::Value("common_bg.atf")});
  auto me = weakSelf();
  groups->loadQueue([me](double progress) {
    auto m = me.lock();
    if (!m) return;
    m->setRatioWithStep(std::isnan(progress) ? 1 : progress);
    // Not a number counts as finished here as well, as in _loadingTips(). The end may be reported
    // more than once, which _allLoadEnd() absorbs.
    if (std::isnan(progress) || progress == 1) m->_allLoadEnd();
  });
}

void CModuleLoadingAndUpdate::_allLoadEnd() {
  if (_ended) return;
  _ended = true;
  // Comes after _takeTables() has registered the language table and before the next state, which
  // may need texts.
  CToolLanguage::o()->init();
  CEngine::changeState("CStateNotLogin");
}

void CModuleLoadingAndUpdate::onExit(const rt::Value& params) {
  // A second exit must not get as far as popScene(), where it would take away a scene that is not
  // this module's.
  if (!_isEnter) return;
  rt::clearTimeout(_slowTimer);
  CModuleBase::onExit(params);
  auto me = weakSelf();
  VUXDirector::o()->popScene([me] {
    // The view is let go only when the pop reports its end, so the module's reference lasts while
    // the scene is being removed.
    if (auto m = me.lock()) m->_view = nullptr;
  });
}
