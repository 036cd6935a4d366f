/*
 * Draws the activity panel: a list of daily tasks, a points bar with up to four award boxes, and
 * the clicks on them. ActiveTaskMain receives the task rows and the points record, keeps the
 * record in _activeInfo and hands it to the visible boxes, which work out their own state from it.
 * A clicked box announces itself on the shared event bus, where the main view answers with a tip,
 * while claims go to the module, looked up anew each time. onInitialize has to run before data can
 * be drawn, since it creates the grid and the boxes.
 */
#include "quests/ActiveTaskViews.h"

#include <algorithm>
#include <cmath>

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "assets/CImageUtils.h"
#include "common/MessageBox.h"
#include "data/AchDataManager.h"
#include "fl/Filters.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CModuleManager.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "quests/QuestsModules.h"
#include "ui/CReuseScrollGrid.h"

namespace {

constexpr const char* kActiveArt = "activeTask.swf";

// Returns null after logging when the symbol cannot be created. The helpers below accept null, so
// missing art leaves a gap in the panel and the rest keeps working.
std::shared_ptr<fl::MovieClip> activeSymbol(const std::string& symbol) {
  auto cls = CClass::getClassDirect(symbol, kActiveArt);
  auto art = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!art) CToolLog::o()->error("Activity panel: no symbol " + symbol + " in activeTask.swf");
  return art;
}

template <class T = fl::DisplayObject>
std::shared_ptr<T> activeChild(const std::shared_ptr<fl::MovieClip>& ui, const char* name) {
  return ui ? ui->getChild<T>(name) : nullptr;
}

// Besides finding the field this applies the embedded fonts, so some callers use it for that
// effect alone and ignore the result.
std::shared_ptr<fl::TextField> activeText(const std::shared_ptr<fl::MovieClip>& ui, const char* name) {
  auto field = activeChild<fl::TextField>(ui, name);
  if (field) CFontUtils::setEmbeddedFonts(field);
  return field;
}

void activeSetText(const std::shared_ptr<fl::TextField>& field, const std::string& text) {
  if (field) CFontUtils::setEmbeddedFonts(field, rt::Value(text));
}

void activeShown(const std::shared_ptr<fl::DisplayObject>& o, bool shown) {
  if (o) o->setVisible(shown);
}

void activeFrame(const std::shared_ptr<fl::MovieClip>& clip, int frame) {
  // The frame is forced into the clip's range: frame 9 of a five-frame clip shows 5, and 0 shows
  // 1. The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow.
  if (clip) clip->gotoAndStop(std::clamp(frame, 1, std::max(1, clip->totalFrames())));
}

// Yields null when there is no engine or module manager, or when the module found is not a
// CModuleActiveTask; callers then skip their action.
std::shared_ptr<CModuleActiveTask> activeModule() {
  auto* engine = CEngine::sharedEngine();
  if (!engine || !engine->moduleManager()) return nullptr;
  return std::dynamic_pointer_cast<CModuleActiveTask>(engine->moduleManager()->getModule(CModuleActiveTask::NAME));
}

double playerLevel() { return CEngine::getData("CDataUserInfo").get("level").toNumber(); }

std::string activeValueText(const rt::Value& v) { return v.isNullish() ? std::string() : v.toString(); }

// A ratio that is no number (no maxActive, or 0 over 0) counts as 0.
double activeRatio(double part, double whole, const char* what) {
  double r = part / whole;
  // This test must come before the cap: std::min(1.0, NaN) returns 1.0, which would draw a full
  // bar. A positive part over 0 is infinite and does end up as 1.
  if (std::isnan(r)) {
    CToolLog::o()->warn(std::string("Activity panel: ") + what + " is no number; counted as 0");
    return 0;
  }
  return std::min(1.0, r);
}

}  // namespace

