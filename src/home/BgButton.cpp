/*
 * Makes a button out of a piece of scene art, with a zoom while pressed and a sound on click. If
 * the art holds a "touchmc" sprite, that sprite becomes the button's icon and hit area while the
 * skin stays a separate object that is zoomed about its centre; otherwise the skin itself is the
 * icon. make creates the button and build wires it, and the choice made there decides how
 * _stateToIcon and setVisible treat the skin.
 */
#include "home/BgButton.h"

#include "artlib/SwfMovieClip.h"
#include "artlib/SwfSprite.h"
#include "gpu/Image.h"
#include "kernel/CSoundManager.h"

namespace {
// Used for skins that sizeMap does not list.
constexpr double kDefaultW = 78, kDefaultH = 83;
}  // namespace

const std::map<std::string, std::pair<double, double>>& BgButton::sizeMap() {
  static const std::map<std::string, std::pair<double, double>> m = {
      {"spr_ms_hero", {160, 180}},   {"spr_ms_friend", {180, 150}}, {"spr_ms_shop", {240, 120}},
      {"spr_ms_sp", {160, 190}},     {"spr_ms_xs", {210, 230}},     {"spr_ms_event", {1, 1}},
      {"spr_ms_digBtn", {190, 140}}, {"spr_ms_vip1", {78, 83}},     {"spr_ms_cz22", {78, 83}},
      {"spr_ms_cz1", {78, 83}},      {"img_ms_checkin", {78, 83}},  {"spr_ms_gift1", {78, 83}},
      {"spr_ms_notice1", {78, 83}},  {"spr_ms_menu", {78, 83}},     {"spr_ms_hd", {260, 260}},
      {"spr_event", {240, 240}}};
  return m;
}

// The size matters only for skins with a "touchmc", where it sets the invisible quad that build
// adds.
std::pair<double, double> BgButton::sizeOf(const std::string& skinName) {
  auto it = sizeMap().find(skinName);
  return it == sizeMap().end() ? std::pair{kDefaultW, kDefaultH} : it->second;
}

std::shared_ptr<BgButton> BgButton::make(std::shared_ptr<gpu::DisplayObject> skin, ClickFn clickFn,
                                         double scaleClick) {
  // build runs on the finished object because it hands the button itself to the skin's parent as a
  // shared child.
  auto b = std::make_shared<BgButton>();
  b->build(std::move(skin), std::move(clickFn), scaleClick);
  return b;
}

BgButton::~BgButton() { removeEventListener(gpu::Event::TRIGGERED, _onTriggered); }

void BgButton::build(std::shared_ptr<gpu::DisplayObject> skin, ClickFn clickFn, double scaleClick) {
  _scaleClick = scaleClick;
  // The function is kept by the button, so it captures a plain this; a shared pointer would make
  // the button own itself.
  setStateToIconFunction([this](ctl::Button& target, const std::string& state, const Slot& oldIcon) {
    return _stateToIcon(target, state, oldIcon);
  });
  _skin = std::move(skin);
  // Without a skin the button stays bare: no icon, no click function and no listener.
  if (!_skin) return;
  if (auto* parent = _skin->parent())
    parent->addChild(self());
  else
    addChild(_skin);
  _clickFn = std::move(clickFn);
  auto skinSprite = std::dynamic_pointer_cast<gpu::DisplayObjectContainer>(_skin);
  _touchMc = skinSprite ? std::dynamic_pointer_cast<SwfSprite>(skinSprite->getChildByName("touchmc")) : nullptr;
  if (!_touchMc) {
    setDefaultIcon(_skin);
    setX(_skin->x());
    setY(_skin->y());
  } else {
    auto [w, h] = sizeOf(_skin->name());
    auto quad = std::make_shared<gpu::Quad>(w, h, 0xFFFFFF);
    quad->setAlpha(0);
    _touchMc->addChild(std::make_shared<tqv::Button>(quad));
    // Read before the pivot is set, as that shifts the skin. With the skin at x 100 and touchmc at
    // 20 the button goes to 120; a centre width of 160 then makes the pivot 80 and the skin's x
    // 180, which leaves the art in place at scale 1 and lets it zoom from its middle.
    setX(_skin->x() + _touchMc->x());
    setY(_skin->y() + _touchMc->y());
    auto ui = skinSprite->getChildByName(_skin->name());
    const gpu::DisplayObject& centre = ui ? *ui : *_skin;
    _skin->setPivotX(centre.width() / 2);
    _skin->setPivotY(centre.height() / 2);
    _skin->setX(_skin->x() + _skin->pivotX());
    _skin->setY(_skin->y() + _skin->pivotY());
    setDefaultIcon(_touchMc);
  }
  _getLabelMc();
  hideLabelMc();
  addEventListener(gpu::Event::TRIGGERED, _onTriggered);
}

