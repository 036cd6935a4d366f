// The end gate: the clip "mc_gatewin" or "mc_gatefail" of "battle_gate" with both players, their lives
// in the "gateEndFont" digits and a tip on a tie or an escape. Its initialisation hides the table's
// display-list side ("KBattleHideFlashLayer"); at frame 12 the GPU side hides
// ("KBattleHideStarlingLayer"), at 36 the life tip shows, at 65 a win whose reward has its own key
// `passed` gets its stamp. Each frame event fires once, at the first frame at or past its number. The
// music stops at once and the win or fail sound plays 200 ms later; when the clip has played,
// close runs on the next turn and calls the closed callback once.
//
// SBattleGateEndView (the channel's seam) makes one of these and puts it on its layer; the tutorial
// gate (GuideGateEndView) uses the same drawing. Operations stay virtual in their order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "gpu/Event.h"
#include "rt/Value.h"
#include "ui/VUXSprite.h"

class SwfMovieClip;
class SwfSprite;
class Player;
namespace gpu {
class TextField;
}

class SBattleGateEndSprite : public VUXSprite {
  KESTROVE_CLASS(SBattleGateEndSprite, VUXSprite, "vuxt.game.ui.battle.starling")
 public:
  explicit SBattleGateEndSprite(std::function<void()> onClosed = nullptr);
  ~SBattleGateEndSprite() override;

  virtual void _initView(const rt::Value& params);
  virtual void _onPlayEnd();
  virtual void close();
  virtual void refreshData(const rt::Value& params);
  virtual void _initLifeTextField(const std::shared_ptr<gpu::TextField>& lifeText);
  virtual void _refreshPlayerPanel(const std::shared_ptr<Player>& player,
                                   const std::shared_ptr<SwfSprite>& panel);
  void dispose() override;

  const std::shared_ptr<SwfMovieClip>& contentMovieClip() const { return _contentMovieClip; }
  bool win() const { return _win; }
  // The life tip clip once shown, and the stamp once added.
  const std::shared_ptr<SwfMovieClip>& lifeTip() const { return _lifeTip; }
  const std::shared_ptr<gpu::DisplayObject>& stamp() const { return _stamp; }

 protected:
  void initialize() override;
  void onFrame(gpu::Event&);
  void showLifeTip();

  bool _win = false;
  std::shared_ptr<SwfMovieClip> _contentMovieClip, _lifeTip;
  std::shared_ptr<gpu::DisplayObject> _stamp;
  std::function<void()> _onClosed;
  rt::Value _params;
  bool _hidStarling = false, _tipShown = false, _stampDone = false;
  uint32_t _soundTimer = 0, _closeTimer = 0;
  gpu::EventListener _onFrame = gpu::EventListener::bind(this, &SBattleGateEndSprite::onFrame);
};

// The gate of the guided prelude battles, when one is registered for the current game (else those
// battles end on the plain gate).
struct GateEndHooks {
  std::function<std::shared_ptr<SBattleGateEndSprite>(std::function<void()> onClosed)> guideGate;
  static GateEndHooks& o();
};

// Installs the real end gates as the channel's seam for the current game.
void installBattleViewSeams();
