/*
 * Runs the countdown, the buttons and the event strip around a main clip handed in by the caller.
 * build() finds the clip's named children once and wires them; the setters call it first, so they
 * may be used before onInitialize. A cool-down enters through setCoolDownTime, ticks through the
 * timer's TIME_CHANGE into onTimeChange and finishes in noCoolDown, with isCDing following along.
 * The arrows act on the card list, while closing and clearing the cool-down go through the event
 * module.
 */
#include "events/SpecialEvtView.h"

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "common/QuestionBox.h"
#include "events/CModuleSpecialEvent.h"
#include "events/SpecialEvtListStarling.h"
#include "events/SpecialEvtMemItem.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CToolDate.h"
#include "kernel/TaskTimer.h"
#include "guide/DramaHeadLoader.h"
#include "ui/CReuseScrollGrid.h"
#include "ui/VFlashRootNode.h"

// The main clip becomes a child, but the list view is only positioned and kept for the arrows; it
// is not added to the tree here.
SpecialEvtView::SpecialEvtView(std::shared_ptr<fl::MovieClip> mainView, std::shared_ptr<SpecialEvtListStarling> listView)
    : VFlashLayer(""), _mainView(std::move(mainView)), _listView(std::move(listView)) {
  if (_mainView) addChild(_mainView);
  if (_listView) _listView->setY(0);
}

// Covers a view that is destroyed without dispose() having been called.
SpecialEvtView::~SpecialEvtView() {
  if (_cdTimer) _cdTimer->dispose();
}

void SpecialEvtView::onInitialize() {
  VFlashLayer::onInitialize();
  build();
}

void SpecialEvtView::build() {
  if (_built) return;
  _built = true;
  std::weak_ptr<SpecialEvtView> me = std::static_pointer_cast<SpecialEvtView>(shared_from_this());
  _cdTimer = std::make_shared<TaskTimer>();
  _cdTimer->addEventListener(TaskTimer::TIME_CHANGE, gpu::EventListener::bindWeak(me, &SpecialEvtView::onTimeChange));
  auto ruleCls = CClass::getClassDirect("vux.game.specialEvt.rule", CModuleSpecialEvent::LIBRARY);
  _rulePanel = ruleCls ? ruleCls->createAs<fl::MovieClip>() : nullptr;
  if (_rulePanel) {
    if (auto t = _rulePanel->getChild<fl::TextField>("ruleTxt")) CFontUtils::setEmbeddedFonts(t);
    if (auto ok = _rulePanel->getChild<fl::DisplayObject>("okBtn"))
      ok->addEventListener("click", rt::EventListener::bindWeak(me, &SpecialEvtView::onRuleOk));
    // Hidden before it is attached. The panel goes to the root's upper layer and is no child of
    // this view, so dispose() has to take it away separately.
    _rulePanel->setVisible(false);
    VFlashRootNode::o()->aboveLayer()->addChild(_rulePanel);
  }
  if (_mainView) {
    auto& ui = *_mainView;
    _closeBtn = ui.getChild<fl::DisplayObject>("closeBtn");
    _resetBtn = ui.getChild<fl::DisplayObject>("resetBtn");
    _ruleBtn = ui.getChild<fl::DisplayObject>("ruleBtn");
    _leftEvtBtn = ui.getChild<fl::DisplayObject>("leftBtn");
    _rightEvtBtn = ui.getChild<fl::DisplayObject>("rightBtn");
    _noCDTxt = ui.getChild<fl::TextField>("noCDTxt");
    _tH = ui.getChild<fl::TextField>("hourTxt");
    _tM = ui.getChild<fl::TextField>("minutTxt");
    _tS = ui.getChild<fl::TextField>("secondTxt");
    _ts1 = ui.getChild<fl::TextField>("s1");
    _ts2 = ui.getChild<fl::TextField>("s2");
    for (const auto& f : {_noCDTxt, _tH, _tM, _tS, _ts1, _ts2})
      if (f) CFontUtils::setEmbeddedFonts(f);
    if (_noCDTxt) _noCDTxt->setVisible(false);
    // The callback holds the view weakly, because the view owns the loader that keeps it.
    _headPic = std::make_shared<DramaHeadLoader>([me] {
      if (auto self = me.lock()) self->setheadPos();
    });
    // Places the picture just above the clip's lowest child. In an empty clip the minimum gives 0,
    // as index 1 would lie past the end.
    _mainView->addChildAt(_headPic, std::min(1, _mainView->numChildren()));
    _memList = std::make_shared<CReuseScrollGrid>(910, 114, 1, 1, 114, 104, 1, 0, true);
    // Without a holder in the art the grid still exists and accepts data, but is not attached to
    // the clip.
    if (auto holder = ui.getChild<fl::DisplayObjectContainer>("memList")) holder->addChild(_memList);
    _memList->itemRendererFactory = [] { return std::make_shared<SpecialEvtMemItem>(); };
    _memList->initReuseItem(8);
    _memList->dataProvider = rt::Value::array();
    _memList->reload();
  }
  // Comes after the lookups, since listen() skips a null button; with no main clip all five calls
  // do nothing.
  listen(_closeBtn, &SpecialEvtView::onClose);
  listen(_resetBtn, &SpecialEvtView::onReset);
  listen(_leftEvtBtn, &SpecialEvtView::onLeft);
  listen(_ruleBtn, &SpecialEvtView::onRule);
  listen(_rightEvtBtn, &SpecialEvtView::onRight);
}

