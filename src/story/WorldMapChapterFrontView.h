// The fixed panel over a chapter map, over "game.vux.story.view.Froground" of "chapterFront.swf": the
// chapter's name (one frame per chapter), its stars now/total and its income, the energy read-out with
// its buy button (following the user record), the shop and card buttons with their badges and tutorial
// highlights, and the close button, which clears every highlight and leaves the chapter map.
#pragma once

#include <memory>

#include "gpu/Event.h"
#include "rt/Event.h"
#include "ui/VFlashLayer.h"

namespace fl {
class InteractiveObject;
class MovieClip;
class TextField;
}  // namespace fl

class WorldMapChapterFrontView : public VFlashLayer {
  KESTROVE_CLASS(WorldMapChapterFrontView, VFlashLayer, "vux.game.view.story")
 public:
  static constexpr const char* SYMBOL = "game.vux.story.view.Froground";
  static constexpr const char* LIBRARY = "chapterFront.swf";
  WorldMapChapterFrontView();

  // The energy bar's width when full.
  static constexpr double BAR_WIDTH = 220;

  void updateAction(int now, int total);
  void updateProgress(int now, int total);
  void updateComeIn(int comeIn);
  void setChapterName(int chapterId);
  // The feature buttons' visibility, the shop badges and the tutorial highlights, from the guides.
  virtual void checkGuide();
  void addShopTip();
  void addCardTip();
  // The button handlers; a null event (the map's guide pop-ups call them directly) stops nothing.
  void onShopBtnClick(rt::Event* e);
  void onCardBtnClick(rt::Event* e);
  // One step of "guide5"; its answer takes the guide clip away and lifts the input lock.
  void overGuide5_1();
  // Takes the shared "guide5" guide clip off the root's above layer.
  void removeGUDIEMC(rt::Event* e = nullptr);

  const std::shared_ptr<fl::MovieClip>& ui() const { return _ui; }
  const std::shared_ptr<fl::TextField>& progressTxt() const { return _progressTxt; }
  const std::shared_ptr<fl::TextField>& comeinTxt() const { return _comeinTxt; }
  const std::shared_ptr<fl::MovieClip>& chapterNameMC() const { return _chapterNameMC; }
  const std::shared_ptr<fl::InteractiveObject>& closeBtn() const { return _closeBtn; }
  void ui(const std::shared_ptr<fl::MovieClip>& value) { _ui = value; }
  const std::shared_ptr<fl::InteractiveObject>& shopBtn() const { return _shopBtn; }
  void shopBtn(const std::shared_ptr<fl::InteractiveObject>& value) { _shopBtn = value; }
  const std::shared_ptr<fl::InteractiveObject>& cardBtn() const { return _cardBtn; }
  const std::shared_ptr<fl::InteractiveObject>& addEnergyBtn() const { return _addEnergyBtn; }
  const std::shared_ptr<fl::TextField>& actionTxt() const { return _actionTxt; }
  const std::shared_ptr<fl::DisplayObject>& actionImg() const { return _actionImg; }
  const std::shared_ptr<fl::DisplayObject>& paybackTip() const { return _paybackTip; }
  const std::shared_ptr<fl::DisplayObject>& discountTip() const { return _discountTip; }

 protected:
  void onInitialize() override;
  void onDispose() override;
  void addButtonSound(const std::shared_ptr<fl::DisplayObject>& displayObject) override;

 private:
  void initUI();
  void initListeners();
  void setShopTips();
  // The highlight on a button, inside its container ("myShopContainer" or "myCardContainer").
  void addTip(const std::shared_ptr<fl::InteractiveObject>& button, const char* container);
  void onCloseBtnClick(rt::Event&);
  void onUserInfoChanged(gpu::Event& e);
  void _onClickAddEnergy(rt::Event&);

  std::shared_ptr<fl::MovieClip> _ui;
  std::shared_ptr<fl::TextField> _progressTxt, _comeinTxt, _actionTxt;
  std::shared_ptr<fl::MovieClip> _chapterNameMC;
  std::shared_ptr<fl::DisplayObject> _actionImg, _paybackTip, _discountTip;
  std::shared_ptr<fl::InteractiveObject> _closeBtn, _shopBtn, _cardBtn, _addEnergyBtn;
  rt::EventListener _onClose = rt::EventListener::bind(this, &WorldMapChapterFrontView::onCloseBtnClick);
  rt::EventListener _onPanelClick = [this](rt::Event& e) { removeGUDIEMC(&e); };
  rt::EventListener _onAddEnergy = rt::EventListener::bind(this, &WorldMapChapterFrontView::_onClickAddEnergy);
  rt::EventListener _onShop = [this](rt::Event& e) { onShopBtnClick(&e); };
  rt::EventListener _onCard = [this](rt::Event& e) { onCardBtnClick(&e); };
  // Bound weakly: a panel that goes without being disposed leaves nothing behind on the bus.
  gpu::EventListener _onUser;
};
