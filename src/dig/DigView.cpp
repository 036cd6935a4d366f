/*
 * Shows four diggers and moves them between free, digging and collecting, as the dig record says.
 * Clicks send requests, and a good reply is not drawn directly: it is stored as "CDataDigInfo",
 * and the event on the bus brings it to refreshWithData, which picks the state. While a dig runs,
 * a timer counts a local copy of the remaining time down and sends the record through
 * refreshWithData again at zero. The clips are made in onInitialize, so initData and the first
 * refresh must come after it.
 */
#include "dig/DigView.h"

#include <algorithm>

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "assets/CImageUtils.h"
#include "assets/JsonManager.h"
#include "common/MessageBox.h"
#include "common/NoMoneyDialog.h"
#include "common/QuestionBox.h"
#include "data/CDataDigInfo.h"
#include "data/DataManagers.h"
#include "extensions/UmengameManager.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolArray.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/CToolString.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rewards/RewardBox.h"
#include "rt/Json.h"
#include "rt/Loop.h"
#include "ui/ShopServices.h"

namespace {
constexpr int kDigNoEnergy = 2003;
constexpr int kDigNoMoney = 2002;
constexpr double kEnergyMax = 50;

// Null, after a log entry, when the class is missing or makes no MovieClip; callers check before
// they use the clip.
std::shared_ptr<fl::MovieClip> digSymbol(const std::string& name) {
  auto cls = CClass::getClassDirect(name, "dig.swf");
  auto clip = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!clip) CToolLog::o()->error("DigView: no " + name + " in dig.swf");
  return clip;
}

std::string digText(const std::string& key, const rt::Value& params = nullptr) {
  return CToolLanguage::o()->checkedText("DigView", key, params);
}

// A field missing from the library is passed over, so that the rest of the screen is still
// written.
void writeText(const std::shared_ptr<fl::TextField>& field, const std::string& text) {
  if (field) CFontUtils::setEmbeddedFonts(field, rt::Value(text));
}

// Pads to two digits: 7 gives "07", while 125 keeps all three.
std::string two(long long v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// A dig or speed-up reply that the screen can draw: no errcode and the new dig record. A refusal, the
// channel's own 201 to 203, or a success without the record is logged naming the route (the caller tells
// the player and keeps the state).
bool digAnswered(const char* route, const rt::Value& reply) {
  if (reply.isObject() && !reply.get("errcode").truthy() && reply.get("digInfo").isObject()) return true;
  CToolLog::o()->warn(std::string("DigView: ") + route +
                      " refused or without the dig record: " + rt::JSON::stringify(reply));
  return false;
}
}  // namespace

// Cuts to whole seconds, then splits them: 3725900 ms is 3725 s, so 1 hour, 125 / 60 = 2 minutes
// and 5 seconds, "01:02:05". NaN is turned into 0 first, because casting it to an integer is
// undefined.
std::string DigView::timeText(double ms) {
  // A remaining time past any dig's (a server's absurd number) shows as this bound rather than overflow.
  double secs = std::isnan(ms) ? 0 : std::clamp(std::trunc(ms / 1000), -kMaxTimeSeconds, kMaxTimeSeconds);
  long long s = static_cast<long long>(secs);
  return two(s / 3600) + ":" + two(s % 3600 / 60) + ":" + two(s % 60);
}

// Each started period costs the full rate: at 2 per 600000 ms, 1500000 ms left is 2.5 periods,
// rounded up to 3, so the price is 6. The answer -1 means that the record gives no usable price,
// and the speed-up click then asks nothing.
int DigView::speedupPrice(const rt::Value& digInfo, double ms) {
  rt::Value perTime = digInfo.isObject() ? digInfo.get("costPerTime") : rt::Value();
  double period = digInfo.isObject() ? digInfo.get("costPeriod").toNumber() : NAN;
  double per = perTime.toNumber();
  // Written as !(period > 0) so that NaN is refused along with zero and negatives. Null is tested
  // on its own, since a null rate that converts to 0 would pass as a free speed-up.
  if (!(period > 0) || !std::isfinite(period) || !std::isfinite(per) || perTime.isNullish()) return -1;
  return rt::Value(double(perTime.toInt()) * std::ceil(ms / period)).toInt();
}

