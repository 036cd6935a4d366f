/*
 * Slides the home menu's buttons between a hidden rest point and their open places, and runs the
 * switch that says which of the two applies. A BtnGroup measures its BtnItems, adds up the offsets
 * and hands them to fly(), which aims from the rest point that init() must have set. MenuBtn moves
 * no buttons: a press flips its state and then dispatches, and the listener reads openMenu() and
 * calls the groups' flyH, flyV or back.
 */
#include "home/MenuButtons.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "artlib/SwfSprite.h"
#include "home/CModuleMainSceneStarling.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLog.h"
#include "tw/TweenLite.h"

namespace {

std::shared_ptr<gpu::DisplayObject> childNamed(const std::shared_ptr<gpu::DisplayObject>& parent,
                                               const std::string& name) {
  auto c = std::dynamic_pointer_cast<gpu::DisplayObjectContainer>(parent);
  return c ? c->getChildByName(name) : nullptr;
}

// The unscaled size of an object (its bounds in its own space).
double ownWidth(const gpu::DisplayObject& o) { return o.scaleX() != 0 ? o.width() / std::abs(o.scaleX()) : 0; }
// The division takes the object's own scale out: a height of 90 at scale 0.9 gives 100. The
// absolute value keeps a mirrored object's size positive, and a scale of 0 gives 0 instead of a
// division by zero.
double ownHeight(const gpu::DisplayObject& o) { return o.scaleY() != 0 ? o.height() / std::abs(o.scaleY()) : 0; }

}  // namespace

// ---- BtnItem

std::shared_ptr<BtnItem> BtnItem::make(std::shared_ptr<gpu::DisplayObject> skin, ClickFn func) {
  auto b = std::make_shared<BtnItem>();
  // Looked up before build, because skin is moved from on the next line.
  b->_light = childNamed(skin, "light");
  b->build(std::move(skin), std::move(func), PRESS_SCALE);
  b->hideAninLight();
  return b;
}

std::shared_ptr<gpu::DisplayObject> BtnItem::main() const { return childNamed(getSkin(), "main"); }

// With the base at (1000, 600) and a "main" of 80 x 90, rest is (920, 510). Without a "main" the
// size counts as 0 and the button rests on the base point itself. Until this has run, the rest
// point is NaN, so init must come before fly and back.
void BtnItem::init(double bX, double bY) {
  auto m = main();
  _posX = bX - (m ? ownWidth(*m) : 0);
  _posY = bY - (m ? ownHeight(*m) : 0);
  setX(_posX);
  setY(_posY);
  setAlpha(0);
}

void BtnItem::fly(double dx, double dy) {
  // The target is counted from rest, not from the present position, so flying again does not add
  // up offsets.
  _move = tw::TweenLite::to(self(), FLY_SECONDS, tw::Vars{{"x", _posX + dx}, {"y", _posY + dy}, {"alpha", 1}}.setOverwrite(true));
}

void BtnItem::back() {
  _move = tw::TweenLite::to(self(), FLY_SECONDS, tw::Vars{{"x", _posX}, {"y", _posY}, {"alpha", 0}}.setOverwrite(true));
}

// _move is null until the first flight, which counts as not moving.
bool BtnItem::moving() const { return _move && _move->active(); }

double BtnItem::getWidth() const {
  auto m = main();
  if (!m) return 0;
  if (auto size = childNamed(m, "sizemc")) return size->width();
  return m->width();
}

double BtnItem::getHeight() const {
  auto m = main();
  return m ? m->height() : 0;
}

void BtnItem::showAninLight() {
  if (_light) _light->setVisible(true);
}

void BtnItem::hideAninLight() {
  if (_light) _light->setVisible(false);
}

// ---- BtnGroup

BtnGroup::BtnGroup(double bX, double bY, std::shared_ptr<gpu::DisplayObjectContainer> container)
    : _bX(bX), _bY(bY), _container(container) {}

bool BtnGroup::contains(const BtnItem* btn) const {
  return std::any_of(_arr.begin(), _arr.end(), [btn](const auto& b) { return b.get() == btn; });
}

// Refusing null here, as addAt does, keeps null out of _arr; the loops below use its entries
// unchecked. If the container is already gone, the button is still listed and placed.
bool BtnGroup::add(const std::shared_ptr<BtnItem>& btn) {
  if (!btn || contains(btn.get())) return false;
  _arr.push_back(btn);
  if (auto c = _container.lock()) c->addChild(btn);
  btn->init(_bX, _bY);
  return true;
}

bool BtnGroup::remove(const std::shared_ptr<BtnItem>& btn) {
  auto it = std::find(_arr.begin(), _arr.end(), btn);
  if (it == _arr.end()) return false;
  _arr.erase(it);
  return true;
}

void BtnGroup::addAt(const std::shared_ptr<BtnItem>& btn, int index) {
  if (!btn) return;
  if (index < 0) {
    // A negative index: first in the list, in the container and at rest.
    if (contains(btn.get())) return;
    _arr.insert(_arr.begin(), btn);
    if (auto c = _container.lock()) c->addChild(btn);
    btn->init(_bX, _bY);
    return;
  }
  if (index >= length()) {
    add(btn);
    return;
  }
  // The tail has to leave the list first, since add refuses members. A button can also be moved
  // forward this way: addAt(C, 1) on A, B, C takes out B and C, adds C, then B, and refuses the
  // second C, leaving A, C, B. The buttons added again go through init, so they end at rest with
  // alpha 0 until the next flight.
  std::vector<std::shared_ptr<BtnItem>> taken(_arr.begin() + index, _arr.end());
  _arr.erase(_arr.begin() + index, _arr.end());
  add(btn);
  for (const auto& b : taken) add(b);
}

