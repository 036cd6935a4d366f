/*
 * Draws tasks as rows and handles their buttons. shownTasks drops records without a definition;
 * TaskItem::setData then joins a record's progress, dates and new mark with the texts, reward,
 * star and picture of its dailytask row, and show() starts the countdown, whose ticks rewrite the
 * time fields. TaskMainView feeds its rows in that order. A tap on reset asks first and then hands
 * the row to CModuleTask, while resetTask redraws a row from a definition. Art lookups may give
 * null, and the small helpers skip null clips and fields.
 */
#include "quests/TaskViews.h"

#include <algorithm>
#include <cmath>

#include "assets/CFontUtils.h"
#include "common/HeadImageLoader.h"
#include "common/QuestionBox.h"
#include "fl/Filters.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolDate.h"
#include "kernel/CToolLog.h"
#include "quests/QuestsModules.h"
#include "quests/TaskConfigHelper.h"

namespace {

template <class T = fl::DisplayObject>
std::shared_ptr<T> taskArt(const std::shared_ptr<fl::MovieClip>& ui, const std::string& name) {
  return ui ? ui->getChild<T>(name) : nullptr;
}

void taskShown(const std::shared_ptr<fl::DisplayObject>& o, bool shown) {
  if (o) o->setVisible(shown);
}

void taskText(const std::shared_ptr<fl::TextField>& field, const std::string& text) {
  if (field) CFontUtils::setEmbeddedFonts(field, rt::Value(text));
}

// A missing value becomes empty text: no progress with completetime 5 reads "/5".
std::string taskValueText(const rt::Value& v) { return v.isNullish() ? std::string() : v.toString(); }

// parseInt of the value's text, 0 when that is no number.
int taskAmount(const rt::Value& v) {
  double n = rt::parseInt(v.toString());
  return std::isnan(n) ? 0 : static_cast<int>(n);
}

// The frame int(value), kept within the clip's frames.
void taskFrame(const std::shared_ptr<fl::MovieClip>& clip, const rt::Value& value) {
  if (!clip) return;
  int frame = value.toInt();
  // On a clip of 5 frames, 7 becomes 5 and 0 becomes 1. The inner max keeps the upper bound from
  // falling below 1, which std::clamp requires.
  int clamped = std::clamp(frame, 1, std::max(1, clip->totalFrames()));
  if (clamped != frame) CToolLog::o()->warn("TaskItem: frame " + value.toString() + " is outside its clip");
  clip->gotoAndStop(clamped);
}

std::shared_ptr<CModuleTask> taskModule() {
  auto* engine = CEngine::sharedEngine();
  if (!engine || !engine->moduleManager()) return nullptr;
  return std::dynamic_pointer_cast<CModuleTask>(engine->moduleManager()->getModule(CModuleTask::NAME));
}

}  // namespace

// ---- TaskMoney

TaskMoney::TaskMoney(std::shared_ptr<fl::MovieClip> ui) : _ui(std::move(ui)) {
  // The order is that of the kind index in setMoney: coin, diamond, ldticket.
  for (uint32_t colour : {0x4D4207u, 0x28490Du, 0x240B1Du})
    _moneyTxtFiltter.push_back(std::make_shared<fl::GlowFilter>(colour, 1, 5, 5, 10, 1, false, false));
  _moneyMc = taskArt<fl::MovieClip>(_ui, "moneyMC");
  _moneyTxt = taskArt<fl::TextField>(_ui, "moneyTxt");
  if (_moneyTxt) {
    CFontUtils::setEmbeddedFonts(_moneyTxt);
    _moneyTxt->setAutoSize("left");
  }
}

void TaskMoney::setMoney(const std::string& type, int value) {
  // A type that is neither diamond nor ldticket counts as coin. "diamond" gives index 1, so frame
  // 2 (frames start at 1) and the second filter.
  size_t kind = type == "diamond" ? 1 : type == "ldticket" ? 2 : 0;
  if (_moneyMc) _moneyMc->gotoAndStop(static_cast<int>(kind) + 1);
  if (_moneyTxt) {
    _moneyTxt->setFilters({_moneyTxtFiltter[kind]});
    taskText(_moneyTxt, "x " + std::to_string(value));
  }
}