// Takes a null clip, so lookups can be chained without a check at each step.
std::shared_ptr<fl::MovieClip> DigView::part(const std::shared_ptr<fl::MovieClip>& clip, const char* name) const {
  return clip ? clip->getChild<fl::MovieClip>(name) : nullptr;
}

void DigView::onInitialize() {
  VFlashLayer::onInitialize();
  std::weak_ptr<DigView> me = std::static_pointer_cast<DigView>(shared_from_this());
  auto listen = [&](const std::shared_ptr<fl::DisplayObject>& target, void (DigView::*method)(rt::Event&)) {
    if (target) target->addEventListener("click", rt::EventListener::bindWeak(me, method), false, 0, true);
  };
  // Diggers count from 1, as in the symbol names and the digid. A clip that fails to load leaves
  // its slot null, which later loops skip.
  for (int i = 1; i <= 4; ++i) {
    auto clip = digSymbol("dig.character" + std::to_string(i));
    if (!clip) continue;
    clip->setX((i - 1) * 240);
    addChild(clip);
    _characterMCList[size_t(i)] = clip;
    if (auto free = part(clip, "freePanel")) listen(free->getChild<fl::DisplayObject>("digButton"), &DigView::_onClickDig);
    if (auto done = part(clip, "donePanel"))
      listen(done->getChild<fl::DisplayObject>("acceptButton"), &DigView::_onClickAccept);
  }
  _aboveLayer = digSymbol("dig.above");
  _statusBar = digSymbol("dig.statusbar");
  if (_aboveLayer) {
    addChild(_aboveLayer);
    listen(_aboveLayer->getChild<fl::DisplayObject>("closeButton"), &DigView::_onClickClose);
    if (auto bar = part(_aboveLayer, "remainTimeBar"))
      listen(bar->getChild<fl::DisplayObject>("speedupButton"), &DigView::_onClickSpeedup);
  }
  // Added last and so drawn on top: the diggers lie lowest, then the above layer, then the status
  // bar.
  if (_statusBar) {
    addChild(_statusBar);
    listen(_statusBar->getChild<fl::DisplayObject>("addEnergyButton"), &DigView::_onClickAddEnergy);
    listen(_statusBar->getChild<fl::DisplayObject>("addDiamondButton"), &DigView::_onClickRecharge);
  }
  // Drawn once from the stored user, as the listener below only brings later changes.
  drawUser(CEngine::getData("CDataUserInfo"));
  // Kept as members because removal needs the same listener objects that were added.
  _userListener = gpu::EventListener::bindWeak(me, &DigView::_onUserInfo);
  _digListener = gpu::EventListener::bindWeak(me, &DigView::_onDigInfo);
  CEventBus::sharedBus()->addEventListener(CDataEventConsts::KDataUserInfo, _userListener);
  CEventBus::sharedBus()->addEventListener(CDataEventConsts::KDataDigInfo, _digListener);
}

void DigView::onDispose() {
  _digInterval.cancel();
  // The exchange leaves the member null, so when both onDispose and dispose run, the second finds
  // nothing to remove.
  if (_userListener)
    CEventBus::sharedBus()->removeEventListener(CDataEventConsts::KDataUserInfo, std::exchange(_userListener, nullptr));
  if (_digListener)
    CEventBus::sharedBus()->removeEventListener(CDataEventConsts::KDataDigInfo, std::exchange(_digListener, nullptr));
  VFlashLayer::onDispose();
}

