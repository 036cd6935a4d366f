// The bounty task screen and its parts: the countdown between two dates (TaskTimer), the reward amount
// (TaskMoney), the task row (TaskItem, also used by the new-task dialog) and the screen (TaskMainView).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/TaskTimer.h"
#include "rt/Loop.h"
#include "ui/VFlashLayer.h"

namespace fl {
class DisplayObject;
class GlowFilter;
class MovieClip;
class TextField;
}  // namespace fl
class HeadImageLoader;

// The reward amount over a money clip of the art ("moneyMC": one icon frame per currency, "moneyTxt").
// The widget itself is not added to the display.
class TaskMoney {
 public:
  explicit TaskMoney(std::shared_ptr<fl::MovieClip> ui);
  // "coin" (frame 1), "diamond" (2), "ldticket" (3), any other frame 1; each with its glow on the text;
  // the text "x " + value.
  void setMoney(const std::string& type, int value);
  const std::shared_ptr<fl::MovieClip>& ui() const { return _ui; }
  const std::shared_ptr<fl::TextField>& moneyTxt() const { return _moneyTxt; }

 private:
  std::shared_ptr<fl::MovieClip> _ui;
  std::shared_ptr<fl::MovieClip> _moneyMc;
  std::shared_ptr<fl::TextField> _moneyTxt;
  std::vector<std::shared_ptr<fl::GlowFilter>> _moneyTxtFiltter;
};

// One bounty task on a row clip of the art. setData fills it from a task record and its "dailytask"
// row; show starts the countdown (never for the tasks 1 and 21), hide stops it. The reset button asks
// for confirmation and hands the task's orderid to the task module; while that request is out a
// further reset is ignored.
class TaskItem : public VFlashLayer {
  KESTROVE_CLASS(TaskItem, VFlashLayer, "kestrove.quests")
 public:
  static constexpr double HGAP = 26;
  static constexpr double WIDTH = 302;
  static constexpr const char* RESET_QUESTION = "重置任务需要花费10晶钻,确定重置?";
  static constexpr size_t ROWS = 3;  // the rows a task screen or dialog shows

  // The first row's x that centres the rows shown for that many tasks (at most ROWS) in a width: the
  // rows shown, not every task of the list, so that no row is cut at the left edge.
  static double firstX(double width, size_t tasks);

  TaskItem(std::shared_ptr<fl::MovieClip> ui = nullptr, const std::string& name = "");
  ~TaskItem() override;

  void setData(const rt::Value& data);
  // The replacing task's definition; the record (orderid, dates, new mark) stays.
  void resetTask(const rt::Value& def);
  // The reset request is over (whatever its outcome).
  void resetFinished() { _resetPending = false; }
  void show();
  void hide();

  const rt::Value& data() const { return _data; }
  const std::shared_ptr<fl::MovieClip>& ui() const { return _ui; }
  const TaskTimer& timer() const { return *_taskTimer; }
  TaskMoney* money() const { return _moneyMc.get(); }
  bool resetPending() const { return _resetPending; }
  // The three countdown texts as shown.
  std::vector<std::string> timeTexts() const;
  // The task picture's path, "" when none.
  const std::string& picture() const { return _picture; }

  // The reset button's click (also run by tests on a click event).
  void onResetBtnClick(rt::Event& e);

 protected:
  void onDispose() override;

 private:
  void initUI();
  void initListeners();
  void onTimerChange();
  // Name, reward, descriptions, picture and stars of a definition row.
  void showDefinition(const rt::Value& def);
  void showReward(const rt::Value& def);
  void confirmReset();

  std::shared_ptr<fl::MovieClip> _ui;
  std::shared_ptr<fl::TextField> _progressTxt, _tasknameTxt, _leftTimeTxtH, _leftTimeTxtM, _leftTimeTxtS;
  std::unique_ptr<TaskMoney> _moneyMc;
  std::shared_ptr<fl::DisplayObject> _cardMc;
  std::shared_ptr<fl::TextField> _desc1Txt, _desc2Txt;
  std::shared_ptr<fl::DisplayObject> _resetBtn;
  rt::Value _data;
  std::unique_ptr<TaskTimer> _taskTimer;
  std::shared_ptr<fl::MovieClip> _bg2MC;
  std::shared_ptr<HeadImageLoader> _head;
  std::string _picture;
  bool _resetPending = false;
};

// True for the tasks without countdown and reset (1 and 21), by parseInt of the taskid.
bool taskWithoutCountdown(const rt::Value& task);
// The tasks of list that have a "dailytask" row; the others are logged and left out.
rt::Value shownTasks(const rt::Value& list, const char* where);

// The task screen on its art ("taskItem0"-"2", "closeBtn", "noTaskMC"); the close button leaves the
// task module.
class TaskMainView : public VFlashLayer {
  KESTROVE_CLASS(TaskMainView, VFlashLayer, "kestrove.quests")
 public:
  explicit TaskMainView(std::shared_ptr<fl::MovieClip> ui = nullptr);

  // Up to three rows, centred by the number of tasks shown; "noTaskMC" when there is none.
  void setData(const rt::Value& data);
  const std::vector<std::shared_ptr<TaskItem>>& rows() const { return _taskItemArray; }
  const std::shared_ptr<fl::MovieClip>& ui() const { return _ui; }
  const std::shared_ptr<fl::DisplayObject>& noTaskMC() const { return _noTaskMC; }
  const rt::Value& data() const { return _data; }

 protected:
  void onInitialize() override;

 private:
  void initUI();
  void onCloseBtnClick(rt::Event& e);

  std::shared_ptr<fl::MovieClip> _ui;
  std::vector<std::shared_ptr<TaskItem>> _taskItemArray;
  std::shared_ptr<fl::DisplayObject> _closeBtn;
  std::shared_ptr<fl::DisplayObject> _noTaskMC;
  rt::Value _data = rt::Value::array();
};
