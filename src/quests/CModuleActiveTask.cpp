/*
 * Runs the daily activity panel from loading its art to leaving it, and sends the requests that
 * prepare the tasks, claim a box and claim free energy. Entering is a chain of callbacks: load the
 * library, build view and scene, fetch the list, push the scene, fill the panel. An entry number
 * taken at the start travels along the chain, and a step whose number is out of date builds
 * nothing. The fetched reply stays in _taskData, which later updates change in place before the
 * panel is redrawn.
 */
#include <cmath>
#include <memory>

#include "assets/CClass.h"
#include "common/MessageBox.h"
#include "fl/MovieClip.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "quests/ActiveTaskViews.h"
#include "quests/QuestsModules.h"
#include "rewards/RewardBox.h"
#include "rt/Json.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

namespace {

constexpr const char* kActiveOverlay = "CModuleNetworkLoading";
constexpr const char* kActiveLibrary = "activeTask.swf";
constexpr const char* kActiveMainSymbol = "vux.game.ui.dailyTask2.main";

// Activity routes succeed on errcode 0 alone; the channel's own 201-203 fail like the server's codes.
bool activeReplyOk(const rt::Value& reply) { return rt::Value::looseEquals(reply.get("errcode"), 0); }
// A box opened answers the boxes now taken and what it held.
bool awardReplyOk(const rt::Value& reply) {
  // A missing or null AwardFlag passes, and getAward then hands the panel an empty string. A flag
  // of another type, such as the number 30, makes the whole reply count as a failure.
  const rt::Value flag = reply.get("AwardFlag");
  return activeReplyOk(reply) && reply.get("award").isObject() && (flag.isNullish() || flag.isString());
}
// A failed claim: a warning (it names the route), the text (else the general failure text) in a box.
void claimFailed(const char* what, const rt::Value& reply) {
  CToolLog::o()->warn(std::string("CModuleActiveTask.") + what + " failed: " + rt::JSON::stringify(reply));
  MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply, {"msg"})));
}

}  // namespace

// Needs the module to be owned by a shared_ptr already, since shared_from_this has nothing to
// share before that. Callbacks take this weak handle so that a pending request does not keep the
// module alive.
std::weak_ptr<CModuleActiveTask> CModuleActiveTask::weakSelf() {
  return std::static_pointer_cast<CModuleActiveTask>(shared_from_this());
}

void CModuleActiveTask::handlerFreeEnergyTask(const rt::Value& tasks, const rt::Value& freeEnergy) {
  if (!tasks.isArray()) return;
  rt::Value noon = freeEnergy.get("hasNoonChance");
  // Noon is asked first and night only when noon is falsy, so noon false with night true still
  // gives an open row.
  bool open = (noon.truthy() ? noon : freeEnergy.get("hasNightChance")).truthy();
  rt::Value received = freeEnergy.get("recievedTime");
  for (const rt::Value& row : tasks.items()) {
    if (row.isObject() && rt::Value::looseEquals(row.get("taskid"), 16)) {
      // The row is changed in place, so every holder of this list sees the new state.
      row.set("progress", received);
      row.set("isEnableClick", open);
      return;
    }
  }
  // Reached only when no row has id 16, because the loop returns at the first match; running this
  // twice on one list therefore adds no second row.
  tasks.push(rt::Value::object({{"uid", ""}, {"progress", received}, {"taskid", 16}, {"isEnableClick", open}}));
}

// The reply handler captures only cb and not the module, so cb runs after success and failure
// alike, even if the module is gone by then.
void CModuleActiveTask::initActiveTask(std::function<void()> cb) {
  CEngine::enterModule(kActiveOverlay);
  CRemoteCall::o()->request(
      "main.activeTaskHandler.initTasks", rt::Value::object(), CRemoteCall::Action([cb](const rt::Value& reply) {
        if (activeReplyOk(reply)) {
          CToolLog::o()->debug("初始化活跃人物成功");
        } else {
          CToolLog::o()->debug("初始化活跃任务失败. err:" + reply.get("err").toString());
        }
        CEngine::exitModule(kActiveOverlay);
        if (cb) cb();
      }));
}