void DigView::dispose() {
  // Set before the base class tears down, so that a refresh, tick or speech arriving during or
  // after it returns at once.
  _disposed = true;
  VFlashLayer::dispose();
  _digInterval.cancel();
  if (_userListener)
    CEventBus::sharedBus()->removeEventListener(CDataEventConsts::KDataUserInfo, std::exchange(_userListener, nullptr));
  if (_digListener)
    CEventBus::sharedBus()->removeEventListener(CDataEventConsts::KDataDigInfo, std::exchange(_digListener, nullptr));
}

void DigView::drawUser(const rt::Value& user) {
  if (!_statusBar) return;
  rt::Value diamond = user.isObject() ? user.get("diamond") : rt::Value(0);
  rt::Value energy = user.isObject() ? user.get("energy") : rt::Value(0);
  writeText(_statusBar->getChild<fl::TextField>("diamondText"), CToolNumberChange::numberToString(diamond, 100000));
  writeText(_statusBar->getChild<fl::TextField>("energyText"),
            "体力值：" + energy.toString() + "/" + std::to_string(AccountDataManager::Max_Energy()));
  if (auto bar = part(_statusBar, "energyBar")) {
    auto bg = bar->getChild<fl::DisplayObject>("energyBarBg");
    auto mask = bar->getChild<fl::DisplayObject>("energyBarMask");
    // The mask shows energy as a share of kEnergyMax: 25 uncovers half of the background's width.
    if (bg && mask) mask->setWidth(bg->width() * energy.toNumber() / kEnergyMax);
  }
}

void DigView::_onUserInfo(gpu::Event& e) { drawUser(e.data()); }
void DigView::_onDigInfo(gpu::Event& e) { refreshWithData(e.data()); }

void DigView::initData(const rt::Value& params) {
  _params = params.isObject() ? params : rt::Value::object();
  if (_aboveLayer)
    if (auto tip = _aboveLayer->getChild<fl::MovieClip>("selectTip")) {
      // The above layer covers the diggers; if the tip took the mouse, it would catch clicks meant
      // for the digger beneath.
      tip->setMouseEnabled(false);
      tip->setMouseChildren(false);
    }
  if (auto bar = part(_aboveLayer, "remainTimeBar")) {
    for (const char* name : {"timeText", "vipTipText"})
      if (auto t = bar->getChild<fl::TextField>(name)) CFontUtils::setEmbeddedFonts(t);
  }
  rt::Value rows = CToolArray::findMultiByAttr(JsonManager::o()->getJson("dig", false), "chapter", _params.get("chapter"));
  for (int i = 1; i <= 4; ++i) {
    auto free = part(_characterMCList[size_t(i)], "freePanel");
    if (!free) continue;
    // Rows are matched by position: digger 1 takes the chapter's first row, digger 4 its fourth,
    // so their order in the table matters. A chapter with fewer rows gives an empty object for the
    // rest.
    rt::Value row = rows.isArray() && size_t(i - 1) < rows.size() ? rows.at(size_t(i - 1)) : rt::Value::object();
    auto tip = free->getChild<fl::TextField>("tipText");
    auto exp = free->getChild<fl::TextField>("expText");
    writeText(tip, digText("DIG_INTRO_" + std::to_string(i)));
    writeText(exp, "x" + row.get("exp").toString());
    writeText(free->getChild<fl::TextField>("coinText"), "x" + row.get("coin").toString());
    // Must follow the writing of the tip, whose height depends on its text. The tip's text ends 15
    // above the reward line: with that at 300 and a text 40 high, the tip goes to 245.
    if (tip && exp) tip->setY(exp->y() - tip->textHeight() - 15);
  }
}