// ---- TaskItem

bool taskWithoutCountdown(const rt::Value& task) {
  // Parsing accepts the id as number or text. An id that is no number gives NaN, equals neither
  // value and so counts as a task with a countdown.
  double id = rt::parseInt(task.get("taskid").toString());
  return id == 1 || id == 21;
}

rt::Value shownTasks(const rt::Value& list, const char* where) {
  rt::Value out = rt::Value::array();
  if (!list.isArray()) return out;
  for (const rt::Value& task : list.items()) {
    // The record test comes first, so that the id is read only from an object. The result can be
    // shorter than the list, so callers count and place rows by the result.
    if (task.isObject() && TaskConfigHelper::inst().getTaskByid(task.get("taskid").toString()).isObject()) {
      out.push(task);
    } else {
      CToolLog::o()->warn(std::string(where) + ": task " + (task.isObject() ? task.get("taskid").toString() : "?") +
                          " has no dailytask row; left out");
    }
  }
  return out;
}

double TaskItem::firstX(double width, size_t tasks) {
  // Centres n rows with n - 1 gaps. One task gives (width - WIDTH) / 2, two give (width - 2 *
  // WIDTH - HGAP) / 2; more than ROWS are placed like ROWS.
  const double n = static_cast<double>(std::min(tasks, ROWS));
  return (width - n * WIDTH - (n - 1) * HGAP) / 2;
}

TaskItem::TaskItem(std::shared_ptr<fl::MovieClip> ui, const std::string& name)
    : VFlashLayer(name), _ui(std::move(ui)), _data(nullptr) {
  if (_ui) {
    // The row itself is moved with setX, so an offset left in the art would be added to its place.
    _ui->setX(0);
    addChild(_ui);
  }
  // Has to run before initListeners, which uses the reset button and the timer found or made here.
  initUI();
  initListeners();
}

TaskItem::~TaskItem() = default;

void TaskItem::initUI() {
  auto text = [this](const char* name) {
    auto field = taskArt<fl::TextField>(_ui, name);
    taskText(field, "");
    return field;
  };
  _progressTxt = text("progressTxt");
  _tasknameTxt = text("taskNameTxt");
  _leftTimeTxtH = text("leftTimeTxtH");
  _leftTimeTxtM = text("leftTimeTxtM");
  _leftTimeTxtS = text("leftTimeTxtS");
  // The names are lookup keys, uneven spelling and case included; a changed one finds no field and
  // is passed over without a log.
  for (const char* label : {"leftTimeLable", "leftTimeLabel1", "leftTimelabel2"})
    if (auto field = taskArt<fl::TextField>(_ui, label)) CFontUtils::setEmbeddedFonts(field);
  _moneyMc = std::make_unique<TaskMoney>(taskArt<fl::MovieClip>(_ui, "moneyMC"));
  _cardMc = taskArt(_ui, "cardMC");
  _desc1Txt = text("descTxt1");
  _desc2Txt = text("desc2Txt");
  _resetBtn = taskArt(_ui, "resetBtn");
  _taskTimer = std::make_unique<TaskTimer>();
  _bg2MC = taskArt<fl::MovieClip>(_ui, "bg2MC");
  // Exists even without bg2MC, so showDefinition can set a picture without a null test; it is then
  // just not on display.
  _head = std::make_shared<HeadImageLoader>(285, 158);
  if (_bg2MC) _bg2MC->addChild(_head);
}

void TaskItem::initListeners() {
  if (_resetBtn)
    _resetBtn->addEventListener(fl::MouseEvent::CLICK, rt::EventListener::bind(this, &TaskItem::onResetBtnClick),
                                false, 0, true);
  // Capturing the bare this is possible because the row owns the timer, which cancels its interval
  // when it is destroyed.
  _taskTimer->addEventListener(TaskTimer::TIME_CHANGE, gpu::EventListener([this](gpu::Event&) { onTimerChange(); }));
}