// Writes the uid plus a fixed offset in base 36. Uid 0 becomes "I4ZUO" and uid 1 "I4ZUP". The sum
// is taken in 64 bits, so the largest uids do not wrap around.
std::string activeShareCode(uint32_t uid) {
  static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  uint64_t n = static_cast<uint64_t>(uid) + 30466176u;
  std::string out;
  do {
    // Division yields the lowest digit first, so each new digit goes to the front.
    out.insert(out.begin(), digits[n % 36]);
    n /= 36;
  } while (n);
  return out;
}

// ---- ActiveAwardBox

ActiveAwardBox::ActiveAwardBox(int active) : VFlashNode(""), _active(active), _activeInfo(nullptr) {
  _ui = activeSymbol("vux.game.ui.dailyTask2.boxMain");
  if (_ui) addChild(_ui);
  // Thresholds 30, 50 and 70 pick box art 1 to 3; any other value, such as 100, gets art 4.
  int kind = active == 30 ? 1 : active == 50 ? 2 : active == 70 ? 3 : 4;
  _box = activeSymbol("vux.game.ui.dailyTask2.box" + std::to_string(kind));
  if (auto holder = activeChild<fl::MovieClip>(_ui, "boxContainer"); holder && _box) holder->addChild(_box);
  activeFrame(_box, 1);
  _msgMc = activeChild<fl::MovieClip>(_ui, "stateMC");
  activeFrame(_msgMc, 3);
  // Called only to set the fonts of the label; the field is looked up again when its text is
  // written.
  if (auto msg = activeText(_msgMc, "msg")) (void)msg;
  addEventListener(fl::MouseEvent::CLICK, rt::EventListener::bind(this, &ActiveAwardBox::onClick), false, 0, true);
}

// Compares whole entries of the comma-separated awardFlag, so 50 is not found in "150". For
// "30,50" the entries span 0 to 2 and 3 to 5, after which start is 6 and the loop ends. Spaces are
// not trimmed.
bool ActiveAwardBox::hasGetAward() const {
  rt::Value flag = _activeInfo.get("awardFlag");
  if (flag.isNullish()) return false;
  std::string text = flag.toString(), want = std::to_string(_active);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    if (text.compare(start, end - start, want) == 0 && end - start == want.size()) return true;
    start = end + 1;
  }
  return false;
}

void ActiveAwardBox::updateBox(const rt::Value& activeInfo) {
  _activeInfo = activeInfo;
  // Points are tested before the flag. With 60 points and awardFlag "30", box 30 is opened, box 50
  // claimable and box 70 closed. Missing points become NaN, which fails the comparison and closes
  // the box.
  if (activeInfo.get("active").toNumber() >= _active) {
    if (hasGetAward()) {
      _state = STATE_OPEN;
      openBox();
    } else {
      _state = STATE_ACTIVE;
      activeBox();
    }
  } else {
    _state = STATE_CLOSE;
    closeBox();
  }
}

void ActiveAwardBox::closeBox() {
  removeGlowFilter();
  _opening = false;
  activeFrame(_msgMc, 3);
  activeFrame(_box, 1);
  // The label and the inner clip are set from a zero-delay timer, so they change after the current
  // call has returned, not together with the frames above.
  _look = rt::TimerHandle::timeout(
      [this] {
        if (auto msg = activeChild<fl::TextField>(_msgMc, "msg"))
          activeSetText(msg, std::to_string(_active) + "活跃度\n可兑换");
        activeFrame(activeChild<fl::MovieClip>(_box, "boxMC"), 1);
      },
      0);
}

void ActiveAwardBox::activeBox() {
  addGlowFilter();
  // _opening means that a click may claim the award; closeBox and openBox both clear it.
  _opening = true;
  activeFrame(_msgMc, 2);
  activeFrame(_box, 1);
  _look = rt::TimerHandle::timeout(
      [this] {
        if (auto clip = activeChild<fl::MovieClip>(_box, "boxMC")) clip->gotoAndPlay(1);
      },
      0);
}