// The one place that sets a digger's panels, colour and clicks, so the states only choose a look.
// Speaking shows no panel and stays in colour. Grey and Speaking leave the mouse setting of the
// children as it was.
void DigView::applyLook(int i, Look look) {
  auto clip = _characterMCList[size_t(i)];
  if (!clip) return;
  // Taken off first and put back only for FreeUnselected; otherwise a digger that is digging or
  // done would still answer as one to select.
  clip->removeEventListener("click", _select);
  _looks[size_t(i)] = look;
  auto show = [&](const char* name, bool on) {
    if (auto p = clip->getChild<fl::DisplayObject>(name)) p->setVisible(on);
  };
  show("freePanel", look == Look::FreeSelected);
  show("diggingPanel", look == Look::Digging);
  show("donePanel", look == Look::Accept);
  bool grey = look == Look::Grey || look == Look::FreeUnselected;
  clip->setFilters(grey ? CImageUtils::GetGreyFilter(0) : CImageUtils::FilterList{});
  if (look == Look::Accept || look == Look::Digging || look == Look::FreeSelected) clip->setMouseChildren(true);
  if (look == Look::FreeUnselected) {
    // With its children off, the clip takes a click anywhere on it as its own, so the first click
    // selects the digger.
    clip->setMouseChildren(false);
    clip->addEventListener("click", _select);
  }
}

// Reads the number after the underscore: "3_2" gives digger 2. Without a record or an underscore
// it gives 0, which matches no digger, so the digging and accept states grey all four.
int DigView::diggerOfRecord() const {
  std::string digid = _digInfo.isObject() ? _digInfo.get("digid").toString() : "";
  size_t at = digid.find('_');
  return at == std::string::npos ? 0 : rt::Value(digid.substr(at + 1)).toInt();
}

void DigView::refreshWithData(const rt::Value& digInfo) {
  if (_disposed) return;
  // Stored before the state is chosen, because diggingState, acceptState and tick read _digInfo
  // and take no argument.
  _digInfo = digInfo;
  if (DigManager::isDigging(digInfo))
    diggingState();
  else if (DigManager::isDone(digInfo))
    acceptState();
  else
    freeState();
}

void DigView::freeState() {
  _state = STATE_FREE;
  if (auto bar = part(_aboveLayer, "remainTimeBar")) bar->setVisible(false);
  if (_aboveLayer)
    if (auto tip = _aboveLayer->getChild<fl::DisplayObject>("selectTip")) tip->setVisible(true);
  for (int i = 1; i <= 4; ++i) applyLook(i, Look::FreeUnselected);
  // Ends the countdown of a dig that was running before; its tick would otherwise go on working on
  // the old remaining time.
  _digInterval.cancel();
}

void DigView::_onClickSelect(rt::Event& e) {
  int chosen = indexOf(static_cast<const fl::DisplayObject*>(e.currentTarget()));
  // Only an unselected digger can be chosen, so a late click on one in another look changes
  // nothing.
  if (chosen <= 0 || _looks[size_t(chosen)] != Look::FreeUnselected) return;
  // All four are set again, which turns the earlier choice back to unselected: at most one free
  // panel, and so one dig button, is open at a time.
  for (int i = 1; i <= 4; ++i) applyLook(i, i == chosen ? Look::FreeSelected : Look::FreeUnselected);
  if (_aboveLayer)
    if (auto tip = _aboveLayer->getChild<fl::DisplayObject>("selectTip")) tip->setVisible(false);
}

