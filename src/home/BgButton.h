// The home screen's buttons over art-library sprites (skins).
//
// BgButton: made with make(skin, clickFn, scaleClick). A skin that already has a parent gets the
// button added to that parent on top; a loose skin goes into the button. Without a child "touchmc" the
// skin is the button's icon and the button takes the skin's place. With one, an invisible quad sized by
// the skin's name (sizeMap, 78 x 83 for a name without a row) goes into "touchmc", which becomes the
// icon: the hit area moves into the button (at the skin's place plus "touchmc"'s), while the skin
// stays where it is, its pivot centred (on its self-named child first) and moved by it. While pressed
// the skin zooms by scaleClick and the button keeps its size; visibility reaches the skin wherever it
// lives. A release over the button plays the open sound and calls the action (none: nothing, no sound).
// The first label clip "labelmc" found among the skin's sprite children is hidden at the start.
//
// TransparentButton: an invisible rectangle with the art toolkit's press and "triggered".
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "artlib/Button.h"
#include "ctl/Button.h"

class SwfMovieClip;
class SwfSprite;

class BgButton : public ctl::Button {
 public:
  using ClickFn = std::function<void()>;
  // Hit-area sizes by skin name.
  static const std::map<std::string, std::pair<double, double>>& sizeMap();
  static std::pair<double, double> sizeOf(const std::string& skinName);

  static std::shared_ptr<BgButton> make(std::shared_ptr<gpu::DisplayObject> skin, ClickFn clickFn,
                                        double scaleClick = 1.1);
  BgButton() = default;
  ~BgButton() override;

  const std::shared_ptr<gpu::DisplayObject>& getSkin() const { return _skin; }
  // The skin's child named like the skin, else the skin.
  virtual std::shared_ptr<gpu::DisplayObject> getUI() const;
  const std::shared_ptr<SwfSprite>& touchMc() const { return _touchMc; }
  const std::shared_ptr<SwfMovieClip>& labelMc() const { return _labelMc; }
  double scaleClick() const { return _scaleClick; }
  void showLabelMc();
  void hideLabelMc();
  void setVisible(bool v) override;
  // A badge child of the UI sprite ("reddot", "light", "label", ...), or null.
  std::shared_ptr<gpu::DisplayObject> badge(const std::string& name) const;
  void showBadge(const std::string& name, bool on) const;

 protected:
  virtual void build(std::shared_ptr<gpu::DisplayObject> skin, ClickFn clickFn, double scaleClick);
  virtual void _getLabelMc();
  virtual Slot _stateToIcon(ctl::Button& target, const std::string& state, const Slot& oldIcon);
  virtual void onClick(gpu::Event& e);

 private:
  ClickFn _clickFn;
  double _scaleClick = 1.1;
  std::shared_ptr<SwfSprite> _touchMc;
  std::shared_ptr<SwfMovieClip> _labelMc;
  std::shared_ptr<gpu::DisplayObject> _skin;
  gpu::EventListener _onTriggered = gpu::EventListener::bind(this, &BgButton::onClick);
};

class TransparentButton : public tqv::Button {
 public:
  TransparentButton(double w, double h);
};
