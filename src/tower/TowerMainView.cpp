/*
 * Drives the tower screen from one record, _progressData, which show stores and which pushes and a
 * successful reset edit in place before the texts are drawn again from it. The art is bound once,
 * by whichever comes first of onInitialize and show; listeners are attached in onInitialize and
 * taken off in onDispose. Clicks lead to the tower module, to other modules or to popups. Server
 * replies and pushes hold the view weakly and leave it alone once it is disposed.
 */
#include "tower/TowerMainView.h"

#include <algorithm>
#include <cmath>

#include "assets/CFontUtils.h"
#include "common/HeadImageLoader.h"
#include "common/MessageBox.h"
#include "common/QuestionBox.h"
#include "data/CDataStory.h"
#include "data/DataManagers.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CModuleManager.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "rewards/RewardBox.h"
#include "rt/Json.h"
#include "services/StoryEvent.h"
#include "tower/CModuleTower.h"
#include "ui/ShopServices.h"

namespace {
// The text of a key made from server or table values: "" and a warning when the table lacks it.
std::string checkedText(const std::string& key, const rt::Value& params = nullptr) {
  return CToolLanguage::o()->checkedText("TowerMainView", key, params);
}

// A field that the art lacks is null and is skipped, so a missing child costs only its own text.
void write(const std::shared_ptr<fl::TextField>& field, const std::string& text) {
  if (field) CFontUtils::setEmbeddedFonts(field, rt::Value(text));
}

int numOfTowerLevel(int mapStageId) {
  auto story = std::dynamic_pointer_cast<CDataStory>(CEngine::sharedEngine()->dataManager()->getDataModule("CDataStory"));
  if (!story) {
    CToolLog::o()->warn("TowerMainView: no CDataStory; the tower counts no floors");
    return 0;
  }
  return story->getNumOfTowerLevel(mapStageId);
}

// The push's values: its "data" object, or the message itself when it has none.
rt::Value pushData(const rt::Value& msg) {
  // A message that is no object becomes an empty one, so callers can read keys from the result
  // without checking its type.
  if (!msg.isObject()) return rt::Value::object();
  rt::Value d = msg.get("data");
  return d.isObject() ? d : msg;
}
}  // namespace

// The art starts hidden because initUI can put it on the display list before show has brought any
// data to fill it with.
TowerMainView::TowerMainView(std::shared_ptr<fl::MovieClip> ui) : VFlashLayer(""), _ui(std::move(ui)) {
  if (_ui) _ui->setVisible(false);
}

// The bands include both ends, so "50" gives 0x32FE98 and "51" gives 0x6633FF. Whatever falls
// outside them, a negative number as well as one above 120, takes the last colour.
uint32_t TowerMainView::powerColour(const std::string& powerText) {
  int v = rt::Value(powerText).toInt();
  if (v >= 0 && v <= 20) return 0xFFFFFF;
  if (v >= 21 && v <= 50) return 0x32FE98;
  if (v >= 51 && v <= 120) return 0x6633FF;
  return 0xFE6500;
}

// Maps energy linearly onto the bar and clamps at both ends. If the maximum were 200, an energy of
// 50 would give 50 / 200 * 220 = 55.
double TowerMainView::energyWidth(double e) {
  double m = AccountDataManager::Max_Energy();
  // Written as a negation so that NaN, for which every comparison is false, also gives an empty
  // bar.
  if (!(e > 0)) return 0;
  if (e >= m) return ENERGY_BAR_WIDTH;
  return e / m * ENERGY_BAR_WIDTH;
}

// Looked up afresh on each call and null when the module is absent or of another type, so callers
// test the result.
std::shared_ptr<CModuleTower> TowerMainView::controller() const {
  return std::dynamic_pointer_cast<CModuleTower>(CEngine::sharedEngine()->moduleManager()->getModule(CModules::TOWER));
}

// The art must be bound before the listeners are attached: listen skips null buttons, and the
// buttons are null until initUI has run.
void TowerMainView::onInitialize() {
  VFlashLayer::onInitialize();
  initUI();
  initListeners();
}

