/*
 * Keeps the bounty tasks in three lists, sends the requests that fill them, and shows them in
 * dialogs or on the task screen. Fetches and publishes fill the new and current lists; the show
 * methods hand a de-duplicated copy to a dialog and empty the list. Completions arrive by push and
 * are shown newest first. The screen has a path of its own: load the art, request the list, push
 * the scene, with an entry number that tells late callbacks the module was left. Its list goes
 * straight to the view and is not stored in the current tasks.
 */
#include <cmath>
#include <memory>

#include "assets/CClass.h"
#include "common/MessageBox.h"
#include "fl/MovieClip.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"
#include "kernel/NetWorkCheckUtil.h"
#include "quests/QuestsModules.h"
#include "quests/TaskConfigHelper.h"
#include "quests/TaskDialogs.h"
#include "quests/TaskViews.h"
#include "rt/Json.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

namespace {

constexpr const char* kTaskOverlay = "CModuleNetworkLoading";
constexpr const char* kTaskLibrary = "task.swf";
constexpr const char* kTaskMainSymbol = "vux.game.ui.task.mainView";

// A daily-handler reply fails on an errcode other than 0; a bare list carries none and succeeds.
bool taskReplyFailed(const rt::Value& reply) {
  // Only an absent errcode counts as success here, besides 0; this lets a plain array of tasks
  // through, which has no such field.
  rt::Value code = reply.get("errcode");
  return !code.isUndefined() && !rt::Value::looseEquals(code, 0);
}

}  // namespace

// Searches from the end and leaves out one record at most: ids 21, 3, 21, 5 become 21, 3, 5. The
// result is a new list holding the same records, and input that is no list gives an empty one.
rt::Value TaskLists::withoutLast21(const rt::Value& list) {
  rt::Value out = rt::Value::array();
  if (!list.isArray()) return out;
  const auto& items = list.items();
  // The size is no valid index, so when no task 21 is found the copy below leaves nothing out.
  size_t drop = items.size();
  // The test lowers the unsigned index before the body uses it, so the loop ends after index 0
  // without wrapping and skips an empty list.
  for (size_t i = items.size(); i-- > 0;) {
    if (rt::Value::looseEquals(items[i].get("taskid"), 21)) {
      drop = i;
      break;
    }
  }
  for (size_t i = 0; i < items.size(); ++i)
    if (i != drop) out.push(items[i]);
  return out;
}

// Walks from the end, so the last record of an id wins and the order comes out reversed: ids 4, 7,
// 4, 9 become 9, the later 4, then 7. Entries that are no objects are dropped.
rt::Value TaskLists::dedupe(const rt::Value& list) {
  rt::Value out = rt::Value::array();
  if (!list.isArray()) return out;
  const auto& items = list.items();
  for (size_t i = items.size(); i-- > 0;) {
    const rt::Value& task = items[i];
    if (!task.isObject()) continue;
    bool seen = false;
    for (const rt::Value& taken : out.items())
      if (rt::Value::looseEquals(taken.get("taskid"), task.get("taskid"))) {
        seen = true;
        break;
      }
    if (!seen) out.push(task);
  }
  return out;
}

CModuleTask::CModuleTask() : CModuleBase(NAME) {
  initData();
  // The channel outlives a module put in this one's place: the push reaches this module only while it lives.
  std::weak_ptr<int> alive = _alive;
  // Captures this with a separate life token, because weakSelf cannot work inside the constructor,
  // where no shared_ptr owns the module yet. The token is a member and expires with the module.
  _completePush = CRemoteCall::Action([this, alive](const rt::Value& data) {
    if (alive.lock()) onTaskComplete(data);
  });
  // Looks for an existing channel instead of calling o(), which would create one just to listen on
  // it.
  if (GameSlot::current().find<CRemoteCall>()) listenForCompletions();
}

// The push is registered on the channel once; a channel made after the module (the request channel is
// made on first use) gets it with the module's first request.
void CModuleTask::listenForCompletions() {
  CRemoteCall* channel = CRemoteCall::o();
  // The pointer of the last channel is kept to compare with, so the many callers of this method
  // add the listener once per channel and a repeated call does nothing.
  if (channel == _pushChannel) return;
  _pushChannel = channel;
  channel->addEventListener(COMPLETE_PUSH, _completePush);
}

CModuleTask::~CModuleTask() = default;

std::weak_ptr<CModuleTask> CModuleTask::weakSelf() {
  return std::static_pointer_cast<CModuleTask>(shared_from_this());
}

