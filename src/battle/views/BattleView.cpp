#include "views/BattleView.h"

#include "fl/TextField.h"
#include "kernel/CEventBus.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "model/EntrustController.h"
#include "ui/common/QuestionBox.h"
#include "views/BattleRuleTip.h"
#include "views/BattleStarlingView.h"
#include "artlib/SwfButton.h"
#include "model/CDataModuleDuel.h"
#include "rt/Loop.h"

BattleView::BattleView(std::shared_ptr<fl::DisplayObject> clip)
    : VFlashLayer("BattleView"), _battleMC(std::move(clip)) {
  if (_battleMC) addChild(_battleMC);
  _status = std::make_shared<fl::TextField>();
  _status->setX(20);
  _status->setY(600);
  _status->setWidth(920);
  _status->setHeight(30);
  addChild(_status);
  auto* bus = CEventBus::sharedBus();
  bus->addEventListener("KBattleShowFlashLayer", _onShow);
  bus->addEventListener("KBattleHideFlashLayer", _onHide);
  bus->addEventListener(CDataModuleDuel::KDataDuel, _onDuel);
  _listening = true;
  refresh();
}

BattleView::~BattleView() {
  *_alive = false;
  if (_entrustController) _entrustController->stopEntrust();
  detach();
}

void BattleView::detach() {
  if (!_listening) return;
  _listening = false;
  auto* bus = CEventBus::sharedBus();
  bus->removeEventListener("KBattleShowFlashLayer", _onShow);
  bus->removeEventListener("KBattleHideFlashLayer", _onHide);
  bus->removeEventListener(CDataModuleDuel::KDataDuel, _onDuel);
}

void BattleView::dispose() {
  *_alive = false;
  // The shared rule tip outlives the table: it leaves before the table disposes its children.
  BattleRuleTip::removeTipFromParent();
  _stopEntrusController();
  detach();
  VFlashLayer::dispose();
}

std::string BattleView::statusLine() const { return _status ? _status->text() : std::string(); }

void BattleView::refresh() {
  auto duel = CDataModuleDuel::current();
  if (!duel || !duel->myself() || !duel->opponent()) {
    _status->setText("");
    return;
  }
  _status->setText("round " + std::to_string(duel->currentRound()) + "  lives " +
                   std::to_string(duel->myself()->life()) + ":" + std::to_string(duel->opponent()->life()) +
                   "  soldiers " + std::to_string(duel->myself()->remainSoldierNum()) + ":" +
                   std::to_string(duel->opponent()->remainSoldierNum()));
}

void BattleView::playRoundStart(std::function<void()> callback) {
  rt::setTimeout(
      [callback] {
        if (callback) callback();
      },
      0);
}

void BattleView::resetCardPosition() { ++_resets; }

void BattleView::startFight(int soldierNum, int cardIndex, bool abuse, bool inspire) {
  auto duel = CDataModuleDuel::current();
  if (auto card = duel && duel->myself() ? duel->myself()->cardAt(cardIndex) : nullptr) card->used(true);
  CRemoteCall::o()->request(
      "battle.battleHandler.chooseCardFight",
      rt::Value::object(
          {{"cardIndex", cardIndex}, {"soldierNum", soldierNum}, {"abuse", abuse}, {"inspire", inspire}}),
      CRemoteCall::Action([](const rt::Value&) {}));
}

void BattleView::_onClickEntrust() {
  if (auto sound = CSoundManager::getInstance()) sound->playClickSound();
  std::weak_ptr<bool> alive = _alive;
  QuestionBox::popWithData(CToolLanguage::o()->getLanguageString("BATTLE_ENTRUST_QUES"), [alive, this] {
    if (auto live = alive.lock(); live && *live) _entrust();
  });
}

void BattleView::_entrust() {
  if (_isEntrusting) return;
  if (auto overlay = battleStarlingView()) {
    if (auto b = overlay->entrustButton()) b->setVisible(false);
    if (auto b = overlay->cancelEntrustButton()) b->setVisible(true);
  }
  showEntrustTip(true);
  _isEntrusting = true;
  _stopEntrusController();
  _entrustController = std::make_shared<EntrustController>();
  _entrustController->startEntrust(std::dynamic_pointer_cast<BattleView>(self()));
}

void BattleView::_onClickCancelEntrust() {
  if (auto sound = CSoundManager::getInstance()) sound->playClickSound();
  if (auto overlay = battleStarlingView()) {
    if (auto b = overlay->entrustButton()) b->setVisible(true);
    if (auto b = overlay->cancelEntrustButton()) b->setVisible(false);
  }
  showEntrustTip(false);
  _isEntrusting = false;
  _stopEntrusController();
}

void BattleView::_stopEntrusController() {
  if (!_entrustController) return;
  _entrustController->stopEntrust();
  _entrustController = nullptr;
}