void TowerMainView::initUI() {
  // Both onInitialize and show come here, and a second run would create and add the head loaders
  // again. The flag is set before the art is tested, so missing art is logged once.
  if (_bound) return;
  _bound = true;
  if (!_ui) {
    CToolLog::o()->error("TowerMainView: built without its art; nothing shown");
    return;
  }
  addChild(_ui);
  auto& ui = *_ui;
  _shopBtn = ui.getChild<fl::DisplayObject>("shopBtn");
  _cardbtn = ui.getChild<fl::DisplayObject>("cardBtn");
  _resetBtn = ui.getChild<fl::DisplayObject>("resetBtn");
  _playBtn = ui.getChild<fl::DisplayObject>("playBtn");
  _closeBtn = ui.getChild<fl::DisplayObject>("closeBtn");
  _powerBtn = ui.getChild<fl::DisplayObject>("powerBtn");
  _descTxt = ui.getChild<fl::TextField>("descTxt");
  _progressTxt = ui.getChild<fl::TextField>("progressTxt");
  _levelTxt = ui.getChild<fl::TextField>("levelTxt");
  _towerNameTxt = ui.getChild<fl::TextField>("towerNameTxt");
  _powerTxt = ui.getChild<fl::TextField>("powerTxt");
  _groupName1 = ui.getChild<fl::TextField>("groupName1");
  _groupName2 = ui.getChild<fl::TextField>("groupName2");
  _leftNum = ui.getChild<fl::TextField>("leftNum");
  // The energy controls sit deeper in the art than the rest. Each level is tested, and a missing
  // one leaves its members null, which the later users check for.
  if (auto panel = ui.getChild<fl::MovieClip>("actionPanel")) {
    if (auto img = panel->getChild<fl::MovieClip>("actionImg")) _energyBar = img->getChild<fl::DisplayObject>("maskMC");
    _energyLable = panel->getChild<fl::TextField>("actionTxt");
    _addEnergyBtn = panel->getChild<fl::DisplayObject>("addEnergyBtn");
  }
  if (_levelTxt) {
    _levelTxt->setMouseEnabled(false);
  }
  for (const auto& field : {_descTxt, _progressTxt, _energyLable, _levelTxt, _towerNameTxt, _powerTxt, _groupName1,
                            _groupName2, _leftNum})
    if (field) CFontUtils::setEmbeddedFonts(field);
  // The loaders are made even when their holders are missing from the art, so show can set their
  // pictures either way.
  _groupPos1 = std::make_shared<HeadImageLoader>(55, 53, -1);
  _groupPos2 = std::make_shared<HeadImageLoader>(55, 53, -1);
  if (auto holder = ui.getChild<fl::MovieClip>("groupPos1")) holder->addChild(_groupPos1);
  if (auto holder = ui.getChild<fl::MovieClip>("groupPos2")) holder->addChild(_groupPos2);
}

// Attaches a click handler that does not keep the view alive, and keeps the button and listener as
// a pair because onDispose has to hand back the same listener. It uses shared_from_this, so the
// view must already be owned by a shared_ptr; it cannot be called from the constructor.
void TowerMainView::listen(const std::shared_ptr<fl::DisplayObject>& button,
                           void (TowerMainView::*method)(rt::Event&)) {
  if (!button) return;
  std::weak_ptr<TowerMainView> me = std::static_pointer_cast<TowerMainView>(shared_from_this());
  auto listener = rt::EventListener::bindWeak(me, method);
  button->addEventListener("click", listener);
  _clicks.emplace_back(button, listener);
}