void CModuleTask::initData() {
  CToolLog::o()->debug("CModuleTask initData");
  // Each list gets a fresh array instead of being cleared, so a list value taken earlier keeps its
  // content.
  _newTasks = rt::Value::array();
  _currentTasks = rt::Value::array();
  _completeTasks = rt::Value::array();
}

void CModuleTask::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  _enterParam = params.isNullish() ? rt::Value::object() : params;
  newEntry();
  unsigned entry = entryNumber();
  // Done before any request of this visit, so a channel created since the constructor ran already
  // has the completion listener.
  listenForCompletions();
  CEngine::enterModule(kTaskOverlay);
  auto me = weakSelf();
  CClass::loadSwf({kTaskLibrary}, nullptr, [me, entry](const rt::ValueList&) {
    if (auto self = me.lock()) self->onModuleUILoaded(entry);
  });
}

void CModuleTask::onModuleUILoaded(unsigned entry) {
  // The module was left while the art was loading. Only the overlay from onEnter is left to clean
  // up.
  if (!inEntry(entry)) {
    CEngine::exitModule(kTaskOverlay);
    return;
  }
  auto cls = CClass::getClassDirect(kTaskMainSymbol, kTaskLibrary);
  auto art = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!art) {
    CToolLog::o()->error("CModuleTask: no symbol vux.game.ui.task.mainView in task.swf; no task screen");
    CEngine::exitModule(kTaskOverlay);
    CEngine::exitModule(NAME);
    return;
  }
  // The view has to exist before the request, because the push callback fills it; the scene stays
  // off screen until the list is there.
  _mainView = std::make_shared<TaskMainView>(art);
  _mainScence = std::make_shared<VFlashLayerScene>();
  _mainScence->normalLayer()->addChild(_mainView);
  auto me = weakSelf();
  CRemoteCall::o()->request("main.dailyHandler.requireTasks", rt::Value::object(),
                            CRemoteCall::Action([me, entry](const rt::Value& reply) {
                              if (auto self = me.lock()) {
                                self->onModuleRequestComplete(entry, reply);
                              } else {
                                CEngine::exitModule(kTaskOverlay);
                              }
                            }));
}

void CModuleTask::onModuleRequestComplete(unsigned entry, const rt::Value& reply) {
  // Closed before the entry test, so a late reply also takes down the overlay its visit put up.
  CEngine::exitModule(kTaskOverlay);
  if (!inEntry(entry)) return;
  // A reply that is no list (an empty object among them) shows no screen either: there is nothing to show.
  if (taskReplyFailed(reply) || !reply.isArray()) {
    CToolLog::o()->warn("CModuleTask: main.dailyHandler.requireTasks " +
                        std::string(reply.isArray() ? "failed: " : "brought no task list: ") +
                        rt::JSON::stringify(reply));
    // Nothing has been pushed yet, so leaving here only drops the view and the scene and leaves
    // the scene stack alone.
    CEngine::exitModule(NAME);
    MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply)));
    return;
  }
  // Recorded before pushScene, so an exit that comes before the callback below still knows there
  // is a scene to remove.
  _pushed = true;
  auto me = weakSelf();
  rt::Value list = TaskLists::withoutLast21(reply);
  VUXDirector::o()->pushScene(
      _mainScence,
      [me, entry, list] {
        auto self = me.lock();
        // The push may finish after the module was left or entered again; the number and the view
        // are tested again so that an old list never fills a newer screen.
        if (!self || !self->inEntry(entry) || !self->_mainView) return;
        self->_mainView->setData(list);
      },
      true);
}

void CModuleTask::onExit(const rt::Value& params) {
  if (!isEnter()) return;
  CModuleBase::onExit(params);
  // Outdates loads and replies still on their way; the number read next marks this exit, for the
  // removal callback.
  newEntry();
  unsigned entry = entryNumber();
  auto scene = _mainScence;
  bool pushed = _pushed;
  _pushed = false;
  if (!pushed || !scene) {
    _mainView = nullptr;
    _mainScence = nullptr;
    return;
  }
  auto me = weakSelf();
  VUXDirector::o()->removeScene(scene, [me, entry] {
    auto self = me.lock();
    // If the module was entered again during the removal, the members may already hold the new
    // screen, which must not be cleared here.
    if (!self || !self->inEntry(entry)) return;
    self->_mainView = nullptr;
    self->_mainScence = nullptr;
  });
}

void CModuleTask::addFirstTask(std::function<void()> cb) {
  if (cb) cb();
}