void DigView::diggingState() {
  _state = STATE_DIGGING;
  auto bar = part(_aboveLayer, "remainTimeBar");
  if (bar) bar->setVisible(true);
  if (_aboveLayer)
    if (auto tip = _aboveLayer->getChild<fl::DisplayObject>("selectTip")) tip->setVisible(false);
  if (auto vip = bar ? bar->getChild<fl::TextField>("vipTipText") : nullptr) {
    rt::Value level = _digInfo.get("viplevel");
    vip->setVisible(level.truthy());
    // The ratio is a fraction: level 3 with 0.25 reads "VIP3加速25%".
    if (level.truthy())
      writeText(vip, "VIP" + level.toString() + "加速" + rt::Value(_digInfo.get("vipRatio").toNumber() * 100).toString() + "%");
  }
  int mine = diggerOfRecord();
  for (int i = 1; i <= 4; ++i) applyLook(i, i == mine ? Look::Digging : Look::Grey);
  // Milliseconds, counted down in this member; the record keeps its own value until the end.
  _remainTime = _digInfo.get("remaintime").toNumber();
  // Only logged: the countdown still runs on the value, and timeText caps what is shown.
  if (std::abs(_remainTime) > kMaxTimeSeconds * 1000)
    CToolLog::o()->warn("DigView: the dig record's remaining time is out of bounds: " +
                        _digInfo.get("remaintime").toString());
  rt::Value row = DigManager::getDigConfigInfo(_digInfo.get("digid").toString());
  // The period is in minutes: 30 gives 1800000 ms. Without a table row the total is NaN, and tick
  // then leaves the bar's width alone.
  _totalTime = (row.isObject() ? row.get("period").toNumber() : NAN) * 60 * 1000;
  std::weak_ptr<DigView> me = std::static_pointer_cast<DigView>(shared_from_this());
  // A second of the wall clock, whatever the loop's clock rate: the dig's time is the server's.
  _digInterval = rt::TimerHandle::interval(rt::Loop::Callback::guarded(me, [this] { tick(); }),
                                           rt::Loop::main().fromWall(1000));
  // Draws at once instead of after the first second. It must follow the start of the timer: when
  // no time is left, this call can lead to acceptState or freeState, which cancel the timer;
  // started afterwards, it would keep running.
  tick();
}

void DigView::tick() {
  if (_disposed) return;
  // The negated test also ends the countdown on NaN, which would fail a plain <= 0.
  if (!(_remainTime > 0)) {
    // The zero goes into the record because refreshWithData has DigManager judge the record, not
    // the local counter. The state can thus change without asking the server.
    if (_digInfo.isObject()) _digInfo.set("remaintime", 0);
    refreshWithData(_digInfo);
    return;
  }
  auto bar = part(_aboveLayer, "remainTimeBar");
  if (bar) {
    writeText(bar->getChild<fl::TextField>("timeText"), timeText(_remainTime));
    if (auto graphic = part(bar, "barGraphic")) {
      auto bg = graphic->getChild<fl::DisplayObject>("barbg");
      auto mask = graphic->getChild<fl::DisplayObject>("barmask");
      // The bar shrinks with the time left: with 600000 of 1800000 ms to go, a background 300 wide
      // shows 100.
      if (bg && mask && _totalTime > 0) mask->setWidth(bg->width() * _remainTime / _totalTime);
    }
  }
  // Lowered after drawing, so 3000 ms shows as 3, 2 and 1 seconds, and the fourth tick, three
  // seconds after the first, ends the dig.
  _remainTime -= 1000;
}

void DigView::acceptState() {
  _state = STATE_ACCEPT;
  if (auto bar = part(_aboveLayer, "remainTimeBar")) bar->setVisible(false);
  if (_aboveLayer)
    if (auto tip = _aboveLayer->getChild<fl::DisplayObject>("selectTip")) tip->setVisible(false);
  // Only the record's digger gets the accept panel; the others turn grey and cannot be selected
  // until the state is free again.
  int mine = diggerOfRecord();
  for (int i = 1; i <= 4; ++i) applyLook(i, i == mine ? Look::Accept : Look::Grey);
  _digInterval.cancel();
}

// Climbs from the object to its parents until it meets a digger's clip, so a click on a button
// deep inside a panel still finds its digger. 0 means that it lies in none of them.
int DigView::indexOf(const fl::DisplayObject* o) const {
  for (; o; o = o->parent())
    for (int i = 1; i <= 4; ++i)
      if (_characterMCList[size_t(i)].get() == o) return i;
  return 0;
}