void TowerMainView::initListeners() {
  listen(_addEnergyBtn, &TowerMainView::_onAddEnergy);
  listen(_closeBtn, &TowerMainView::_onClose);
  listen(_shopBtn, &TowerMainView::_onShop);
  listen(_cardbtn, &TowerMainView::_onCard);
  listen(_resetBtn, &TowerMainView::_onReset);
  listen(_playBtn, &TowerMainView::_onPlay);
  listen(_powerBtn, &TowerMainView::_onPower);
  std::weak_ptr<TowerMainView> me = std::static_pointer_cast<TowerMainView>(shared_from_this());
  _userInfoListener = gpu::EventListener::bindWeak(me, &TowerMainView::_onUserInfo);
  _backListener = gpu::EventListener::bindWeak(me, &TowerMainView::_onBackToTower);
  CEventBus::sharedBus()->addEventListener(CDataEventConsts::KDataUserInfo, _userInfoListener);
  CEventBus::sharedBus()->addEventListener(StoryEvent::BACK_TO_TOWER, _backListener);
  // Wraps a push handler so that it runs only while the view exists and is not disposed. The
  // second test matters because something else may still hold a reference to a disposed view, and
  // the lock would then succeed.
  auto push = [me](void (TowerMainView::*method)(const rt::Value&)) {
    return CRemoteCall::Action([me, method](const rt::Value& msg) {
      if (auto self = me.lock(); self && !self->_disposed) ((*self).*method)(msg);
    });
  };
  // The wrapped actions are kept as members because onDispose needs them again to unregister.
  _newLevelPush = push(&TowerMainView::_onNewLevel);
  _powerAddPush = push(&TowerMainView::_onPowerAdd);
  _powerEmptyPush = push(&TowerMainView::_onPowerEmpty);
  CRemoteCall::o()->addEventListener(PUSH_NEW_LEVEL, _newLevelPush);
  CRemoteCall::o()->addEventListener(PUSH_POWER_ADD, _powerAddPush);
  CRemoteCall::o()->addEventListener(PUSH_POWER_EMPTY, _powerEmptyPush);
}

// Each handle is swapped for null as it is removed, and the click list is emptied, so a repeated
// call, or one for a view that never attached its listeners, has nothing left to remove.
void TowerMainView::onDispose() {
  for (auto& [button, listener] : _clicks) button->removeEventListener("click", listener);
  _clicks.clear();
  if (_userInfoListener)
    CEventBus::sharedBus()->removeEventListener(CDataEventConsts::KDataUserInfo, std::exchange(_userInfoListener, nullptr));
  if (_backListener)
    CEventBus::sharedBus()->removeEventListener(StoryEvent::BACK_TO_TOWER, std::exchange(_backListener, nullptr));
  if (_newLevelPush) CRemoteCall::o()->removeEventListener(PUSH_NEW_LEVEL, std::exchange(_newLevelPush, nullptr));
  if (_powerAddPush) CRemoteCall::o()->removeEventListener(PUSH_POWER_ADD, std::exchange(_powerAddPush, nullptr));
  if (_powerEmptyPush) CRemoteCall::o()->removeEventListener(PUSH_POWER_EMPTY, std::exchange(_powerEmptyPush, nullptr));
  VFlashLayer::onDispose();
}

void TowerMainView::dispose() {
  // Set before the base disposes, so that a callback arriving during that work already finds the
  // view closed.
  _disposed = true;
  VFlashLayer::dispose();
}

void TowerMainView::show(const rt::Value& data) {
  // Lets show work before the view's first display, when onInitialize has not yet bound the
  // fields.
  initUI();
  // Data that is no object becomes an empty record. From here on the record is an object, which is
  // what the push handlers test to know that progress has arrived.
  _progressData = data.isObject() ? data : rt::Value::object();
  refreshUI();
  if (_ui) _ui->setVisible(true);
  // Energy is not part of the progress record; it comes from the user data, and later changes
  // arrive through _onUserInfo.
  _refreshUserInfo(CEngine::getData("CDataUserInfo"));
  rt::Value groups = _progressData.get("cardGroup");
  if (!groups.isArray()) return;
  // The screen has two slots, so further groups are ignored. An id of 3 in the first place gives
  // the text key "GROUP_NAME_3" and the picture "group_s3.png".
  for (size_t i = 0; i < groups.size() && i < 2; ++i) {
    int id = groups.at(i).toInt();
    write(i == 0 ? _groupName1 : _groupName2, checkedText("GROUP_NAME_" + std::to_string(id)));
    if (auto pos = i == 0 ? _groupPos1 : _groupPos2) pos->setImageSource("group_s" + std::to_string(id) + ".png");
  }
}