void TaskItem::onDispose() {
  // Goes before the base's own disposal, so that no tick writes into fields of a row being taken
  // down.
  if (_taskTimer) _taskTimer->dispose();
  VFlashLayer::onDispose();
}

std::vector<std::string> TaskItem::timeTexts() const {
  auto t = [](const std::shared_ptr<fl::TextField>& f) { return f ? f->text() : std::string(); };
  return {t(_leftTimeTxtH), t(_leftTimeTxtM), t(_leftTimeTxtS)};
}

void TaskItem::onTimerChange() {
  auto left = _taskTimer->getLeftTimeStr();
  taskText(_leftTimeTxtH, left[0]);
  taskText(_leftTimeTxtM, left[1]);
  taskText(_leftTimeTxtS, left[2]);
}

void TaskItem::setData(const rt::Value& data) {
  _data = data;
  bool timed = !taskWithoutCountdown(data);
  taskShown(_resetBtn, timed);
  for (const auto& field : {_leftTimeTxtH, _leftTimeTxtM, _leftTimeTxtS}) taskShown(field, timed);
  for (const char* label : {"leftTimeLable", "leftTimeLabel1", "leftTimelabel2"}) taskShown(taskArt(_ui, label), timed);
  rt::Value def = TaskConfigHelper::inst().getTaskByid(data.get("taskid").toString());
  // An empty object lets showDefinition run as usual, with empty texts.
  if (!def.isObject()) def = rt::Value::object();
  showDefinition(def);
  // Needs the text that showDefinition has just set, as numLines measures it and setTextFormat
  // applies to existing characters. Longer descriptions are not centred.
  if (_desc1Txt && _desc1Txt->numLines() <= 1) {
    fl::TextFormat centre;
    centre.align = "center";
    _desc1Txt->setTextFormat(centre);
  }
  taskText(_progressTxt, taskValueText(data.get("progress")) + "/" + taskValueText(def.get("completetime")));
  // Ends the countdown of the previous task before its dates are replaced. Nothing restarts it
  // here, so show() has to follow.
  _taskTimer->stop();
  _taskTimer->setData(CToolDate::dateFromJsonString(data.get("now")),
                      CToolDate::dateFromJsonString(data.get("deadline")));
  onTimerChange();
  taskShown(taskArt(_ui, "newTaskFlag"), data.get("isNew").isBool() && data.get("isNew").asBool());
}

void TaskItem::showDefinition(const rt::Value& def) {
  taskText(_tasknameTxt, taskValueText(def.get("name")));
  showReward(def);
  taskText(_desc1Txt, taskValueText(def.get("desc1")));
  taskText(_desc2Txt, taskValueText(def.get("desc2")));
  rt::Value mark = def.get("watermask");
  // Null is mapped to NaN explicitly, so that it fails the test below however null would convert.
  // 3 gives "task/taskhead3.png"; 2.5 gives no path.
  double n = mark.isNullish() ? NAN : mark.toNumber();
  if (std::isfinite(n) && n == std::floor(n)) {
    _picture = "task/taskhead" + std::to_string(static_cast<long long>(n)) + ".png";
    _head->setImageSource(_picture);
  } else {
    _picture.clear();
    CToolLog::o()->warn("TaskItem: watermask " + taskValueText(mark) + " is no whole number; no picture");
  }
  taskFrame(taskArt<fl::MovieClip>(_ui, "starMC"), def.get("star"));
}

// Shows one reward, the first kind whose amount is not 0: coin 0, diamond 20, ldticket 5 shows 20
// diamonds and leaves the tickets out. When no kind has an amount, the card takes the place of the
// money clip.
void TaskItem::showReward(const rt::Value& def) {
  static const char* kinds[] = {"coin", "diamond", "ldticket"};
  for (const char* kind : kinds) {
    int amount = taskAmount(def.get(kind));
    if (amount != 0) {
      taskShown(_moneyMc->ui(), true);
      _moneyMc->setMoney(kind, amount);
      taskShown(_cardMc, false);
      return;
    }
  }
  taskShown(_moneyMc->ui(), false);
  taskShown(_cardMc, true);
}

