/*
 * Builds the two task dialogs and hands them to VUXDialogQueue. For new tasks, setData splits the
 * rows into old and new, show() reveals the old ones, and showNewTask goes from row to row through
 * the tweens' completion callbacks, adding the tap listener at the end. The completion dialog is
 * filled, queued and followed by a reward box, whose callback leads, for task 1, to a message, a
 * fetch of the daily tasks and their display. Timer and tween callbacks hold weak pointers, so
 * they do not touch a dialog that is gone.
 */
#include "quests/TaskDialogs.h"

#include <algorithm>
#include <cmath>

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "common/RewardBoxMsg.h"
#include "fl/Bitmap.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLog.h"
#include "quests/QuestsModules.h"
#include "quests/TaskConfigHelper.h"
#include "quests/TaskViews.h"
#include "rewards/RewardBox.h"
#include "tw/Ease.h"
#include "tw/TweenLite.h"
#include "ui/VUXDialogQueue.h"

namespace {

constexpr const char* kDialogLibrary = "task.swf";

std::shared_ptr<fl::MovieClip> taskDialogArt(const char* symbol) {
  auto cls = CClass::getClassDirect(symbol, kDialogLibrary);
  auto art = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!art) CToolLog::o()->error(std::string("Task dialogs: no symbol ") + symbol + " in task.swf");
  return art;
}

// The first of coin, diamond, ldticket above 0: its kind index (0-2) and amount; -1 when none.
std::pair<int, int> firstPositiveAmount(const rt::Value& data) {
  static const char* kinds[] = {"coin", "diamond", "ldticket"};
  for (int i = 0; i < 3; ++i) {
    // Text without a leading number parses to NaN and is skipped like 0: with coin "0", diamond
    // "5" and ldticket "2" the result is {1, 5}.
    double n = rt::parseInt(data.get(kinds[i]).toString());
    if (!std::isnan(n) && n > 0) return {i, static_cast<int>(n)};
  }
  return {-1, 0};
}

std::shared_ptr<CModuleTask> dialogTaskModule() {
  auto* engine = CEngine::sharedEngine();
  if (!engine || !engine->moduleManager()) return nullptr;
  return std::dynamic_pointer_cast<CModuleTask>(engine->moduleManager()->getModule(CModuleTask::NAME));
}

}  // namespace

// ---- TaskNewView2

TaskNewView2::TaskNewView2(std::shared_ptr<fl::MovieClip> ui, std::function<void()> onConfirm)
    : VUXDialogBase(nullptr), _ui(std::move(ui)), _cb(std::move(onConfirm)) {
  _msgboxMC = _ui;
  if (_ui) addChild(_ui);
  for (int i = 0; i < 3; ++i) {
    std::string name = "taskItem" + std::to_string(i);
    // A row is made even without art and then wraps a null clip, so the later loops need no null
    // test. Rows stay hidden until show() or showNewTask() reveals those that setData filled.
    auto row = std::make_shared<TaskItem>(_ui ? _ui->getChild<fl::MovieClip>(name) : nullptr, name);
    row->hide();
    addChild(row);
    _taskItemArray.push_back(row);
  }
}

TaskNewView2::~TaskNewView2() = default;

std::shared_ptr<fl::MovieClip> TaskNewView2::newArt() { return taskDialogArt("vux.game.ui.task.newTaskView"); }

std::shared_ptr<TaskNewView2> TaskNewView2::popWithData(const rt::Value& data, std::shared_ptr<fl::MovieClip> ui,
                                                        std::function<void()> onConfirm) {
  auto dialog = std::make_shared<TaskNewView2>(std::move(ui), std::move(onConfirm));
  // Must come before show(), which reads the two row groups built here; with both empty, show()
  // would go straight to adding the tap listener.
  dialog->setData(data);
  dialog->_setDialogStyle(STYLE_NO);
  VUXDialogQueue::o()->AddQueue(dialog);
  dialog->show();
  return dialog;
}