// Redraws every text that depends on the record, but neither the card groups nor the energy. With
// progress 3 of 10 floors it writes "3/10" and names floor 4 as the next one.
void TowerMainView::refreshUI() {
  if (!_progressData.isObject()) return;
  int mapStageId = _progressData.get("mapStageId").toInt();
  int progress = _progressData.get("progress").toInt();
  int n = numOfTowerLevel(mapStageId);
  write(_progressTxt, std::to_string(progress) + "/" + std::to_string(n));
  write(_levelTxt, progress >= n ? std::string(PASSED)
                                 : checkedText("TOWER_LEVEL", rt::Value::object({{"value1", progress + 1}})));
  std::string tower = "TOWER_" + std::to_string(mapStageId);
  write(_descTxt, checkedText(tower + "_DESC"));
  write(_towerNameTxt, checkedText(tower + "_NAME"));
  const rt::Value power = _progressData.get("power");
  // Anything but a finite number leaves the power blank.
  write(_powerTxt, power.isNumber() && std::isfinite(power.asNumber()) ? power.toString() : std::string());
  int freeReset = _progressData.get("freeReset").toInt();
  // With 2 free resets and 1 used this reads "1/2". The max keeps the count at 0 when more resets
  // were used than are free.
  write(_leftNum, std::to_string(std::max(0, freeReset - _progressData.get("resetNum").toInt())) + "/" +
                      std::to_string(freeReset));
  // The colour is worked out from the text in the field, so this has to follow the write of the
  // power above.
  if (_powerTxt) _powerTxt->setTextColor(powerColour(_powerTxt->text()));
}

// The label shows the energy as it is, while the bar stops at full width: 250 with a maximum of
// 200 would read "250/200" over a full bar.
void TowerMainView::_refreshUserInfo(const rt::Value& user) {
  rt::Value energy = user.isObject() ? user.get("energy") : rt::Value();
  write(_energyLable, energy.toString() + "/" + std::to_string(AccountDataManager::Max_Energy()));
  if (_energyBar) _energyBar->setWidth(energyWidth(energy.toNumber()));
}

void TowerMainView::afterReset() {
  if (!_progressData.isObject()) return;
  _progressData.set("progress", 0);
  int resetNum = _progressData.get("resetNum").toInt();
  // The used count stops at the free count. With 2 free resets, a reset at 1 used makes it 2, and
  // later paid resets leave it there, so the screen keeps showing "0/2".
  if (resetNum < _progressData.get("freeReset").toInt()) _progressData.set("resetNum", resetNum + 1);
  refreshUI();
  if (_ui) _ui->setVisible(true);
  _refreshUserInfo(CEngine::getData("CDataUserInfo"));
}

// Stores the power and redraws only its text and colour. The record must already be an object; the
// push handlers check that before calling.
void TowerMainView::setPower(int power) {
  _progressData.set("power", power);
  write(_powerTxt, std::to_string(power));
  if (_powerTxt) _powerTxt->setTextColor(powerColour(_powerTxt->text()));
}

void TowerMainView::_onNewLevel(const rt::Value& msg) {
  if (!_progressData.isObject()) {
    CToolLog::o()->warn("TowerMainView: towerNewLevel before the progress arrived; ignored");
    return;
  }
  rt::Value d = pushData(msg);
  // Only these two values change; the power, card groups and reset counts given to show stay in
  // the record.
  _progressData.set("progress", d.get("progress"));
  _progressData.set("mapStageId", d.get("mapStageId"));
  refreshUI();
}

void TowerMainView::_onPowerAdd(const rt::Value& msg) {
  if (!_progressData.isObject()) {
    CToolLog::o()->warn("TowerMainView: tower_power_add before the progress arrived; ignored");
    return;
  }
  // The push carries a change, not a total: a power of 30 with a delta of 25 becomes 55, which
  // also moves the text from the second colour band to the third.
  setPower(_progressData.get("power").toInt() + pushData(msg).get("delta").toInt());
}

void TowerMainView::_onPowerEmpty(const rt::Value&) {
  if (!_progressData.isObject()) {
    CToolLog::o()->warn("TowerMainView: tower_power_empty before the progress arrived; ignored");
    return;
  }
  setPower(0);
}

void TowerMainView::_onUserInfo(gpu::Event& e) { _refreshUserInfo(e.data()); }

// Ends the mode that _onPlay switched on before the challenge.
void TowerMainView::_onBackToTower(gpu::Event&) { RewardBox::SetDoNotDisturbMode(false); }

