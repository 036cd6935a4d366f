// The award-card draw screen, around the art "vux.game.view.card.GetCardView": three card backs, the
// diamonds with a recharge button, a tip line and a leave button over the battle's background, dimmed,
// on the GPU half of the running scene.
//
// A tapped back draws through the draw module; the drawn card turns over in perspective (the back's
// picture to 90 degrees, then the face from -90 to 0) while every back is disabled. A card of rarity above
// 3 that the player drew is shared with a snapshot of its detail view. Leaving with flips left asks
// first, then turns the closed backs with the other entries of the last draw (or a fixed list) and
// leaves 3 s later. After a reconnection the drawn positions turn again; those flips never share.
// Which back is where and whether the player drew it is kept beside the clips (the art holds no values).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gpu/Event.h"
#include "rt/Event.h"
#include "rt/Loop.h"
#include "ui/VFlashLayer.h"

namespace fl {
class MovieClip;
class TextField;
class DisplayObject;
}  // namespace fl
namespace gpu {
class Texture;
class DisplayObjectContainer;
}  // namespace gpu
class Card;
class VUX3DImage;

class GetCardMainView : public VFlashLayer {
  KESTROVE_CLASS(GetCardMainView, VFlashLayer, "kestrove.tower")
 public:
  static constexpr const char* DEFAULT_BG = "battleground_1_0.atf";
  static constexpr double CARD_SCALE = 291.0 / 382.0;
  static constexpr double BACK_SECONDS = 0.5;
  static constexpr double FRONT_SECONDS = 0.6;
  static constexpr double LEAVE_DELAY_MS = 3000;

  // One card back: its clip, its position (0..2), whether the player drew it, and its last flip's images.
  struct Back {
    std::shared_ptr<fl::MovieClip> clip;
    int index = 0;
    bool opened = false;
    std::shared_ptr<VUX3DImage> backImage, frontImage;
    std::shared_ptr<Card> card;
  };

  explicit GetCardMainView(std::shared_ptr<fl::MovieClip> ui = nullptr);

  virtual void show(const rt::Value& data);
  void dispose() override;

  // The background picture a show of data loads.
  static std::string backgroundOf(const rt::Value& data);

  int openTime() const { return _openTime; }
  const rt::Value& renCard() const { return _renCard; }
  const std::vector<Back>& backs() const { return _backs; }
  const std::shared_ptr<fl::MovieClip>& ui() const { return _ui; }
  const std::shared_ptr<gpu::DisplayObject>& background() const { return _background; }
  const std::shared_ptr<gpu::Texture>& backImageTexture() const { return _backImageTexture; }
  int shares() const { return _shares; }

 protected:
  void onInitialize() override;
  void onDispose() override;
  virtual void _onFlip(rt::Event& e);
  virtual void _onComplete(rt::Event& e);
  virtual void _onRecharge(rt::Event& e);
  virtual void _onReconnected(gpu::Event& e);
  // Turns back position with the card (or award text) id; a flip the player drew may share.
  virtual void flipCard(const rt::Value& id, int position, bool mayShare);
  virtual void flipLeftCard();
  virtual void share(const std::shared_ptr<Card>& card);

 private:
  void bind();
  void refreshDiamonds();
  void enableBacks(bool on);
  std::shared_ptr<gpu::DisplayObjectContainer> gpuLayer() const;

  std::shared_ptr<fl::MovieClip> _ui;
  std::shared_ptr<fl::TextField> _diamandTxt, _tipsTxt;
  std::shared_ptr<fl::DisplayObject> _completeBtn, _rechargeBtn;
  std::shared_ptr<fl::MovieClip> _bgMC;
  std::vector<Back> _backs;
  rt::Value _data;
  rt::Value _renCard;
  int _openTime = 3;
  std::shared_ptr<gpu::Texture> _backImageTexture;
  std::shared_ptr<gpu::DisplayObject> _background, _dim;
  std::vector<std::pair<std::shared_ptr<fl::DisplayObject>, rt::EventListener>> _clicks;
  gpu::EventListener _reconnectListener;
  rt::TimerHandle _leave;
  bool _bound = false, _disposed = false;
  int _shares = 0;
};
