// The opponent-card pop-up on the GPU layer: the stage darkened (0.65), the dialog
// "spr_selectCardDialog" of "battle_normal" with the card's name, its small face with the values in
// force and, when known, the opponent's soldier count. Opening sends "KBattleHideFlashLayer" then
// "KBattlePopOppoCardLayer"; closing (confirm button or 3000 ms, whatever the battle speed, each dialog
// its own time-out) sends "KBattleShowFlashLayer" then "KBattleCloseOppoCardLayer", then calls the
// opener once, then removes and disposes the dialog.
//
// The dialog goes on the above layer of the running combined scene's GPU scene, else of the current GPU
// scene (BattleSeams::endGateLayer); with none it is logged and closes on the next turn, so the command
// still completes. A dialog disposed without close (scene torn down) drops its time-out and calls
// nothing. Names are plain text; the card type enters the text key only as a whole number.
//
// OppoCardDialogSeam is the battle model's pop-up (its factory makes one through
// installOppoCardDialogSeam).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "gpu/Event.h"
#include "model/BattleSeams.h"
#include "ui/VUXSprite.h"

class Card;
class SSmallCardView;
class SwfSprite;
namespace gpu {
class TextField;
}

class SBattleOppoCardDialogSprite : public VUXSprite {
  KESTROVE_CLASS(SBattleOppoCardDialogSprite, VUXSprite, "vuxt.game.ui.battle.starling")
 public:
  static constexpr const char* LIBRARY = "battle_normal";
  static constexpr double kCloseMs = 3000;

  SBattleOppoCardDialogSprite();
  ~SBattleOppoCardDialogSprite() override;

  static std::shared_ptr<SBattleOppoCardDialogSprite> popWithData(const std::shared_ptr<Card>& cardInfo,
                                                                  std::function<void()> onConfirm);

  virtual void _initView();
  virtual void showSoldierNum(const rt::Value& choose);
  virtual void refreshWithData(const std::shared_ptr<Card>& cardInfo);
  virtual void open(const std::shared_ptr<Card>& cardInfo, std::function<void()> onConfirm);
  virtual void close();
  virtual void _onClickConfirmButton(gpu::Event& event);
  virtual std::shared_ptr<SwfSprite> content() const { return _content; }
  virtual void content(const std::shared_ptr<SwfSprite>& v) { _content = v; }
  void dispose() override;

  const std::shared_ptr<SSmallCardView>& smallCardView() const { return _smallCardView; }
  const std::shared_ptr<gpu::TextField>& soldierText() const { return _soldierText; }
  // The text shown by showSoldierNum for a choice.
  static std::string soldierNumText(const rt::Value& choose);

 protected:
  void initialize() override;

  uint32_t _closeTimeout = 0;
  std::shared_ptr<SwfSprite> _content;
  std::function<void()> _onConfirm;
  std::shared_ptr<SSmallCardView> _smallCardView;
  std::shared_ptr<gpu::TextField> _soldierText;
  bool _closed = false;
  gpu::EventListener _onConfirmButton =
      gpu::EventListener::bind(this, &SBattleOppoCardDialogSprite::_onClickConfirmButton);
};

class OppoCardDialogSeam : public SBattleOppoCardDialog {
 public:
  void popWithData(const rt::Value& card, std::function<void()> onConfirm) override;
  void showSoldierNum(const rt::Value& choose) override;
  std::shared_ptr<SBattleOppoCardDialogSprite> dialog() const { return _dialog.lock(); }

 private:
  std::weak_ptr<SBattleOppoCardDialogSprite> _dialog;
};

// Makes the battle model's pop-up factory give the drawn pop-up.
void installOppoCardDialogSeam();