void BtnGroup::removeAt(const std::shared_ptr<BtnItem>&, int) {}

void BtnGroup::flyH() {
  double a = 0;
  for (size_t i = 0; i < _arr.size(); ++i) {
    // Buttons rest with their right edge on the base, so the offset is where that edge lands.
    // Widths 80 and 100 give 20 + 80 + 30 = 130 and 130 + 80 + 30 = 240: the first button covers
    // 130 to 210 left of the base and the second starts 30 further on.
    a = i == 0 ? FIRST_GAP_H + _arr[0]->getWidth() + BASE_GAP : a + _arr[i - 1]->getWidth() + BASE_GAP;
    _arr[i]->fly(-a, 0);
  }
}

void BtnGroup::flyV() {
  double a = 0;
  for (size_t i = 0; i < _arr.size(); ++i) {
    // Heights 90 and 70 give -20 + 90 + 30 = 100, then 100 + 90 + 30 = 220.
    a = i == 0 ? FIRST_GAP_V + _arr[0]->getHeight() + BASE_GAP : a + _arr[i - 1]->getHeight() + BASE_GAP;
    _arr[i]->fly(0, -a);
  }
}

bool BtnGroup::moving() const {
  for (const auto& b : _arr)
    if (b->moving()) return true;
  return false;
}

void BtnGroup::back() {
  for (const auto& b : _arr) b->back();
}

// ---- MenuBtn

std::shared_ptr<MenuBtn> MenuBtn::make() {
  auto b = std::make_shared<MenuBtn>();
  b->_ui = CModuleMainSceneStarling::commonSprite(SYMBOL);
  b->_ui->setName(SKIN_NAME);
  b->build(b->_ui, nullptr, 1);
  b->_icon = b->_ui->getChildByName(SKIN_NAME);
  if (b->_icon) {
    // The pivot moves to the centre and the position by the same half, so at scale 1 the picture
    // stays where it was and the spin turns it in place.
    const double w = b->_icon->width() / 2, h = b->_icon->height() / 2;
    b->_icon->setPivotX(w);
    b->_icon->setPivotY(h);
    b->_icon->setX(b->_icon->x() + w);
    b->_icon->setY(b->_icon->y() + h);
  }
  b->_light = b->_ui->getChildByName("menulight");
  if (b->_light) b->_light->setVisible(false);
  b->_openMenu = false;
  return b;
}

// Neither spins the icon nor dispatches MENU_CLICK, so the caller has to start the buttons' flight
// itself.
void MenuBtn::setMenuOpen() {
  _openMenu = true;
  if (_light) _light->setVisible(false);
}

void MenuBtn::draw() {
  BgButton::draw();
  auto icon = defaultIcon();
  if (!icon || icon->parent() != this) return;
  // Placed again as the button places it, by its size with the face unturned and the light off.
  const double turn = _icon ? _icon->rotation() : 0;
  const bool lit = _light && _light->visible();
  // Rotation and light are changed just for the measurement and put back before the icon is
  // placed; a running spin goes on from its angle.
  if (_icon) _icon->setRotation(0);
  if (_light) _light->setVisible(false);
  const double sx = std::abs(icon->scaleX()), sy = std::abs(icon->scaleY());
  const double iw = sx > 0 ? icon->width() / sx : 0, ih = sy > 0 ? icon->height() / sy : 0;
  if (_icon) _icon->setRotation(turn);
  if (_light) _light->setVisible(lit);
  icon->setX((actualWidth() - iw) / 2 + icon->pivotX());
  icon->setY((actualHeight() - ih) / 2 + icon->pivotY());
}

ctl::Button::Slot MenuBtn::_stateToIcon(ctl::Button& target, const std::string& state, const Slot& oldIcon) {
  auto resetScale = [this] {
    if (auto icon = defaultIcon()) {
      icon->setScaleX(1);
      icon->setScaleY(1);
    }
  };
  // The sound comes first, but the state flips only when there is no separate down icon and a
  // default icon exists.
  if (state == STATE_DOWN) {
    if (auto* sound = CSoundManager::getInstance()) sound->playOpenPanelSound();
    if (downIcon()) return downIcon();
    if (!defaultIcon()) return nullptr;
    // Read before the scale is reset, then set as explicit sizes, so the reset cannot change the
    // switch's size.
    const double w = width(), h = height();
    resetScale();
    setWidth(w);
    setHeight(h);
    if (_icon) {
      const double turn = 2 * std::numbers::pi;
      tw::TweenLite::to(_icon, SPIN_SECONDS, tw::Vars{{"rotation", _openMenu ? turn : -turn}}.setOverwrite(true));
    }
    // _openMenu still holds the state before the press here: an open menu is closing, so the light
    // comes on. The flip must precede the dispatch, because the listener reads openMenu().
    if (_light) _light->setVisible(_openMenu);
    _openMenu = !_openMenu;
    dispatchEventWith(MENU_CLICK, false);
    return defaultIcon();
  }
  if (state == STATE_UP) {
    resetScale();
    return defaultIcon();
  }
  Slot icon;
  if (state == STATE_DISABLED) icon = disabledIcon();
  else if (state == STATE_HOVER) icon = hoverIcon();
  if (icon) return icon;
  (void)target;
  (void)oldIcon;
  // Disabled or hover without an icon of its own, and other states, fall back to the default icon
  // at full scale with its pivot at the corner.
  if (auto d = defaultIcon()) {
    d->setScaleX(1);
    d->setScaleY(1);
    d->setPivotX(0);
    d->setPivotY(0);
  }
  return defaultIcon();
}
