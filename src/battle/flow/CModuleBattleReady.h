// Builds the battle table while the versus gate holds: the command channel (queue held), six loads in
// parallel under a 10000 ms cap, the "gateEndFont" digits (once per module), the table views hidden,
// then the ready handshake (or the resumed start) and the queue released. The duel starts on
// "onDuelStart", at the ready time-out (10000 ms: the table shows, the cards go back, the session drops
// so the duel reloads after the reconnection) or at once when resuming.
//
// Exit, only while entered: with notPop the set-up is undone at once, else after the gate scene was
// popped. Undoing cancels both timers and the duel-start listener; every late handler of an earlier
// entry (cap, loads, ready timer) does nothing. A table clip ("battle.normal") missing at the build
// abandons the battle as a failed duel fetch does (logged).
//
// The operations stay virtual in this order: the tutorial ready module overrides _initBattleController,
// _initGuide, _sendReady, _exitLoadingModule and _disposeGuideController.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "flow/BattleModuleBase.h"
#include "gpu/Event.h"

namespace fl {
class DisplayObject;
}
class BattleNetController;
class BattleView;
class BattleStarlingView;
class IBattleGuideController;

class CModuleBattleReady : public BattleModuleBase {
  KESTROVE_CLASS(CModuleBattleReady, CModuleBase, "kestrove.battle")
 public:
  static constexpr double LOAD_CAP_MS = 10000;
  static constexpr double READY_TIMEOUT_MS = 10000;
  explicit CModuleBattleReady(std::string name = "CModuleBattleReady");
  ~CModuleBattleReady() override;

  // The guide package of the current entry parameters ("" for the plain table).
  static std::string guidePackageFor(const rt::Value& params);
  // The pictures of task 2 and the movie assets of task 3 for the current duel.
  static rt::Value cardPictures();
  static rt::Value movieAssets();
  // The guide voices of a level.
  static rt::Value guideSounds(const std::string& level);

  virtual void _initBattleController(const rt::Value& params);
  virtual void _loadUI();
  virtual void _loadUIComplete(const rt::Value& error, const rt::Value& results);
  virtual void _initGuide(const std::shared_ptr<fl::DisplayObject>& battleMC);
  virtual void _sendReady();
  virtual void _onReadyTimeout();
  virtual void _onDuelStart();
  virtual void _exitLoadingModule();
  virtual void _exit();
  virtual void _disposeGuideController();
  virtual std::shared_ptr<BattleView> currentView() const { return _view; }
  virtual void _registerFont();

  const std::shared_ptr<BattleNetController>& battleNetController() const { return _battleNetController; }
  const std::shared_ptr<BattleStarlingView>& starlingView() const { return _starlingView; }
  bool uiLoaded() const { return _uiLoaded; }
  bool registedFont() const { return _registedFont; }
  uint32_t loadUITimeout() const { return _loadUITimeout; }
  uint32_t readyTimeout() const { return _readyTimeout; }
  bool listeningForStart() const { return _listening; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
  void onDuelStartEvent(gpu::Event&) { _onDuelStart(); }
  void listenForStart(bool on);
  virtual void abandon(const std::string& why);

  std::shared_ptr<BattleView> _view;
  std::shared_ptr<BattleStarlingView> _starlingView;
  std::shared_ptr<BattleNetController> _battleNetController;
  std::shared_ptr<IBattleGuideController> _guideController;
  bool _uiLoaded = false, _hasLoadedUI = false, _registedFont = false, _listening = false;
  uint32_t _loadUITimeout = 0, _readyTimeout = 0;
  gpu::EventListener _onDuelStartListener =
      gpu::EventListener::bind(this, &CModuleBattleReady::onDuelStartEvent);
};
