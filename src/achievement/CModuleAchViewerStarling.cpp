/*
 * Loads what the achievement screen needs side by side, then builds its two halves and pushes them
 * as one scene. Each entry gets a number that its final callback remembers; leaving takes a new
 * number, so the callback can tell that its answers are out of date. Results arrive in the order
 * of the task list, and build reads them by that position. The scene pointer links entry and exit:
 * it is set only once a scene is about to be pushed, and leaving uses it to decide what to take
 * down.
 */
#include "achievement/CModuleAchViewerStarling.h"

#include <string>
#include <utility>
#include <vector>

#include "achievement/AchievementViewAlt.h"
#include "achievement/AchievementViewStarling.h"
#include "artlib/StarlingSwfManager.h"
#include "assets/CClass.h"
#include "common/MessageBox.h"
#include "data/GuideService.h"
#include "extensions/UmengameManager.h"
#include "fl/MovieClip.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolAsync.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rt/Json.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"
#include "ui/VUXScene.h"

namespace {

constexpr const char* kGuide = "guide_achievement";

// A request task: a reply carrying the key errcode fails it (whatever the value; the reply is the error
// handed on), and so does a reply that lacks what the screen shows (complete says what is missing, or ""),
// else the reply is its result.
CToolAsync::Task requestTask(const char* route, std::string (*complete)(const rt::Value& reply)) {
  // Tasks report through done with the error first: a null first value means success, and the
  // result follows it. The route and the check are captured by value because the reply comes after
  // this function has returned.
  return [route, complete](CToolAsync::Done done) {
    auto answered = [route, complete, done](const rt::Value& reply) {
      // Tested before completeness, so a refusal is passed on whole and the server's text can
      // still be read from it, instead of being reported as a missing list.
      if (reply.isObject() && reply.has("errcode")) {
        done({reply});
        return;
      }
      const std::string missing = complete(reply);
      if (!missing.empty()) {
        CToolLog::o()->warn(std::string("CModuleAchViewerStarling: ") + route + " brought " + missing + ": " +
                            rt::JSON::stringify(reply));
        done({rt::Value(std::string(route) + " brought " + missing)});
        return;
      }
      done({rt::Value(nullptr), reply});
    };
    CRemoteCall::o()->request(route, rt::Value::object(), CRemoteCall::Action(answered));
  };
}

// The achievement list: achData, a list.
std::string infoComplete(const rt::Value& reply) {
  return reply.isObject() && reply.get("achData").isArray() ? "" : "no achData list";
}

// The counts: progress and maxProgress, each an object by achievement id.
std::string progressComplete(const rt::Value& reply) {
  // Names the first key that is missing, so a reply without both is reported as "no progress
  // object". Empty objects pass: a player without any counts still gets the screen.
  if (!reply.isObject()) return "no reply object";
  for (const char* key : {"progress", "maxProgress"})
    if (!reply.get(key).isObject()) return std::string("no ") + key + " object";
  return "";
}

}  // namespace

CModuleAchViewerStarling::CModuleAchViewerStarling() : CModuleBase(NAME) {}
CModuleAchViewerStarling::~CModuleAchViewerStarling() = default;