void DigView::_onClickDig(rt::Event& e) {
  int index = indexOf(dynamic_cast<const fl::DisplayObject*>(e.target()));
  if (index <= 0) return;
  // Built in the form diggerOfRecord reads back: chapter 2 and digger 3 give "2_3".
  std::string digid = _params.get("chapter").toString() + "_" + std::to_string(index);
  if (isGuide) UmengameManager::EventWithAttributes("EVENT_DIGGUIDE_DIG", rt::Value::object({{"digid", digid}}));
  CEngine::enterModule("CModuleNetworkLoading", nullptr);
  // The callback holds nothing of the view, so the overlay goes and the new record is stored even
  // when the screen has closed meanwhile.
  CRemoteCall::o()->request(DO_DIG, rt::Value::object({{"digid", digid}}), CRemoteCall::Action([](const rt::Value& reply) {
                              CEngine::exitModule("CModuleNetworkLoading");
                              int code = reply.isObject() ? reply.get("errcode").toInt() : 0;
                              // Tested before digAnswered, which refuses every errcode alike and
                              // would lead to the general failure text instead of the energy
                              // dialog.
                              if (code == kDigNoEnergy) {
                                NoMoneyDialog::popNoEnergyDialog();
                              } else if (!digAnswered(DO_DIG, reply)) {
                                MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply)));
                              } else {
                                CEngine::setData("CDataDigInfo", reply.get("digInfo"));
                              }
                            }));
}

void DigView::_onClickSpeedup(rt::Event&) {
  rt::Value record = CEngine::getData("CDataDigInfo");
  // The record gives the rate but the local countdown gives the time, so the price falls as the
  // dig goes on. It is fixed here: the question and the later balance check use the same number,
  // however long the player waits.
  int price = speedupPrice(record, _remainTime);
  if (price < 0) {
    CToolLog::o()->warn("DigView: the dig record prices no speed-up: " + rt::JSON::stringify(record));
    return;
  }
  std::weak_ptr<DigView> me = std::static_pointer_cast<DigView>(shared_from_this());
  QuestionBox::popWithData(rt::Value(digText("DIG_SPEEDUP", rt::Value::object({{"diamond", price}}))), [me, price] {
    auto self = me.lock();
    if (!self || self->_disposed) return;
    // Checked on confirming rather than on the click, so that two questions opened one after the
    // other cannot send two requests.
    if (self->_speedupOut) {
      CToolLog::o()->warn("DigView: a speed-up is out already; this confirm is ignored");
      return;
    }
    rt::Value user = CEngine::getData("CDataUserInfo");
    // Spares a request that the stored balance cannot pay; a user that is no object counts as 0.
    // The server may still refuse with kDigNoMoney, which opens the same dialog.
    if ((user.isObject() ? user.get("diamond").toNumber() : 0) < price) {
      NoMoneyDialog::popNoDiamondDialog();
      return;
    }
    self->_speedupOut = true;
    CEngine::enterModule("CModuleNetworkLoading", nullptr);
    CRemoteCall::o()->request(SPEEDUP, rt::Value::object(), CRemoteCall::Action([me](const rt::Value& reply) {
                                CEngine::exitModule("CModuleNetworkLoading");
                                // Cleared on any reply, before the outcome is looked at, so that a
                                // refusal does not block the next try.
                                if (auto view = me.lock()) view->_speedupOut = false;
                                int code = reply.isObject() ? reply.get("errcode").toInt() : 0;
                                if (code == kDigNoMoney) {
                                  NoMoneyDialog::popNoDiamondDialog();
                                } else if (!digAnswered(SPEEDUP, reply)) {
                                  MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply)));
                                } else {
                                  CEngine::setData("CDataDigInfo", reply.get("digInfo"));
                                }
                              }));
  });
}

