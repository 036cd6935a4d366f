// The moving parts of the home screen's bottom menu.
//
// BtnItem: a menu button over a sprite (press scale 0.9) whose child "main" gives its size (getWidth
// prefers the width of main's child "sizemc") and whose child "light" is the guide light (hidden at the
// start). init(bX, bY) puts it at rest with its bottom-right corner at the base point (rest = base - the
// own size of "main"), alpha 0; fly(dx, dy) tweens it in 0.5 s to rest + (dx, dy) at alpha 1, back() to
// rest at alpha 0, each replacing the button's running tween.
//
// BtnGroup: a row or column of BtnItems from a base point in a container. add answers false for a
// member; otherwise it appends, adds to the container and places the button at rest. remove takes the
// button out of the list only (it stays in the container). addAt with an index at or past the end is
// add; inside the list the buttons from the index on are taken out, the new one added and the taken ones
// added again in order. A negative index puts the button first in the list, adds it to the container and
// places it at rest. removeAt does nothing. flyH flies button i to the left by a(i): a(0) = 20 + w(0) + 30,
// a(i) = a(i-1) + w(i-1) + 30; flyV likewise upwards with the heights and a first gap of -20.
//
// MenuBtn: the switch, the sprite "spr_ms_menubtn" of the common home library named "spr_ms_menu"; its
// self-named child is the icon, turning about its centre; its child "menulight" is the light (shown while
// the menu is closed). Each press ("down") plays the open-panel sound, spins the icon one turn in 0.5 s
// (+2 pi when open, else -2 pi; the rotation is kept within -pi..pi, so it rests at 0), flips the state
// and dispatches "menuClick" (not bubbling). The switch never shrinks while pressed.
#pragma once

#include <limits>
#include <memory>
#include <vector>

#include "home/BgButton.h"

class SwfSprite;
namespace tw {
class TweenLite;
}

class BtnItem : public BgButton {
 public:
  static constexpr double PRESS_SCALE = 0.9;
  static constexpr double FLY_SECONDS = 0.5;

  static std::shared_ptr<BtnItem> make(std::shared_ptr<gpu::DisplayObject> skin, ClickFn func = nullptr);

  void init(double bX, double bY);
  void fly(double dx, double dy);
  void back();
  // Whether a fly or a return is under way.
  bool moving() const;
  double getWidth() const;
  double getHeight() const;
  void showAninLight();
  void hideAninLight();
  double posX() const { return _posX; }
  double posY() const { return _posY; }
  const std::shared_ptr<gpu::DisplayObject>& light() const { return _light; }
  // The button's sprite.
  std::shared_ptr<gpu::DisplayObject> getUI() const override { return getSkin(); }

 private:
  std::shared_ptr<gpu::DisplayObject> main() const;
  double _posX = std::numeric_limits<double>::quiet_NaN();
  double _posY = std::numeric_limits<double>::quiet_NaN();
  std::shared_ptr<gpu::DisplayObject> _light;
  std::shared_ptr<tw::TweenLite> _move;  // the last fly or return
};

class BtnGroup {
 public:
  static constexpr int BASE_GAP = 30;
  static constexpr int FIRST_GAP_H = 20;
  static constexpr int FIRST_GAP_V = -20;

  BtnGroup(double bX, double bY, std::shared_ptr<gpu::DisplayObjectContainer> container);

  bool add(const std::shared_ptr<BtnItem>& btn);
  int length() const { return static_cast<int>(_arr.size()); }
  bool remove(const std::shared_ptr<BtnItem>& btn);
  void addAt(const std::shared_ptr<BtnItem>& btn, int index);
  void removeAt(const std::shared_ptr<BtnItem>& btn, int index);
  void flyH();
  void flyV();
  void back();
  bool contains(const BtnItem* btn) const;
  // Whether a member is flying or returning.
  bool moving() const;
  const std::vector<std::shared_ptr<BtnItem>>& buttons() const { return _arr; }

 private:
  std::vector<std::shared_ptr<BtnItem>> _arr;
  double _bX, _bY;
  std::weak_ptr<gpu::DisplayObjectContainer> _container;
};

class MenuBtn : public BgButton {
 public:
  static constexpr const char* SYMBOL = "spr_ms_menubtn";
  static constexpr const char* SKIN_NAME = "spr_ms_menu";
  static constexpr const char* MENU_CLICK = "menuClick";
  static constexpr double SPIN_SECONDS = 0.5;

  // The switch over the common library's sprite (an empty sprite, logged, when it is missing).
  static std::shared_ptr<MenuBtn> make();

  bool openMenu() const { return _openMenu; }
  void setMenuOpen();
  const std::shared_ptr<gpu::DisplayObject>& icon() const { return _icon; }
  const std::shared_ptr<gpu::DisplayObject>& light() const { return _light; }

 protected:
  Slot _stateToIcon(ctl::Button& target, const std::string& state, const Slot& oldIcon) override;
  // The button centres its icon by the icon's size; the switch's icon is centred by its size with the
  // face at rest and the light off, so that neither a layout during the face's spin (its turned bounds
  // are larger) nor the light moves the switch.
  void draw() override;

 private:
  std::shared_ptr<SwfSprite> _ui;
  std::shared_ptr<gpu::DisplayObject> _icon;
  std::shared_ptr<gpu::DisplayObject> _light;
  bool _openMenu = false;
};