void CModuleAchViewerStarling::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  CEngine::enterModule("CModuleNetworkLoading");
  // The number must be renewed before it is read, or the callback would carry that of the previous
  // entry.
  newEntry();
  const unsigned entry = entryNumber();
  std::weak_ptr<CModuleAchViewerStarling> weak =
      std::static_pointer_cast<CModuleAchViewerStarling>(shared_from_this());
  CToolAsync::parallel(
      std::vector<CToolAsync::Task>{
          [](CToolAsync::Done done) {
            CClass::getClassAsync(TAB_SYMBOL, FLASH_LIBRARY, nullptr, [done](const rt::ValueList& args) {
              const rt::Value cls = args.empty() ? rt::Value(nullptr) : args[0];
              if (cls.isNullish()) {
                done({rt::Value(std::string("no class ") + TAB_SYMBOL + " in " + FLASH_LIBRARY)});
                return;
              }
              done({rt::Value(nullptr), cls});
            });
          },
          [](CToolAsync::Done done) {
            StarlingSwfManager::o()->loadStarlingSwf(
                ART_LIBRARY,
                [done] {
                  // The load callback brings no result, so success is judged by asking the manager
                  // for the art.
                  if (!StarlingSwfManager::o()->getSwf(ART_LIBRARY)) {
                    done({rt::Value(std::string("no art ") + ART_LIBRARY)});
                    return;
                  }
                  // No result is handed on, but the task still takes up the second place in the
                  // results, which keeps the two replies at 2 and 3.
                  done({rt::Value(nullptr)});
                },
                30, StarlingSwfManager::FORMAT_DEFAULT);
          },
          requestTask(ROUTE_INFO, infoComplete), requestTask(ROUTE_PROGRESS, progressComplete)},
      [weak, entry](const CToolAsync::Args& args) {
        // Done before the checks below, since returning first would leave the overlay up when the
        // screen was left during loading.
        CEngine::exitModule("CModuleNetworkLoading");
        auto self = weak.lock();
        // Stops when the module is gone, when a newer entry or a leave has changed the number, or
        // when the module is not entered. Without the number, leaving and entering again quickly
        // could build the screen from the first entry's answers.
        if (!self || !self->inEntry(entry) || !self->isEnter()) return;
        if (!args.empty() && args[0].truthy()) {
          const rt::Value& why = args[0];
          // The error is either a text made by a task here or the server's reply object, which is
          // written out as JSON for the log.
          CToolLog::o()->warn(
              "CModuleAchViewerStarling: " +
              (why.isString() ? why.asString() : "a request failed: " + rt::JSON::stringify(why)) +
              "; nothing shown, the screen is left");
          // No dead end: the player is told (the server's text, else the general failure text) and the
          // screen, which shows nothing, leaves.
          MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(why)));
          CEngine::exitModule(NAME);
          return;
        }
        const rt::Value results = args.size() > 1 ? args[1] : rt::Value(nullptr);
        // One place per task; build indexes the array without checking its size again.
        if (!results.isArray() || results.size() != 4) {
          CToolLog::o()->warn("CModuleAchViewerStarling: the entry's results are incomplete; nothing shown");
          return;
        }
        self->build(results);
      });
  auto* guides = GuideService::inst();
  // Once step 2 is completed this no longer holds, so later entries do not send the event again.
  if (guides->isGuide(kGuide, 1) && !guides->isGuide(kGuide, 2)) {
    UmengameManager::Event("EVENT_C1_GOTOSEARCH2");
    guides->nextGuide(kGuide);
  }
}

// Expects the class at 0, the achievement reply at 2 and the counts at 3. If the clip cannot be
// made it returns before any scene exists, and a later leave has nothing to pop.
void CModuleAchViewerStarling::build(const rt::Value& results) {
  auto cls = results[0].as<fl::SymbolClass>();
  _movieClip = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!_movieClip) {
    CToolLog::o()->warn(std::string("CModuleAchViewerStarling: ") + TAB_SYMBOL + " is no movie clip; nothing shown");
    return;
  }
  _userAchData = results[2].get("achData");
  _userData = results[3];
  // The list view is made first because the display-list view takes it in its constructor and
  // fills it when the first tab is chosen.
  _viewStarling = std::make_shared<AchievementViewStarling>();
  _view = std::make_shared<AchievementViewAlt>(_movieClip, _userAchData, _userData, _viewStarling);
  auto scene = std::make_shared<VFlashStarlingScene>();
  scene->flashScene->normalLayer()->addChild(_view);
  scene->starlingScene->normalLayer()->addChild(_viewStarling);
  _scene = scene;
  VUXDirector::o()->pushScene(scene, nullptr, true);
}

// A leave without an entry does nothing. The new entry number turns answers still on their way
// into stale ones.
void CModuleAchViewerStarling::onExit(const rt::Value& params) {
  if (!isEnter()) return;
  newEntry();
  // The member is emptied before the director is called, so this scene cannot be taken down twice.
  auto scene = std::exchange(_scene, nullptr);
  std::weak_ptr<CModuleAchViewerStarling> weak =
      std::static_pointer_cast<CModuleAchViewerStarling>(shared_from_this());
  // Handed to the director with the scene, or run at once when there is none. It holds the module
  // weakly, since it may run after the module is gone.
  auto drop = [weak] {
    if (auto self = weak.lock()) {
      self->_view = nullptr;
      self->_movieClip = nullptr;
      self->_userAchData = nullptr;
    }
  };
  if (scene) {
    auto* director = VUXDirector::o();
    // popScene is not told which scene to take and acts on the running one. If another scene is on
    // top, popping would close that one, so this scene is removed by its pointer instead.
    if (director->runningScene() == std::static_pointer_cast<IScene>(scene)) {
      director->popScene(drop);
    } else {
      CToolLog::o()->warn("CModuleAchViewerStarling: the screen's scene is not running; it is removed");
      director->removeScene(scene, drop);
    }
  } else {
    drop();
  }
  CModuleBase::onExit(params);
}