void BgButton::_getLabelMc() {
  auto skin = std::dynamic_pointer_cast<gpu::DisplayObjectContainer>(_skin);
  if (!skin) return;
  // Looks exactly two levels down, in the skin's sprite children, and the first "labelmc" movie
  // clip found wins.
  for (int i = 0; i < skin->numChildren(); ++i) {
    auto child = std::dynamic_pointer_cast<SwfSprite>(skin->getChildAt(i));
    if (!child) continue;
    if (auto mc = std::dynamic_pointer_cast<SwfMovieClip>(child->getChildByName("labelmc"))) {
      _labelMc = mc;
      return;
    }
  }
}

void BgButton::showLabelMc() {
  if (_labelMc) _labelMc->setVisible(true);
}

void BgButton::hideLabelMc() {
  if (_labelMc) _labelMc->setVisible(false);
}

std::shared_ptr<gpu::DisplayObject> BgButton::getUI() const {
  // The art proper may be a child bearing the skin's own name; without one the skin itself is
  // returned.
  if (auto skin = std::dynamic_pointer_cast<gpu::DisplayObjectContainer>(_skin))
    if (auto ui = skin->getChildByName(_skin->name())) return ui;
  return _skin;
}

std::shared_ptr<gpu::DisplayObject> BgButton::badge(const std::string& name) const {
  auto ui = std::dynamic_pointer_cast<gpu::DisplayObjectContainer>(getUI());
  return ui ? ui->getChildByName(name) : nullptr;
}

void BgButton::showBadge(const std::string& name, bool on) const {
  if (auto b = badge(name)) b->setVisible(on);
}

void BgButton::setVisible(bool v) {
  ctl::Button::setVisible(v);
  // The skin can sit beside the button rather than inside it, so hiding the button alone would
  // leave the art on screen.
  if (_skin) _skin->setVisible(v);
}

ctl::Button::Slot BgButton::_stateToIcon(ctl::Button&, const std::string& state, const Slot&) {
  Slot icon;
  // What zooms: the skin when the hit area lives apart from it, else the icon itself.
  gpu::DisplayObject* zoomed = _touchMc ? _skin.get() : defaultIcon().get();
  if (state == STATE_DOWN) {
    if (!downIcon() && defaultIcon() && zoomed) {
      // The size is taken before the zoom and set again after it, so that scaling the icon does
      // not leave the button with a different size. A skin with its own down icon is not zoomed.
      const double w = width(), h = height();
      zoomed->setScaleX(_scaleClick);
      zoomed->setScaleY(_scaleClick);
      setWidth(w);
      setHeight(h);
    }
    icon = downIcon() ? downIcon() : defaultIcon();
  } else if (state == STATE_UP) {
    if (defaultIcon() && _skin) {
      _skin->setScaleX(1);
      _skin->setScaleY(1);
    }
    icon = defaultIcon();
  } else if (state == STATE_DISABLED) {
    icon = disabledIcon();
  } else if (state == STATE_HOVER) {
    icon = hoverIcon();
  }
  // Reached by the disabled and hover states when they have no icon of their own, and by unknown
  // states; the default icon then returns at normal scale.
  if (!icon) {
    icon = defaultIcon();
    if (icon && _skin) {
      _skin->setScaleX(1);
      _skin->setScaleY(1);
      // With a touchmc the pivot must stay at the centre that build gave it, or the skin would
      // jump.
      if (!_touchMc) {
        _skin->setPivotX(0);
        _skin->setPivotY(0);
      }
    }
  }
  return icon;
}

void BgButton::onClick(gpu::Event&) {
  if (!_clickFn) return;
  if (auto* sound = CSoundManager::getInstance()) sound->playOpenPanelSound();
  // The click function may drop the last reference to the button or replace _clickFn, so both the
  // button and a copy of the function are held until the call returns.
  auto keep = weak_from_this().lock();
  auto fn = _clickFn;
  fn();
}

// The quad is made inside the initialiser because the base class needs it before this
// constructor's body runs. Alpha 0 gives the button its w by h extent with nothing drawn.
TransparentButton::TransparentButton(double w, double h)
    : tqv::Button([&] {
        auto quad = std::make_shared<gpu::Quad>(w, h, 0xFFFFFF);
        quad->setAlpha(0);
        return quad;
      }()) {}