void ActiveAwardBox::openBox() {
  addGlowFilter();
  _opening = false;
  // A closed or claimable look may still be waiting on its timer; without the cancel it would
  // touch the inner clip after the box has been opened.
  _look.cancel();
  activeFrame(_msgMc, 1);
  activeFrame(_box, 2);
}

void ActiveAwardBox::addGlowFilter() {
  // The filter list is replaced, not extended, so repeated updates do not pile up glows.
  if (_box) _box->setFilters({std::make_shared<fl::GlowFilter>(0xFFFF33, 1, 40, 40, 0.76, 1, false, false)});
}

void ActiveAwardBox::removeGlowFilter() {
  if (_box) _box->setFilters({});
}

void ActiveAwardBox::onClick(rt::Event&) {
  // The event goes out on every click, whatever the state; ActiveTaskMain::showTip shows nothing
  // for a threshold already reached. The claim follows only for a claimable box.
  CEventBus::sharedBus()->dispatchEventWith(TIP_EVENT, false, rt::Value::object({{"boxActive", _active}}));
  if (_opening) open();
}

void ActiveAwardBox::open() {
  // The box keeps its state here; it changes when updateBox is next called with new data.
  if (auto module = activeModule()) module->getAward(_active, nullptr);
}

// ---- ActiveTaskItem

ActiveTaskItem::ActiveTaskItem() {
  _ui = activeSymbol("vux.game.ui.dailyTask2.item");
  if (_ui) addChild(_ui);
  _goBtn = activeChild(_ui, "goBtn");
  _getBtn = activeChild(_ui, "getBtn");
  _taskNameTxt = activeText(_ui, "taskNameTxt");
  _progressTxt = activeText(_ui, "progressTxt");
  _awardTxt = activeText(_ui, "awardTxt");
  _completeMC = activeChild(_ui, "completeMC");
  _lockMC = activeChild<fl::MovieClip>(_ui, "lockMC");
  // Sets the fonts of the level label in advance; refreshData looks the field up when it has a
  // level to write.
  activeText(_lockMC, "levelTxt");
  _taskIconMC = activeChild<fl::MovieClip>(_ui, "taskIconMC");
  auto on = [this](const std::shared_ptr<fl::DisplayObject>& target, void (ActiveTaskItem::*method)()) {
    if (target)
      target->addEventListener(fl::MouseEvent::CLICK, rt::EventListener([this, method](rt::Event&) { (this->*method)(); }),
                               false, 0, true);
  };
  on(_getBtn, &ActiveTaskItem::toGetFreeEnergy);
  on(_goBtn, &ActiveTaskItem::goThere);
  on(_lockMC, &ActiveTaskItem::showLock);
}

void ActiveTaskItem::refreshData() {
  // Completion mark and buttons are hidden first, so a row without data offers no action and a
  // reused row does not keep the buttons of its previous task.
  activeShown(_completeMC, false);
  activeShown(_goBtn, false);
  activeShown(_getBtn, false);
  if (!data().isObject()) return;
  rt::Value info = ActiveTaskData::inst().getTaskInfo(data().get("taskid").toString());
  // With an empty object the missing numbers become NaN, so a task without a table row counts as
  // neither locked nor complete.
  if (!info.isObject()) info = rt::Value::object();
  bool locked = playerLevel() < info.get("requirelevel").toNumber();
  activeShown(_lockMC, locked);
  if (locked) activeSetText(activeChild<fl::TextField>(_lockMC, "levelTxt"), activeValueText(info.get("requirelevel")));
  activeSetText(_taskNameTxt, activeValueText(info.get("desc")));
  activeSetText(_progressTxt, "(" + activeValueText(data().get("progress")) + "/" +
                                  activeValueText(info.get("completetime")) + ")");
  activeSetText(_awardTxt, "x" + activeValueText(info.get("luck")));
  bool complete = data().get("progress").toNumber() >= info.get("completetime").toNumber();
  // Task 16 is claimed in the row itself, so it shows the get button, greyed while isEnableClick
  // is not set. Other tasks show the go button. The loose comparison also accepts the id as the
  // text "16".
  if (rt::Value::looseEquals(data().get("taskid"), 16)) {
    if (data().get("isEnableClick").truthy()) {
      removeGrey();
    } else {
      addGrey();
    }
    activeShown(_completeMC, complete);
    activeShown(_getBtn, !complete);
  } else {
    removeGrey();
    activeShown(_completeMC, complete);
    activeShown(_goBtn, !complete);
  }
  // The task id doubles as the frame number of the icon. An id outside the clip is logged and then
  // drawn as the nearest valid frame by activeFrame.
  int frame = data().get("taskid").toInt();
  if (_taskIconMC && (frame < 1 || frame > _taskIconMC->totalFrames()))
    CToolLog::o()->warn("ActiveTaskItem: no icon frame for task " + data().get("taskid").toString());
  activeFrame(_taskIconMC, frame);
}

