// The bounty system's queued dialogs: the new-task dialog (TaskNewView2) and the completion dialog
// (TaskCompleteView), both on art of "task.swf".
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "rt/Loop.h"
#include "ui/VUXDialogBase.h"

namespace fl {
class MovieClip;
class TextField;
}  // namespace fl
class TaskItem;
class TaskMoney;

// Up to three task rows: the rows of tasks not marked new stand at once (countdowns running), then the
// new ones slide in from the right one after the other (500 ms later when some stood); only then does a
// tap close the dialog: the queue is told, the dialog leaves the display (not disposed), its rows stop
// their countdowns, and the callback runs once. The rows start when popWithData queues the dialog,
// whether or not the queue shows it yet.
class TaskNewView2 : public VUXDialogBase {
  KESTROVE_CLASS(TaskNewView2, VUXDialogBase, "kestrove.quests")
 public:
  static constexpr double SLIDE_FROM = 1000;
  static constexpr double SLIDE_SPEED = 1800;

  explicit TaskNewView2(std::shared_ptr<fl::MovieClip> ui = nullptr, std::function<void()> onConfirm = nullptr);
  ~TaskNewView2() override;

  static std::shared_ptr<TaskNewView2> popWithData(const rt::Value& data, std::shared_ptr<fl::MovieClip> ui,
                                                   std::function<void()> onConfirm);
  // A new instance of "vux.game.ui.task.newTaskView" (null when the art is missing, logged).
  static std::shared_ptr<fl::MovieClip> newArt();

  // Tasks without a "dailytask" row are left out; then those not marked new come before the new ones,
  // each group in list order.
  void setData(const rt::Value& data);
  void show();

  const rt::Value& data() const { return _data; }
  const std::vector<std::shared_ptr<TaskItem>>& rows() const { return _taskItemArray; }
  bool listening() const { return _listening; }

  void close(const rt::Value& params = nullptr) override;

 protected:
  void _initView() override;
  void closeDialog() override;

 private:
  void showNewTask(size_t start);
  void initListeners();
  void onBGClick(rt::Event& e);
  void stopRows();

  std::shared_ptr<fl::MovieClip> _ui;
  std::vector<std::shared_ptr<TaskItem>> _taskItemArray;
  rt::Value _data = rt::Value::array();
  std::function<void()> _cb;
  std::vector<std::shared_ptr<TaskItem>> _taskNewArray;
  std::vector<std::shared_ptr<TaskItem>> _taskOldArray;
  rt::TimerHandle _slideDelay;
  bool _listening = false;
  bool _closed = false;
};

// A completed task over a dimmed stage: its name and first positive amount, with the level-up sound and
// the vertical entry; the reward box follows it in the queue. For the first task (1), closing that box
// announces "开启悬赏系统", fetches the published tasks (task 1 left out) and shows them, then calls the
// continuation. Without a positive amount there is no reward box, and nothing follows.
class TaskCompleteView : public VUXDialogBase {
  KESTROVE_CLASS(TaskCompleteView, VUXDialogBase, "kestrove.quests")
 public:
  static constexpr const char* FIRST_TASK_MESSAGE = "开启悬赏系统";

  explicit TaskCompleteView(std::function<void()> onConfirm = nullptr);
  ~TaskCompleteView() override;

  static std::shared_ptr<TaskCompleteView> popWithData(const rt::Value& data, std::function<void()> onConfirm);

  void setData(const rt::Value& data);
  const std::shared_ptr<fl::TextField>& nameTxt() const { return _tasknameTxt; }
  TaskMoney* money() const { return _moneyMC.get(); }

 protected:
  void _initView() override;
  void showMessage() override;
  void closeDialog() override;

 private:
  void popRewardDialog();

  std::function<void()> _onConfirm;
  std::shared_ptr<fl::TextField> _tasknameTxt;
  std::unique_ptr<TaskMoney> _moneyMC;
  rt::Value _data;
};