void SpecialEvtView::listen(const std::shared_ptr<fl::DisplayObject>& button,
                            void (SpecialEvtView::*method)(rt::Event&)) {
  if (!button) return;
  std::weak_ptr<SpecialEvtView> me = std::static_pointer_cast<SpecialEvtView>(shared_from_this());
  button->addEventListener("click", rt::EventListener::bindWeak(me, method));
}

void SpecialEvtView::onClose(rt::Event&) { CEngine::exitModule(CModuleSpecialEvent::NAME); }

void SpecialEvtView::onReset(rt::Event&) {
  auto module = CModuleSpecialEvent::registered();
  // The price is read when the question opens; without a registered module the text shows 0.
  int cost = module ? module->cdcost() : 0;
  std::weak_ptr<SpecialEvtView> me = std::static_pointer_cast<SpecialEvtView>(shared_from_this());
  QuestionBox::popWithData(rt::Value("确定要花费" + std::to_string(cost) + "晶钻，取消冷却时间吗？"), [me] {
    // Looked up again on confirmation, because the module may have gone while the question was
    // open.
    auto events = CModuleSpecialEvent::registered();
    if (!events) return;
    events->killCD([me] {
      // The -1 alone leads setCoolDownTime into its "none" branch, so the 0 given as server time
      // does not matter.
      if (auto self = me.lock()) self->setCoolDownTime(-1, 0);
    });
  });
}

void SpecialEvtView::onRule(rt::Event&) {
  if (_rulePanel) _rulePanel->setVisible(true);
}

void SpecialEvtView::onRuleOk(rt::Event&) {
  if (_rulePanel) _rulePanel->setVisible(false);
}

void SpecialEvtView::onLeft(rt::Event&) {
  if (_listView) _listView->turnLeft();
}

void SpecialEvtView::onRight(rt::Event&) {
  if (_listView) _listView->turnRight();
}

// Puts the frame into its idle state: no reset button and dashes in place of digits. It does not
// stop the timer.
void SpecialEvtView::noCoolDown() {
  isCDing = false;
  if (_resetBtn) _resetBtn->setVisible(false);
  for (const auto& f : {_tH, _tM, _tS})
    if (f) f->setText("--");
}

void SpecialEvtView::setCoolDownTime(const rt::Value& nextCD, const rt::Value& serverTime) {
  build();
  // Stops the previous countdown before anything else, as the "none" branch returns without
  // touching the timer again and old ticks would overwrite the dashes.
  _cdTimer->stop();
  isCDing = false;
  rt::Value end = CToolDate::dateFromJsonString(nextCD);
  rt::Value now = CToolDate::dateFromJsonString(serverTime);
  // No cool-down for -1, for a time that cannot be read, or for an end that is not later than now;
  // equal times count as over.
  bool none = rt::Value::looseEquals(nextCD, rt::Value(-1)) || !end.isNumber() || !now.isNumber() ||
              end.asNumber() <= now.asNumber();
  if (none) {
    noCoolDown();
    return;
  }
  isCDing = true;
  if (_noCDTxt) _noCDTxt->setVisible(false);
  if (_resetBtn) _resetBtn->setVisible(true);
  _cdTimer->setData(now, end);
  gpu::Event tick(TaskTimer::TIME_CHANGE);
  // Runs one tick by hand so the fields show the new time at once instead of old text until the
  // timer's first tick. It needs the data set above.
  onTimeChange(tick);
  _cdTimer->start();
  for (const auto& f : {_ts2, _ts1, _tS, _tM, _tH})
    if (f) f->setVisible(true);
}