void ActiveTaskItem::addGrey() {
  if (!_getBtn) return;
  // The filter changes only the look, so the mouse is switched off as well; removeGrey has to undo
  // both.
  _getBtn->setFilters(CImageUtils::GetGreyFilter(0));
  if (auto button = std::dynamic_pointer_cast<fl::InteractiveObject>(_getBtn)) button->setMouseEnabled(false);
}

void ActiveTaskItem::removeGrey() {
  if (!_getBtn) return;
  _getBtn->setFilters({});
  if (auto button = std::dynamic_pointer_cast<fl::InteractiveObject>(_getBtn)) button->setMouseEnabled(true);
}

void ActiveTaskItem::showLock() {
  rt::Value info = ActiveTaskData::inst().getTaskInfo(data().get("taskid").toString());
  MessageBox::popWithData(rt::Value("该任务在" + activeValueText(info.get("requirelevel")) + "级解锁"));
}

void ActiveTaskItem::toGetFreeEnergy() {
  auto module = activeModule();
  if (!module) return;
  // The answer may arrive after the panel has gone, so the callback holds the row weakly and does
  // nothing once it has been destroyed.
  std::weak_ptr<ActiveTaskItem> me = std::static_pointer_cast<ActiveTaskItem>(shared_from_this());
  module->getFreeEnergy([me] {
    if (auto self = me.lock()) self->onGetFreeEnergy();
  });
}

void ActiveTaskItem::onGetFreeEnergy() {
  rt::Value row = data();
  if (!row.isObject()) return;
  rt::Value info = ActiveTaskData::inst().getTaskInfo(row.get("taskid").toString());
  row.set("isEnableClick", false);
  // The claim is counted on the row without waiting for a new task list. If progress 0 becomes 1
  // and completetime is 1, the task is done and the module receives its luck, completetime and id
  // for the main view.
  row.set("progress", row.get("progress").toNumber() + 1);
  if (info.isObject() && row.get("progress").toNumber() >= info.get("completetime").toNumber())
    if (auto module = activeModule()) module->updateMainViewonFreeEnergy(info.get("luck"), info.get("completetime"), row.get("taskid"));
  CEventBus::sharedBus()->dispatchEventWith("hide_new_actask");
  refreshData();
}