void CModuleActiveTask::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  // Null parameters become an empty object, so onExit can look up "cb" without testing for them.
  _enterParam = params.isNullish() ? rt::Value::object() : params;
  newEntry();
  // Read after newEntry, so the number belongs to this visit; the load and the request below carry
  // it along.
  unsigned entry = entryNumber();
  CEngine::enterModule(kActiveOverlay);
  auto me = weakSelf();
  CClass::loadSwf({kActiveLibrary}, nullptr, [me, entry](const rt::ValueList&) {
    if (auto self = me.lock()) self->onModuleUILoaded(entry);
  });
}

void CModuleActiveTask::onModuleUILoaded(unsigned entry) {
  if (!inEntry(entry)) {
    // The overlay put up by onEnter has to come down here, because a stale load starts no request
    // whose reply would do it.
    CEngine::exitModule(kActiveOverlay);
    return;
  }
  auto cls = CClass::getClassDirect(kActiveMainSymbol, kActiveLibrary);
  auto art = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!art) {
    CToolLog::o()->error("CModuleActiveTask: no symbol vux.game.ui.dailyTask2.main in activeTask.swf; no panel");
    CEngine::exitModule(kActiveOverlay);
    CEngine::exitModule(NAME);
    return;
  }
  // View and scene are built before the request but pushed only when a usable list has arrived, so
  // a refused list never shows an empty panel. The overlay stays up across both steps.
  _mainView = std::make_shared<ActiveTaskMain>(art);
  _mainScence = std::make_shared<VFlashLayerScene>();
  _mainScence->normalLayer()->addChild(_mainView);
  auto me = weakSelf();
  CRemoteCall::o()->request("main.activeTaskHandler.getTasks", rt::Value::object(),
                            CRemoteCall::Action([me, entry](const rt::Value& reply) {
                              if (auto self = me.lock()) {
                                self->onModuleRequestComplete(entry, reply);
                              } else {
                                CEngine::exitModule(kActiveOverlay);
                              }
                            }));
}

void CModuleActiveTask::onModuleRequestComplete(unsigned entry, const rt::Value& reply) {
  // Comes before the entry test, so a reply for a visit already left still takes down its overlay.
  CEngine::exitModule(kActiveOverlay);
  if (!inEntry(entry)) return;
  // A list without its rows or its points has nothing the panel can show: a failure like a refusal.
  const bool complete = reply.get("tasks").isArray() && reply.get("activeInfo").isObject();
  if (!activeReplyOk(reply) || !complete) {
    CToolLog::o()->warn(std::string("CModuleActiveTask: the task list ") +
                        (activeReplyOk(reply) ? "has no tasks list or no activeInfo object: " : "failed: ") +
                        rt::JSON::stringify(reply));
    CEngine::exitModule(NAME);
    MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply, {"msg"})));
    return;
  }
  // Set before the push and not in its callback, so leaving while the scene is still coming up
  // also removes it.
  _pushed = true;
  auto me = weakSelf();
  VUXDirector::o()->pushScene(
      _mainScence,
      [me, entry, reply] {
        auto self = me.lock();
        if (!self || !self->inEntry(entry) || !self->_mainView) return;
        rt::Value tasks = reply.get("tasks");
        // The free-energy row must be in the list before setActiveTask, which sorts and shows the
        // rows it is given.
        handlerFreeEnergyTask(tasks, reply.get("freeEnergy"));
        self->_taskData = reply;
        self->_mainView->setActiveTask(tasks);
        self->_mainView->setActiveInfo(reply.get("activeInfo"));
      },
      true);
}

void CModuleActiveTask::onExit(const rt::Value& params) {
  if (!isEnter()) return;
  CModuleBase::onExit(params);
  // A new number outdates the callbacks still under way from the visit that ends here. The removal
  // callback below carries this new number, so entering again before it runs protects the new
  // panel from being dropped.
  newEntry();
  unsigned entry = entryNumber();
  bool pushed = _pushed;
  _pushed = false;
  auto scene = _mainScence;
  if (!pushed || !scene) {
    _mainView = nullptr;
    return;
  }
  auto me = weakSelf();
  // Copied out before the removal, since another entry may replace _enterParam while the scene is
  // going away. It is called outside the entry test, so it runs even if the module was entered
  // again or destroyed.
  rt::Value cb = _enterParam.get("cb");
  VUXDirector::o()->removeScene(scene, [me, entry, cb] {
    if (auto self = me.lock(); self && self->inEntry(entry)) self->_mainView = nullptr;
    if (cb.truthy() && cb.isFunction()) cb.call();
  });
}

