// The versus gate: the clip "mc_gateopen" of the art library "battle_gate" with both players and a
// loading tip. It holds at the first frame at or past HOLD_FRAME (once) and, 30 ms later, enters
// "CModuleBattleReady"; close plays it out from there; at the first frame at or past END_FRAME (or the
// clip's last) it removes and disposes itself, calls its closed callback once, shows the table
// ("KBattleShowFlashLayer") and completes a duel start that waits for it (VersusGateHandOff). A clip
// shorter than those frames holds and ends at its last (logged); without the library the gate holds
// and ends at once. The hand-off is told the gate is up from construction to its end.
//
// Operations stay virtual in this order: the tutorial gate overrides _enterReadyModule, close and
// refreshData.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "gpu/Event.h"
#include "ui/VUXSprite.h"

class SwfMovieClip;
class SwfSprite;
class Player;

class SBattleGateView : public VUXSprite {
  KESTROVE_CLASS(SBattleGateView, VUXSprite, "vuxt.game.ui.battle.starling")
 public:
  static constexpr int HOLD_FRAME = 28;
  static constexpr int END_FRAME = 50;

  explicit SBattleGateView(std::function<void()> onClosed = nullptr);
  ~SBattleGateView() override;

  virtual void _initView();
  virtual void _onEnterFrame(gpu::Event& e);
  virtual void _showBattleView();
  virtual void _enterReadyModule();
  virtual void close();
  virtual void _showKuafu();
  virtual void _hideKuafu();
  virtual void refreshData();
  virtual void _refreshPlayerPanel(const std::shared_ptr<Player>& player,
                                   const std::shared_ptr<SwfSprite>& panel);
  void dispose() override;

  const std::shared_ptr<SwfMovieClip>& contentMovieClip() const { return _contentMovieClip; }
  bool stopped() const { return _stopped; }
  bool closing() const { return _closing; }
  bool finished() const { return _finished; }

 protected:
  void initialize() override;
  // The frame to hold at and the one to end at, for this clip.
  int holdFrame() const;
  int endFrame() const;
  void finish();

  bool _stopped = false, _closing = false, _finished = false;
  std::shared_ptr<SwfMovieClip> _contentMovieClip;
  std::function<void()> _onClosed;
  std::shared_ptr<SwfSprite> _kuafuSprite;
  uint32_t _readyTimer = 0;
  gpu::EventListener _onFrame = gpu::EventListener::bind(this, &SBattleGateView::_onEnterFrame);
};