void ActiveTaskItem::goThere() {
  // Leaving disposes the panel with this row: what the row knows is read first.
  rt::Value info = ActiveTaskData::inst().getTaskInfo(data().get("taskid").toString());
  double where = info.get("wheretogo").toNumber();
  CEngine::exitModule(CModuleActiveTask::NAME);
  // A wheretogo outside the cases below, such as 7 or a missing one, only closes the panel.
  if (where == 1) {
    CEngine::enterModule("CModuleWorldMap");
  } else if (where == 2) {
    CEngine::enterModule(CModuleTask::NAME);
  } else if (where == 3 || where == 4) {
    std::string target = where == 3 ? "CModuleHallFree" : "CModuleHallLadder";
    // The hall module is entered from the callback of this class request. The lambda copies the
    // module name and does not capture the row, which may be gone by then.
    CClass::getClassAsync("hall.freeIntro", "hall.swf", nullptr,
                          [target](const rt::ValueList&) { CEngine::enterModule(target); });
  } else if (where == 5) {
    CEngine::enterModule("CModulFriend");
  } else if (where == 6) {
    CEngine::enterModule("CModuleShop");
  } else if (where == 8) {
    uint32_t uid = CEngine::getData("CDataUserInfo").get("uid").toUint();
    std::string text = CToolLanguage::o()->getLanguageString(
        "BOARD_SHARE_TEXT3", rt::Value::object({{"productName", CApplicationConfig::o()->productName()},
                                                {"value1", activeShareCode(uid)}}));
    CEngine::enterModule("CModuleShareWeibo",
                         rt::Value::object({{"style", 1}, {"defaultTxt", text}, {"alternativeTxt", text}}));
  }
}

// ---- ActiveTaskMain

ActiveTaskMain::ActiveTaskMain(std::shared_ptr<fl::MovieClip> ui) : VFlashLayer("CActiveTaskMain"), _ui(std::move(ui)) {
  if (_ui) addChild(_ui);
}

ActiveTaskMain::~ActiveTaskMain() = default;

std::shared_ptr<fl::MovieClip> ActiveTaskMain::tip() const { return activeChild<fl::MovieClip>(_progressBar, "tipMC"); }

void ActiveTaskMain::onInitialize() {
  VFlashLayer::onInitialize();
  // The listeners attach to children that initUI looks up, so the order of these two calls
  // matters.
  initUI();
  initListeners();
}

void ActiveTaskMain::initUI() {
  _progressTxt = activeText(_ui, "progressTxt");
  _closeBtn = activeChild(_ui, "closeBtn");
  _progressBar = activeChild<fl::MovieClip>(_ui, "progressBar");
  _getBtn = activeChild(_ui, "getBtn");
  _activeTxt = activeText(activeChild<fl::MovieClip>(_progressBar, "pTxt"), "activeTxt");
  _taskContainer = activeChild<fl::MovieClip>(_ui, "container");
  _progressBar2 = activeChild<fl::MovieClip>(_ui, "progressBar2");
  _taskBtn = activeChild(_ui, "taskBtn");
  _taskScrollerList = std::make_shared<CReuseScrollGrid>(960, 455, 2, 1, 740, 111, 4, 10, true);
  if (_taskContainer) _taskContainer->addChild(_taskScrollerList);
  _taskScrollerList->itemRendererFactory = [] { return std::make_shared<ActiveTaskItem>(); };
  _taskScrollerList->initReuseItem(8);
  _taskScrollerList->dataProvider = rt::Value::array();
  _taskScrollerList->reload();
  // The ascending order is relied on elsewhere: updateAwardBox shows the first boxes of the array,
  // and showTip maps each threshold to its index. The x positions follow later, from maxActive.
  const int thresholds[] = {30, 50, 70, 100};
  auto holder = activeChild<fl::MovieClip>(_progressBar, "bConMC");
  for (int i = 0; i < 4; ++i) {
    _boxes[i] = std::make_shared<ActiveAwardBox>(thresholds[i]);
    if (holder) holder->addChild(_boxes[i]);
    _boxes[i]->setY(40);
  }
  activeShown(tip(), false);
}

void ActiveTaskMain::initListeners() {
  auto on = [](const std::shared_ptr<fl::DisplayObject>& target, std::function<void()> f) {
    if (target) target->addEventListener(fl::MouseEvent::CLICK, rt::EventListener([f](rt::Event&) { f(); }), false, 0, true);
  };
  on(_closeBtn, [] { CEngine::exitModule(CModuleActiveTask::NAME); });
  on(_getBtn, [this] { onGetAward(); });
  on(_taskBtn, [] { CEngine::enterModule(CModuleTask::NAME); });
  // The listener is kept in a member because onDispose must pass the same object to remove it from
  // the shared bus, which lives on after the panel.
  _tipListener = gpu::EventListener::bind(this, &ActiveTaskMain::showBoxTip);
  CEventBus::sharedBus()->addEventListener(ActiveAwardBox::TIP_EVENT, _tipListener);
}