void TaskNewView2::setData(const rt::Value& data) {
  rt::Value shown = shownTasks(data, "TaskNewView2");
  // Not-new before new, each group in list order (a stable partition).
  _data = rt::Value::array();
  // Pass 0 collects the tasks not marked new, pass 1 the new ones: A (new), B, C (new) becomes B,
  // A, C.
  for (int pass = 0; pass < 2; ++pass)
    for (const rt::Value& task : shown.items()) {
      bool isNew = task.get("isNew").isBool() && task.get("isNew").asBool();
      if (isNew == (pass == 1)) _data.push(task);
    }
  _taskNewArray.clear();
  _taskOldArray.clear();
  const double first = TaskItem::firstX(width(), _data.size());
  // Tasks beyond the third stay in _data but get no row.
  for (size_t i = 0; i < _data.size() && i < _taskItemArray.size(); ++i) {
    const auto& row = _taskItemArray[i];
    rt::Value task = _data.at(i);
    row->setData(task);
    row->setX(first + (TaskItem::WIDTH + TaskItem::HGAP) * static_cast<double>(i));
    bool isNew = task.get("isNew").isBool() && task.get("isNew").asBool();
    (isNew ? _taskNewArray : _taskOldArray).push_back(row);
  }
}

void TaskNewView2::show() {
  for (const auto& row : _taskOldArray) row->show();
  if (_taskOldArray.empty()) {
    showNewTask(0);
    return;
  }
  std::weak_ptr<TaskNewView2> me = std::static_pointer_cast<TaskNewView2>(self());
  // The handle is kept in a member so that stopRows() can cancel a slide that has not begun.
  _slideDelay = rt::TimerHandle::timeout(
      [me] {
        if (auto d = me.lock()) d->showNewTask(0);
      },
      500);
}

void TaskNewView2::showNewTask(size_t start) {
  // Ends the chain when the dialog was closed between two slides.
  if (_closed) return;
  if (start >= _taskNewArray.size()) {
    initListeners();
    return;
  }
  const auto& row = _taskNewArray[start];
  // The resting place that setData gave the row has to be read before the row is moved out to
  // SLIDE_FROM, or the tween would have no way to travel.
  double target = row->x();
  row->setX(SLIDE_FROM);
  row->show();
  std::weak_ptr<TaskNewView2> me = std::static_pointer_cast<TaskNewView2>(self());
  // Keeps the speed equal for near and far rows: a target of 100 takes (1000 - 100) / 1800 = 0.5
  // s. A target beyond SLIDE_FROM gives 0, not a negative time.
  double seconds = std::max(0.0, (SLIDE_FROM - target) / SLIDE_SPEED);
  tw::TweenLite::to(row, seconds, tw::Vars{{"x", target}}.setEase(&tw::Back::easeOut).setOnComplete([me, start] {
    if (auto d = me.lock()) d->showNewTask(start + 1);
  }));
}

void TaskNewView2::initListeners() {
  if (_listening) return;
  _listening = true;
  addEventListener(fl::MouseEvent::CLICK, rt::EventListener::bind(this, &TaskNewView2::onBGClick), false, 0, true);
}

void TaskNewView2::onBGClick(rt::Event&) {
  if (_closed) return;
  // Holds a reference of its own, since members are still used after the queue and the display
  // have let go of the dialog.
  auto keep = self();
  VUXDialogQueue::o()->OnDialogClosed(this);
  if (!parent()) return;
  _closed = true;
  stopRows();
  removeFromParent(false);
  runCallback(_cb);
}

// Cancels the pending start and kills the running tween, so that no completion callback brings in
// a further row; hiding a row also stops its countdown.
void TaskNewView2::stopRows() {
  _slideDelay.cancel();
  for (const auto& row : _taskItemArray) {
    tw::TweenLite::killTweensOf(row.get());
    row->hide();
  }
}

void TaskNewView2::close(const rt::Value&) {}

void TaskNewView2::_initView() { VUXDialogBase::_initView(); }

void TaskNewView2::closeDialog() {
  auto keep = self();
  // Set before the queue is told, so that a later tap or slide returns at once. Unlike a tap, this
  // way out does not run the callback.
  _closed = true;
  stopRows();
  removeFromParent(false);
  VUXDialogQueue::o()->OnDialogClosed(this);
}

// ---- TaskCompleteView