void TaskItem::resetTask(const rt::Value& def) {
  showDefinition(def);
  taskText(_progressTxt, "0/" + taskValueText(def.get("completetime")));
}

void TaskItem::show() {
  setVisible(true);
  // A row without data becomes visible but counts nothing, and neither do tasks 1 and 21.
  if (!_data.isNullish() && !taskWithoutCountdown(_data)) _taskTimer->start();
}

void TaskItem::hide() {
  setVisible(false);
  // The timer's now moves only with its ticks, so it stands still while the row is hidden; showing
  // the row again without setData goes on from the old value.
  _taskTimer->stop();
}

void TaskItem::onResetBtnClick(rt::Event& e) {
  CSoundManager::getInstance()->playClickSound();
  // Rows are children of TaskNewView2, whose own click listener closes the dialog; without this
  // the tap on reset would reach it too.
  e.stopImmediatePropagation();
  // The question may be answered after the row is gone; the answer is then dropped.
  std::weak_ptr<TaskItem> me = std::static_pointer_cast<TaskItem>(shared_from_this());
  QuestionBox::popWithData(rt::Value(RESET_QUESTION), [me] {
    if (auto self = me.lock()) self->confirmReset();
  });
}

void TaskItem::confirmReset() {
  if (_resetPending) {
    CToolLog::o()->info("TaskItem: a reset of this task is still out; this one is ignored");
    return;
  }
  auto module = taskModule();
  if (!module || _data.isNullish()) return;
  // Set only once a module and data are there, so that a confirmation that sends nothing does not
  // block the next one.
  _resetPending = true;
  module->resetTask(std::static_pointer_cast<TaskItem>(shared_from_this()), _data.get("orderid"));
}

// ---- TaskMainView

TaskMainView::TaskMainView(std::shared_ptr<fl::MovieClip> ui) : VFlashLayer(""), _ui(std::move(ui)) {
  if (_ui) addChild(_ui);
}

void TaskMainView::onInitialize() {
  VFlashLayer::onInitialize();
  // The rows exist only from here on, which is why setData tests isInitialized() first.
  initUI();
}

void TaskMainView::initUI() {
  for (size_t i = 0; i < TaskItem::ROWS; ++i) {
    std::string name = "taskItem" + std::to_string(i);
    auto row = std::make_shared<TaskItem>(taskArt<fl::MovieClip>(_ui, name), name);
    row->hide();
    addChild(row);
    _taskItemArray.push_back(row);
  }
  _noTaskMC = taskArt(_ui, "noTaskMC");
  taskShown(_noTaskMC, false);
  _closeBtn = taskArt(_ui, "closeBtn");
  if (_closeBtn)
    _closeBtn->addEventListener(fl::MouseEvent::CLICK, rt::EventListener::bind(this, &TaskMainView::onCloseBtnClick),
                                false, 0, true);
}

void TaskMainView::onCloseBtnClick(rt::Event&) { CEngine::exitModule(CModuleTask::NAME); }

void TaskMainView::setData(const rt::Value& data) {
  if (!isInitialized()) {
    CToolLog::o()->warn("TaskMainView.setData before the screen was built; nothing shown");
    return;
  }
  _data = shownTasks(data, "TaskMainView");
  const double first = TaskItem::firstX(width(), _data.size());
  for (size_t i = 0; i < _taskItemArray.size(); ++i) {
    const auto& row = _taskItemArray[i];
    if (i >= _data.size()) {
      // Hiding also stops the countdown: when a list shrinks from three tasks to one, rows 1 and 2
      // end here.
      row->hide();
      continue;
    }
    // Has to precede show(): it stops the timer and loads the new dates, and show() then starts
    // it.
    row->setData(_data.at(i));
    row->setX(first + static_cast<double>(i) * (TaskItem::WIDTH + TaskItem::HGAP));
    row->show();
  }
  // Judged by the filtered list, so the notice also appears when the tasks received all lack a
  // definition or the data is no list.
  taskShown(_noTaskMC, _data.empty());
}
