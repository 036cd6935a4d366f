// The battle table on the display list, for now a stand-in: the table clip and one line of text (round,
// both lives, both soldier counts) redrawn on "KDataDuel". It obeys "KBattleShowFlashLayer" and
// "KBattleHideFlashLayer"; startFight sends the choice. Guide levels subclass it.
#pragma once

#include <functional>
#include <memory>

#include "gpu/Event.h"
#include "model/BattleSeams.h"
#include "ui/VFlashLayer.h"

namespace fl {
class TextField;
}
class BattleStarlingView;
class EntrustController;

class BattleView : public VFlashLayer, public IBattleTable {
  KESTROVE_CLASS(BattleView, VFlashLayer, "vuxt.game.ui.battle")
 public:
  // clip: the table clip ("battle.normal"); null builds the table without it (logged by the caller).
  explicit BattleView(std::shared_ptr<fl::DisplayObject> clip = nullptr);
  ~BattleView() override;

  std::shared_ptr<fl::DisplayObject> battleMC() const { return _battleMC; }
  std::shared_ptr<BattleStarlingView> battleStarlingView() const { return _battleStarlingView.lock(); }
  void battleStarlingView(const std::shared_ptr<BattleStarlingView>& v) { _battleStarlingView = v; }
  // The text line as shown.
  std::string statusLine() const;
  int resetCount() const { return _resets; }

  // IBattleTable
  void playRoundStart(std::function<void()> callback) override;
  void resetCardPosition() override;
  bool isEntrusting() const override { return _isEntrusting; }
  void startFight(int soldierNum, int cardIndex, bool abuse, bool inspire) override;

  // The overlay's entrust and cancel-entrust buttons: entrusting is asked first; cancelling always puts
  // the buttons (and the banner) back.
  virtual void _onClickEntrust();
  virtual void _onClickCancelEntrust();
  // Switches entrusting on with a new controller; nothing while it is on.
  virtual void _entrust();
  virtual void _stopEntrusController();
  const std::shared_ptr<EntrustController>& entrustController() const { return _entrustController; }
  // Shows or hides the entrusting banner of the own panel (the panel's part; here a hook).
  virtual void showEntrustTip(bool) {}

  // Stops listening to the bus (also on dispose).
  void detach();
  void dispose() override;

 protected:
  virtual void refresh();
  void onShow(gpu::Event&) { setVisible(true); }
  void onHide(gpu::Event&) { setVisible(false); }
  void onDuel(gpu::Event&) { refresh(); }

  std::shared_ptr<fl::DisplayObject> _battleMC;
  std::shared_ptr<fl::TextField> _status;
  std::weak_ptr<BattleStarlingView> _battleStarlingView;
  int _resets = 0;
  bool _isEntrusting = false;
  std::shared_ptr<EntrustController> _entrustController;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  bool _listening = false;
  gpu::EventListener _onShow = gpu::EventListener::bind(this, &BattleView::onShow);
  gpu::EventListener _onHide = gpu::EventListener::bind(this, &BattleView::onHide);
  gpu::EventListener _onDuel = gpu::EventListener::bind(this, &BattleView::onDuel);
};
