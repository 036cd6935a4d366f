// The activity panel (ActiveTaskMain) on the art of "activeTask.swf": the points bar with up to four
// reward boxes (ActiveAwardBox), the count of completed tasks with its bar, the claim, bounty-task and
// close buttons, and the scrolling list of task rows (ActiveTaskItem).
#pragma once

#include <memory>
#include <string>

#include "gpu/Event.h"
#include "rt/Loop.h"
#include "ui/CListItemRender.h"
#include "ui/VFlashLayer.h"

namespace fl {
class DisplayObject;
class MovieClip;
class TextField;
}  // namespace fl
class CReuseScrollGrid;

// One reward box at a points threshold: closed below it, active from it, opened once its threshold is
// among the taken ones. A click always asks the panel for the tip of its threshold; on an active box
// it also claims the box.
class ActiveAwardBox : public VFlashNode {
  KESTROVE_CLASS(ActiveAwardBox, VFlashNode, "kestrove.quests")
 public:
  static constexpr int STATE_OPEN = 1;
  static constexpr int STATE_CLOSE = 2;
  static constexpr int STATE_ACTIVE = 3;
  static constexpr const char* TIP_EVENT = "ActiveTaskMain_show_box_tip";

  explicit ActiveAwardBox(int active = 30);

  int threshold() const { return _active; }
  int getState() const { return _state; }
  bool hasGetAward() const;
  void updateBox(const rt::Value& activeInfo);
  // Claims the box through the activity module.
  void open();
  const std::shared_ptr<fl::MovieClip>& box() const { return _box; }
  const std::shared_ptr<fl::MovieClip>& msgMc() const { return _msgMc; }
  // The click (also run by tests).
  void onClick(rt::Event& e);

 private:
  void closeBox();
  void activeBox();
  void openBox();
  void addGlowFilter();
  void removeGlowFilter();

  int _active;
  rt::Value _activeInfo;
  std::shared_ptr<fl::MovieClip> _box;
  std::shared_ptr<fl::MovieClip> _ui;
  std::shared_ptr<fl::MovieClip> _msgMc;
  int _state = STATE_CLOSE;
  bool _opening = false;
  rt::TimerHandle _look;
};

// One task row of the list over "vux.game.ui.dailyTask2.item".
class ActiveTaskItem : public CListItemRender {
  KESTROVE_CLASS(ActiveTaskItem, CListItemRender, "kestrove.quests")
 public:
  ActiveTaskItem();
  void refreshData() override;
  const std::shared_ptr<fl::MovieClip>& ui() const { return _ui; }
  // The go button's effect: leaves the activity module, then goes where the task is done.
  void goThere();
  void toGetFreeEnergy();
  void showLock();

 private:
  void onGetFreeEnergy();
  void addGrey();
  void removeGrey();

  std::shared_ptr<fl::MovieClip> _ui;
  std::shared_ptr<fl::DisplayObject> _goBtn, _getBtn, _completeMC;
  std::shared_ptr<fl::TextField> _taskNameTxt, _progressTxt, _awardTxt;
  std::shared_ptr<fl::MovieClip> _lockMC, _taskIconMC;
};

// The code a share carries: uid + 30466176 in base 36, upper case (it hides the uid, proving nothing).
std::string activeShareCode(uint32_t uid);

class ActiveTaskMain : public VFlashLayer {
  KESTROVE_CLASS(ActiveTaskMain, VFlashLayer, "kestrove.quests")
 public:
  static constexpr double PROGRESS_BAR_WIDTH = 574;
  static constexpr double TASK_BAR_WIDTH = 260;
  explicit ActiveTaskMain(std::shared_ptr<fl::MovieClip> ui = nullptr);
  ~ActiveTaskMain() override;

  // Sorts the rows by their table index, open ones before locked ones, and shows them with the count.
  void setActiveTask(const rt::Value& tasks);
  // Keeps the record when given, then redraws the points and the boxes.
  void setActiveInfo(const rt::Value& info = nullptr);
  void updateAwardFlag(const std::string& flag);
  void showTip(int threshold);
  // The claim button: opens the first active box, else says there is none.
  void onGetAward();

  const std::shared_ptr<fl::MovieClip>& ui() const { return _ui; }
  const std::shared_ptr<CReuseScrollGrid>& list() const { return _taskScrollerList; }
  std::shared_ptr<ActiveAwardBox> box(int i) const { return _boxes[i]; }
  const rt::Value& activeInfo() const { return _activeInfo; }
  std::shared_ptr<fl::MovieClip> tip() const;

 protected:
  void onInitialize() override;
  void onDispose() override;

 private:
  void initUI();
  void initListeners();
  void updateProgressbar();
  void updateAwardBox();
  void showBoxTip(gpu::Event& e);

  std::shared_ptr<fl::MovieClip> _ui;
  std::shared_ptr<fl::TextField> _progressTxt;
  std::shared_ptr<fl::DisplayObject> _closeBtn;
  std::shared_ptr<fl::MovieClip> _progressBar;
  std::shared_ptr<fl::DisplayObject> _getBtn;
  std::shared_ptr<fl::TextField> _activeTxt;
  std::shared_ptr<fl::MovieClip> _taskContainer;
  std::shared_ptr<CReuseScrollGrid> _taskScrollerList;
  rt::Value _activeInfo = nullptr;
  std::shared_ptr<ActiveAwardBox> _boxes[4];
  std::shared_ptr<fl::MovieClip> _progressBar2;
  rt::TimerHandle _tipTimer;
  std::shared_ptr<fl::DisplayObject> _taskBtn;
  gpu::EventListener _tipListener;
};
