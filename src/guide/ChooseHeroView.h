// The starter hero carousel on the art "vux.game.view.chooseHero.MainView": three card faces (left,
// centre, right showing entries 0, 1, 2 of the hero list), the centre hero's description and a confirm
// button. The arrows and the side cards rotate the list (left: the first entry to the end; right: the
// last to the front); confirm chooses the centre hero (entry 1, or entry 0 of a one-hero list). Faces
// without an entry stay empty; with no list nothing rotates or is chosen (logged).
#pragma once

#include <memory>
#include <vector>

#include "rt/Event.h"
#include "ui/VFlashLayer.h"

namespace fl {
class DisplayObjectContainer;
class MovieClip;
class TextField;
}  // namespace fl
class CardView;
class CModuleChooseHero;

class ChooseHeroView : public VFlashLayer {
  KESTROVE_CLASS(ChooseHeroView, VFlashLayer, "vux.game.view.chooseHero")
 public:
  static constexpr double CENTER_SCALE = 79.0 / 126.0, SIDE_SCALE = 11.0 / 21.0;
  explicit ChooseHeroView(std::shared_ptr<fl::MovieClip> ui);

  void setHeroData(const rt::Value& list) { _heroList = list; }
  const rt::Value& heroList() const { return _heroList; }
  void refreshUI();
  void onLeftBtnClick(rt::Event&);
  void onRightBtnClick(rt::Event&);
  void onConfirmBtnClick(rt::Event&);
  const std::vector<std::shared_ptr<CardView>>& heroCards() const { return _heroCards; }
  const std::shared_ptr<fl::TextField>& descTxt() const { return _descTxt; }
  // The entry confirm would choose (null when none).
  rt::Value chosenEntry() const;

 protected:
  void onInitialize() override;
  void onDispose() override;
  void initUI();
  void initListeners();
  bool hasList() const;

  std::shared_ptr<fl::MovieClip> _ui;
  std::shared_ptr<fl::DisplayObject> _confirmBtn, _leftBtn, _rightBtn;
  std::shared_ptr<fl::TextField> _descTxt;
  std::shared_ptr<fl::DisplayObjectContainer> _leftCard, _centerCard, _rightCard;
  std::weak_ptr<CModuleChooseHero> _controller;
  rt::Value _heroList = nullptr;
  std::vector<std::shared_ptr<CardView>> _heroCards;
  rt::EventListener _onLeft = rt::EventListener::bind(this, &ChooseHeroView::onLeftBtnClick);
  rt::EventListener _onRight = rt::EventListener::bind(this, &ChooseHeroView::onRightBtnClick);
  rt::EventListener _onConfirm = rt::EventListener::bind(this, &ChooseHeroView::onConfirmBtnClick);
};