void ActiveTaskMain::onDispose() {
  if (_tipListener) CEventBus::sharedBus()->removeEventListener(ActiveAwardBox::TIP_EVENT, _tipListener);
  _tipListener = nullptr;
  // The pending tip timer holds a bare this, so it is cancelled before the view is torn down.
  _tipTimer.cancel();
  VFlashLayer::onDispose();
}

// Lists the unlocked tasks first and the locked ones after them, each group in sortByIndex order.
// A task whose requirelevel equals the player's level is unlocked, which matches the test in
// ActiveTaskItem::refreshData.
void ActiveTaskMain::setActiveTask(const rt::Value& tasks) {
  if (!_taskScrollerList) return;
  rt::Value sorted = ActiveTaskData::inst().sortByIndex(tasks);
  double level = playerLevel();
  rt::Value open = rt::Value::array(), locked = rt::Value::array();
  for (const rt::Value& row : sorted.items()) {
    rt::Value info = ActiveTaskData::inst().getTaskInfo(row.get("taskid").toString());
    if (!info.isObject()) {
      CToolLog::o()->warn("ActiveTaskMain: task " + row.get("taskid").toString() + " has no dailyActiveTask row; left out");
      continue;
    }
    (info.get("requirelevel").toNumber() > level ? locked : open).push(row);
  }
  // From here on open holds both groups, so locked tasks count in the total below, while tasks
  // left out for want of a table row do not.
  for (const rt::Value& row : locked.items()) open.push(row);
  _taskScrollerList->dataProvider = open;
  _taskScrollerList->reload();
  int complete = 0;
  for (const rt::Value& row : open.items()) {
    rt::Value info = ActiveTaskData::inst().getTaskInfo(row.get("taskid").toString());
    if (info.get("completetime").toNumber() <= row.get("progress").toNumber()) ++complete;
  }
  size_t all = open.size();
  activeSetText(_progressTxt, std::to_string(complete) + " / " + std::to_string(all));
  // Three complete tasks out of four give three quarters of TASK_BAR_WIDTH. An empty list gets
  // width 0 explicitly, as 0 / 0 would be NaN.
  if (auto mask = activeChild(_progressBar2, "maskMC"))
    mask->setWidth(all ? complete * TASK_BAR_WIDTH / static_cast<double>(all) : 0);
}

void ActiveTaskMain::setActiveInfo(const rt::Value& info) {
  // A null or undefined record keeps the previous one, and the bar is drawn again from that.
  if (!info.isNullish()) _activeInfo = info;
  updateProgressbar();
}

void ActiveTaskMain::updateProgressbar() {
  if (!_activeInfo.isObject() || !_progressBar) return;
  activeSetText(_activeTxt, activeValueText(_activeInfo.get("active")) + "活跃度");
  // With 45 points of a maxActive of 100 the mask gets 0.45 of PROGRESS_BAR_WIDTH; points above
  // the maximum stop at the full width.
  double width = activeRatio(_activeInfo.get("active").toNumber(), _activeInfo.get("maxActive").toNumber(),
                             "the points over maxActive") *
                 PROGRESS_BAR_WIDTH;
  auto filling = activeChild<fl::MovieClip>(_progressBar, "progressBarMC");
  if (auto mask = activeChild(filling, "maskMC")) mask->setWidth(width);
  double fillX = filling ? filling->x() : 0;
  if (auto head = activeChild(_progressBar, "barHead")) {
    // The mask is measured inside the filling clip, so that clip's x is added to place the head at
    // the end of the fill; the points label then follows the head.
    head->setX(fillX + width);
    if (auto p = activeChild(_progressBar, "pTxt")) p->setX(head->x());
  }
  updateAwardBox();
}