void DigView::_onClickAccept(rt::Event&) {
  // Further clicks are dropped until the reply arrives, so a double click sends one request.
  if (_acceptOut) return;
  _acceptOut = true;
  std::weak_ptr<DigView> me = std::static_pointer_cast<DigView>(shared_from_this());
  CEngine::enterModule("CModuleNetworkLoading", nullptr);
  CRemoteCall::o()->request(ACCEPT, rt::Value::object(), CRemoteCall::Action([me](const rt::Value& reply) {
                              CEngine::exitModule("CModuleNetworkLoading");
                              if (auto view = me.lock()) view->_acceptOut = false;
                              if (reply.isObject() && reply.get("errcode").truthy()) {
                                CToolLog::o()->warn(std::string("DigView: ") + ACCEPT +
                                                    " refused: " + rt::JSON::stringify(reply));
                                MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply)));
                                return;
                              }
                              if (!reply.isObject() || !reply.get("reward").isArray()) {
                                // Nothing is shown as collected, and the player is told; the dig state
                                // follows the server's.
                                CToolLog::o()->warn(std::string("DigView: ") + ACCEPT +
                                                    " answered without a reward list: " + rt::JSON::stringify(reply));
                                MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply)));
                                if (reply.isObject() && reply.get("digInfo").isObject())
                                  CEngine::setData("CDataDigInfo", reply.get("digInfo"));
                                return;
                              }
                              // The reward box comes first; storing the new record then moves the
                              // screen out of the accept state.
                              RewardBox::popWithData(rt::Value(), reply.get("reward"));
                              CEngine::setData("CDataDigInfo", reply.get("digInfo"));
                            }));
}

void DigView::_onClickClose(rt::Event&) {
  if (isGuide) UmengameManager::Event("EVENT_DIGGUIDE_CLOSE");
  // Leaves through the module, whose onExit pops the scene, rather than removing the view here.
  CEngine::exitModule("CModuleDig");
}

void DigView::_onClickAddEnergy(rt::Event&) { CEnergyManager::popBuyEnergy(); }

void DigView::_onClickRecharge(rt::Event&) {
  CEngine::enterModule(CModules::SHOP, rt::Value::object({{"showRecharge", true}}));
}

void DigView::showSpeak() { speak(1); }

// Shows one digger's introduction: the speaker stays in colour, the others turn grey, and a click
// on the panel leads to the next. The tip and the time bar are hidden because no state has been
// chosen yet.
void DigView::speak(int n) {
  if (_disposed) return;
  for (int i = 1; i <= 4; ++i) applyLook(i, i == n ? Look::Speaking : Look::FreeUnselected);
  if (_aboveLayer) {
    if (auto tip = _aboveLayer->getChild<fl::DisplayObject>("selectTip")) tip->setVisible(false);
    if (auto bar = _aboveLayer->getChild<fl::DisplayObject>("remainTimeBar")) bar->setVisible(false);
  }
  auto panel = digSymbol("dig.speak");
  if (!panel) return;
  writeText(panel->getChild<fl::TextField>("nameText"), digText("DIG_NICK_" + std::to_string(n)));
  writeText(panel->getChild<fl::TextField>("introText"), digText("DIG_SPEEK_" + std::to_string(n)));
  addChild(panel);
  _speakPanel = panel;
  _speakN = n;
  std::weak_ptr<DigView> me = std::static_pointer_cast<DigView>(shared_from_this());
  _speakListener = rt::EventListener::bindWeak(me, &DigView::_onClickSpeak);
  panel->addEventListener("click", _speakListener);
}

void DigView::_onClickSpeak(rt::Event&) {
  // Emptying the member first lets a panel be answered only once; a second click finds null and
  // cannot skip a digger.
  auto p = std::exchange(_speakPanel, nullptr);
  if (!p) return;
  p->removeEventListener("click", _speakListener);
  removeChild(p);
  if (_speakN < 4) {
    speak(_speakN + 1);
    return;
  }
  UmengameManager::Event("EVENT_DIGGUIDE_SPEAKEND");
  // After the fourth digger the stored record is drawn at last, the step that _allLoadComplete
  // left out for the guide.
  refreshWithData(CEngine::getData("CDataDigInfo"));
}
