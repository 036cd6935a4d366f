// The tower screen, around the art "vux.game.view.tower.MainView": the tower's name and description, the
// floors cleared over the floor count and the next floor, the power (coloured by size), up to two card
// groups, the free resets left, and the player's energy. Hidden until show.
//
// From its first display it hears the pushes "towerNewLevel", "tower_power_add" and "tower_power_empty"
// (also while a battle runs over it); a push before the first progress record has nothing to change and
// is ignored (logged). Play challenges the next floor through the tower module; reset asks the price
// first. Texts whose key is built from server or table values are looked up only when the key exists
// ("" and a warning otherwise); group ids pass int() before they name a text or a picture. Dispose
// removes every listener it added.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gpu/Event.h"
#include "kernel/CRemoteCall.h"
#include "rt/Event.h"
#include "ui/VFlashLayer.h"

namespace fl {
class MovieClip;
class TextField;
class DisplayObject;
}  // namespace fl
class HeadImageLoader;
class CModuleTower;

class TowerMainView : public VFlashLayer {
  KESTROVE_CLASS(TowerMainView, VFlashLayer, "kestrove.tower")
 public:
  static constexpr double ENERGY_BAR_WIDTH = 220;
  static constexpr const char* PASSED = "已通过";
  static constexpr const char* COST_ROUTE = "main.towerHandler.towerResetCost";
  static constexpr const char* PUSH_NEW_LEVEL = "towerNewLevel";
  static constexpr const char* PUSH_POWER_ADD = "tower_power_add";
  static constexpr const char* PUSH_POWER_EMPTY = "tower_power_empty";

  explicit TowerMainView(std::shared_ptr<fl::MovieClip> ui = nullptr);

  // Keeps data as the progress record, refreshes and shows the screen.
  virtual void show(const rt::Value& data);
  // The reset's success: floor 0, one more used reset while below the free ones, redrawn and shown.
  virtual void afterReset();
  void dispose() override;

  // The colour of a power text, read back as an integer.
  static uint32_t powerColour(const std::string& powerText);
  // The energy bar's mask width for an energy of e.
  static double energyWidth(double e);

  const rt::Value& progressData() const { return _progressData; }
  const std::shared_ptr<fl::MovieClip>& ui() const { return _ui; }
  const std::shared_ptr<HeadImageLoader>& groupPos(int i) const { return i == 1 ? _groupPos1 : _groupPos2; }

 protected:
  void onInitialize() override;
  void onDispose() override;
  virtual void initUI();
  virtual void initListeners();
  virtual void refreshUI();
  virtual void _refreshUserInfo(const rt::Value& user);
  virtual void _onPlay(rt::Event& e);
  virtual void _onReset(rt::Event& e);
  virtual void _onClose(rt::Event& e);
  virtual void _onCard(rt::Event& e);
  virtual void _onShop(rt::Event& e);
  virtual void _onAddEnergy(rt::Event& e);
  virtual void _onPower(rt::Event& e);
  virtual void _onUserInfo(gpu::Event& e);
  virtual void _onBackToTower(gpu::Event& e);
  virtual void _onNewLevel(const rt::Value& msg);
  virtual void _onPowerAdd(const rt::Value& msg);
  virtual void _onPowerEmpty(const rt::Value& msg);

 private:
  void setPower(int power);
  void listen(const std::shared_ptr<fl::DisplayObject>& button, void (TowerMainView::*method)(rt::Event&));
  std::shared_ptr<CModuleTower> controller() const;

  std::shared_ptr<fl::MovieClip> _ui;
  std::shared_ptr<fl::DisplayObject> _shopBtn, _cardbtn, _resetBtn, _playBtn, _closeBtn, _addEnergyBtn, _powerBtn;
  std::shared_ptr<fl::TextField> _descTxt, _progressTxt, _energyLable, _levelTxt, _towerNameTxt, _powerTxt, _groupName1,
      _groupName2, _leftNum;
  std::shared_ptr<fl::DisplayObject> _energyBar;
  rt::Value _progressData;
  std::shared_ptr<HeadImageLoader> _groupPos1, _groupPos2;
  bool _bound = false;
  bool _disposed = false;
  std::vector<std::pair<std::shared_ptr<fl::DisplayObject>, rt::EventListener>> _clicks;
  gpu::EventListener _userInfoListener, _backListener;
  CRemoteCall::Action _newLevelPush, _powerAddPush, _powerEmptyPush;
};