void ActiveTaskMain::updateAwardBox() {
  rt::Value max = _activeInfo.get("maxActive");
  // maxActive decides how many boxes take part: 30 shows one, 50 two, 70 three, and any other
  // value all four. The remaining boxes are hidden and not updated.
  int shown = rt::Value::looseEquals(max, 30) ? 1 : rt::Value::looseEquals(max, 50) ? 2 : rt::Value::looseEquals(max, 70) ? 3 : 4;
  auto filling = activeChild<fl::MovieClip>(_progressBar, "progressBarMC");
  for (int i = 0; i < 4; ++i) {
    const auto& box = _boxes[i];
    if (!box) continue;
    box->setVisible(i < shown);
    if (i >= shown) continue;
    if (shown == 1) {
      box->setX(_progressBar->x() + (filling ? filling->x() : 0) + PROGRESS_BAR_WIDTH);
    } else {
      // Boxes stand in proportion to their threshold: with a maxActive of 100, box 50 sits at half
      // of PROGRESS_BAR_WIDTH.
      box->setX(activeRatio(box->threshold(), max.toNumber(), "a box's threshold over maxActive") * PROGRESS_BAR_WIDTH);
    }
    box->updateBox(_activeInfo);
  }
}

void ActiveTaskMain::updateAwardFlag(const std::string& flag) {
  // Without an earlier record a new object is started, which has no points, so the boxes are drawn
  // closed. The points do not change here, so only the boxes are redrawn.
  if (!_activeInfo.isObject()) _activeInfo = rt::Value::object();
  _activeInfo.set("awardFlag", flag);
  updateAwardBox();
}

void ActiveTaskMain::showBoxTip(gpu::Event& e) { showTip(e.data().get("boxActive").toInt()); }

void ActiveTaskMain::showTip(int threshold) {
  _tipTimer.cancel();
  double missing = threshold - _activeInfo.get("active").toNumber();
  // Written as a negation so that NaN, which results when no points are known, also ends here.
  // Threshold 70 at 45 points goes on with 25 missing.
  if (!(missing > 0)) return;
  auto tipMc = tip();
  if (!tipMc) return;
  tipMc->setMouseEnabled(false);
  tipMc->setMouseChildren(false);
  // This takes the mouse from the bar clip itself and not from its children, so the boxes inside
  // stay clickable.
  _progressBar->setMouseEnabled(false);
  tipMc->setVisible(true);
  activeSetText(activeChild<fl::TextField>(tipMc, "tipTxt"),
                "开启宝箱还差" + activeValueText(rt::Value(missing)) + "活跃度");
  // Reverses the threshold order set in initUI; a threshold that is not in it hides the tip again,
  // as there is no box to place it at.
  int index = threshold == 30 ? 0 : threshold == 50 ? 1 : threshold == 70 ? 2 : threshold == 100 ? 3 : -1;
  if (index < 0) {
    tipMc->setVisible(false);
  } else {
    tipMc->setX(_boxes[index]->x());
  }
  // The tip disappears after 2000 ms unless another showTip call or onDispose cancels the timer
  // first.
  _tipTimer = rt::TimerHandle::timeout(
      [this] {
        if (auto t = tip()) t->setVisible(false);
      },
      2000);
}

void ActiveTaskMain::onGetAward() {
  // Claims one award per press, the lowest threshold first: with boxes 30 and 50 both claimable,
  // the first press asks for 30. The message appears only when no box is claimable.
  for (const auto& box : _boxes) {
    if (box && box->getState() == ActiveAwardBox::STATE_ACTIVE) {
      box->open();
      return;
    }
  }
  MessageBox::popWithData(rt::Value("没有宝箱可以领取"));
}