void CModuleTask::getDailyTask(std::function<void(const rt::Value& reply)> cb) {
  listenForCompletions();
  CEngine::enterModule(kTaskOverlay);
  auto weak = weakSelf();
  CRemoteCall::o()->request(
      "main.dailyHandler.getTasks", rt::Value::object(), CRemoteCall::Action([weak, cb](const rt::Value& reply) {
        CEngine::exitModule(kTaskOverlay);
        auto self = weak.lock();
        // The lists are touched only while the module lives, but cb gets the reply in any case.
        if (self && !taskReplyFailed(reply)) {
          rt::Value added = reply.get("newTasks");
          if (!added.isArray()) {
            // A missing or null newTasks is an ordinary empty answer and stays silent; only a
            // value of another type is worth a warning.
            if (!added.isNullish()) CToolLog::o()->warn("CModuleTask.getDailyTask: newTasks is no list");
            added = rt::Value::array();
          }
          for (const rt::Value& task : added.items()) self->_newTasks.push(task);
          // Tests the whole list and not just this reply, so tasks still waiting from an earlier
          // fetch set the flag too.
          if (!self->_newTasks.empty()) self->_mhasNewTask = true;
          for (const rt::Value& task : added.items()) self->_currentTasks.push(task);
        } else if (self) {
          CToolLog::o()->debug(reply.get("errmsg"), true);
        }
        // Comes after the lists are updated, so a cb that asks hasNewTask sees the result of this
        // fetch.
        if (cb) cb(reply);
      }));
}

void CModuleTask::requireTasks(std::function<void()> cb) {
  listenForCompletions();
  CEngine::enterModule(kTaskOverlay);
  auto weak = weakSelf();
  CRemoteCall::o()->request("main.dailyHandler.requireTasks", rt::Value::object(),
                            CRemoteCall::Action([weak, cb](const rt::Value& reply) {
                              CEngine::exitModule(kTaskOverlay);
                              if (auto self = weak.lock()) {
                                if (taskReplyFailed(reply)) {
                                  CToolLog::o()->debug(reply.get("errmsg"), true);
                                } else if (!reply.isArray()) {
                                  CToolLog::o()->warn("CModuleTask.requireTasks: the reply is no task list");
                                } else {
                                  // Replaces the list where getDailyTask appends to it. After a
                                  // failed or unusable reply the earlier tasks stay.
                                  self->_currentTasks = TaskLists::withoutLast21(reply);
                                }
                              }
                              if (cb) cb();
                            }));
}

void CModuleTask::publish(const char* route, std::function<void()> cb) {
  listenForCompletions();
  CEngine::enterModule(kTaskOverlay);
  auto weak = weakSelf();
  // The reply comes after this call has returned, so the log text needs a copy of the route
  // instead of the caller's pointer.
  std::string name = route;
  CRemoteCall::o()->request(route, rt::Value::object(), CRemoteCall::Action([weak, cb, name](const rt::Value& reply) {
                              CEngine::exitModule(kTaskOverlay);
                              if (auto self = weak.lock()) {
                                rt::Value task = reply.get("task");
                                if (taskReplyFailed(reply)) {
                                  CToolLog::o()->debug(reply.get("errmsg"), true);
                                } else if (!task.isObject()) {
                                  CToolLog::o()->warn("CModuleTask: " + name + " brought no task record");
                                } else {
                                  // Published tasks not yet shown are dropped here, since the list
                                  // is replaced by one holding this single record.
                                  self->_newTasks = rt::Value::array({task});
                                }
                              }
                              if (cb) cb();
                            }));
}

void CModuleTask::giveFirstTask(std::function<void()> cb) {
  publish("main.dailyHandler.publishFirstTask", std::move(cb));
}

void CModuleTask::giveQISHITask(std::function<void()> cb) {
  publish("main.dailyHandler.publishQISHITask", std::move(cb));
}

void CModuleTask::showNewTask(std::function<void()> cb) {
  if (_newTasks.empty()) {
    if (cb) cb();
    return;
  }
  // The mark is written into the records themselves, so a record that is also in the current list
  // carries it there too.
  for (const rt::Value& task : _newTasks.items())
    if (task.isObject()) task.set("isNew", true);
  // The dialog gets the new list made by dedupe, so emptying _newTasks afterwards takes nothing
  // away from it.
  popTaskDialog(TaskLists::dedupe(_newTasks), std::move(cb));
  _newTasks = rt::Value::array();
  _mhasNewTask = true;
}

// The new-task dialog for list; when none of its tasks can be shown (no "dailytask" row), no dialog and
// cb at once.
void CModuleTask::popTaskDialog(const rt::Value& list, std::function<void()> cb) {
  if (shownTasks(list, "CModuleTask").empty()) {
    CToolLog::o()->warn("CModuleTask: none of the tasks can be shown; no new-task dialog");
    if (cb) cb();
    return;
  }
  // Only here is cb moved away; the branch above still needs it intact to call it.
  TaskNewView2::popWithData(list, TaskNewView2::newArt(), std::move(cb));
}