TaskCompleteView::TaskCompleteView(std::function<void()> onConfirm)
    : VUXDialogBase(nullptr), _onConfirm(std::move(onConfirm)), _data(nullptr) {
  auto* config = CApplicationConfig::o();
  auto dim = std::make_shared<fl::BitmapData>(config->STAGE_WIDTH, config->STAGE_HEIGHT, false, 0xFF000000);
  auto dimmer = std::make_shared<fl::Bitmap>(dim, "auto", false);
  dimmer->setAlpha(0.6);
  // Added before the art, so the black layer lies beneath it.
  addChild(dimmer);
  _msgboxMC = taskDialogArt("vux.game.ui.task.completeTaskView");
  if (_msgboxMC) {
    addChild(_msgboxMC);
    _tasknameTxt = _msgboxMC->getChild<fl::TextField>("taskNameTxt");
    if (_tasknameTxt) CFontUtils::setEmbeddedFonts(_tasknameTxt);
  }
  // Made even when the clip is missing, so setData can use it without a null test.
  _moneyMC = std::make_unique<TaskMoney>(_msgboxMC ? _msgboxMC->getChild<fl::MovieClip>("moneyMC") : nullptr);
}

TaskCompleteView::~TaskCompleteView() = default;

std::shared_ptr<TaskCompleteView> TaskCompleteView::popWithData(const rt::Value& data,
                                                                std::function<void()> onConfirm) {
  auto dialog = std::make_shared<TaskCompleteView>(std::move(onConfirm));
  dialog->setData(data);
  dialog->_setDialogStyle(STYLE_VERTICAL);
  VUXDialogQueue::o()->AddQueue(dialog);
  // Comes after setData, because it reads _data, and after AddQueue, so that the reward box stands
  // behind this dialog.
  dialog->popRewardDialog();
  return dialog;
}

void TaskCompleteView::setData(const rt::Value& data) {
  _data = data;
  static const char* kinds[] = {"coin", "diamond", "ldticket"};
  auto [kind, amount] = firstPositiveAmount(data);
  // Without a positive amount the money clip stays as the art has it.
  if (kind >= 0) _moneyMC->setMoney(kinds[kind], amount);
  rt::Value def = TaskConfigHelper::inst().getTaskByid(data.get("taskid").toString());
  if (!def.isObject()) CToolLog::o()->warn("TaskCompleteView: task " + data.get("taskid").toString() + " has no dailytask row");
  if (_tasknameTxt)
    CFontUtils::setEmbeddedFonts(_tasknameTxt,
                                 rt::Value(def.isObject() && !def.get("name").isNullish() ? def.get("name").toString() : ""));
}

void TaskCompleteView::_initView() { VUXDialogBase::_initView(); }

void TaskCompleteView::showMessage() {
  CSoundManager::getInstance()->playSoundByName("sfx_player_levelup", 1, 1);
  VUXDialogBase::showMessage();
}

void TaskCompleteView::closeDialog() { VUXDialogBase::closeDialog(); }

void TaskCompleteView::popRewardDialog() {
  // Uses the index order of firstPositiveAmount, but the third kind is named "ticket" here: index
  // 2 with amount 3 becomes name "ticket", value 3. A change to one list has to be made in the
  // other.
  static const char* names[] = {"coin", "diamond", "ticket"};
  auto [kind, amount] = firstPositiveAmount(_data);
  rt::Value items = rt::Value::array();
  if (kind >= 0) items.push(rt::Value::object({{"name", names[kind]}, {"value", amount}}));
  // Loose comparison lets the text "1" count as the number 1.
  bool first = rt::Value::looseEquals(_data.get("taskid"), 1);
  // The callbacks below capture this copy and not the dialog, which may be gone by the time the
  // box is closed.
  auto onConfirm = _onConfirm;
  RewardBox::popWithData(nullptr, items, [first, onConfirm] {
    if (!first) return;
    RewardBoxMsg::popWithData(rt::Value(FIRST_TASK_MESSAGE), [onConfirm] {
      auto module = dialogTaskModule();
      // Without the module there is nothing to fetch, so the continuation runs at once and the
      // caller is not left waiting.
      if (!module) {
        VUXDialogBase::runCallback(onConfirm);
        return;
      }
      std::weak_ptr<CModuleTask> weak = module;
      module->getDailyTask([weak, onConfirm](const rt::Value&) {
        auto task = weak.lock();
        if (!task) return;
        rt::Value kept = rt::Value::array();
        for (const rt::Value& t : task->newTasks().items())
          if (!rt::Value::looseEquals(t.get("taskid"), 1)) kept.push(t);
        // The filtered list is stored in the module first, since showNewTask gets no list as an
        // argument.
        task->newTasks(kept);
        task->showNewTask([onConfirm] { VUXDialogBase::runCallback(onConfirm); });
      });
    });
  });
}