void CModuleActiveTask::getAward(int luck, std::function<void()> cb) {
  CEngine::enterModule(kActiveOverlay);
  auto me = weakSelf();
  CRemoteCall::o()->request(
      "main.activeTaskHandler.getAward", rt::Value::object({{"luck", luck}}),
      CRemoteCall::Action([me, cb](const rt::Value& reply) {
        if (!awardReplyOk(reply)) {
          CToolLog::o()->debug(reply.get("msg"), true);
          claimFailed("getAward", reply);
          CEngine::exitModule(kActiveOverlay);
          if (cb) cb();
          return;
        }
        auto self = me.lock();
        // Only the panel update needs the module; the reward boxes and the event below go out even
        // when it is gone.
        if (self && self->_mainView) self->_mainView->updateAwardFlag(reply.get("AwardFlag").isNullish() ? "" : reply.get("AwardFlag").toString());
        rt::Value award = reply.get("award");
        // Each pair is the key in the award and the name the reward box expects. An award of coin
        // 100, diamond 0 and card 12 gives two boxes, coin 100 and cardid 12, because a falsy
        // amount is skipped.
        static const char* const kinds[][2] = {{"coin", "coin"}, {"diamond", "diamond"}, {"ticket", "ticket"},
                                                {"card", "cardid"}};
        for (const auto& kind : kinds) {
          rt::Value value = award.get(kind[0]);
          if (!value.truthy()) continue;
          RewardBox::popWithData(rt::Value("活跃奖励:"),
                                 rt::Value::array({rt::Value::object({{"name", kind[1]}, {"value", value}})}));
        }
        CEngine::exitModule(kActiveOverlay);
        CEventBus::sharedBus()->dispatchEventWith("event_check_award");
        if (cb) cb();
      }));
}

void CModuleActiveTask::getFreeEnergy(std::function<void()> cb) {
  CEngine::enterModule(kActiveOverlay);
  CRemoteCall::o()->request("main.activeTaskHandler.getFreeEnergy", rt::Value::object(),
                            CRemoteCall::Action([cb](const rt::Value& reply) {
                              if (!activeReplyOk(reply)) {
                                CToolLog::o()->debug(reply.get("msg"), true);
                                claimFailed("getFreeEnergy", reply);
                              } else if (cb) {
                                // Runs while the overlay is still up, unlike the cb of getAward,
                                // which runs after it is closed.
                                cb();
                              }
                              CEngine::exitModule(kActiveOverlay);
                            }));
}

void CModuleActiveTask::updateMainViewonFreeEnergy(const rt::Value& luck, const rt::Value& cmpTime,
                                                   const rt::Value& taskid) {
  // These are the rows and the record kept when the panel was filled, so the changes below stay in
  // _taskData for the next redraw.
  rt::Value tasks = _taskData.get("tasks");
  if (!tasks.isArray()) tasks = rt::Value::array();
  for (const rt::Value& row : tasks.items()) {
    if (row.isObject() && rt::Value::looseEquals(row.get("taskid"), taskid)) {
      row.set("progress", cmpTime);
      break;
    }
  }
  rt::Value info = _taskData.get("activeInfo");
  if (info.isObject()) {
    // Luck is read as an integer from its text, and text without a leading number counts as 0.
    // With 40 points, a luck of "20" gives 60.
    double added = rt::parseInt(luck.toString());
    info.set("active", info.get("active").toNumber() + (std::isnan(added) ? 0 : added));
  }
  // The data is brought up to date first, so this holds even when there is no panel to redraw.
  if (!_mainView) return;
  _mainView->setActiveTask(tasks);
  _mainView->setActiveInfo(info);
}