void CModuleTask::showCurrentTaskFromLocal(std::function<void()> cb) {
  if (_currentTasks.empty()) {
    if (cb) cb();
    return;
  }
  // Ids are compared as integers parsed from text, so 5 and "5" match. With 5 published and
  // current ids 3 and "5", the first is marked false and the second true. An id that does not
  // parse is NaN, equals nothing and is never marked new.
  std::vector<double> ids;
  for (const rt::Value& task : _newTasks.items()) {
    if (task.isNullish()) continue;
    ids.push_back(rt::parseInt(task.get("taskid").toString()));
  }
  for (const rt::Value& task : _currentTasks.items()) {
    if (!task.isObject()) continue;
    double id = rt::parseInt(task.get("taskid").toString());
    bool isNew = false;
    for (double n : ids) isNew = isNew || n == id;
    // Written for every record, false included, so a mark left by an earlier showNewTask goes away
    // once the task is no longer among the published ones.
    task.set("isNew", isNew);
  }
  popTaskDialog(TaskLists::dedupe(_currentTasks), std::move(cb));
  _currentTasks = rt::Value::array();
}

void CModuleTask::resetTask(const std::shared_ptr<TaskItem>& target, const rt::Value& orderid) {
  listenForCompletions();
  CEngine::enterModule(kTaskOverlay);
  // Held weakly because the row may be gone when the reply comes; a failure is still reported
  // then, and only the row update is skipped.
  std::weak_ptr<TaskItem> row = target;
  CRemoteCall::o()->request(
      "main.dailyHandler.resetTask", rt::Value::object({{"orderid", orderid}}),
      CRemoteCall::Action([row](const rt::Value& reply) {
        CEngine::exitModule(kTaskOverlay);
        auto item = row.lock();
        // A reset taken answers the id of the replacing task: without one (or with one that is no number)
        // nothing was reset.
        const rt::Value id = reply.get("newTasks");
        // The id may be a number or non-empty text, and must convert to a finite number: 12 and
        // "12" pass, while "abc" or a missing id counts as a failed reset even with errcode 0.
        const bool noTask =
            !((id.isNumber() || (id.isString() && !id.asString().empty())) && std::isfinite(id.toNumber()));
        if (taskReplyFailed(reply) || noTask) {
          CToolLog::o()->warn("CModuleTask: main.dailyHandler.resetTask failed: " + rt::JSON::stringify(reply));
          MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply)));
        } else if (item) {
          rt::Value def = TaskConfigHelper::inst().getTaskByid(reply.get("newTasks").toString());
          if (def.isObject()) {
            item->resetTask(def);
          } else {
            CToolLog::o()->warn("CModuleTask.resetTask: no dailytask row for the new task " +
                                reply.get("newTasks").toString() + "; the row stays");
          }
        }
        // Placed after all branches, so the row is told about the end of its request whether it
        // was replaced, kept or refused.
        if (item) item->resetFinished();
      }));
}

void CModuleTask::onTaskComplete(const rt::Value& data) {
  _completeTasks.push(data);
  // The record just added is the last one, so it is the one shown, ahead of older completions
  // still waiting.
  showCompleteTask(nullptr);
}

void CModuleTask::showCompleteTask(std::function<void()> cb) {
  if (_completeTasks.empty()) {
    if (cb) cb();
    return;
  }
  rt::Value task = _completeTasks.at(_completeTasks.size() - 1);
  // Removed before its dialog opens, so a completion pushed in the meantime cannot bring up the
  // same record again.
  _completeTasks.resize(_completeTasks.size() - 1);
  rt::Value id = task.get("taskid");
  if (rt::Value::looseEquals(id, 21)) {
    CEngine::enterModule("CModuleChooseHero", rt::Value::object());
    return;
  }
  if (rt::Value::looseEquals(id, 1)) {
    // cb may be empty, and calling an empty std::function throws, so the wrapper tests it first.
    // This branch does not go on to the next completion: with 3, 1, 7 waiting, 7 is shown, then 1,
    // and 3 stays in the list.
    TaskCompleteView::popWithData(task, [cb] {
      if (cb) cb();
    });
    return;
  }
  auto weak = weakSelf();
  TaskCompleteView::popWithData(task, [weak, cb] {
    // Continues the chain when the dialog closes, until the list is empty and cb runs. If the
    // module is gone by then, the chain ends here without calling cb.
    if (auto self = weak.lock()) self->showCompleteTask(cb);
  });
}
