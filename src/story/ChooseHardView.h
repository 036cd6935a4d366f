// The difficulty chooser's view, over "difficultChoose" (or "difficultChoose2" for a boss stage) of
// "difficultChoosed.swf", built with the entry {currentStage, pickedStageLevel, currentDifficult}: the
// title "c-s  " + the stage's title text, the energy read-out with its buy button (following the user
// record), the shop button with its badges once the shop tutorial has begun, the deck button once cards
// are open, the three difficulty entries, the drama button, the hidden-condition hint (none for a text
// of "NULL") and the close button.
//
// Below player level 7 the normal and hard entries carry lock marks and are disabled; from level 7 on
// normal is open once easy is passed and hard once normal is. The drama button closes the chooser, plays
// the stage's drama and then opens the chooser again with the same three values (at once when the drama
// table has no such drama).
#pragma once

#include <memory>

#include "gpu/Event.h"
#include "rt/Event.h"
#include "rt/Value.h"
#include "ui/VFlashLayer.h"

class DifficultyLevelItem;
namespace fl {
class DisplayObject;
class InteractiveObject;
class MovieClip;
class TextField;
}  // namespace fl

class ChooseHardView : public VFlashLayer {
  KESTROVE_CLASS(ChooseHardView, VFlashLayer, "vux.game.view.story")
 public:
  static constexpr double BAR_WIDTH = 220;
  // The player level from which normal and hard follow the passed difficulty.
  static constexpr int OPEN_LEVEL = 7;

  explicit ChooseHardView(std::shared_ptr<fl::MovieClip> ui = nullptr, rt::Value enterParam = nullptr);

  void onClosedBtnClicked(rt::Event* e = nullptr);
  void onClickGoShopBtn(rt::Event* e = nullptr);
  void onClickMyCardGroupBtn(rt::Event* e = nullptr);
  void showDrama(rt::Event* e = nullptr);
  void _refreshUserInfo(const rt::Value& user);
  void refreshStar() {}

  const std::shared_ptr<fl::MovieClip>& ui() const { return _ui; }
  const std::shared_ptr<fl::TextField>& levelName() const { return _levelName; }
  const std::shared_ptr<fl::InteractiveObject>& myCardBtn() const { return _myCardBtn; }
  const std::shared_ptr<fl::InteractiveObject>& shopBtn() const { return _shopBtn; }
  const std::shared_ptr<fl::InteractiveObject>& closeBtn() const { return _closeBtn; }
  const std::shared_ptr<fl::InteractiveObject>& addEnergyBtn() const { return _addEnergyBtn; }
  const std::shared_ptr<fl::InteractiveObject>& dramaBtn() const { return _dramaBtn; }
  const std::shared_ptr<DifficultyLevelItem>& easyBtn() const { return _easyBtn; }
  const std::shared_ptr<DifficultyLevelItem>& normalBtn() const { return _normalBtn; }
  const std::shared_ptr<DifficultyLevelItem>& hardBtn() const { return _hardBtn; }
  const std::shared_ptr<fl::MovieClip>& hideMsgMC() const { return _hideMsgMC; }
  const std::shared_ptr<fl::TextField>& hideMsgTxt() const { return _hideMsgTxt; }
  const std::shared_ptr<fl::DisplayObject>& paybackTip() const { return _paybackTip; }
  const std::shared_ptr<fl::DisplayObject>& discountTip() const { return _discountTip; }
  const std::shared_ptr<fl::TextField>& actionTxt() const { return _actionTxt; }
  const std::shared_ptr<fl::DisplayObject>& energyBar() const { return _energyBar; }
  // The lock mark of entry 1 (easy), 2 (normal) or 3 (hard).
  std::shared_ptr<fl::DisplayObject> lockMark(int difficulty) const;

 protected:
  void onInitialize() override;
  void onDispose() override;

 private:
  void initUI();
  void initListeners();
  void startGuide();
  std::shared_ptr<DifficultyLevelItem> makeEntry(const char* art, int difficulty, bool enabled);
  void _onUserInfoChanged(gpu::Event& e);
  void _onClickAddEnergy(rt::Event&);
  void removeTips();

  std::shared_ptr<fl::MovieClip> _ui;
  rt::Value _enterParam;
  int _nowChapter = 0, _nowChapterLevel = 0, _nowHardPass = 0;
  std::shared_ptr<fl::TextField> _levelName, _hideMsgTxt, _actionTxt;
  std::shared_ptr<fl::InteractiveObject> _myCardBtn, _shopBtn, _closeBtn, _addEnergyBtn, _dramaBtn;
  std::shared_ptr<DifficultyLevelItem> _easyBtn, _normalBtn, _hardBtn;
  std::shared_ptr<fl::MovieClip> _hideMsgMC;
  std::shared_ptr<fl::DisplayObject> _paybackTip, _discountTip, _energyBar;
  void onCloseClick(rt::Event& e) { onClosedBtnClicked(&e); }
  void onShopClick(rt::Event& e) { onClickGoShopBtn(&e); }
  void onCardClick(rt::Event& e) { onClickMyCardGroupBtn(&e); }
  void onDramaClick(rt::Event& e) { showDrama(&e); }
  rt::EventListener _onClose, _onShop, _onCard, _onDrama, _onAddEnergy;
  gpu::EventListener _onUser;
};