void TowerMainView::_onPlay(rt::Event&) {
  if (!_progressData.isObject()) return;
  int mapStageId = _progressData.get("mapStageId").toInt();
  int progress = _progressData.get("progress").toInt();
  // All floors are cleared, so there is no next floor to challenge and a message is shown instead.
  if (progress == numOfTowerLevel(mapStageId)) {
    MessageBox::popWithData(rt::Value(CToolLanguage::o()->getLanguageString("TOWER_RESET3")));
    return;
  }
  // Checked before the reward box is silenced: without a challenge, the mode would have been
  // switched on for nothing.
  auto tower = controller();
  if (!tower) {
    CToolLog::o()->error("TowerMainView: no tower module; no challenge");
    return;
  }
  RewardBox::SetDoNotDisturbMode(true);
  // progress counts cleared floors, so the one to challenge is the next: with 4 cleared, floor 5.
  tower->changlle(mapStageId, progress + 1);
}

// Runs in three steps: ask the server for the price, put the question to the player, and on
// consent let the tower module reset, whose success calls afterReset. The view may be disposed
// between any two of them, so each step locks the weak pointer again.
void TowerMainView::_onReset(rt::Event&) {
  CEngine::enterModule("CModuleNetworkLoading");
  std::weak_ptr<TowerMainView> me = std::static_pointer_cast<TowerMainView>(shared_from_this());
  CRemoteCall::o()->request(COST_ROUTE, rt::Value::object(), CRemoteCall::Action([me](const rt::Value& reply) {
                              // Comes before the test of the view, so that the loading module
                              // entered above is left even when the view is gone or the server
                              // refused.
                              CEngine::exitModule("CModuleNetworkLoading");
                              auto self = me.lock();
                              if (!self || self->_disposed) return;
                              if (reply.isObject() && reply.get("errcode").toInt() != 0) {
                                CToolLog::o()->warn(std::string("TowerMainView: ") + COST_ROUTE +
                                                    " refused: " + rt::JSON::stringify(reply));
                                return;
                              }
                              rt::Value cost = reply.isObject() ? reply.get("cost") : rt::Value();
                              // A missing, non-finite, zero or negative cost counts as free, and
                              // the question then needs the number of free resets left.
                              const bool paid = cost.isNumber() && std::isfinite(cost.asNumber()) && cost.asNumber() > 0;
                              const rt::Value left = reply.isObject() ? reply.get("left") : rt::Value();
                              if (!paid && !(left.isNumber() && std::isfinite(left.asNumber()))) {
                                // No price and no count of free resets: nothing to ask about.
                                CToolLog::o()->warn(std::string("TowerMainView: ") + COST_ROUTE +
                                                    " answered neither a cost nor the free resets left: " +
                                                    rt::JSON::stringify(reply));
                                return;
                              }
                              // A cost of 50 asks whether to spend 50; a cost of 0 with 2 left
                              // asks for confirmation and names the 2 free resets.
                              std::string question =
                                  paid ? "重置要花费" + cost.toString() + "晶钻，是否要重置？"
                                       : "确定要重置吗？您今天还有" + left.toString() + "次免费重置机会。";
                              QuestionBox::popWithData(rt::Value(question), [me] {
                                auto view = me.lock();
                                if (!view || view->_disposed) return;
                                auto tower = view->controller();
                                if (!tower) return;
                                tower->reset(
                                    [me] {
                                      if (auto v = me.lock(); v && !v->_disposed) v->afterReset();
                                    },
                                    view->_progressData);
                              });
                            }));
}

void TowerMainView::_onClose(rt::Event&) { CEngine::exitModule(CModules::TOWER); }
void TowerMainView::_onCard(rt::Event&) { CEngine::enterModule("CModuleCardGroup"); }
void TowerMainView::_onShop(rt::Event&) { CEngine::enterModule(CModules::SHOP); }
void TowerMainView::_onAddEnergy(rt::Event&) { CEnergyManager::popBuyEnergy(); }
void TowerMainView::_onPower(rt::Event&) {
  RuleBox::popWithData(rt::Value(CToolLanguage::o()->getLanguageString("TOWER_POWER_DESC")));
}