void SpecialEvtView::onTimeChange(gpu::Event&) {
  auto left = _cdTimer ? _cdTimer->getLeftTimeStr() : std::vector<std::string>{};
  // Expects exactly hours, minutes and seconds; anything else leaves the fields untouched.
  if (left.size() != 3) return;
  for (const auto& f : {_ts2, _ts1, _tS, _tM, _tH})
    if (f) f->setVisible(true);
  // The last tick shows dashes, not zeros: "00", "00", "01" is written as it stands, and the
  // following "00", "00", "00" goes to noCoolDown and clears isCDing.
  if (left[0] == "00" && left[1] == "00" && left[2] == "00") {
    noCoolDown();
    return;
  }
  isCDing = true;
  if (_noCDTxt) _noCDTxt->setVisible(false);
  if (_resetBtn) _resetBtn->setVisible(true);
  if (_tH) _tH->setText(left[0]);
  if (_tM) _tM->setText(left[1]);
  if (_tS) _tS->setText(left[2]);
}

void SpecialEvtView::refreshMemList(const rt::Value& info) {
  build();
  _memData = info;
  if (!_memList) return;
  // Anything but an array empties the strip, while memList() still answers the value as it was
  // given.
  _memList->dataProvider = info.isArray() ? info : rt::Value::array();
  _memList->reload();
}

void SpecialEvtView::setBigHead(const std::string& headpic) {
  build();
  if (_headPic) _headPic->setImageSource(headpic);
}

void SpecialEvtView::setheadPos() {
  if (!_headPic) return;
  _headPic->setScaleX(1);
  _headPic->setX(0);
  // Aligns the picture's lower edge with the baseline whatever its height: one 300 high is put at
  // y 208, and 208 + 300 = 508.
  _headPic->setY(HEAD_BASELINE - _headPic->height());
}

// Like the three methods after it, builds first: before that the button pointer is null and the
// request would be lost.
void SpecialEvtView::showLeft() {
  build();
  if (_leftEvtBtn) _leftEvtBtn->setVisible(true);
}
void SpecialEvtView::hideLeft() {
  build();
  if (_leftEvtBtn) _leftEvtBtn->setVisible(false);
}
void SpecialEvtView::showRight() {
  build();
  if (_rightEvtBtn) _rightEvtBtn->setVisible(true);
}
void SpecialEvtView::hideRight() {
  build();
  if (_rightEvtBtn) _rightEvtBtn->setVisible(false);
}

std::shared_ptr<fl::DisplayObject> SpecialEvtView::leftBtn() const { return _leftEvtBtn; }
std::shared_ptr<fl::DisplayObject> SpecialEvtView::rightBtn() const { return _rightEvtBtn; }
std::shared_ptr<fl::DisplayObject> SpecialEvtView::resetBtn() const { return _resetBtn; }
std::shared_ptr<fl::DisplayObject> SpecialEvtView::closeBtn() const { return _closeBtn; }

std::string SpecialEvtView::timeText() const {
  // A field the art lacks reads as "?", so an idle frame gives "--:--:--" and one without the art
  // "?:?:?".
  auto t = [](const std::shared_ptr<fl::TextField>& f) { return f ? f->text() : std::string("?"); };
  return t(_tH) + ":" + t(_tM) + ":" + t(_tS);
}

void SpecialEvtView::dispose() {
  if (_cdTimer) _cdTimer->dispose();
  // The parent test covers a panel that was never attached and a second dispose.
  if (_rulePanel && _rulePanel->parent()) _rulePanel->parent()->removeChild(_rulePanel);
  VFlashLayer::dispose();
}
